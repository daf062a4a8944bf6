/*
 * Derives a recording's view state from its records in one pass. Two constant tables map kind
 * codes to counters: kReglas for kinds whose present channels mark panel slots and exponents, and
 * kPorRegistro for kinds counted once per record. RecorreRegistros looks up each record's rule,
 * applies it to VistaRegistro, and notes first and last indices and channel sets. The other free
 * functions read the finished counters to choose visible sheets, disabled factor boxes and whether
 * a kind has records, while DiasDeRegistros and IndiceDia split the list into days.
 */
#include "RecordingView.h"

#include <algorithm>
#include <cmath>

namespace lumetra {

namespace {

using Contador = std::int32_t ContadoresRegistros::*;
using C = ContadoresRegistros;

// A kind whose channels carry values: which channels count, the counters (a V/A pair, or one
// counter when `a` is null), the panels whose slots the channels set, and the exponent row.
struct ReglaCanales {
    char clase;
    int canales;        // channels 0 .. canales-1 are examined
    // Counter raised once per record when a voltage channel (0-3) is present, or when any channel
    // is present if `a` is null.
    Contador v;
    Contador a;         // null: `v` counts any channel
    // Panel whose slots the present channels mark, and whose Exponente row filaExponente is
    // raised.
    int panel;
    int panel2;         // -1: none
    int filaExponente;  // -1: none (the row is on `panel`)
    bool reglaM640;     // channel 7 is dropped for M640 wirings 1 and 4
};

// Eight-channel kinds with an `a` counter split voltages 0-3 from currents 4-7. The four-channel
// power, energy and mains kinds add one for any present channel. Exponent rows 0, 1, 2 and 4 are
// used on the voltage panel and row 0 on power, energy and mains.
constexpr ReglaCanales kReglas[] = {
    {'M', 8, &C::NumMedidaV, &C::NumMedidaA, kPanelTension, -1, 0, false},
    {'J', 8, &C::NumMedidaCrestFactorV, &C::NumMedidaCrestFactorA, kPanelTension, -1, 0, false},
    {'Q', 8, &C::NumMedidaPeakV, &C::NumMedidaPeakA, kPanelTension, -1, 1, false},
    {'G', 8, &C::NumMedidaHalfCycleV, &C::NumMedidaHalfCycleA, kPanelTension, -1, 2, false},
    {'d', 8, &C::NumMedidaFundV, &C::NumMedidaFundA, kPanelTension, -1, 4, false},
    {'W', 4, &C::NumPActiva, nullptr, kPanelPotencia, -1, 0, false},
    {'V', 4, &C::NumPReactiva, nullptr, kPanelPotencia, -1, 0, false},
    {'C', 4, &C::NumSPower, nullptr, kPanelPotencia, -1, 0, false},
    {'e', 4, &C::NumDPotencia, nullptr, kPanelPotencia, -1, 0, false},
    {'1', 4, &C::NumFactorPotencia, nullptr, kPanelPotencia, -1, -1, false},
    {'2', 4, &C::NumDFactorPotencia, nullptr, kPanelPotencia, -1, -1, false},
    {'3', 4, &C::NumCosenoPhi, nullptr, kPanelPotencia, -1, -1, false},
    {'w', 4, &C::NumEActiva, nullptr, kPanelEnergia, -1, 0, false},
    {'v', 4, &C::NumEReactiva, nullptr, kPanelEnergia, -1, 0, false},
    {'8', 4, &C::NumEAparente, nullptr, kPanelEnergia, -1, 0, false},
    {'N', 4, &C::NumMains1, nullptr, kPanelMains, -1, -1, false},
    {'n', 4, &C::NumMains2, nullptr, kPanelMains, -1, -1, false},
    {'O', 4, &C::NumMains1V, nullptr, kPanelMains, -1, 0, false},
    {'o', 4, &C::NumMains2V, nullptr, kPanelMains, -1, 0, false},
    {'K', 8, &C::NumPst, nullptr, kPanelFlicker, -1, -1, false},
    {'L', 8, &C::NumPlt, nullptr, kPanelFlicker, -1, -1, false},
    {'k', 8, &C::NumPst1min, nullptr, kPanelFlicker, -1, -1, false},
    {'5', 8, &C::NumPF5, nullptr, kPanelFlicker, -1, -1, false},
    {'A', 8, &C::NumEspectroV, &C::NumEspectroA, kPanelArmonicos, -1, -1, true},
    {'b', 8, &C::NumEspectroFV, &C::NumEspectroFA, kPanelArmonicos, -1, -1, true},
    {'i', 8, &C::NumInterEspectro, nullptr, kPanelArmonicos, -1, -1, true},
    {'4', 8, &C::NumKFactorA, nullptr, kPanelArmonicos, -1, -1, false},
    {'a', 8, &C::NumEspectroW, nullptr, kPanelArmonicosW, -1, -1, false},
    {'c', 8, &C::NumEspectroFW, nullptr, kPanelArmonicosW, -1, -1, false},
    {'6', 8, &C::NumKFactorW, nullptr, kPanelArmonicosW, -1, -1, false},
    {'h', 8, &C::NumDistorsionW, nullptr, kPanelArmonicosW, kPanelDistorsionW, -1, false},
    {'H', 8, &C::NumDistorsionV, &C::NumDistorsionA, kPanelArmonicos, kPanelDistorsion, -1, true},
};

// Kinds that count once per record.
struct ReglaRegistro {
    char clase;
    Contador contador;
};

// Each of these kinds adds 1 to its counter per record, whatever its channels hold. No code here
// also appears in kReglas.
constexpr ReglaRegistro kPorRegistro[] = {
    {'F', &C::NumFrecuencia},        {'U', &C::NumDesequilibrio},     {'x', &C::NumDesequilibrioAneg},
    {'X', &C::NumSequenceZeroVolt},  {'Y', &C::NumSequencePosVolt},   {'Z', &C::NumSequenceNegVolt},
    {'9', &C::NumSequenceZeroAmp},   {'y', &C::NumSequencePosAmp},    {'z', &C::NumSequenceNegAmp},
    {'j', &C::NumSinMedidas},        {'7', &C::NumWaveform},          {'T', &C::NumTransitorio},
    {'R', &C::NumPerfilRMS},         {'D', &C::NumDip},               {'P', &C::NumPico},
    {'I', &C::NumInterrupcion},      {'S', &C::NumVRT},
};

// Linear search, first match or null. The table is small and the lookup runs once per record.
const ReglaCanales* BuscaRegla(char clase) {
    for (const ReglaCanales& r : kReglas) {
        if (r.clase == clase) return &r;
    }
    return nullptr;
}

const ReglaRegistro* BuscaPorRegistro(char clase) {
    for (const ReglaRegistro& r : kPorRegistro) {
        if (r.clase == clase) return &r;
    }
    return nullptr;
}

// The present flags of a record of the value families; null for other classes.
FlagsCanal* PresentesDe(BaseEvent* r) {
    if (auto* m = dynamic_cast<Medida*>(r)) return &m->Presente;
    if (auto* e = dynamic_cast<Espectro*>(r)) return &e->Presente;
    if (auto* p = dynamic_cast<Pst*>(r)) return &p->Presente;
    return nullptr;
}

// Dips, peaks, interruptions, VRT ('S'), transients and RMS profiles. Unlike EsEvento, 'j' is left
// out, so records without measurements move no event index.
bool EsEventoDeNavegacion(char clase) { return std::string_view("DPISTR").find(clase) != std::string_view::npos; }

// Text of a fixed-size identity field up to its first zero byte.
template <std::size_t N>
std::string TextoCampo(const std::array<char, N>& campo) {
    // With no zero byte, all N chars are taken.
    const auto fin = std::find(campo.begin(), campo.end(), '\0');
    return std::string(campo.begin(), fin);
}

// A unit exponent goes up in steps of 3 while a maximum passes 10^(e + 3), up to 6 (mega): the
// unit prefixes name nothing larger.
constexpr int kExponenteMaximo = 6;
// Indexed by e / 3. Exponent 0 compares against 1e3 and exponent 3 against 1e6; the
// kExponenteMaximo test keeps exponent 6 from indexing.
constexpr double kUmbralExponente[] = {1e3, 1e6};

void AplicaReglaCanales(const ReglaCanales& regla, BaseEvent* r, const Configuration& cfg, VistaRegistro& vista) {
    FlagsCanal* presentes = PresentesDe(r);
    // A record of another class under a channel code marks no slot and adds to no counter.
    if (presentes == nullptr) return;
    // Clears channel 7 in the record itself, before the loop, so that channel neither marks a slot
    // nor counts, and later readers of the record see it absent too.
    if (regla.reglaM640 && cfg.Tipo == 'F' && (cfg.Topol == 1 || cfg.Topol == 4)) (*presentes)[7] = false;
    // Only Medida records carry Maximo, so spectra and flicker records never raise an exponent.
    auto* medida = dynamic_cast<Medida*>(r);
    bool tensiones = false;
    bool corrientes = false;
    for (int j = 0; j < regla.canales; ++j) {
        if (!(*presentes)[j]) continue;
        (j < 4 ? tensiones : corrientes) = true;
        vista.Paneles[regla.panel].MarcaSlot(j);
        if (regla.panel2 >= 0) vista.Paneles[regla.panel2].MarcaSlot(j);
        if (regla.filaExponente >= 0 && medida != nullptr) {
            int& e = vista.Paneles[regla.panel].Exponente[regla.filaExponente][j];
            // At most one step per record, judged against the exponent reached so far. A channel
            // whose maximum is 5e6 goes from 0 to 3 on one record and from 3 to 6 on a later one.
            if (e < kExponenteMaximo && medida->Maximo[j] > kUmbralExponente[e / 3]) e += 3;
        }
    }
    // With a single counter, any present channel counts the record once. With a V/A pair, a record
    // holding both voltages and currents raises both.
    if (regla.a == nullptr) {
        if (tensiones || corrientes) ++(vista.*regla.v);
        return;
    }
    if (tensiones) ++(vista.*regla.v);
    if (corrientes) ++(vista.*regla.a);
}

// An RQM620 distortion record takes the root of the sum of squares of the harmonics (orders 2 and
// up, at most 50) of the spectrum after it; without such a spectrum its channels are cleared.
void AplicaReglaRQM620(ListaRegistros& registros, std::size_t i, VistaRegistro& vista) {
    // A distortion record that is not a Medida is left unchanged and is not counted.
    auto* distorsion = dynamic_cast<Medida*>(registros[i].get());
    if (distorsion == nullptr) return;
    const Espectro* espectro = nullptr;
    // Only the next record is looked at, and only when its kind is 'A'. A spectrum further on is
    // ignored.
    if (i + 1 < registros.size() && registros[i + 1]->Clase == 'A') {
        espectro = dynamic_cast<const Espectro*>(registros[i + 1].get());
    }
    for (int j = 0; j < kNumCanales; ++j) {
        const bool presente = espectro != nullptr && espectro->Presente[j];
        if (presente) {
            const std::vector<float>& valores = espectro->Valores[j];
            // The cap of 51 values means indices 2 to 50 are summed. Example: values 3 and 4 at
            // indices 2 and 3 give sqrt(9 + 16) = 5.
            const std::size_t n = std::min<std::size_t>(valores.size(), 51);
            float suma = 0.0f;
            for (std::size_t k = 2; k < n; ++k) suma += valores[k] * valores[k];
            distorsion->Medio[j] = std::sqrt(suma);
        }
        // Without a spectrum, Medio keeps whatever it held and only the present flag is cleared.
        distorsion->Presente[j] = presente;
        // The flags are assigned, not only set, so a later RQM620 record can hide channels an
        // earlier one showed.
        for (int panel : {kPanelArmonicos, kPanelDistorsion}) {
            vista.Paneles[panel].ConDatos[j] = presente;
            vista.Paneles[panel].Visible[j] = presente;
        }
    }
    // Counted on every call, even when no channel was present.
    ++vista.NumDistorsionV;
}

// Moves the first and last event index, and marks the channel of Dip, Interrupcion and VRT
// records. A record of another class marks none.
void AnotaEvento(BaseEvent* r, int i, VistaRegistro& vista) {
    if (vista.PrimerEvento == -1) vista.PrimerEvento = i;
    vista.UltimoEvento = i;
    int canal = -1;
    if (auto* dip = dynamic_cast<Dip*>(r)) canal = dip->Canal;
    if (auto* inter = dynamic_cast<Interrupcion*>(r)) canal = inter->Canal;
    if (auto* vrt = dynamic_cast<VRT*>(r)) canal = vrt->Canal;
    // A channel byte from a file outside 0-7 marks no channel.
    if (canal >= 0 && canal < kNumCanales) {
        vista.DipsCanales[canal] = true;
        vista.EventosCanales[canal] = true;
    }
}

}  // namespace

ResultadoRecorrido RecorreRegistros(ListaRegistros& registros, const Configuration& cfg, VistaRegistro& vista,
                                    const Avance& avance) {
    ResultadoRecorrido resultado;
    for (std::size_t indice = 0; indice < registros.size(); ++indice) {
        // Asked before each record. A false answer returns at once with Cancelado, leaving `vista`
        // with the counts of the records already walked.
        if (!Sigue(avance, indice, indice, registros.size())) {
            resultado.Cancelado = true;
            return resultado;
        }
        BaseEvent* r = registros[indice].get();
        const int i = static_cast<int>(indice);
        // The NaN test is needed because any < comparison with NaN is false. Once cleared,
        // Ordenada stays false for the rest of the walk.
        if (std::isnan(r->Tiempo) || (indice > 0 && r->Tiempo < registros[indice - 1]->Tiempo)) {
            resultado.Ordenada = false;
        }
        const char clase = r->Clase;
        // An 'H' record under Tipo '1' takes the spectrum rule instead of its kReglas entry. Any
        // other 'H' goes through the channel table.
        if (clase == 'H' && cfg.Tipo == '1') {
            AplicaReglaRQM620(registros, indice, vista);
            resultado.HayTHD = true;
        } else if (const ReglaCanales* regla = BuscaRegla(clase)) {
            AplicaReglaCanales(*regla, r, cfg, vista);
        } else if (const ReglaRegistro* porRegistro = BuscaPorRegistro(clase)) {
            ++(vista.*porRegistro->contador);
        }
        // 'm' is in neither table. Only channels 0 and 4 are looked at, each raising its own DC
        // counter.
        if (clase == 'm') {
            if (auto* dc = dynamic_cast<Medida*>(r)) {
                if (dc->Presente[0]) ++vista.NumMedidaDCV;
                if (dc->Presente[4]) ++vista.NumMedidaDCA;
            }
        }
        // 'T' and 'R' only move the first and last event index; the other navigation kinds also
        // mark a channel through AnotaEvento.
        if (EsEventoDeNavegacion(clase)) {
            if (clase == 'T' || clase == 'R') {
                if (vista.PrimerEvento == -1) vista.PrimerEvento = i;
                vista.UltimoEvento = i;
            } else {
                AnotaEvento(r, i, vista);
            }
        }
        if (clase == 'T') {
            if (vista.PrimerTransitorio == -1) vista.PrimerTransitorio = i;
            vista.UltimoTransitorio = i;
        }
        // Both the class and the code must match, so a PerfilRMS object under another code marks
        // nothing here.
        if (auto* perfil = dynamic_cast<PerfilRMS*>(r); perfil != nullptr && clase == 'R') {
            if (vista.PrimerPerfil == -1) vista.PrimerPerfil = i;
            vista.UltimoPerfil = i;
            for (int j = 0; j < kNumCanales; ++j) {
                if (!perfil->Canal[j]) continue;
                vista.Paneles[kPanelPerfiles].MarcaSlot(j);
                vista.EventosCanales[j] = true;
            }
        }
        if (auto* onda = dynamic_cast<Waveform*>(r); onda != nullptr && clase == '7') {
            for (int j = 0; j < kNumCanales; ++j) {
                if (!onda->PresenteOnda[j]) continue;
                vista.DipsCanales[j] = true;
                vista.FormaCanales[j] = true;
            }
        }
        // Each Info record overwrites the identity, so the last one in the list wins.
        if (auto* info = dynamic_cast<Info*>(r); info != nullptr && clase == 'l') {
            resultado.Identidad.Presente = true;
            resultado.Identidad.Version = info->Version;
            resultado.Identidad.NumeroSerie = TextoCampo(info->NumeroSerie);
            resultado.Identidad.Modelo = TextoCampo(info->Modelo);
            resultado.Identidad.Firmware = TextoCampo(info->Firmware);
        }
    }
    return resultado;
}

std::optional<bool> HayRegistrosContados(const ContadoresRegistros& c, char clase) {
    // 'm' has no table entry, so it is answered first from its two DC counters.
    if (clase == 'm') return c.NumMedidaDCV + c.NumMedidaDCA > 0;
    if (const ReglaCanales* r = BuscaRegla(clase)) return c.*r->v > 0 || (r->a != nullptr && c.*r->a > 0);
    if (const ReglaRegistro* r = BuscaPorRegistro(clase)) return c.*r->contador > 0;
    return std::nullopt;
}

bool HayTensionCorriente(const ContadoresRegistros& c) {
    return c.NumMedidaV || c.NumMedidaA || c.NumMedidaHalfCycleV || c.NumMedidaHalfCycleA || c.NumMedidaPeakV ||
           c.NumMedidaPeakA || c.NumMedidaCrestFactorV || c.NumMedidaCrestFactorA || c.NumMedidaFundV ||
           c.NumMedidaFundA;
}

std::array<bool, kNumHojas> HojasVisibles(const ContadoresRegistros& c, std::size_t numRegistros) {
    std::array<bool, kNumHojas> h{};
    h[kHojaSumario] = true;
    // The grid sheet is hidden when the recording has waveforms or exactly one record.
    h[kHojaRejilla] = c.NumWaveform == 0 && numRegistros != 1;
    h[kHojaTension] = h[kHojaEstadisticas] = HayTensionCorriente(c);
    h[kHojaDips] = c.NumDip || c.NumPico || c.NumInterrupcion;
    h[kHojaMainsSignaling] = c.NumMains1 || c.NumMains2 || c.NumMains1V || c.NumMains2V;
    h[kHojaTransitorios] = c.NumTransitorio > 0;
    h[kHojaArmonicos] = c.NumEspectroV || c.NumEspectroA || c.NumDistorsionV || c.NumDistorsionA ||
                        c.NumInterEspectro || c.NumKFactorA || c.NumEspectroFV || c.NumEspectroFA;
    h[kHojaArmonicosW] = c.NumEspectroW || c.NumDistorsionW || c.NumEspectroFW;
    h[kHojaFrecuencia] = c.NumFrecuencia || c.NumDesequilibrio || c.NumDesequilibrioAneg ||
                         c.NumSequencePosVolt || c.NumSequenceNegVolt || c.NumSequenceZeroVolt ||
                         c.NumSequencePosAmp || c.NumSequenceNegAmp || c.NumSequenceZeroAmp;
    // Energy records and NumDPotencia do not show this sheet.
    h[kHojaPotencia] =
        c.NumSPower + c.NumPActiva + c.NumPReactiva + c.NumFactorPotencia + c.NumDFactorPotencia + c.NumCosenoPhi > 0;
    h[kHojaFlicker] = c.NumPst || c.NumPlt || c.NumPst1min || c.NumPF5;
    h[kHojaBitmaps] = c.NumBitmaps > 0;
    // The Distortion and VRT sheets are never shown from here, whatever their counters hold.
    h[kHojaDistorsion] = false;
    h[kHojaPerfiles] = c.NumPerfilRMS > 0;
    h[kHojaEnergia] = c.NumEActiva || c.NumEReactiva || c.NumEAparente;
    h[kHojaVRT] = false;
    h[kHojaWaveform] = c.NumWaveform > 0;
    return h;
}

NombresCanales NombresBotonesCanal(const Configuration& cfg) {
    // Wirings 1, 4 and 6 are treated as delta.
    const bool delta = cfg.Topol == 1 || cfg.Topol == 4 || cfg.Topol == 6;
    // Any naming other than 'E' takes the US names. 'E' with a non-delta wiring keeps the buttons
    // unchanged.
    if (cfg.NomFa != 'E') return delta ? NombresCanales::USDelta : NombresCanales::US;
    return delta ? NombresCanales::EuroDelta : NombresCanales::SinCambio;
}

EdicionesEnergia EdicionesAgregacionEnergia(TDateTime periodo, const std::string& separadorDecimal) {
    EdicionesEnergia e;
    const auto partes = DecodeDateTime(periodo);
    // A period that cannot be decoded leaves minutes 0 and seconds empty.
    if (!partes) return e;
    e.minutos = partes->time.minute;
    // Any period with milliseconds shows 0.5, whatever its seconds field holds: both 1.5 s and
    // 0.25 s read "0" plus the separator plus "5".
    e.segundos = partes->time.millisecond == 0 ? std::to_string(partes->time.second) : "0" + separadorDecimal + "5";
    return e;
}

std::array<bool, 3> CajasFactorSinDatos(const ContadoresRegistros& c) {
    // Apparent power (NumSPower) is not in this sum, so a recording with only apparent power
    // disables no box.
    if (c.NumPActiva + c.NumPReactiva + c.NumFactorPotencia + c.NumDFactorPotencia + c.NumCosenoPhi <= 0) return {};
    return {c.NumFactorPotencia == 0, c.NumDFactorPotencia == 0, c.NumCosenoPhi == 0};
}

std::vector<TDateTime> DiasDeRegistros(const ListaRegistros& registros, bool ordenada) {
    std::vector<TDateTime> dias;
    if (registros.empty()) return dias;
    TDateTime d = registros.front()->Tiempo;
    dias.push_back(d);
    if (ordenada) {
        // A day's records stand together: the next day starts where this one's run ends.
        for (auto it = registros.begin();;) {
            const TDateTime dia = DayOf(d);
            // partition_point needs every record of `dia` to precede the others from `it` on,
            // which a time-ordered list gives. Example: days 1,1,1,2,2 from index 0 stop at index
            // 3, then day 2 runs to the end and the loop returns.
            it = std::partition_point(it, registros.end(), [dia](const auto& r) { return DayOf(r->Tiempo) == dia; });
            if (it == registros.end()) return dias;
            d = (*it)->Tiempo;
            dias.push_back(d);
        }
    }
    // Without order, a new entry starts each time the day differs from the current run's day, so a
    // day that comes back appears again. Example: days 1,2,1 give three entries.
    for (const auto& r : registros) {
        if (DayOf(r->Tiempo) != DayOf(d)) {
            d = r->Tiempo;
            dias.push_back(d);
        }
    }
    return dias;
}

int IndiceDia(const std::vector<TDateTime>& dias, TDateTime t) {
    for (std::size_t i = 0; i < dias.size(); ++i) {
        // With `dias` in increasing order, this is the entry for t's own day or for the next
        // recorded day after it.
        if (DayOf(dias[i]) >= DayOf(t)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace lumetra
