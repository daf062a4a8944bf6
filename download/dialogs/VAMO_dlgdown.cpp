/*
 * Runs the download dialog. The main window's port selector picks a link, an identification
 * protocol names the instrument, and then a matching protocol receives the serial bytes, timer
 * ticks and button clicks until its Fin callback ends the download. Actual is the protocol being
 * served; RetiraProtocolo clears it and keeps the owned one in Retirados until gProfundidad shows
 * no protocol call on the stack. The handheld analysers go through the dynamic library, with
 * initialisation and download on worker threads polled by timers. Closing runs FormClose, which
 * saves the settings, hands over a complete image and re-enables the main window.
 */
#include "VAMO_dlgdown.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <iterator>
#include <string_view>

#include "BusyCursor.h"
#include "CaptionRoom.h"
#include "Dialogs.h"
#include "G6xApi.h"
#include "ProtocoloM620.h"
#include "ProtocoloM640.h"
#include "ProtocoloQ58.h"
#include "SerialPorts.h"
#include "Settings.h"
#include "Translation.h"

using namespace lumetra;

// Set by the constructor, and cleared by the destructor only while it still points at this dialog.
TDialDescarga* DialDescarga = nullptr;

namespace lumetra {

QString CarpetaDescargaG6x() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // Falls back to ~/.cache when XDG_CACHE_HOME is unset or empty.
    if (base.isEmpty()) base = QDir::homePath() + "/.cache";
    return base + "/ZAVIK/Lumetra";
}

double DesfaseSinMilisegundos(double dias) {
    // Whole milliseconds first, so 4.0 s stored as 3.9999999 s stays 4 s; the integer division
    // then cuts toward zero for both signs.
    const long long ms = std::llround(dias * 86400000.0);
    // Example: −1.4999 s rounds to −1500 ms, and −1500 / 1000 gives −1 s, not −2. The whole
    // seconds are then turned back into days.
    return static_cast<double>(ms / 1000) / 86400.0;
}

namespace {

// The library's texts of its error codes, for the catalogue.
constexpr TextoEnContexto kErroresG6x[] = {
    PorTraducirEnContexto("an error of the handheld analysers' library", "NO ERROR"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "ILLEGAL COMPORT"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "COMPORT ALREADY_OPEN"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "NO VALID BAUDRATE"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "INSTRUMENT IN GPS MODE"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "INCOMPATIBLE INSTRUMENT"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "COMPORT NOT OPEN"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "INSTRUMENT NOT IN LOGGING"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "INSTRUMENT NOT IN HOLD"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "ILLEGAL FILENAME"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "NO WRITE ACCESS"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "COMMUNICATION ERROR"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "INCOMPATIBLE DLL FORMAT"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "NO INPUT FILE AVAILABLE"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "NO VALID INPUT FILE"),
    PorTraducirEnContexto("an error of the handheld analysers' library", "ERRORS IN INPUT FILE"),
};

// Checked at compile time: each catalogue text must equal the library's text at the same index,
// and the two lists must have the same length.
constexpr bool LosDeLaBiblioteca() {
    for (std::size_t i = 0; i < std::size(kErroresG6x); ++i) {
        if (std::string_view(kErroresG6x[i].msgid) != kZavikG6xErrorTexts[i]) return false;
    }
    return std::size(kErroresG6x) == std::size(kZavikG6xErrorTexts);
}
static_assert(LosDeLaBiblioteca(), "the catalogue's texts of the errors are the library's");

}  // namespace

QString TextoErrorG6x(int codigo) {
    // Codes 0 to 15 index the table. Any other code, such as 20 or −1, reads as the unknown-error
    // text with the number filled in.
    if (codigo >= 0 && codigo < 16) return TraduceEnContexto(kErroresG6x[codigo].contexto, kErroresG6x[codigo].msgid);
    return TraduceEnContexto("an error of the handheld analysers' library", "UNKNOWN ERROR %1").arg(codigo);
}

}  // namespace lumetra

namespace {

// Calls into a protocol are counted, so a retired protocol is deleted only once no call into
// any protocol is on the stack (a message box of a callback runs a nested event loop).
class EnProtocolo {
public:
    explicit EnProtocolo(int& profundidad) : p_(profundidad) { ++p_; }
    ~EnProtocolo() { --p_; }
    EnProtocolo(const EnProtocolo&) = delete;
    EnProtocolo& operator=(const EnProtocolo&) = delete;

private:
    int& p_;
};

// Counts the EnProtocolo guards alive at a time. The deferred clear in RetiraProtocolo deletes
// only when this is zero.
int gProfundidad = 0;

QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto, int x, int y, int w = 75) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    b->setGeometry(x, y, w, 25);
    return b;
}

QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto, int x, int y) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    l->move(x, y);
    return l;
}

}  // namespace

// Forwards the identity a protocol reports to the main window, reading the bytes as Latin-1.
class TDialDescarga::Identidad : public InstrumentIdentitySink {
public:
    explicit Identidad(MainWindowLink& vp) : vp_(vp) {}
    void setModelo(const std::string& t) override { vp_.SetModelo(Texto(t)); }
    void setFirmware(const std::string& t) override { vp_.SetFirmware(Texto(t)); }
    void setNumeroSerie(const std::string& t) override { vp_.SetNumeroSerie(Texto(t)); }

private:
    static QString Texto(const std::string& t) { return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size())); }
    MainWindowLink& vp_;
};

