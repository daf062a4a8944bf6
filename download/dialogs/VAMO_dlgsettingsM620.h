#pragma once
// The modeless "Zavik RQM620 Settings" dialog, shown by the main window's Settings button: it
// reads the recorder's settings over its own port and protocol when shown, applies changed
// settings as single up and down steps, and erases the recorded data. A recorder that never
// answers the firmware question is taken as an older one (mode 2) after three time-outs of one
// read. Every wait is a timer step; nothing sleeps.

#include <QDialog>
#include <QString>

#include <cstdint>

#include "ComPort.h"
#include "MainWindowLink.h"
#include "ProtocoloM620.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

class TDlgSettingsM620;
// The one RQM620 settings dialog of the program (null before it is built).
extern TDlgSettingsM620* DlgSettingsM620;

namespace lumetra {
// The recorder's transient sensitivity code for 2 to 20 V; -1 for other volts.
int CodigoTransitorio(int voltios);
// The volts of a transient code of the table; -1 for any other code.
int VoltiosTransitorio(int codigo);
// Typical continuous recording at an interval of `segundos`: days, hours and minutes.
struct DuracionTipica {
    long long dias = 0, horas = 0, minutos = 0;
};
DuracionTipica DuracionRegistro(int segundos);
}  // namespace lumetra

class TDlgSettingsM620 : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSettingsM620(lumetra::MainWindowLink& vp, QWidget* parent = nullptr);
    ~TDlgSettingsM620() override;

    void FormCreate();

    // The wait before the port closes (ms); tests may shorten it.
    int EsperaCierrePuerto = 1000;

    // Fields, as read from the recorder and as chosen.
    std::uint32_t MemoriaUsada = 0;
    float PorcentajeMemoria = 0;
    std::int32_t MinutosLeidos = 0, SegundosLeidos = 0, DipLeido = 0, PicoLeido = 0, TransitorioLeido = 0;
    std::int32_t PasosMinutos = 0, PasosSegundos = 0, PasosDip = 0, PasosPico = 0, PasosTransitorio = 0;
    ProtocoloM620 Protocolo;
    std::int32_t MinutosNuevos = 0, SegundosNuevos = 0;
    bool MemoriaBorrada = false;
    bool IntervaloCambiado = false;
    bool CircularCambiado = false;
    bool CircularLeido = false;
    // 0: port not opened when shown; 1: current firmware; 2: older firmware.
    std::uint32_t ModoFirmware = 0;
    // Reply time-outs of the current read in mode 1.
    int TiemposAgotados = 0;

    lumetra::ComPort& Puerto() { return ComPort; }

    QGroupBox* GroupBoxSettings = nullptr;
    QLabel *LabelMemoria = nullptr, *LabelMemoriaUsada = nullptr, *LabelInterval = nullptr,
           *LabelTypicalMeasurements = nullptr, *LabelTimeTypical = nullptr, *LabelDipLevel = nullptr,
           *LabelVoltiosDip = nullptr, *LabelSwellLevel = nullptr, *LabelVoltiosSwell = nullptr,
           *LabelTransients = nullptr, *LabelPorcenTransient = nullptr, *CadenaRecordingText = nullptr;
    QComboBox* BoxRecordingInterval = nullptr;
    QCheckBox *CheckBoxCircular = nullptr, *CheckBoxTransient = nullptr;
    QLineEdit *EditDipLevel = nullptr, *EditSwellLevel = nullptr, *EditTransient = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton *ButtonAceptarSettings = nullptr, *ButtonLeerSettings = nullptr, *ButtonBorrarMemoria = nullptr,
                *ButtonCancelar = nullptr;
    QStatusBar* StatusBarM620 = nullptr;
    QProgressBar* BarraProgreso = nullptr;
    QTimer* RelojRespuesta = nullptr;
    // Hidden labels whose captions are message texts.
    QLabel *LabelNotEnoughParameters = nullptr, *LabelDipThreshold2 = nullptr, *LabelSwellThreshold2 = nullptr,
           *LabelSwellGreaterDip = nullptr, *LabelTransientSensit2 = nullptr, *LabelEraseMemory = nullptr,
           *LabelForzarBorrado = nullptr, *Label0 = nullptr, *Label1 = nullptr, *Label2 = nullptr;

    void ButtonLeerSettingsClick();
    void ButtonAceptarSettingsClick();
    void ButtonBorrarMemoriaClick();
    void ClickBotonCancelar();

public:
    // Escape and the close box both end here, so the form always closes through FormClose.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreaControles();
    void ColocaControles();
    // After the translation: room for the longest typical duration, and the dialog as large as
    // its translated captions need.
    void AjustaTamano();
    void FormShow();
    void FormClose();
    bool AbrePuerto();
    void CierraPuerto();
    void Conecta();
    void Ocupado();
    void Listo();
    void Estado(const QString& texto);
    QString TextoPrincipal(const char* nombre, const char* ingles) const;
    void Avanza();
    void ComPortRxChar();
    // The port went away (the port layer has closed it): the running sequence ends.
    void ComPortError(const QString& texto);
    // Nothing of the running sequence goes on: timers stopped, callbacks dropped.
    void DetieneSecuencia();
    void RelojRespuestaTimer();
    void BoxRecordingIntervalChange();
    void CheckBoxTransientClick();
    void ReglaIntervalo(int segundos);
    int SegundosIntervalo() const;
    void SeleccionaIntervalo(const char* item, int segundos);

    // Read sequence.
    void PasoVersion();
    void PasoMinutos(std::int32_t m);
    void PasoSegundos(std::int32_t s);
    void PasoMemoria(std::int32_t usada, bool marca);
    void PasoDip(std::int32_t v);
    void PasoPico(std::int32_t v);
    void PasoTransitorio(std::int32_t codigo);
    void LeeDesdeMinutos();
    // Apply sequence.
    void SiguientePaso();
    void FinAplicar();

    lumetra::MainWindowLink& VP;
    lumetra::ComPort ComPort;
    QTimer* RelojPausa = nullptr;
    QTimer* RelojCierre = nullptr;
    bool ocupado_ = false;
    int cantidad_ = 0;       // the quantity being applied (0 minutes ... 4 transient)
    bool circularHecho_ = false;
};
