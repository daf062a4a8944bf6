// The download dialog end to end: link choice, identification, the download protocols and the
// hand-over, over kernel pseudo-terminals with simulated instruments; the handheld path through
// the real handheld-analyser library.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <fstream>
#include <memory>
#include <sstream>

#include "../platform/QtTestApp.h"
#include "BraceIdentPeer.h"
#include "Dialogs.h"
#include "KorvatRecorder.h"
#include "M640Logger.h"
#include "PeerData.h"
#include "PtyLine.h"
#include "PuertosExtra.h"
#include "Q58Meter.h"
#include "SerialPorts.h"
#include "Settings.h"
#include "SimulatedG6x.h"
#include "ThreadDownload.h"
#include "VAMO_dlgdown.h"
#include "fixtures/m640_image/M640ImageBuilder.h"
#include "fixtures/RandomBytes.h"

using namespace lumetra;
using lumetra::test::ProcessEventsUntil;
using lumetra::test::PtyLine;
using lumetra::test::RandomBytes;

namespace {

// An M640 image in log mode 4 with `registros` random log records, seeded from `semilla` on.
M640ImageBuilder ImagenM640(int registros, unsigned semilla) {
    M640ImageBuilder b;
    // The builder's calls chain on one builder, so the log mode and the first set-up block are in
    // place before any record is added.
    b.LogMode(4).Setup16(8, 41);
    // Each record's 22 bytes come from its own seed, semilla + i, so the records differ from one
    // another while the image is the same on every run; ImagenM640(3, 10) draws its records from
    // seeds 10, 11 and 12.
    for (int i = 0; i < registros; ++i) b.Record(RandomBytes(22, semilla + static_cast<unsigned>(i)));
    return b;
}

// A simulated RQM620 recorder whose memory holds random bytes, on its own pseudo-terminal.
struct RecorderEnLinea {
    // The memory goes into estado through ConMemoria in the initialiser because recorder and
    // linea, declared after estado, are built on it; members are constructed in declaration order
    // and destroyed in reverse, so each one is built after, and destroyed before, what it uses.
    RecorderEnLinea(std::size_t bytes, unsigned semilla) : estado(ConMemoria(RandomBytes(bytes, semilla))) {}
    // Takes the bytes by value and moves them into the state, so the random buffer is not copied a
    // second time.
    static peers::RecorderState ConMemoria(std::vector<std::uint8_t> datos) {
        peers::RecorderState estado;
        estado.data = std::move(datos);
        return estado;
    }
    peers::RecorderState estado;
    // The recorder is given estado, and the line is given the recorder's address, so the order
    // estado, recorder, linea must stay as it is.
    peers::KorvatRecorder recorder{estado};
    PtyLine linea{&recorder};
};

// One hand-over as FakeVP::EntregaDescarga stores it: the image, the offset value passed with it
// and the configuration, kept so tests can compare them after the dialog has gone.
struct Entrega {
    std::vector<std::uint8_t> imagen;
    double desfase = 0;
    Configuration config;
};

// The main window as the dialog sees it: a port selector over the present and extra ports,
// the identity texts and the hand-overs it receives.
class FakeVP : public MainWindowLink {
public:
    // The selector is a child of ventana, so the widget deletes it; it exists from construction,
    // before RecargaPuertosSerie fills it.
    FakeVP() : selector(new QComboBox(&ventana)) {}
    QWidget* Ventana() override { return &ventana; }
    QComboBox* SelectorPuertos() override { return selector; }
    const QStringList* NombresPuertos() const override { return &nombres; }
    // Rebuilds the list from the present ports plus those named in LUMETRA_EXTRA_PORTS; items are
    // the texts the selector shows and nombres the device paths at the same index, so
    // "/dev/pts/7=Zavik M640" shows "ZAVIK M640" while nombres holds "/dev/pts/7".
    void RecargaPuertosSerie() override {
        const PortList lista = EnumeraPuertosSerie(PuertosPresentesYExtra());
        selector->clear();
        selector->addItems(lista.items);
        nombres = lista.nombres;
    }
    void ActualizaBotonSettingsM620() override {}
    QString DirectorioGrabar() const override { return carpeta; }
    void SetDirectorioGrabar(const QString& c) override { carpeta = c; }
    void SetModelo(const QString& t) override { modelo = t; }
    void SetFirmware(const QString& t) override { firmware = t; }
    void SetNumeroSerie(const QString& t) override { numeroSerie = t; }
    // Each call appends a copy, so entregas.size() counts the hand-overs and a test can tell a
    // single hand-over from none or two.
    void EntregaDescarga(const std::vector<std::uint8_t>& imagen, double desfase, const Configuration& config) override {
        entregas.push_back({imagen, desfase, config});
    }
    void EntregaDescargaG6x(const QString& almacen, const QString& pantalla) override {
        entregasG6x.emplace_back(almacen, pantalla);
    }
    // Selects the item that shows this text.
    bool Selecciona(const QString& texto) {
        // findText gives -1 when no item shows the text, and setCurrentIndex(-1) clears the
        // selection, so the result is false exactly then.
        selector->setCurrentIndex(selector->findText(texto));
        return selector->currentIndex() >= 0;
    }

