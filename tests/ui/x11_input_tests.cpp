// The user's input during a long work, through a real X server: the program's windows on an Xvfb
// display of the test's own with a window manager, the keys and clicks sent by xdotool as a user's
// are, so that popups and their grabs, the completer, focus and the window manager's activation
// take part as they do on a desktop (the offscreen tests have none of them). The rule: the windows
// a work works on (the main window and its data windows) refuse the input while it runs, and every
// window in front (a chooser and its lists, the progress dialog) takes its input at once; no key
// cancels a work, nothing typed changes what the work writes, no menu is left open.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "AvanceTrabajo.h"
#include "Dialogs.h"
#include "ExportDialog.h"
#include "KvdFile.h"
#include "SummaryPage.h"
#include "TrabajosEnCurso.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "VAMO_dlgreport.h"
#include "fixtures/RandomCases.h"
#include "report/ServidorCups.h"
#include "ui/TrabajoLargo.h"
#include "ui/UiTestApp.h"

using namespace lumetra;

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);
constexpr int kEsperaMs = 20000;  // the bound of every wait: generous, for a loaded machine

// Starts a program of the test's own; its output goes nowhere unless `salida` is given.
pid_t Lanza(const std::vector<std::string>& argumentos, int salida = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int nada = open("/dev/null", O_RDWR);
    dup2(nada, STDIN_FILENO);
    dup2(nada, STDERR_FILENO);
    if (salida < 0) dup2(nada, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

void Termina(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

// An X server on a free display (it names it on a pipe once it takes clients) with a window
// manager, for the suite; made before the application object, which connects to it.
class EscritorioX {
public:
    EscritorioX() {
        int tubo[2];
        if (pipe(tubo) != 0) return;
        servidor_ = Lanza({"Xvfb", "-displayfd", std::to_string(tubo[1]), "-screen", "0", "1280x900x24", "-nolisten", "tcp"},
                          tubo[1]);
        close(tubo[1]);
        pollfd espera{tubo[0], POLLIN, 0};
        std::string numero;
        char c = 0;
        while (poll(&espera, 1, kEsperaMs) > 0 && read(tubo[0], &c, 1) == 1 && c != '\n') numero += c;
        close(tubo[0]);
        if (numero.empty()) return;
        display_ = ":" + numero;
        setenv("DISPLAY", display_.c_str(), 1);
        gestor_ = Lanza({"openbox", "--sm-disable"});
    }
    ~EscritorioX() {
        Termina(gestor_);
        Termina(servidor_);
    }
    EscritorioX(const EscritorioX&) = delete;
    EscritorioX& operator=(const EscritorioX&) = delete;
    bool Listo() const { return !display_.empty(); }

private:
    pid_t servidor_ = 0;
    pid_t gestor_ = 0;
    std::string display_;
};

// Sees every key event the application takes, before any filter of the program's: the sign that
// what xdotool sent has come through (its last key, F24, stands for nothing in the program; on a
// loaded machine it may be read once xdotool has taken it from the keyboard map again, as no key).
class Espia : public QObject {
public:
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress && evento->type() != QEvent::KeyRelease) return false;
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_F24 || tecla == 0) {
            ++senales;
        }
        return false;
    }
    int senales = 0;
};

// Runs `accion` at the first round of events at which `cuando` holds, inside whatever loop runs
// then (a work's step, a chooser's loop): the work waits meanwhile, as it waits while a user's
// input is taken at that step.
class EnCuanto {
public:
    EnCuanto(std::function<bool()> cuando, std::function<void()> accion)
        : cuando_(std::move(cuando)), accion_(std::move(accion)) {
        vigia_.setInterval(0);
        QObject::connect(&vigia_, &QTimer::timeout, [this] {
            if (hecho || !cuando_()) return;
            hecho = true;
            vigia_.stop();
            accion_();
        });
        vigia_.start();
    }
    bool hecho = false;

private:
    std::function<bool()> cuando_;
    std::function<void()> accion_;
    QTimer vigia_;
};

QProgressDialog* Progreso() { return test::ProgresoVisible(); }

