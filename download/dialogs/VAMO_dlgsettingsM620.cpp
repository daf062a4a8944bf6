/*
 * A modal tool dialog that reads, edits and writes a recording instrument's settings over a serial
 * port at 500000 baud. Each reading is a chain of protocol steps: firmware version, minutes,
 * seconds, memory used, dip threshold, swell threshold and, on newer firmware, transient
 * sensitivity. Each step stores the next step's handler in Protocolo.Valor or Valor2 before
 * issuing its request. Applying turns each difference between the edits and the values read into
 * single up or down commands, which SiguientePaso sends one reply at a time. ModoFirmware is
 * shared by all paths: 1 assumes the transient and circular settings exist, and 2, reached after
 * repeated timeouts, hides them. Closing stops the sequence and closes the port after a delay
 * before the main window is enabled again.
 */
#include "VAMO_dlgsettingsM620.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "Dialogs.h"
#include "Translation.h"

using namespace lumetra;

// Points at the live dialog while one exists; the destructor clears it only if it still points
// here, so a newer dialog's pointer survives.
TDlgSettingsM620* DlgSettingsM620 = nullptr;

namespace {

// Transient codes for 2 V to 20 V in one-volt steps: index = volts - 2. Apply moves between codes
// one unit per command, so the distance between two codes is the number of commands sent.
constexpr std::array<int, 19> kCodigosTransitorio{100, 111, 121, 132, 142, 153, 163, 174, 184, 195,
                                                   206, 216, 227, 237, 248, 258, 269, 279, 290};
// Code read or written when transient recording is disabled; it lies outside the table, so
// VoltiosTransitorio gives -1 for it.
constexpr int kTransitorioApagado = 300;
// Memory capacity in the unit MemoriaUsada is read in; it is the denominator of the percentage and
// the numerator of the duration estimate.
constexpr std::uint32_t kMemoriaRecorder = 2097152;
// Milliseconds between the last apply step and the close, so that its command can leave the write
// buffer.
constexpr int kEsperaUltimoPaso = 100;
constexpr QSize kTamanoDialogo(489, 285);
constexpr int kAnchoEdicion = 40;
constexpr int kAnchoUnidad = 12;
constexpr int kAnchoBoton = 150;
constexpr int kAltoProgreso = 12;

struct Intervalo {
    const char* texto;
    int segundos;
};
// The texts must stay in the "<n>m" and "<n>s" form, because PasoMinutos and PasoSegundos build
// that text from the value read and look it up with findText; the item data is the interval in
// seconds.
constexpr std::array<Intervalo, 10> kIntervalos{{{"1s", 1}, {"2s", 2}, {"5s", 5}, {"10s", 10}, {"30s", 30},
                                                 {"1m", 60}, {"5m", 300}, {"10m", 600}, {"15m", 900}, {"20m", 1200}}};

// An edit's text as a whole number as the dialog reads it: 0 when it is not one, and refused
// when it holds a decimal point or comma.
bool EnteroEnRango(const QString& texto, int minimo, int maximo, int& valor) {
    // Example: " 120 " trims and parses to 120; "1.5" fails to parse and becomes 0, but the point
    // check refuses it anyway.
    bool ok = false;
    valor = texto.trimmed().toInt(&ok);
    if (!ok) valor = 0;
    return valor >= minimo && valor <= maximo && !texto.contains('.') && !texto.contains(',');
}

// Message and unit texts live in hidden labels; the dialog reads their text wherever it needs the
// message or unit.
QLabel* Oculta(QWidget* padre, const char* nombre, const char* texto) {
    auto* l = new QLabel(QString::fromLatin1(texto), padre);
    l->setObjectName(nombre);
    l->hide();
    return l;
}

}  // namespace

namespace lumetra {

int CodigoTransitorio(int voltios) {
    // Example: 5 V gives index 3, code 132; 1 V or 21 V gives -1.
    if (voltios < 2 || voltios > 20) return -1;
    return kCodigosTransitorio[static_cast<std::size_t>(voltios - 2)];
}

int VoltiosTransitorio(int codigo) {
    const auto it = std::find(kCodigosTransitorio.begin(), kCodigosTransitorio.end(), codigo);
    // The inverse lookup: 290 is at index 18, so 20 V; any code not in the table, such as the
    // disabled code 300, gives -1.
    return it == kCodigosTransitorio.end() ? -1 : static_cast<int>(it - kCodigosTransitorio.begin()) + 2;
}

DuracionTipica DuracionRegistro(int segundos) {
    // Number of records that fit, as a fixed per-record cost plus a cost growing with the
    // interval. Example for 60 s: 2097152 / (3.12 + 23.4) = 79078 records, so t = 4744680 s, which
    // splits into 54 days, 21 hours and 58 minutes.
    const long long n = static_cast<long long>(kMemoriaRecorder / (segundos * 0.052 + 23.4));
    const long long t = static_cast<long long>(segundos) * n;
    return {t / 86400, t / 3600 % 24, t / 60 % 60};
}

}  // namespace lumetra

TDlgSettingsM620::TDlgSettingsM620(MainWindowLink& vp, QWidget* parent) : QDialog(parent), VP(vp) {
    // Publishes the instance through the global pointer for code that reaches the dialog through
    // it.
    DlgSettingsM620 = this;
    setObjectName("DlgSettingsM620");
    setWindowTitle("Zavik RQM620 Settings");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    // The main window stays disabled while the dialog runs.
    setWindowModality(Qt::ApplicationModal);
    CreaControles();
    FormCreate();
}

