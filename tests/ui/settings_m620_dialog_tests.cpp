// The RQM620 settings dialog: the interval rule, the validation of Apply, and reading and
// applying the settings of a simulated recorder over a pseudo-terminal.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "../platform/QtTestApp.h"
#include "Dialogs.h"
#include "KorvatRecorder.h"
#include "PtyLine.h"
#include "VAMO_dlgsettingsM620.h"

using namespace lumetra;
using lumetra::test::ProcessEventsUntil;
using lumetra::test::PtyLine;

namespace {

// Gives the dialog one port: a window of its own, a selector whose only item sits at index 0
// beside the one path in nombres, and formats the test may change. Reloading ports and updating
// the settings button do nothing, the recording folder reads empty, and setting it is ignored.
class OnePortVP : public MainWindowLink {
public:
    // The combo box is parented to ventana, which is declared before selector and so is built
    // first; ventana also deletes the combo box when it goes.
    explicit OnePortVP(const QString& ruta) : selector(new QComboBox(&ventana)), nombres({ruta}) {
        selector->addItem("ZAVIK RQM620");
        selector->setCurrentIndex(0);
    }
    QWidget* Ventana() override { return &ventana; }
    QComboBox* SelectorPuertos() override { return selector; }
    const QStringList* NombresPuertos() const override { return &nombres; }
    void RecargaPuertosSerie() override {}
    void ActualizaBotonSettingsM620() override {}
    QString DirectorioGrabar() const override { return {}; }
    void SetDirectorioGrabar(const QString&) override {}
    // Returns a copy of formatos, so a change the test makes before the read, such as the decimal
    // separator, is seen by the dialog's next call.
    FormatSettings FormatosUsuario() const override { return formatos; }
    QWidget ventana;
    FormatSettings formatos;
    QComboBox* selector;
    QStringList nombres;
};

// Holds the scripted message boxes, the port link and the dialog. A test calls Abre before using
// dlg or vp.
class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        test::App();
        // The scripted dialogs take the place of message boxes: they keep the texts shown and give
        // queued answers.
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    // The dialog is built on *vp, so vp must outlive dlg. EsperaCierrePuerto is kept small here;
    // the escape test raises it to 300 to watch the main window stay disabled while the port is
    // still held.
    void Abre(const QString& ruta) {
        vp = std::make_unique<OnePortVP>(ruta);
        dlg = std::make_unique<TDlgSettingsM620>(*vp);
        dlg->EsperaCierrePuerto = 10;
    }
    // A read counts as finished when the status bar reads "Instrument on hold". The wait gives up
    // after 20000 and returns false, which the tests assert on.
    bool Leido() {
        return ProcessEventsUntil([&] { return dlg->StatusBarM620->currentMessage() == "Instrument on hold"; }, 20000);
    }
    // Closes the dialog, then destroys it before vp, since it refers to vp; the scripted dialogs
    // go last so messages shown while closing are still caught.
    void TearDown() override {
        if (dlg) dlg->close();
        dlg.reset();
        vp.reset();
        dialogs.reset();
    }
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<OnePortVP> vp;
    std::unique_ptr<TDlgSettingsM620> dlg;
};

}  // namespace

// Each case gives the recording interval in seconds and the typical duration expected. 60 s gives
// 54 days 21 hours 58 minutes, the same text the read test expects for the 1m interval.
TEST(SettingsRules, TypicalRecordingDurationAndTransientCodes) {
    const struct {
        int segundos;
        long long dias, horas, minutos;
    } casos[] = {{1, 1, 0, 50}, {60, 54, 21, 58}, {1200, 339, 11, 20}};
    for (const auto& c : casos) {
        const DuracionTipica d = DuracionRegistro(c.segundos);
        EXPECT_EQ(d.dias, c.dias) << c.segundos;
        EXPECT_EQ(d.horas, c.horas) << c.segundos;
        EXPECT_EQ(d.minutos, c.minutos) << c.segundos;
    }
    // Transient volts map to recorder codes: 2 V gives 100 and 20 V gives 290, while 1 V is out of
    // range and gives -1.
    EXPECT_EQ(CodigoTransitorio(2), 100);
    EXPECT_EQ(CodigoTransitorio(20), 290);
    EXPECT_EQ(CodigoTransitorio(1), -1);
    // The reverse map turns code 132 back into 5 V, and an unknown code gives -1.
    EXPECT_EQ(VoltiosTransitorio(132), 5);
    EXPECT_EQ(VoltiosTransitorio(300), -1);
}