TDialDescarga::TDialDescarga(MainWindowLink& vp, QWidget* parent)
    : QDialog(parent), VP(vp), IdentidadVP(std::make_unique<Identidad>(vp)) {
    DialDescarga = this;
    setObjectName("DialDescarga");
    setWindowTitle("Download");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    // The main window stays disabled while the dialog runs.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(497, 103);
    CreaControles();
    FormCreate();

    const ProgramSettings ajustes = ReadProgramSettings();
    QComboBox* selector = VP.SelectorPuertos();
    // A stored index that names no present port selects nothing.
    selector->setCurrentIndex(ValidPortIndex(ajustes.PuertoSerie, selector->count()).value_or(-1));
    VP.ActualizaBotonSettingsM620();
    VP.SetDirectorioGrabar(ajustes.DirectorioGrabar);
    // The last instrument type decides in EligeEnlace whether an unnamed port tries the handheld
    // library first.
    TipoInstrumento = ajustes.TipoInstrumento;

    LibreriaG6x = DynamicLibrary::Load(QStringLiteral("Zavik_G6x"));
}

TDialDescarga::~TDialDescarga() {
    if (DialDescarga == this) DialDescarga = nullptr;
    // A worker still running is joined before the library or the dialog goes.
    Inicio.reset();
    Hilo.reset();
}

void TDialDescarga::CreaControles() {
    BarraDescarga = new QProgressBar(this);
    BarraDescarga->setObjectName("BarraDescarga");
    BarraDescarga->setRange(0, 100);
    BarraDescarga->setGeometry(8, 16, 481, 16);
    Mensa = Etiqueta(this, "Mensa", {}, 16, 40);
    Mensa->resize(470, 16);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setGeometry(256, 136, 225, 169);
    Velocidad = Etiqueta(this, "Velocidad", {}, 288, 424);
    EtiquetaPa = Etiqueta(this, "EtiquetaPa", {}, 288, 376);
    EtiquetaErrores = Etiqueta(this, "EtiquetaErrores", {}, 136, 424);
    EtiquetaMe = Etiqueta(this, "EtiquetaMe", "Memory used=", 176, 144);
    EtiquetaMe->hide();
    MemoriaUsada = Etiqueta(this, "MemoriaUsada", "Memory used=", 8, 440);
    CadenaConexion = Etiqueta(this, "CadenaConexion", {}, 0, 264);
    CadenaConexion->hide();
    InicModem = new QLineEdit(this);
    InicModem->setObjectName("InicModem");
    InicModem->hide();
    NumeroTelefono = new QLineEdit(this);
    NumeroTelefono->setObjectName("NumeroTelefono");
    NumeroTelefono->hide();

    StaticText1 = Etiqueta(this, "StaticText1", "Download complete. Keep Measuring?", 8, 312);
    Button4 = Boton(this, "Button4", "Yes", 8, 336);
    MediryBorrar = Boton(this, "MediryBorrar", "Yes, and erase memory", 96, 336, 150);
    NoMedir = Boton(this, "NoMedir", "No", 256, 336);
    StaticText2 = Etiqueta(this, "StaticText2", "Select Recording Area", 8, 368);
    Area1 = Boton(this, "Area1", "Area 1", 8, 392);
    Area2 = Boton(this, "Area2", "Area 2", 96, 392);
    Area3 = Boton(this, "Area3", "Area 3", 184, 392);
    Cancelar = Boton(this, "Cancelar", "Cancel", 88, 136);
    connect(Button4, &QPushButton::clicked, this, &TDialDescarga::Button4Click);
    connect(MediryBorrar, &QPushButton::clicked, this, &TDialDescarga::MediryBorrarClick);
    connect(NoMedir, &QPushButton::clicked, this, &TDialDescarga::NoMedirClick);
    connect(Area1, &QPushButton::clicked, this, [this] { AreaClick(1); });
    connect(Area2, &QPushButton::clicked, this, [this] { AreaClick(2); });
    connect(Area3, &QPushButton::clicked, this, [this] { AreaClick(3); });
    connect(Cancelar, &QPushButton::clicked, this, &TDialDescarga::CancelarClick);

    RelojRespuesta = new QTimer(this);
    RelojRespuesta->setObjectName("RelojRespuesta");
    // The reply timer repeats until it is stopped; DescargaReloj sets its interval on each call.
    RelojRespuesta->setInterval(2000);
    connect(RelojRespuesta, &QTimer::timeout, this, &TDialDescarga::ExcesoTiempo);
    RelojPausa = new QTimer(this);
    RelojPausa->setSingleShot(true);
    connect(RelojPausa, &QTimer::timeout, this, [this] {
        // The pause timer resumes the current protocol through Continua, counted as a call into a
        // protocol.
        if (!Actual) return;
        EnProtocolo llamada(gProfundidad);
        Actual->Continua();
    });
    RelojEspera = new QTimer(this);
    RelojEspera->setSingleShot(true);
    connect(RelojEspera, &QTimer::timeout, this, [this] {
        // The stored step is moved out and cleared before it runs, so a step that stores a new
        // step does not have it wiped.
        auto paso = std::move(TrasEspera);
        TrasEspera = nullptr;
        if (paso) paso();
    });
    RelojCierre = new QTimer(this);
    RelojCierre->setSingleShot(true);
    connect(RelojCierre, &QTimer::timeout, this, [this] {
        // Deferred close: the port closes, and the main window is enabled again, only when this
        // timer fires.
        ComPort.Close();
        if (QWidget* vp = VP.Ventana()) vp->setEnabled(true);
    });
    RelojG6x = new QTimer(this);
    connect(RelojG6x, &QTimer::timeout, this, &TDialDescarga::SondeaG6x);
    RelojInicioG6x = new QTimer(this);
    connect(RelojInicioG6x, &QTimer::timeout, this, &TDialDescarga::SondeaInicioG6x);

    connect(&ComPort, &lumetra::ComPort::RxChar, this, &TDialDescarga::DatosSerieDisponiblesComPort);
    connect(&ComPort, &lumetra::ComPort::Broken, this, &TDialDescarga::ComPortError);
}