    QWidget ventana;
    QComboBox* selector;
    QStringList nombres;
    // The identity texts start as "X" so a test can see whether the dialog set them.
    QString carpeta, modelo = "X", firmware = "X", numeroSerie = "X";
    std::vector<Entrega> entregas;
    std::vector<std::pair<QString, QString>> entregasG6x;
};

class DownloadDialog : public ::testing::Test {
protected:
    // Settings and cache go to fresh temporary folders through the XDG variables, so every test
    // starts with no stored settings; the port source reports no ports, so only the extra ports a
    // test names appear in the list.
    void SetUp() override {
        test::App();
        // A failed temporary folder stops the test here, before any variable points at it.
        ASSERT_TRUE(config.isValid() && cache.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        qunsetenv("LUMETRA_EXTRA_PORTS");
        SetPortSource([] { return std::vector<PortInfo>{}; });
        dialogs = std::make_unique<ScriptedDialogs>();
        vp = std::make_unique<FakeVP>();
    }
    // The dialog is closed and the port waited for before anything is released, then dlg goes
    // before vp because the dialog was built on *vp; the empty function restores the port source
    // for the next test.
    void TearDown() override {
        if (dlg) {
            dlg->close();
            // Closing the dialog does not close the port at once, so the wait keeps an open port
            // from outliving the test.
            ProcessEventsUntil([&] { return !dlg->Puerto().IsOpen(); }, 2000);
        }
        dlg.reset();
        vp.reset();
        dialogs.reset();
        SetPortSource({});
        qunsetenv("LUMETRA_EXTRA_PORTS");
    }
    // Ports of LUMETRA_EXTRA_PORTS, then the dialog as the program builds it at start-up.
    void Inicia(const QString& extra) {
        qputenv("LUMETRA_EXTRA_PORTS", extra.toUtf8());
        vp->RecargaPuertosSerie();
        dlg = std::make_unique<TDialDescarga>(*vp);
        dlg->EsperaCierrePuerto = 20;
        dlg->IntervaloSondeoG6x = 20;
    }
    // The same with this line among the ports under the given name.
    void Inicia(const PtyLine& linea, const char* nombre) {
        // The entry has the form path=name, so a line named "ZAVIK M620 recorder" appears in the
        // selector as "ZAVIK RQM620".
        Inicia(QString::fromStdString(linea.Path()) + "=" + nombre);
    }
    // The Download command on the port that shows this text.
    ::testing::AssertionResult Ordena(const QString& puerto) {
        // Fails, naming the text, when no item shows it; otherwise it shows the dialog and starts
        // identification, returning without waiting for any reply.
        if (!vp->Selecciona(puerto)) return ::testing::AssertionFailure() << "no port shows " << puerto.toStdString();
        dlg->show();
        dlg->IdentificaEquipo();
        return ::testing::AssertionSuccess();
    }
    // The Download command: returns once the dialog has closed (false when it did not in time).
    bool Descarga(const QString& puerto, int limiteMs = 20000) {
        // Ordena short-circuits, so a missing port returns false at once instead of waiting out
        // limiteMs.
        return Ordena(puerto) && ProcessEventsUntil([&] { return !dlg->isVisible(); }, limiteMs);
    }
    // Waits until the recorder's memory is in and the end question stands.
    ::testing::AssertionResult EsperaPregunta() {
        // The question is taken as standing when NoMedir is visible and laid out at y 64; a lost
        // port at the question moves it off 64, as the vanish test checks.
        if (ProcessEventsUntil([&] { return dlg->NoMedir->isVisible() && dlg->NoMedir->y() == 64; }, 30000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no end question; log:\n" << Log().toStdString();
    }
    // Memo1 is the dialog's log, quoted in failure messages so a failed wait shows how far the
    // protocol got.
    QString Log() const { return dlg->Memo1->toPlainText(); }

    QTemporaryDir config, cache;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<FakeVP> vp;
    std::unique_ptr<TDialDescarga> dlg;
};

}  // namespace

// ---- pure rules ------------------------------------------------------------------------------

TEST(DownloadRules, ClockOffsetLosesItsMillisecondsTowardZero) {
    // TDateTime counts days, so one second is 1/86400; the first case, one day plus 2:03:04.9,
    // must lose its 0.9 s and become one day plus 2:03:04.
    constexpr double kSeg = 1.0 / 86400.0;
    const struct {
        double entrada, esperado;
    } casos[] = {
        {1 + (2 * 3600 + 3 * 60 + 4.9) * kSeg, 1 + (2 * 3600 + 3 * 60 + 4) * kSeg},
        {-4.9 * kSeg, -4 * kSeg},
        {-1.25, -1.25},
        {4.0 * kSeg, 4.0 * kSeg},
        {0.0, 0.0},
    };
    // A tolerance of 1e-9 days is under a tenth of a millisecond, far below the one-second step
    // being checked.
    for (const auto& c : casos) EXPECT_NEAR(DesfaseSinMilisegundos(c.entrada), c.esperado, 1e-9) << c.entrada;
}

TEST(DownloadRules, ExtraPortsJoinTheListUnderTheirFamilyNames) {
    // One present port, so the result shows how extras and present ports merge.
    SetPortSource([] { return std::vector<PortInfo>{{"/dev/ttyUSB0", "FTDI", "USB Serial"}}; });
    // The list mixes a named entry, a bare path with spaces, a second named entry, an empty item
    // and a present path given a name; the environment and port source are restored right after
    // the call, before any check.
    qputenv("LUMETRA_EXTRA_PORTS", "/dev/pts/7=Zavik M640, /dev/pts/8 ,/dev/pts/9=ZAVIK M620 recorder,,/dev/ttyUSB0=x");
    const PortList lista = EnumeraPuertosSerie(PuertosPresentesYExtra());
    qunsetenv("LUMETRA_EXTRA_PORTS");
    SetPortSource({});
    // Names become family names ("Zavik M640" to "ZAVIK M640", "ZAVIK M620 recorder" to "ZAVIK
    // RQM620"), a bare path shows itself, the empty item is dropped, and /dev/ttyUSB0 appears once
    // under its path, not under "x".
    EXPECT_EQ(lista.items, QStringList({"ZAVIK M640", "/dev/pts/8", "ZAVIK RQM620", "/dev/ttyUSB0"}));
    EXPECT_EQ(lista.nombres, QStringList({"/dev/pts/7", "/dev/pts/8", "/dev/pts/9", "/dev/ttyUSB0"}));
}

TEST(DownloadRules, HandheldErrorTextsProgressAndScreenList) {
    EXPECT_EQ(TextoErrorG6x(0), "NO ERROR");
    EXPECT_EQ(TextoErrorG6x(8), "INSTRUMENT NOT IN HOLD");
    EXPECT_EQ(TextoErrorG6x(15), "ERRORS IN INPUT FILE");
    // Codes up to 15 have texts; 16 falls through to the generic text with its number.
    EXPECT_EQ(TextoErrorG6x(16), "UNKNOWN ERROR 16");
    // No total gives 0 when nothing is done and 100 when something is; equal totals of three
    // thousand million give 99 without overflowing, and 50 of 99 gives 50.
    EXPECT_EQ(PorcentajeG6x(0, 0), 0);
    EXPECT_EQ(PorcentajeG6x(5, 0), 100);
    EXPECT_EQ(PorcentajeG6x(3'000'000'000LL, 3'000'000'000LL), 99);  // no 32-bit overflow
    EXPECT_EQ(PorcentajeG6x(50, 99), 50);
    // Lines not starting with "Screen" and empty lines are dropped and the CR is removed; the kept
    // lines show the date after the comma cut from the first and third lines while "Screen 2,x"
    // stays whole.
    std::istringstream lista("Screen 01 12:00:00,20050304, \r\nother line\r\nScreen 2,x\r\n\r\nScreen 03 13:00:00,1\r\n");
    EXPECT_EQ(IdentificadoresPantallas(lista),
              (std::vector<std::string>{"Screen 01 12:00:00", "Screen 2,x", "Screen 03 13:00:00"}));
    std::ostringstream muchas;
    for (int i = 0; i < 60; ++i) muchas << "Screen " << i << "\n";
    std::istringstream entrada(muchas.str());
    // Sixty screen lines yield 49 identifiers.
    EXPECT_EQ(IdentificadoresPantallas(entrada).size(), 49u);
    // The download list has 52 names: the 49 stored screens and three other files, the last being
    // G6xScreen49.bmp.
    EXPECT_EQ(FicherosDescargaG6x().size(), 52u);
    EXPECT_EQ(FicherosDescargaG6x().back(), "G6xScreen49.bmp");
}

// ---- settings and link choice -----------------------------------------------------------------

TEST_F(DownloadDialog, FirstStartUsesTheDefaultsAndCreatesTheKey) {
    // Two ports that do not exist and no stored settings: the dialog uses its defaults and writes
    // them to the settings key.
    Inicia("/dev/lumetra-none-1,/dev/lumetra-none-2");
    EXPECT_EQ(dlg->TipoInstrumento, "G6x");
    EXPECT_EQ(vp->selector->currentIndex(), 0);
    auto clave = SettingsKey::Open();
    ASSERT_TRUE(clave);
    EXPECT_EQ(clave->ReadDword("Puerto Serie"), 0u);
    EXPECT_EQ(clave->ReadString("Tipo de Instrumento"), QString("G6x"));
}

TEST_F(DownloadDialog, AStoredPortIndexBeyondThePresentPortsSelectsNothing) {
    ProgramSettings ajustes;
    // A stored index of 7 with a single present port, so the index points past the end of the
    // list.
    ajustes.PuertoSerie = 7;
    ReadProgramSettings();
    WriteProgramSettings(ajustes);
    Inicia("/dev/lumetra-none-1");
    // An out-of-range stored index leaves no item selected instead of falling back to the first.
    EXPECT_EQ(vp->selector->currentIndex(), -1);
}

TEST_F(DownloadDialog, LinkChoiceBySelectorTextAndLastInstrumentType) {
    // No port opens here, and no handheld library is loaded: the messages tell which link ran.
    const QString kSinLibreria = "Unable to get address for ZavikG6x_Disconnect function";
    const QString kPuerto = "Error while opening serial port";
    const struct {
        QString selector, tipo;
        QStringList mensajes;
    } casos[] = {
        {"ZAVIK Q58", "G6x", {kPuerto}},
        {"ZAVIK RQM620", "G6x", {kPuerto}},
        {"ZAVIK M640", "M640", {kPuerto}},
        {"/dev/lumetra-none-plain", "G6x", {kSinLibreria, kPuerto}},
        {"/dev/lumetra-none-plain", "M640", {kPuerto}},
    };
    Inicia("/dev/lumetra-none-a=Zavik Q58,/dev/lumetra-none-b=ZAVIK M620,/dev/lumetra-none-c=Zavik M640,"
           "/dev/lumetra-none-plain");
    // Unloading the library makes the handheld path fail at its first lookup instead of talking to
    // a port.
    dlg->LibreriaG6x.reset();
    for (const auto& c : casos) {
        // A new scripted instance per case, so MessageTexts holds only that case's messages.
        auto scripted = std::make_unique<ScriptedDialogs>();
        dlg->TipoInstrumento = c.tipo;
        // Two seconds suffice because every case fails at the port open and closes the dialog.
        EXPECT_TRUE(Descarga(c.selector, 2000)) << c.selector.toStdString();
        EXPECT_EQ(scripted->MessageTexts(), c.mensajes) << c.selector.toStdString() << " " << c.tipo.toStdString();
        EXPECT_TRUE(vp->entregas.empty());
    }
    // Nothing selected.
    auto scripted = std::make_unique<ScriptedDialogs>();
    vp->selector->setCurrentIndex(-1);
    dlg->show();
    dlg->IdentificaEquipo();
    // With no selection the dialog closes within IdentificaEquipo itself, with no event
    // processing.
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(scripted->MessageTexts(), QStringList({"Select serial port."}));
}

// ---- serial downloads over pseudo-terminals --------------------------------------------------

TEST_F(DownloadDialog, RQM620DownloadAsksToKeepMeasuringAndHandsOverOnNo) {
    // 3000 random bytes of memory from seed 1; the handed-over image must equal them byte for
    // byte.
    RecorderEnLinea m620(3000, 1);
    ASSERT_TRUE(m620.linea.Ok());
    Inicia(m620.linea, "ZAVIK M620 recorder");
    ASSERT_TRUE(Ordena("ZAVIK RQM620"));
    ASSERT_TRUE(EsperaPregunta());
    // Identification sets the type to M620 before the question is asked.
    EXPECT_EQ(dlg->TipoInstrumento, "M620");
    // Nothing is handed over while the question stands.
    EXPECT_TRUE(vp->entregas.empty());
    // Answering no hands the image over without restarting the recorder, which restarts() of 0
    // confirms.
    dlg->NoMedir->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->isVisible(); }, 5000));
    EXPECT_TRUE(Log().contains("Measurement restarted. Received Code=N"));
    ASSERT_EQ(vp->entregas.size(), 1u);
    EXPECT_EQ(vp->entregas[0].imagen, m620.estado.data);
    EXPECT_EQ(vp->entregas[0].config.Tipo, '1');
    EXPECT_EQ(m620.recorder.restarts(), 0);
    // The protocol is released once the dialog closes; the port follows after the close delay.
    EXPECT_EQ(dlg->ProtocoloActual(), nullptr);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !dlg->Puerto().IsOpen(); }, 2000));
}

