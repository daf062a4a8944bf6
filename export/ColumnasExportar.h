#pragma once
// The columns of the text export: what each of the 51 boxes of the export dialog stands for
// (record kind, channels, chart panel whose channel flags choose the columns, header family and
// title), the captions the titles are made of, and the header line.

#include <array>
#include <bitset>
#include <string>

#include "Configuration.h"
#include "FormatSettings.h"
#include "RecordingView.h"
#include "Records.h"

namespace lumetra::exportar {

inline constexpr int kNumCajas = 51;
inline constexpr int kCajaEventos = 50;
using Marcadas = std::bitset<kNumCajas>;

// The captions of the main window's string table that the export writes, with their English
// texts; the program fills them from the (translated) labels. UTF-8.
struct TextosExportar {
    std::string CadenaDate = "Date", CadenaTime = "Time";
    std::string CadenaMin = "Min", CadenaAvg = "Avg", CadenaMax = "Max";
    std::string CadenaTension = "Voltage", CadenaCorriente = "Current", CadenaMedioCiclo = "Half Cycle";
    std::string CadenaTensionPico = "Peak Voltage", CadenaCorrientePico = "Peak Current";
    std::string CadenaDC = "DC", CadenaFundamental = "Fundamental", CadenaFactorCresta = "CF";
    std::string CadenaFrecuencia = "Frequency", CadenaDesequilibrio = "Unbalance";
    std::string CadenaVn = "Vn", CadenaAn = "An", CadenaVpos = "Vpos", CadenaVneg = "Vneg", CadenaVzero = "Vzero";
    std::string CadenaApos = "Apos", CadenaAneg = "Aneg", CadenaAzero = "Azero";
    std::string CadenaPActiva = "Active Power", CadenaPReactiva = "Reactive Power";
    std::string CadenaSPower = "Apparent Power", CadenaDPotencia = "Distortion Power", CadenaFPotencia = "Power Factor";
    std::string CadenaPst = "Pst", CadenaPlt = "Plt", CadenaPst1min = "Pst1min", CadenaPF5 = "PF5";
    std::string CadenaEActiva = "Active Energy", CadenaEAparente = "Apparent Energy", CadenaEReactiva = "Reactive Energy";
    std::string CadenaArmonicoTension = "Volts Harmonics", CadenaArmonicoCorriente = "Amps Harmonics";
    std::string CadenaArmonicoPotencia = "Power Harmonics";
    std::string CadenaKFactorA = "K-Factor A", CadenaKFactorW = "K-Factor W";
    std::string CadenaFaseArmV = "Voltage Harmonic Phase Angle", CadenaFaseArmA = "Current Harmonic Phase Angle";
    std::string LabelFaseArmW = "Power Harmonic Phase Angle";
    std::string CadenaSignaling = "M Signaling", Cadena1V3s = "1V3s", Cadena2V3s = "2V3s";
    std::string CadenaMains1 = "1%", CadenaMains2 = "2%";
    std::string CadenaType = "Type", CadenaDuration = "Duration";
    std::string CadenaDip = "Dip", CadenaLowCurrent = "Low Current", CadenaSwell = "Swell";
    std::string CadenaHighCurrent = "High Current", CadenaInterruption = "Interruption";
    std::string CadenaRapidVoltageChange = "Rapid Voltage Change", CadenaTransient = "Transient";
    std::string CadenaNoMeasurements = "No Measurements";
    std::array<std::string, 5> FasesEuro{"L1", "L2", "L3", "N", "Total"};
    std::array<std::string, 5> FasesUS{"A", "B", "C", "N", "Total"};
    std::array<std::string, 5> FasesEuroDelta{"L12", "L23", "L31", "N", "Total"};
    std::array<std::string, 5> FasesUSDelta{"A-B", "B-C", "C-A", "N", "Total"};
    // Whole titles of boxes where the program has them (a translation of the joined English title
    // that reads as the box); an empty one is joined from the captions above.
    std::array<std::string, kNumCajas> TitulosEnteros{};
};

// Everything an export reads besides the records: the checked boxes, the recording's set-up
// (instrument letter, wiring, phase naming), the channels with data on each chart panel, the
// channels with events, the captions and the number and date formats.
struct Exportacion {
    Marcadas marcadas;
    Configuration cfg;
    std::array<FlagsCanal, kNumPaneles> paneles{};
    FlagsCanal eventosCanales{};
    TextosExportar textos;
    FormatSettings formatos;
};

// How a box titles its columns.
enum class Familia {
    Triple,      // per channel: title phase Min, Avg, Max
    Canales,     // per channel (and per harmonic order): title phase
    Fija,        // no channels: title Min, Avg, Max
    Potencia,    // as Triple over channels 0-3, channel 3 named "Total"
    Trifasica,   // as Triple over channels 0-2
    Eventos,     // Type, Duration, a phase per voltage channel with events
};

// Which harmonic orders a spectrum box covers.
enum class Ordenes { Ninguna, Armonicos, Potencia };

struct CajaExportar {
    char clase;      // record kind
    int canal0;      // first channel
    int numCanales;  // channels canal0 .. canal0 + numCanales - 1
    int panel;       // chart panel whose channel flags choose the columns; -1: the channels are fixed
    Familia familia;
    Ordenes ordenes;
};

const CajaExportar& Caja(int caja);

// The harmonic orders of a spectrum box, first .. last + 1. Volts and amps harmonics run 2 to 50,
// or 0 to 40 on a Q58 recording with box 38 or 39 checked; power harmonics start at 0.
struct RangoOrdenes {
    int primero = 0;
    int fin = 0;
};
RangoOrdenes OrdenesCaja(int caja, char tipo, const Marcadas& marcadas);

// The channels that get columns in box `caja`: the flagged ones of its range on its panel.
FlagsCanal CanalesCaja(int caja, const Exportacion& e);
// The cells one record (one harmonic order for spectrum boxes) gives box `caja`.
int CeldasPorBloque(int caja, const Exportacion& e);

// The boxes of the unbalance ratios and the sequence components, first .. last + 1: their titles
// join "Unbalance", a blank and the component ("Unbalance Vpos").
inline constexpr int kPrimeraCajaDesequilibrio = 13, kFinCajasDesequilibrio = 21;

// The name part of the titles of box `caja`: its whole title in `textos` when there is one, else
// the one joined from the captions.
std::string TituloCaja(int caja, const TextosExportar& textos);
// The name part joined from the captions, whatever whole title `textos` holds.
std::string TituloCajaUnido(int caja, const TextosExportar& textos);
// The phase name of channel `canal` for the recording's wiring and naming; with `monofasico` an
// RQM620 recording names channel 1 "N".
std::string NombreFase(const Exportacion& e, int canal, bool monofasico = false);

// The header writers of each family; every title ends with a tab, texts are written verbatim.
void EscribeCabeceraMinMedMax(std::string& out, const Exportacion& e, const std::string& titulo, const FlagsCanal& canales);
void EscribeCabeceraCanales(std::string& out, const Exportacion& e, const std::string& titulo, const FlagsCanal& canales);
void EscribeCabeceraFrecuencia(std::string& out, const Exportacion& e, const std::string& titulo);
void EscribeCabeceraPotencia(std::string& out, const Exportacion& e, const std::string& titulo, const FlagsCanal& canales);
void EscribeCabeceraCosPhi(std::string& out, const Exportacion& e, const std::string& titulo, const FlagsCanal& canales);
void EscribeCabeceraEventos(std::string& out, const Exportacion& e);

// The header line: Date, Time, then the titles of every checked box; it ends with CR LF only when
// the Events box is checked.
void EscribeCabecera(std::string& out, const Exportacion& e);

}  // namespace lumetra::exportar
