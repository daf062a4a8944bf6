// Each page kind (the Summary, the Spreadsheet, the chart pages, the report) on papers of every size
// of Print Setup's list and on random sizes, with short and long texts of the user's: the page
// prints where drawing it on the measuring canvas finds it legible, and there, read back word by
// word from the PDF file, no word is under the legible size, over another (a chart's numbers and
// marks too), past the page's frame or off the paper, and the header shows its page box and the
// file name's start; looked at as a 200 dpi picture, the frame is whole and no ink passes it.
// Elsewhere the paper is refused with a message that names a least paper, which prints.
// Each case speaks a language drawn from the program's catalogues (or English) and shows a
// recording of a day or of the week; every page of the printout is read back. The everyday papers
// (A4, A5, B5, Letter, Legal) take every page kind in its orientations in every catalogue language.
// By default each kind is tried on a seeded sample of the list's papers and one random paper;
// LUMETRA_PAPER_CASES=n tries every paper of the list and n random ones.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <functional>
#include <optional>
#include <vector>

#include "Impresora.h"
#include "InformeVentana.h"
#include "MuestraImpresa.h"
#include "PalabrasPdf.h"
#include "SummaryPage.h"
#include "Translation.h"
#include "VAMO_dlgreport.h"
#include "ui/Idioma.h"

using namespace lumetra;
using lumetra::test::PaginaCajas;

