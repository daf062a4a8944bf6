/*
 * Exercises the program's start in three ways. As a separate process, it checks that the program's
 * own main() leaves SIGXFSZ ignored. On a private Xvfb display, it reads the top-level window
 * titles back through xwininfo and xprop. In-process, through CreaFormularios, it checks form
 * order, the settings written on a first run, and colours and port index read back on the next.
 * The in-process tests share the UiTest fixture, whose settings file and port list carry state
 * from one CreaFormularios call to the next.
 */
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <vector>

#include "Dialogs.h"
#include "Settings.h"
#include "UiTestApp.h"

using namespace lumetra;
using namespace lumetra::test;

namespace {

using StartupTest = UiTest;

// Whether the process ignores the signal, from the mask of ignored signals in its status.
bool IgnoraSenal(qint64 pid, int senal) {
    QFile estado(QString("/proc/%1/status").arg(pid));
    if (!estado.open(QIODevice::ReadOnly)) return false;
    // Reads the whole status file and looks at the SigIgn line alone; a missing process or a file
    // without that line counts as not ignoring.
    for (const QByteArray& linea : estado.readAll().split('\n')) {
        if (!linea.startsWith("SigIgn:")) continue;
        bool ok = false;
        const qulonglong mascara = linea.mid(7).trimmed().toULongLong(&ok, 16);
        // The mask is hexadecimal with signal n at bit n - 1, so signal 1 is the lowest bit; a
        // value that fails to parse counts as not ignored.
        return ok && (mascara >> (senal - 1) & 1) != 0;
    }
    return false;
}

TEST_F(StartupTest, TheProgramMakesItsStartUpSettings) {
    // The program's own start: SIGXFSZ ignored shows that main() made the process settings (whose
    // test checks them all). The program starts with the signal's default action, not this one's.
    QProcess programa;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("QT_QPA_PLATFORM", "offscreen");
    entorno.insert("XDG_CONFIG_HOME", config.path());
    programa.setProcessEnvironment(entorno);
    // Resetting SIGXFSZ in the child before the program runs keeps an ignore inherited from the
    // test process from passing the check: only the program itself can make it ignored.
    programa.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_DFL); });
    programa.start(LUMETRA_PROGRAM, {});
    ASSERT_TRUE(programa.waitForStarted());
    // main() makes the settings first; the check waits for them while the program runs, within a bound.
    bool ignorada = false;
    QElapsedTimer reloj;
    reloj.start();
    // Polls about every 20 ms and stops once the signal shows as ignored, after 20 seconds, or
    // when the program has ended, whichever comes first.
    while (!ignorada && reloj.elapsed() < 20000 && !programa.waitForFinished(20)) {
        ignorada = IgnoraSenal(programa.processId(), SIGXFSZ);
    }
    // The program is killed in every case, so no process outlives the test.
    programa.kill();
    programa.waitForFinished();
    EXPECT_TRUE(ignorada);
}

// An X server of the test's own on a free display, ended with the test.
class ServidorX {
public:
    ServidorX() {
        // -displayfd 1 has Xvfb pick a free display and write its number to standard output, where
        // this QProcess reads it; -nolisten tcp keeps it to local connections.
        servidor_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
        // The server writes its display number once it accepts clients, which on a busy machine
        // takes seconds: the wait ends with that line, with the server's end, or at the bound.
        QElapsedTimer reloj;
        reloj.start();
        while (!servidor_.canReadLine() && servidor_.state() != QProcess::NotRunning &&
               reloj.elapsed() < kEsperaServidorMs) {
            // Each wait is for what is left of the bound, so the total stays within 20 seconds
            // however often data arrives without a whole line.
            servidor_.waitForReadyRead(static_cast<int>(kEsperaServidorMs - reloj.elapsed()));
        }
        // A first line of "5" gives ":5"; with no line the display stays empty, which the test
        // treats as the server failing to start.
        if (servidor_.canReadLine()) display_ = ":" + QString::fromLatin1(servidor_.readLine().trimmed());
    }
    ~ServidorX() {
        servidor_.terminate();
        servidor_.waitForFinished();
    }
    const QString& Display() const { return display_; }

private:
    static constexpr qint64 kEsperaServidorMs = 20000;
    QProcess servidor_;
    QString display_;
};