TDlgSettingsM620::~TDlgSettingsM620() {
    if (DlgSettingsM620 == this) DlgSettingsM620 = nullptr;
    // The override cursor pushed by Ocupado is popped here too, so a dialog destroyed mid-sequence
    // leaves the application cursor stack balanced.
    if (ocupado_) QApplication::restoreOverrideCursor();
}

void TDlgSettingsM620::FormCreate() {
    // Translation runs before sizing, because AjustaTamano measures the translated unit labels.
    TranslateComponent(this);
    AjustaTamano();
}

// The settings in a grid, so that every caption keeps the room it needs in any language: captions
// in the first column with their edits and units beside them, the swell threshold and the check
// boxes further right; below, the log beside the buttons, and the status line at the bottom.
void TDlgSettingsM620::ColocaControles() {
    auto* rejilla = new QGridLayout(GroupBoxSettings);
    rejilla->setContentsMargins(8, 4, 8, 6);
    rejilla->setVerticalSpacing(3);
    rejilla->addWidget(LabelMemoria, 0, 0);
    rejilla->addWidget(LabelMemoriaUsada, 0, 1, 1, 2);
    rejilla->addWidget(LabelInterval, 1, 0);
    rejilla->addWidget(BoxRecordingInterval, 1, 1, 1, 2);
    rejilla->addWidget(CheckBoxCircular, 1, 3, 1, 3);
    auto* tipica = new QHBoxLayout;
    tipica->addWidget(LabelTypicalMeasurements);
    tipica->addWidget(LabelTimeTypical, 1);
    rejilla->addLayout(tipica, 2, 0, 1, 7);
    rejilla->addWidget(LabelDipLevel, 3, 0);
    rejilla->addWidget(EditDipLevel, 3, 1);
    rejilla->addWidget(LabelVoltiosDip, 3, 2);
    rejilla->addWidget(LabelSwellLevel, 3, 3);
    rejilla->addWidget(EditSwellLevel, 3, 4);
    rejilla->addWidget(LabelVoltiosSwell, 3, 5);
    rejilla->addWidget(LabelTransients, 4, 0);
    rejilla->addWidget(EditTransient, 4, 1);
    rejilla->addWidget(LabelPorcenTransient, 4, 2);
    rejilla->addWidget(CheckBoxTransient, 4, 3, 1, 4);
    // Keeps the unit column from collapsing when a unit label is short; column 6 takes the spare
    // width so the other columns stay packed to the left.
    rejilla->setColumnMinimumWidth(2, kAnchoUnidad);
    rejilla->setColumnStretch(6, 1);

    auto* abajo = new QGridLayout;
    abajo->setVerticalSpacing(3);
    abajo->addWidget(Memo1, 0, 0, 2, 2);
    abajo->addWidget(ButtonAceptarSettings, 0, 2);
    abajo->addWidget(ButtonLeerSettings, 1, 2);
    abajo->addWidget(ButtonBorrarMemoria, 2, 0);
    abajo->addWidget(BarraProgreso, 2, 1);
    abajo->addWidget(ButtonCancelar, 2, 2);
    // The empty fourth column absorbs extra width, so the log and buttons keep their natural
    // widths.
    abajo->setColumnStretch(3, 1);

    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(8, 4, 8, 0);
    todo->setSpacing(3);
    todo->addWidget(GroupBoxSettings);
    todo->addWidget(CadenaRecordingText);
    todo->addLayout(abajo, 1);
    todo->addWidget(StatusBarM620);
}

void TDlgSettingsM620::AjustaTamano() {
    // The widest duration text expected: three-digit days and two-digit hours and minutes with the
    // current unit labels. Reserving its width keeps the layout from shifting when
    // LabelTimeTypical is filled.
    const QString larga = QStringLiteral("000") + Label0->text() + QStringLiteral("00") + Label1->text() +
                          QStringLiteral("00") + Label2->text();
    LabelTimeTypical->setMinimumWidth(LabelTimeTypical->fontMetrics().horizontalAdvance(larga));
    // The dialog cannot be resized and is never smaller than 489 by 285, but it grows when
    // translated texts need more room.
    setFixedSize(kTamanoDialogo.expandedTo(minimumSizeHint()));
}