namespace {

const QString kNombre = QStringLiteral("sample-week.kvd");
constexpr int kPuntosPorPulgada = 200;

struct Papel {
    QString nombre;
    QPageSize tamano;
    QPageLayout::Orientation orientacion;
    bool comun = false;  // an everyday paper, on which every page kind prints
};

QPageSize Milimetros(double ancho, double alto) {
    return QPageSize(QSizeF(ancho, alto), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The papers of Print Setup's list, in the orientations given.
std::vector<Papel> PapelesDeLaLista(const std::vector<QPageLayout::Orientation>& orientaciones) {
    std::vector<Papel> papeles;
    const QPageSize::PageSizeId comunes[] = {QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
                                             QPageSize::Legal};
    for (const QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5,
                                           QPageSize::Letter, QPageSize::Legal, QPageSize::Executive,
                                           QPageSize::Tabloid}) {
        for (const auto o : orientaciones) {
            papeles.push_back({QPageSize::name(id) + (o == QPageLayout::Landscape ? " across" : " upright"),
                               QPageSize(id), o, std::ranges::find(comunes, id) != std::end(comunes)});
        }
    }
    return papeles;
}

// The least page that the refusal's message names ("at least 105 x 148 mm"), as it prints, in the
// language spoken: its paper size as the catalogue writes one, kept on one line.
std::optional<QSizeF> PapelNombrado(const QString& aviso) {
    const QString medida = TraduceEnContexto("paper size", "%1 x %2 mm").replace(' ', QChar::Nbsp);
    QStringList partes = medida.split(QRegularExpression(QStringLiteral("%[12]")));
    for (QString& parte : partes) parte = QRegularExpression::escape(parte);
    const QRegularExpressionMatch m = QRegularExpression(partes.join(QStringLiteral("([\\d.]+)"))).match(aviso);
    if (!m.hasMatch()) return std::nullopt;
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// The languages a case speaks: English ("C") and the program's catalogues.
std::vector<const char*> Idiomas() {
    std::vector<const char*> idiomas{"C"};
    idiomas.insert(idiomas.end(), test::kCatalogueLanguages.begin(), test::kCatalogueLanguages.end());
    return idiomas;
}

// The page with each word of the header's boxes that stands on the line of the word before it
// (their middles within each other's height) given that word's top: a line written in two scripts ("页码 1", the page box
// in Chinese) has words of two fonts, whose boxes start at different heights.
PaginaCajas LineasDeDosEscrituras(PaginaCajas pagina, const QRectF& cabecera) {
    QList<test::Caja>& p = pagina.palabras;
    for (qsizetype i = 1; i < p.size(); ++i) {
        if (!cabecera.contains(p[i].Rect()) || !cabecera.contains(p[i - 1].Rect())) continue;
        const double medio = (p[i].yMin + p[i].yMax) / 2, medioAntes = (p[i - 1].yMin + p[i - 1].yMax) / 2;
        const bool misma = medio > p[i - 1].yMin && medio < p[i - 1].yMax && medioAntes > p[i].yMin && medioAntes < p[i].yMax;
        if (misma && p[i].xMin > p[i - 1].xMin) p[i].yMin = p[i - 1].yMin;
    }
    return pagina;
}

bool Tinta(QRgb c) { return qGray(c) < 160; }

// The 200 dpi picture of a page with a frame: the frame's four sides are drawn all along, and no
// ink lies outside them. The sides stand at 2 % and 98 % of the page's width and height.
QStringList FaltasDelMarco(const QImage& imagen) {
    QStringList faltas;
    const int W = imagen.width(), H = imagen.height();
    const int izquierda = static_cast<int>(0.02 * W), derecha = static_cast<int>(0.98 * W);
    const int arriba = static_cast<int>(0.02 * H), abajo = static_cast<int>(0.98 * H);
    const int grueso = 6;  // the frame's pen reaches this far from its line, in pixels
    // A side is whole where every pixel along it has ink within its pen's reach.
    const auto lado = [&](const char* nombre, bool horizontal, int en, int desde, int hasta) {
        int huecos = 0;
        for (int t = desde; t <= hasta; ++t) {
            bool tinta = false;
            for (int d = -grueso; d <= grueso && !tinta; ++d) {
                const int x = horizontal ? t : en + d, y = horizontal ? en + d : t;
                tinta = x >= 0 && y >= 0 && x < W && y < H && Tinta(imagen.pixel(x, y));
            }
            huecos += tinta ? 0 : 1;
        }
        if (huecos > 0) faltas << QStringLiteral("the frame's %1 side misses %2 pixels").arg(nombre).arg(huecos);
    };
    // The corners are left out: the sides' ends fall on a pixel one way or the other.
    lado("top", true, arriba, izquierda + 2, derecha - 2);
    lado("bottom", true, abajo, izquierda + 2, derecha - 2);
    lado("left", false, izquierda, arriba + 2, abajo - 2);
    lado("right", false, derecha, arriba + 2, abajo - 2);
    int fuera = 0;
    QPoint primera;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const bool dentro = x > izquierda - grueso && x < derecha + grueso && y > arriba - grueso && y < abajo + grueso;
            if (dentro || !Tinta(imagen.pixel(x, y))) continue;
            if (fuera++ == 0) primera = QPoint(x, y);
        }
    }
    if (fuera > 0) {
        faltas << QStringLiteral("%1 pixels of ink outside the frame, the first at %2, %3")
                      .arg(fuera)
                      .arg(primera.x())
                      .arg(primera.y());
    }
    return faltas;
}

// The user's texts a printout carries: the recording's file name, the site, the customer and the
// notes of the Summary.
struct Textos {
    const char* nombre;
    QString fichero, lugar, cliente, notas;
};

// A name of 255 bytes with its extension: ASCII, and three-byte characters.
const QString kNombreLargo = QStringLiteral("measurement-").repeated(20) + QStringLiteral("0123456789abc.kvd");
const QString kNombreMultibyte = QString(QChar(0x6E2C)).repeated(83) + QStringLiteral("1.kvd");

QString LineasDeNotas(int n) {
    QStringList lineas;
    for (int i = 1; i <= n; ++i) lineas << QStringLiteral("Note line %1").arg(i);
    return lineas.join('\n');
}

const Textos kTextos[] = {
    {"no texts", kNombre, {}, {}, {}},
    {"typical texts", kNombre, QStringLiteral("Substation 4, feeder B"), QStringLiteral("Northern Water Board"),
     QStringLiteral("Logger on the main bus bar.\nClamp on L1 turned.")},
    {"a 255-byte name", kNombreLargo, {}, {}, {}},
    {"a 255-byte multibyte name", kNombreMultibyte, {}, {}, {}},
    {"300 note lines", kNombre, {}, {}, LineasDeNotas(300)},
    {"a note line of 2,000 characters", kNombre, {}, {}, QStringLiteral("0123456789 ").repeated(182)},
    {"long site and customer", kNombre, QStringLiteral("Site ").repeated(100), QStringLiteral("Customer ").repeated(60),
     {}},
};

// What a page kind must show on each of its pages.
struct Esperado {
    bool cabecera = true;  // the page carries the header and its frame
};

bool EsNumero(const QString& texto) { return QRegularExpression(QStringLiteral("^[-+\\d.,:/ %]+$")).match(texto).hasMatch(); }

// The size in points of a printed word, from its box: the height of its line, or its width for a
// word written upwards, whichever way the box has the word's shape in the printer's font; `linea`
// is the line height of a font of one point.
double Puntos(const test::Caja& c, double linea) {
    const double ancho = c.xMax - c.xMin, alto = c.yMax - c.yMin;
    const QFontMetricsF m{QFont(QStringLiteral("Arial"))};
    const double forma = std::log(m.horizontalAdvance(c.texto) / m.height());
    const bool vertical = std::abs(std::log(alto / ancho) - forma) < std::abs(std::log(ancho / alto) - forma);
    return (vertical ? ancho : alto) / linea;
}

// Ends the test program, naming the case, where one case takes longer than `segundos`: a printout
// that never ends fails instead of hanging the suite.
class Plazo {
public:
    Plazo(std::string caso, int segundos)
        : vigilante_([this, caso = std::move(caso), segundos] {
              std::unique_lock<std::mutex> cerrojo(m_);
              if (!cv_.wait_for(cerrojo, std::chrono::seconds(segundos), [this] { return hecho_; })) {
                  std::fprintf(stderr, "%s: not printed within %d s\n", caso.c_str(), segundos);
                  std::_Exit(1);
              }
          }) {}
    ~Plazo() {
        {
            const std::lock_guard<std::mutex> cerrojo(m_);
            hecho_ = true;
        }
        cv_.notify_one();
        vigilante_.join();
    }
    Plazo(const Plazo&) = delete;
    Plazo& operator=(const Plazo&) = delete;

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool hecho_ = false;
    std::thread vigilante_;
};

// The chart pages, each printed on a page of its own.
const int kHojasGraficos[] = {kHojaTension, kHojaArmonicos, kHojaFrecuencia, kHojaPotencia, kHojaFlicker,
                              kHojaDistorsion, kHojaPerfiles, kHojaEnergia, kHojaMainsSignaling, kHojaArmonicosW,
                              kHojaEstadisticas, kHojaDips, kHojaTransitorios, kHojaWaveform, kHojaVRT};

// The spans of the recording a case shows, from its start.
struct Duracion {
    const char* que;
    double dias;
};
const Duracion kDuraciones[] = {{"six hours", 0.25}, {"a day", 1}, {"the week", 7}};

class PaginasEnCadaPapelTest : public test::MuestraImpresaTest {
protected:
    using Imprime = std::function<void(informe::Lienzo&)>;

