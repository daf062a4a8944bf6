// Every printable page of the sample recording on every paper that Print Setup lists, upright and
// across, on a custom 100 x 150 mm paper both ways and on the least paper a page takes: read back
// word by word from the PDF file, no word lies over another, past the page's frame or over the
// header's boxes; looked at as a 200 dpi picture, the frame is whole and no ink passes it.
// A paper too small for a page is refused with a message that names the least paper it takes.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "Impresora.h"
#include "InformeVentana.h"
#include "MuestraImpresa.h"
#include "PalabrasPdf.h"

using namespace lumetra;
using lumetra::test::PaginaCajas;

namespace {

const QString kNombre = QStringLiteral("sample-week.kvd");
constexpr int kPuntosPorPulgada = 200;

struct Papel {
    QString nombre;
    QPageSize tamano;
    QPageLayout::Orientation orientacion;
};

QPageSize Milimetros(double ancho, double alto) {
    return QPageSize(QSizeF(ancho, alto), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The papers of Print Setup's list and a custom 100 x 150 mm paper, in the orientations given.
std::vector<Papel> Papeles(const std::vector<QPageLayout::Orientation>& orientaciones) {
    std::vector<Papel> papeles;
    for (const QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5,
                                           QPageSize::Letter, QPageSize::Legal, QPageSize::Executive,
                                           QPageSize::Tabloid}) {
        for (const auto o : orientaciones) {
            papeles.push_back({QPageSize::name(id) + (o == QPageLayout::Landscape ? " across" : " upright"),
                               QPageSize(id), o});
        }
    }
    for (const auto o : orientaciones) {
        papeles.push_back({QStringLiteral("100 x 150 mm") + (o == QPageLayout::Landscape ? " across" : " upright"),
                           Milimetros(100, 150), o});
    }
    return papeles;
}

// The least page that the refusal's message names ("at least 105 x 148 mm"), as it prints.
std::optional<QSizeF> PapelNombrado(const QString& aviso) {
    const QRegularExpression medida(QStringLiteral("at least ([\\d.]+)\u00a0x\u00a0([\\d.]+)\u00a0mm"));
    const QRegularExpressionMatch m = medida.match(aviso);
    if (!m.hasMatch()) return std::nullopt;
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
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

// What a printout must show on each of its pages.
struct Esperado {
    bool cabecera = true;  // the page carries the header and its frame
    // The page's charts carry marks, each a number printed on its own box: where data lie close
    // (events a moment apart, a tall 3-D bar in front of another row) the mark drawn last hides the
    // one under it, and two numbers may overlap.
    bool marcas = false;
};

bool EsCuenta(const test::Caja& c) { return QRegularExpression(QStringLiteral("^\\d+$")).match(c.texto).hasMatch(); }

class PaginasEnCadaPapelTest : public test::MuestraImpresaTest {
protected:
    using Imprime = std::function<void(informe::Lienzo&, informe::VentanaInforme&)>;

    // Prints with `imprime` on one job on `papel`; false when the job was refused.
    bool ImprimeEn(const Papel& papel, const Imprime& imprime, const informe::MinimoPapel& minimo = {}) {
        QPrinter& impresora = informe::Impresora();
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        impresora.setPageSize(papel.tamano);
        impresora.setPageOrientation(papel.orientacion);
        QFile::remove(pdf);
        InformeVentana fuente(*ventana);
        informe::TrabajoImpresion trabajo(impresora, vp.get(), minimo);
        if (!trabajo.Abierto()) return false;
        trabajo.Canvas().FijaFuente("Arial");
        imprime(trabajo.Canvas(), fuente);
        if (!trabajo.Termina()) return false;
        // A copy of each printout to look at, named for the paper.
        if (!qEnvironmentVariableIsEmpty("LUMETRA_KEEP_PDF")) QFile::copy(pdf, dir.filePath(QString(papel.nombre).replace('/', '-') + ".pdf"));
        return true;
    }

    // The pages `primera` to `ultima` of the printout, each with its words and, where
    // `conImagen`, its 200 dpi picture, checked: `esperado(n)` says what page n must show.
    void CompruebaPaginas(const QString& que, const std::function<Esperado(int, const PaginaCajas&)>& esperado, int primera = 1,
                          int ultima = 0, bool conImagen = true) {
        const QList<PaginaCajas> paginas = test::PaginasDePdf(pdf, primera, ultima);
        ASSERT_FALSE(paginas.isEmpty()) << que.toStdString();
        std::vector<QImage> imagenes;
        if (conImagen) {
            const QString base = dir.filePath("pagina");
            QStringList argumentos{"-r", QString::number(kPuntosPorPulgada), "-png", "-f", QString::number(primera)};
            argumentos << "-l" << QString::number(primera + static_cast<int>(paginas.size()) - 1) << pdf << base;
            QProcess p;
            p.start("pdftoppm", argumentos);
            ASSERT_TRUE(p.waitForFinished(120000));
            for (qsizetype i = 0; i < paginas.size(); ++i) {
                const QString sufijo = QString::number(primera + static_cast<int>(i));
                // pdftoppm pads the page number to the width of the last one.
                QImage imagen;
                for (int ancho = 1; ancho <= 3 && imagen.isNull(); ++ancho) {
                    imagen = QImage(base + "-" + sufijo.rightJustified(ancho, '0') + ".png");
                }
                imagenes.push_back(imagen);
            }
        }
        for (qsizetype i = 0; i < paginas.size(); ++i) {
            const int n = primera + static_cast<int>(i);
            const PaginaCajas& pagina = paginas[i];
            const Esperado e = esperado(n, pagina);
            const std::string donde = que.toStdString() + ", page " + std::to_string(n);
            EXPECT_FALSE(pagina.palabras.isEmpty()) << donde;
            const auto marcas = [&e](const test::Caja& a, const test::Caja& b) {
                return e.marcas && EsCuenta(a) && EsCuenta(b);
            };
            const QStringList solapes = test::Solapes(pagina, marcas);
            EXPECT_TRUE(solapes.isEmpty()) << donde << ": " << solapes.mid(0, 8).join(", ").toStdString();
            const QStringList fuera = test::FueraDelMarco(pagina);
            EXPECT_TRUE(fuera.isEmpty()) << donde << ": past the frame " << fuera.mid(0, 8).join(", ").toStdString();
            if (e.cabecera) {
                const QRectF zona = test::ZonaCabecera(pagina, "Date:", kNombre);
                EXPECT_FALSE(zona.isEmpty()) << donde << ": the header";
                const QStringList sobre = test::SobreCabecera(pagina, zona);
                EXPECT_TRUE(sobre.isEmpty()) << donde << ": over the header " << sobre.mid(0, 8).join(", ").toStdString();
            }
            if (conImagen && e.cabecera) {
                ASSERT_FALSE(imagenes[static_cast<std::size_t>(i)].isNull()) << donde;
                const QStringList faltas = FaltasDelMarco(imagenes[static_cast<std::size_t>(i)]);
                EXPECT_TRUE(faltas.isEmpty()) << donde << ": " << faltas.join(", ").toStdString();
            }
        }
    }

    // The page printer of data window page `hoja`, as the Print command calls it.
    Imprime Pagina(int hoja) {
        return [this, hoja](informe::Lienzo& c, informe::VentanaInforme& v) { informe->ImprimePagina(c, v, hoja); };
    }

    // A paper that prints a page of `medida` in `orientacion` (a page across turns the paper).
    static Papel PapelQueImprime(const QString& nombre, QSizeF medida, QPageLayout::Orientation orientacion) {
        if (orientacion == QPageLayout::Landscape) medida.transpose();
        return {nombre, Milimetros(medida.width(), medida.height()), orientacion};
    }
    static QSizeF Impresa(const Papel& p) {
        return QPageLayout(p.tamano, p.orientacion, QMarginsF()).fullRect(QPageLayout::Millimeter).size();
    }

    // Refuses a 1 x 1 mm paper for the page printed by `imprime` with the message that names the
    // least paper, and returns that paper as it prints (`orientacion`).
    std::optional<Papel> PapelMinimo(const Imprime& imprime, const informe::MinimoPapel& minimo,
                                     QPageLayout::Orientation orientacion) {
        const std::size_t avisos = dialogs.Messages().size();
        if (ImprimeEn({"1 x 1 mm", Milimetros(1, 1), orientacion}, imprime, minimo)) return std::nullopt;
        if (dialogs.Messages().size() != avisos + 1) return std::nullopt;
        const std::optional<QSizeF> medida = PapelNombrado(dialogs.Messages().back().texto);
        if (!medida) return std::nullopt;
        return PapelQueImprime(QStringLiteral("the least paper, %1 x %2 mm").arg(medida->width()).arg(medida->height()),
                               *medida, orientacion);
    }

    // The page printed by `imprime` on each paper that is not smaller than the least paper it
    // takes, and on that least paper, checked; a smaller paper is refused.
    void CompruebaEnCadaPapel(const QString& que, const Imprime& imprime, const informe::MinimoPapel& minimo,
                              const std::vector<Papel>& papeles, const std::function<Esperado(int, const PaginaCajas&)>& esperado,
                              int ultima = 0, bool conImagen = true) {
        std::vector<Papel> todos = papeles;
        const std::optional<Papel> menor = PapelMinimo(imprime, minimo, papeles.front().orientacion);
        ASSERT_TRUE(menor.has_value()) << que.toStdString() << ": 1 x 1 mm refused naming the least paper";
        const QSizeF m = Impresa(*menor);
        todos.push_back(*menor);
        for (const Papel& papel : todos) {
            const QString donde = que + " on " + papel.nombre;
            const QSizeF t = Impresa(papel);
            const bool cabe = t.width() >= m.width() - 0.01 && t.height() >= m.height() - 0.01;
            ASSERT_EQ(ImprimeEn(papel, imprime, minimo), cabe) << donde.toStdString();
            if (cabe) CompruebaPaginas(donde, esperado, 1, ultima, conImagen);
        }
        // Just under the least paper the page is refused.
        for (const QSizeF menos : {QSizeF(1, 0), QSizeF(0, 1)}) {
            EXPECT_FALSE(ImprimeEn(PapelQueImprime("under the least", m - menos, menor->orientacion), imprime, minimo))
                << que.toStdString() << ": " << (m - menos).width() << " x " << (m - menos).height() << " mm";
        }
    }

    static Esperado ConCabecera(int, const PaginaCajas&) { return {}; }
};

const std::vector<QPageLayout::Orientation> kAmbas{QPageLayout::Portrait, QPageLayout::Landscape};
// Chart pages and the Spreadsheet print across whatever the paper's shape.
const std::vector<QPageLayout::Orientation> kAtravesada{QPageLayout::Landscape};

}  // namespace

TEST_F(PaginasEnCadaPapelTest, SummaryFitsEveryPaper) {
    ASSERT_NE(ventana, nullptr);
    InformeVentana fuente(*ventana);
    CompruebaEnCadaPapel("the Summary", Pagina(kHojaSumario), informe->MinimoPagina(fuente, kHojaSumario), Papeles(kAmbas),
                         ConCabecera);
}

// The Spreadsheet over the first hours of the week with every column ticked, its widest rows, and
// with one column group, its largest font.
TEST_F(PaginasEnCadaPapelTest, SpreadsheetFitsEveryPaper) {
    ASSERT_NE(ventana, nullptr);
    const TDateTime fin = ventana->Fin;
    ventana->Fin = ventana->Inicio + 6.0 / 24;
    for (const bool todas : {true, false}) {
        for (QCheckBox* caja : {ventana->CheckPhase2, ventana->CheckPhase3, ventana->CheckNeutral, ventana->CheckTotal}) {
            caja->setChecked(todas);
        }
        ventana->CheckDuration->setChecked(true);
        ventana->CheckPhase1->setChecked(true);
        InformeVentana fuente(*ventana);
        CompruebaEnCadaPapel(todas ? "the Spreadsheet of every column" : "the Spreadsheet of one group",
                             Pagina(kHojaRejilla), informe->MinimoPagina(fuente, kHojaRejilla), Papeles(kAtravesada),
                             ConCabecera, 2);
    }
    ventana->Fin = fin;
}

namespace {

// The chart pages, each printed on a page of its own.
const int kHojasGraficos[] = {kHojaTension, kHojaArmonicos, kHojaFrecuencia, kHojaPotencia, kHojaFlicker,
                              kHojaDistorsion, kHojaPerfiles, kHojaEnergia, kHojaMainsSignaling, kHojaArmonicosW,
                              kHojaEstadisticas, kHojaDips, kHojaTransitorios, kHojaWaveform, kHojaVRT};

}  // namespace

TEST_F(PaginasEnCadaPapelTest, ChartPagesFitEveryPaper) {
    ASSERT_NE(ventana, nullptr);
    InformeVentana fuente(*ventana);
    informe::MinimoPapel minimo;
    for (const int hoja : kHojasGraficos) minimo = minimo.Union(informe->MinimoPagina(fuente, hoja));
    const auto imprime = [this](informe::Lienzo& c, informe::VentanaInforme& v) {
        bool primera = true;
        for (const int hoja : kHojasGraficos) {
            if (!primera) c.NuevaPagina();
            primera = false;
            ventana->HojaPestanyas->setCurrentIndex(hoja);
            QApplication::processEvents();
            informe->ImprimePagina(c, v, hoja);
        }
    };
    // The Statistics and Dips pages carry no header.
    const auto esperado = [](int n, const PaginaCajas&) {
        const int hoja = kHojasGraficos[n - 1];
        return Esperado{hoja != kHojaEstadisticas && hoja != kHojaDips, true};
    };
    CompruebaEnCadaPapel("the chart pages", imprime, minimo, Papeles(kAtravesada), esperado);
}

TEST_F(PaginasEnCadaPapelTest, ReportFitsEveryPaper) {
    ASSERT_NE(ventana, nullptr);
    InformeVentana fuente(*ventana);
    informe->FormShow(fuente);
    const auto imprime = [this](informe::Lienzo& c, informe::VentanaInforme& v) { informe->EscribeInforme(c, v); };
    const auto esperado = [](int, const PaginaCajas& pagina) {
        return Esperado{true, test::BuscaTexto(pagina, "Dips and Swells.") >= 0};
    };
    CompruebaEnCadaPapel("the report", imprime, informe->MinimoInforme(fuente), Papeles(kAmbas), esperado, 0, false);
}
