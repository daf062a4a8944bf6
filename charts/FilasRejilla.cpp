/*
 * Turns measurement and event records into text rows of a grid: column 0 the time, 1 the label, 2
 * a duration, then three cells (min, avg, max) for each group from PrimeraColumnaGrupo on.
 * FilasDeRegistro chooses the layout: voltage and current kinds give up to two rows through
 * FilasTensionCorriente, the other known kinds one row through FilaUnica, and 'A', 'B' and 'R' are
 * skipped. ContextoFilasDe builds the shared context of instrument type, exponents and channels
 * with data. LlenaRejilla fills the visible rows from a position, and UltimaPosicionRejilla finds
 * the position whose fill ends at the last record.
 */
#include "FilasRejilla.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "Agregacion.h"
#include "ValueText.h"

namespace lumetra::charts {

namespace {

// Group of the neutral channel and of the total; kColumnaNeutroMedio is a column written directly
// with the transient caption for instrument type '1'.
constexpr int kGrupoNeutro = 3;
constexpr int kGrupoTotal = 4;
constexpr int kColumnaNeutroMedio = 13;

// Which of a group's cells a value goes into.
enum Celda { kMin = 0, kAvg = 1, kMax = 2 };

// Column = first column of the group plus the cell; a negative group or a column past the grid
// writes nothing.
void Pon(FilaRejilla& fila, int grupo, int celda, std::string texto) {
    const int columna = PrimeraColumnaGrupo(grupo) + celda;
    if (grupo < 0 || columna >= kColumnasRejilla) return;  // a channel past the total group is dropped
    fila[static_cast<std::size_t>(columna)] = std::move(texto);
}

std::string Numero(const char* patron, double v, const ContextoFilas& ctx) {
    return FormatoNumero(patron, v, ctx.formatos);
}

std::string Escalado(double v, int e, const std::string& unidad, const ContextoFilas& ctx) {
    return TextoEscalado(v, e, unidad, ctx.formatos);
}

// How a family of Medida rows writes its values.
enum class Formato { Escalado, Plano3, Plano2, PlanoBlanco3 };

struct Valores {
    Formato formato;
    int filaExponente;  // row of the exponent table (Voltage and Amps panel), or -1 for the Power panel
    bool unidadCanal;   // the unit of the channel ("V"/"A") instead of the record's
};

// For Escalado the exponent comes from the power panel's table by channel when filaExponente is
// -1, else from row filaExponente of the voltage panel's table; the plain formats ignore it.
std::string Texto(const Medida& m, int c, double v, const Valores& val, const ContextoFilas& ctx) {
    const std::string unidad = val.unidadCanal ? m.UnidadesCanal(c) : m.Unidades();
    switch (val.formato) {
        case Formato::Escalado: {
            const int e = val.filaExponente < 0 ? ctx.exponentesPotencia[static_cast<std::size_t>(c)]
                                                : ctx.exponentesTension[static_cast<std::size_t>(val.filaExponente)]
                                                                       [static_cast<std::size_t>(c)];
            return Escalado(v, e, unidad, ctx);
        }
        case Formato::Plano3: return Numero("0.###", v, ctx) + unidad;
        case Formato::Plano2: return Numero("0.##", v, ctx) + unidad;
        case Formato::PlanoBlanco3: return Numero("0.###", v, ctx) + " " + unidad;
    }
    // Reached only for a Formato value outside the four named.
    return {};
}

// Writes the channel's minimum, average and maximum into the group's three cells, each formatted
// the same way.
void PonTres(FilaRejilla& fila, int grupo, const Medida& m, int c, const Valores& val, const ContextoFilas& ctx) {
    const auto k = static_cast<std::size_t>(c);
    Pon(fila, grupo, kMin, Texto(m, c, m.Minimo[k], val, ctx));
    Pon(fila, grupo, kAvg, Texto(m, c, m.Medio[k], val, ctx));
    Pon(fila, grupo, kMax, Texto(m, c, m.Maximo[k], val, ctx));
}

// ---- the two-row kinds ---------------------------------------------------------------------------

// Labels: a literal prefix, then a caption of the string table (none for a literal label).
struct DosFilas {
    // Literal text put before the caption; a null caption leaves the prefix alone as the label
    // ("THD V").
    const char* prefijoV;
    const std::string TextosFilas::*tension;
    const char* prefijoA;
    const std::string TextosFilas::*corriente;
    Valores valores;
};

// Builds a label from the prefix and the caption read through the member pointer: 'J' gives "V "
// followed by the CrestFactor caption.
std::string Etiqueta(const char* prefijo, const std::string TextosFilas::*caption, const ContextoFilas& ctx) {
    return std::string(prefijo) + (caption != nullptr ? ctx.textos.*caption : std::string());
}

// Stores the row at the next free slot and advances numero; FilasTensionCorriente adds at most
// two.
void AnadeFila(FilasRegistro& r, const FilaRejilla& fila) { r.filas[static_cast<std::size_t>(r.numero++)] = fila; }

// Channels 0-3 go to the voltage row in groups 0-3, channels 4-7 to the current row in groups 0-3.
// A 'm' record keeps only channels 0 and 4, both in group 0. For instrument '1', voltage channel 1
// of 'M' and 'G' records is shown in the neutral group, and 'H' records fill only the average cell
// of voltage channels. A row is added, voltage first, only when one of its channels was present:
// an 'M' record with channels 0 and 4 gives two rows.
FilasRegistro FilasTensionCorriente(const Medida& m, const DosFilas& d, const ContextoFilas& ctx) {
    FilasRegistro r;
    const char clase = m.Clase;
    const bool rqm = ctx.tipo == '1';
    const bool soloDC = clase == 'm';
    FilaRejilla tension, corriente;
    bool hayV = false, hayA = false;
    for (int c = 0; c < kNumCanales; ++c) {
        if (!m.Presente[static_cast<std::size_t>(c)] || (soloDC && c != 0 && c != 4)) continue;
        const bool esTension = c < 4;
        FilaRejilla& fila = esTension ? tension : corriente;
        int grupo = esTension ? c : c - 4;
        if (soloDC) grupo = 0;
        if (esTension && c == 1 && rqm && (clase == 'M' || clase == 'G')) grupo = kGrupoNeutro;
        if (esTension && rqm && clase == 'H') {
            Pon(fila, grupo, kAvg, Texto(m, c, m.Medio[static_cast<std::size_t>(c)], d.valores, ctx));
        } else {
            PonTres(fila, grupo, m, c, d.valores, ctx);
        }
        (esTension ? hayV : hayA) = true;
    }
    // The label is set after the values so that a row without channels is never labelled or added.
    if (hayV) {
        tension[1] = Etiqueta(d.prefijoV, d.tension, ctx);
        AnadeFila(r, tension);
    }
    if (hayA) {
        corriente[1] = Etiqueta(d.prefijoA, d.corriente, ctx);
        AnadeFila(r, corriente);
    }
    return r;
}

// ---- the one-row kinds ---------------------------------------------------------------------------

// The group of channel c: as is, or with channel 3 in the total group (the power kinds), or the
// currents 4-7 in groups 0-3 (K-factor A).
enum class Mapa { Directo, Potencia, Corrientes };

// Gives -1 for channels the mapping leaves out; ValoresMedida then skips them.
int GrupoDe(int c, Mapa mapa) {
    switch (mapa) {
        case Mapa::Directo: return c <= 3 ? c : -1;
        case Mapa::Potencia: return c <= 2 ? c : (c == 3 ? kGrupoTotal : -1);
        case Mapa::Corrientes: return c >= 4 ? c - 4 : -1;
    }
    return -1;
}

// Writes min, avg and max for each present channel that has a group under the mapping.
void ValoresMedida(FilaRejilla& fila, const Medida& m, Mapa mapa, const Valores& val, const ContextoFilas& ctx) {
    for (int c = 0; c < kNumCanales; ++c) {
        const int g = GrupoDe(c, mapa);
        if (g >= 0 && m.Presente[static_cast<std::size_t>(c)]) PonTres(fila, g, m, c, val, ctx);
    }
}

// Energy counters: each instrument family fills only some of the three cells.
void ValoresEnergia(FilaRejilla& fila, const Medida& m, bool soloMedio, const ContextoFilas& ctx) {
    // Cells by instrument type: '3' shows only the maximum, 'F' and '4' only the average, others
    // all three; the apparent energy ('8', soloMedio) shows only the average for every type.
    const char t = ctx.tipo;
    const bool conMin = !soloMedio && t != 'F' && t != '4' && t != '3';
    const bool conMed = soloMedio || t != '3';
    const bool conMax = !soloMedio && t != 'F' && t != '4';
    // Energy values go through TextoConPrefijo with the user's decimal separator.
    const std::string& sep = ctx.formatos.decimalSeparator;
    for (int c = 0; c < kNumCanales; ++c) {
        const int g = GrupoDe(c, Mapa::Potencia);
        const auto k = static_cast<std::size_t>(c);
        if (g < 0 || !m.Presente[k]) continue;
        if (conMin) Pon(fila, g, kMin, TextoConPrefijo(m.Minimo[k], sep) + m.Unidades());
        if (conMed) Pon(fila, g, kAvg, TextoConPrefijo(m.Medio[k], sep) + m.Unidades());
        if (conMax) Pon(fila, g, kMax, TextoConPrefijo(m.Maximo[k], sep) + m.Unidades());
    }
}

// The channel number is used as the group number; Pon drops a column past the grid.
void ValoresPst(FilaRejilla& fila, const Pst& p, int celda, const ContextoFilas& ctx) {
    for (int c = 0; c < kNumCanales; ++c) {
        const auto k = static_cast<std::size_t>(c);
        if (p.Presente[k]) Pon(fila, c, celda, Numero("0.###", p.Valor[k], ctx));
    }
}

// An unbalance record has one value set, shown only when its first channel is present, with the
// record's own unit.
void ValoresDesequilibrio(FilaRejilla& fila, const Desequilibrio& d, int grupo, const ContextoFilas& ctx) {
    if (!d.Presente[0]) return;
    const std::string u = d.Unidades();
    Pon(fila, grupo, kMin, Numero("0.###", d.Minimo, ctx) + u);
    Pon(fila, grupo, kAvg, Numero("0.###", d.Medio, ctx) + u);
    Pon(fila, grupo, kMax, Numero("0.###", d.Maximo, ctx) + u);
}

// The group of an event's channel byte; -1 for a channel outside the five groups.
int GrupoEvento(char canal) { return canal >= 0 && canal < kGruposRejilla ? canal : -1; }

// The event's channel byte selects the group; the caller picks the cell (minimum for dips and
// rapid changes, maximum for swells).
void ValoresEvento(FilaRejilla& fila, const BaseEvent& r, int canal, float valor, int celda, const ContextoFilas& ctx) {
    const int g = GrupoEvento(static_cast<char>(canal));
    if (g >= 0) Pon(fila, g, celda, Numero("0.###", valor, ctx) + r.Unidades());
}

// Marks a channel only when the record has it and one of the four panels has data on it (see
// ContextoFilasDe); the caption goes in the average cell.
void ValoresTransitorio(FilaRejilla& fila, const Transitorio& t, const ContextoFilas& ctx) {
    for (int c = 0; c < kNumCanales; ++c) {
        const auto k = static_cast<std::size_t>(c);
        if (!t.Presente[k] || !ctx.transitorioConDatos[k]) continue;
        Pon(fila, c, kAvg, ctx.textos.Transient);
        if (ctx.tipo == '1' && c == 0) fila[kColumnaNeutroMedio] = ctx.textos.Transient;
    }
}

// Formats the non-negative parts of a duration; TextoDuracion splits the absolute value and writes
// the sign itself.
std::string Unsigned(std::int64_t v) { return std::to_string(v); }

// Null when the record is not of type T; each caller then writes no row for it.
template <class T>
const T* Como(const BaseEvent& r) {
    return dynamic_cast<const T*>(&r);
}


// The one-row kinds of the measured-value family: label, channel map and format.
struct UnaFila {
    char clase;
    const std::string TextosFilas::*etiqueta;  // null: a literal
    const char* literal;
    Mapa mapa;
    Valores valores;
};

// kPotencia takes the power panel's exponent per channel (-1); the plain formats never read their
// exponent row.
constexpr Valores kPotencia{Formato::Escalado, -1, false};
constexpr Valores kPlano3{Formato::Plano3, 0, false};
constexpr Valores kPlano2{Formato::Plano2, 0, false};

// Searched first by FilaUnica, in order; a null label pointer means the literal text is the label.
const UnaFila kUnaFila[] = {
    {'W', &TextosFilas::PActiva, nullptr, Mapa::Potencia, kPotencia},
    {'V', &TextosFilas::PReactiva, nullptr, Mapa::Potencia, kPotencia},
    {'C', &TextosFilas::SPower, nullptr, Mapa::Potencia, kPotencia},
    {'e', &TextosFilas::DPotencia, nullptr, Mapa::Potencia, kPotencia},
    {'1', &TextosFilas::FactorPotencia, nullptr, Mapa::Potencia, kPlano3},
    {'2', nullptr, "DPF", Mapa::Potencia, kPlano3},
    {'3', nullptr, "Cos Phi", Mapa::Potencia, kPlano3},
    {'h', nullptr, "THD W", Mapa::Directo, kPlano2},
    {'4', &TextosFilas::KFactorA, nullptr, Mapa::Corrientes, kPlano2},
    {'6', &TextosFilas::KFactorW, nullptr, Mapa::Directo, kPlano2},
};

// Mains signalling kinds: their label is the Signaling caption followed by this suffix; null for
// any other kind, so FilaUnica goes on.
const char* SufijoMains(char clase) {
    switch (clase) {
        case 'N': return " 1%";
        case 'n': return " 2%";
        case 'O': return " 1V3s";
        case 'o': return " 2V3s";
        default: return nullptr;
    }
}

// Built once on first call. The exponent rows are 0 for RMS, 1 for peak, 2 for half-cycle and 4
// for fundamental; DC and THD are plain numbers, DC with a space before the unit.
const DosFilas* DosFilasDe(char clase) {
    static const DosFilas M{"", &TextosFilas::Tension, "", &TextosFilas::Corriente, {Formato::Escalado, 0, true}};
    static const DosFilas G{"", &TextosFilas::TensionHalf, "", &TextosFilas::CorrienteHalf, {Formato::Escalado, 2, true}};
    static const DosFilas Q{"", &TextosFilas::TensionPico, "", &TextosFilas::CorrientePico, {Formato::Escalado, 1, true}};
    static const DosFilas d{"", &TextosFilas::TensionFundam, "", &TextosFilas::CorrienteFundam,
                            {Formato::Escalado, 4, true}};
    // Crest factors take the exponent of the RMS values.
    static const DosFilas J{"V ", &TextosFilas::CrestFactor, "A ", &TextosFilas::CrestFactor,
                            {Formato::Escalado, 0, false}};
    static const DosFilas m{"", &TextosFilas::TensionDC, "", &TextosFilas::CorrienteDC, {Formato::PlanoBlanco3, 0, true}};
    static const DosFilas H{"THD V", nullptr, "THD A", nullptr, {Formato::Plano2, 0, false}};
    switch (clase) {
        case 'M': return &M;
        case 'G': return &G;
        case 'Q': return &Q;
        case 'd': return &d;
        case 'J': return &J;
        case 'm': return &m;
        case 'H': return &H;
        default: return nullptr;
    }
}

// A row of one of the one-row kinds; false for a kind without a row.
bool FilaUnica(const BaseEvent& r, const ContextoFilas& ctx, FilaRejilla& fila) {
    // Checks in this order: the table, the mains signalling kinds, the unbalance labels, then the
    // switch; the first that knows the class decides, and a record of the wrong type gives false
    // and no row.
    const TextosFilas& tx = ctx.textos;
    const char clase = r.Clase;
    for (const UnaFila& u : kUnaFila) {
        if (u.clase != clase) continue;
        const auto* m = Como<Medida>(r);
        if (m == nullptr) return false;
        fila[1] = u.etiqueta != nullptr ? tx.*u.etiqueta : u.literal;
        ValoresMedida(fila, *m, u.mapa, u.valores, ctx);
        return true;
    }
    if (const char* sufijo = SufijoMains(clase)) {
        const auto* m = Como<Medida>(r);
        if (m == nullptr) return false;
        fila[1] = tx.Signaling + sufijo;
        ValoresMedida(fila, *m, Mapa::Potencia, kPlano3, ctx);
        return true;
    }
    if (auto etiqueta = EtiquetaDesequilibrio(tx, clase)) {
        const auto* d = Como<Desequilibrio>(r);
        if (d == nullptr) return false;
        fila[1] = std::move(*etiqueta);
        ValoresDesequilibrio(fila, *d, kGrupoTotal, ctx);
        return true;
    }
    switch (clase) {
        case 'w':
        case 'v':
        case '8': {
            const auto* m = Como<Medida>(r);
            if (m == nullptr) return false;
            fila[1] = clase == 'w' ? tx.EActiva : clase == 'v' ? tx.EReactiva : tx.EAparente;
            ValoresEnergia(fila, *m, clase == '8', ctx);
            return true;
        }
        case 'c': {
            const auto* e = Como<Espectro>(r);
            if (e == nullptr) return false;
            fila[1] = tx.PowHarmPhase;
            for (int c = 0; c < 4; ++c) {
                const auto k = static_cast<std::size_t>(c);
                // The order-1 value exists only when the spectrum holds two values or more.
                if (e->Presente[k] && e->Valores[k].size() >= 2) Pon(fila, c, kAvg, Numero("0.##", e->Valores[k][1], ctx));
            }
            return true;
        }
        case 'K':
        case 'L':
        case 'k':
        case '5': {
            const auto* p = Como<Pst>(r);
            if (p == nullptr) return false;
            fila[1] = clase == 'K' ? tx.Pst : clase == 'L' ? tx.Plt : clase == 'k' ? tx.Pst1min : tx.PF5;
            // The PF5 value goes in the maximum cell, the flicker values in the average cell.
            ValoresPst(fila, *p, clase == '5' ? kMax : kAvg, ctx);
            return true;
        }
        case 'F': {
            const auto* d = Como<Desequilibrio>(r);
            if (d == nullptr) return false;
            fila[1] = tx.Frecuencia;
            // The frequency is shown in the first group.
            ValoresDesequilibrio(fila, *d, 0, ctx);
            return true;
        }
        case 'D':
        case 'P': {
            const auto* d = Como<Dip>(r);
            if (d == nullptr) return false;
            fila[1] = clase == 'D' ? tx.Dip : tx.Swell;
            // Dips and swells show their duration in column 2 in form A.
            fila[2] = TextoDuracion(d->Duracion, FormaDuracion::A);
            ValoresEvento(fila, *d, d->Canal, d->Valor, clase == 'D' ? kMin : kMax, ctx);
            return true;
        }
        case 'S': {
            const auto* v = Como<VRT>(r);
            if (v == nullptr) return false;
            fila[1] = tx.RapidVoltageChange;
            ValoresEvento(fila, *v, v->Canal, v->Valor, kMin, ctx);
            return true;
        }
        case 'I': {
            const auto* i = Como<Interrupcion>(r);
            if (i == nullptr) return false;
            fila[1] = tx.Interruption;
            fila[2] = TextoDuracion(i->Duracion, FormaDuracion::B);
            // An interruption writes "0" into all three cells of its channel's group, and for
            // instrument '1' into the neutral group as well.
            if (const int g = GrupoEvento(i->Canal); g >= 0) {
                for (int celda : {kMin, kAvg, kMax}) Pon(fila, g, celda, "0");
            }
            if (ctx.tipo == '1') {
                for (int celda : {kMin, kAvg, kMax}) Pon(fila, kGrupoNeutro, celda, "0");
            }
            return true;
        }
        // A gap without measurements shows only its label and its duration in form C.
        case 'j': {
            const auto* s = Como<Interrupcion>(r);
            if (s == nullptr) return false;
            fila[1] = tx.NoMeasurements;
            fila[2] = TextoDuracion(s->Duracion, FormaDuracion::C);
            return true;
        }
        case 'T': {
            const auto* t = Como<Transitorio>(r);
            if (t == nullptr) return false;
            fila[1] = tx.Transient;
            ValoresTransitorio(fila, *t, ctx);
            return true;
        }
        default: return false;
    }
}

// A span split into whole days and the hours, minutes, seconds and milliseconds of the rest.
struct Partes {
    std::int64_t d, h, m, s, ms;
};

// Splits milliseconds into whole parts: 90061001 ms gives 1 d, 1 h, 1 m, 1 s and 1 ms.
Partes Divide(std::int64_t totalMs) {
    constexpr std::int64_t kMsDia = 86400000;
    Partes p{};
    p.d = totalMs / kMsDia;
    std::int64_t resto = totalMs % kMsDia;
    p.h = resto / 3600000;
    resto %= 3600000;
    p.m = resto / 60000;
    resto %= 60000;
    p.s = resto / 1000;
    p.ms = resto % 1000;
    return p;
}

// Hours are written only when above zero; the shorter form starts at minutes.
std::string FormaA(const Partes& p) {
    if (p.h > 0) {
        return Unsigned(p.h) + "h. " + Unsigned(p.m) + "m. " + Unsigned(p.s) + "s. " + Unsigned(p.ms) + "ms.";
    }
    return Unsigned(p.m) + "m. " + Unsigned(p.s) + "s. " + Unsigned(p.ms) + "ms. ";
}

// The day form stops at seconds, without milliseconds.
std::string FormaDias(const Partes& p) {
    return std::to_string(p.d) + "d." + Unsigned(p.h) + "h." + Unsigned(p.m) + "m." + Unsigned(p.s) + "s.";
}

}  // namespace

// Divides by 10^e built by repeated multiplication, so an e of 0 or below leaves the value as is;
// 230000 with e = 3 reads "230" before the prefix of 3 and the unit.
std::string TextoEscalado(double v, int e, const std::string& unidad, const FormatSettings& formatos) {
    double escala = 1;
    for (int i = 0; i < e; ++i) escala *= 10;
    return FormatoNumero("0.###", v / escala, formatos) + PrefijoUnidad(e) + unidad;
}

// The captions run parallel to kClasesDesequilibrio, and the static_assert keeps the two the same
// length; the label is the Desequilibrio caption, a space and the class's own caption.
std::optional<std::string> EtiquetaDesequilibrioUnida(const TextosFilas& textos, char clase) {
    using T = TextosFilas;
    static constexpr const std::string T::*kCaptions[] = {&T::Vn,   &T::An,   &T::Vpos, &T::Vneg,
                                                          &T::Vzero, &T::Apos, &T::Aneg, &T::Azero};
    static_assert(std::size(kCaptions) == kClasesDesequilibrio.size());
    const auto i = kClasesDesequilibrio.find(clase);
    // A NUL class is refused outright, whatever the string of classes holds.
    if (clase == '\0' || i == std::string_view::npos) return std::nullopt;
    return textos.Desequilibrio + " " + textos.*kCaptions[i];
}

// A non-empty caption in EtiquetasDesequilibrio for the class takes precedence over the joined
// label.
std::optional<std::string> EtiquetaDesequilibrio(const TextosFilas& textos, char clase) {
    const auto i = kClasesDesequilibrio.find(clase);
    if (clase != '\0' && i != std::string_view::npos && !textos.EtiquetasDesequilibrio[i].empty())
        return textos.EtiquetasDesequilibrio[i];
    return EtiquetaDesequilibrioUnida(textos, clase);
}

// Keeps the texts and formats of `base` and sets the type and exponent tables; a channel counts as
// having data when any of the voltage, power, flicker or distortion panels has data on it.
ContextoFilas ContextoFilasDe(const VistaRegistro& vista, const Configuration& cfg, ContextoFilas base) {
    base.tipo = cfg.Tipo;
    base.exponentesTension = vista.Paneles[kPanelTension].Exponente;
    base.exponentesPotencia = vista.Paneles[kPanelPotencia].Exponente[0];
    for (int c = 0; c < kNumCanales; ++c) {
        bool con = false;
        for (int p : {kPanelTension, kPanelPotencia, kPanelFlicker, kPanelDistorsion}) {
            con = con || vista.Paneles[static_cast<std::size_t>(p)].ConDatos[static_cast<std::size_t>(c)];
        }
        base.transitorioConDatos[static_cast<std::size_t>(c)] = con;
    }
    return base;
}

// A two-row kind whose record is not a Medida gives no row, since FilaUnica is not tried for it;
// other kinds give one row or, when FilaUnica declines, none.
FilasRegistro FilasDeRegistro(const BaseEvent& registro, const ContextoFilas& ctx) {
    const char clase = registro.Clase;
    const DosFilas* d = DosFilasDe(clase);
    const auto* m = d != nullptr ? Como<Medida>(registro) : nullptr;
    if (m != nullptr) return FilasTensionCorriente(*m, *d, ctx);
    FilasRegistro r;
    // Skipped records do not use up a visible row in LlenaRejilla.
    if (clase == 'A' || clase == 'B' || clase == 'R') {
        r.saltada = true;
    } else if (d == nullptr && FilaUnica(registro, ctx, r.filas[0])) {
        r.numero = 1;
    }
    return r;
}

std::string TextoDuracion(TDateTime duracion, FormaDuracion forma) {
    if (std::isnan(duracion)) return "NAN";
    if (std::isinf(duracion)) return duracion < 0 ? "-INF" : "INF";
    // Far beyond any recording: no day count fits a text of reason.
    if (std::fabs(duracion) > 1e9) return duracion < 0 ? "-INF" : "INF";
    const std::string signo = duracion < 0 ? "-" : "";
    const Partes p = Divide(std::llround(std::fabs(duracion) * kMillisecondsPerDay));
    switch (forma) {
        case FormaDuracion::A: return signo + FormaA(p);
        case FormaDuracion::B: return signo + (p.d < 1 ? FormaA(p) : FormaDias(p));
        case FormaDuracion::C:
            if (p.d >= 1) return signo + FormaDias(p);
            if (p.h > 0) return signo + Unsigned(p.h) + "h." + Unsigned(p.m) + "m." + Unsigned(p.s) + "s.";
            return signo + Unsigned(p.m) + "m." + Unsigned(p.s) + "s." + Unsigned(p.ms) + "ms.";
    }
    return {};
}

std::string TextoTiempoRejilla(TDateTime t, const FormatSettings& formatos) {
    const auto dt = DecodeDateTime(t);
    if (!dt) return {};
    return FormatoFecha("ddddd tt ", t, formatos) +
           FormatDuration(formatos.dateTime.millisecondsPattern, {double(dt->time.millisecond)}, formatos.dateTime);
}

// Each record read that is not skipped uses one visible slot, whether it writes no, one or two
// rows; each skipped record widens the loop by one. With visibles 3 from position 10 and record 11
// skipped, records 10 to 13 are read. leidos counts every record read; a negative position starts
// at 0.
LlenadoRejilla LlenaRejilla(const ListaRegistros& registros, int posicion, int visibles, const ContextoFilas& ctx) {
    LlenadoRejilla out;
    const auto n = static_cast<std::int64_t>(registros.size());
    const std::int64_t inicio = std::max(posicion, 0);
    std::int64_t saltados = 0;
    for (std::int64_t i = inicio; i < n && i < visibles + inicio + saltados; ++i) {
        const BaseEvent& r = *registros[static_cast<std::size_t>(i)];
        ++out.leidos;
        FilasRegistro f = FilasDeRegistro(r, ctx);
        if (f.saltada) {
            ++saltados;
            continue;
        }
        if (f.numero == 0) continue;  // the record uses up one of the visible rows without a row
        // The time text is built once per record and copied into each of its rows.
        const std::string tiempo = TextoTiempoRejilla(r.Tiempo, ctx.formatos);
        for (int k = 0; k < f.numero; ++k) {
            FilaRejilla& fila = f.filas[static_cast<std::size_t>(k)];
            fila[0] = tiempo;
            out.filas.push_back(std::move(fila));
        }
    }
    return out;
}

// Walks back from the end, counting records and rows as LlenaRejilla would, until either passes
// visibles; the index returned is the record after the one that overflowed. With visibles 2 and
// three one-row records, it stops on record 0 and returns 1.
int UltimaPosicionRejilla(const ListaRegistros& registros, int visibles, const ContextoFilas& ctx) {
    std::int64_t leidos = 0;  // records that cost one of the visible rows
    std::int64_t filas = 0;   // rows they write
    std::size_t posicion = registros.size();
    for (; posicion > 0; --posicion) {
        const FilasRegistro f = FilasDeRegistro(*registros[posicion - 1], ctx);
        // Records without rows after the last row the fill need not read.
        if (f.saltada || (f.numero == 0 && filas == 0)) continue;
        ++leidos;
        filas += f.numero;
        if (leidos > visibles || filas > visibles) break;
    }
    // The position is capped to fit an int.
    return static_cast<int>(std::min<std::size_t>(posicion, INT32_MAX));
}

// Topologies 1, 4 and 6 are delta; phase naming 'E' chooses the Euro names.
MemoFases MemoFasesDe(const Configuration& cfg) {
    const bool delta = cfg.Topol == 1 || cfg.Topol == 4 || cfg.Topol == 6;
    const bool euro = cfg.NomFa == 'E';
    if (delta) return euro ? MemoFases::EuroDelta : MemoFases::USDelta;
    return euro ? MemoFases::Euro : MemoFases::US;
}

// The first three columns take the given headers; each group's cells are its phase name, a space
// and the min, avg or max caption.
FilaRejilla CabecerasColumnas(const std::array<std::string, 3>& cabeceras,
                              const std::array<std::string, kGruposRejilla>& fases, const std::string& min,
                              const std::string& avg, const std::string& max) {
    FilaRejilla fila;
    for (std::size_t c = 0; c < 3; ++c) fila[c] = cabeceras[c];
    for (int g = 0; g < kGruposRejilla; ++g) {
        const std::string& fase = fases[static_cast<std::size_t>(g)];
        Pon(fila, g, kMin, fase + " " + min);
        Pon(fila, g, kAvg, fase + " " + avg);
        Pon(fila, g, kMax, fase + " " + max);
    }
    return fila;
}

// Switches groups off by topology; instrument type '1' then overrides this, turning groups 1, 2
// and 4 off and the neutral group on and forced.
GruposRejilla GruposDesactivados(const Configuration& cfg) {
    GruposRejilla g;
    auto& d = g.desactivado;
    switch (cfg.Topol) {
        case 2: d[1] = d[2] = d[4] = true; break;
        case 3: d[2] = d[4] = true; break;
        case 4:
        case 6: d[3] = true; break;
        case 5: d[1] = d[2] = d[3] = d[4] = true; break;
        default: break;
    }
    if (cfg.Tipo == '1') {
        d[1] = d[2] = d[4] = true;
        d[3] = false;
        g.neutroForzado = true;
    }
    return g;
}

}  // namespace lumetra::charts
