// Print Preview against File > Print and Print Setup: the preview shows the pages that print and
// nothing else, and its Page setup button changes only what the user changed there. Each
// behaviour has a few named cases and random ones from a fixed seed (LUMETRA_RANDOM_CASES runs
// more).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "DialogoPagina.h"
#include "Impresora.h"
#include "InformeVentana.h"
#include "MuestraImpresa.h"
#include "fixtures/EventLoop.h"
#include "fixtures/RandomCases.h"

using namespace lumetra;

namespace {

QPageSize PapelPropio(double ancho, double alto) {
    return QPageSize(QSizeF(ancho, alto), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The printer's page as it prints, in millimetres.
QSizeF Hoja(const QPrinter& impresora) { return impresora.pageLayout().fullRect(QPageLayout::Millimeter).size(); }

// Runs `abre`, which opens a modal dialog of class D, and hands the dialog to `responde` once it
// stands in front; false when no such dialog came. No answer is left waiting for a later dialog.
template <class D>
bool Responde(const std::function<void()>& abre, const std::function<void(D&)>& responde) {
    bool visto = false;
    QTimer reloj;
    reloj.setSingleShot(true);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto* dialogo = qobject_cast<D*>(QApplication::activeModalWidget());
        if (dialogo == nullptr) return;
        visto = true;
        responde(*dialogo);
    });
    reloj.start(0);
    abre();
    return visto;
}

// Triggers the preview's button of Qt's `texto`.
void PulsaBoton(QPrintPreviewDialog& vista, const char* texto) {
    const QString traducido = QCoreApplication::translate("QPrintPreviewDialog", texto);
    for (QAction* accion : vista.findChildren<QAction*>()) {
        if (accion->text() == traducido) {
            accion->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no button " << texto;
}

class PrintPreviewTest : public test::MuestraImpresaTest {
protected:
    void SetUp() override {
        MuestraImpresaTest::SetUp();
        ASSERT_NE(ventana, nullptr);
        // The print dialog answered with the PDF file on the paper Print Setup chose.
        informe::FijaRespuestaImpresion([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        });
    }
    void TearDown() override {
        informe::Impresora().setPageSize(QPageSize(QPageSize::A4));
        informe::Impresora().setPageOrientation(QPageLayout::Portrait);
        MuestraImpresaTest::TearDown();
    }
    void Muestra(int pagina) {
        ventana->HojaPestanyas->setCurrentIndex(pagina);
        QApplication::processEvents();
    }
    void FijaPapel(const QPageSize& papel, QPageLayout::Orientation orientacion) {
        informe::Impresora().setOutputFormat(QPrinter::PdfFormat);
        informe::Impresora().setOutputFileName(pdf);
        informe::Impresora().setPageSize(papel);
        informe::Impresora().setPageOrientation(orientacion);
    }
    // The pages the preview of the active page shows; 0 when no preview opened.
    int PaginasDeLaVista() {
        int paginas = 0;
        Responde<QPrintPreviewDialog>([this] { vp->FilePrintPreviewClick(); }, [&paginas](QPrintPreviewDialog& vista) {
            auto* paginado = vista.findChild<QPrintPreviewWidget*>();
            paginas = paginado != nullptr ? paginado->pageCount() : -1;
            vista.reject();
        });
        return paginas;
    }
    // The pages File > Print writes of the active page; 0 when it writes no file.
    int PaginasImpresas() {
        QFile::remove(pdf);
        vp->FilePrintClick();
        if (!QFile::exists(pdf)) return 0;
        QProcess info;
        info.start("pdfinfo", {pdf});
        info.waitForFinished(60000);
        const QRegularExpression re(R"(^Pages:\s*(\d+)$)", QRegularExpression::MultilineOption);
        return re.match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toInt();
    }
};

// One page kind on one paper, after a preview of the Voltage page on A4.
struct CasoVista {
    std::string nombre;
    int pagina;
    QPageSize papel;
};

// The preview shows the pages File > Print prints on the same paper, and after a refused paper no
// page at all: never the page of the preview before (the Spreadsheet refused used to show the
// Voltage page's "1 / 1").
TEST_F(PrintPreviewTest, PreviewShowsThePagesThatPrintAndNothingAfterARefusal) {
    std::vector<CasoVista> casos = {
        {"Spreadsheet on 1 x 1 mm", kHojaRejilla, PapelPropio(1, 1)},
        {"Summary on 20 x 20 mm", kHojaSumario, PapelPropio(20, 20)},
        {"Voltage on 60 x 300 mm", kHojaTension, PapelPropio(60, 300)},
        {"Summary on A5", kHojaSumario, QPageSize(QPageSize::A5)},
        {"Harmonics on A4", kHojaArmonicos, QPageSize(QPageSize::A4)},
    };
    // Pages of one printed page, so that a case stays short.
    const int paginas[] = {kHojaSumario, kHojaTension, kHojaEstadisticas, kHojaArmonicos, kHojaPotencia, kHojaEnergia};
    std::mt19937 azar(56);
    std::uniform_real_distribution<double> medida(40, 320);
    for (int i = test::RandomCases(12); i > 0; --i) {
        const int pagina = paginas[std::uniform_int_distribution<std::size_t>(0, std::size(paginas) - 1)(azar)];
        const double ancho = std::round(medida(azar)), alto = std::round(medida(azar));
        casos.push_back({"page " + std::to_string(pagina) + " on " + std::to_string(int(ancho)) + " x " +
                             std::to_string(int(alto)) + " mm",
                         pagina, PapelPropio(ancho, alto)});
    }
    for (const CasoVista& c : casos) {
        SCOPED_TRACE(c.nombre);
        FijaPapel(QPageSize(QPageSize::A4), QPageLayout::Portrait);
        Muestra(kHojaTension);
        ASSERT_EQ(PaginasDeLaVista(), 1) << "the Voltage page before";

        FijaPapel(c.papel, QPageLayout::Portrait);
        Muestra(c.pagina);
        const std::size_t avisos = dialogs.Messages().size();
        const int vistas = PaginasDeLaVista();
        const bool avisoDeLaVista = dialogs.Messages().size() > avisos;
        const int impresas = PaginasImpresas();
        EXPECT_EQ(vistas, impresas);
        EXPECT_EQ(avisoDeLaVista, impresas == 0) << "the preview tells of the refused paper";
    }
}

// The preview's own Portrait and Landscape buttons turn the paper: turned to a shape the page
// does not print on, the user is told and the preview closes rather than keep a page that would
// not print.
TEST_F(PrintPreviewTest, PreviewTurnedToAShapeThatDoesNotPrintCloses) {
    const struct {
        const char* caso;
        int pagina;
        const char* boton;
    } casos[] = {
        {"the Summary turned across", kHojaSumario, "Landscape"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Muestra(c.pagina);
        // The page's least paper in its own shape, a paper that prints only that way round.
        InformeVentana fuente(*ventana);
        const informe::MinimoPapel minimo = informe::MenorPapel(informe->PruebaPagina(fuente, c.pagina).legible, c.pagina != kHojaSumario);
        const QSizeF propio(std::ceil(minimo.ancho), std::ceil(minimo.alto));
        ASSERT_NE(propio.width(), propio.height());
        const QSizeF papel = c.pagina == kHojaSumario ? propio : propio.transposed();
        FijaPapel(PapelPropio(papel.width(), papel.height()), QPageLayout::Portrait);
        const std::size_t avisos = dialogs.Messages().size();
        bool cerrada = false;
        ASSERT_TRUE(Responde<QPrintPreviewDialog>([this] { vp->FilePrintPreviewClick(); }, [&](QPrintPreviewDialog& vista) {
            ASSERT_EQ(dialogs.Messages().size(), avisos) << "the page prints in its own shape";
            PulsaBoton(vista, c.boton);
            cerrada = test::ProcessEventsUntil([&vista] { return !vista.isVisible(); });
            if (!cerrada) vista.reject();
        }));
        EXPECT_TRUE(cerrada);
        EXPECT_EQ(dialogs.Messages().size(), avisos + 1) << "the user is told";
        const QSizeF hoja = Hoja(informe::Impresora());
        EXPECT_NEAR(hoja.width(), papel.width(), 0.1) << "the paper as it was";
        EXPECT_NEAR(hoja.height(), papel.height(), 0.1) << "the paper as it was";
    }
}

// What the user does in Print Setup's dialog.
enum class Cambio { kNinguno, kOrientacion, kPapel };
struct CasoConfiguracion {
    std::string nombre;
    int pagina;
    QPageSize papel;
    QPageLayout::Orientation orientacion;
    Cambio cambio;
    int papelElegido = 0;  // the item of the paper list chosen, for kPapel
};

void Contesta(informe::DialogoPagina& dialogo, const CasoConfiguracion& c) {
    if (c.cambio == Cambio::kOrientacion) (dialogo.Horizontal->isChecked() ? dialogo.Vertical : dialogo.Horizontal)->setChecked(true);
    if (c.cambio == Cambio::kPapel) dialogo.Papel->setCurrentIndex(c.papelElegido % dialogo.Papel->count());
    dialogo.accept();
}

// The preview's Page setup is Print Setup: answered the same way, it leaves the paper and its
// shape for later jobs as Print Setup does from the menu, whatever the page previewed (answered
// OK without a change, it used to turn Print Setup to Landscape).
TEST_F(PrintPreviewTest, PreviewPageSetupChangesOnlyWhatTheUserChanged) {
    std::vector<CasoConfiguracion> casos = {
        {"A4 upright, Voltage page, OK alone", kHojaTension, QPageSize(QPageSize::A4), QPageLayout::Portrait, Cambio::kNinguno},
        {"A4 across, Summary, OK alone", kHojaSumario, QPageSize(QPageSize::A4), QPageLayout::Landscape, Cambio::kNinguno},
        {"200 x 150 mm upright, Voltage page, A5 chosen", kHojaTension, PapelPropio(200, 150), QPageLayout::Portrait,
         Cambio::kPapel, 2},
        {"Letter upright, Voltage page, Landscape chosen", kHojaTension, QPageSize(QPageSize::Letter),
         QPageLayout::Portrait, Cambio::kOrientacion},
    };
    const QPageSize::PageSizeId nombrados[] = {QPageSize::A4, QPageSize::A5, QPageSize::Letter, QPageSize::Legal};
    const int paginas[] = {kHojaSumario, kHojaTension, kHojaEstadisticas};
    std::mt19937 azar(5603);
    const auto uno = [&azar](auto n) { return std::uniform_int_distribution<decltype(n)>(0, n - 1)(azar); };
    for (int i = test::RandomCases(12); i > 0; --i) {
        CasoConfiguracion c;
        c.pagina = paginas[uno(std::size(paginas))];
        if (uno(2) == 0) {
            c.papel = QPageSize(nombrados[uno(std::size(nombrados))]);
        } else {
            c.papel = PapelPropio(150 + uno(150), 150 + uno(150));
        }
        c.orientacion = uno(2) == 0 ? QPageLayout::Portrait : QPageLayout::Landscape;
        c.cambio = static_cast<Cambio>(uno(3));
        c.papelElegido = uno(8);
        c.nombre = "random " + c.papel.name().toStdString() + (c.orientacion == QPageLayout::Portrait ? " upright" : " across") +
                   ", page " + std::to_string(c.pagina) + ", change " + std::to_string(static_cast<int>(c.cambio)) +
                   " item " + std::to_string(c.papelElegido);
        casos.push_back(c);
    }
    for (const CasoConfiguracion& c : casos) {
        SCOPED_TRACE(c.nombre);
        Muestra(c.pagina);
        // Print Setup from the menu, answered so.
        FijaPapel(c.papel, c.orientacion);
        ASSERT_TRUE(Responde<informe::DialogoPagina>([this] { vp->FilePrintSetupClick(); },
                                                      [&c](informe::DialogoPagina& d) { Contesta(d, c); }));
        const QSizeF esperada = Hoja(informe::Impresora());

        // The preview's Page setup, answered the same way.
        FijaPapel(c.papel, c.orientacion);
        bool configurado = false;
        ASSERT_TRUE(Responde<QPrintPreviewDialog>([this] { vp->FilePrintPreviewClick(); }, [&](QPrintPreviewDialog& vista) {
            configurado = Responde<informe::DialogoPagina>([&vista] { PulsaBoton(vista, "Page setup"); },
                                                            [&c](informe::DialogoPagina& d) { Contesta(d, c); });
            vista.reject();
        }));
        EXPECT_TRUE(configurado);
        const QSizeF hoja = Hoja(informe::Impresora());
        EXPECT_NEAR(hoja.width(), esperada.width(), 0.1);
        EXPECT_NEAR(hoja.height(), esperada.height(), 0.1);
    }
}

}  // namespace

namespace {

// The shape of the first page of a PDF file: true when it is wider than tall.
bool PdfApaisado(const QString& pdf) {
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished(60000);
    const QRegularExpression re(R"(^Page size:\s*([\d.]+) x ([\d.]+) pts)", QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(info.readAllStandardOutput()));
    EXPECT_TRUE(m.hasMatch()) << "no page size";
    return m.captured(1).toDouble() > m.captured(2).toDouble();
}

// True when the preview's button of Qt's `texto` shows pressed.
bool BotonPulsado(QPrintPreviewDialog& vista, const char* texto) {
    const QString traducido = QCoreApplication::translate("QPrintPreviewDialog", texto);
    for (QAction* accion : vista.findChildren<QAction*>()) {
        if (accion->text() == traducido) return accion->isChecked();
    }
    return false;
}

}  // namespace

// The preview's Print prints the page in the shape the preview shows, whatever the user did there
// before: its orientation buttons, its Page setup cancelled (which used to turn the printer back to
// Print Setup's shape without drawing the preview again), or answered.
TEST_F(PrintPreviewTest, PreviewPrintsTheShapeItShows) {
    struct Caso {
        const char* nombre;
        QPageLayout::Orientation configurada;  // Print Setup's orientation of Letter
        std::vector<const char*> botones;      // pressed in the preview before its Print
        bool apaisada;                         // the shape shown at the end
    };
    const Caso casos[] = {
        {"across, Portrait, Page setup cancelled", QPageLayout::Landscape, {"Portrait", "Page setup"}, false},
        {"across, Portrait", QPageLayout::Landscape, {"Portrait"}, false},
        {"across, Page setup cancelled", QPageLayout::Landscape, {"Page setup"}, true},
        {"upright, Landscape, Page setup cancelled", QPageLayout::Portrait, {"Landscape", "Page setup"}, true},
        {"across, Portrait, Page setup cancelled twice", QPageLayout::Landscape, {"Portrait", "Page setup", "Page setup"}, false},
    };
    Muestra(kHojaTension);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FijaPapel(QPageSize(QPageSize::Letter), c.configurada);
        QFile::remove(pdf);
        bool mostrada = false;
        ASSERT_TRUE(Responde<QPrintPreviewDialog>([this] { vp->FilePrintPreviewClick(); }, [&](QPrintPreviewDialog& vista) {
            for (const char* boton : c.botones) {
                if (QString(boton) == "Page setup") {
                    EXPECT_TRUE(Responde<informe::DialogoPagina>([&vista] { PulsaBoton(vista, "Page setup"); },
                                                                  [](informe::DialogoPagina& d) { d.reject(); }));
                } else {
                    PulsaBoton(vista, boton);
                }
                QApplication::processEvents();
            }
            mostrada = BotonPulsado(vista, c.apaisada ? "Landscape" : "Portrait");
            PulsaBoton(vista, "Print");
        }));
        EXPECT_TRUE(mostrada) << "the preview shows the shape of the case";
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_EQ(PdfApaisado(pdf), c.apaisada);
    }
}
