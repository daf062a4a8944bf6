/*
 * Builds the header line of the text export from two tables indexed by box number. kCajas gives
 * each box its record kind, channel range, chart panel and header family, and kTitulos gives the
 * captions its name is joined from. EscribeCabecera walks the checked boxes in index order. For
 * each one it takes the name from TituloCaja and the columns from CanalesCaja (filtered by the
 * panel's channel flags), then hands both to the family's writer. CeldasPorBloque counts cells
 * with the same channel flags, so the header and the data rows agree box for box.
 */
#include "ColumnasExportar.h"

#include <charconv>

namespace lumetra::exportar {
namespace {

using F = Familia;
using O = Ordenes;

// Indexed by box number, with 51 entries to match kNumCajas; the last entry is the Events box.
// Boxes 0-5 cover voltage channels 0-3 and boxes 6-11 repeat them over current channels 4-7. A
// panel of -1 means the box's channels are always written.
constexpr CajaExportar kCajas[kNumCajas] = {
    {'M', 0, 4, kPanelTension, F::Triple, O::Ninguna},         {'G', 0, 4, kPanelTension, F::Triple, O::Ninguna},
    {'Q', 0, 4, kPanelTension, F::Triple, O::Ninguna},         {'m', 0, 1, -1, F::Triple, O::Ninguna},
    {'d', 0, 4, kPanelTension, F::Triple, O::Ninguna},         {'J', 0, 4, kPanelTension, F::Triple, O::Ninguna},
    {'M', 4, 4, kPanelTension, F::Triple, O::Ninguna},         {'G', 4, 4, kPanelTension, F::Triple, O::Ninguna},
    {'Q', 4, 4, kPanelTension, F::Triple, O::Ninguna},         {'m', 4, 1, -1, F::Triple, O::Ninguna},
    {'d', 4, 4, kPanelTension, F::Triple, O::Ninguna},         {'J', 4, 4, kPanelTension, F::Triple, O::Ninguna},
    {'F', 0, 1, -1, F::Fija, O::Ninguna},                      {'U', 0, 1, -1, F::Fija, O::Ninguna},
    {'x', 0, 1, -1, F::Fija, O::Ninguna},                      {'Y', 0, 1, -1, F::Fija, O::Ninguna},
    {'Z', 0, 1, -1, F::Fija, O::Ninguna},                      {'X', 0, 1, -1, F::Fija, O::Ninguna},
    {'y', 0, 1, -1, F::Fija, O::Ninguna},                      {'z', 0, 1, -1, F::Fija, O::Ninguna},
    {'9', 0, 1, -1, F::Fija, O::Ninguna},                      {'W', 0, 4, kPanelPotencia, F::Potencia, O::Ninguna},
    {'V', 0, 4, kPanelPotencia, F::Potencia, O::Ninguna},      {'C', 0, 4, kPanelPotencia, F::Potencia, O::Ninguna},
    {'e', 0, 4, kPanelPotencia, F::Potencia, O::Ninguna},      {'1', 0, 4, kPanelPotencia, F::Potencia, O::Ninguna},
    {'2', 0, 4, kPanelPotencia, F::Potencia, O::Ninguna},      {'3', 0, 3, kPanelPotencia, F::Trifasica, O::Ninguna},
    {'K', 0, 4, kPanelFlicker, F::Canales, O::Ninguna},        {'L', 0, 4, kPanelFlicker, F::Canales, O::Ninguna},
    {'k', 0, 4, kPanelFlicker, F::Canales, O::Ninguna},        {'5', 0, 4, kPanelFlicker, F::Canales, O::Ninguna},
    {'w', 0, 4, kPanelEnergia, F::Potencia, O::Ninguna},       {'8', 0, 4, kPanelEnergia, F::Potencia, O::Ninguna},
    {'v', 0, 4, kPanelEnergia, F::Potencia, O::Ninguna},       {'H', 0, 4, kPanelDistorsion, F::Triple, O::Ninguna},
    {'H', 4, 4, kPanelDistorsion, F::Triple, O::Ninguna},      {'h', 0, 4, kPanelDistorsionW, F::Potencia, O::Ninguna},
    {'A', 0, 4, kPanelArmonicos, F::Canales, O::Armonicos},    {'A', 4, 4, kPanelArmonicos, F::Canales, O::Armonicos},
    {'a', 0, 4, kPanelArmonicosW, F::Canales, O::Potencia},    {'4', 4, 4, kPanelArmonicos, F::Triple, O::Ninguna},
    {'6', 0, 4, kPanelArmonicosW, F::Triple, O::Ninguna},      {'b', 0, 4, kPanelArmonicos, F::Canales, O::Armonicos},
    {'b', 4, 4, kPanelArmonicos, F::Canales, O::Armonicos},    {'c', 0, 4, kPanelArmonicosW, F::Canales, O::Potencia},
    {'O', 0, 3, kPanelMains, F::Trifasica, O::Ninguna},        {'o', 0, 3, kPanelMains, F::Trifasica, O::Ninguna},
    {'N', 0, 3, kPanelMains, F::Trifasica, O::Ninguna},        {'n', 0, 3, kPanelMains, F::Trifasica, O::Ninguna},
    {'\0', 0, 8, -1, F::Eventos, O::Ninguna},
};

// A title: caption a, then a literal, then caption b (either caption may be absent).
using T = TextosExportar;
// A null member pointer means that caption is left out; `medio` is always appended, possibly
// empty.
struct PiezasTitulo {
    std::string T::*a;
    const char* medio;
    std::string T::*b;
};

// Must stay in step with kCajas entry for entry: box 1 joins to "Half Cycle V RMS", box 13 to
// "Unbalance Vn", and box 27 is the bare literal "DPF".
constexpr PiezasTitulo kTitulos[kNumCajas] = {
    {&T::CadenaTension, "", nullptr},          {&T::CadenaMedioCiclo, " V RMS", nullptr},
    {&T::CadenaTensionPico, "", nullptr},      {&T::CadenaTension, " ", &T::CadenaDC},
    {&T::CadenaTension, " ", &T::CadenaFundamental}, {&T::CadenaTension, " ", &T::CadenaFactorCresta},
    {&T::CadenaCorriente, "", nullptr},        {&T::CadenaMedioCiclo, " A RMS", nullptr},
    {&T::CadenaCorrientePico, "", nullptr},    {&T::CadenaCorriente, " ", &T::CadenaDC},
    {&T::CadenaCorriente, " ", &T::CadenaFundamental}, {&T::CadenaCorriente, " ", &T::CadenaFactorCresta},
    {&T::CadenaFrecuencia, "", nullptr},       {&T::CadenaDesequilibrio, " ", &T::CadenaVn},
    {&T::CadenaDesequilibrio, " ", &T::CadenaAn}, {&T::CadenaDesequilibrio, " ", &T::CadenaVpos},
    {&T::CadenaDesequilibrio, " ", &T::CadenaVneg}, {&T::CadenaDesequilibrio, " ", &T::CadenaVzero},
    {&T::CadenaDesequilibrio, " ", &T::CadenaApos}, {&T::CadenaDesequilibrio, " ", &T::CadenaAneg},
    {&T::CadenaDesequilibrio, " ", &T::CadenaAzero}, {&T::CadenaPActiva, "", nullptr},
    {&T::CadenaPReactiva, "", nullptr},        {&T::CadenaSPower, "", nullptr},
    {&T::CadenaDPotencia, "", nullptr},        {&T::CadenaFPotencia, "", nullptr},
    {nullptr, "DPF", nullptr},                 {nullptr, "Cos Phi", nullptr},
    {&T::CadenaPst, " ", nullptr},             {&T::CadenaPlt, " ", nullptr},
    {&T::CadenaPst1min, " ", nullptr},         {&T::CadenaPF5, " ", nullptr},
    {&T::CadenaEActiva, "", nullptr},          {&T::CadenaEAparente, "", nullptr},
    {&T::CadenaEReactiva, "", nullptr},        {nullptr, "THD V", nullptr},
    {nullptr, "THD A", nullptr},               {nullptr, "THD W", nullptr},
    {&T::CadenaArmonicoTension, "", nullptr},  {&T::CadenaArmonicoCorriente, "", nullptr},
    {&T::CadenaArmonicoPotencia, "", nullptr}, {&T::CadenaKFactorA, "", nullptr},
    {&T::CadenaKFactorW, "", nullptr},         {&T::CadenaFaseArmV, "", nullptr},
    {&T::CadenaFaseArmA, "", nullptr},         {&T::LabelFaseArmW, "", nullptr},
    {&T::CadenaSignaling, "", &T::Cadena1V3s}, {&T::CadenaSignaling, "", &T::Cadena2V3s},
    {&T::CadenaSignaling, "", &T::CadenaMains1}, {&T::CadenaSignaling, "", &T::CadenaMains2},
    {&T::CadenaType, "", nullptr},
};

// These Topol values take the line-to-line name tables (L12/A-B ...).
bool EsDelta(const Configuration& cfg) { return cfg.Topol == 1 || cfg.Topol == 4 || cfg.Topol == 6; }

// Four tables: European ('E') or US naming, each in star or delta form.
const std::array<std::string, 5>& TablaFases(const Exportacion& e) {
    const bool europea = e.cfg.NomFa == 'E';
    if (EsDelta(e.cfg)) return europea ? e.textos.FasesEuroDelta : e.textos.FasesUSDelta;
    return europea ? e.textos.FasesEuro : e.textos.FasesUS;
}

// Writes "title phase tail<TAB>", for example "Voltage L1 Min\t"; with an empty tail no blank is
// added before the tab.
void AnadeTitulo(std::string& out, const std::string& titulo, const std::string& fase, const std::string& cola) {
    out += titulo;
    out += ' ';
    out += fase;
    if (!cola.empty()) {
        out += ' ';
        out += cola;
    }
    out += '\t';
}

void AnadeTriple(std::string& out, const Exportacion& e, const std::string& titulo, const std::string& fase) {
    for (const std::string* cola : {&e.textos.CadenaMin, &e.textos.CadenaAvg, &e.textos.CadenaMax})
        AnadeTitulo(out, titulo, fase, *cola);
}

// Twelve chars hold any int including its sign; on a to_chars failure nothing is appended.
void AnadeOrden(std::string& out, int orden) {
    char cifras[12];
    const auto [fin, ec] = std::to_chars(cifras, cifras + sizeof cifras, orden);
    if (ec == std::errc()) out.append(cifras, fin);
}

}  // namespace

// Out-of-range numbers fall back to the Events box, so callers never index past the tables.
const CajaExportar& Caja(int caja) {
    if (caja < 0 || caja >= kNumCajas) caja = kCajaEventos;
    return kCajas[caja];
}

// Boxes without orders get an empty range {0, 0}, so the order loop of EscribeCabecera writes
// nothing.
RangoOrdenes OrdenesCaja(int caja, char tipo, const Marcadas& marcadas) {
    const Ordenes o = Caja(caja).ordenes;
    if (o == Ordenes::Ninguna) return {};
    // Boxes 38 and 39 are the volts and amps harmonics boxes; checking either on a '3' recording
    // switches every spectrum box to orders 0-40. For example, box 38 on a '1' recording gives
    // 2..50 (49 orders), and on a '3' recording 0..40.
    const bool q58 = tipo == '3' && (marcadas[38] || marcadas[39]);
    const int fin = q58 ? 41 : 51;
    return {o == Ordenes::Potencia || q58 ? 0 : 2, fin};
}

// Fixed and Events boxes flag no channels here; their columns do not depend on channel flags.
FlagsCanal CanalesCaja(int caja, const Exportacion& e) {
    const CajaExportar& c = Caja(caja);
    FlagsCanal canales{};
    if (c.familia == Familia::Fija || c.familia == Familia::Eventos) return canales;
    // For example, box 6 covers channels 4-7 and keeps those flagged on kPanelTension. Box 3 has
    // panel -1, so its single channel 0 is always flagged.
    for (int k = c.canal0; k < c.canal0 + c.numCanales; ++k)
        canales[static_cast<std::size_t>(k)] = c.panel < 0 || e.paneles[static_cast<std::size_t>(c.panel)][static_cast<std::size_t>(k)];
    return canales;
}

// Min/Avg/Max families give three cells per flagged channel, so box 0 with channels 0-2 flagged
// gives 9. Events gives 0 here.
int CeldasPorBloque(int caja, const Exportacion& e) {
    const CajaExportar& c = Caja(caja);
    if (c.familia == Familia::Fija) return 3;
    if (c.familia == Familia::Eventos) return 0;
    int n = 0;
    for (bool f : CanalesCaja(caja, e)) n += f ? 1 : 0;
    return c.familia == Familia::Canales ? n : 3 * n;
}

std::string TituloCaja(int caja, const TextosExportar& textos) {
    if (caja >= 0 && caja < kNumCajas && !textos.TitulosEnteros[static_cast<std::size_t>(caja)].empty())
        return textos.TitulosEnteros[static_cast<std::size_t>(caja)];
    return TituloCajaUnido(caja, textos);
}

std::string TituloCajaUnido(int caja, const TextosExportar& textos) {
    // An out-of-range box maps through Caja to the Events family, so the kTitulos index stays
    // within range.
    const PiezasTitulo& p = kTitulos[Caja(caja).familia == Familia::Eventos ? kCajaEventos : caja];
    std::string titulo = p.a != nullptr ? textos.*p.a : std::string();
    titulo += p.medio;
    if (p.b != nullptr) titulo += textos.*p.b;
    return titulo;
}

// Only the Min/Avg/Max writer passes `monofasico`, so on a '1' recording channel 1 becomes "N"
// there alone.
std::string NombreFase(const Exportacion& e, int canal, bool monofasico) {
    if (monofasico && e.cfg.Tipo == '1' && canal == 1) return "N";
    // Channels are folded modulo 4, with negatives made positive, so current channel 5 shares "L2"
    // with voltage channel 1. Index 4 ("Total") is never reached from here.
    return TablaFases(e)[static_cast<std::size_t>(((canal % 4) + 4) % 4)];
}

void EscribeCabeceraMinMedMax(std::string& out, const Exportacion& e, const std::string& titulo, const FlagsCanal& canales) {
    for (int c = 0; c < kNumCanales; ++c)
        if (canales[static_cast<std::size_t>(c)]) AnadeTriple(out, e, titulo, NombreFase(e, c, true));
}

void EscribeCabeceraCanales(std::string& out, const Exportacion& e, const std::string& titulo, const FlagsCanal& canales) {
    for (int c = 0; c < kNumCanales; ++c)
        if (canales[static_cast<std::size_t>(c)]) AnadeTitulo(out, titulo, NombreFase(e, c), "");
}

// Frequency-like boxes have no phase: "Frequency Min\t", then Avg and Max.
void EscribeCabeceraFrecuencia(std::string& out, const Exportacion& e, const std::string& titulo) {
    for (const std::string* cola : {&e.textos.CadenaMin, &e.textos.CadenaAvg, &e.textos.CadenaMax}) {
        out += titulo;
        out += ' ';
        out += *cola;
        out += '\t';
    }
}

// Channel 3 is named from the "Total" slot of the table whatever the wiring; channels 0-2 get
// phase names.
void EscribeCabeceraPotencia(std::string& out, const Exportacion& e, const std::string& titulo, const FlagsCanal& canales) {
    for (int c = 0; c < 4; ++c) {
        if (!canales[static_cast<std::size_t>(c)]) continue;
        AnadeTriple(out, e, titulo, c == 3 ? TablaFases(e)[4] : NombreFase(e, c));
    }
}

// The per-channel ratios have no total column, so only channels 0-2 are written.
void EscribeCabeceraCosPhi(std::string& out, const Exportacion& e, const std::string& titulo, const FlagsCanal& canales) {
    for (int c = 0; c < 3; ++c)
        if (canales[static_cast<std::size_t>(c)]) AnadeTriple(out, e, titulo, NombreFase(e, c));
}

// The box title is not used: the columns are Type, Duration, then one per channel 0-3 that has
// events.
void EscribeCabeceraEventos(std::string& out, const Exportacion& e) {
    out += e.textos.CadenaType;
    out += '\t';
    out += e.textos.CadenaDuration;
    out += '\t';
    for (int c = 0; c < 4; ++c) {
        if (!e.eventosCanales[static_cast<std::size_t>(c)]) continue;
        // A '1' recording writes "L1\tN\t" for channel 0 and "N\t" for each other channel with
        // events.
        if (e.cfg.Tipo != '1') out += NombreFase(e, c) + '\t';
        else out += c == 0 ? "L1\tN\t" : "N\t";
    }
    out += "\r\n";
}

// The caller must supply both the checked boxes and their panel flags in `e`.
void EscribeCabecera(std::string& out, const Exportacion& e) {
    out += e.textos.CadenaDate;
    out += '\t';
    out += e.textos.CadenaTime;
    out += '\t';
    // Column order follows box numbers, so reordering kCajas reorders the exported columns.
    for (int caja = 0; caja < kNumCajas; ++caja) {
        if (!e.marcadas[static_cast<std::size_t>(caja)]) continue;
        const CajaExportar& c = Caja(caja);
        const std::string titulo = TituloCaja(caja, e.textos);
        const FlagsCanal canales = CanalesCaja(caja, e);
        switch (c.familia) {
            case Familia::Triple: EscribeCabeceraMinMedMax(out, e, titulo, canales); break;
            case Familia::Fija: EscribeCabeceraFrecuencia(out, e, titulo); break;
            case Familia::Potencia: EscribeCabeceraPotencia(out, e, titulo, canales); break;
            case Familia::Trifasica: EscribeCabeceraCosPhi(out, e, titulo, canales); break;
            case Familia::Eventos: EscribeCabeceraEventos(out, e); break;
            case Familia::Canales: {
                if (c.ordenes == Ordenes::Ninguna) {
                    EscribeCabeceraCanales(out, e, titulo, canales);
                    break;
                }
                const RangoOrdenes r = OrdenesCaja(caja, e.cfg.Tipo, e.marcadas);
                // The order number is appended straight after the name, giving "Volts Harmonics2".
                // Orders vary slowest and channels fastest, so each order lists all flagged
                // channels before the next.
                for (int n = r.primero; n < r.fin; ++n) {
                    std::string conOrden = titulo;
                    AnadeOrden(conOrden, n);
                    EscribeCabeceraCanales(out, e, conOrden, canales);
                }
                break;
            }
        }
    }
}

}  // namespace lumetra::exportar