    void SetUp() override {
        MuestraImpresaTest::SetUp();
        if (ventana != nullptr) fin_ = ventana->Fin;
    }
    void TearDown() override {
        MuestraImpresaTest::TearDown();
        if (idioma_ != "C") test::StartTranslation("C", QStringLiteral(LUMETRA_LOCALE_DIR));
    }

    // The window speaking `idioma` (English for "C"), made again for another language, showing
    // `duracion` of the recording from its start; the Spreadsheet with every column ticked.
    void Prepara(const char* idioma, const Duracion& duracion) {
        if (idioma_ != idioma) {
            MuestraImpresaTest::TearDown();
            const QByteArray lang = QByteArray(idioma) == "C" ? QByteArray("C") : QByteArray(idioma) + ".UTF-8";
            test::StartTranslation(lang.constData(), QStringLiteral(LUMETRA_LOCALE_DIR));
            SetUp();
            idioma_ = idioma;
        }
        ASSERT_NE(ventana, nullptr);
        ventana->Fin = std::min(fin_, ventana->Inicio + duracion.dias);
        for (QCheckBox* caja : {ventana->CheckPhase1, ventana->CheckPhase2, ventana->CheckPhase3, ventana->CheckNeutral,
                                ventana->CheckTotal, ventana->CheckDuration}) {
            caja->setChecked(true);
        }
        InformeVentana fuente(*ventana);
        informe->FormShow(fuente);
        donde_ = QStringLiteral(", in %1, over %2").arg(idioma, duracion.que);
    }