QFileDialog* Selector() {
    auto* selector = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return selector != nullptr && selector->isVisible() ? selector : nullptr;
}

class X11InputTest : public test::UiTest {
protected:
    // One X server for the process: the application object stays connected to it to the end.
    static EscritorioX& Escritorio() {
        static EscritorioX escritorio;
        return escritorio;
    }
    static void SetUpTestSuite() {
        test::ServidorCups::DelProceso();  // the print dialog asks the tests' own print server, never the machine's
        Escritorio();
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

    void SetUp() override {
        ASSERT_TRUE(Escritorio().Listo()) << "Xvfb did not start";
        UiTest::SetUp();
        ASSERT_TRUE(carpeta.isValid());
        // The window manager is up once it names itself on the root window.
        const auto gestor = [] {
            QString raiz;
            return Ejecuta("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, &raiz) && raiz.contains("window id");
        };
        ASSERT_TRUE(test::ProcessEventsUntil(gestor, kEsperaMs))
            << "the window manager did not start";
        TExportDialog::SetAnswerer([this](TExportDialog& d) {
            d.selectFile(carpeta.filePath("data.txt"));
            return true;
        });
        vp = std::make_unique<TVP>();
        vp->resize(1200, 800);
        vp->show();
        vp->activateWindow();
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return vp->isActiveWindow(); }, kEsperaMs));
        {
            ScriptedDialogs abre;
            abre.QueueFile(kSample);
            vp->FileOpenClick();
        }
        v = vp->VentanaDatosActiva();
        ASSERT_NE(v, nullptr);
        v->HojaPestanyas->setCurrentIndex(kHojaSumario);
        ASSERT_TRUE(test::ProcessEventsUntil([] { return !TrabajoEnCurso::HayTrabajos(); }, kEsperaMs));
        // Every step of a work lets events in, and its progress shows at once.
        AvanceTrabajo::FijaTiempos({0, 0});
    }

    void TearDown() override {
        AvanceTrabajo::FijaTiempos({});
        TExportDialog::SetAnswerer({});
        if (vp != nullptr) {
            for (QMdiSubWindow* sub : vp->AreaMDI->subWindowList()) {
                if (auto* w = dynamic_cast<TVen1*>(sub)) w->Modificado = false;
            }
        }
        informe.reset();
        vp.reset();
        UiTest::TearDown();
    }

    // Runs a program to its end, taking events meanwhile; its output goes to `salida`.
    static bool Ejecuta(const QString& programa, const QStringList& argumentos, QString* salida) {
        QProcess proceso;
        proceso.start(programa, argumentos);
        const bool acabado =
            test::ProcessEventsUntil([&proceso] { return proceso.state() == QProcess::NotRunning; }, kEsperaMs);
        if (salida != nullptr) *salida = QString::fromUtf8(proceso.readAllStandardOutput());
        return acabado && proceso.exitStatus() == QProcess::NormalExit && proceso.exitCode() == 0;
    }

    // Sends what `argumentos` says through xdotool ending with F24 (in one run: xdotool maps a key
    // the keyboard lacks while it runs), and takes events until the program has taken them all.
    bool Xdotool(const QStringList& argumentos) {
        Espia espia;
        qApp->installEventFilter(&espia);  // the last filter installed sees the events first
        const bool llegado = Ejecuta("xdotool", argumentos, nullptr) &&
                             test::ProcessEventsUntil([&] { return espia.senales > 0; }, kEsperaMs);
        qApp->removeEventFilter(&espia);
        return llegado;
    }
    // Keys by their names, `msPorTecla` apart.
    bool Teclas(const QStringList& teclas, int msPorTecla = 20) {
        return Xdotool(QStringList{"key", "--delay", QString::number(msPorTecla)} + teclas + QStringList{"F24"});
    }
    bool Teclea(const QString& texto, int msPorTecla = 10) {
        QStringList teclas;
        for (const QChar c : texto) {
            if (c.isLetterOrNumber()) {
                teclas << QString(c);
            } else {
                teclas << (c == ' ' ? "space" : c == '.' ? "period" : c == '/' ? "slash" : c == '-' ? "minus" : "underscore");
            }
        }
        return Teclas(teclas, msPorTecla);
    }
    // A key that closes the window with the focus: the key after it may go nowhere while the
    // window manager moves the focus, so none is sent.
    static bool PulsaYCierra(const QString& tecla) { return Ejecuta("xdotool", {"key", tecla}, nullptr); }
    bool Clic(QWidget* widget) { return ClicEn(widget->mapToGlobal(widget->rect().center())); }
    // A click on a button that opens or closes a window: as for such a key, no end marker follows.
    static bool ClicYCambiaVentana(QWidget* boton) {
        const QPoint centro = boton->mapToGlobal(boton->rect().center());
        return Ejecuta("xdotool", {"mousemove", "--sync", QString::number(centro.x()), QString::number(centro.y()), "click", "1"},
                       nullptr);
    }
    bool ClicEn(QPoint punto) {
        return Xdotool({"mousemove", "--sync", QString::number(punto.x()), QString::number(punto.y()), "click", "1",
                        "key", "F24"});
    }
    // Opens a list with a click and clicks its entry `texto`: whether the list opened, showed the
    // entry and closed on the click with the entry chosen.
    bool EligeEnLista(QComboBox& lista, const QString& texto) {
        if (!Clic(&lista) || !test::ProcessEventsUntil([&lista] { return lista.view()->isVisible(); }, kEsperaMs)) {
            return false;
        }
        const int indice = lista.findText(texto);
        if (indice < 0) return false;
        QAbstractItemView& vista = *lista.view();
        const QModelIndex entrada = vista.model()->index(indice, lista.modelColumn(), vista.rootIndex());
        vista.scrollTo(entrada);
        const auto aLaVista = [&] { return vista.viewport()->rect().contains(vista.visualRect(entrada).center()); };
        if (!test::ProcessEventsUntil(aLaVista, kEsperaMs)) return false;
        if (!ClicEn(vista.viewport()->mapToGlobal(vista.visualRect(entrada).center()))) return false;
        return test::ProcessEventsUntil([&] { return !vista.isVisible() && lista.currentIndex() == indice; }, kEsperaMs);
    }
    // A standard button of the window's own button box (not of a window inside it).
    static QPushButton* BotonDe(QWidget& ventana, QDialogButtonBox::StandardButton cual) {
        for (QDialogButtonBox* botones : ventana.findChildren<QDialogButtonBox*>()) {
            if (botones->window() == &ventana && botones->button(cual) != nullptr) return botones->button(cual);
        }
        return nullptr;
    }
    // The modal window in front, once it is of type T and active.
    template <class T>
    static T* EnFrente() {
        auto* ventana = qobject_cast<T*>(QApplication::activeModalWidget());
        return ventana != nullptr && ventana->isVisible() && ventana->isActiveWindow() ? ventana : nullptr;
    }

    // Types `ruta` over the name the chooser proposes, and Return: whether the chooser took it and
    // went (it goes in any case).
    bool Nombra(QFileDialog& selector, const QString& ruta) {
        auto* nombre = selector.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_TRUE(nombre != nullptr && nombre->hasFocus()) << "the name field does not have the focus";
        EXPECT_TRUE(Teclas({"ctrl+a"}));
        EXPECT_TRUE(Teclea(ruta, 10));
        // A name the field does not hold is not saved: the chooser goes without it.
        const bool escrito = nombre != nullptr && nombre->text() == ruta;
        EXPECT_TRUE(escrito) << "typed " << ruta.toStdString() << ", the name field holds "
                             << (nombre != nullptr ? nombre->text().toStdString() : std::string("nothing"));
        if (!escrito) {
            selector.reject();
            return false;
        }
        EXPECT_TRUE(PulsaYCierra(QStringLiteral("Return")));
        const bool tomado = test::ProcessEventsUntil([&selector] { return !selector.isVisible(); }, kEsperaMs);
        if (!tomado) selector.reject();
        return tomado;
    }

    // What the user may type in the data window: its Summary's fields.
    struct Campos {
        QString lugar, cliente, notas;
        bool operator==(const Campos&) const = default;
    };
    Campos Ahora() const {
        return {v->Summary->LugarMedida->text(), v->Summary->Cliente->text(), v->Summary->MemoNotas->toPlainText()};
    }

    // No menu or list is left open, and no button of the main window stays pressed.
    void NadaAbiertoNiPulsado() const {
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu or list was left open";
        for (QAbstractButton* boton : vp->findChildren<QAbstractButton*>()) {
            if (boton->window() != vp.get()) continue;
            EXPECT_FALSE(boton->isDown()) << "a button stays pressed: " << boton->objectName().toStdString();
        }
    }

    QTemporaryDir carpeta;
    std::unique_ptr<TVP> vp;
    std::unique_ptr<TDlgInforme> informe;  // the report dialog of the print commands, as the program makes it
    TVen1* v = nullptr;
};

