// What the page lays out for itself, printed through File > Print and the report dialog into PDF
// files and read back word by word (and the logo as a 200 dpi picture): on every paper that is
// accepted no two texts print over each other, those inside the charts included (event marks,
// the 3-D chart's numbers, chart titles over scale numbers), and with Print Logo ticked the logo
// stands whole in the header, no text under it, whatever its shape and the file name's length, in
// English and in the catalogues' languages.
// Named cases beside cases drawn from a fixed seed (LUMETRA_RANDOM_CASES asks for more).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Impresora.h"
#include "InformeVentana.h"
#include "MuestraImpresa.h"
#include "PalabrasPdf.h"
#include "fixtures/RandomCases.h"
#include "fixtures/TimeLimit.h"
#include "ui/Idioma.h"

using namespace lumetra;
using lumetra::test::Caja;
using lumetra::test::PaginaCajas;

namespace {

constexpr int kPuntosPorPulgada = 200;

// The paper as the user sets it: its size and the orientation Print Setup names.
struct Papel {
    std::string que;
    QSizeF mm;
    QPageLayout::Orientation orientacion = QPageLayout::Portrait;
};

Papel Across(const char* que, QPageSize::PageSizeId id) {
    return {que, QPageSize(id).size(QPageSize::Millimeter), QPageLayout::Landscape};
}
Papel Milimetros(double ancho, double alto, QPageLayout::Orientation o = QPageLayout::Portrait) {
    return {QStringLiteral("%1 x %2 mm").arg(ancho).arg(alto).toStdString(), QSizeF(ancho, alto), o};
}
Papel Upright(const char* que, QPageSize::PageSizeId id) { return {que, QPageSize(id).size(QPageSize::Millimeter)}; }

// The page kinds: the Voltage and Amps page (with its event marks), the Spreadsheet and the
// Summary through File > Print (laid across, across and upright by the program), the whole report
// through its dialog (the user's orientation).
enum class Clase { Tension, Rejilla, Sumario, Informe };
const char* Nombre(Clase c) {
    switch (c) {
        case Clase::Tension: return "the Voltage and Amps page";
        case Clase::Rejilla: return "the Spreadsheet";
        case Clase::Sumario: return "the Summary";
        case Clase::Informe: break;
    }
    return "the report";
}
int Hoja(Clase c) { return c == Clase::Tension ? kHojaTension : c == Clase::Rejilla ? kHojaRejilla : kHojaSumario; }

// The logo's shapes, in pixels, and its colour, which nothing else of a page prints.
struct Forma {
    const char* que;
    QSize pixeles;
};
const Forma kFormas[] = {{"a wide logo", {600, 200}}, {"a tall logo", {200, 600}}, {"a square logo", {300, 300}}};
const QColor kColorLogo(23, 201, 97);

// A file name of `n` characters with its extension.
QString NombreDe(int n) {
    const QString palabras = QStringLiteral("Substation North feeder 4 transformer T3 LV side week 14 ");
    QString nombre;
    while (nombre.size() + 4 < n) nombre += palabras[nombre.size() % palabras.size()];
    return nombre + QStringLiteral(".kvd");
}

// The 200 dpi picture's pixels in points of the page.
QRectF EnPuntos(const QRect& r) {
    const double k = 72.0 / kPuntosPorPulgada;
    return QRectF(QPointF(r.left() * k, r.top() * k), QPointF((r.right() + 1) * k, (r.bottom() + 1) * k));
}

bool ColorLogo(QRgb c) {
    return std::abs(qRed(c) - kColorLogo.red()) < 12 && std::abs(qGreen(c) - kColorLogo.green()) < 12 &&
           std::abs(qBlue(c) - kColorLogo.blue()) < 12;
}

// The logo's picture on a page's picture: the box of its colour; empty where it is not printed.
QRect CajaDelLogo(const QImage& imagen) {
    QRect caja;
    for (int y = 0; y < imagen.height(); ++y) {
        const auto* fila = reinterpret_cast<const QRgb*>(imagen.constScanLine(y));
        for (int x = 0; x < imagen.width(); ++x) {
            if (ColorLogo(fila[x])) caja |= QRect(x, y, 1, 1);
        }
    }
    return caja;
}

class DisposicionImpresaTest : public test::MuestraImpresaTest {
protected:
    void SetUp() override {
        test::MuestraImpresaTest::SetUp();
        ASSERT_NE(ventana, nullptr);
        // Six hours keep the Spreadsheet a few pages long.
        fin_ = ventana->Fin;
        ventana->Fin = ventana->Inicio + 6.0 / 24;
        informe::FijaRespuestaImpresion([this](QPrinter& impresora) {
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(pdf);
            impresora.setPageSize(QPageSize(papel_.mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            impresora.setPageOrientation(papel_.orientacion);
            return true;
        });
    }

    // The window made again speaking `idioma` (English for "C").
    void Habla(const char* idioma) {
        if (idioma_ == idioma) return;
        Cierra();
        const QByteArray lang = idioma_ = idioma;
        test::StartTranslation(lang == "C" ? "C" : (lang + ".UTF-8").constData(), QStringLiteral(LUMETRA_LOCALE_DIR));
        SetUp();
    }

    // The window showing the recording from its start for `dias` days, or to its end.
    void Muestra(double dias) { ventana->Fin = std::min(fin_, ventana->Inicio + dias); }

    // The logo ticked in the report dialog with a picture of `forma`, or not ticked.
    void PonLogo(const Forma* forma) {
        logo_ = forma != nullptr ? std::optional<QSize>(forma->pixeles) : std::nullopt;
        if (!logo_) return;
        QImage imagen(forma->pixeles, QImage::Format_RGB32);
        imagen.fill(kColorLogo);
        const QString fichero = dir.filePath(QStringLiteral("logo-%1x%2.bmp").arg(forma->pixeles.width()).arg(forma->pixeles.height()));
        ASSERT_TRUE(imagen.save(fichero, "BMP"));
        fichero_ = fichero;
    }

    // Prints the page kind on the paper as the user does, the window titled with the name; true
    // when the PDF file was written.
    bool Imprime(Clase clase, const Papel& papel, const QString& nombre) {
        papel_ = papel;
        ventana->setWindowTitle("/home/user/recordings/" + nombre);
        QFile::remove(pdf);
        InformeVentana fuente(*ventana);
        // The dialog shown anew, as the report shows it; File > Print shows it not.
        if (muestraDialogo_) informe->FormShow(fuente);
        informe->CBLogotipo->setChecked(logo_.has_value());
        informe->FicheroLogotipo = logo_ ? fichero_ : QString();
        const test::TimeLimit limite(300);
        if (clase == Clase::Informe) {
            informe->BotonInformeOKClick();
        } else {
            ventana->HojaPestanyas->setCurrentIndex(Hoja(clase));
            QApplication::processEvents();
            vp->FilePrintClick();
        }
        return QFile::exists(pdf);
    }

    // The 200 dpi picture of page `n` of the printout.
    QImage Imagen(int n) {
        const QString base = dir.filePath(QStringLiteral("pagina"));
        QProcess p;
        p.start("pdftoppm", {"-r", QString::number(kPuntosPorPulgada), "-png", "-singlefile", "-f", QString::number(n),
                             "-l", QString::number(n), pdf, base});
        p.waitForFinished(120000);
        return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    }

    // Every page of the printout: no two words over each other; with a logo, the logo whole on the
    // first page in its picture's shape, within the header, no word under it.
    void Comprueba(const std::string& donde) {
        if (!qEnvironmentVariableIsEmpty("LUMETRA_KEEP_PDF")) {
            QFile::copy(pdf, dir.filePath(QString::fromStdString(donde).left(120).replace('/', '-') + ".pdf"));
        }
        const QList<PaginaCajas> paginas = test::PaginasDePdf(pdf);
        ASSERT_FALSE(paginas.isEmpty()) << donde;
        for (qsizetype i = 0; i < paginas.size(); ++i) {
            const QStringList solapes = test::Solapes(paginas[i]);
            EXPECT_TRUE(solapes.isEmpty()) << donde << ", page " << i + 1 << ": " << solapes.mid(0, 6).join(", ").toStdString();
        }
        if (!logo_) return;
        const QImage imagen = Imagen(1);
        ASSERT_FALSE(imagen.isNull()) << donde;
        const QRect pixeles = CajaDelLogo(imagen);
        ASSERT_FALSE(pixeles.isEmpty()) << donde << ": no logo on the first page";
        const QRectF logo = EnPuntos(pixeles);
        const PaginaCajas& pagina = paginas.front();
        // Within the frame's top-left corner, above the charts (in the header, whose texts keep their
        // sizes: on a low paper it takes more than its usual eighth of the height, down to the file
        // name's line), in its picture's proportions.
        EXPECT_GE(logo.left(), 0.02 * pagina.ancho) << donde;
        EXPECT_GE(logo.top(), 0.02 * pagina.alto) << donde;
        double cabecera = 0.12 * pagina.alto;
        for (const Caja& c : pagina.palabras) {
            if (c.texto.startsWith(QStringLiteral("Subst"))) {
                cabecera = std::max(cabecera, c.yMax);
                break;
            }
        }
        EXPECT_LT(logo.bottom(), cabecera + 0.2 * logo.height()) << donde << ": the logo reaches down into the charts";
        const double forma = static_cast<double>(logo_->width()) / logo_->height();
        EXPECT_NEAR(logo.width() / logo.height(), forma, 0.08 * forma + 2.0 / pixeles.height()) << donde << ": the picture's shape";
        QStringList bajo;
        for (const Caja& c : pagina.palabras) {
            if (c.Rect().intersects(logo.adjusted(0.3, 0.3, -0.3, -0.3))) bajo << "\"" + c.texto + "\"";
        }
        EXPECT_TRUE(bajo.isEmpty()) << donde << ": under the logo " << bajo.mid(0, 8).join(", ").toStdString();
    }

    // One printout: printed or refused as the paper allows; where printed, checked. A refusal
    // names the least paper that prints it.
    bool Caso(Clase clase, const Papel& papel, const QString& nombre, const std::string& que) {
        const std::string donde = std::string(Nombre(clase)) + " on " + papel.que + " with " + que;
        SCOPED_TRACE(donde);
        const std::size_t avisos = dialogs.Messages().size();
        const bool impreso = Imprime(clase, papel, nombre);
        if (!impreso) {
            EXPECT_GT(dialogs.Messages().size(), avisos) << donde << ": neither printed nor refused";
            if (dialogs.Messages().size() > avisos) std::cerr << donde << ": " << dialogs.Messages().back().texto.toStdString() << '\n';
            return false;
        }
        Comprueba(donde);
        return true;
    }

    void TearDown() override {
        Cierra();
        if (idioma_ != "C") test::StartTranslation("C", QStringLiteral(LUMETRA_LOCALE_DIR));
    }

private:
    void Cierra() {
        if (ventana != nullptr) ventana->setWindowTitle(QStringLiteral(LUMETRA_SAMPLE));
        test::MuestraImpresaTest::TearDown();
    }

    QByteArray idioma_ = "C";
    TDateTime fin_ = 0;
    Papel papel_;
    std::optional<QSize> logo_;
    QString fichero_;

protected:
    bool muestraDialogo_ = true;
};

}  // namespace

// The papers on which a chart's texts printed over each other (marks over marks, a chart's title
// over its top scale number, the Energy chart's two title lines): each prints, and no two of its
// texts overlap, inside the charts or outside them.
TEST_F(DisposicionImpresaTest, ChartTextsStandApartOnThePapersThatPrintThem) {
    const struct {
        Clase clase;
        Papel papel;
        const char* idioma = "C";
        double dias = 0.25;  // the span shown
    } casos[] = {
        {Clase::Tension, Milimetros(412, 168)},
        {Clase::Tension, Milimetros(204, 443)},
        {Clase::Tension, Milimetros(180, 343)},
        {Clase::Tension, Milimetros(138, 320)},
        {Clase::Tension, Across("A4 across", QPageSize::A4)},
        {Clase::Informe, Across("A4 across", QPageSize::A4)},
        {Clase::Informe, Milimetros(484, 336)},
        {Clase::Informe, Milimetros(138, 320)},
        {Clase::Informe, Milimetros(100, 150), "C", 7},
        {Clase::Informe, Milimetros(98, 241), "C", 7},
        {Clase::Informe, Milimetros(98, 241)},
        {Clase::Informe, Upright("A5 upright", QPageSize::A5)},
        {Clase::Informe, Upright("A5 upright", QPageSize::A5), "zh_CN", 7},
    };
    PonLogo(nullptr);
    for (const auto& caso : casos) {
        Habla(caso.idioma);
        if (HasFatalFailure()) return;
        Muestra(caso.dias);
        const std::string que = "no logo, in " + std::string(caso.idioma) + ", over " + std::to_string(caso.dias) + " days";
        EXPECT_TRUE(Caso(caso.clase, caso.papel, QStringLiteral("sample-week.kvd"), que))
            << Nombre(caso.clase) << " on " << caso.papel.que << " in " << caso.idioma << ": refused";
        if (HasFatalFailure()) return;
    }
}

// The logo beside the header's boxes and the title: each shape with a 60- and a 160-character
// name on the papers where it covered them.
TEST_F(DisposicionImpresaTest, TheLogoHasItsOwnRoomInTheHeader) {
    const struct {
        Clase clase;
        Papel papel;
    } casos[] = {
        {Clase::Tension, Across("A5 across", QPageSize::A5)},
        {Clase::Tension, Across("A4 across", QPageSize::A4)},
        {Clase::Informe, Across("A4 across", QPageSize::A4)},
        {Clase::Sumario, Milimetros(150, 100, QPageLayout::Landscape)},
    };
    for (const Forma& forma : kFormas) {
        PonLogo(&forma);
        for (const int largo : {60, 160}) {
            for (const auto& caso : casos) {
                const std::string que = std::string(forma.que) + " and a name of " + std::to_string(largo);
                EXPECT_TRUE(Caso(caso.clase, caso.papel, NombreDe(largo), que)) << caso.papel.que << " refused with " << que;
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Print Logo ticked, the logo prints on each printout, not only on the first after the report
// dialog was shown: File > Print again, and the report after it.
TEST_F(DisposicionImpresaTest, TheLogoPrintsOnEveryPrintoutThatAsksForIt) {
    PonLogo(&kFormas[0]);
    const Papel a5 = Across("A5 across", QPageSize::A5);
    for (const Clase clase : {Clase::Tension, Clase::Sumario, Clase::Tension, Clase::Informe}) {
        ASSERT_TRUE(Imprime(clase, a5, "logo.kvd")) << Nombre(clase);
        muestraDialogo_ = false;
        EXPECT_FALSE(CajaDelLogo(Imagen(1)).isEmpty()) << Nombre(clase) << ": no logo on the first page";
    }
}

// Page kind x paper (everyday and random, 60-500 mm, both orientations) x logo (none, or one of
// the shapes) x the name's length x language (English or a catalogue's), drawn from a fixed seed: wherever it prints, no text over
// another and none under the logo.
TEST_F(DisposicionImpresaTest, NoTextPrintsOverAnotherOrUnderTheLogoOnAnyPaper) {
    const Papel comunes[] = {Across("A4 across", QPageSize::A4), Across("A5 across", QPageSize::A5),
                             {"A4 upright", QPageSize(QPageSize::A4).size(QPageSize::Millimeter)},
                             {"Letter across", QPageSize(QPageSize::Letter).size(QPageSize::Millimeter), QPageLayout::Landscape},
                             {"B5 upright", QPageSize(QPageSize::B5).size(QPageSize::Millimeter)}};
    const int largos[] = {15, 60, 160, 250};
    std::mt19937 azar(64);
    const auto uno = [&azar](int n) { return std::uniform_int_distribution<int>(0, n - 1)(azar); };
    const int casos = test::RandomCases(6);
    for (int i = 0; i < casos; ++i) {
        const Clase clase = std::array{Clase::Tension, Clase::Rejilla, Clase::Sumario, Clase::Informe}[static_cast<std::size_t>(uno(4))];
        Papel papel;
        if (uno(2) == 0) {
            papel = comunes[uno(static_cast<int>(std::size(comunes)))];
        } else {
            const int ancho = 60 + uno(441), alto = 60 + uno(441);
            papel = Milimetros(ancho, alto, uno(2) == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
        }
        const int forma = uno(static_cast<int>(std::size(kFormas)) + 1);
        PonLogo(forma < static_cast<int>(std::size(kFormas)) ? &kFormas[forma] : nullptr);
        const int largo = largos[uno(static_cast<int>(std::size(largos)))];
        const int n = uno(static_cast<int>(test::kCatalogueLanguages.size()) + 1);
        const char* idioma = n == 0 ? "C" : test::kCatalogueLanguages[static_cast<std::size_t>(n - 1)];
        Habla(idioma);
        if (HasFatalFailure()) return;
        const std::string que = std::string(forma < 3 ? kFormas[forma].que : "no logo") + " and a name of " +
                                std::to_string(largo) + ", in " + idioma;
        SCOPED_TRACE("case " + std::to_string(i));
        Caso(clase, papel, NombreDe(largo), que);
        if (HasFatalFailure()) return;
    }
}