void TDialDescarga::FormCreate() {
    TranslateComponent(this);
    HazSitioTextos();
}

// A button whose caption in the user's language needs more than its width widens, and the buttons
// beside it move along; in English nothing moves.
void TDialDescarga::HazSitioTextos() {
    MakeRoomInRow({Button4, MediryBorrar, NoMedir});
    MakeRoomInRow({Area1, Area2, Area3});
    MakeRoomInRow({Cancelar});
}

QString TDialDescarga::Cadena(const char* nombre, const char* porDefecto) const {
    // Texts come from the main window's labels, found by object name. With no window or no such
    // label, the given English text is used.
    if (QWidget* vp = VP.Ventana()) {
        if (auto* etiqueta = vp->findChild<QLabel*>(QLatin1String(nombre))) return etiqueta->text();
    }
    return QString::fromLatin1(porDefecto);
}

void TDialDescarga::Aviso(const QString& texto) { ShowMessage(this, texto); }

// ---- show, link choice, port --------------------------------------------------------------

void TDialDescarga::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TDialDescarga::FormShow() {
    // Cleared on every show, so a message shown in an earlier run does not hold back the next one.
    ErrorMostrado = false;
    LimpiaPantalla();
    Memo1->clear();
    InicModem->hide();
    NumeroTelefono->hide();
    CadenaConexion->hide();
}

void TDialDescarga::LimpiaPantalla() {
    BarraDescarga->setValue(0);
    Memo1->clear();
    for (QLabel* l : {Velocidad, EtiquetaPa, EtiquetaErrores, EtiquetaMe, CadenaConexion}) l->clear();
}

void TDialDescarga::IdentificaEquipo() {
    // Entry point of a download: it forgets any earlier handheld identity and then picks the link.
    IdentG6x.clear();
    EligeEnlace();
}

void TDialDescarga::EligeEnlace() {
    // The selector's text picks the path. The three named instruments have their own. Any other
    // port tries the handheld library first, unless the last instrument was an M640, and then
    // falls back to serial identification.
    const QString texto = VP.SelectorPuertos()->currentText();
    if (texto.isEmpty()) {
        Aviso(Cadena("CadenaSelectSerial", "Select serial port."));
        close();
    } else if (texto == QLatin1String("ZAVIK Q58")) {
        IdentificaSerie();
    } else if (texto == QLatin1String("ZAVIK RQM620")) {
        IdentificaM620();
    } else if (texto == QLatin1String("ZAVIK M640")) {
        ConectaM640();
    } else if (TipoInstrumento != QLatin1String("M640")) {
        // A handheld download that started ends the dialog by itself; after an error it has
        // shown, or with the dialog closed, nothing else is tried.
        IntentaG6x([this] {
            if (isVisible()) IdentificaSerie();
        });
    } else {
        IdentificaSerie();
    }
}

bool TDialDescarga::AbrePuerto(qint32 velocidad, bool handshake) {
    // The name list is reloaded when it is absent.
    if (!VP.NombresPuertos()) VP.RecargaPuertosSerie();
    const QStringList* nombres = VP.NombresPuertos();
    const int indice = VP.SelectorPuertos()->currentIndex();
    // No selection, or an index past the name list, fails without touching the port.
    if (!nombres || indice < 0 || indice >= nombres->size()) return false;
    // A pending deferred close is cancelled, because the port is being reopened now.
    RelojCierre->stop();
    ComPort.Close();
    ComPort.SetDeviceName(nombres->at(indice));
    ComPort::LineSettings linea;
    linea.baudRate = velocidad;
    // The handshake links only raise DTR and RTS: kernel flow control (CRTSCTS) would hold every
    // byte until CTS, which these instruments never promise.
    linea.flowControl = QSerialPort::NoFlowControl;
    if (!ComPort.Open(linea)) return false;
    ComPort.Purge();
    // A device without modem lines (a pseudo-terminal) refuses these; that is no error.
    ComPort.SetDtr(handshake);
    ComPort.SetRts(handshake);
    return true;
}

void TDialDescarga::FalloPuerto() {
    Aviso(Cadena("CadenaErrorWhilePort", "Error while opening serial port"));
    Cancelar->setVisible(true);
    close();
}