// File > Save As: the chooser, shown while the save's work is registered, takes its input as at
// rest: its Look in list opens and Escape closes it, a click on the name field, a name typed and
// Return save under that name.
TEST_F(X11InputTest, SaveAsChooserTakesItsInputAfterItsLookInList) {
    bool guardado = false;
    const EnCuanto chooser(Selector, [&] {
        QFileDialog* selector = Selector();
        auto* lista = selector->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        auto* nombre = selector->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(lista != nullptr && nombre != nullptr);
        ASSERT_TRUE(test::ProcessEventsUntil([selector] { return selector->isActiveWindow(); }, kEsperaMs));
        EXPECT_TRUE(Clic(lista));
        EXPECT_TRUE(test::ProcessEventsUntil([lista] { return lista->view()->isVisible(); }, kEsperaMs))
            << "the Look in list did not open";
        EXPECT_TRUE(Teclas({"Escape"}));
        EXPECT_TRUE(test::ProcessEventsUntil([lista] { return !lista->view()->isVisible(); }, kEsperaMs));
        // A click that the toolkit takes while it still closes the list (on a loaded machine) goes to
        // the list, as a user's would: the user clicks again.
        for (int vez = 0; vez < 3 && !nombre->hasFocus(); ++vez) {
            EXPECT_TRUE(Clic(nombre));
            test::ProcessEventsUntil([nombre] { return nombre->hasFocus(); }, 1000);
        }
        guardado = Nombra(*selector, carpeta.filePath(QStringLiteral("x1.kvd")));
    });
    vp->FileSaveAsClick();
    ASSERT_TRUE(chooser.hecho) << "no chooser showed";
    EXPECT_TRUE(guardado) << "the chooser took no more input";
    EXPECT_TRUE(QFile::exists(carpeta.filePath("x1.kvd")));
    NadaAbiertoNiPulsado();
}