TEST_F(DownloadDialog, RQM620EraseAnswerErasesThenRestartsAndHandsOver) {
    RecorderEnLinea m620(2048, 2);
    ASSERT_TRUE(m620.linea.Ok());
    Inicia(m620.linea, "ZAVIK M620 recorder");
    ASSERT_TRUE(Ordena("ZAVIK RQM620"));
    ASSERT_TRUE(EsperaPregunta());
    dlg->MediryBorrar->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->isVisible(); }, 10000)) << Log().toStdString();
    EXPECT_EQ(m620.recorder.erases(), 1);
    EXPECT_EQ(m620.recorder.restarts(), 1);
    const auto& cmds = m620.recorder.commands();
    // The erase command must be sent, and the end command must come after it: the search for "?E"
    // starts at the erase.
    const auto borra = std::find(cmds.begin(), cmds.end(), "?B");
    ASSERT_NE(borra, cmds.end());
    EXPECT_NE(std::find(borra, cmds.end(), "?E"), cmds.end());
    ASSERT_EQ(vp->entregas.size(), 1u);
    EXPECT_EQ(vp->entregas[0].imagen, m620.estado.data);
}

// A recorder that never confirms the end command (or the erase) still gets its complete image
// handed over, with a message that says what was not confirmed.
TEST_F(DownloadDialog, RQM620EndCommandsThatAreNeverConfirmedStillHandOverTheImage) {
    struct Caso {
        // A pointer to member lets one loop click either end button on each new dialog.
        QPushButton* TDialDescarga::*boton;
        const char* mensaje;
    };
    const Caso casos[] = {
        {&TDialDescarga::Button4, "The recorder did not confirm the restart of the recording."},
        {&TDialDescarga::MediryBorrar, "The recorder did not confirm the erase of its memory."},
    };
    for (const auto& c : casos) {
        RecorderEnLinea m620(1500, 3);
        ASSERT_TRUE(m620.linea.Ok());
        auto scripted = std::make_unique<ScriptedDialogs>();
        Inicia(m620.linea, "ZAVIK M620 recorder");
        ASSERT_TRUE(Ordena("ZAVIK RQM620"));
        ASSERT_TRUE(EsperaPregunta());
        // Removing the peer makes the line silent from here on.
        m620.linea.SetPeer(nullptr);  // the recorder answers nothing more
        // The reply wait is set to 100 before the click, so the unanswered command times out
        // within the 15 s the loop allows.
        dlg->ProtocoloActual()->TiempoRespuesta = 100;
        ((*dlg).*c.boton)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->isVisible(); }, 15000)) << c.mensaje;
        ASSERT_EQ(vp->entregas.size(), 1u) << c.mensaje;
        EXPECT_EQ(vp->entregas[0].imagen, m620.estado.data) << c.mensaje;
        ASSERT_EQ(scripted->MessageTexts().size(), 1) << c.mensaje;
        EXPECT_TRUE(scripted->MessageTexts()[0].startsWith(c.mensaje)) << scripted->MessageTexts()[0].toStdString();
        // "EOT received" once shows the transfer ended a single time, not again after the failed
        // end command.
        EXPECT_EQ(Log().count("EOT received"), 1) << Log().toStdString();
        // Each case builds a new recorder and dialog, so the old port is closed and the hand-overs
        // cleared before the next.
        dlg->close();
        ProcessEventsUntil([&] { return !dlg->Puerto().IsOpen(); }, 2000);
        vp->entregas.clear();
    }
}