// Returns what the helper wrote to standard output within 10 seconds; standard error is not read,
// and a helper that fails to start yields an empty text.
QString Ejecuta(const QString& programa, const QStringList& argumentos, const QProcessEnvironment& entorno) {
    QProcess proceso;
    proceso.setProcessEnvironment(entorno);
    proceso.start(programa, argumentos);
    proceso.waitForFinished(10000);
    return QString::fromUtf8(proceso.readAllStandardOutput());
}

// The _NET_WM_NAME of the program's top-level windows on the display: those with a WM_CLASS (the
// platform's own helper windows have none).
QStringList NombresDeVentanas(const QProcessEnvironment& entorno) {
    static const QRegularExpression kVentana(R"(^\s+(0x[0-9a-f]+) )", QRegularExpression::MultilineOption);
    static const QRegularExpression kNombre(R"re(^_NET_WM_NAME\(UTF8_STRING\) = "(.*)"$)re",
                                            QRegularExpression::MultilineOption);
    QStringList nombres;
    const QString arbol = Ejecuta("xwininfo", {"-root", "-children"}, entorno);
    for (const QRegularExpressionMatch& ventana : kVentana.globalMatch(arbol)) {
        const QString propiedades = Ejecuta("xprop", {"-id", ventana.captured(1), "WM_CLASS", "_NET_WM_NAME"}, entorno);
        const QRegularExpressionMatch nombre = kNombre.match(propiedades);
        // A window counts only when xprop's output begins with the WM_CLASS value line and also
        // holds a _NET_WM_NAME line, whose quoted text is kept.
        if (propiedades.startsWith("WM_CLASS(STRING) =") && nombre.hasMatch()) nombres.append(nombre.captured(1));
    }
    return nombres;
}

TEST_F(StartupTest, TheTitleBarShowsTheMainWindowsCaptionOnce) {
    // On a real X display the platform may append the program's name to every window title.
    ServidorX servidor;
    ASSERT_FALSE(servidor.Display().isEmpty()) << "Xvfb did not start";
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("DISPLAY", servidor.Display());
    entorno.insert("LC_ALL", "C.UTF-8");
    entorno.insert("QT_QPA_PLATFORM", "xcb");
    entorno.insert("XDG_CONFIG_HOME", config.path());
    QProcess programa;
    programa.setProcessEnvironment(entorno);
    programa.start(LUMETRA_PROGRAM, {LUMETRA_SAMPLE});
    ASSERT_TRUE(programa.waitForStarted());

    const QString esperado = QString("Lumetra 2.9.2 - [%1]").arg(LUMETRA_SAMPLE);
    QStringList nombres;
    QElapsedTimer reloj;
    reloj.start();
    const auto principal = [&nombres] {
        return std::find_if(nombres.begin(), nombres.end(),
                            [](const QString& n) { return n.startsWith("Lumetra 2.9.2 - ["); });
    };
    // Each pass waits up to 100 ms for the program to end, then reads all names again; it stops
    // once the main window is named, after 30 seconds, or on exit.
    while (reloj.elapsed() < 30000 && !programa.waitForFinished(100)) {
        nombres = NombresDeVentanas(entorno);
        if (principal() != nombres.end()) break;
    }
    programa.kill();
    programa.waitForFinished();
    ASSERT_NE(principal(), nombres.end()) << nombres.join(" | ").toStdString();
    EXPECT_EQ(principal()->toStdString(), esperado.toStdString());
    for (const QString& nombre : nombres) {
        EXPECT_FALSE(nombre.endsWith("Lumetra")) << nombre.toStdString();
    }
}