void TDlgSettingsM620::CreaControles() {
    GroupBoxSettings = new QGroupBox("Settings", this);
    GroupBoxSettings->setObjectName("GroupBoxSettings");
    auto etiqueta = [this](const char* nombre, const char* texto) {
        auto* l = new QLabel(QString::fromLatin1(texto), GroupBoxSettings);
        l->setObjectName(nombre);
        return l;
    };
    auto edita = [this](const char* nombre, const char* pista) {
        auto* e = new QLineEdit(GroupBoxSettings);
        e->setObjectName(nombre);
        e->setToolTip(QString::fromLatin1(pista));
        e->setFixedWidth(kAnchoEdicion);
        return e;
    };
    LabelMemoria = etiqueta("LabelMemoria", "Memory Used");
    LabelMemoriaUsada = etiqueta("LabelMemoriaUsada", "");
    LabelInterval = etiqueta("LabelInterval", "Recording Interval");
    BoxRecordingInterval = new QComboBox(GroupBoxSettings);
    BoxRecordingInterval->setObjectName("BoxRecordingInterval");
    // Each item carries its interval in seconds as item data, which SegundosIntervalo reads back.
    for (const Intervalo& i : kIntervalos) BoxRecordingInterval->addItem(QString::fromLatin1(i.texto), i.segundos);
    LabelTypicalMeasurements = etiqueta("LabelTypicalMeasurements", "Typical Continuous Measurement");
    LabelTimeTypical = etiqueta("LabelTimeTypical", "");
    CheckBoxCircular = new QCheckBox("Circular Memory", GroupBoxSettings);
    CheckBoxCircular->setObjectName("CheckBoxCircular");
    LabelDipLevel = etiqueta("LabelDipLevel", "Dip Threshold");
    EditDipLevel = edita("EditDipLevel", "0 - 300V");
    LabelVoltiosDip = etiqueta("LabelVoltiosDip", "V");
    LabelSwellLevel = etiqueta("LabelSwellLevel", "Swell Threshold");
    EditSwellLevel = edita("EditSwellLevel", "0 - 300V");
    LabelVoltiosSwell = etiqueta("LabelVoltiosSwell", "V");
    LabelTransients = etiqueta("LabelTransients", "Transient Sensitivity");
    EditTransient = edita("EditTransient", "2 - 20V");
    LabelPorcenTransient = etiqueta("LabelPorcenTransient", "V");
    CheckBoxTransient = new QCheckBox("Disable Transient Recording", GroupBoxSettings);
    CheckBoxTransient->setObjectName("CheckBoxTransient");
    CadenaRecordingText = new QLabel("Recording starts next time the RQM620 is plugged in", this);
    CadenaRecordingText->setObjectName("CadenaRecordingText");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    auto boton = [this](const char* nombre, const char* texto) {
        auto* b = new QPushButton(QString::fromLatin1(texto), this);
        b->setObjectName(nombre);
        b->setMinimumWidth(kAnchoBoton);
        return b;
    };
    ButtonAceptarSettings = boton("ButtonAceptarSettings", "Apply");
    ButtonLeerSettings = boton("ButtonLeerSettings", "Read RQM620 Settings");
    ButtonBorrarMemoria = boton("ButtonBorrarMemoria", "Erase Recorded Data");
    ButtonCancelar = boton("ButtonCancelar", "Cancel");
    StatusBarM620 = new QStatusBar(this);
    StatusBarM620->setObjectName("StatusBarM620");
    StatusBarM620->setSizeGripEnabled(false);
    BarraProgreso = new QProgressBar(this);
    BarraProgreso->setObjectName("BarraProgreso");
    BarraProgreso->setFixedHeight(kAltoProgreso);
    BarraProgreso->setRange(0, 100);
    ColocaControles();

    // These labels are parentless in any layout and stay hidden; they only carry texts for
    // messages and for the duration line.
    LabelNotEnoughParameters = Oculta(this, "LabelNotEnoughParameters", "There are not enough parameters");
    LabelDipThreshold2 = Oculta(this, "LabelDipThreshold2", "Dip Threshold must be an integer value between 0 and 300V");
    LabelSwellThreshold2 = Oculta(this, "LabelSwellThreshold2", "Swell Threshold must be an integer value between 0 and 300V");
    LabelSwellGreaterDip = Oculta(this, "LabelSwellGreaterDip", "Swell threshold must be at least 5 Volts greater than Dip threshold");
    LabelTransientSensit2 = Oculta(this, "LabelTransientSensit2", "Transient Sensitivity must be an integer value between 2 and 20V");
    LabelEraseMemory = Oculta(this, "LabelEraseMemory", "Recorded data will be erased. Continue?");
    LabelForzarBorrado = Oculta(this, "LabelForzarBorrado",
                                "Memory must be erased before changing circular memory or applying a different recording interval.");
    Label0 = Oculta(this, "Label0", " days ");
    Label1 = Oculta(this, "Label1", " hours ");
    Label2 = Oculta(this, "Label2", " minutes");

    // Response timer armed by the protocol through Protocolo.Reloj; each expiry is a timeout
    // handled by RelojRespuestaTimer.
    RelojRespuesta = new QTimer(this);
    RelojRespuesta->setObjectName("RelojRespuesta");
    connect(RelojRespuesta, &QTimer::timeout, this, &TDlgSettingsM620::RelojRespuestaTimer);
    RelojPausa = new QTimer(this);
    RelojPausa->setSingleShot(true);
    // The protocol's pauses end here, handing control back to it through Continua.
    connect(RelojPausa, &QTimer::timeout, this, [this] { Protocolo.Continua(); });
    RelojCierre = new QTimer(this);
    RelojCierre->setSingleShot(true);
    // Deferred close started by FormClose: the port closes first and only then is the main window
    // enabled, so nothing there can reopen the port meanwhile.
    connect(RelojCierre, &QTimer::timeout, this, [this] {
        ComPort.Close();
        if (QWidget* vp = VP.Ventana()) vp->setEnabled(true);
    });

    connect(ButtonAceptarSettings, &QPushButton::clicked, this, &TDlgSettingsM620::ButtonAceptarSettingsClick);
    connect(ButtonLeerSettings, &QPushButton::clicked, this, &TDlgSettingsM620::ButtonLeerSettingsClick);
    connect(ButtonBorrarMemoria, &QPushButton::clicked, this, &TDlgSettingsM620::ButtonBorrarMemoriaClick);
    connect(ButtonCancelar, &QPushButton::clicked, this, &TDlgSettingsM620::ClickBotonCancelar);
    // activated fires only for the user's choice, not for setCurrentIndex, so settings read from
    // the instrument never mark the interval as changed.
    connect(BoxRecordingInterval, &QComboBox::activated, this, &TDlgSettingsM620::BoxRecordingIntervalChange);
    connect(CheckBoxTransient, &QCheckBox::clicked, this, &TDlgSettingsM620::CheckBoxTransientClick);
    connect(&ComPort, &lumetra::ComPort::RxChar, this, &TDlgSettingsM620::ComPortRxChar);
    connect(&ComPort, &lumetra::ComPort::Broken, this, &TDlgSettingsM620::ComPortError);
}