    // A page kind: how it prints, the orientations it prints in and what its pages show.
    struct Clase {
        QString nombre;
        Imprime imprime;
        std::vector<QPageLayout::Orientation> orientaciones;
        std::function<Esperado(int, const PaginaCajas&)> esperado;
        int ultimaPagina = 0;  // the pages measured, as the Print command measures them; 0 for all
        bool conImagen = true;
    };

    void PonTextos(const Textos& t) {
        ventana->setWindowTitle(t.fichero);
        ventana->Summary->LugarMedida->setText(t.lugar);
        ventana->Summary->Cliente->setText(t.cliente);
        ventana->Summary->MemoNotas->setPlainText(t.notas);
    }

    // Prints with `imprime` on one job on `papel`; false when the job was refused.
    bool ImprimeEn(const Papel& papel, const Imprime& imprime, const informe::PruebaPapel& prueba) {
        QPrinter& impresora = informe::Impresora();
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        impresora.setPageSize(papel.tamano);
        impresora.setPageOrientation(papel.orientacion);
        QFile::remove(pdf);
        informe::TrabajoImpresion trabajo(impresora, vp.get(), prueba);
        if (!trabajo.Abierto()) return false;
        imprime(trabajo.Canvas());
        if (!trabajo.Termina()) return false;
        // A copy of each printout to look at, named for the paper.
        if (!qEnvironmentVariableIsEmpty("LUMETRA_KEEP_PDF")) {
            QFile::copy(pdf, dir.filePath(QString(papel.nombre).replace('/', '-') + ".pdf"));
        }
        return true;
    }

    // The 200 dpi pictures of the first `n` pages of the printout.
    std::vector<QImage> Imagenes(qsizetype n) {
        const QString base = dir.filePath("pagina");
        QStringList argumentos{"-r", QString::number(kPuntosPorPulgada), "-png", "-f", "1", "-l", QString::number(n)};
        argumentos << pdf << base;
        QProcess p;
        p.start("pdftoppm", argumentos);
        p.waitForFinished(120000);
        std::vector<QImage> imagenes;
        for (qsizetype i = 1; i <= n; ++i) {
            // pdftoppm pads the page number to the width of the last one.
            QImage imagen;
            for (int ancho = 1; ancho <= 3 && imagen.isNull(); ++ancho) {
                imagen = QImage(base + "-" + QString::number(i).rightJustified(ancho, '0') + ".png");
            }
            imagenes.push_back(imagen);
        }
        return imagenes;
    }