// A whole path typed quickly into the Save As chooser, its name completer's list showing and
// hiding meanwhile, and Return: saved under the path typed.
TEST_F(X11InputTest, SaveAsChooserTakesAPathTypedFastWithItsCompleter) {
    ASSERT_TRUE(QDir(carpeta.path()).mkpath(QStringLiteral("data/q5")));
    ASSERT_TRUE(QDir(carpeta.path()).mkpath(QStringLiteral("data/qa")));
    const QString ruta = carpeta.filePath(QStringLiteral("data/q58.kvd"));
    bool guardado = false;
    const EnCuanto chooser(Selector, [&] {
        QFileDialog* selector = Selector();
        ASSERT_TRUE(test::ProcessEventsUntil([selector] { return selector->isActiveWindow(); }, kEsperaMs));
        guardado = Nombra(*selector, ruta);
    });
    vp->FileSaveAsClick();
    ASSERT_TRUE(chooser.hecho) << "no chooser showed";
    EXPECT_TRUE(guardado) << "the chooser took no more input";
    EXPECT_TRUE(QFile::exists(ruta));
    NadaAbiertoNiPulsado();
}

// File > Print, Properties, a paper chosen in the Page size list and OK: the Properties close and
// the print dialog takes its Cancel, all while the print's work is registered.
TEST_F(X11InputTest, PrintPropertiesTakeTheirOkAfterThePageSizeList) {
    informe = std::make_unique<TDlgInforme>(nullptr, vp.get());
    bool propiedadesCerradas = false, cancelado = false, elegido = false;
    QWidget* propiedades = nullptr;
    const EnCuanto enPropiedades(
        [] {
            QWidget* modal = QApplication::activeModalWidget();
            return modal != nullptr && qobject_cast<QPrintDialog*>(modal) == nullptr && modal->isActiveWindow() &&
                   qobject_cast<QPrintDialog*>(modal->parentWidget()) != nullptr;
        },
        [&] {
            propiedades = QApplication::activeModalWidget();
            auto* papel = propiedades->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            ASSERT_NE(papel, nullptr) << "the Properties have no Page size list";
            elegido = EligeEnLista(*papel, QStringLiteral("A6"));
            QPushButton* ok = BotonDe(*propiedades, QDialogButtonBox::Ok);
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(ClicYCambiaVentana(ok));
        });
    const EnCuanto enDialogo(EnFrente<QPrintDialog>, [&] {
        QPrintDialog* dialogo = EnFrente<QPrintDialog>();
        auto* boton = dialogo->findChild<QPushButton*>(QStringLiteral("properties"));
        ASSERT_TRUE(boton != nullptr && boton->isEnabled()) << "the print dialog offers no Properties";
        EXPECT_TRUE(ClicYCambiaVentana(boton));
        test::ProcessEventsUntil([&] { return enPropiedades.hecho; }, kEsperaMs);
        propiedadesCerradas = enPropiedades.hecho &&
                              test::ProcessEventsUntil([&] { return !propiedades->isVisible(); }, kEsperaMs);
        if (!propiedadesCerradas && propiedades != nullptr) propiedades->close();
        QPushButton* cancelar = BotonDe(*dialogo, QDialogButtonBox::Cancel);
        EXPECT_TRUE(cancelar != nullptr && ClicYCambiaVentana(cancelar));
        cancelado = cancelar != nullptr && test::ProcessEventsUntil([dialogo] { return !dialogo->isVisible(); }, kEsperaMs);
        if (!cancelado) dialogo->reject();
    });
    vp->FilePrintClick();
    ASSERT_TRUE(enDialogo.hecho) << "no print dialog showed";
    EXPECT_TRUE(enPropiedades.hecho) << "no Printer Properties showed";
    EXPECT_TRUE(elegido) << "A6 was not chosen in the Page size list";
    EXPECT_TRUE(propiedadesCerradas) << "the Printer Properties stayed after OK";
    EXPECT_TRUE(cancelado) << "the print dialog took no Cancel";
    NadaAbiertoNiPulsado();
}