// ---- states, port, protocol ----------------------------------------------------------------

void TDlgSettingsM620::Ocupado() {
    // The override cursor is pushed only on the way into the busy state, so repeated calls need
    // just one restore.
    if (!ocupado_) QApplication::setOverrideCursor(Qt::WaitCursor);
    ocupado_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{BoxRecordingInterval, CheckBoxCircular, EditDipLevel, EditSwellLevel,
                                                     EditTransient, CheckBoxTransient, ButtonAceptarSettings,
                                                     ButtonLeerSettings, ButtonBorrarMemoria, ButtonCancelar}) {
        // Every input and button is locked while a sequence runs, Cancel included, so no second
        // sequence can start on the same port.
        w->setEnabled(false);
    }
}

void TDlgSettingsM620::Listo() {
    for (QWidget* w : std::initializer_list<QWidget*>{BoxRecordingInterval, EditDipLevel, EditSwellLevel,
                                                     ButtonAceptarSettings, ButtonLeerSettings, ButtonBorrarMemoria,
                                                     ButtonCancelar}) {
        w->setEnabled(true);
    }
    // Firmware mode 2 has no circular memory or transient setting: those boxes are unticked and
    // locked, and SiguientePaso skips the transient quantity.
    const bool antiguo = ModoFirmware == 2;
    if (antiguo) {
        CheckBoxCircular->setChecked(false);
        CheckBoxTransient->setChecked(false);
    }
    CheckBoxCircular->setEnabled(!antiguo);
    CheckBoxTransient->setEnabled(!antiguo);
    // The transient edit is usable only on newer firmware with transient recording on; otherwise
    // it is emptied so the apply check does not read a stale value.
    const bool transitorio = !antiguo && !CheckBoxTransient->isChecked();
    if (!transitorio) EditTransient->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{EditTransient, LabelTransients, LabelPorcenTransient}) {
        w->setEnabled(transitorio);
    }
    // Pops the cursor pushed by Ocupado; the flag keeps push and pop paired.
    if (ocupado_) QApplication::restoreOverrideCursor();
    ocupado_ = false;
}

void TDlgSettingsM620::Estado(const QString& texto) { StatusBarM620->showMessage(texto); }

// A message of the main window's string table, already in the user's language; the English text
// (looked up in the catalogue) without a main window.
QString TDlgSettingsM620::TextoPrincipal(const char* nombre, const char* ingles) const {
    const QWidget* vp = VP.Ventana();
    // Looks for a label with that object name among the main window's children and uses its text.
    const auto* cadena = vp != nullptr ? vp->findChild<QLabel*>(QLatin1String(nombre)) : nullptr;
    return cadena != nullptr ? cadena->text() : Traduce(ingles);
}

// Never passes the maximum, so extra replies cannot push the bar past its end.
void TDlgSettingsM620::Avanza() { BarraProgreso->setValue(std::min(BarraProgreso->value() + 1, BarraProgreso->maximum())); }

bool TDlgSettingsM620::AbrePuerto() {
    // A port still waiting for its deferred close is closed at once, so the new sequence opens it
    // afresh.
    if (RelojCierre->isActive()) CierraPuerto();
    if (ComPort.IsOpen()) return true;
    // The names list is loaded on first use; the main window's port selector index must be valid
    // in it, otherwise opening fails with false.
    if (!VP.NombresPuertos()) VP.RecargaPuertosSerie();
    const QStringList* nombres = VP.NombresPuertos();
    const int indice = VP.SelectorPuertos()->currentIndex();
    if (!nombres || indice < 0 || indice >= nombres->size()) return false;
    ComPort.SetDeviceName(nombres->at(indice));
    ComPort::LineSettings linea;
    linea.baudRate = 500000;
    return ComPort.Open(linea);
}

void TDlgSettingsM620::CierraPuerto() {
    RelojCierre->stop();
    ComPort.Close();
}

void TDlgSettingsM620::Conecta() {
    // Protocol text goes to the log, transfer statistics are ignored, and every outgoing command
    // goes through Purge before it is written.
    Protocolo.Inicializa([this](const std::string& t) { Memo1->appendPlainText(QString::fromStdString(t)); },
                         [](const EstadisticaTransferencia&) {},
                         [this](const std::string& t) {
                             ComPort.Purge();
                             ComPort.Write(QByteArray(t.data(), static_cast<qsizetype>(t.size())));
                         });
    Protocolo.Reloj = [this](bool on, int ms) {
        RelojRespuesta->stop();
        // The protocol arms the response timeout with an interval; negative values are clamped to
        // 0, and false only stops the timer.
        RelojRespuesta->setInterval(std::max(ms, 0));
        if (on) RelojRespuesta->start();
    };
    Protocolo.Pausa = [this](bool on, int ms) {
        RelojPausa->stop();
        if (on) RelojPausa->start(std::max(ms, 0));
    };
}