    // The pages of the printout read back word by word, and looked at where `clase` asks.
    void CompruebaPaginas(const QString& que, const Clase& clase, const QString& fichero) {
        const QList<PaginaCajas> paginas = test::PaginasDePdf(pdf);
        ASSERT_FALSE(paginas.isEmpty()) << que.toStdString();
        const std::vector<QImage> imagenes = clase.conImagen ? Imagenes(paginas.size()) : std::vector<QImage>();
        // The header's texts in the language spoken.
        const QString fecha = informe->findChild<QLabel*>(QStringLiteral("CadenaFecha"))->text();
        const auto numeroDePagina = [](int n) { return Traduce("Page ") + QString::number(n); };
        // The line height of a font of one point, from the header's page number at 9 points (the
        // last word of its box, digits in every language).
        double linea = 0;
        for (qsizetype i = 0; i < paginas.size() && linea == 0; ++i) {
            const QString caja = numeroDePagina(static_cast<int>(i) + 1);
            const qsizetype f = test::BuscaTexto(paginas[i], caja);
            if (f < 0) continue;
            const test::Caja& numero = paginas[i].palabras[f + caja.split(' ', Qt::SkipEmptyParts).size() - 1];
            linea = (numero.yMax - numero.yMin) / 9;
        }
        ASSERT_GT(linea, 0) << que.toStdString() << ": no header";
        const QString inicio = fichero.left(8);
        for (qsizetype i = 0; i < paginas.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            const PaginaCajas& pagina = paginas[i];
            const Esperado e = clase.esperado(n, pagina);
            const std::string donde = que.toStdString() + ", page " + std::to_string(n);
            EXPECT_FALSE(pagina.palabras.isEmpty()) << donde;
            QStringList pequenas, fuera;
            for (const test::Caja& c : pagina.palabras) {
                const double puntos = Puntos(c, linea);
                const double legible = EsNumero(c.texto) ? informe::kPuntosNumeroLegible : informe::kPuntosTextoLegible;
                if (puntos < legible - 0.1) pequenas << QStringLiteral("\"%1\" %2 pt").arg(c.texto).arg(puntos, 0, 'f', 1);
                if (c.xMin < 0 || c.yMin < 0 || c.xMax > pagina.ancho || c.yMax > pagina.alto) fuera << c.texto;
            }
            EXPECT_TRUE(pequenas.isEmpty()) << donde << ": under the legible size " << pequenas.mid(0, 8).join(", ").toStdString();
            EXPECT_TRUE(fuera.isEmpty()) << donde << ": off the paper " << fuera.mid(0, 8).join(", ").toStdString();
            const QStringList solapes = test::Solapes(pagina);
            EXPECT_TRUE(solapes.isEmpty()) << donde << ": " << solapes.mid(0, 8).join(", ").toStdString();
            const QStringList pasan = test::FueraDelMarco(pagina);
            EXPECT_TRUE(pasan.isEmpty()) << donde << ": past the frame " << pasan.mid(0, 8).join(", ").toStdString();
            if (e.cabecera) {
                EXPECT_GE(test::BuscaTexto(pagina, numeroDePagina(n)), 0) << donde << ": the page box";
                const bool nombre = std::any_of(pagina.palabras.begin(), pagina.palabras.end(),
                                                [&inicio](const test::Caja& c) { return c.texto.startsWith(inicio); });
                EXPECT_TRUE(nombre) << donde << ": the name's start";
                const QRectF zona = test::ZonaCabecera(pagina, fecha, fichero);
                const QStringList sobre = test::SobreCabecera(LineasDeDosEscrituras(pagina, zona), zona);
                EXPECT_TRUE(sobre.isEmpty()) << donde << ": over the header " << sobre.mid(0, 8).join(", ").toStdString();
            }
            if (clase.conImagen && e.cabecera) {
                ASSERT_FALSE(imagenes[static_cast<std::size_t>(i)].isNull()) << donde;
                const QStringList faltas = FaltasDelMarco(imagenes[static_cast<std::size_t>(i)]);
                EXPECT_TRUE(faltas.isEmpty()) << donde << ": " << faltas.join(", ").toStdString();
            }
        }
    }

    // A paper that prints a page of `medida` in `orientacion` (a page across turns the paper).
    static Papel PapelQueImprime(const QString& nombre, QSizeF medida, QPageLayout::Orientation orientacion) {
        if (orientacion == QPageLayout::Landscape) medida.transpose();
        return {nombre, Milimetros(medida.width(), medida.height()), orientacion};
    }
    static QSizeF Impresa(const Papel& p) {
        return QPageLayout(p.tamano, p.orientacion, QMarginsF()).fullRect(QPageLayout::Millimeter).size();
    }

    // What the measuring canvas finds illegible on a paper, to tell why it was refused.
    static QString Faltas(const Clase& clase, QSizeF mm) {
        informe::LienzoMedida medida(mm);
        medida.FijaAvance([&clase](int escritas) { return clase.ultimaPagina == 0 || escritas < clase.ultimaPagina; });
        try {
            clase.imprime(medida);
        } catch (const informe::ImpresionCancelada&) {
        }
        return medida.Faltas().mid(0, 8).join("; ");
    }