TEST_F(DownloadDialog, EscapeAtTheEndQuestionClosesTheFormAndStillHandsOverTheImage) {
    RecorderEnLinea m620(1500, 4);
    ASSERT_TRUE(m620.linea.Ok());
    Inicia(m620.linea, "ZAVIK M620 recorder");
    ASSERT_TRUE(Ordena("ZAVIK RQM620"));
    ASSERT_TRUE(EsperaPregunta());
    // The Download command disables the main window; the test recreates that state for the Escape
    // path.
    vp->ventana.setEnabled(false);  // as the Download command leaves it
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key event goes straight to the dialog, so it closes synchronously and the checks below
    // need no event loop.
    QApplication::sendEvent(dlg.get(), &escape);
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_EQ(vp->entregas.size(), 1u);
    EXPECT_EQ(vp->entregas[0].imagen, m620.estado.data);
    EXPECT_EQ(m620.recorder.restarts(), 0);
    // The main window comes back once the port is closed.
    EXPECT_TRUE(dlg->Puerto().IsOpen());
    EXPECT_FALSE(vp->ventana.isEnabled());
    EXPECT_TRUE(ProcessEventsUntil([&] { return !dlg->Puerto().IsOpen() && vp->ventana.isEnabled(); }, 2000));
}

// Every link opens with the rate, 8 data bits, no parity, one stop bit and no flow control:
// kernel flow control would hold the output until CTS.
TEST_F(DownloadDialog, EveryLinkOpensWithItsLineSettingsAndNoFlowControl) {
    // A line with no peer: only the settings the dialog applies to it are read back.
    PtyLine linea(nullptr);
    ASSERT_TRUE(linea.Ok());
    const QString ruta = QString::fromStdString(linea.Path());
    const struct {
        QString extra, selector, tipo;
        speed_t velocidad;
    } casos[] = {
        {ruta + "=ZAVIK M620 recorder", "ZAVIK RQM620", "G6x", B500000},
        {ruta + "=Zavik M640", "ZAVIK M640", "G6x", B115200},
        {ruta + "=Zavik Q58", "ZAVIK Q58", "G6x", B115200},
        {ruta, ruta, "M640", B115200},
    };
    for (const auto& c : casos) {
        Inicia(c.extra);
        dlg->LibreriaG6x.reset();
        dlg->TipoInstrumento = c.tipo;
        // Ordena opens the port, so its settings can be read back before any reply arrives.
        ASSERT_TRUE(Ordena(c.selector));
        ASSERT_TRUE(dlg->Puerto().IsOpen()) << c.selector.toStdString();
        const termios t = linea.LineSettings();
        // Hardware flow control would hold the output until CTS, which a pseudo-terminal never
        // raises.
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << c.selector.toStdString();
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << c.selector.toStdString();
        EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u) << c.selector.toStdString();
        // Software flow control would read data bytes as pause and resume characters.
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u) << c.selector.toStdString();
        EXPECT_EQ(cfgetospeed(&t), c.velocidad) << c.selector.toStdString();
        dlg->close();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->Puerto().IsOpen(); }, 2000));
        // The dialog is destroyed before the next case opens the same line again.
        dlg.reset();
    }
}