void TDlgSettingsM620::ComPortRxChar() {
    // Reads in chunks of up to 65536 bytes until the port reports no input or a read returns
    // nothing.
    while (ComPort.IsOpen() && ComPort.InputCount() > 0) {
        const QByteArray bytes = ComPort.Read(65536);
        if (bytes.isEmpty()) break;
        // Bytes after the dialog closed belong to no sequence.
        if (!isVisible()) continue;
        Protocolo.DatosRecibidos(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 static_cast<std::size_t>(bytes.size()));
    }
}

void TDlgSettingsM620::ComPortError(const QString& texto) {
    Memo1->appendPlainText("Serial port lost: " + texto);
    // While hidden, only the log line is added: no message box and no state change on a dialog
    // that is already closing.
    if (!isVisible()) return;  // the dialog has closed; its deferred close finds the port closed
    DetieneSecuencia();
    BarraProgreso->setValue(0);
    Estado(Traduce("Connection broke"));
    Listo();
    ShowMessage(this, TextoPrincipal("CadenaConnectionBroke",
                                     "Connection broke. Please reset (power on/off) the instrument before "
                                     "attempting to re-connect."));
}

// Clears the reply handlers and the protocol's buffer so a late reply starts no step, and resets
// the timeout count for the next sequence.
void TDlgSettingsM620::DetieneSecuencia() {
    RelojRespuesta->stop();
    RelojPausa->stop();
    Protocolo.Valor = nullptr;
    Protocolo.Valor2 = nullptr;
    Protocolo.Fin = nullptr;
    Protocolo.LimpiaBuffer();
    TiemposAgotados = 0;
}

void TDlgSettingsM620::RelojRespuestaTimer() {
    // Timeouts are counted only in mode 1 and are reset by every step that gets its reply. Mode 1
    // thus gives up after three timeouts in a row; in the other modes the request is simply
    // retried.
    if (ModoFirmware == 1) ++TiemposAgotados;
    if (TiemposAgotados != 3) {
        Memo1->appendPlainText("Exceso de tiempo");
        Protocolo.Reintenta();
        return;
    }
    // Three timeouts in mode 1 are taken as older firmware: the dialog switches to mode 2, locks
    // the circular and transient controls, and restarts the reading at the minutes step.
    ModoFirmware = 2;
    TiemposAgotados = 0;
    CheckBoxCircular->setChecked(false);
    CheckBoxCircular->setEnabled(false);
    EditTransient->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{LabelTransients, EditTransient, LabelPorcenTransient, CheckBoxTransient}) {
        w->setEnabled(false);
    }
    Protocolo.Valor = [this](std::int32_t m) { PasoMinutos(m); };
    Protocolo.LeeMinutos();
}

// ---- show and the read sequence -------------------------------------------------------------

void TDlgSettingsM620::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every show, so each opening of the dialog reads the instrument afresh.
    FormShow();
}

void TDlgSettingsM620::FormShow() {
    BoxRecordingInterval->setCurrentIndex(-1);
    LabelTimeTypical->clear();
    EditDipLevel->clear();
    EditSwellLevel->clear();
    EditTransient->clear();
    // Flags for the apply rule start false; MemoriaBorrada turns true after an erase or when the
    // memory read is empty.
    MemoriaBorrada = IntervaloCambiado = CircularCambiado = CircularLeido = false;
    ModoFirmware = 0;
    TiemposAgotados = 0;
    BarraProgreso->setValue(0);
    Estado(Traduce("Reading settings - Firmware version"));
    // Six steps advance the bar, version to swell; the transient step then fills it to the
    // maximum.
    BarraProgreso->setMaximum(6);
    Ocupado();
    // On failure the busy state is kept, so the inputs stay locked.
    if (!AbrePuerto()) {
        ShowMessage(this, TextoPrincipal("CadenaErrorWhilePort", "Error while opening serial port"));
        return;
    }
    Conecta();
    Protocolo.Valor = [this](std::int32_t) { PasoVersion(); };
    // The first reading assumes newer firmware; RelojRespuestaTimer drops to mode 2 if the
    // instrument does not answer.
    ModoFirmware = 1;
    Protocolo.LeeVersion();
}

void TDlgSettingsM620::PasoVersion() {
    Avanza();
    TiemposAgotados = 0;
    Estado(Traduce("Reading settings - Minutes"));
    Protocolo.Valor = [this](std::int32_t m) { PasoMinutos(m); };
    Protocolo.LeeMinutos();
}

void TDlgSettingsM620::SeleccionaIntervalo(const char* item, int segundos) {
    // findText gives -1 for a text not in the list, which leaves the box without a selection.
    BoxRecordingInterval->setCurrentIndex(BoxRecordingInterval->findText(QString::fromLatin1(item)));
    ReglaIntervalo(segundos);
}

void TDlgSettingsM620::PasoMinutos(std::int32_t m) {
    Avanza();
    TiemposAgotados = 0;
    MinutosLeidos = m;
    // Only intervals in the list are selected. A zero leaves the selection as is, because the
    // other register (seconds or minutes) holds the interval; any other value clears it, and
    // ReglaIntervalo(0) sets both new values to 0.
    if (m == 1 || m == 5 || m == 10 || m == 15 || m == 20) {
        SeleccionaIntervalo((std::to_string(m) + "m").c_str(), m * 60);
    } else if (m != 0) {
        BoxRecordingInterval->setCurrentIndex(-1);
        LabelTimeTypical->clear();
        ReglaIntervalo(0);
    }
    Estado(Traduce("Reading settings - Seconds"));
    Protocolo.Valor = [this](std::int32_t s) { PasoSegundos(s); };
    Protocolo.LeeSegundos();
}