void TDialDescarga::IdentificaSerie() {
    // Serial instruments and the Q58 identify at 115200 baud without handshake lines; the RQM620
    // identifies at 500000 with DTR and RTS raised.
    Identifica(115200, false, &ProtocoloIdent::Despierta);
}

void TDialDescarga::IdentificaM620() {
    Identifica(500000, true, &ProtocoloIdent::MandaInterrogacion);
}

void TDialDescarga::Identifica(qint32 velocidad, bool handshake, void (ProtocoloIdent::*comienza)()) {
    if (!AbrePuerto(velocidad, handshake)) return FalloPuerto();
    // The identification protocol becomes current and wired before it starts, so its first reply
    // is routed to it, and its Fin leads to DescargaIdentificado.
    Actual = &Ident;
    Conecta(Ident);
    Ident.Fin = [this](char c) { DescargaIdentificado(c); };
    Ident.NombrePuerto = VP.SelectorPuertos()->currentText().toStdString();
    Ident.Pasadas = 0;
    EnProtocolo llamada(gProfundidad);
    (Ident.*comienza)();
}

void TDialDescarga::ConectaM640() {
    // The M640 on this link is not identified: it goes straight on as 'f'.
    if (!AbrePuerto(115200, true)) return FalloPuerto();
    DescargaIdentificado('f');
}

void TDialDescarga::CierraPuerto() {
    RelojCierre->stop();
    ComPort.Close();
}

void TDialDescarga::DatosSerieDisponiblesComPort() {
    constexpr qint64 kArea = 65536;
    // Reads in chunks of up to 64 KiB and checks IsOpen again on each pass, ending when the input
    // is empty or a read returns nothing.
    while (ComPort.IsOpen() && ComPort.InputCount() > 0) {
        const QByteArray bytes = ComPort.Read(kArea);
        if (bytes.isEmpty()) break;
        // Bytes that arrive while no protocol is current are dropped.
        if (!Actual) continue;
        EnProtocolo llamada(gProfundidad);
        Actual->DatosRecibidos(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size()));
    }
}

void TDialDescarga::ComPortError(const QString& texto) {
    DescargaMensaje("Serial port lost: " + texto.toStdString());
    if (!isVisible()) return;  // the dialog has closed; its deferred close finds the port closed
    if (EntregaPendiente && Actual) {
        // The image is complete: it is kept, only the end command cannot be sent any more.
        OcultaPregunta();
        FinSinConfirmar = Traduce("The connection to the recorder broke.");
        return MedidaReiniciada(ProtocoloM620::kFinSinConfirmar);
    }
    // A broken port with no protocol and no pending step has nothing to end. Otherwise a pending
    // step is dropped, and the download ends with code 0, which shows the connection-broke
    // message.
    if (!Actual && !RelojEspera->isActive()) return;
    RelojEspera->stop();
    TrasEspera = nullptr;
    DescargaTerminada(0);
}

void TDialDescarga::ExcesoTiempo() {
    DescargaReloj(false, 1000);
    if (!Actual) return;
    // Generacion rises whenever a protocol ends or is retired, so comparing it after the call
    // tells whether the call ended the protocol.
    const unsigned generacion = Generacion;
    bool otraVez = false;
    {
        EnProtocolo llamada(gProfundidad);
        otraVez = Actual->ExcesoTiempo();
    }
    // Once the protocol has ended (or was replaced) its answer restarts nothing.
    if (generacion == Generacion && Actual) DescargaReloj(otraVez, 1000);
}

// ---- protocol callbacks -------------------------------------------------------------------

void TDialDescarga::Conecta(Protocolo& p) {
    // Wires the protocol's log, progress and write callbacks, as well as its reply and pause
    // timers, to this dialog, and its identity reports to the main window.
    p.Inicializa([this](const std::string& t) { DescargaMensaje(t); },
                 [this](const EstadisticaTransferencia& e) { DescargaProgreso(e); },
                 [this](const std::string& t) { DescargaEscribe(t); });
    p.Reloj = [this](bool on, int ms) { DescargaReloj(on, ms); };
    p.Pausa = [this](bool on, int ms) { DescargaPausa(on, ms); };
    p.setIdentitySink(IdentidadVP.get());
}

void TDialDescarga::DescargaMensaje(const std::string& texto) {
    Memo1->appendPlainText(QString::fromLatin1(texto.data(), static_cast<qsizetype>(texto.size())));
}

void TDialDescarga::DescargaProgreso(const EstadisticaTransferencia& e) {
    // Clamped, since the bar's range is 0 to 100.
    BarraDescarga->setValue(std::clamp(e.Porcentaje, 0, 100));
    Velocidad->setText(QString::number(e.Velocidad));
    EtiquetaPa->setText(QString::number(e.Paquetes));
    // The caption of MemoriaUsada is followed by the percentage with two decimals.
    EtiquetaMe->setText(MemoriaUsada->text() + QString::number(e.Memoria, 'f', 2) + " %");
}

void TDialDescarga::DescargaReloj(bool encendido, int ms) {
    RelojRespuesta->stop();
    // A negative interval counts as 0. Stopping first makes each call count from zero again.
    RelojRespuesta->setInterval(std::max(ms, 0));
    if (encendido) RelojRespuesta->start();
}

void TDialDescarga::DescargaPausa(bool encendido, int ms) {
    RelojPausa->stop();
    if (encendido) RelojPausa->start(std::max(ms, 0));
}

