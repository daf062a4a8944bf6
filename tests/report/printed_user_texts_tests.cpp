// The user's own texts at any length (the recording's file name, the measuring site, the customer,
// notes of any number of lines and any line length) printed on each kind of page through File >
// Print and the report dialog into PDF files, each under a time bound, and read back word by word:
// the printout is accepted on the papers that accept it with short texts, the header's "Date:",
// "Page" and the name's start print, and no word lies over another or past the page's frame.
// Named cases beside texts and pages drawn at random (LUMETRA_TEXT_CASES asks for more).

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>

#include <map>
#include <random>
#include <utility>

#include "Impresora.h"
#include "InformeVentana.h"
#include "MuestraImpresa.h"
#include "PalabrasPdf.h"
#include "SummaryPage.h"
#include "fixtures/TimeLimit.h"

using namespace lumetra;
using lumetra::test::Caja;
using lumetra::test::PaginaCajas;

namespace {

// A text of at most `bytes` bytes in UTF-8 made of `palabras` over and over, ending with `fin`.
QString Repetido(const QString& palabras, int bytes, const QString& fin = {}) {
    QString texto;
    for (int i = 0;; i = (i + 1) % palabras.size()) {
        const QString mas = texto + palabras[i];
        if ((mas + fin).toUtf8().size() > bytes) break;
        texto = mas;
    }
    return texto + fin;
}

const QString kPalabras = QStringLiteral("Substation North 11 kV feeder 4, transformer T3 LV side, week 14 after the retrofit; ");
const QString kPalabrasUnicode = QStringLiteral("Подстанция «Север» — фидер № 4, трансформатор Т3; Μέτρηση ");

// The values of each text the user writes.
struct Valor {
    const char* que;
    QString texto;
};

const Valor kNombres[] = {
    {"no name", ""},
    {"a typical name", "sample-week.kvd"},
    {"a name of 160 letters", Repetido(kPalabras, 160, ".kvd")},
    {"a name of 185 letters in one word", Repetido(QString(kPalabras).replace(' ', '_'), 185, ".kvd")},
    {"a name of 255 bytes", Repetido(kPalabras, 255, ".kvd")},
    {"a name of 255 bytes in two-byte letters", Repetido(kPalabrasUnicode, 255, ".kvd")},
};
const Valor kLugares[] = {
    {"no site", ""},
    {"a typical site", "Pumping station 2, main switchboard"},
    {"a site of 600 letters", Repetido(kPalabras, 600)},
    {"a site of 600 bytes in two-byte letters", Repetido(kPalabrasUnicode, 600)},
};
const Valor kClientes[] = {
    {"no customer", ""},
    {"a typical customer", "Northfield Water Board"},
    {"a customer of 400 letters", Repetido(kPalabras, 400)},
};

QString Lineas(int n, const QString& linea) {
    QStringList lineas;
    for (int i = 1; i <= n; ++i) lineas << QStringLiteral("%1. %2").arg(i).arg(linea);
    return lineas.join('\n');
}

const Valor kNotas[] = {
    {"no notes", ""},
    {"three lines of notes", Lineas(3, "Breaker 4 tripped at noon.")},
    {"150 lines of notes", Lineas(150, "Breaker 4 tripped at noon.")},
    {"300 lines of notes", Lineas(300, "Breaker 4 tripped at noon.")},
    {"a line of notes of 2000 letters", Repetido(kPalabras, 2000)},
};

// The texts of one printout, by index into each table.
struct Textos {
    int nombre = 1, lugar = 1, cliente = 1, notas = 1;
    std::string Describe() const {
        return std::string(kNombres[nombre].que) + ", " + kLugares[lugar].que + ", " + kClientes[cliente].que + ", " +
               kNotas[notas].que;
    }
};

// The kinds of page: each page the Print command prints that shows a user's text, and the report.
enum class Clase { Sumario, Rejilla, Tension, Transitorios, Informe };
const struct {
    Clase clase;
    int hoja;
    const char* que;
} kClases[] = {
    {Clase::Sumario, kHojaSumario, "the Summary"},
    {Clase::Rejilla, kHojaRejilla, "the Spreadsheet"},
    {Clase::Tension, kHojaTension, "the Voltage and Amps page"},
    {Clase::Transitorios, kHojaTransitorios, "the Transients page"},
    {Clase::Informe, -1, "the report"},
};

const struct {
    const char* que;
    QPageSize tamano;
} kPapeles[] = {
    {"A4", QPageSize(QPageSize::A4)},
    {"Letter", QPageSize(QPageSize::Letter)},
    {"Legal", QPageSize(QPageSize::Legal)},
    {"A5", QPageSize(QPageSize::A5)},
    {"150 x 100 mm", QPageSize(QSizeF(150, 100), QPageSize::Millimeter, QString(), QPageSize::ExactMatch)},
};

bool EsCuenta(const Caja& c) { return QRegularExpression(QStringLiteral("^\\d+$")).match(c.texto).hasMatch(); }

// The start of a name as it prints whatever its cut: its first letters, up to four, of its first word.
QString InicioDeNombre(const QString& nombre) { return nombre.section(' ', 0, 0).left(4); }

class TextosImpresosTest : public test::MuestraImpresaTest {
protected:
    void SetUp() override {
        test::MuestraImpresaTest::SetUp();
        ASSERT_NE(ventana, nullptr);
        // Six hours keep the Spreadsheet and the report a few pages long.
        ventana->Fin = ventana->Inicio + 6.0 / 24;
    }