void TDlgSettingsM620::PasoSegundos(std::int32_t s) {
    Avanza();
    TiemposAgotados = 0;
    SegundosLeidos = s;
    if (s == 1 || s == 2 || s == 5 || s == 10 || s == 30) {
        SeleccionaIntervalo((std::to_string(s) + "s").c_str(), s);
    } else if (s != 0) {
        BoxRecordingInterval->setCurrentIndex(-1);
        LabelTimeTypical->clear();
        ReglaIntervalo(0);
    }
    Estado(Traduce("Reading settings - Memory used"));
    Protocolo.Valor2 = [this](std::int32_t usada, bool marca) { PasoMemoria(usada, marca); };
    Protocolo.LeeMemoria();
}

void TDlgSettingsM620::PasoMemoria(std::int32_t usada, bool marca) {
    Avanza();
    TiemposAgotados = 0;
    if (ModoFirmware != 2) {
        // The flag from the instrument is set when memory is not circular; CircularLeido keeps the
        // value read so apply can tell whether the user changed it.
        CheckBoxCircular->setChecked(!marca);
        CircularLeido = !marca;
    }
    MemoriaUsada = static_cast<std::uint32_t>(std::max(usada, 0));
    // Negative readings count as 0 and the percentage is capped at 100: 1048576 used gives 50,
    // shown as "50%".
    PorcentajeMemoria = std::min(static_cast<float>(MemoriaUsada) * 100.0f / static_cast<float>(kMemoriaRecorder), 100.0f);
    LabelMemoriaUsada->setText(
        QString::fromStdString(FormatoNumero("0.##", PorcentajeMemoria, VP.FormatosUsuario())) + "%");
    Estado(Traduce("Reading settings - Dip threshold"));
    Protocolo.Valor = [this](std::int32_t v) { PasoDip(v); };
    Protocolo.LeeUmbralDip();
}

void TDlgSettingsM620::PasoDip(std::int32_t v) {
    Avanza();
    TiemposAgotados = 0;
    EditDipLevel->setText(QString::number(v));
    DipLeido = v;
    Estado(Traduce("Reading settings - Swell threshold"));
    Protocolo.Valor = [this](std::int32_t p) { PasoPico(p); };
    Protocolo.LeeUmbralPico();
}

void TDlgSettingsM620::PasoPico(std::int32_t v) {
    TiemposAgotados = 0;
    EditSwellLevel->setText(QString::number(v));
    PicoLeido = v;
    // On newer firmware the transient step follows; otherwise the reading ends here and the bar is
    // filled directly.
    if (ModoFirmware == 1) {
        Avanza();
        Estado(Traduce("Reading settings - Transient sensitivity"));
        Protocolo.Valor = [this](std::int32_t c) { PasoTransitorio(c); };
        Protocolo.LeeTransitorio();
        return;
    }
    RelojRespuesta->stop();
    BarraProgreso->setValue(BarraProgreso->maximum());
    Estado(Traduce("Instrument on hold"));
    Listo();
}

void TDlgSettingsM620::PasoTransitorio(std::int32_t codigo) {
    RelojRespuesta->stop();
    BarraProgreso->setValue(BarraProgreso->maximum());
    Estado(Traduce("Instrument on hold"));
    TransitorioLeido = codigo;
    const int voltios = VoltiosTransitorio(codigo);
    // The disabled code ticks the box and leaves the edit empty; a code outside the table also
    // leaves the edit empty.
    CheckBoxTransient->setChecked(codigo == kTransitorioApagado);
    EditTransient->setText(voltios > 0 ? QString::number(voltios) : QString());
    Listo();
}

// Entry point that skips the version step, used on mode 2 firmware and after an erase.
void TDlgSettingsM620::LeeDesdeMinutos() {
    Estado(Traduce("Reading settings - Minutes"));
    TiemposAgotados = 0;
    Protocolo.Valor = [this](std::int32_t m) { PasoMinutos(m); };
    Protocolo.LeeMinutos();
}

void TDlgSettingsM620::ButtonLeerSettingsClick() {
    BoxRecordingInterval->setCurrentIndex(-1);
    LabelTimeTypical->clear();
    EditDipLevel->clear();
    EditSwellLevel->clear();
    EditTransient->clear();
    // The memory-erased flag is kept, so an erase done earlier in this session still allows an
    // interval change.
    IntervaloCambiado = CircularCambiado = false;
    BarraProgreso->setValue(0);
    Ocupado();
    if (!AbrePuerto()) {
        ShowMessage(this, TextoPrincipal("CadenaErrorWhilePort", "Error while opening serial port"));
        return;
    }
    Conecta();
    TiemposAgotados = 0;
    if (ModoFirmware == 2) {
        // Without the version step, four steps advance the bar and the swell step fills it.
        BarraProgreso->setMaximum(5);
        LeeDesdeMinutos();
    } else {
        BarraProgreso->setMaximum(6);
        Estado(Traduce("Reading settings - Firmware version"));
        Protocolo.Valor = [this](std::int32_t) { PasoVersion(); };
        Protocolo.LeeVersion();
    }
}

// ---- the interval rule ----------------------------------------------------------------------

int TDlgSettingsM620::SegundosIntervalo() const {
    const int i = BoxRecordingInterval->currentIndex();
    // Seconds stored with the selected item, or 0 with nothing selected.
    return i < 0 ? 0 : BoxRecordingInterval->itemData(i).toInt();
}

void TDlgSettingsM620::BoxRecordingIntervalChange() {
    IntervaloCambiado = true;
    ReglaIntervalo(SegundosIntervalo());
}

