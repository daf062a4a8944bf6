// Every text of a printout on paper, whole or cut with "…", never left off, printed through File >
// Print and the report dialog into PDF files and read back word by word (and as 600 dpi pictures):
// the Summary on the least paper a refusal names shows the site, the customer and the notes; a
// caption keeps at least a blank before its value; an axis title keeps the tails of its g, q, р, у;
// no word lies over another or past the frame. Named cases beside cases drawn from a fixed seed
// over papers, languages, logo shapes and the user's texts (LUMETRA_RANDOM_CASES asks for more).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "Impresora.h"
#include "InformeVentana.h"
#include "MuestraImpresa.h"
#include "PalabrasPdf.h"
#include "SummaryPage.h"
#include "Translation.h"
#include "fixtures/RandomCases.h"
#include "fixtures/TimeLimit.h"
#include "ui/Idioma.h"

using namespace lumetra;
using lumetra::test::Caja;
using lumetra::test::PaginaCajas;

namespace {

constexpr int kPuntosPorPulgada = 600;
const QChar kPuntos(0x2026);

// The paper as the user sets it: its size and the orientation Print Setup names.
struct Papel {
    QSizeF mm;
    QPageLayout::Orientation orientacion = QPageLayout::Portrait;
    std::string Nombre() const {
        return QStringLiteral("%1 x %2 mm %3")
            .arg(mm.width())
            .arg(mm.height())
            .arg(orientacion == QPageLayout::Landscape ? "across" : "upright")
            .toStdString();
    }
};

// The logo's shapes, in pixels; none where empty.
const QSize kAncho(600, 200), kAlto(200, 600), kCuadrado(300, 300);

// The user's texts: the site, the customer, the notes.
struct Textos {
    QString lugar, cliente, notas;
};

// A text of at most `bytes` bytes in UTF-8 made of `palabras` over and over.
QString Repetido(const QString& palabras, int bytes) {
    QString texto;
    for (int i = 0;; i = (i + 1) % palabras.size()) {
        if ((texto + palabras[i]).toUtf8().size() > bytes) return texto;
        texto += palabras[i];
    }
}

const QString kFrances = QStringLiteral("Poste de transformation Nord, départ 4 — côté basse tension, semaine 14 ; ");

// The letters whose long tails reach below the line, in the scripts the catalogues write.
bool TieneDescendentes(const QString& palabra) {
    static const QRegularExpression cola(QStringLiteral("[gjpqyруф]"));
    return cola.match(palabra).hasMatch();
}

QString SinBlancos(QString texto) { return texto.remove(QRegularExpression(QStringLiteral("\\s"))); }

bool Tinta(QRgb c) { return qGray(c) < 200; }

// The words of the page on the line of the word `i`, right of it.
QList<Caja> ALaDerecha(const PaginaCajas& pagina, qsizetype i) {
    const Caja& c = pagina.palabras[i];
    QList<Caja> derecha;
    for (const Caja& p : pagina.palabras) {
        const double alto = std::min(p.yMax, c.yMax) - std::max(p.yMin, c.yMin);
        if (p.xMin >= c.xMax - 0.01 && alto > 0.5 * std::min(p.yMax - p.yMin, c.yMax - c.yMin)) derecha.append(p);
    }
    std::sort(derecha.begin(), derecha.end(), [](const Caja& a, const Caja& b) { return a.xMin < b.xMin; });
    return derecha;
}

class TextosEnterosTest : public test::MuestraImpresaTest {
protected:
    void SetUp() override {
        test::MuestraImpresaTest::SetUp();
        ASSERT_NE(ventana, nullptr);
        notasMuestra_ = ventana->Summary->MemoNotas->toPlainText();
        informe::FijaRespuestaImpresion([this](QPrinter& impresora) {
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(pdf);
            impresora.setPageSize(QPageSize(papel_.mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            impresora.setPageOrientation(papel_.orientacion);
            return true;
        });
    }
    void TearDown() override {
        test::MuestraImpresaTest::TearDown();
        if (idioma_ != "C") test::StartTranslation("C", QStringLiteral(LUMETRA_LOCALE_DIR));
    }

    // The window made again speaking `idioma` (English for "C").
    void Habla(const char* idioma) {
        if (idioma_ == idioma) return;
        test::MuestraImpresaTest::TearDown();
        idioma_ = idioma;
        test::StartTranslation(idioma_ == "C" ? "C" : (idioma_ + ".UTF-8").constData(), QStringLiteral(LUMETRA_LOCALE_DIR));
        SetUp();
    }

    void PonTextos(const std::optional<Textos>& t) {
        ventana->Summary->LugarMedida->setText(t ? t->lugar : QStringLiteral("Main switchboard, building B"));
        ventana->Summary->Cliente->setText(t ? t->cliente : QStringLiteral("Northfield Works"));
        ventana->Summary->MemoNotas->setPlainText(t ? t->notas : notasMuestra_);
    }

    // Prints the Summary through File > Print, or the report through its dialog, on `papel` with a
    // logo of `logo` pixels (none where empty); the message of the refusal where it is refused.
    std::optional<QString> Imprime(bool informeEntero, const Papel& papel, QSize logo) {
        papel_ = papel;
        QFile::remove(pdf);
        InformeVentana fuente(*ventana);
        informe->FormShow(fuente);
        informe->CBLogotipo->setChecked(!logo.isEmpty());
        if (!logo.isEmpty()) {
            QImage imagen(logo, QImage::Format_RGB32);
            imagen.fill(QColor(23, 201, 97));
            const QString fichero = dir.filePath(QStringLiteral("logo-%1x%2.bmp").arg(logo.width()).arg(logo.height()));
            EXPECT_TRUE(imagen.save(fichero, "BMP"));
            informe->FicheroLogotipo = fichero;
        }
        const std::size_t avisos = dialogs.Messages().size();
        const test::TimeLimit limite(300);
        if (informeEntero) {
            informe->BotonInformeOKClick();
        } else {
            ventana->HojaPestanyas->setCurrentIndex(kHojaSumario);
            QApplication::processEvents();
            vp->FilePrintClick();
        }
        if (QFile::exists(pdf)) {
            if (!qEnvironmentVariableIsEmpty("LUMETRA_KEEP_PDF")) {
                QFile::copy(pdf, dir.filePath(QString::fromStdString(papel.Nombre() + " " + idioma_.toStdString() + ".pdf")));
            }
            return std::nullopt;
        }
        EXPECT_GT(dialogs.Messages().size(), avisos) << "neither printed nor refused";
        return dialogs.Messages().size() > avisos ? dialogs.Messages().back().texto : QString();
    }

    // The least paper a refusal names, laid as it prints.
    static std::optional<Papel> PapelNombrado(const QString& aviso) {
        QStringList partes = TraduceEnContexto("paper size", "%1 x %2 mm").replace(' ', QChar::Nbsp).split(QRegularExpression("%[12]"));
        for (QString& parte : partes) parte = QRegularExpression::escape(parte);
        const QRegularExpressionMatch m = QRegularExpression(partes.join("([\\d.]+)")).match(aviso);
        if (!m.hasMatch()) return std::nullopt;
        const QSizeF pagina(m.captured(1).toDouble(), m.captured(2).toDouble());
        if (pagina.width() > pagina.height()) return Papel{pagina.transposed(), QPageLayout::Landscape};
        return Papel{pagina, QPageLayout::Portrait};
    }

    // The 600 dpi picture of page `n` of the printout, in grey.
    QImage Imagen(int n) {
        const QString base = dir.filePath(QStringLiteral("pagina"));
        QProcess p;
        p.start("pdftoppm", {"-r", QString::number(kPuntosPorPulgada), "-gray", "-png", "-singlefile", "-f", QString::number(n), "-l",
                             QString::number(n), pdf, base});
        p.waitForFinished(120000);
        QImageReader lector(base + ".png");
        lector.setAllocationLimit(1024);  // megabytes: an A3 page at 600 dpi
        return lector.read();
    }

    // The Summary's page: each user's text beside its caption, whole or its start with "…"; each
    // caption of the page's own whole, with a blank at least before what follows it on its line.
    void CompruebaSumario(const PaginaCajas& pagina, const std::string& donde) {
        const informe::TextosSumarioImpreso t = InformeVentana(*ventana).TextosSumario();
        const QString primeraNota = t.notas.isEmpty() ? QString() : t.notas.front();
        for (const auto& [etiqueta, texto] : {std::pair{t.etiquetaLugar, t.lugar}, std::pair{t.etiquetaCliente, t.cliente},
                                              std::pair{t.etiquetaNotas, primeraNota}}) {
            const qsizetype i = test::BuscaTexto(pagina, etiqueta);
            ASSERT_GE(i, 0) << donde << ": \"" << etiqueta.toStdString() << "\"";
            const qsizetype ultima = i + etiqueta.split(' ', Qt::SkipEmptyParts).size() - 1;
            if (texto.trimmed().isEmpty()) continue;
            QString impreso;
            for (const Caja& c : ALaDerecha(pagina, ultima)) impreso += c.texto;
            impreso = SinBlancos(impreso);
            const QString entero = SinBlancos(texto);
            const bool cortado = impreso.endsWith(kPuntos) && entero.startsWith(impreso.chopped(1));
            EXPECT_TRUE(impreso == entero || cortado)
                << donde << ": beside \"" << etiqueta.toStdString() << "\" \"" << impreso.toStdString() << "\" for \""
                << texto.left(60).toStdString() << "\"";
        }
        QStringList etiquetas = {t.etiquetaLugar, t.etiquetaCliente};
        for (const auto& fila : t.instrumento) etiquetas << fila.first;
        etiquetas << t.cabeceras;
        for (const QString& etiqueta : etiquetas) {
            if (etiqueta.trimmed().isEmpty()) continue;
            const qsizetype i = test::BuscaTexto(pagina, etiqueta);
            if (i < 0) {
                ADD_FAILURE() << donde << ": \"" << etiqueta.toStdString() << "\" is not a caption of its own";
                continue;
            }
            const qsizetype ultima = i + etiqueta.split(' ', Qt::SkipEmptyParts).size() - 1;
            const Caja& fin = pagina.palabras[ultima];
            const QList<Caja> derecha = ALaDerecha(pagina, ultima);
            if (derecha.isEmpty()) continue;
            // A blank of Arial is 0.28 of its size, the box 1.15 of it.
            const double blanco = 0.24 * (fin.yMax - fin.yMin) / 1.15;
            EXPECT_GE(derecha.front().xMin - fin.xMax, blanco)
                << donde << ": \"" << etiqueta.toStdString() << "\" runs into \"" << derecha.front().texto.toStdString() << "\"";
        }
    }

    // Every page: no word over another or past the frame; on the first `conImagen` pages every word
    // with long tails (g, p, q, y, р, у, ф) shows them whole on a 600 dpi picture: its ink reaches
    // below the row where most of its letters end by three quarters of the font's descent.
    void CompruebaPaginas(const std::string& donde, int conImagen) {
        const QList<PaginaCajas> paginas = test::PaginasDePdf(pdf);
        ASSERT_FALSE(paginas.isEmpty()) << donde;
        for (qsizetype n = 0; n < paginas.size(); ++n) {
            const PaginaCajas& pagina = paginas[n];
            const std::string en = donde + ", page " + std::to_string(n + 1);
            const QStringList solapes = test::Solapes(pagina);
            EXPECT_TRUE(solapes.isEmpty()) << en << ": " << solapes.mid(0, 6).join(", ").toStdString();
            const QStringList fuera = test::FueraDelMarco(pagina);
            EXPECT_TRUE(fuera.isEmpty()) << en << ": past the frame " << fuera.mid(0, 6).join(", ").toStdString();
            if (n >= conImagen) continue;
            const QImage imagen = Imagen(static_cast<int>(n) + 1);
            ASSERT_FALSE(imagen.isNull()) << en;
            const double k = imagen.width() / pagina.ancho;
            QStringList sinColas;
            for (const Caja& c : pagina.palabras) {
                // Words written upwards (a vertical axis's title) are left aside.
                if (!TieneDescendentes(c.texto) || c.yMax - c.yMin > c.xMax - c.xMin) continue;
                // Arial's descent is 0.21 of its size, its box 1.12 of it.
                const double descenso = 0.188 * (c.yMax - c.yMin) * k;
                const int x0 = static_cast<int>(c.xMin * k), x1 = std::min(static_cast<int>(c.xMax * k), imagen.width());
                const int y0 = static_cast<int>(c.yMin * k), y1 = std::min(static_cast<int>(c.yMax * k), imagen.height());
                std::vector<int> filas;
                for (int y = y0; y < y1; ++y) {
                    int tinta = 0;
                    for (int x = x0; x < x1; ++x) tinta += Tinta(imagen.pixel(x, y)) ? 1 : 0;
                    // A row inked across is a line through the box (a frame's), not letters.
                    filas.push_back(tinta >= 0.95 * (x1 - x0) ? 0 : tinta);
                }
                // The line: the lowest row with ink of most letters (two fifths of the fullest row's).
                const int llena = filas.empty() ? 0 : *std::max_element(filas.begin(), filas.end());
                std::size_t linea = 0, ultima = 0;
                for (std::size_t f = 0; f < filas.size(); ++f) {
                    if (5 * filas[f] >= 2 * llena) linea = f;
                    if (filas[f] > 0) ultima = f;
                }
                if (static_cast<double>(ultima) - static_cast<double>(linea) < 0.75 * descenso) {
                    sinColas << QStringLiteral("\"%1\" (%2 of %3 pixels)").arg(c.texto).arg(static_cast<int>(ultima) - static_cast<int>(linea)).arg(descenso, 0, 'f', 1);
                }
            }
            EXPECT_TRUE(sinColas.isEmpty()) << en << ": without their tails " << sinColas.mid(0, 6).join(", ").toStdString();
        }
    }

    // One printout, on `papel` or, where refused there, on the least paper the refusal names; false
    // where neither prints.
    bool Caso(bool informeEntero, Papel papel, QSize logo, const std::string& que, int conImagen) {
        std::optional<QString> rechazo = Imprime(informeEntero, papel, logo);
        if (rechazo) {
            const std::optional<Papel> menor = PapelNombrado(*rechazo);
            EXPECT_TRUE(menor.has_value()) << que << ": " << rechazo->toStdString();
            if (!menor) return false;
            papel = *menor;
            rechazo = Imprime(informeEntero, papel, logo);
            EXPECT_FALSE(rechazo.has_value()) << que << ": the least paper named, " << papel.Nombre() << ", refused";
            if (rechazo) return false;
        }
        const std::string donde = que + " on " + papel.Nombre() + " in " + idioma_.toStdString();
        const QList<PaginaCajas> primera = test::PaginasDePdf(pdf, 1, 1);
        EXPECT_FALSE(primera.isEmpty()) << donde;
        if (primera.isEmpty()) return false;
        CompruebaSumario(primera.front(), donde);
        CompruebaPaginas(donde, conImagen);
        return true;
    }

    QByteArray idioma_ = "C";
    QString notasMuestra_;
    Papel papel_;
};

}  // namespace

// The Summary on the least paper a refusal names: the notes printed there as "Notes" with nothing
// beside it (English, a wide logo and the sample's own notes, refused on 62 x 77 mm, named 68 x 84;
// French, a tall logo and texts of 255 bytes, named 93 x 93), and "Number of reactive energy
// recordings" ran into its value. A4, A5 and 84 x 180 mm print them as they did.
TEST_F(TextosEnterosTest, TheSummaryOnTheLeastPaperNamedPrintsEveryText) {
    const Textos largos{Repetido(kFrances, 255), Repetido(kFrances, 255), Repetido(kFrances, 127)};
    const struct {
        const char* idioma;
        Papel papel;
        QSize logo;
        std::optional<Textos> textos;  // the sample's where none
    } casos[] = {
        {"C", {{62, 77}}, kAncho, std::nullopt},
        {"fr", {{62, 77}}, kAlto, largos},
        {"C", {{210, 297}}, kAncho, std::nullopt},
        {"C", {{148, 210}}, kAncho, std::nullopt},
        {"fr", {{84, 180}}, kAlto, largos},
    };
    for (const auto& c : casos) {
        Habla(c.idioma);
        if (HasFatalFailure()) return;
        PonTextos(c.textos);
        const std::string que = std::string("the Summary with ") + (c.textos ? "texts of 255 bytes" : "the sample's texts");
        SCOPED_TRACE(que + " on " + c.papel.Nombre() + " in " + c.idioma);
        EXPECT_TRUE(Caso(false, c.papel, c.logo, que, 1));
        if (HasFatalFailure()) return;
    }
}

// The report on A5 across: the harmonics pages' axis titles lost the tails of their letters at the
// line ("Oberschwingungsordnung", "Rang harmonique", "Порядок гармоники").
TEST_F(TextosEnterosTest, AxisTitlesKeepTheTailsOfTheirLettersOnA5Across) {
    for (const char* idioma : {"de", "fr", "ru"}) {
        Habla(idioma);
        if (HasFatalFailure()) return;
        PonTextos(std::nullopt);
        SCOPED_TRACE(idioma);
        EXPECT_TRUE(Caso(true, {{148, 210}, QPageLayout::Landscape}, {}, "the report", 12));
        if (HasFatalFailure()) return;
    }
}

// Papers (30-300 mm, both orientations), languages, logo shapes and the user's texts drawn from a
// fixed seed, the Summary or the report: on the paper or the least one its refusal names, every
// text prints whole or cut with "…", no word over another or past the frame, no tail cut.
TEST_F(TextosEnterosTest, EveryTextPrintsOnAnyPaperInAnyLanguage) {
    const char* idiomas[] = {"C", "de", "fr", "ru", "zh_CN"};
    const QSize logos[] = {{}, kAncho, kAlto, kCuadrado};
    const QString palabras[] = {kFrances, QStringLiteral("Подстанция «Север» — фидер № 4, трансформатор Т3; "),
                                QStringLiteral("北区变电站，四号馈线，三号变压器低压侧，第十四周；")};
    std::mt19937 azar(70);
    const auto uno = [&azar](int n) { return std::uniform_int_distribution<int>(0, n - 1)(azar); };
    const int casos = test::RandomCases(6);
    for (int i = 0; i < casos; ++i) {
        const char* idioma = idiomas[uno(static_cast<int>(std::size(idiomas)))];
        const Papel papel{QSizeF(30 + uno(271), 30 + uno(271)), uno(2) == 0 ? QPageLayout::Portrait : QPageLayout::Landscape};
        const QSize logo = logos[uno(static_cast<int>(std::size(logos)))];
        const QString& fuente = palabras[uno(static_cast<int>(std::size(palabras)))];
        const auto largo = [&] { return std::array{0, 20, 80, 255}[static_cast<std::size_t>(uno(4))]; };
        const Textos textos{Repetido(fuente, largo()), Repetido(fuente, largo()),
                            QStringList(1 + uno(20), Repetido(fuente, largo())).join('\n')};
        const bool informeEntero = uno(3) == 0;
        Habla(idioma);
        if (HasFatalFailure()) return;
        PonTextos(textos);
        SCOPED_TRACE("case " + std::to_string(i));
        Caso(informeEntero, papel, logo, informeEntero ? "the report" : "the Summary", informeEntero ? 4 : 1);
        if (HasFatalFailure()) return;
    }
}