// File > Print Report, an entry chosen in the Group Interval list and OK: the report goes on to
// the print dialog, which takes its Cancel.
TEST_F(X11InputTest, PrintReportGoesOnAfterItsGroupIntervalList) {
    informe = std::make_unique<TDlgInforme>(nullptr, vp.get());
    bool elegido = false, siguio = false;
    const EnCuanto enImpresion(EnFrente<QPrintDialog>, [&] {
        siguio = true;
        QPrintDialog* dialogo = EnFrente<QPrintDialog>();
        EXPECT_TRUE(PulsaYCierra(QStringLiteral("Escape")));
        if (!test::ProcessEventsUntil([dialogo] { return !dialogo->isVisible(); }, kEsperaMs)) dialogo->reject();
    });
    const EnCuanto enInforme(EnFrente<TDlgInforme>, [&] {
        TDlgInforme* dialogo = EnFrente<TDlgInforme>();
        elegido = EligeEnLista(*dialogo->SelIntervalo, QStringLiteral("12 Hours"));
        EXPECT_TRUE(ClicYCambiaVentana(dialogo->BotonInformeOK));
        test::ProcessEventsUntil([&] { return enImpresion.hecho; }, kEsperaMs);
        if (!enImpresion.hecho) dialogo->reject();
    });
    vp->imprime_informe();
    ASSERT_TRUE(enInforme.hecho) << "no report dialog showed";
    EXPECT_TRUE(elegido) << "no entry was chosen in the Group Interval list";
    EXPECT_TRUE(siguio) << "the report dialog did not go on to the print dialog after OK";
    NadaAbiertoNiPulsado();
}