TEST_F(DownloadDialog, M640PortIsNotIdentifiedAndItsImageIsHandedOverAtOnce) {
    M640ImageBuilder b = ImagenM640(3, 10);
    // A second set-up block and two curve points make the image cover more than the log records.
    b.Setup16(14, 105);
    for (int i = 0; i < 2; ++i) b.CurvePoint(RandomBytes(12, 20 + static_cast<unsigned>(i)));
    peers::M640Logger logger(b.Build());
    PtyLine linea(&logger);
    ASSERT_TRUE(linea.Ok());
    Inicia(linea, "Zavik M640");
    // The M640 port is downloaded directly; TipoInstrumento becomes "M640USB" and the directory is
    // requested once.
    ASSERT_TRUE(Descarga("ZAVIK M640")) << Log().toStdString();
    EXPECT_EQ(dialogs->MessageTexts(), QStringList());
    EXPECT_EQ(dlg->TipoInstrumento, "M640USB");
    EXPECT_EQ(logger.count("{100,dir,}\r"), 1);
    ASSERT_EQ(vp->entregas.size(), 1u);
    EXPECT_EQ(vp->entregas[0].imagen, logger.expectedDownload());
    // The M640 hand-over carries an offset of 0.
    EXPECT_EQ(vp->entregas[0].desfase, 0.0);
    EXPECT_TRUE(Log().contains("Download complete. Received Code=F"));
}

// A directory the program refuses is said to be refused, not blamed on the connection.
TEST_F(DownloadDialog, RefusedM640DirectoryIsReportedAsSuch) {
    M640ImageBuilder b = ImagenM640(3, 30);
    b.Setup16(14, 105);
    // A log mode the logger's header names but the program does not accept.
    b.HeaderLogMode(6);  // a log mode no M640 has
    peers::M640Logger logger(b.Build());
    PtyLine linea(&logger);
    ASSERT_TRUE(linea.Ok());
    Inicia(linea, "Zavik M640");
    ASSERT_TRUE(Descarga("ZAVIK M640", 30000)) << Log().toStdString();
    ASSERT_EQ(dialogs->MessageTexts().size(), 1) << Log().toStdString();
    EXPECT_TRUE(dialogs->MessageTexts()[0].contains("directory or header")) << dialogs->MessageTexts()[0].toStdString();
    EXPECT_TRUE(vp->entregas.empty());
    // The log names the reason, and the message names the directory or header instead of the
    // connection.
    EXPECT_TRUE(Log().contains("Directory refused: unknown log mode 6"));
}