// Each case should stop Apply at the first check it breaks, so only the first message is compared.
// A case that passes every check reaches the port, and the port's open error shows.
TEST_F(SettingsDialog, ApplyValidatesInTheOrderOfItsChecks) {
    const QString kPuerto = "Error while opening serial port";  // passed every check, then the port
    const struct {
        const char* dip;
        const char* swell;
        const char* transient;
        bool sinTransitorio;
        QString mensaje;
    } casos[] = {
        {"", "200", "5", false, "There are not enough parameters"},
        {"100", "200", "", false, "There are not enough parameters"},
        {"301", "400", "5", false, "Dip Threshold must be an integer value between 0 and 300V"},
        {"10.5", "200", "5", false, "Dip Threshold must be an integer value between 0 and 300V"},
        {"100", "3,1", "5", false, "Swell Threshold must be an integer value between 0 and 300V"},
        {"100", "104", "5", false, "Swell threshold must be at least 5 Volts greater than Dip threshold"},
        {"100", "105", "21", false, "Transient Sensitivity must be an integer value between 2 and 20V"},
        {"100", "105", "", true, kPuerto},
        {"abc", "105", "20", false, kPuerto},
    };
    // No device stands at this path, so opening the port always fails.
    Abre("/dev/lumetra-none-settings");
    for (const auto& c : casos) {
        // A fresh ScriptedDialogs is made for each case, so first() is this case's first message
        // and not an earlier one.
        auto scripted = std::make_unique<ScriptedDialogs>();
        // Firmware mode, memory used and interval are set again each turn so that every case
        // starts from the same state.
        dlg->ModoFirmware = 1;
        dlg->MemoriaUsada = 5;
        dlg->BoxRecordingInterval->setCurrentIndex(5);
        dlg->EditDipLevel->setText(c.dip);
        dlg->EditSwellLevel->setText(c.swell);
        dlg->EditTransient->setText(c.transient);
        dlg->CheckBoxTransient->setChecked(c.sinTransitorio);
        dlg->ButtonAceptarSettingsClick();
        ASSERT_FALSE(scripted->MessageTexts().isEmpty()) << c.dip << " " << c.swell;
        EXPECT_EQ(scripted->MessageTexts().first(), c.mensaje) << c.dip << " " << c.swell << " " << c.transient;
    }
}