// A dead key composes as at rest right after a work: dead acute, e, x typed in Recording location
// give "éx" before a Save As and after it; typed while its progress shows, they land nowhere.
TEST_F(X11InputTest, DeadKeyComposesAfterAWorkAsAtRest) {
    QString salida;
    if (!Ejecuta("setxkbmap", {"-layout", "us", "-variant", "intl"}, &salida)) {
        GTEST_SKIP() << "no setxkbmap to set a keyboard with dead keys (scripts/install-deps installs x11-xkb-utils)";
    }
    const auto compone = [this](const char* cuando) {
        SCOPED_TRACE(cuando);
        v->Summary->LugarMedida->clear();
        EXPECT_TRUE(Clic(v->Summary->LugarMedida));
        EXPECT_TRUE(Teclas({"dead_acute", "e", "x"}));
        EXPECT_EQ(v->Summary->LugarMedida->text(), QString::fromUtf8("éx"));
    };
    compone("at rest");
    {
        // Typed while the save's progress shows, the dead key and its letters land nowhere.
        const EnCuanto durante([] { return Progreso() != nullptr; },
                               [this] { EXPECT_TRUE(Teclas({"dead_acute", "e", "x"})); });
        ScriptedDialogs elige;
        elige.QueueFile(carpeta.filePath("c.kvd"));
        vp->FileSaveAsClick();
        EXPECT_TRUE(durante.hecho) << "the keys came after the save";
    }
    ASSERT_TRUE(QFile::exists(carpeta.filePath("c.kvd")));
    EXPECT_EQ(v->Summary->LugarMedida->text(), QString::fromUtf8("éx")) << "a key typed during the save landed";
    compone("after a save");
    Ejecuta("setxkbmap", {"-layout", "us"}, nullptr);
}

// A mouse press on the Open button during a Save As, held while the save fails and its message box
// comes up, released over the box: no button stays pressed once the box is answered.
TEST_F(X11InputTest, PressHeldAcrossAMessageBoxLeavesNoButtonPressed) {
    bool caja = false;
    const EnCuanto enCaja(EnFrente<QMessageBox>, [&] {
        caja = true;
        QMessageBox* mensaje = EnFrente<QMessageBox>();
        EXPECT_TRUE(Ejecuta("xdotool", {"mouseup", "1"}, nullptr));
        EXPECT_TRUE(PulsaYCierra(QStringLiteral("Return")));
        if (!test::ProcessEventsUntil([mensaje] { return !mensaje->isVisible(); }, kEsperaMs)) mensaje->reject();
    });
    const EnCuanto chooser(Selector, [&] {
        QFileDialog* selector = Selector();
        ASSERT_TRUE(test::ProcessEventsUntil([selector] { return selector->isActiveWindow(); }, kEsperaMs));
        const QPoint abrir = vp->BotonLoad->mapToGlobal(vp->BotonLoad->rect().center());
        EXPECT_TRUE(Ejecuta("xdotool",
                            {"mousemove", "--sync", QString::number(abrir.x()), QString::number(abrir.y()), "mousedown", "1"},
                            nullptr));
        // A folder where no one may write a file, whoever runs the test.
        Nombra(*selector, QStringLiteral("/proc/c.kvd"));
    });
    vp->FileSaveAsClick();
    ASSERT_TRUE(chooser.hecho) << "no chooser showed";
    Ejecuta("xdotool", {"mouseup", "1"}, nullptr);  // in case no box came
    EXPECT_TRUE(caja) << "the failed save showed no message box";
    test::ProcessEventsUntil([] { return !TrabajoEnCurso::HayTrabajos(); }, kEsperaMs);
    NadaAbiertoNiPulsado();
    EXPECT_FALSE(vp->BotonLoad->isDown());
}

// What the user types during a save, as a work's input may come: a moment and a sequence of keys.
enum class Momento { AntesDelProgreso, ConProgreso, kCuantos };
enum class Entrada { Texto, TabYTexto, ClicYTexto, kCuantas };
enum class Trabajo { GrabarComo, Exportar, kCuantos };