void TDialDescarga::DescargaEscribe(const std::string& texto) {
    ComPort.Purge();
    ComPort.Write(QByteArray(texto.data(), static_cast<qsizetype>(texto.size())));
}

void TDialDescarga::DescargaIdentificado(char letra) {
    DescargaReloj(false, 1000);
    // The identification protocol is retired at once. The letter is acted on only after
    // EsperaIdentificado milliseconds on the wait timer.
    RetiraProtocolo();
    TrasEspera = [this, letra] { TrasIdentificar(letra); };
    RelojEspera->start(EsperaIdentificado);
}

void TDialDescarga::TrasIdentificar(char letra) {
    // '1', '3', 'F' and 'f' start a download. The listed refusal letters and 'L' show a message
    // and close. 'X' shows the firmware message. Any other letter falls through to the code below.
    switch (letra) {
    case '1':
        TipoInstrumento = "M620";
        return CreaProtocolo('1');
    case '3':
        CreaProtocolo('3');
        TipoInstrumento = "Zavik Q58";
        return;
    case 'F':
        CreaProtocolo('F');
        TipoInstrumento = "M640";
        return;
    case 'f':
        TipoInstrumento = "M640USB";
        return CreaProtocolo('F');
    case 'A': case 'D': case 'H': case 'N': case 'P': case 'Q': case 'R': case 'T': case 'a': case 'q':
        Aviso(Cadena("CadenaInstNotSupp", "Instrument not supported"));
        close();
        return;
    case 'L':
        Aviso(Cadena("CadenaPleaseSetThe", "Please set the instrument to Hold mode"));
        close();
        return;
    case 'X': {
        // The dialog stays disabled while the box shows, and the port is closed before the dialog
        // closes.
        setEnabled(false);
        MessageRequest aviso;
        aviso.titulo = "Lumetra";
        aviso.icono = MessageIcon::Error;
        aviso.texto = Cadena("CadenaFWM640_1", "") + "\n" + Cadena("CadenaFWM640_2", "") + "\n" +
                      Cadena("CadenaFWM640_3", "");
        ShowMessage(this, aviso);
        CierraPuerto();
        close();
        setEnabled(true);
        return;
    }
    default:
        break;
    }
    // With an unknown answer and M640 as the last type, the handheld library is tried before "No
    // instrument detected". Otherwise that message is skipped when an error was already shown.
    if (TipoInstrumento == QLatin1String("M640")) {
        IntentaG6x([this] {
            if (!isVisible()) return;
            Aviso(Cadena("CadenaNoInstDetected", "No instrument detected"));
            close();
        });
        return;
    }
    if (!ErrorMostrado) {
        Aviso(Cadena("CadenaNoInstDetected", "No instrument detected"));
    }
    close();
}

void TDialDescarga::CreaProtocolo(char letra) {
    // Cancel hides: from here the download runs until its protocol ends.
    Cancelar->hide();
    switch (letra) {
    case '1':
        EtiquetaMe->show();
        Descarga = std::make_unique<ProtocoloM620>();
        DescargaMensaje("XMODEM device");
        break;
    case '3': {
        EtiquetaMe->hide();
        auto q58 = std::make_unique<ProtocoloQ58>();
        // The area question reaches the dialog's buttons through this hook.
        q58->AvisoAreas = [this](bool a1, bool a2, bool a3) { MuestraAreas(a1, a2, a3); };
        Descarga = std::move(q58);
        DescargaMensaje("Zavik Q58");
        break;
    }
    default:
        EtiquetaMe->hide();
        Descarga = std::make_unique<ProtocoloM640>();
        DescargaMensaje("ZVM640");
        break;
    }
    // Actual is set and the callbacks are wired before Comienza, so the replies and Fin reach this
    // dialog from the first command on.
    Actual = Descarga.get();
    EnProtocolo llamada(gProfundidad);
    Actual->LimpiaBuffer();
    Conecta(*Actual);
    Actual->Fin = [this](char c) { DescargaTerminada(c); };
    Actual->Comienza();
}

// ---- end of a download, the questions and the hand-over -----------------------------------

void TDialDescarga::DescargaTerminada(char codigo) {
    DescargaMensaje(std::string("Download complete. Received Code=") + codigo);
    DescargaReloj(false, 1);
    // Raising Generacion keeps an ExcesoTiempo still on the stack from restarting the reply timer.
    ++Generacion;
    if (codigo == '1') {
        // The recorder is asked whether to keep measuring; the protocol and the port stay.
        EntregaPendiente = true;
        MuestraPregunta();
        return;
    }
    // Retired first: a message box below runs the event loop, and nothing may reach the
    // protocol meanwhile. It stays alive until no call into it is on the stack.
    Protocolo* p = Actual;
    RetiraProtocolo();
    if (codigo == 0) {
        Aviso(Cadena("CadenaConnectionBroke",
                     "Connection broke. Please reset (power on/off) the instrument before attempting to re-connect."));
    } else if ((codigo == '3' || codigo == 'F') && p) {
        EntregaDatos(*p);
    } else if (codigo == ProtocoloLlaves::kFinRechazado) {
        Aviso(Traduce("The instrument's directory or header describes no recording this program can read. Nothing "
                      "was downloaded; the log lists the reason."));
    } else if (codigo == 'L') {
        // A busy M640 logger ends its download with 'L'.
        Aviso(Cadena("CadenaPleaseSetThe", "Please set the instrument to Hold mode"));
    } else {
        Aviso(Cadena("CadenaSorryThisInst", "Sorry, this instrument is not supported"));
    }
    close();
}