TEST_F(DownloadDialog, Q58IsIdentifiedThenTheChosenAreaIsDownloaded) {
    // Two peers: ident answers the identification, then the meter is put on the line in its place.
    peers::BraceIdentPeer ident(peers::BraceKind::Q58);
    peers::Q58Meter meter;
    // Only areas 1 and 3 get records, four of 66 bytes each from seeds 100 to 103 and 300 to 303,
    // so area 2 must not be offered.
    for (int area = 1; area <= 3; area += 2) {
        auto& a = meter.areas.at(static_cast<std::size_t>(area));
        a.averagingSeconds = 60;
        for (int i = 0; i < 4; ++i) a.records.push_back(RandomBytes(66, 100 * static_cast<unsigned>(area) + static_cast<unsigned>(i)));
    }
    meter.screens.push_back(RandomBytes(1698, 7));
    PtyLine linea(&ident);
    ASSERT_TRUE(linea.Ok());
    Inicia(linea, "Zavik Q58");
    ASSERT_TRUE(Ordena("ZAVIK Q58"));
    // The meter takes over the line once the identification has had its directory.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ident.count("{100,dir,}\r") >= 1 && !ident.nextDue(); }, 30000));
    linea.SetPeer(&meter);
    // Area3 at y 56 marks the area choice as laid out.
    ASSERT_TRUE(ProcessEventsUntil([&] { return dlg->Area3->y() == 56; }, 15000)) << Log().toStdString();
    EXPECT_TRUE(dlg->Area1->isVisibleTo(dlg.get()));
    EXPECT_FALSE(dlg->Area2->isVisibleTo(dlg.get()));
    EXPECT_TRUE(dlg->Area3->isVisibleTo(dlg.get()));
    dlg->Area3->click();
    // Clicking an area moves the area buttons away; Area1 sits at y 336 afterwards.
    EXPECT_EQ(dlg->Area1->y(), 336);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->isVisible(); }, 15000)) << Log().toStdString();
    EXPECT_EQ(dlg->TipoInstrumento, "Zavik Q58");
    ASSERT_EQ(vp->entregas.size(), 1u);
    // The image holds area 3 only, as the meter builds it for that area.
    EXPECT_EQ(vp->entregas[0].imagen, meter.expectedImage(3));
}

// ---- faults on the line ----------------------------------------------------------------------

TEST_F(DownloadDialog, SilentRecorderEndsWithNoInstrumentAndTheDialogWorksAgain) {
    RecorderEnLinea m620(1024, 3);
    ASSERT_TRUE(m620.linea.Ok());
    // A silent recorder answers nothing, so identification times out with its message.
    peers::Faults silencio;
    silencio.silent = true;
    m620.recorder.setDefaultFaults(silencio);
    Inicia(m620.linea, "ZAVIK M620 recorder");
    ASSERT_TRUE(Descarga("ZAVIK RQM620", 30000));
    EXPECT_EQ(dialogs->MessageTexts(), QStringList({"No instrument detected"}));
    EXPECT_TRUE(vp->entregas.empty());
    EXPECT_TRUE(ProcessEventsUntil([&] { return !dlg->Puerto().IsOpen(); }, 2000));
    // The same dialog downloads once the recorder answers.
    m620.recorder.setDefaultFaults({});
    ASSERT_TRUE(Ordena("ZAVIK RQM620"));
    ASSERT_TRUE(EsperaPregunta());
    dlg->NoMedir->click();
    ASSERT_EQ(vp->entregas.size(), 1u);
    EXPECT_EQ(vp->entregas[0].imagen, m620.estado.data);
}

// A port that goes away is closed at once (not when the dialog closes, and not after the
// protocol's time-outs), and the download ends with its message: left open, the dead device
// would keep the event loop busy until the dialog closed.
TEST_F(DownloadDialog, M640ThatVanishesMidTransferEndsWithConnectionBroke) {
    // Twenty records make the transfer long enough for the line to vanish in the middle.
    M640ImageBuilder b = ImagenM640(20, 40);
    peers::M640Logger logger(b.Build());
    PtyLine linea(&logger);
    ASSERT_TRUE(linea.Ok());
    Inicia(linea, "Zavik M640");
    dlg->EsperaCierrePuerto = 600000;  // a port still open at the close would stay open
    // Disabled as the Download command leaves it, so the check below shows the window is given
    // back.
    vp->ventana.setEnabled(false);
    ASSERT_TRUE(Ordena("ZAVIK M640"));
    // The line vanishes once the fifth record has been asked for.
    ASSERT_TRUE(ProcessEventsUntil([&] { return logger.count("{102,rec,rec5}\r") == 1; }, 10000));
    linea.Vanish();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->isVisible(); }, 30000)) << Log().toStdString();
    EXPECT_FALSE(dlg->Puerto().IsOpen());
    EXPECT_TRUE(vp->ventana.isEnabled());
    EXPECT_EQ(dialogs->MessageTexts(),
              QStringList({"Connection broke. Please reset (power on/off) the instrument before attempting to re-connect."}));
    EXPECT_TRUE(vp->entregas.empty());
    EXPECT_EQ(dlg->ProtocoloActual(), nullptr);
    // The reply timer is stopped, so no time-out fires after the download has ended.
    EXPECT_FALSE(dlg->RelojRespuesta->isActive());
}