struct Caso {
    Trabajo trabajo;
    Entrada entrada;
    Momento momento;
};

std::string Nombre(const Caso& c) {
    constexpr const char* trabajos[] = {"save as", "export"};
    constexpr const char* entradas[] = {"'ab cd'", "Tab and 'ZZZ'", "a click on Client and 'ZZZ'"};
    constexpr const char* momentos[] = {"before the progress shows", "while it shows"};
    return std::string(entradas[static_cast<int>(c.entrada)]) + " " + momentos[static_cast<int>(c.momento)] + " of " +
           trabajos[static_cast<int>(c.trabajo)];
}

class X11InputDuringWorkTest : public X11InputTest {
protected:
    void Envia(Entrada e) {
        switch (e) {
            case Entrada::Texto: EXPECT_TRUE(Teclea(QStringLiteral("ab cd"))); break;
            case Entrada::TabYTexto: EXPECT_TRUE(Teclas({"Tab"}) && Teclea(QStringLiteral("ZZZ"))); break;
            case Entrada::ClicYTexto: EXPECT_TRUE(Clic(v->Summary->Cliente) && Teclea(QStringLiteral("ZZZ"))); break;
            case Entrada::kCuantas: break;
        }
    }

    // The case's work with its input at its moment; the invariants after it.
    void Comprueba(const Caso& c) {
        SCOPED_TRACE(Nombre(c));
        AvanceTrabajo::FijaTiempos({c.momento == Momento::ConProgreso ? 0 : 1'000'000, 0});
        const QString destino = carpeta.filePath(c.trabajo == Trabajo::GrabarComo ? "c.kvd" : "data.txt");
        QFile::remove(destino);
        // The cursor in Recording location, as the user left it.
        EXPECT_TRUE(Clic(v->Summary->LugarMedida));
        const Campos antes = Ahora();
        const bool cambiada = v->Modificado;
        const std::string guardado = DatosKVD(v->Registros, v->Bitmaps, v->Configuracion);
        const EnCuanto durante(
            [&] { return TrabajoEnCurso::HayTrabajos() && (c.momento != Momento::ConProgreso || Progreso() != nullptr); },
            [&] {
                if (QProgressDialog* progreso = Progreso()) {
                    // The window manager gives the dialog the focus, as it does on a desktop.
                    test::ProcessEventsUntil([progreso] { return progreso->isActiveWindow(); }, 3000);
                }
                Envia(c.entrada);
            });
        if (c.trabajo == Trabajo::GrabarComo) {
            ScriptedDialogs elige;
            elige.QueueFile(destino);
            vp->FileSaveAsClick();
        } else {
            vp->BotonExportarClick();
        }
        EXPECT_TRUE(durante.hecho) << "the input came after the work";
        test::ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
        // No key cancelled the work, nothing typed landed in the window worked on or in the file.
        EXPECT_TRUE(QFile::exists(destino)) << "the work ended without its file";
        if (c.trabajo == Trabajo::GrabarComo) {
            EXPECT_TRUE(test::Lee(destino).toStdString() == guardado) << "the file is not the recording as it was";
        }
        EXPECT_TRUE(Ahora() == antes) << "text landed in the window worked on: "
                                      << (Ahora().lugar + "|" + Ahora().cliente).toStdString();
        EXPECT_EQ(v->Modificado, c.trabajo == Trabajo::GrabarComo ? false : cambiada);
        NadaAbiertoNiPulsado();
        AvanceTrabajo::FijaTiempos({0, 0});
    }
};

// The reproductions: 'ab cd' typed while the save's progress shows does not cancel it;
// Tab and typing during a save land nowhere; a click on a field of the window worked on and typing
// change nothing.
TEST_F(X11InputDuringWorkTest, NamedCasesRefuseTheInputAndNoKeyCancels) {
    const Caso casos[] = {
        {Trabajo::GrabarComo, Entrada::Texto, Momento::ConProgreso},
        {Trabajo::GrabarComo, Entrada::TabYTexto, Momento::ConProgreso},
        {Trabajo::GrabarComo, Entrada::TabYTexto, Momento::AntesDelProgreso},
        {Trabajo::Exportar, Entrada::Texto, Momento::ConProgreso},
        {Trabajo::Exportar, Entrada::ClicYTexto, Momento::AntesDelProgreso},
    };
    for (const Caso& c : casos) Comprueba(c);
}