// The recorder answers over a pseudo-terminal whose path the dialog opens. With a 1-minute
// interval and no memory used, the read should fill in its interval, typical duration and
// thresholds.
TEST_F(SettingsDialog, ReadsTheRecorderAndAppliesANewIntervalAndThresholds) {
    peers::RecorderState estado;
    estado.minutes = 1;
    estado.memoryUsed = 0;
    peers::KorvatRecorder recorder(estado);
    PtyLine linea(&recorder);
    ASSERT_TRUE(linea.Ok());
    Abre(QString::fromStdString(linea.Path()));
    dlg->show();
    ASSERT_TRUE(Leido()) << dlg->StatusBarM620->currentMessage().toStdString();
    EXPECT_EQ(dlg->ModoFirmware, 1u);
    EXPECT_EQ(dlg->BoxRecordingInterval->currentText(), "1m");
    EXPECT_EQ(dlg->LabelTimeTypical->text(), "54 days 21 hours 58 minutes");
    EXPECT_EQ(dlg->EditDipLevel->text(), "207");
    EXPECT_EQ(dlg->EditSwellLevel->text(), "253");
    EXPECT_EQ(dlg->EditTransient->text(), "5");
    EXPECT_TRUE(dlg->ButtonAceptarSettings->isEnabled());

    // 20 minutes over 1: nineteen "?T"; dip 205: two "?p1"; transient 6 V: ten "?K1".
    dlg->BoxRecordingInterval->setCurrentIndex(dlg->BoxRecordingInterval->findText("20m"));
    // setCurrentIndex does not emit activated, which Qt sends only on user choice, so the test
    // emits it to run the dialog's interval handler.
    emit dlg->BoxRecordingInterval->activated(dlg->BoxRecordingInterval->currentIndex());
    dlg->EditDipLevel->setText("205");
    dlg->EditTransient->setText("6");
    dlg->ButtonAceptarSettings->click();
    // Apply closes the dialog once the recorder has taken every setting; the status message is
    // printed if it stays open.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->isVisible(); }, 30000))
        << dlg->StatusBarM620->currentMessage().toStdString();
    EXPECT_EQ(dialogs->MessageTexts(), QStringList());
    EXPECT_EQ(recorder.state().minutes, 20);
    EXPECT_EQ(recorder.state().dip[0], 205);
    // 6 V is sent as code 142; the read shows the recorder's 5 V beside its own code.
    EXPECT_EQ(recorder.state().threshold[0], 142);
    const auto& cmds = recorder.commands();
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "?T"), 19);
    // The port closes after the dialog hides, so the test waits for it.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !dlg->Puerto().IsOpen(); }, 2000));
}

TEST_F(SettingsDialog, EscapeClosesLikeTheCloseBoxAndTheMainWindowWaitsForThePort) {
    peers::RecorderState estado;
    peers::KorvatRecorder recorder(estado);
    PtyLine linea(&recorder);
    ASSERT_TRUE(linea.Ok());
    Abre(QString::fromStdString(linea.Path()));
    dlg->EsperaCierrePuerto = 300;
    // The main window is disabled while the dialog is open; it must come back only once the port
    // is let go.
    vp->ventana.setEnabled(false);  // as the main window's command leaves it
    dlg->show();
    // Waits for the port to open, so that Escape has a held port for the main window to wait on.
    ASSERT_TRUE(ProcessEventsUntil([&] { return dlg->Puerto().IsOpen(); }, 2000));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg.get(), &escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass goes with the form";
    EXPECT_FALSE(vp->ventana.isEnabled()) << "the port is still held";
    EXPECT_TRUE(ProcessEventsUntil([&] { return !dlg->Puerto().IsOpen() && vp->ventana.isEnabled(); }, 3000));
}

// With 1000 bytes used, a new interval is refused until the memory is erased. The dialog then
// reads the recorder again and shows the 10-minute interval the recorder still holds.
TEST_F(SettingsDialog, ChangingTheIntervalOverRecordedDataAsksForTheEraseAndReadsAgain) {
    peers::RecorderState estado;
    estado.memoryUsed = 1000;
    peers::KorvatRecorder recorder(estado);
    PtyLine linea(&recorder);
    ASSERT_TRUE(linea.Ok());
    Abre(QString::fromStdString(linea.Path()));
    dlg->show();
    ASSERT_TRUE(Leido());
    dlg->BoxRecordingInterval->setCurrentIndex(dlg->BoxRecordingInterval->findText("5m"));
    emit dlg->BoxRecordingInterval->activated(dlg->BoxRecordingInterval->currentIndex());
    dlg->ButtonAceptarSettings->click();
    EXPECT_EQ(dialogs->MessageTexts(), QStringList({"Memory must be erased before changing circular memory or applying a "
                                                    "different recording interval."}));
    ASSERT_TRUE(Leido());
    EXPECT_EQ(dlg->BoxRecordingInterval->currentText(), "10m");
    EXPECT_EQ(recorder.state().minutes, 10);

    // After the erase the change is applied.
    dialogs->QueueAnswer(MessageAnswer::Yes);
    // The queued Yes answers the erase question; the erase is followed by a new read.
    dlg->ButtonBorrarMemoria->click();
    ASSERT_TRUE(Leido());
    EXPECT_EQ(recorder.erases(), 1);
    dlg->BoxRecordingInterval->setCurrentIndex(dlg->BoxRecordingInterval->findText("5m"));
    emit dlg->BoxRecordingInterval->activated(dlg->BoxRecordingInterval->currentIndex());
    dlg->ButtonAceptarSettings->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dlg->isVisible(); }, 30000));
    EXPECT_EQ(recorder.state().minutes, 5);
}