void TDialDescarga::MuestraPregunta() {
    // The dialog is a fixed 103 pixels high, so questions show by moving their widgets to rows 40
    // and 64 and hide by moving them to row 300 or below.
    StaticText1->move(StaticText1->x(), 40);
    for (QPushButton* b : {Button4, MediryBorrar, NoMedir}) {
        b->move(b->x(), 64);
        b->show();
    }
}

void TDialDescarga::OcultaPregunta() {
    for (QWidget* w : std::initializer_list<QWidget*>{StaticText1, Button4, MediryBorrar, NoMedir}) w->move(w->x(), 300);
}

void TDialDescarga::OcultaAreas() {
    StaticText2->move(StaticText2->x(), 312);
    for (QPushButton* b : {Area1, Area2, Area3}) b->move(b->x(), 336);
}

void TDialDescarga::Button4Click() {
    OcultaPregunta();
    ReiniciaMedidaM620();
}

void TDialDescarga::MediryBorrarClick() {
    OcultaPregunta();
    // Erase first, then restart: BorradoTerminado runs when the erase order ends.
    MandaFinM620(&ProtocoloM620::BorraMemoria, &TDialDescarga::BorradoTerminado,
                 Traduce("The recorder did not confirm the erase of its memory."));
}

void TDialDescarga::NoMedirClick() {
    OcultaPregunta();
    // 'N' hands the image over without sending an order to the recorder.
    MedidaReiniciada('N');
}

void TDialDescarga::BorradoTerminado(char codigo) {
    // An erase the recorder never confirmed is not followed by the restart.
    if (codigo == ProtocoloM620::kFinSinConfirmar) return MedidaReiniciada(codigo);
    ReiniciaMedidaM620();
}

void TDialDescarga::ReiniciaMedidaM620() {
    MandaFinM620(&ProtocoloM620::ReiniciaMedida, &TDialDescarga::MedidaReiniciada,
                 Traduce("The recorder did not confirm the restart of the recording."));
}

void TDialDescarga::MandaFinM620(void (ProtocoloM620::*orden)(), void (TDialDescarga::*alTerminar)(char),
                                 const QString& sinConfirmar) {
    auto* m620 = dynamic_cast<ProtocoloM620*>(Actual);
    // Only an M620 protocol takes the order. Its Fin is pointed at the given dialog step, and the
    // unconfirmed text is kept for the final message.
    if (!m620) return;
    m620->Fin = [this, alTerminar](char c) { (this->*alTerminar)(c); };
    FinSinConfirmar = sinConfirmar;
    EnProtocolo llamada(gProfundidad);
    (m620->*orden)();
}

void TDialDescarga::MedidaReiniciada(char codigo) {
    DescargaReloj(false, 1);
    DescargaMensaje(std::string("Measurement restarted. Received Code=") + codigo);
    // Each ending of the keep-measuring question lands here. The protocol is retired and
    // EntregaPendiente cleared before close, so FormClose does not hand the image over a second
    // time.
    Protocolo* p = Actual;
    RetiraProtocolo();
    EntregaPendiente = false;
    if (p) EntregaDatos(*p);
    // The erase, restart and broken-port texts stored in FinSinConfirmar are shown only for this
    // code.
    if (codigo == ProtocoloM620::kFinSinConfirmar) {
        // One message, so that each language joins the sentences as it writes them.
        Aviso(Traduce("%1 The downloaded data have been kept.").arg(FinSinConfirmar));
    }
    close();
}

void TDialDescarga::MuestraAreas(bool a1, bool a2, bool a3) {
    StaticText2->move(StaticText2->x(), 32);
    // Only the buttons of areas with records are visible, all on row 56.
    const bool presentes[] = {a1, a2, a3};
    QPushButton* botones[] = {Area1, Area2, Area3};
    for (int i = 0; i < 3; ++i) {
        botones[i]->move(botones[i]->x(), 56);
        botones[i]->setVisible(presentes[i]);
    }
}

void TDialDescarga::AreaClick(int area) {
    OcultaAreas();
    auto* q58 = dynamic_cast<ProtocoloQ58*>(Actual);
    // Ignored unless the current protocol is a Q58.
    if (!q58) return;
    EnProtocolo llamada(gProfundidad);
    q58->EligeArea(area);
}

void TDialDescarga::EntregaDatos(const Protocolo& p) {
    // The clock offset loses its milliseconds on the way.
    VP.EntregaDescarga(p.Imagen, DesfaseSinMilisegundos(p.DesfaseReloj), p.Config);
}

void TDialDescarga::RetiraProtocolo() {
    ++Generacion;
    RelojRespuesta->stop();
    RelojPausa->stop();
    // Only the owned protocol that is current is kept here. An owned protocol that is not current
    // is deleted by the reset below, and the identification protocol, which is not held in
    // Descarga, is only let go.
    if (Descarga && Actual == Descarga.get()) Retirados.push_back(std::move(Descarga));
    Descarga.reset();
    Actual = nullptr;
    if (Retirados.empty()) return;
    // The zero-delay clear runs from the event loop after the current call returns. With a
    // protocol call still on the stack it is skipped, and the list waits for a later retirement.
    QTimer::singleShot(0, this, [this] {
        if (gProfundidad == 0) Retirados.clear();
    });
}

