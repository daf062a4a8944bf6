// The steps of a long printout: from the click to the pages, the report's job and the
// Spreadsheet's print commands let events in at every step of their drawing (each page of the data
// window drawn for the report, each stretch of the paper check after the Spreadsheet's row search),
// and a Cancel at any of those steps ends the command with nothing written, no draft left and no
// preview shown. What the pages print stays as the drawing without steps prints it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "AvanceTrabajo.h"
#include "CarpetaTemporalPropia.h"
#include "ImpresionRejilla.h"
#include "Impresora.h"
#include "InformeVentana.h"
#include "KvdFile.h"
#include "MuestraImpresa.h"
#include "PalabrasPdf.h"
#include "ProgresoImpresion.h"
#include "Records.h"
#include "RegistroDiezMinutos.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "fixtures/RandomCases.h"
#include "ui/Idioma.h"
#include "ui/TrabajoLargo.h"

using namespace lumetra;

namespace {

const QByteArray kAnterior = "%PDF an earlier printout";

// A click on the Cancel button of the progress dialog on the screen: handled in the round of
// events under way (`ahora`), or left waiting for the next, as the user's click while the program
// draws. False when no progress shows.
bool PulsaCancelar(bool ahora) {
    QProgressDialog* progreso = test::ProgresoVisible();
    auto* boton = progreso != nullptr ? progreso->findChild<QPushButton*>() : nullptr;
    if (boton == nullptr) return false;
    if (ahora) {
        boton->click();
    } else {
        QTimer::singleShot(0, boton, &QPushButton::click);
    }
    return true;
}

// The number of pages of a PDF file, as pdfinfo tells it.
int PaginasPdf(const QString& fichero) {
    QProcess p;
    p.start("pdfinfo", {fichero});
    if (!p.waitForFinished(60000)) return -1;
    const QRegularExpression re(R"(^Pages:\s*(\d+)$)", QRegularExpression::MultilineOption);
    return re.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

// Counts the rounds of events while it lives.
struct Rondas {
    Rondas() {
        QObject::connect(&reloj, &QTimer::timeout, [this] { ++cuenta; });
        reloj.start(0);
    }
    QTimer reloj;
    int cuenta = 0;
};

class PasosImpresionTest : public test::MuestraImpresaTest {
protected:
    void SetUp() override {
        MuestraImpresaTest::SetUp();
        ASSERT_TRUE(carpeta.isValid());
        const std::string ruta = test::GrabaRegistroDiezMinutos(carpeta.path(), 3);
        ASSERT_FALSE(ruta.empty());
        Abre(ruta);
        ASSERT_NE(ventana, nullptr);
        QPrinter& impresora = informe::Impresora();
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        impresora.setPageSize(QPageSize(QPageSize::A4));
        informe::FijaRespuestaImpresion([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        });
        // The job's progress and the row search's show at once, and each of their steps handles events.
        informe::ProgresoImpresion::FijaTiempos({0, 0});
        AvanceTrabajo::FijaTiempos({0, 0});
    }
    void TearDown() override {
        informe::ProgresoImpresion::FijaTiempos({});
        AvanceTrabajo::FijaTiempos({});
        MuestraImpresaTest::TearDown();
    }
    void Anterior() {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kAnterior);
    }
    // Nothing of a cancelled command: the earlier file byte for byte, no draft in the temporary
    // folder or beside the file, no job, no progress and nothing told.
    void NadaQueda(const test::CarpetaTemporalPropia& temporal, std::size_t mensajes) {
        EXPECT_TRUE(test::Lee(pdf) == kAnterior) << "the earlier file stays byte for byte";
        EXPECT_TRUE(temporal.Ficheros().isEmpty()) << temporal.Ficheros().join(", ").toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no draft beside the file";
        EXPECT_FALSE(informe::Imprimiendo());
        EXPECT_EQ(test::ProgresoVisible(), nullptr);
        EXPECT_EQ(dialogs.Messages().size(), mensajes) << "nothing is told";
    }

    QTemporaryDir carpeta;
};

// The data window as the report reads it, noting the rounds of events handled when each of its
// pages is drawn for the report; at the page `cancela` (from 1) the user clicks Cancel.
class VentanaVigilada : public InformeVentana {
public:
    VentanaVigilada(TVen1& ventana, const Rondas& rondas) : InformeVentana(ventana), rondas_(rondas) {}
    void AseguraPaginaDibujada(int pagina) override {
        rondasAlDibujar.push_back(rondas_.cuenta);
        if (static_cast<int>(rondasAlDibujar.size()) == cancela) cancelado = PulsaCancelar(false);
        InformeVentana::AseguraPaginaDibujada(pagina);
    }
    std::vector<int> rondasAlDibujar;
    int cancela = 0;
    bool cancelado = false;

private:
    const Rondas& rondas_;
};

// The report by day draws the data window's pages of its families (each a long drawing on a long
// recording) after its summary page: events are handled before each of them, where they used to
// be drawn one after another with the window frozen and "Pages printed: 1" on the screen. A
// Cancel clicked at any of them ends the job with nothing written and no draft.
TEST_F(PasosImpresionTest, ReportLetsEventsInBeforeEachPageItDrawsAndCancelThereLeavesNothing) {
    constexpr int kPorDia = 1;
    int paginas = 0;
    {
        SCOPED_TRACE("uncancelled");
        Rondas rondas;
        VentanaVigilada fuente(*ventana, rondas);
        informe->FormShow(fuente);
        informe->SelIntervalo->setCurrentIndex(kPorDia);
        informe->BotonInformeOKClick();
        paginas = static_cast<int>(fuente.rondasAlDibujar.size());
        ASSERT_GE(paginas, 3) << "the report draws a page of each family";
        for (int i = 1; i < paginas; ++i) {
            EXPECT_GT(fuente.rondasAlDibujar[static_cast<std::size_t>(i)], fuente.rondasAlDibujar[static_cast<std::size_t>(i - 1)])
                << "events handled between the pages " << i << " and " << i + 1 << " drawn for the report";
        }
        EXPECT_GT(QFile(pdf).size(), 0);
    }
    for (int cancela = 1; cancela <= paginas; ++cancela) {
        SCOPED_TRACE("Cancel at the page drawn " + std::to_string(cancela));
        Anterior();
        const test::CarpetaTemporalPropia temporal;
        const std::size_t mensajes = dialogs.Messages().size();
        Rondas rondas;
        VentanaVigilada fuente(*ventana, rondas);
        fuente.cancela = cancela;
        informe->FormShow(fuente);
        informe->SelIntervalo->setCurrentIndex(kPorDia);
        informe->BotonInformeOKClick();
        EXPECT_TRUE(fuente.cancelado) << "the progress showed";
        NadaQueda(temporal, mensajes);
    }
}

// Each data window page drawn for the report is itself a long drawing on a long recording: the job
// lets events in between its charts too, and a Cancel clicked after any chart ends the job with
// nothing written.
TEST_F(PasosImpresionTest, ReportLetsEventsInBetweenTheChartsOfThePagesItDraws) {
    Rondas rondas;
    std::vector<int> rondasTrasGrafico;
    int cancela = 0;
    bool cancelado = false;
    ventana->TrasGraficoDePagina = [&] {
        rondasTrasGrafico.push_back(rondas.cuenta);
        if (static_cast<int>(rondasTrasGrafico.size()) == cancela) cancelado = PulsaCancelar(false);
    };
    InformeVentana fuente(*ventana);
    informe->FormShow(fuente);
    informe->SelIntervalo->setCurrentIndex(1);
    informe->BotonInformeOKClick();
    const auto graficos = static_cast<int>(rondasTrasGrafico.size());
    ASSERT_GE(graficos, 6) << "the report draws pages of several charts";
    for (std::size_t i = 1; i < rondasTrasGrafico.size(); ++i) {
        EXPECT_GT(rondasTrasGrafico[i], rondasTrasGrafico[i - 1]) << "events handled after the chart " << i;
    }
    for (cancela = 1; cancela <= graficos; cancela += 2) {
        SCOPED_TRACE("Cancel after the chart " + std::to_string(cancela));
        Anterior();
        ventana->RedibujaPaginaActiva();
        rondasTrasGrafico.clear();
        cancelado = false;
        const test::CarpetaTemporalPropia temporal;
        const std::size_t mensajes = dialogs.Messages().size();
        informe->FormShow(fuente);
        informe->SelIntervalo->setCurrentIndex(1);
        informe->BotonInformeOKClick();
        EXPECT_TRUE(cancelado) << "the progress showed";
        NadaQueda(temporal, mensajes);
    }
    ventana->TrasGraficoDePagina = nullptr;
}

// A page whose drawing a Cancel cut short is drawn whole at its next need, not kept half drawn.
TEST_F(PasosImpresionTest, APageACancelCutShortIsDrawnWholeAtItsNextNeed) {
    for (const int pagina : {kHojaTension, kHojaPotencia, kHojaEnergia}) {
        SCOPED_TRACE("page " + std::to_string(pagina));
        ventana->RedibujaPaginaActiva();
        int graficos = 0;
        ventana->TrasGraficoDePagina = [&graficos] { ++graficos; };
        {
            const informe::PasosDeDibujo pasos([&graficos] { return graficos < 2; });
            EXPECT_THROW(ventana->AseguraPaginaDibujada(pagina), informe::ImpresionCancelada);
        }
        ASSERT_EQ(graficos, 2);
        const int veces = ventana->VecesDibujada(pagina);
        ventana->AseguraPaginaDibujada(pagina);
        EXPECT_EQ(ventana->VecesDibujada(pagina), veces + 1) << "drawn again";
        EXPECT_GT(graficos, 3) << "whole";
        ventana->AseguraPaginaDibujada(pagina);
        EXPECT_EQ(ventana->VecesDibujada(pagina), veces + 1) << "and then kept";
    }
    ventana->TrasGraficoDePagina = nullptr;
}

// The report the job prints is the report drawn without its steps: the same words in the same
// places on every page.
TEST_F(PasosImpresionTest, ReportPrintedWithItsStepsIsTheReportDrawnWithoutThem) {
    InformeVentana fuente(*ventana);
    informe->FormShow(fuente);
    informe->SelIntervalo->setCurrentIndex(1);
    const QString sinPasos = dir.filePath("sin-pasos.pdf");
    {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setResolution(informe::Impresora().resolution());
        impresora.setFullPage(true);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(sinPasos);
        impresora.setPageLayout(informe::Impresora().pageLayout());
        QPainter painter(&impresora);
        informe::LienzoPainter lienzo(painter, impresora);
        lienzo.FijaFuente("Arial");
        informe->EscribeInforme(lienzo, fuente);
    }
    Rondas rondas;
    informe->BotonInformeOKClick();
    const QList<test::PaginaCajas> esperadas = test::PaginasDePdf(sinPasos);
    const QList<test::PaginaCajas> impresas = test::PaginasDePdf(pdf);
    ASSERT_GT(esperadas.size(), 1);
    ASSERT_EQ(impresas.size(), esperadas.size());
    for (qsizetype p = 0; p < esperadas.size(); ++p) {
        const QList<test::Caja>& a = esperadas[p].palabras;
        const QList<test::Caja>& b = impresas[p].palabras;
        ASSERT_EQ(b.size(), a.size()) << "page " << p + 1;
        for (qsizetype w = 0; w < a.size(); ++w) {
            EXPECT_EQ(b[w].texto, a[w].texto) << "page " << p + 1;
            EXPECT_NEAR(b[w].xMin, a[w].xMin, 0.01) << "page " << p + 1 << " " << a[w].texto.toStdString();
            EXPECT_NEAR(b[w].yMin, a[w].yMin, 0.01) << "page " << p + 1 << " " << a[w].texto.toStdString();
        }
    }
}

// File > Print and Print Preview of the Spreadsheet check the paper after the row search, drawing
// its first page and a row of each shape: that check lets events in with the search's progress on
// the screen (it used to run with none handled, the dialog's last picture at 98-99 %), and a Cancel
// at any of its steps ends the command: nothing written or told, no job and no preview begin.
// Uncancelled, the command goes on to its pages; after the Cancels it prints them all as before.
TEST_F(PasosImpresionTest, SpreadsheetPaperCheckLetsEventsInAndCancelAtEachStepLeavesNothing) {
    ventana->HojaPestanyas->setCurrentIndex(kHojaRejilla);
    QApplication::processEvents();
    const struct {
        const char* camino;
        void (TVP::*orden)();
    } ordenes[] = {{"File > Print", &TVP::FilePrintClick}, {"Print Preview", &TVP::FilePrintPreviewClick}};
    int paginas = 0;
    for (const auto& o : ordenes) {
        // The rounds of the check seen uncancelled, then a Cancel at each of them.
        int pasos = 0;
        for (int cancela = 0; cancela == 0 || cancela <= pasos; ++cancela) {
            SCOPED_TRACE(std::string(o.camino) + (cancela == 0 ? ", uncancelled" : ", Cancel at the check's round " + std::to_string(cancela)));
            Anterior();
            const test::CarpetaTemporalPropia temporal;
            const std::size_t mensajes = dialogs.Messages().size();
            int enComprobacion = 0;
            bool trabajoOVista = false, cancelado = false;
            QTimer reloj;
            QObject::connect(&reloj, &QTimer::timeout, [&] {
                auto* vista = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
                trabajoOVista = trabajoOVista || informe::Imprimiendo() || vista != nullptr;
                if (vista != nullptr) vista->reject();
                // The search has found the rows' shapes; neither job nor preview has begun.
                const bool comprueba = informe->FormasHalladas != nullptr && informe->FormasHalladas->halladas && !trabajoOVista;
                if (!comprueba) return;
                ++enComprobacion;
                if (enComprobacion == cancela) cancelado = PulsaCancelar(true);
            });
            reloj.start(0);
            (vp.get()->*o.orden)();
            reloj.stop();
            if (cancela == 0) {
                pasos = enComprobacion;
                EXPECT_GT(pasos, 1) << "events handled during the paper check";
                EXPECT_TRUE(trabajoOVista) << "the command goes on to its pages";
                EXPECT_EQ(dialogs.Messages().size(), mensajes) << "the paper is accepted";
                if (o.orden == &TVP::FilePrintClick) paginas = PaginasPdf(pdf);
                continue;
            }
            EXPECT_TRUE(cancelado) << "the search's progress shows during the check";
            EXPECT_FALSE(trabajoOVista) << "no job and no preview after Cancel";
            NadaQueda(temporal, mensajes);
        }
    }
    ASSERT_GT(paginas, 10);
    vp->FilePrintClick();
    EXPECT_EQ(PaginasPdf(pdf), paginas) << "the Spreadsheet prints whole after the Cancels";
}

// A paper of the table or a random one, in a language.
struct PapelEnIdioma {
    QSizeF mm;
    const char* idioma;
};

// File > Print and Print Preview of the Spreadsheet admit and refuse each paper as the paper check
// does on its own, with its message word for word, now that the check runs in the steps of the
// row search's work: papers from A4 down to sizes under the least paper, upright and across as
// Print Setup keeps them (the commands turn them across), in English, German and Chinese, and
// random papers from a fixed seed (LUMETRA_RANDOM_CASES asks for more).
TEST_F(PasosImpresionTest, SpreadsheetCommandsAdmitAndRefuseThePapersAsTheCheckDoes) {
    std::vector<PapelEnIdioma> casos;
    for (const char* idioma : {"C", "de", "zh_CN"}) {
        for (const QSizeF mm : {QSizeF(210, 297), QSizeF(148, 210), QSizeF(297, 210), QSizeF(105, 148), QSizeF(90, 70),
                                QSizeF(60, 80), QSizeF(50, 50)}) {
            casos.push_back({mm, idioma});
        }
    }
    std::mt19937 azar(71);
    std::uniform_int_distribution<int> lado(50, 220);
    const char* idiomas[] = {"C", "de", "zh_CN"};
    for (int i = 0; i < test::RandomCases(3); ++i) {
        const QSizeF mm(lado(azar), lado(azar));
        casos.push_back({mm, idiomas[std::uniform_int_distribution<int>(0, 2)(azar)]});
    }
    QString idiomaPuesto = QStringLiteral("C");
    int rechazados = 0;
    for (const PapelEnIdioma& caso : casos) {
        const std::string que = std::to_string(static_cast<int>(caso.mm.width())) + " x " +
                                std::to_string(static_cast<int>(caso.mm.height())) + " mm in " + caso.idioma;
        SCOPED_TRACE(que);
        if (idiomaPuesto != caso.idioma) {
            TearDown();
            const QByteArray lang = QByteArray(caso.idioma) == "C" ? QByteArray("C") : QByteArray(caso.idioma) + ".UTF-8";
            test::StartTranslation(lang.constData(), QStringLiteral(LUMETRA_LOCALE_DIR));
            SetUp();
            idiomaPuesto = caso.idioma;
        }
        ventana->HojaPestanyas->setCurrentIndex(kHojaRejilla);
        QApplication::processEvents();
        QPrinter& impresora = informe::Impresora();
        const auto pon = [&impresora, &caso] {
            impresora.setPageSize(QPageSize(caso.mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            impresora.setPageOrientation(QPageLayout::Portrait);
        };
        // The check on its own, on the paper turned as the commands print the Spreadsheet.
        pon();
        informe::OrientaPapel(impresora, true);
        const std::size_t antes = dialogs.Messages().size();
        {
            InformeVentana fuente(*ventana);
            informe::PapelAdmitido(impresora, vp.get(), informe->PruebaPagina(fuente, kHojaRejilla));
        }
        const bool admitido = dialogs.Messages().size() == antes;
        const QString esperado = admitido ? QString() : dialogs.Messages().back().texto;
        rechazados += admitido ? 0 : 1;
        for (void (TVP::*orden)() : {&TVP::FilePrintClick, &TVP::FilePrintPreviewClick}) {
            SCOPED_TRACE(orden == &TVP::FilePrintClick ? "File > Print" : "Print Preview");
            pon();
            Anterior();
            const std::size_t mensajes = dialogs.Messages().size();
            bool vista = false;
            QTimer reloj;
            QObject::connect(&reloj, &QTimer::timeout, [&vista] {
                if (auto* v = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
                    vista = true;
                    v->reject();
                }
            });
            reloj.start(0);
            (vp.get()->*orden)();
            reloj.stop();
            if (admitido) {
                EXPECT_EQ(dialogs.Messages().size(), mensajes) << "admitted, nothing is told";
                EXPECT_TRUE(orden == &TVP::FilePrintClick ? test::Lee(pdf) != kAnterior : vista) << "the pages print";
                continue;
            }
            ASSERT_EQ(dialogs.Messages().size(), mensajes + 1) << "refused, the user is told once";
            EXPECT_EQ(dialogs.Messages().back().texto.toStdString(), esperado.toStdString());
            EXPECT_TRUE(test::Lee(pdf) == kAnterior);
            EXPECT_FALSE(vista) << "no preview of a refused paper";
        }
    }
    EXPECT_GT(rechazados, 0) << "the table holds papers too small";
    EXPECT_LT(rechazados, static_cast<int>(casos.size())) << "and papers that print";
    TearDown();
    test::StartTranslation("C", QStringLiteral(LUMETRA_LOCALE_DIR));
    SetUp();
}

}  // namespace

// The save of a printout lets events in while it copies the draft into the file and waits for the
// disk: the window went 2.77 s without answering at the last page of a year's report by day, while
// the draft of hundreds of megabytes was read whole and written in one piece. Events come in while
// the file's temporary sibling stands, and what is saved is the whole printout.
TEST_F(PasosImpresionTest, APrintoutIsSavedWithEventsLetInBetweenItsPieces) {
    QImage ruido(1200, 1200, QImage::Format_RGB888);
    std::mt19937 azar(7);
    for (int y = 0; y < ruido.height(); ++y) {
        uchar* linea = ruido.scanLine(y);
        for (int x = 0; x < 3 * ruido.width(); ++x) linea[x] = static_cast<uchar>(azar());
    }
    int rondasGrabando = 0;  // rounds of events while the save's temporary file stands
    QTimer mira;
    QObject::connect(&mira, &QTimer::timeout, [&] {
        const QStringList hermanos = QDir(dir.path()).entryList({QStringLiteral("out.pdf.*")}, QDir::Files | QDir::Hidden);
        if (!hermanos.isEmpty()) ++rondasGrabando;
    });
    mira.start(0);
    informe::TrabajoImpresion trabajo(informe::Impresora(), vp.get());
    ASSERT_TRUE(trabajo.Abierto());
    EXPECT_TRUE(trabajo.Imprime([&ruido](informe::Lienzo& c) {
        for (int n = 1; n <= 3; ++n) {
            if (n > 1) c.NuevaPagina();
            c.Imagen(QRect(c.Ancho() / 10, c.Alto() / 10, c.Ancho() / 2, c.Ancho() / 2), ruido);
        }
    }));
    mira.stop();
    EXPECT_GE(rondasGrabando, 1) << "rounds of events during the save";
    EXPECT_EQ(PaginasPdf(pdf), 3);
}