void TDlgSettingsM620::ReglaIntervalo(int segundos) {
    // Splits the interval into the two instrument registers: 300 s gives 5 minutes and 0 seconds,
    // 30 s gives 0 minutes and 30 seconds.
    MinutosNuevos = segundos / 60;
    SegundosNuevos = segundos % 60;
    // With no selection or no interval, the duration line is left as it is.
    if (BoxRecordingInterval->currentIndex() < 0 || segundos <= 0) return;
    const DuracionTipica d = DuracionRegistro(segundos);
    LabelTimeTypical->setText(QString::number(d.dias) + Label0->text() + QString::number(d.horas) + Label1->text() +
                              QString::number(d.minutos) + Label2->text());
}

void TDlgSettingsM620::CheckBoxTransientClick() {
    const bool apagado = CheckBoxTransient->isChecked();
    // Turning transient recording back on fills in 20 V, the top of the allowed range.
    EditTransient->setText(apagado ? QString() : QStringLiteral("20"));
    for (QWidget* w : std::initializer_list<QWidget*>{EditTransient, LabelTransients, LabelPorcenTransient}) {
        w->setEnabled(!apagado);
    }
}

// ---- apply ----------------------------------------------------------------------------------

void TDlgSettingsM620::ButtonAceptarSettingsClick() {
    const bool antiguo = ModoFirmware == 2;
    const bool sinTransitorio = CheckBoxTransient->isChecked();
    auto falla = [this](const QLabel* etiqueta) { ShowMessage(this, etiqueta->text()); };
    // Interval, dip and swell are always required; transient sensitivity only on newer firmware
    // with transient recording on.
    if (BoxRecordingInterval->currentIndex() < 0 || EditDipLevel->text().isEmpty() || EditSwellLevel->text().isEmpty()) {
        return falla(LabelNotEnoughParameters);
    }
    if (EditTransient->text().isEmpty() && !sinTransitorio && !antiguo) return falla(LabelNotEnoughParameters);
    int dip = 0, pico = 0, voltios = 0;
    if (!EnteroEnRango(EditDipLevel->text(), 0, 300, dip)) return falla(LabelDipThreshold2);
    if (!EnteroEnRango(EditSwellLevel->text(), 0, 300, pico)) return falla(LabelSwellThreshold2);
    // Swell must exceed dip by at least 5 V: dip 200 with swell 204 is refused, 205 is accepted.
    if (pico - dip <= 4) return falla(LabelSwellGreaterDip);
    if (!antiguo && !sinTransitorio && !EnteroEnRango(EditTransient->text(), 2, 20, voltios)) {
        return falla(LabelTransientSensit2);
    }
    CircularCambiado = CheckBoxCircular->isChecked() != CircularLeido;
    // An instrument that reported no used memory counts as erased.
    if (MemoriaUsada == 0) MemoriaBorrada = true;
    // Changing the interval or the circular setting needs erased memory; otherwise the user is
    // told and the settings are read again, which replaces the edits with the instrument's values.
    if ((IntervaloCambiado || CircularCambiado) && !MemoriaBorrada) {
        ShowMessage(this, LabelForzarBorrado->text());
        ButtonLeerSettingsClick();
        return;
    }
    // Each setting is changed by single up or down commands, so the count of commands is the
    // difference from the value read. Example: transient read as 100 (2 V) and set to 5 V (code
    // 132) gives 32 up commands.
    PasosMinutos = MinutosNuevos - MinutosLeidos;
    PasosSegundos = SegundosNuevos - SegundosLeidos;
    PasosDip = dip - DipLeido;
    PasosPico = pico - PicoLeido;
    PasosTransitorio = (sinTransitorio ? kTransitorioApagado : CodigoTransitorio(voltios)) - TransitorioLeido;
    // The bar's maximum is the total number of commands plus one for the circular toggle. At least
    // 1 keeps the range from being 0 to 0, which a progress bar shows as busy.
    long long total = std::llabs(PasosMinutos) + std::llabs(PasosSegundos) + std::llabs(PasosDip) + std::llabs(PasosPico);
    if (!antiguo) total += std::llabs(PasosTransitorio);
    if (CircularCambiado) ++total;
    BarraProgreso->setMaximum(static_cast<int>(std::max(total, 1LL)));
    BarraProgreso->setValue(0);
    Estado(Traduce("Applying settings"));
    Ocupado();
    if (!AbrePuerto()) {
        ShowMessage(this, TextoPrincipal("CadenaErrorWhilePort", "Error while opening serial port"));
        return;
    }
    Conecta();
    // Starts the apply walk at the first quantity with the circular toggle not yet sent.
    cantidad_ = 0;
    circularHecho_ = false;
    SiguientePaso();
}

