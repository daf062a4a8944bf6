#pragma once
// The Summary sheet of a data window: where and for whom the recording was made, the user's
// notes, the instrument, its set-up and the counts of the main kinds of records. The texts are
// composed first in a hidden store of cells (`RejillaSumario`, which the printed report also
// reads) and copied from there into the visible grids.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

#include "Configuration.h"
#include "FormatSettings.h"
#include "RecordingView.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace lumetra {

// The texts the summary takes from the main window's string table (defaults: the English ones).
struct TextosSumario {
    QStringList Cabeceras{"First recording",
                          "Last recording",
                          "Recording interval",
                          "Number of RMS recordings",
                          "Number of DC recordings",
                          "Number of frequency recordings",
                          "Number of harmonic recordings",
                          "Number of dips",
                          "Number of swells",
                          "Number of interruptions",
                          "Number of recorded transients",
                          "Number of voltage profiles",
                          "Number of active energy recordings",
                          "Number of reactive energy recordings",
                          "Number of rapid voltage changes"};
    std::array<QString, 10> Conexiones{"Wye mode",
                                       "2-element delta mode",
                                       "Single phase with neutral mode",
                                       "Split phase mode",
                                       "3-element delta mode",
                                       "Single phase without neutral mode",
                                       "Wye without neutral mode",
                                       "Delta high leg mode",
                                       "Delta open leg mode",
                                       "Wye 2 1/2 element mode"};
    QString IntervWithMeas = "Number of intervals without measurements";
    QString LUVersion = "Lumetra Version";
    QString ModelNumber = "Model number";
    QString SerialNumber = "Serial number";
    QString FWRevision = "Firmware revision";
    QString MeasurementTopo = "Measurement topology";
    QString NA = "N/A";
    QString DipThreshold = "Dip threshold";
    QString SwellThreshold = "Swell threshold";
    QString TransientsDisabled = "Transients Recording Disabled";
    QString TransientSensit = "Transient Sensitivity";
};

// The hidden store of summary texts: 10 columns, 50 rows.
class TablaSumario {
public:
    static constexpr int kColumnas = 10;
    static constexpr int kFilas = 50;
    QString& operator()(int columna, int fila) { return celdas_[columna][fila]; }
    const QString& operator()(int columna, int fila) const { return celdas_[columna][fila]; }

private:
    std::array<std::array<QString, kFilas>, kColumnas> celdas_;
};

// What the summary is made of besides the texts.
struct DatosSumario {
    Configuration cfg;
    ContadoresRegistros contadores;
    bool hayRegistros = false;
    TDateTime primero = 0;  // time of the first record
    TDateTime ultimo = 0;   // time of the last record
    int Version = 0;        // the main window's identity
    QString Modelo, NumeroSerie, Firmware;
};

// The model text of an instrument letter ("" for a letter without one).
QString TextoModelo(char tipo);
// "2.9 beta 20" for 2920, "2.9" for 2900.
QString TextoVersion(int version);
// An integration period in the user's units, in English "0h 10m 0s 0ms"; "" for a period that is
// no time.
QString TextoIntervalo(TDateTime periodo, const FormatSettings& formatos = FormatSettings{});
// The RQM620 transient sensitivity of a threshold code ("10V" for 184); "" for a code without one.
QString TextoSensibilidad(int codigo);

// Where a KORVAT/H recording's channel settings stand in the hidden store: channel 1 in column
// kColumnaCanalesKorvat, channel 2 in the next, rows 0-4 (state, dip, swell, threshold,
// interruptions). They have columns of their own, so that they overwrite neither the model and
// wiring texts of column 2 nor the labels of column 3 that other readers take.
inline constexpr int kColumnaCanalesKorvat = 5;
inline constexpr int kFilasCanalesKorvat = 5;

// Fills the hidden store as the Summary does, with the program's format settings; returns false
// (only the model cell written) when the recording has no records.
bool RellenaCeldasSumario(const DatosSumario& datos, const TextosSumario& textos, TablaSumario& tabla,
                          const FormatSettings& formatos = FormatSettings{});

// The Summary sheet.
class HojaSumario : public QWidget {
    Q_OBJECT
public:
    explicit HojaSumario(QWidget* parent = nullptr);

    QGroupBox* GBGeneralInfo = nullptr;
    QLabel *Lugar = nullptr, *EtiquetaCliente = nullptr, *Notas = nullptr;
    QLineEdit *LugarMedida = nullptr, *Cliente = nullptr;
    QPlainTextEdit* MemoNotas = nullptr;
    QGroupBox* GBInstInfo = nullptr;
    QTableWidget* RejillaInstInfo = nullptr;
    QGroupBox* GBFileSummary = nullptr;
    QTableWidget* RejillaFileSumm = nullptr;
    QGroupBox* GBSetupM620 = nullptr;
    QTableWidget* RejillaM620 = nullptr;
    QGroupBox* GBSetupKorvat = nullptr;      // the channel settings of a KORVAT/H recording
    QTableWidget* RejillaKorvat = nullptr;
    TablaSumario RejillaSumario;

    // Fills the sheet from the recording, with the program's format settings.
    void RellenaSumario(const DatosSumario& datos, const TextosSumario& textos,
                        const FormatSettings& formatos = FormatSettings{});

    // The text of a visible grid's cell.
    static QString Celda(const QTableWidget* rejilla, int columna, int fila);
};

}  // namespace lumetra