    // One case: the page kind on the paper with the texts. It prints exactly where the measuring
    // canvas finds it legible; a refusal names a least paper that prints, while 1 mm less does not.
    void Caso(const Clase& clase, const Papel& papel, const Textos& textos) {
        const QString que = clase.nombre + " on " + papel.nombre + " with " + textos.nombre + donde_;
        SCOPED_TRACE(que.toStdString());
        const Plazo plazo(que.toStdString(), 120);
        PonTextos(textos);
        const informe::PruebaPapel prueba{
            [&clase](QSizeF mm) { return informe::ImprimeLegible(mm, clase.imprime, clase.ultimaPagina); }};
        const bool legible = prueba.legible(Impresa(papel));
        EXPECT_TRUE(legible || !papel.comun) << "an everyday paper refused: " << Faltas(clase, Impresa(papel)).toStdString();
        const std::size_t avisos = dialogs.Messages().size();
        ASSERT_EQ(ImprimeEn(papel, clase.imprime, prueba), legible);
        if (legible) {
            CompruebaPaginas(que, clase, textos.fichero);
            return;
        }
        ASSERT_EQ(dialogs.Messages().size(), avisos + 1);
        const std::optional<QSizeF> menor = PapelNombrado(dialogs.Messages().back().texto);
        ASSERT_TRUE(menor.has_value()) << dialogs.Messages().back().texto.toStdString();
        // The paper named is taken, set to its size exactly or typed into a print dialog.
        const auto orientacion = menor->width() > menor->height() ? QPageLayout::Landscape : QPageLayout::Portrait;
        const QSizeF hoja = orientacion == QPageLayout::Landscape ? menor->transposed() : *menor;
        for (const QPageSize& puesto : {Milimetros(hoja.width(), hoja.height()), QPageSize(hoja, QPageSize::Millimeter)}) {
            QPrinter& impresora = informe::Impresora();
            impresora.setPageSize(puesto);
            impresora.setPageOrientation(orientacion);
            EXPECT_TRUE(informe::PapelAdmitido(impresora, vp.get(), prueba))
                << "the least paper named, " << menor->width() << " x " << menor->height() << " set as "
                << puesto.name().toStdString() << ": " << Faltas(clase, Impresa({{}, puesto, orientacion})).toStdString();
        }
    }

    QString idioma_ = QStringLiteral("C");
    QString donde_;
    TDateTime fin_ = 0;

    // Every kind of page the program prints.
    std::vector<Clase> Clases() {
        const auto pagina = [this](int hoja) {
            return [this, hoja](informe::Lienzo& c) {
                c.FijaFuente("Arial");
                InformeVentana fuente(*ventana);
                informe->ImprimePagina(c, fuente, hoja);
            };
        };
        const auto conCabecera = [](int, const PaginaCajas&) { return Esperado{}; };
        const auto graficos = [this](informe::Lienzo& c) {
            c.FijaFuente("Arial");
            InformeVentana fuente(*ventana);
            bool primera = true;
            for (const int hoja : kHojasGraficos) {
                if (!primera) c.NuevaPagina();
                primera = false;
                ventana->HojaPestanyas->setCurrentIndex(hoja);
                QApplication::processEvents();
                informe->ImprimePagina(c, fuente, hoja);
            }
        };
        // The Statistics and Dips pages carry no header.
        const auto deGraficos = [](int n, const PaginaCajas&) {
            const int hoja = kHojasGraficos[n - 1];
            return Esperado{hoja != kHojaEstadisticas && hoja != kHojaDips};
        };
        const auto informeEntero = [this](informe::Lienzo& c) {
            c.FijaFuente("Arial");
            InformeVentana fuente(*ventana);
            informe->EscribeInforme(c, fuente);
        };
        return {
            {"the Summary", pagina(kHojaSumario), {QPageLayout::Portrait}, conCabecera},
            {"the Spreadsheet", pagina(kHojaRejilla), {QPageLayout::Landscape}, conCabecera, 2},
            {"the chart pages", graficos, {QPageLayout::Landscape}, deGraficos},
            {"the report", informeEntero, {QPageLayout::Portrait, QPageLayout::Landscape}, conCabecera, 0, false},
        };
    }
};

}  // namespace