// File > Exit by its mnemonics (Alt+F, x) during a Save As and an Export: refused while the work
// runs, so the program goes on and no menu stays open; after the work Alt+F opens the File menu.
TEST_F(X11InputDuringWorkTest, MenuMnemonicDuringAWorkIsRefused) {
    for (const Trabajo trabajo : {Trabajo::GrabarComo, Trabajo::Exportar}) {
      for (const Momento momento : {Momento::AntesDelProgreso, Momento::ConProgreso}) {
        SCOPED_TRACE(trabajo == Trabajo::GrabarComo ? "save as" : "export");
        SCOPED_TRACE(momento == Momento::ConProgreso ? "while its progress shows" : "before its progress shows");
        AvanceTrabajo::FijaTiempos({momento == Momento::ConProgreso ? 0 : 1'000'000, 0});
        EXPECT_TRUE(Clic(v->Summary->LugarMedida));
        const Campos antes = Ahora();
        const EnCuanto durante([momento] {
            return TrabajoEnCurso::HayTrabajos() && (momento != Momento::ConProgreso || Progreso() != nullptr);
        }, [&] {
            if (QProgressDialog* progreso = Progreso()) {
                test::ProcessEventsUntil([progreso] { return progreso->isActiveWindow(); }, 3000);
            }
            // The end marker in a run of its own: it comes once the keys before it have come.
            EXPECT_TRUE(Ejecuta("xdotool", {"key", "--delay", "20", "alt+f", "x"}, nullptr));
            EXPECT_TRUE(Teclas({}));
        });
        if (trabajo == Trabajo::GrabarComo) {
            ScriptedDialogs elige;
            elige.QueueFile(carpeta.filePath("c.kvd"));
            vp->FileSaveAsClick();
        } else {
            vp->BotonExportarClick();
        }
        EXPECT_TRUE(durante.hecho) << "the keys came after the work";
        test::ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
        EXPECT_TRUE(vp->isVisible()) << "the program exited";
        EXPECT_TRUE(Ahora() == antes) << "a key landed in the window worked on";
        NadaAbiertoNiPulsado();
        AvanceTrabajo::FijaTiempos({0, 0});
      }
    }
    // At rest the mnemonic opens the File menu, once the window manager has given the main window
    // the keyboard again (the toolkit may count it active before the X server does).
    ASSERT_TRUE(Ejecuta("xdotool", {"windowactivate", "--sync", QString::number(vp->winId())}, nullptr));
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return vp->isActiveWindow(); }, kEsperaMs));
    EXPECT_TRUE(Ejecuta("xdotool", {"key", "alt+f"}, nullptr));
    EXPECT_TRUE(test::ProcessEventsUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                                         kEsperaMs))
        << "Alt+F opened no menu at rest";
    EXPECT_TRUE(PulsaYCierra(QStringLiteral("Escape")));
    EXPECT_TRUE(test::ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; }, kEsperaMs));
    PulsaYCierra(QStringLiteral("Escape"));  // the menu bar leaves its keyboard mode
}

// Random cases over the work, the input and the moment.
TEST_F(X11InputDuringWorkTest, GeneratedCasesRefuseTheInputAndNoKeyCancels) {
    std::mt19937 azar(84);
    const int n = test::RandomCases(4);
    for (int i = 0; i < n; ++i) {
        Comprueba({static_cast<Trabajo>(azar() % static_cast<unsigned>(Trabajo::kCuantos)),
                   static_cast<Entrada>(azar() % static_cast<unsigned>(Entrada::kCuantas)),
                   static_cast<Momento>(azar() % static_cast<unsigned>(Momento::kCuantos))});
    }
}

}  // namespace