    void PonTextos(const Textos& t) {
        ventana->setWindowTitle(kNombres[t.nombre].texto.isEmpty() ? QString() : "/home/user/recordings/" + kNombres[t.nombre].texto);
        ventana->Summary->LugarMedida->setText(kLugares[t.lugar].texto);
        ventana->Summary->Cliente->setText(kClientes[t.cliente].texto);
        ventana->Summary->MemoNotas->setPlainText(kNotas[t.notas].texto);
    }

    // Prints the page kind `c` on paper `p` as the user does; true when the PDF file was written.
    bool Imprime(int c, int p) {
        const QPageSize tamano = kPapeles[p].tamano;
        informe::FijaRespuestaImpresion([this, tamano](QPrinter& impresora) {
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(pdf);
            impresora.setPageSize(tamano);
            // The sheet as the table names it: the report prints on it so; a page turns it its way.
            impresora.setPageOrientation(QPageLayout::Portrait);
            return true;
        });
        QFile::remove(pdf);
        if (kClases[c].clase == Clase::Informe) {
            InformeVentana fuente(*ventana);
            informe->FormShow(fuente);
            informe->BotonInformeOKClick();
        } else {
            ventana->HojaPestanyas->setCurrentIndex(kClases[c].hoja);
            QApplication::processEvents();
            vp->FilePrintClick();
        }
        return QFile::exists(pdf);
    }

    // Whether the page kind prints on the paper with short texts, asked once.
    bool AceptaConTextosCortos(int c, int p) {
        const auto clave = std::make_pair(c, p);
        if (const auto it = aceptados_.find(clave); it != aceptados_.end()) return it->second;
        PonTextos({});
        const bool acepta = Imprime(c, p);
        aceptados_[clave] = acepta;
        return acepta;
    }

    // The printout of page kind `c` on paper `p` with the texts `t`, checked.
    void Comprueba(int c, int p, const Textos& t) {
        const bool esperado = AceptaConTextosCortos(c, p);
        const std::string donde = std::string(kClases[c].que) + " on " + kPapeles[p].que + " with " + t.Describe();
        PonTextos(t);
        bool aceptado = false;
        {
            const test::TimeLimit limite(120);
            aceptado = Imprime(c, p);
        }
        ASSERT_EQ(aceptado, esperado) << donde << ": accepted as with short texts";
        if (!aceptado) return;
        // A copy of each printout to look at, named for the case.
        if (!qEnvironmentVariableIsEmpty("LUMETRA_KEEP_PDF")) QFile::copy(pdf, dir.filePath(QString::fromStdString(donde).left(120).replace('/', '-') + ".pdf"));
        // The first pages: the Summary and the first page of charts of the report.
        const QList<PaginaCajas> paginas = test::PaginasDePdf(pdf, 1, 2);
        ASSERT_FALSE(paginas.isEmpty()) << donde;
        for (qsizetype n = 0; n < paginas.size(); ++n) CompruebaPagina(paginas[n], kNombres[t.nombre].texto, donde + ", page " + std::to_string(n + 1));
        // A long name leaves the page's title room to print whole.
        if (kClases[c].clase == Clase::Tension) {
            EXPECT_GE(test::BuscaTexto(paginas[0], "Voltage and Amps. From"), 0) << donde << ": the title";
        }
    }