// An unreadable memory answer is asked again, never read as "0 bytes used": the memory use
// shows with its fraction and an interval change still asks for the erase.
TEST_F(SettingsDialog, UnreadableMemoryAnswerIsAskedAgainAndNeverCountsAsErased) {
    // The first answer to "?v" comes back with byte 3 corrupted, and only that one, so the dialog
    // must send "?v" a second time.
    peers::RecorderState estado;
    estado.memoryUsed = 5243;
    peers::KorvatRecorder recorder(estado);
    peers::Faults roto;
    roto.corruptByte = 3;
    recorder.faultCommand("?v", roto, 1);
    PtyLine linea(&recorder);
    ASSERT_TRUE(linea.Ok());
    Abre(QString::fromStdString(linea.Path()));
    vp->formatos.decimalSeparator = ",";
    dlg->show();
    ASSERT_TRUE(Leido());
    // 5243 bytes used shows as 0,25% with the comma from the user's formats set just before.
    EXPECT_EQ(dlg->LabelMemoriaUsada->text(), "0,25%") << "in the user's number format";
    const auto& cmds = recorder.commands();
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "?v"), 2);
    dlg->BoxRecordingInterval->setCurrentIndex(dlg->BoxRecordingInterval->findText("5m"));
    emit dlg->BoxRecordingInterval->activated(dlg->BoxRecordingInterval->currentIndex());
    dlg->ButtonAceptarSettings->click();
    EXPECT_EQ(dialogs->MessageTexts(), QStringList({"Memory must be erased before changing circular memory or applying a "
                                                    "different recording interval."}));
    ASSERT_TRUE(Leido());
    EXPECT_EQ(recorder.state().minutes, 10);
}

// A recorder unplugged during the read: the port is closed at once, the read ends with the
// message and the dialog is usable again (nothing keeps asking the dead port).
TEST_F(SettingsDialog, RecorderThatVanishesDuringTheReadEndsItWithConnectionBroke) {
    // The recorder never answers "?J". The test waits until the dialog has sent it once, then
    // removes the line, as an unplugged recorder would.
    peers::RecorderState estado;
    peers::KorvatRecorder recorder(estado);
    peers::Faults silencio;
    silencio.silent = true;
    recorder.faultCommand("?J", silencio, -1);
    PtyLine linea(&recorder);
    ASSERT_TRUE(linea.Ok());
    Abre(QString::fromStdString(linea.Path()));
    dlg->show();
    const auto& cmds = recorder.commands();
    ASSERT_TRUE(ProcessEventsUntil([&] { return std::count(cmds.begin(), cmds.end(), "?J") == 1; }, 20000));
    linea.Vanish();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dialogs->MessageTexts().isEmpty(); }, 20000));
    EXPECT_EQ(dialogs->MessageTexts(),
              QStringList({"Connection broke. Please reset (power on/off) the instrument before attempting to re-connect."}));
    EXPECT_FALSE(dlg->Puerto().IsOpen());
    // The answer timer must be stopped, so nothing keeps asking the closed port.
    EXPECT_FALSE(dlg->RelojRespuesta->isActive());
    EXPECT_EQ(dlg->StatusBarM620->currentMessage(), "Connection broke");
    // The read and cancel buttons come back, so the user can try again.
    EXPECT_TRUE(dlg->ButtonLeerSettings->isEnabled());
    EXPECT_TRUE(dlg->ButtonCancelar->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