void TDlgSettingsM620::SiguientePaso() {
    struct Cantidad {
        // Each entry pairs a member holding the remaining steps with the protocol's up and down
        // commands and the status text for that quantity.
        std::int32_t TDlgSettingsM620::*pasos;
        void (ProtocoloM620::*sube)();
        void (ProtocoloM620::*baja)();
        const char* estado;
    };
    static constexpr Cantidad kCantidades[] = {
        {&TDlgSettingsM620::PasosMinutos, &ProtocoloM620::SubeMinutos, &ProtocoloM620::BajaMinutos,
         PorTraducir("Applying settings - Minutes")},
        {&TDlgSettingsM620::PasosSegundos, &ProtocoloM620::SubeSegundos, &ProtocoloM620::BajaSegundos,
         PorTraducir("Applying settings - Seconds")},
        {&TDlgSettingsM620::PasosDip, &ProtocoloM620::SubeDip, &ProtocoloM620::BajaDip,
         PorTraducir("Applying settings - Dip threshold")},
        {&TDlgSettingsM620::PasosPico, &ProtocoloM620::SubePico, &ProtocoloM620::BajaPico,
         PorTraducir("Applying settings - Swell threshold")},
        {&TDlgSettingsM620::PasosTransitorio, &ProtocoloM620::SubeTransitorio, &ProtocoloM620::BajaTransitorio,
         PorTraducir("Applying settings - Transient sensitivity")},
    };
    const bool moderno = ModoFirmware == 1;
    // The transient quantity is last in the table, so older firmware stops the walk before it.
    const int cuantas = moderno ? 5 : 4;
    // cantidad_ persists between calls, so a finished quantity is not revisited; each call sends
    // exactly one command and returns, and its reply calls SiguientePaso again.
    for (; cantidad_ < cuantas; ++cantidad_) {
        const Cantidad& c = kCantidades[cantidad_];
        std::int32_t& pasos = this->*(c.pasos);
        if (pasos == 0) continue;
        Estado(Traduce(c.estado));
        // The reply handler is installed before the command is sent, so the reply always finds it.
        Protocolo.Valor = [this](std::int32_t) {
            Avanza();
            SiguientePaso();
        };
        // The remaining count moves one unit toward zero per command: -2 means two down commands.
        if (pasos > 0) {
            --pasos;
            (Protocolo.*(c.sube))();
        } else {
            ++pasos;
            (Protocolo.*(c.baja))();
        }
        return;
    }
    // The circular toggle is sent at most once, after all quantities, and only on newer firmware;
    // its reply ends the apply.
    if (moderno && CircularCambiado && !circularHecho_) {
        circularHecho_ = true;
        Estado(Traduce("Applying settings - Memory setup"));
        Protocolo.Valor = [this](std::int32_t) {
            BarraProgreso->setValue(BarraProgreso->maximum());
            Estado(Traduce("Applying settings - Finished"));
            FinAplicar();
        };
        Protocolo.CambiaCircular();
        return;
    }
    BarraProgreso->setValue(BarraProgreso->maximum());
    Estado(Traduce("Applying settings - Finished"));
    FinAplicar();
}

void TDlgSettingsM620::FinAplicar() {
    // Stopping the response timer first keeps a timeout from retrying the last command during the
    // wait before closing.
    RelojRespuesta->stop();
    // The form closes from the event loop, not from inside the protocol's callback, and only
    // once the last step's character has left the port's write buffer (closing empties it).
    QTimer::singleShot(kEsperaUltimoPaso, this, [this] {
        close();
        if (ocupado_) QApplication::restoreOverrideCursor();
        ocupado_ = false;
    });
}

// ---- erase, cancel, close -------------------------------------------------------------------

void TDlgSettingsM620::ButtonBorrarMemoriaClick() {
    MessageRequest pregunta;
    pregunta.titulo = "Lumetra";
    pregunta.texto = LabelEraseMemory->text();
    pregunta.icono = MessageIcon::Warning;
    pregunta.botones = MessageButtons::YesNo;
    if (ShowMessage(this, pregunta) != MessageAnswer::Yes) return;
    // Marked as erased before the command runs, so an interval or circular change can be applied
    // after this erase.
    MemoriaBorrada = true;
    Ocupado();
    if (!AbrePuerto()) {
        ShowMessage(this, TextoPrincipal("CadenaErrorWhilePort", "Error while opening serial port"));
        return;
    }
    Conecta();
    // The erase reply is the first step of the bar; the settings are then read again, starting at
    // minutes.
    Protocolo.Fin = [this](char) {
        Avanza();
        LeeDesdeMinutos();
    };
    BarraProgreso->setValue(0);
    Estado(Traduce("Erasing memory"));
    // Erase, minutes, seconds, memory and dip always advance the bar, and swell does too on newer
    // firmware; the last step of the reading then fills it.
    BarraProgreso->setMaximum(ModoFirmware == 1 ? 7 : 6);
    Protocolo.BorraMemoria();
}

void TDlgSettingsM620::ClickBotonCancelar() {
    BarraProgreso->setValue(0);
    Estado(Traduce("Closing"));
    Listo();
    // close reaches reject through QDialog's close handling, which runs FormClose.
    close();
}

void TDlgSettingsM620::reject() {
    // Every way of closing (Escape, the title bar, Cancel and the close after applying) passes
    // here.
    FormClose();
    QDialog::reject();
}

void TDlgSettingsM620::FormClose() {
    // Nothing of the running sequence goes on after the close.
    DetieneSecuencia();
    // The main window comes back once the port is closed, so that nothing opens it meanwhile.
    const bool cierreDiferido = ComPort.IsOpen();
    // Pending bytes are dropped and the port is closed after EsperaCierrePuerto milliseconds by
    // RelojCierre, which also enables the main window.
    if (cierreDiferido) {
        ComPort.Purge();
        RelojCierre->start(EsperaCierrePuerto);
    }
    if (ocupado_) QApplication::restoreOverrideCursor();
    ocupado_ = false;
    // With the port already closed there is nothing to wait for, so the main window is enabled at
    // once.
    if (QWidget* vp = VP.Ventana(); vp != nullptr && !cierreDiferido) vp->setEnabled(true);
}
