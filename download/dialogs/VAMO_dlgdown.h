#pragma once
// The "Download" dialog. At start-up it reads the three download settings (creating the key with
// the defaults when it is missing), selects the stored port in the main window's selector, builds
// its identification and modem protocols and loads the handheld-analyser library from the
// program's folder. A download chooses its link by the text under which the selector shows the
// port, opens the port, identifies the instrument, runs the protocol of the identified letter (or
// the handheld-analyser library on a worker thread) and hands the result to the main window.
// Whenever it closes it stores the three settings again, closes the port and releases the
// download protocol.
//
// Every wait is a timer step on the GUI thread; nothing sleeps and no nested event loop runs.
// A protocol object is never deleted from inside its own callbacks: it is retired and deleted
// from the event loop.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "BusyCursor.h"
#include "ComPort.h"
#include "DynamicLibrary.h"
#include "MainWindowLink.h"
#include "ProtocoloIdent.h"
#include "ProtocoloM620.h"
#include "ProtocoloMODEM.h"
#include "ThreadDownload.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

class TDialDescarga;
// The one download dialog of the program (null before it is built).
extern TDialDescarga* DialDescarga;

namespace lumetra {
// The folder of the handheld downloads: $XDG_CACHE_HOME/ZAVIK/Lumetra (~/.cache when unset).
QString CarpetaDescargaG6x();
// Days, whole seconds: the milliseconds of a clock offset dropped toward zero.
double DesfaseSinMilisegundos(double dias);
// The text of a handheld-library error code.
QString TextoErrorG6x(int codigo);
}  // namespace lumetra

class TDialDescarga : public QDialog {
    Q_OBJECT
public:
    explicit TDialDescarga(lumetra::MainWindowLink& vp, QWidget* parent = nullptr);
    ~TDialDescarga() override;

    void FormCreate();
    // Empties the handheld identification and chooses the link (the Download command).
    void IdentificaEquipo();

    // Waits (ms) that the dialog takes as timer steps; tests may shorten them.
    int EsperaIdentificado = 200;
    int EsperaCierrePuerto = 500;
    int IntervaloSondeoG6x = 500;
    // How often the dialog looks whether the handheld library's initialisation has answered.
    int IntervaloSondeoInicioG6x = 20;

    // The dormant modem link and the identification, members for the dialog's whole life.
    ProtocoloMODEM Modem;
    ProtocoloIdent Ident;
    // The last instrument type ("M620", "Zavik Q58", "M640", "M640USB" or "G6x").
    QString TipoInstrumento;
    bool ErrorMostrado = false;
    // The handheld-analyser library, null when it could not be loaded.
    std::unique_ptr<lumetra::DynamicLibrary> LibreriaG6x;
    // Identification reply of a handheld analyser.
    QString IdentG6x;

    // The current protocol: &Ident while identifying, the download protocol afterwards, or null.
    Protocolo* ProtocoloActual() const { return Actual; }
    lumetra::ComPort& Puerto() { return ComPort; }
    // True while a handheld-analyser worker (initialisation or transfer) runs.
    bool DescargandoG6x() const { return Hilo != nullptr || Inicio != nullptr; }

    QProgressBar* BarraDescarga = nullptr;
    QLabel* Mensa = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel *Velocidad = nullptr, *EtiquetaPa = nullptr, *EtiquetaErrores = nullptr, *EtiquetaMe = nullptr,
           *MemoriaUsada = nullptr, *CadenaConexion = nullptr;
    QLineEdit* InicModem = nullptr;
    QLineEdit* NumeroTelefono = nullptr;
    QLabel *StaticText1 = nullptr, *StaticText2 = nullptr;
    QPushButton *Button4 = nullptr, *MediryBorrar = nullptr, *NoMedir = nullptr;
    QPushButton *Area1 = nullptr, *Area2 = nullptr, *Area3 = nullptr;
    QPushButton* Cancelar = nullptr;
    QTimer* RelojRespuesta = nullptr;

public:
    // Escape and the close box both end here, so the form always closes through FormClose.
    void reject() override;