TEST_F(DownloadDialog, RQM620ThatVanishesMidTransferEndsWithConnectionBroke) {
    // 200 KiB of memory spans several packets, so the line can vanish after the second one.
    RecorderEnLinea m620(200 * 1024, 4);
    ASSERT_TRUE(m620.linea.Ok());
    Inicia(m620.linea, "ZAVIK M620 recorder");
    dlg->EsperaCierrePuerto = 600000;
    vp->ventana.setEnabled(false);
    ASSERT_TRUE(Ordena("ZAVIK RQM620"));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return dlg->ProtocoloActual() && dlg->ProtocoloActual()->Estadistica.Paquetes >= 2; }, 30000))
        << Log().toStdString();
    m620.linea.Vanish();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->isVisible(); }, 30000)) << Log().toStdString();
    EXPECT_FALSE(dlg->Puerto().IsOpen());
    EXPECT_TRUE(vp->ventana.isEnabled());
    EXPECT_FALSE(Log().contains("Too many retries"));  // it ended at the error, not by time-outs
    EXPECT_EQ(dialogs->MessageTexts(),
              QStringList({"Connection broke. Please reset (power on/off) the instrument before attempting to re-connect."}));
    EXPECT_TRUE(vp->entregas.empty());
    EXPECT_EQ(dlg->ProtocoloActual(), nullptr);
    EXPECT_FALSE(dlg->RelojRespuesta->isActive());
}

// At the end question the image is complete: a port lost there keeps it.
TEST_F(DownloadDialog, RQM620ThatVanishesAtTheEndQuestionStillHandsOverTheImage) {
    RecorderEnLinea m620(1500, 5);
    ASSERT_TRUE(m620.linea.Ok());
    Inicia(m620.linea, "ZAVIK M620 recorder");
    dlg->EsperaCierrePuerto = 600000;
    ASSERT_TRUE(Ordena("ZAVIK RQM620"));
    ASSERT_TRUE(EsperaPregunta());
    // The image is complete at the question, so losing the line here keeps it.
    m620.linea.Vanish();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->isVisible(); }, 30000)) << Log().toStdString();
    EXPECT_FALSE(dlg->Puerto().IsOpen());
    ASSERT_EQ(vp->entregas.size(), 1u);
    EXPECT_EQ(vp->entregas[0].imagen, m620.estado.data);
    EXPECT_EQ(dialogs->MessageTexts(),
              QStringList({"The connection to the recorder broke. The downloaded data have been kept."}));
    // The question is no longer laid out at y 64 after the line is lost.
    EXPECT_NE(dlg->NoMedir->y(), 64);
}

// A logger that falls silent at the set-up block is asked again, then the download ends with
// its message and the dialog is free for the next one.
TEST_F(DownloadDialog, M640SilentAfterTheDirectoryEndsWithConnectionBroke) {
    M640ImageBuilder b = ImagenM640(3, 70);
    peers::M640Logger logger(b.Build());
    peers::Faults silencio;
    silencio.silent = true;
    // The logger stays silent to every request for the first set-up block.
    logger.faultCommand("{102,rec,hdr1}\r", silencio, -1);
    PtyLine linea(&logger);
    ASSERT_TRUE(linea.Ok());
    Inicia(linea, "Zavik M640");
    vp->ventana.setEnabled(false);
    ASSERT_TRUE(Descarga("ZAVIK M640", 30000)) << Log().toStdString();
    // The block is requested five times in all before the download ends.
    EXPECT_EQ(logger.count("{102,rec,hdr1}\r"), 5);
    EXPECT_EQ(dialogs->MessageTexts(),
              QStringList({"Connection broke. Please reset (power on/off) the instrument before attempting to re-connect."}));
    EXPECT_TRUE(vp->entregas.empty());
    EXPECT_EQ(dlg->ProtocoloActual(), nullptr);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !dlg->Puerto().IsOpen() && vp->ventana.isEnabled(); }, 2000));
}

TEST_F(DownloadDialog, DroppedAndCorruptedRepliesAreRecoveredByTheProtocol) {
    M640ImageBuilder b = ImagenM640(4, 60);
    peers::M640Logger logger(b.Build());
    peers::Faults corrupto;
    // One reply to the first record arrives with byte 20 corrupted and the second record's reply
    // is dropped; the protocol must recover both with no message.
    corrupto.corruptByte = 20;
    logger.faultCommand("{102,rec,rec1}\r", corrupto);
    peers::Faults perdido;
    perdido.silent = true;
    logger.faultCommand("{102,rec,rec2}\r", perdido);
    PtyLine linea(&logger);
    ASSERT_TRUE(linea.Ok());
    Inicia(linea, "Zavik M640");
    ASSERT_TRUE(Descarga("ZAVIK M640", 30000)) << Log().toStdString();
    EXPECT_EQ(dialogs->MessageTexts(), QStringList());
    ASSERT_EQ(vp->entregas.size(), 1u);
    // Despite the faults the handed-over image equals the logger's full download.
    EXPECT_EQ(vp->entregas[0].imagen, logger.expectedDownload());
}

// ---- the handheld path through the real library ----------------------------------------------