TEST_F(StartupTest, SevenFormsAreCreatedInOrder) {
    ScriptedDialogs dialogs;
    auto forms = CreaFormularios({});
    QStringList names;
    for (QWidget* form : forms->Orden) names.append(form->objectName());
    EXPECT_EQ(names, (QStringList{"VP", "SplashScreen", "DialDescarga", "DialogoGraficos",
                                  "DialPreferences", "DlgSettingsM620", "DlgInforme"}));
    EXPECT_EQ(VP, forms->VP.get());
    EXPECT_EQ(forms->VP->windowTitle(), "Lumetra 2.9.2");
    EXPECT_TRUE(forms->SplashScreen->isVisible());
    for (QWidget* dialog : {static_cast<QWidget*>(forms->DialDescarga.get()),
                            static_cast<QWidget*>(forms->DlgInforme.get())}) {
        EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();
    }
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(StartupTest, FirstRunCreatesTheKeysWithDefaults) {
    auto forms = CreaFormularios({});
    // On a first run the stored instrument type and the download dialog's copy both default to
    // "G6x", and the port selector starts at its first entry.
    const ProgramSettings stored = ReadProgramSettings();
    EXPECT_EQ(stored.TipoInstrumento, "G6x");
    EXPECT_EQ(forms->DialDescarga->TipoInstrumento, "G6x");
    EXPECT_EQ(forms->VP->SelectorPserie->currentIndex(), 0);

    QSettings file(SettingsFilePath(), QSettings::IniFormat);
    // Colours sit under a group named for the program version; in the keys, suffix 1 maps to the
    // Max column and 2 to Avg, as the next test shows.
    file.beginGroup("2.9.2/Color");
    EXPECT_EQ(file.childKeys().size(), 93);
    EXPECT_EQ(file.value("ColorTension1").toUInt(), 0x0000ffu);
    EXPECT_EQ(file.value("ColorPst1").toUInt(), 0u);
    EXPECT_EQ(file.value("ColorEAct1").toUInt(), 0x0000ffu);
    EXPECT_EQ(file.value("ColorEAct0").toUInt(), 0u);

    const TablaColores& colores = forms->VP->Colores;
    EXPECT_EQ(colores(ColorTension, ColorMax), 0x0000ffu);
    EXPECT_EQ(colores(ColorMS2, ColorMax), 0xc0c0c0u);
    EXPECT_EQ(colores(ColorPst, ColorMin), 0x0000ffu);
    EXPECT_EQ(colores(ColorPst, ColorMax), 0u);
    EXPECT_EQ(colores(ColorEventProf, ColorAvg), 0u);
}

TEST_F(StartupTest, StoredColoursAreLoadedAndAMissingValueStaysBlack) {
    // The first call writes the defaults; the block then edits the file and closes its QSettings,
    // which writes the change out before the second call reads it.
    CreaFormularios({});
    {
        QSettings file(SettingsFilePath(), QSettings::IniFormat);
        file.setValue("2.9.2/Color/ColorPAct2", 0x123456);
        file.remove("2.9.2/Color/ColorPF1");
    }
    auto forms = CreaFormularios({});
    EXPECT_EQ(forms->VP->Colores(ColorPAct, ColorAvg), 0x123456u);
    EXPECT_EQ(forms->VP->Colores(ColorPF, ColorMax), 0u);
    // The preferences dialog indexes its colour buttons as item * 3 + column and shows the missing
    // key as black too.
    EXPECT_EQ(forms->DialPreferences->ColorBoton(ColorPF * 3 + ColorMax), 0u);
}

TEST_F(StartupTest, StoredPortIndexSurvivesARestart) {
    {
        auto forms = CreaFormularios({});
        QComboBox* selector = forms->VP->SelectorPserie;
        EXPECT_EQ(selector->count(), 3);
        selector->setCurrentIndex(2);
        // setCurrentIndex() alone does not emit activated(), so the signal is raised by hand to
        // run the handler that stores the index.
        emit selector->activated(2);
        forms->DialDescarga->close();
    }
    auto forms = CreaFormularios({});
    EXPECT_EQ(forms->VP->SelectorPserie->currentIndex(), 2);
    EXPECT_EQ(forms->VP->SelectorPserie->currentText(), "/dev/ttyUSB1");
    EXPECT_EQ(forms->VP->PuertosSerie->at(2), "/dev/ttyUSB1");
}

TEST_F(StartupTest, StoredIndexBeyondThePortsSelectsNothing) {
    ReadProgramSettings();
    // Port index 7 lies past the fixture's three ports, so nothing is selected and the settings
    // button stays disabled.
    ASSERT_TRUE(WriteProgramSettings({7, "", "G6x"}));
    auto forms = CreaFormularios({});
    EXPECT_EQ(forms->VP->SelectorPserie->currentIndex(), -1);
    EXPECT_FALSE(forms->VP->ButtonSettingsM620->isEnabled());

    ports.clear();
    auto empty = CreaFormularios({});
    EXPECT_EQ(empty->VP->SelectorPserie->count(), 0);
    EXPECT_EQ(empty->VP->SelectorPserie->currentIndex(), -1);
}

TEST_F(StartupTest, StoredRQM620PortEnablesTheSettingsButton) {
    ReadProgramSettings();
    // Stored index 0 with type "M640" shows "ZAVIK RQM620" and an enabled icon-only button;
    // choosing port 1 disables it, makes it text-only and stores index 1 at once.
    ASSERT_TRUE(WriteProgramSettings({0, "/home/user/kvd", "M640"}));
    auto forms = CreaFormularios({});
    TVP& vp = *forms->VP;
    EXPECT_EQ(vp.SelectorPserie->currentText(), "ZAVIK RQM620");
    EXPECT_TRUE(vp.ButtonSettingsM620->isEnabled());
    EXPECT_EQ(vp.ButtonSettingsM620->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(vp.SaveDialog1.carpeta, "/home/user/kvd");

    vp.SelectorPserie->setCurrentIndex(1);
    emit vp.SelectorPserie->activated(1);
    EXPECT_FALSE(vp.ButtonSettingsM620->isEnabled());
    EXPECT_EQ(vp.ButtonSettingsM620->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(ReadProgramSettings().PuertoSerie, 1u);
}

TEST_F(StartupTest, CommandLineArgumentsAreJoinedWithBlanks) {
    // Arguments are joined with one blank, so a path split at its space comes back whole; an empty
    // first argument gives no file even when more follow.
    EXPECT_EQ(TVP({"/t/a", "b.kvd"}).FicheroInicial(), "/t/a b.kvd");
    EXPECT_EQ(TVP({"/t/a b.kvd"}).FicheroInicial(), "/t/a b.kvd");
    EXPECT_EQ(TVP(QStringList{}).FicheroInicial(), "");
    EXPECT_EQ(TVP({"", "x.kvd"}).FicheroInicial(), "");
}

TEST_F(StartupTest, DamagedCommandLineFileIsReportedOverTheShownMainWindow) {
    QTemporaryDir dir;
    const QString fichero = dir.filePath("damaged.kvd");
    {
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Fichero KVD V 2.0\x05");
    }
    struct Aviso {
        QWidget* padre;
        bool padreVisible;
        QString texto;
    };
    std::vector<Aviso> avisos;
    // Every message request is recorded with its parent and whether that parent was visible then,
    // and answered Ok; the answerer is reset at the end.
    SetMessageAnswerer([&avisos](QWidget* padre, const MessageRequest& r) {
        avisos.push_back({padre, padre != nullptr && padre->isVisible(), r.texto});
        return MessageAnswer::Ok;
    });
    auto forms = CreaFormularios({fichero});
    EXPECT_TRUE(avisos.empty()) << "no message before the main window is up";
    forms->VP->showMaximized();
    // The message comes only after the main window is shown, and only once: hiding and showing the
    // window again adds nothing.
    EXPECT_TRUE(ProcessEventsUntil([&avisos] { return !avisos.empty(); }));
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].padre, forms->VP.get());
    EXPECT_TRUE(avisos[0].padreVisible);
    EXPECT_TRUE(avisos[0].texto.contains("damaged.kvd")) << avisos[0].texto.toStdString();
    forms->VP->hide();
    forms->VP->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(avisos.size(), 1u) << "shown once";
    SetMessageAnswerer({});
}

// An object whose event handler throws, as a faulty command would.
class Thrower : public QObject {
public:
    explicit Thrower(bool standard) : standard_(standard) {}
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        if (standard_) throw std::runtime_error("read failed");
        // A throw of something other than a std::exception, to check the case with no what() text.
        throw 42;
    }

private:
    bool standard_;
};

TEST_F(StartupTest, ExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    ScriptedDialogs dialogs;
    for (bool standard : {true, false}) {
        Thrower thrower(standard);
        QEvent event(QEvent::User);
        QApplication::sendEvent(&thrower, &event);
    }
    // Both throws are caught during sendEvent, and each becomes one Error message titled
    // "Lumetra": what() for the standard exception, an empty text for the other.
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[0].texto, "read failed");
    EXPECT_EQ(dialogs.Messages()[0].titulo, "Lumetra");
    EXPECT_EQ(dialogs.Messages()[0].icono, MessageIcon::Error);
    EXPECT_EQ(dialogs.Messages()[1].texto, "");
}

}  // namespace