    // The end question of a recorder download and the area choice of a Q58 are kept below the
    // dialog's client area, out of view, and moved into it when asked.
    void MuestraPregunta();
    void OcultaPregunta();
    void MuestraAreas(bool a1, bool a2, bool a3);
    void OcultaAreas();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreaControles();
    void HazSitioTextos();
    void FormShow();
    void FormClose();
    void LimpiaPantalla();
    QString Cadena(const char* nombre, const char* porDefecto) const;
    void Aviso(const QString& texto);

    // Link choice and port.
    void EligeEnlace();
    bool AbrePuerto(qint32 velocidad, bool handshake);
    void IdentificaSerie();
    void IdentificaM620();
    // Opens the port at the given rate and starts the identification with the given opening.
    void Identifica(qint32 velocidad, bool handshake, void (ProtocoloIdent::*comienza)());
    void ConectaM640();
    void FalloPuerto();
    void CierraPuerto();
    void DatosSerieDisponiblesComPort();
    // The port went away (the port layer has closed it): whatever runs on it ends.
    void ComPortError(const QString& texto);
    void ExcesoTiempo();

    // Protocol callbacks.
    void Conecta(Protocolo& p);
    void DescargaMensaje(const std::string& texto);
    void DescargaProgreso(const EstadisticaTransferencia& e);
    void DescargaReloj(bool encendido, int ms);
    void DescargaPausa(bool encendido, int ms);
    void DescargaEscribe(const std::string& texto);
    void DescargaIdentificado(char letra);
    void TrasIdentificar(char letra);
    void CreaProtocolo(char letra);
    // Download end, question and hand-over.
    void DescargaTerminada(char codigo);
    void MedidaReiniciada(char codigo);
    void BorradoTerminado(char codigo);
    void ReiniciaMedidaM620();
    // Sends an end command to the recorder; its answer goes to `alTerminar`, and `sinConfirmar`
    // is what the user is told when the recorder never confirms it.
    void MandaFinM620(void (ProtocoloM620::*orden)(), void (TDialDescarga::*alTerminar)(char),
                      const QString& sinConfirmar);
    void Button4Click();
    void MediryBorrarClick();
    void NoMedirClick();
    void AreaClick(int area);
    void EntregaDatos(const Protocolo& p);
    void CancelarClick();
    // The current protocol stops receiving anything; an owned one is deleted from the event loop.
    void RetiraProtocolo();

    // Handheld-analyser path.
    // Tries the handheld library; `siFalla` runs when it does not lead to a download (at once,
    // or once the initialisation on the worker has failed).
    void IntentaG6x(std::function<void()> siFalla);
    bool IniciaG6x();
    void SondeaInicioG6x();
    void TrasIniciarG6x(std::int32_t codigo);
    bool ConectaG6x();
    bool DescargaDatosG6x();
    void SondeaG6x();
    void TerminaG6x();
    void DesconectaG6x();
    template <typename F>
    F* ExportG6x(const char* nombre) const {
        return LibreriaG6x ? LibreriaG6x->ExportAs<F>(nombre) : nullptr;
    }

    class Identidad;

    lumetra::MainWindowLink& VP;
    lumetra::ComPort ComPort;
    std::unique_ptr<Identidad> IdentidadVP;
    Protocolo* Actual = nullptr;
    std::unique_ptr<Protocolo> Descarga;
    std::vector<std::unique_ptr<Protocolo>> Retirados;
    // Counts protocol ends: a time-out whose protocol ended meanwhile restarts no timer.
    unsigned Generacion = 0;
    QTimer* RelojPausa = nullptr;
    QTimer* RelojEspera = nullptr;
    std::function<void()> TrasEspera;
    QTimer* RelojCierre = nullptr;
    QTimer* RelojG6x = nullptr;
    std::unique_ptr<lumetra::ThreadDownload> Hilo;
    // The library's initialisation, on a worker under the hourglass.
    std::unique_ptr<lumetra::ThreadIniciaG6x> Inicio;
    std::unique_ptr<lumetra::BusyCursor> RelojArena;
    std::function<void()> FallaG6x;
    QTimer* RelojInicioG6x = nullptr;
    // A complete RQM620 image awaits its hand-over (the end question or an end command runs).
    bool EntregaPendiente = false;
    // What the message says when the running end command is not confirmed by the recorder.
    QString FinSinConfirmar;
};