// ---- cancel and close ---------------------------------------------------------------------

void TDialDescarga::CancelarClick() {
    DescargaReloj(false, 1000);
    // Cancel's caption and position are restored for the next show.
    Cancelar->setText(Traduce("Cancel"));
    Cancelar->move(88, Cancelar->y());
    close();
}

void TDialDescarga::reject() {
    // The handheld worker cannot be stopped inside the library: the dialog waits for it.
    if (DescargandoG6x()) return;
    FormClose();
    QDialog::reject();
}

void TDialDescarga::FormClose() {
    RelojRespuesta->stop();
    RelojEspera->stop();
    TrasEspera = nullptr;

    const int indice = VP.SelectorPuertos()->currentIndex();
    ProgramSettings ajustes;
    // Nothing selected is stored as the index -1, which selects nothing at the next start.
    ajustes.PuertoSerie = static_cast<std::uint32_t>(indice);
    ajustes.DirectorioGrabar = VP.DirectorioGrabar();
    ajustes.TipoInstrumento = TipoInstrumento;
    WriteProgramSettings(ajustes);

    // The main window comes back once the port is closed, so that nothing opens it meanwhile.
    const bool cierreDiferido = ComPort.IsOpen();
    // With the port still open, its close waits EsperaCierrePuerto and RelojCierre re-enables the
    // main window. Otherwise the window is enabled at the end of this method.
    if (cierreDiferido) {
        ComPort.Purge();
        RelojCierre->start(EsperaCierrePuerto);
    }
    // A complete image is never thrown away, whatever became of the end question.
    if (EntregaPendiente && Actual) {
        Protocolo* p = Actual;
        EntregaPendiente = false;
        RetiraProtocolo();
        EntregaDatos(*p);
    }
    // Retires whatever is still current; with nothing current it only raises Generacion and stops
    // the timers.
    RetiraProtocolo();
    OcultaPregunta();
    OcultaAreas();
    if (QWidget* vp = VP.Ventana(); vp != nullptr && !cierreDiferido) vp->setEnabled(true);
}

// ---- handheld analysers -------------------------------------------------------------------

void TDialDescarga::IntentaG6x(std::function<void()> siFalla) {
    // siFalla runs when the disconnect export is missing, when the initialisation cannot start or
    // fails, or when the connection or the download start fails.
    Cancelar->hide();
    auto* desconecta = ExportG6x<decltype(ZavikG6x_Disconnect)>("ZavikG6x_Disconnect");
    // Without the disconnect export the library is not tried at all.
    if (!desconecta) {
        Aviso(Cadena("CadenaUnableToDisconnect", "Unable to get address for ZavikG6x_Disconnect function"));
        return siFalla();
    }
    // The library opens the port itself.
    CierraPuerto();
    IdentG6x.clear();
    FallaG6x = std::move(siFalla);
    // A start that fails goes straight to the failure path with code −1.
    if (!IniciaG6x()) TrasIniciarG6x(-1);
}

// Starts the initialisation on its worker; false when it cannot start.
bool TDialDescarga::IniciaG6x() {
    if (!VP.NombresPuertos()) VP.RecargaPuertosSerie();
    const QStringList* nombres = VP.NombresPuertos();
    const int indice = VP.SelectorPuertos()->currentIndex();
    // With no selection the port is unknown, and the caller falls back with −1.
    if (!nombres || indice < 0 || indice >= nombres->size()) return false;
    auto* inicia = ExportG6x<ThreadIniciaG6x::InitCommunication>("ZavikG6x_InitCommunication");
    if (!inicia) {
        Aviso(Cadena("CadenaUnableAddressInit", "DLL: unable to get address for InitCommunication"));
        return false;
    }
    // A busy cursor shows until SondeaInicioG6x finds the worker done.
    RelojArena = std::make_unique<BusyCursor>();
    Inicio = std::make_unique<ThreadIniciaG6x>(inicia, nombres->at(indice).toLocal8Bit().toStdString(), 57600);
    RelojInicioG6x->start(IntervaloSondeoInicioG6x);
    return true;
}

void TDialDescarga::SondeaInicioG6x() {
    // Polled on a timer. The code and the identity are read only after Terminado, and the reset
    // then joins the worker.
    if (!Inicio || !Inicio->Terminado()) return;
    RelojInicioG6x->stop();
    const std::int32_t codigo = Inicio->Codigo();
    IdentG6x = QString::fromLatin1(Inicio->Identidad());
    Inicio.reset();
    RelojArena.reset();
    TrasIniciarG6x(codigo);
}