namespace {

g6x_peer::AnalyserScript Analizador() {
    g6x_peer::AnalyserScript s;
    s.listeningRate = 57600;
    g6x_peer::TrendData trend;
    // A start stamp with milliseconds, with three records ten minutes apart (600000 ms).
    trend.start = "20050304090507.042";
    trend.records = 3;
    trend.intervalMs = 600000;
    trend.definitions = {{1, 0, 0, 0.1f, 0.0f}};
    // Each record's first value is 2300 + i, so 2301 to 2303.
    for (std::int16_t i = 1; i <= 3; ++i) trend.entries.push_back({static_cast<std::int16_t>(2300 + i), 2400, 2350, 9});
    s.trendData = g6x_peer::TrendBytes(trend);
    s.screen = g6x_peer::ScreenBytes({0x85, 0x03});
    s.storedScreens["Screen 01 12:00:00"] = g6x_peer::ScreenBytes({0x07});
    s.storedScreens["Screen 02 12:30:00"] = g6x_peer::ScreenBytes({0x08});
    // The listed names match the stored screens' keys, so each listed screen can be fetched and
    // written as G6xScreen1.bmp and G6xScreen2.bmp.
    s.screenList = {{"Screen 01 12:00:00", "20050304"}, {"Screen 02 12:30:00", "20050304"}};
    return s;
}

}  // namespace

class HandheldDownload : public DownloadDialog {
protected:
    void Prepara(g6x_peer::AnalyserScript script) {
        // The simulated analyser is made first so its path exists when Inicia lists it as an extra
        // port.
        peer = std::make_unique<g6x_peer::SimulatedG6x>(std::move(script));
        Inicia(QString::fromStdString(peer->path()));
        QString error;
        // Loading from the build's library folder; the error text reports why when it fails.
        dlg->LibreriaG6x = DynamicLibrary::LoadFrom(LUMETRA_G6X_DIR, "Zavik_G6x", &error);
        ASSERT_TRUE(dlg->LibreriaG6x) << error.toStdString();
        // A file of an earlier download would make the library refuse to write.
        QDir().mkpath(CarpetaDescargaG6x());
        // The stale file is three bytes long; the size check after a download, above 3, shows it
        // was replaced.
        std::ofstream(QString(CarpetaDescargaG6x() + "/Data1.DAT").toStdString()) << "old";
    }
    // A fixture member, destroyed after TearDown has released the dialog that talks to it.
    std::unique_ptr<g6x_peer::SimulatedG6x> peer;
};

TEST_F(HandheldDownload, LogStoreAndScreensLandInTheCacheFolderAndAreHandedOver) {
    Prepara(Analizador());
    ASSERT_TRUE(Descarga(QString::fromStdString(peer->path()), 60000)) << Log().toStdString();
    EXPECT_EQ(dialogs->MessageTexts(), QStringList());
    EXPECT_EQ(dlg->TipoInstrumento, "G6x");
    // Model and firmware come from the simulated analyser's identification.
    EXPECT_EQ(vp->modelo, "ZAVIK G66");
    EXPECT_EQ(vp->firmware, "1.02");
    // The files land under the XDG cache folder set in SetUp.
    const QString carpeta = cache.path() + "/ZAVIK/Lumetra";
    ASSERT_EQ(vp->entregasG6x.size(), 1u);
    EXPECT_EQ(vp->entregasG6x[0].first, carpeta + "/Data1.DAT");
    EXPECT_EQ(vp->entregasG6x[0].second, carpeta + "/G6xscreen.bmp");
    EXPECT_GT(QFileInfo(carpeta + "/Data1.DAT").size(), 3);
    for (const char* f : {"G6xscreen.bmp", "G6xScreen1.bmp", "G6xScreen2.bmp"}) {
        // Every screen file, the current screen and both stored ones, is 77878 bytes.
        EXPECT_EQ(QFileInfo(carpeta + "/" + f).size(), 77878) << f;
    }
    // The handheld download is over once the dialog has closed.
    EXPECT_FALSE(dlg->DescargandoG6x());
}

// The library's initialisation runs on a worker: the Download command returns at once and the
// dialog keeps handling events until the identification arrives.
TEST_F(HandheldDownload, InitialisationRunsOffTheGuiThread) {
    Prepara(Analizador());
    ASSERT_TRUE(Ordena(QString::fromStdString(peer->path())));
    // Right after the command no identity is shown yet, while the handheld download is already
    // running.
    EXPECT_TRUE(dlg->Mensa->text().isEmpty());
    EXPECT_TRUE(dlg->DescargandoG6x());
    int vueltas = 0;
    QTimer latido;
    // A 5 ms timer counts event-loop turns; a count above zero shows events ran while the library
    // initialised.
    QObject::connect(&latido, &QTimer::timeout, [&] { ++vueltas; });
    latido.start(5);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->Mensa->text().isEmpty() || !dlg->isVisible(); }, 30000));
    EXPECT_GT(vueltas, 0);
    // The identity text, starting with the model, arrives later through the event loop.
    EXPECT_TRUE(dlg->Mensa->text().startsWith("ZAVIK G66")) << dlg->Mensa->text().toStdString();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->isVisible(); }, 60000)) << Log().toStdString();
    EXPECT_EQ(vp->entregasG6x.size(), 1u);
}

TEST_F(HandheldDownload, InstrumentNotInHoldIsShownOnceAndNothingElseIsTried) {
    g6x_peer::AnalyserScript s = Analizador();
    // A status of 0 puts the analyser out of hold, so the download stops at the first check.
    s.instrumentStatus = 0;
    Prepara(s);
    ASSERT_TRUE(Descarga(QString::fromStdString(peer->path()), 60000)) << Log().toStdString();
    ASSERT_EQ(dialogs->MessageTexts().size(), 1);
    // The single message is the not-in-hold text; no file is handed over and the port is closed.
    EXPECT_TRUE(dialogs->MessageTexts()[0].startsWith("INSTRUMENT"));
    EXPECT_TRUE(vp->entregasG6x.empty());
    EXPECT_FALSE(dlg->Puerto().IsOpen());
}