    static void CompruebaPagina(const PaginaCajas& pagina, const QString& nombre, const std::string& donde) {
        const QStringList solapes = test::Solapes(pagina, [](const Caja& a, const Caja& b) { return EsCuenta(a) && EsCuenta(b); });
        EXPECT_TRUE(solapes.isEmpty()) << donde << ": " << solapes.mid(0, 6).join(", ").toStdString();
        const QStringList fuera = test::FueraDelMarco(pagina);
        EXPECT_TRUE(fuera.isEmpty()) << donde << ": past the frame " << fuera.mid(0, 6).join(", ").toStdString();
        const qsizetype fecha = test::BuscaTexto(pagina, "Date:");
        ASSERT_GE(fecha, 0) << donde << ": \"Date:\"";
        const double x = pagina.palabras[fecha].xMin;
        const qsizetype numero = test::BuscaTexto(pagina, "Page");
        ASSERT_GE(numero, 0) << donde << ": \"Page\"";
        ASSERT_LT(numero + 1, pagina.palabras.size());
        EXPECT_TRUE(EsCuenta(pagina.palabras[numero + 1])) << donde << ": the page's number";
        EXPECT_NEAR(pagina.palabras[numero].xMin, x, 0.5) << donde << ": \"Page\" in the boxes";
        if (nombre.isEmpty()) return;
        // The name's first word stands in the boxes' column below "Filename:".
        const qsizetype etiqueta = test::BuscaTexto(pagina, "Filename:");
        ASSERT_GE(etiqueta, 0) << donde << ": \"Filename:\"";
        const Caja* inicio = nullptr;
        for (const Caja& c : pagina.palabras) {
            if (std::abs(c.xMin - x) < 0.5 && c.yMin >= pagina.palabras[etiqueta].yMax - 1 && (inicio == nullptr || c.yMin < inicio->yMin)) inicio = &c;
        }
        ASSERT_NE(inicio, nullptr) << donde << ": the name";
        EXPECT_TRUE(inicio->texto.startsWith(InicioDeNombre(nombre))) << donde << ": the name's start, \"" << inicio->texto.toStdString() << "\"";
        const QRectF zona(QPointF(x - 0.5, 0), QPointF(pagina.ancho, inicio->yMax));
        const QStringList sobre = test::SobreCabecera(pagina, zona);
        EXPECT_TRUE(sobre.isEmpty()) << donde << ": over the header " << sobre.mid(0, 6).join(", ").toStdString();
    }

    void TearDown() override {
        if (ventana != nullptr) PonTextos({});
        test::MuestraImpresaTest::TearDown();
    }

private:
    std::map<std::pair<int, int>, bool> aceptados_;
};

int Indice(const char* que, auto& tabla) {
    for (std::size_t i = 0; i < std::size(tabla); ++i) {
        if (std::string(tabla[i].que) == que) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no case " << que;
    return 0;
}

}  // namespace

// The printouts that hung, lost their header or were refused on every paper.
TEST_F(TextosImpresosTest, LongTextsOfTheUserPrint) {
    const struct {
        const char* clase;
        const char* papel;
        const char* nombre;
        const char* notas;
    } casos[] = {
        {"the Voltage and Amps page", "A4", "a name of 160 letters", "three lines of notes"},
        {"the Voltage and Amps page", "150 x 100 mm", "a name of 160 letters", "three lines of notes"},
        {"the Spreadsheet", "A4", "a name of 185 letters in one word", "three lines of notes"},
        {"the Transients page", "Letter", "a name of 255 bytes in two-byte letters", "three lines of notes"},
        {"the Summary", "A4", "a typical name", "150 lines of notes"},
        {"the Summary", "Letter", "a name of 255 bytes", "a line of notes of 2000 letters"},
        {"the report", "A4", "a typical name", "150 lines of notes"},
    };
    for (const auto& caso : casos) {
        Textos t;
        t.nombre = Indice(caso.nombre, kNombres);
        t.notas = Indice(caso.notas, kNotas);
        Comprueba(Indice(caso.clase, kClases), Indice(caso.papel, kPapeles), t);
    }
}

// Every text's values and every kind of page, on the papers, drawn from a fixed seed.
TEST_F(TextosImpresosTest, TextsOfAnyLengthOnEveryKindOfPage) {
    const int casos = std::max(24, qEnvironmentVariableIntValue("LUMETRA_TEXT_CASES") / 10);
    std::mt19937 azar(56);
    const auto uno = [&azar](std::size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(azar); };
    for (int i = 0; i < casos; ++i) {
        Textos t;
        t.nombre = uno(std::size(kNombres));
        t.lugar = uno(std::size(kLugares));
        t.cliente = uno(std::size(kClientes));
        t.notas = uno(std::size(kNotas));
        const int c = uno(std::size(kClases));
        const int p = uno(std::size(kPapeles));
        SCOPED_TRACE("case " + std::to_string(i));
        Comprueba(c, p, t);
    }
}