// The rest of the handheld path once the initialisation has answered (codigo 0: initialised).
void TDialDescarga::TrasIniciarG6x(std::int32_t codigo) {
    // Taken out first, so the fallback runs at most once.
    auto siFalla = std::move(FallaG6x);
    FallaG6x = nullptr;
    if (codigo != 0) {
        DesconectaG6x();
        if (siFalla) siFalla();
        return;
    }
    Mensa->setText(IdentG6x);
    // The identity is split at ';': the first field is the model and the second the firmware.
    VP.SetModelo(IdentG6x.section(';', 0, 0));
    VP.SetFirmware(IdentG6x.section(';', 1, 1));
    // A failed connection or download start disconnects and runs the fallback.
    if (!ConectaG6x() || !DescargaDatosG6x()) {
        DesconectaG6x();
        if (siFalla) siFalla();
    }
}

bool TDialDescarga::ConectaG6x() {
    auto* conecta = ExportG6x<decltype(ZavikG6x_Connect)>("ZavikG6x_Connect");
    if (!conecta) {
        Aviso(Cadena("CadenaUnableAdressDll", "Unable to get address for functions from dll"));
        ErrorMostrado = true;
        return false;
    }
    const int indice = VP.SelectorPuertos()->currentIndex();
    const std::int32_t codigo = conecta(VP.NombresPuertos()->at(indice).toLocal8Bit().constData(), 57600, 0);
    // A nonzero code shows the library's text and sets ErrorMostrado, so no second message
    // follows.
    if (codigo == 0) return true;
    Aviso(TextoErrorG6x(codigo));
    ErrorMostrado = true;
    return false;
}

bool TDialDescarga::DescargaDatosG6x() {
    G6xDescargaFunciones funciones;
    funciones.getLogStore = ExportG6x<G6xDescargaFunciones::GetLogStore>("ZavikG6x_GetLogStore");
    funciones.queryAvailableBMPInfo =
        ExportG6x<G6xDescargaFunciones::QueryAvailableBMPInfo>("ZavikG6x_QueryAvailableBMPInfo");
    funciones.queryAllBMP = ExportG6x<G6xDescargaFunciones::QueryAllBMP>("ZavikG6x_QueryAllBMP");
    // The two progress counters and the two screen exports are required here. A missing log-store
    // export is reported later by the worker as kErrorExportG6x.
    if (!ExportG6x<decltype(ZavikG6x_QueryStoreSize)>("ZavikG6x_QueryStoreSize") ||
        !ExportG6x<decltype(ZavikG6x_QueryBytesReceived)>("ZavikG6x_QueryBytesReceived") ||
        !funciones.queryAllBMP || !funciones.queryAvailableBMPInfo) {
        Aviso(Cadena("CadenaUnableAdressDll", "Unable to get address for functions from dll"));
        return false;
    }
    const QString carpeta = CarpetaDescargaG6x();
    // A folder that cannot be created is reported as the library's no-write-access error.
    if (!QDir().mkpath(carpeta)) {
        Aviso(TextoErrorG6x(ZAVIK_G6X_NO_WRITE_ACCESS));
        ErrorMostrado = true;
        return false;
    }
    // The library refuses to overwrite a file: the files of an earlier download go first.
    for (const std::string& nombre : FicherosDescargaG6x()) QFile::remove(carpeta + "/" + QString::fromStdString(nombre));
    // The folder is passed in the file system's encoding of its name.
    Hilo = std::make_unique<ThreadDownload>(funciones, QFile::encodeName(carpeta).toStdString());
    RelojG6x->start(IntervaloSondeoG6x);
    return true;
}

void TDialDescarga::SondeaG6x() {
    if (!Hilo) return RelojG6x->stop();
    auto* recibidos = ExportG6x<decltype(ZavikG6x_QueryBytesReceived)>("ZavikG6x_QueryBytesReceived");
    auto* tamano = ExportG6x<decltype(ZavikG6x_QueryStoreSize)>("ZavikG6x_QueryStoreSize");
    // While the worker runs, each tick moves the bar from the library's two counters.
    if (recibidos && tamano) BarraDescarga->setValue(PorcentajeG6x(recibidos(), tamano()));
    if (!Hilo->Terminado()) return;
    RelojG6x->stop();
    TerminaG6x();
}

void TDialDescarga::TerminaG6x() {
    Hilo->Espera();
    const std::int32_t codigo = Hilo->CodigoError();
    const std::int32_t codigoPantallas = Hilo->CodigoPantallas();
    Hilo.reset();
    IdentG6x.clear();
    Mensa->setText(IdentG6x);
    const QString carpeta = CarpetaDescargaG6x();
    // A failed log store shows its text, closes and disconnects; nothing is handed over.
    if (codigo != 0) {
        Aviso(TextoErrorG6x(codigo));
        ErrorMostrado = true;
        close();
        DesconectaG6x();
        return;
    }
    // Set before close, so FormClose stores "G6x" in the settings.
    TipoInstrumento = "G6x";
    close();
    VP.EntregaDescargaG6x(carpeta + "/" + kAlmacenG6x, carpeta + "/" + kPantallaG6x);
    DesconectaG6x();
    // The screens' failure is only a warning once the log store has been handed over.
    if (codigoPantallas != 0) {
        MessageRequest aviso;
        aviso.icono = MessageIcon::Warning;
        aviso.texto = Traduce("Screens: ") + TextoErrorG6x(codigoPantallas);
        ShowMessage(this, aviso);
    }
}

void TDialDescarga::DesconectaG6x() {
    if (auto* desconecta = ExportG6x<decltype(ZavikG6x_Disconnect)>("ZavikG6x_Disconnect")) desconecta();
}
