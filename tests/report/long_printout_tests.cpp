// Printouts of many pages: the Spreadsheet of the sample's week on a small paper runs to hundreds
// of pages. While such a job runs the window repaints and a progress dialog tells the pages written;
// its Cancel button ends the job and leaves the earlier file and no draft.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <random>

#include "AvanceTrabajo.h"
#include "Impresora.h"
#include "InformeVentana.h"
#include "MuestraImpresa.h"
#include "ServidorCups.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "DialogoPagina.h"
#include "fixtures/EventLoop.h"
#include "fixtures/RandomCases.h"
#include "CarpetaTemporalPropia.h"

using namespace lumetra;

namespace {

using test::CarpetaTemporalPropia;

const QByteArray kAnterior = "%PDF an earlier printout";

QByteArray Lee(const QString& fichero) {
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Ejecuta(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(120000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PaginasPdf(const QString& fichero) {
    const QRegularExpression re(R"(^Pages:\s*(\d+)$)", QRegularExpression::MultilineOption);
    return re.match(Ejecuta("pdfinfo", {fichero})).captured(1).toInt();
}

// What pdfinfo tells of a PDF file's pages: their number and size.
QString PaginasYTamano(const QString& fichero) {
    const QRegularExpression re(R"(^(Pages|Page size):.*$)", QRegularExpression::MultilineOption);
    QStringList campos;
    for (auto it = re.globalMatch(Ejecuta("pdfinfo", {fichero})); it.hasNext();) campos.append(it.next().captured(0));
    return campos.join('\n');
}

// The progress dialog on the screen, if any.
QProgressDialog* ProgresoVisible() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* progreso = qobject_cast<QProgressDialog*>(w);
        if (progreso != nullptr && progreso->isVisible()) return progreso;
    }
    return nullptr;
}

// The number in the progress dialog's text: the pages written so far.
int PaginasDichas(const QProgressDialog& progreso) {
    const QLabel* texto = progreso.findChild<QLabel*>();
    if (texto == nullptr) return -1;
    const QRegularExpressionMatch m = QRegularExpression(R"((\d+))").match(texto->text());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Counts the paint events that reach a widget while a job is open.
class PinturasDuranteTrabajo : public QObject {
public:
    explicit PinturasDuranteTrabajo(QWidget& ventana) { ventana.installEventFilter(this); }
    int cuantas = 0;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && informe::Imprimiendo()) ++cuantas;
        return QObject::eventFilter(objeto, evento);
    }
};

// The jobs a print server has made, done or not: one line each.
QStringList TrabajosDelServidor() {
    return Ejecuta("lpstat", {"-W", "all", "-o"}).split('\n', Qt::SkipEmptyParts);
}

class LongPrintoutTest : public test::MuestraImpresaTest {
public:
    // File > Print of the Spreadsheet page.
    void ImprimeRejilla() {
        ventana->HojaPestanyas->setCurrentIndex(kHojaRejilla);
        QApplication::processEvents();
        vp->FilePrintClick();
    }
    // Print Preview's own Print button on the Spreadsheet page.
    void ImprimeDesdeLaVista() {
        ventana->HojaPestanyas->setCurrentIndex(kHojaRejilla);
        QApplication::processEvents();
        // The preview draws its pages before it stands in front, handling events meanwhile.
        QTimer pulsa;
        QObject::connect(&pulsa, &QTimer::timeout, [&pulsa] {
            auto* vista = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (vista == nullptr) return;
            pulsa.stop();
            const QString imprime = QCoreApplication::translate("QPrintPreviewDialog", "Print");
            for (QAction* accion : vista->findChildren<QAction*>()) {
                if (accion->text() != imprime) continue;
                accion->trigger();
                break;
            }
            if (vista->isVisible()) vista->reject();
        });
        pulsa.start(0);
        vp->FilePrintPreviewClick();
    }
    // The week's report in parts of 6 hours: a chart page for each part.
    void ImprimeInforme() {
        InformeVentana fuente(*ventana);
        informe->FormShow(fuente);
        informe->SelIntervalo->setCurrentIndex(informe->SelIntervalo->findText("6 Hours"));
        informe->BotonInformeOKClick();
    }

protected:
    void SetUp() override {
        test::ServidorCups::DelProceso();  // before anything asks the print system
        MuestraImpresaTest::SetUp();
        ASSERT_NE(ventana, nullptr);
        // The print dialog answered with the PDF file on A5 across: a week of records runs to
        // hundreds of Spreadsheet pages.
        informe::FijaRespuestaImpresion([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPageSize(QPageSize(QPageSize::A5));
            return true;
        });
        QFile anterior(pdf);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write(kAnterior);
    }
    // Runs `imprime` while `mira` looks at the application between the job's events; `mira` is
    // called with the progress dialog on the screen, or null.
    void DuranteElTrabajo(const std::function<void()>& imprime, const std::function<void(QProgressDialog*)>& mira) {
        QTimer reloj;
        reloj.setInterval(5);
        QObject::connect(&reloj, &QTimer::timeout, [&mira] {
            if (informe::Imprimiendo()) mira(ProgresoVisible());
        });
        reloj.start();
        imprime();
        reloj.stop();
    }
    QStringList FicherosJuntoAlPdf() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

// The two long printouts, by the way the user asks for them.
const struct LargaImpresion {
    const char* camino;
    void (LongPrintoutTest::*imprime)();
} kLargas[] = {
    {"File > Print of the Spreadsheet", &LongPrintoutTest::ImprimeRejilla},
    {"Print Report", &LongPrintoutTest::ImprimeInforme},
    {"Print Preview's Print of the Spreadsheet", &LongPrintoutTest::ImprimeDesdeLaVista},
};

// The pointer once it has moved over a widget: the application's override cursor, else the
// widget's own.
Qt::CursorShape PunteroSobre(QWidget& w) {
    QEnterEvent entra(QPointF(1, 1), QPointF(1, 1), w.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&w, &entra);
    const QCursor* encima = QApplication::overrideCursor();
    return encima != nullptr ? encima->shape() : w.cursor().shape();
}

// Cancel in the progress dialog, pressed once it shows a few pages written, ends the job: the
// earlier file stays byte for byte, no draft stays in the temporary folder or beside the file,
// and the job is over. Meanwhile the window repaints.
TEST_F(LongPrintoutTest, CancelLeavesTheEarlierFileAndNoDraft) {
    for (const LargaImpresion& c : kLargas) {
        SCOPED_TRACE(c.camino);
        const CarpetaTemporalPropia temporal;
        PinturasDuranteTrabajo pinturas(*vp);
        int paginasAlCancelar = -1;
        DuranteElTrabajo([&] { (this->*c.imprime)(); }, [&](QProgressDialog* progreso) {
            vp->update();  // the window asks to be repainted while the job runs
            if (progreso == nullptr || paginasAlCancelar >= 0) return;
            paginasAlCancelar = PaginasDichas(*progreso);
            auto* cancelar = progreso->findChild<QPushButton*>();
            ASSERT_NE(cancelar, nullptr);
            EXPECT_NE(PunteroSobre(*cancelar), Qt::WaitCursor) << "the pointer over Cancel says it can be clicked";
            cancelar->click();
        });
        EXPECT_GT(paginasAlCancelar, 0) << "the progress dialog showed the pages written";
        EXPECT_GT(pinturas.cuantas, 0) << "the window repainted during the job";
        EXPECT_TRUE(Lee(pdf) == kAnterior) << "the earlier file stays byte for byte";
        EXPECT_EQ(temporal.Ficheros(), QStringList()) << "no draft in the temporary folder";
        EXPECT_EQ(FicherosJuntoAlPdf(), QStringList{"out.pdf"}) << "no draft beside the file";
        EXPECT_FALSE(informe::Imprimiendo());
        EXPECT_EQ(ProgresoVisible(), nullptr) << "the progress dialog is gone";
    }
}

// A click on the button that waits to be handled: the user's click while the program draws.
void PulsaLuego(QPushButton& boton) {
    const QPointF centro = QRectF(boton.rect()).center();
    const QPointF global = boton.mapToGlobal(centro);
    QCoreApplication::postEvent(&boton, new QMouseEvent(QEvent::MouseButtonPress, centro, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&boton, new QMouseEvent(QEvent::MouseButtonRelease, centro, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// A Cancel clicked while the progress dialog shows is honoured up to the job's last page: a click
// still waiting when the last page has been drawn (after the job's last look at the dialog) used
// to be dropped with the dialog and the earlier file replaced. The cases differ in the pages drawn
// after the click; random ones from a fixed seed.
TEST_F(LongPrintoutTest, CancelClickedWhileTheDialogShowsIsHonouredToTheLastPage) {
    QPrinter& impresora = informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    std::vector<std::pair<std::string, int>> casos = {{"clicked after the last page step", 0},
                                                      {"clicked before the last page", 1}};
    std::mt19937 azar(5631);
    for (int i = test::RandomCases(4); i > 0; --i) {
        const int despues = std::uniform_int_distribution<int>(0, 5)(azar);
        casos.emplace_back("random: " + std::to_string(despues) + " pages after the click", despues);
    }
    for (const auto& [caso, despues] : casos) {
        SCOPED_TRACE(caso);
        QFile anterior(pdf);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write(kAnterior);
        anterior.close();
        bool pulsado = false;
        bool impreso = true;
        {
            informe::TrabajoImpresion trabajo(impresora, vp.get());
            ASSERT_TRUE(trabajo.Abierto());
            impreso = trabajo.Imprime([&, despues = despues](informe::Lienzo& c) {
                // Pages until the job shows its progress.
                for (int n = 0; ProgresoVisible() == nullptr && n < 200000; ++n) {
                    c.Texto(100, 100, "page");
                    c.NuevaPagina();
                }
                QProgressDialog* progreso = ProgresoVisible();
                if (progreso == nullptr) return;
                PulsaLuego(*progreso->findChild<QPushButton*>());
                pulsado = true;
                for (int n = 0; n < despues; ++n) c.NuevaPagina();
            });
        }
        ASSERT_TRUE(pulsado);
        EXPECT_FALSE(impreso);
        EXPECT_TRUE(Lee(pdf) == kAnterior) << "the earlier file stays byte for byte";
        EXPECT_EQ(FicherosJuntoAlPdf(), QStringList{"out.pdf"}) << "no draft beside the file";
        EXPECT_EQ(ProgresoVisible(), nullptr);
        EXPECT_FALSE(informe::Imprimiendo());
    }
}

// Left alone, the long job writes every page, as the progress dialog counted them, and the dialog
// goes when the job ends. A close of the main window while the job draws (the window manager's
// close box is not input that waits) leaves the window and its job as they are.
TEST_F(LongPrintoutTest, UncancelledLongJobWritesEveryPage) {
    int ultimaCuenta = -1;
    int ocupado = 0;
    bool cerrada = false;
    bool cierreProbado = false;
    DuranteElTrabajo([this] { ImprimeRejilla(); }, [&](QProgressDialog* progreso) {
        if (!cierreProbado) {
            cierreProbado = true;
            cerrada = vp->close();
        }
        if (progreso == nullptr) return;
        ultimaCuenta = PaginasDichas(*progreso);
        if (PunteroSobre(*progreso->findChild<QPushButton*>()) == Qt::WaitCursor) ++ocupado;
    });
    EXPECT_EQ(ocupado, 0) << "looks at the busy cursor over Cancel";
    ASSERT_TRUE(cierreProbado);
    EXPECT_FALSE(cerrada) << "the main window stays while its job draws";
    EXPECT_EQ(vp->VentanaDatosActiva(), ventana);
    ASSERT_GT(ultimaCuenta, 0) << "the progress dialog showed the pages written";
    const int paginas = PaginasPdf(pdf);
    EXPECT_GE(paginas, ultimaCuenta);
    EXPECT_GT(paginas, 100);
    // The last page holds the footer of its own number and the last record of the week.
    const QString ultima =
        Ejecuta("pdftotext", {"-f", QString::number(paginas), "-l", QString::number(paginas), pdf, "-"});
    EXPECT_TRUE(ultima.contains("Page " + QString::number(paginas))) << ultima.toStdString();
    EXPECT_EQ(ProgresoVisible(), nullptr);
    EXPECT_FALSE(informe::Imprimiendo());
}

// A job to a printer cancelled in the progress dialog sends the print server nothing, not even a
// request it would refuse, on every long printout; a job left alone reaches its queue.
TEST_F(LongPrintoutTest, CancelledJobToAPrinterContactsNoPrintServer) {
    test::ServidorCups& servidor = test::ServidorCups::DelProceso();
    if (!servidor.AnadeCola("cola")) GTEST_SKIP() << servidor.Motivo().toStdString();
    informe::FijaRespuestaImpresion([](QPrinter& p) {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setOutputFileName({});
        p.setPrinterName("cola");
        p.setPageSize(QPageSize(QPageSize::A5));
        return true;
    });
    for (const LargaImpresion& c : kLargas) {
        SCOPED_TRACE(c.camino);
        const qsizetype antes = servidor.PeticionesDeTrabajo().size();
        bool cancelado = false;
        DuranteElTrabajo([&] { (this->*c.imprime)(); }, [&](QProgressDialog* progreso) {
            if (progreso == nullptr || cancelado) return;
            cancelado = true;
            progreso->findChild<QPushButton*>()->click();
        });
        EXPECT_TRUE(cancelado);
        const QStringList peticiones = servidor.PeticionesDeTrabajo().mid(antes);
        EXPECT_TRUE(peticiones.isEmpty()) << "requests of the cancelled printout: " << peticiones.join('\n').toStdString();
        EXPECT_TRUE(TrabajosDelServidor().isEmpty());
        EXPECT_FALSE(informe::Imprimiendo());
    }
    // The Summary, one page, goes to the printer as before.
    ventana->HojaPestanyas->setCurrentIndex(kHojaSumario);
    QApplication::processEvents();
    vp->FilePrintClick();
    EXPECT_EQ(TrabajosDelServidor().size(), 1);
    servidor.QuitaCola("cola");
}

// A job to a printer left alone reaches its queue whole, as the printer's engine drew it: the
// queue's document holds the pages, of the same size, that a PDF file of the same paper holds.
TEST_F(LongPrintoutTest, PrintoutToAPrinterReachesItsQueueWholeOnItsPaper) {
    const test::ColaDePrueba cola("entera");
    if (!cola.Lista()) GTEST_SKIP() << cola.Motivo().toStdString();
    const struct {
        const char* caso;
        int pagina;
        QPageSize::PageSizeId papel;
    } casos[] = {
        {"Summary on A5", kHojaSumario, QPageSize::A5},
        {"Voltage page on Letter", kHojaTension, QPageSize::Letter},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ventana->HojaPestanyas->setCurrentIndex(c.pagina);
        QApplication::processEvents();
        informe::FijaRespuestaImpresion([this, &c](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPageSize(QPageSize(c.papel));
            return true;
        });
        vp->FilePrintClick();
        const QString enFichero = PaginasYTamano(pdf);
        ASSERT_TRUE(enFichero.contains("Pages")) << enFichero.toStdString();
        informe::FijaRespuestaImpresion([&c](QPrinter& p) {
            p.setOutputFormat(QPrinter::NativeFormat);
            p.setOutputFileName({});
            p.setPrinterName("entera");
            p.setPageSize(QPageSize(c.papel));
            return true;
        });
        vp->FilePrintClick();
        const QString documento = test::ServidorCups::DelProceso().UltimoDocumento();
        ASSERT_FALSE(documento.isEmpty()) << "the queue keeps the job's document";
        EXPECT_EQ(PaginasYTamano(documento).toStdString(), enFichero.toStdString());
    }
}

// The preview dialog on the screen, if any.
QPrintPreviewDialog* VistaEnPantalla() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* vista = qobject_cast<QPrintPreviewDialog*>(w);
        if (vista != nullptr && vista->windowHandle() != nullptr && vista->windowHandle()->isVisible()) return vista;
    }
    return nullptr;
}

// Triggers the preview's button of Qt's `texto`.
void PulsaBotonDeLaVista(QPrintPreviewDialog& vista, const QString& texto) {
    const QString traducido = QCoreApplication::translate("QPrintPreviewDialog", texto.toUtf8().constData());
    for (QAction* accion : vista.findChildren<QAction*>()) {
        if (accion->text() != traducido) continue;
        accion->trigger();
        return;
    }
    ADD_FAILURE() << "no button " << texto.toStdString();
}

// What a watch saw while the preview of the Spreadsheet drew its pages: every 5 ms while a job
// is open it counts a turn and paints the preview's page view at once, as a window's expose
// would; the first progress dialog it sees, it cancels when asked to.
struct VigiaDeLaVista {
    int vueltas = 0;  // the watch's turns while the pages were drawn
    int paginasEnElProgreso = -1;
    QString tituloDelProgreso;
    bool cancelar = false;
    bool vistaEnPantallaAlDibujar = false;
    QTimer reloj;
    VigiaDeLaVista() {
        reloj.setInterval(5);
        QObject::connect(&reloj, &QTimer::timeout, [this] { Vuelta(); });
        reloj.start();
    }
    void Vuelta() {
        if (!informe::Imprimiendo()) return;
        ++vueltas;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* vista = qobject_cast<QPrintPreviewDialog*>(w);
            if (vista == nullptr || !vista->isVisible()) continue;
            if (auto* paginas = vista->findChild<QGraphicsView*>()) paginas->viewport()->repaint();
        }
        if (VistaEnPantalla() != nullptr && paginasEnElProgreso < 0) vistaEnPantallaAlDibujar = true;
        QProgressDialog* progreso = ProgresoVisible();
        if (progreso == nullptr || paginasEnElProgreso >= 0) return;
        paginasEnElProgreso = PaginasDichas(*progreso);
        tituloDelProgreso = progreso->windowTitle();
        if (cancelar) progreso->findChild<QPushButton*>()->click();
    }
};

// The preview of hundreds of Spreadsheet pages draws them with the window answering and its
// progress shown; Cancel closes it unseen: no preview on the screen, no preview dialog left, no
// file written or left in the temporary folder. (It used to draw them all with no event handled,
// the window frozen and no progress.) A one-page preview shows no progress.
TEST_F(LongPrintoutTest, LongPreviewShowsItsProgressAndCancelClosesItUnseen) {
    const struct {
        const char* caso;
        int pagina;
        bool larga;
    } casos[] = {
        {"the Spreadsheet, hundreds of pages", kHojaRejilla, true},
        {"the Voltage page, one page", kHojaTension, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const CarpetaTemporalPropia temporal;
        ventana->HojaPestanyas->setCurrentIndex(c.pagina);
        QApplication::processEvents();
        VigiaDeLaVista vigia;
        vigia.cancelar = true;
        // A preview that stands on the screen is seen and closed.
        bool vista = false;
        QTimer cierra;
        QObject::connect(&cierra, &QTimer::timeout, [&vista] {
            if (QPrintPreviewDialog* d = VistaEnPantalla()) {
                vista = true;
                d->reject();
            }
        });
        cierra.start(20);
        vp->FilePrintPreviewClick();
        if (c.larga) {
            EXPECT_GT(vigia.vueltas, 0) << "events were handled while the pages were drawn";
            EXPECT_GT(vigia.paginasEnElProgreso, 0) << "the progress showed the pages drawn";
            EXPECT_EQ(vigia.tituloDelProgreso.toStdString(), "Print Preview") << "the progress tells it does not print";
            EXPECT_FALSE(vista) << "the cancelled preview was not shown";
            EXPECT_FALSE(vigia.vistaEnPantallaAlDibujar);
        } else {
            EXPECT_EQ(vigia.paginasEnElProgreso, -1) << "no progress for one page";
            EXPECT_TRUE(vista) << "the preview was shown";
        }
        EXPECT_TRUE(vp->findChildren<QPrintPreviewDialog*>().isEmpty()) << "no preview dialog left";
        EXPECT_EQ(ProgresoVisible(), nullptr);
        EXPECT_FALSE(informe::Imprimiendo());
        EXPECT_EQ(temporal.Ficheros(), QStringList()) << "nothing in the temporary folder";
        EXPECT_TRUE(Lee(pdf) == kAnterior) << "no file written";
    }
}

// A step in a shown preview of the Spreadsheet: one of its buttons, or Page setup answered OK;
// "Cancel" presses Landscape and cancels the drawing.
using PasosDeLaVista = std::vector<QString>;

// The preview of hundreds of pages drawn anew by its own buttons (orientation, Page setup, a paper
// refused) draws with the window answering and its page view painting, and no page it shows is
// freed under it (the sanitizer build tells); Cancel then closes it. The cases are sequences of
// buttons; random ones from a fixed seed.
TEST_F(LongPrintoutTest, LongPreviewDrawnAnewAnswersAndPaintsSafely) {
    std::vector<PasosDeLaVista> casos = {
        {"Portrait"},  // refused: the Spreadsheet does not print upright on A5
        {"Page setup", "Landscape"},
        {"Landscape", "Cancel"},
    };
    const QString botones[] = {"Portrait", "Landscape", "Page setup", "Cancel"};
    std::mt19937 azar(6301);
    for (int i = test::RandomCases(2); i > 0; --i) {
        PasosDeLaVista pasos;
        for (int n = std::uniform_int_distribution<int>(1, 3)(azar); n > 0; --n) {
            pasos.push_back(botones[std::uniform_int_distribution<std::size_t>(0, std::size(botones) - 1)(azar)]);
        }
        casos.push_back(pasos);
    }
    ventana->HojaPestanyas->setCurrentIndex(kHojaRejilla);
    QApplication::processEvents();
    for (const PasosDeLaVista& pasos : casos) {
        SCOPED_TRACE(QStringList(pasos.begin(), pasos.end()).join(", ").toStdString());
        informe::Impresora().setPageSize(QPageSize(QPageSize::A5));
        bool guion = false;
        int redibujos = 0;
        std::size_t avisos = dialogs.Messages().size();
        QTimer pulsa;
        QObject::connect(&pulsa, &QTimer::timeout, [&] {
            QPrintPreviewDialog* vista = VistaEnPantalla();
            if (guion || vista == nullptr || QApplication::activeModalWidget() != vista) return;
            guion = true;
            for (const QString& paso : pasos) {
                VigiaDeLaVista vigia;
                vigia.cancelar = paso == "Cancel";
                if (paso == "Page setup") {
                    QTimer acepta;
                    acepta.setSingleShot(true);
                    QObject::connect(&acepta, &QTimer::timeout, [] {
                        if (auto* d = qobject_cast<informe::DialogoPagina*>(QApplication::activeModalWidget())) d->accept();
                    });
                    acepta.start(0);
                    PulsaBotonDeLaVista(*vista, paso);
                } else {
                    PulsaBotonDeLaVista(*vista, paso == "Cancel" ? "Landscape" : paso);
                }
                ++redibujos;
                // A refused paper or Cancel closes the preview, by a call that waits in the queue.
                QApplication::processEvents();
                const bool abierta = VistaEnPantalla() == vista;
                const bool rechazado = dialogs.Messages().size() > avisos;
                avisos = dialogs.Messages().size();
                if (!rechazado) {
                    EXPECT_GT(vigia.vueltas, 0) << "events were handled while the preview was drawn anew";
                }
                if (paso == "Cancel") {
                    EXPECT_GT(vigia.paginasEnElProgreso, 0) << "the progress showed the pages drawn";
                    EXPECT_FALSE(abierta) << "Cancel closed the preview";
                } else {
                    EXPECT_EQ(abierta, !rechazado) << "only a refused paper closes the preview";
                }
                if (!abierta) break;
                EXPECT_GT(vista->findChild<QPrintPreviewWidget*>()->pageCount(), 1) << "the preview shows the pages";
            }
            if (VistaEnPantalla() == vista) vista->reject();
        });
        pulsa.start(20);
        vp->FilePrintPreviewClick();
        EXPECT_TRUE(guion) << "the preview was shown";
        EXPECT_GT(redibujos, 0);
        if (pasos.back() == "Cancel") {
            EXPECT_EQ(redibujos, static_cast<int>(pasos.size())) << "Cancel closed the preview last";
        }
        EXPECT_TRUE(vp->findChildren<QPrintPreviewDialog*>().isEmpty()) << "no preview dialog left";
        EXPECT_EQ(ProgresoVisible(), nullptr);
        EXPECT_FALSE(informe::Imprimiendo());
    }
}

}  // namespace

// Before its paper check, a print command of the Spreadsheet reads the whole span once for the
// shapes of its rows (seconds on a year): that search shows its progress with Cancel while the
// window answers, its caption naming the command (a preview prints nothing), and Cancel ends the
// command there: nothing is written, nothing is told, no job and no preview begin. Uncancelled, the
// same command prints every page.
TEST_F(LongPrintoutTest, SpreadsheetRowSearchShowsItsProgressAndCancelEndsTheCommand) {
    AvanceTrabajo::FijaTiempos({0, 0});  // every step of the search shows its progress
    const struct {
        const char* camino;
        void (TVP::*orden)();
        const char* rotulo;
    } ordenes[] = {{"File > Print", &TVP::FilePrintClick, "Print"},
                   {"Print Preview", &TVP::FilePrintPreviewClick, "Print Preview"}};
    for (const auto& o : ordenes) {
        SCOPED_TRACE(o.camino);
        ventana->HojaPestanyas->setCurrentIndex(kHojaRejilla);
        QApplication::processEvents();
        const std::size_t mensajes = dialogs.Messages().size();
        bool progreso = false, trabajoOVista = false;
        int rondas = 0;
        QString rotulo;
        QTimer reloj;
        QObject::connect(&reloj, &QTimer::timeout, [&] {
            ++rondas;
            auto* vista = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            trabajoOVista = trabajoOVista || informe::Imprimiendo() || vista != nullptr;
            if (vista != nullptr) vista->reject();
            QProgressDialog* p = ProgresoVisible();
            if (p == nullptr || p->objectName() != QStringLiteral("AvanceTrabajo") || progreso) return;
            progreso = true;
            rotulo = p->labelText();
            if (auto* cancelar = p->findChild<QPushButton*>()) cancelar->click();
        });
        reloj.start(0);
        (vp.get()->*o.orden)();
        reloj.stop();
        EXPECT_TRUE(progreso) << "the search showed its progress";
        EXPECT_EQ(rotulo.toStdString(), o.rotulo);
        EXPECT_GT(rondas, 1) << "the window answered during the search";
        EXPECT_FALSE(trabajoOVista) << "no job and no preview after Cancel";
        EXPECT_EQ(dialogs.Messages().size(), mensajes) << "nothing is told";
        EXPECT_TRUE(Lee(pdf) == kAnterior) << "the earlier file stays byte for byte";
        EXPECT_EQ(ProgresoVisible(), nullptr);
    }
    AvanceTrabajo::FijaTiempos({});
    ImprimeRejilla();
    EXPECT_GT(PaginasPdf(pdf), 100) << "uncancelled, the Spreadsheet prints";
}