// Page kind x paper x texts x language x the recording's length: every kind on every paper of Print
// Setup's list in the orientations it prints in, and on random papers from 50 to 500 mm both ways,
// with the texts of the table in turn, each case in a language and over a span drawn at random.
TEST_F(PaginasEnCadaPapelTest, EveryPageKindPrintsLegiblyOnThePapersItAccepts) {
    ASSERT_NE(ventana, nullptr);
    // By default a sample of Print Setup's papers and one random paper per kind; LUMETRA_PAPER_CASES
    // takes every paper of the list and that many random ones.
    constexpr std::size_t kMuestraDeLaLista = 4;
    const bool todos = !qEnvironmentVariableIsEmpty("LUMETRA_PAPER_CASES");
    const int aleatorios = todos ? qEnvironmentVariableIntValue("LUMETRA_PAPER_CASES") : 1;
    std::mt19937 azar(56);
    std::uniform_int_distribution<int> lado(50, 500);
    const std::vector<const char*> idiomas = Idiomas();
    std::size_t caso = 0;
    for (std::size_t k = 0; k < Clases().size(); ++k) {
        std::vector<Papel> papeles = PapelesDeLaLista(Clases()[k].orientaciones);
        if (!todos) {
            std::shuffle(papeles.begin(), papeles.end(), azar);
            papeles.resize(std::min(papeles.size(), kMuestraDeLaLista));
        }
        for (int i = 0; i < aleatorios; ++i) {
            const int ancho = lado(azar), alto = lado(azar);
            papeles.push_back(PapelQueImprime(QStringLiteral("%1 x %2 mm").arg(ancho).arg(alto), QSizeF(ancho, alto),
                                              Clases()[k].orientaciones.front()));
        }
        for (const Papel& papel : papeles) {
            const char* idioma = idiomas[std::uniform_int_distribution<std::size_t>(0, idiomas.size() - 1)(azar)];
            // The Spreadsheet's day and week run to hundreds of pages, each read back: their cost is a
            // benchmark's.
            const std::size_t duraciones = Clases()[k].nombre == "the Spreadsheet" ? 1 : std::size(kDuraciones);
            const Duracion duracion = kDuraciones[std::uniform_int_distribution<std::size_t>(0, duraciones - 1)(azar)];
            Prepara(idioma, duracion);
            const Clase clase = Clases()[k];
            Caso(clase, papel, kTextos[caso++ % std::size(kTextos)]);
            if (HasFatalFailure()) return;
        }
    }
}

// The everyday papers in every catalogue language: each page kind prints on A5, the least of them,
// in the orientations it prints in, as in English (German, French and Russian words used to have
// the report on A5 across refused). With LUMETRA_PAPER_CASES set, every everyday paper is measured
// in every language, and one of them printed and read back (the generated test above reads back
// its cases in random languages).
TEST_F(PaginasEnCadaPapelTest, EveryPageKindPrintsOnTheEverydayPapersInEveryLanguage) {
    ASSERT_NE(ventana, nullptr);
    const bool todos = !qEnvironmentVariableIsEmpty("LUMETRA_PAPER_CASES");
    std::mt19937 azar(64);
    for (const char* idioma : test::kCatalogueLanguages) {
        Prepara(idioma, kDuraciones[0]);
        std::vector<std::pair<std::size_t, Papel>> comunes;
        const std::vector<Clase> clases = Clases();
        for (std::size_t k = 0; k < clases.size(); ++k) {
            for (const Papel& papel : PapelesDeLaLista(clases[k].orientaciones)) {
                if (!papel.comun) continue;
                comunes.emplace_back(k, papel);
                if (!todos && papel.tamano.id() != QPageSize::A5) continue;
                const QString que = clases[k].nombre + " on " + papel.nombre + " in " + idioma;
                const Plazo plazo(que.toStdString(), 120);
                EXPECT_TRUE(informe::ImprimeLegible(Impresa(papel), clases[k].imprime, clases[k].ultimaPagina))
                    << que.toStdString() << ": " << Faltas(clases[k], Impresa(papel)).toStdString();
            }
        }
        if (!todos) continue;
        const auto& [k, papel] = comunes[std::uniform_int_distribution<std::size_t>(0, comunes.size() - 1)(azar)];
        Caso(clases[k], papel, kTextos[1]);
        if (HasFatalFailure()) return;
    }
}
