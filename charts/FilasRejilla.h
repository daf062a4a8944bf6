#pragma once
// The rows of the spreadsheet page: what each record kind writes into the grid's eighteen
// columns, the duration texts of the events, the column headers by wiring and phase naming, and
// the fill of one screenful of rows from a record index. Free of widgets; texts are UTF-8.
//
// Columns: 0 the time, 1 the function label, 2 the duration, then five groups g (0-2 the phases,
// 3 the neutral, 4 the total) with their minimum in column 3 + 3g, mean in 4 + 3g and maximum in
// 5 + 3g.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Configuration.h"
#include "FormatSettings.h"
#include "RecordingView.h"
#include "Records.h"

namespace lumetra::charts {

inline constexpr int kColumnasRejilla = 18;
inline constexpr int kGruposRejilla = 5;
using FilaRejilla = std::array<std::string, kColumnasRejilla>;

// The unbalance and sequence kinds: 'U' and 'x' the negative-sequence ratios, then the positive,
// negative and zero sequence of the voltages and of the currents.
inline constexpr std::string_view kClasesDesequilibrio = "UxYZXyz9";

// The captions the rows are labelled with: the main window's string table, and the Power page's
// Power Factor and DPF boxes for the power factor rows.
struct TextosFilas {
    std::string Tension = "Voltage", Corriente = "Current";
    std::string TensionHalf = "Half Cycle Voltage", CorrienteHalf = "Half Cycle Current";
    std::string TensionPico = "Peak Voltage", CorrientePico = "Peak Current";
    std::string TensionFundam = "Fundamental Voltage", CorrienteFundam = "Fundamental Current";
    std::string CrestFactor = "Crest Factor";
    std::string TensionDC = "DC Voltage", CorrienteDC = "DC Current";
    std::string PActiva = "Active Power", PReactiva = "Reactive Power", SPower = "Apparent Power";
    std::string DPotencia = "Distortion Power";
    std::string EActiva = "Active Energy", EReactiva = "Reactive Energy", EAparente = "Apparent Energy";
    std::string FactorPotencia = "Power Factor", DFactorPotencia = "DPF", CosPhi = "Cos Phi";
    std::string Signaling = "M Signaling";
    std::string Mains1V = "1V3s", Mains2V = "2V3s", Mains1 = "1%", Mains2 = "2%";
    std::string KFactorA = "K-Factor A", KFactorW = "K-Factor W";
    std::string PowHarmPhase = "Power Harm Phase Angle";
    std::string Pst = "Pst", Plt = "Plt", Pst1min = "Pst1min", PF5 = "PF5";
    std::string Frecuencia = "Frequency", Desequilibrio = "Unbalance";
    std::string Vn = "Vn", An = "An", Vpos = "Vpos", Vneg = "Vneg", Vzero = "Vzero";
    std::string Apos = "Apos", Aneg = "Aneg", Azero = "Azero";
    // The whole labels of the unbalance and sequence rows, in the order of kClasesDesequilibrio,
    // where the program has them (a translation of the joined English that reads as the page's
    // check box); an empty one is Desequilibrio, a blank and the kind's caption.
    std::array<std::string, kClasesDesequilibrio.size()> EtiquetasDesequilibrio{};
    std::string Dip = "Dip", Swell = "Swell", RapidVoltageChange = "Rapid Voltage Change";
    std::string LowCurrent = "Low Current", HighCurrent = "High Current";  // dips and swells of the currents
    std::string Interruption = "Interruption", NoMeasurements = "No Measurements", Transient = "Transient";
};

// What the rows read besides the record: the instrument letter, the unit exponents of the
// Voltage and Amps panel (rows 0 normal, 1 peak, 2 half cycle, 4 fundamental) and of the Power
// panel (row 0), the charts with data that a transient is shown for, the separators and captions.
struct ContextoFilas {
    char tipo = '?';
    std::array<std::array<int, kNumCanales>, EstadoPanel::kFilasExponente> exponentesTension{};
    std::array<int, kNumCanales> exponentesPotencia{};
    FlagsCanal transitorioConDatos{};  // chart c has data on the Voltage and Amps, Power, Flicker or THD panel
    FormatSettings formatos{};
    TextosFilas textos{};
};

// v / 10^e as "0.###", then the prefix of e and the unit: the scaled value of a spreadsheet cell.
std::string TextoEscalado(double v, int e, const std::string& unidad, const FormatSettings& formatos);

// The label of an unbalance or sequence kind joined from its captions: Desequilibrio, a blank and
// the kind's caption ("Unbalance Vpos"); nothing for any other kind.
std::optional<std::string> EtiquetaDesequilibrioUnida(const TextosFilas& textos, char clase);
// The label the rows of such a kind read: its whole label in `textos` when there is one, else the
// joined one; nothing for any other kind.
std::optional<std::string> EtiquetaDesequilibrio(const TextosFilas& textos, char clase);

// The context of a presented recording (texts and separators are left as given in `base`).
ContextoFilas ContextoFilasDe(const VistaRegistro& vista, const Configuration& cfg, ContextoFilas base = {});

// What one record writes into the grid.
struct FilasRegistro {
    bool saltada = false;  // spectra, pictures, profiles: no row, and none of the visible rows is used
    int numero = 0;        // rows filled: 0, 1 or 2 (the two-row kinds)
    std::array<FilaRejilla, 2> filas;  // column 0 (the time) is left empty
};
FilasRegistro FilasDeRegistro(const BaseEvent& registro, const ContextoFilas& ctx);

// Durations of events, a span in days. A: dips and swells; B: interruptions (days, hours, minutes
// and seconds from one day up, else A); C: gaps without measurements. The span is rounded to the
// millisecond before it is split, so 0.9996 s is 1 s. A negative span is written as its size
// after a minus sign; a span that is not a number as "NAN", "INF" or "-INF".
enum class FormaDuracion { A, B, C };
std::string TextoDuracion(TDateTime duracion, FormaDuracion forma);

// The time column: the short date, the long time, a blank, the milliseconds and "ms".
std::string TextoTiempoRejilla(TDateTime t, const FormatSettings& formatos);

// One screenful: the rows from the record at `posicion` on, until `visibles` rows are used, in
// grid order with their time column. Rows of a record with two rows may go beyond `visibles`.
// `leidos` counts the records read.
struct LlenadoRejilla {
    std::vector<FilaRejilla> filas;
    int leidos = 0;
};
LlenadoRejilla LlenaRejilla(const ListaRegistros& registros, int posicion, int visibles, const ContextoFilas& ctx);

// The last scroll position: the first record from which one screenful takes in every later
// record and shows all their rows within `visibles` rows, counted as LlenaRejilla counts them
// (records with two rows take two). 0 when the whole list fits.
int UltimaPosicionRejilla(const ListaRegistros& registros, int visibles, const ContextoFilas& ctx);

// Which of the main window's phase-name memos names the column groups.
enum class MemoFases { Euro, US, EuroDelta, USDelta };
MemoFases MemoFasesDe(const Configuration& cfg);

// The header row: `cabeceras` for columns 0-2, then per group its phase name, a blank and the
// caption of the minimum, mean or maximum.
FilaRejilla CabecerasColumnas(const std::array<std::string, 3>& cabeceras,
                              const std::array<std::string, kGruposRejilla>& fases, const std::string& min,
                              const std::string& avg, const std::string& max);

// The column groups whose boxes are unchecked and disabled for good by the wiring and the
// instrument letter; the neutral box is checked and enabled for RQM620 recordings.
struct GruposRejilla {
    std::array<bool, kGruposRejilla> desactivado{};
    bool neutroForzado = false;
};
GruposRejilla GruposDesactivados(const Configuration& cfg);

// The first and last column of group `g`.
inline int PrimeraColumnaGrupo(int g) { return 3 + 3 * g; }

}  // namespace lumetra::charts
