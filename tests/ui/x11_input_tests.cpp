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
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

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
#include "fixtures/RandomCases.h"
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
    bool Clic(QWidget* widget) {
        const QPoint centro = widget->mapToGlobal(widget->rect().center());
        return Xdotool({"mousemove", "--sync", QString::number(centro.x()), QString::number(centro.y()), "click", "1",
                        "key", "F24"});
    }

    // Types `ruta` over the name the chooser proposes, and Return: whether the chooser took it and
    // went (it goes in any case).
    bool Nombra(QFileDialog& selector, const QString& ruta) {
        EXPECT_TRUE(Teclas({"ctrl+a"}));
        EXPECT_TRUE(Teclea(ruta, 10));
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
        EXPECT_TRUE(Clic(nombre));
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
