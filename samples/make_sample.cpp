// Writes the sample recording that `make run` opens: one week of a three-phase installation
// measured every ten minutes, with harmonics, flicker, power and energy, and a few events
// (dips, a swell, an interruption, a transient, a rapid voltage change) with their RMS
// profiles, and one saved screen of the logger. The values come from a fixed pseudo-random
// sequence, so the file is the same on every run.
//
// Usage: make_sample OUTPUT.kvd

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "KvdFile.h"
#include "M640ScreenBuilder.h"
#include "draw.h"
#include "TDateTime.h"

namespace {

// Times here are in days: one minute is 1/1440 of a day and one second is 1/86400, so each time is
// a date plus day fractions.
constexpr double kMinute = 1.0 / 1440;
constexpr double kSecond = 1.0 / 86400;
// This gives 1008 intervals. The loop in main, the Info time at the end of the week and the energy
// totals all depend on this count.
constexpr int kIntervals = 7 * 24 * 6;  // ten-minute intervals in a week

// A small generator with the same sequence everywhere (xorshift64*).
class Random {
public:
    // Each call advances the shared state once, so each value depends on how many draws came
    // before it. Adding, removing or reordering any draw changes every later value in the file.
    double Uniform(double low, double high) {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const std::uint64_t x = state_ * 2685821657736338717ULL;
        // x >> 11 keeps 53 bits, and dividing by 2^53 maps them into [0, 1), so the result lies in
        // [low, high) and never reaches high.
        return low + (high - low) * static_cast<double>(x >> 11) / 9007199254740992.0;
    }

private:
    // The state must start non-zero, because the xorshift steps map zero to zero and every call
    // would then return low.
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// Share of the peak load at a time of day: low at night, peaks in the morning and evening.
double Load(TDateTime t) {
    // h is the hour of day, taken from the fractional part of the day; 0.75 of a day gives 18.0.
    const double h = (t - std::floor(t)) * 24;
    const double morning = std::exp(-std::pow((h - 9.5) / 2.5, 2));
    const double evening = std::exp(-std::pow((h - 19.0) / 2.0, 2));
    const bool weekend = static_cast<long>(std::floor(t) + 5) % 7 >= 5;  // 2026-11-07 is a Saturday
    // On a weekday at 09:30 the morning bump is 1, giving 0.18 + 0.75 = 0.93. At 03:00 both bumps
    // are near zero and the result is about 0.18. The 0.8 keeps the evening peak below the morning
    // peak.
    return 0.18 + (weekend ? 0.45 : 0.75) * std::max(morning, 0.8 * evening);
}

// Fills channel c of a multi-channel record with a mean and a band of plus or minus spread around
// it. A spread of 0 makes minimum, mean and maximum equal, which the energy counters rely on.
void Set(Medida& m, int c, double mean, double spread) {
    m.Presente[c] = true;
    m.Medio[c] = static_cast<float>(mean);
    m.Minimo[c] = static_cast<float>(mean - spread);
    m.Maximo[c] = static_cast<float>(mean + spread);
}

// Does the same for records with a single value. Only Presente[0] is set.
void SetScalar(Desequilibrio& d, double mean, double spread) {
    d.Presente[0] = true;
    d.Medio = static_cast<float>(mean);
    d.Minimo = static_cast<float>(mean - spread);
    d.Maximo = static_cast<float>(mean + spread);
}

// An energy counter: it adds the energy of the interval to what it held before.
void Accumulate(Medida& m, int c, double energy) {
    // The map is static, so the totals keep growing across every call for the life of the process.
    // The key pairs the record class with the channel, which keeps active, reactive and apparent
    // energy of one channel in separate sums.
    static std::map<std::pair<char, int>, double> counters;
    double& sum = counters[{m.Clase, c}];
    sum += energy;
    Set(m, c, sum, 0);
}

// Sequence components, the remaining power kinds, mains signalling and the short-term flicker.
void AddPowerQuality(ListaRegistros& list, TDateTime t, Random& rnd, double load) {
    // Each line draws once from rnd, in this order, so moving a line shifts every later value.
    SetScalar(AgregaRegistro<DesequilibrioAneg>(list, t), 2.0 + 4.0 * load + rnd.Uniform(0, 0.5), 0.6);
    SetScalar(AgregaRegistro<SequencePosVolt>(list, t), 235.0 - 8.0 * load + rnd.Uniform(-0.5, 0.5), 1.0);
    SetScalar(AgregaRegistro<SequenceNegVolt>(list, t), 0.8 + 1.4 * load + rnd.Uniform(0, 0.2), 0.3);
    SetScalar(AgregaRegistro<SequenceZeroVolt>(list, t), 0.4 + 0.6 * load + rnd.Uniform(0, 0.1), 0.2);
    SetScalar(AgregaRegistro<SequencePosAmp>(list, t), 160.0 * load + rnd.Uniform(-2, 2), 8.0);
    SetScalar(AgregaRegistro<SequenceNegAmp>(list, t), 6.0 * load + rnd.Uniform(0, 0.5), 1.0);
    SetScalar(AgregaRegistro<SequenceZeroAmp>(list, t), 4.0 * load + rnd.Uniform(0, 0.5), 1.0);
    auto& dpf = AgregaRegistro<DFactorPotencia>(list, t);
    auto& distortion = AgregaRegistro<DPotencia>(list, t);
    auto& signal1V = AgregaRegistro<Mains1V>(list, t);
    auto& signal2V = AgregaRegistro<Mains2V>(list, t);
    auto& signal1 = AgregaRegistro<Mains1>(list, t);
    auto& signal2 = AgregaRegistro<Mains2>(list, t);
    auto& short1 = AgregaRegistro<Pst1min>(list, t);
    // Channels 0-2 are the phases. Channel 3 gets only the displacement factor and the distortion
    // power (tripled). Signalling and the one-minute flicker stop at the three phases.
    for (int p = 0; p < 4; ++p) {
        Set(dpf, p, 0.96 - 0.03 * load + rnd.Uniform(-0.01, 0.01), 0.015);
        Set(distortion, p, (p == 3 ? 3 : 1) * (1800.0 * load + rnd.Uniform(0, 150)), 300.0);
        if (p == 3) continue;
        Set(signal1V, p, 1.1 + 0.4 * load + rnd.Uniform(0, 0.2), 0.3);
        Set(signal2V, p, 0.6 + 0.2 * load + rnd.Uniform(0, 0.1), 0.2);
        Set(signal1, p, 0.5 + 0.2 * load + rnd.Uniform(0, 0.1), 0.1);
        Set(signal2, p, 0.25 + 0.1 * load + rnd.Uniform(0, 0.05), 0.05);
        short1.Presente[p] = true;
        short1.Valor[p] = static_cast<float>(0.3 + 0.6 * load + rnd.Uniform(0, 0.3));
    }
}

// The measured values of one interval.
void AddInterval(ListaRegistros& list, TDateTime t, Random& rnd, bool interrupted) {
    // Every quantity below scales with this one load figure, so they all rise and fall together
    // through the day.
    const double load = Load(t);
    double volts[3], amps[3], pf[3];
    auto& m = AgregaRegistro<Medida>(list, t);
    for (int p = 0; p < 3; ++p) {
        // The phases differ in a fixed pattern: voltages fall by 0.7 per phase, and currents scale
        // by 0.88, 1.00 and 1.12. For phase 1 at load 0.5, ignoring the random terms, this gives
        // 236 - 4.5 - 0.7 = 230.8 V and 80 A.
        volts[p] = 236.0 - 9.0 * load + rnd.Uniform(-1.2, 1.2) - p * 0.7;
        amps[p] = 160.0 * load * (1.0 + 0.12 * (p - 1)) + rnd.Uniform(-2, 2);
        pf[p] = 0.93 - 0.05 * load + rnd.Uniform(-0.01, 0.01);
        Set(m, p, volts[p], 2.5 + rnd.Uniform(0, 1.5));
        Set(m, 4 + p, amps[p], amps[p] * 0.15);
        // An interval that holds the interruption keeps its mean but gets a minimum below 1 V on
        // all three phases.
        if (interrupted) m.Minimo[p] = static_cast<float>(rnd.Uniform(0.2, 0.9));
    }
    // Channels 3 and 7 use their own formulas, apart from voltage channels 0-2 and current
    // channels 4-6.
    Set(m, 3, 0.6 + 1.5 * load, 0.3);
    Set(m, 7, 12.0 * load + rnd.Uniform(0, 2), 3.0);

    SetScalar(AgregaRegistro<Frecuencia>(list, t), 50.0 + rnd.Uniform(-0.04, 0.04), 0.06);
    SetScalar(AgregaRegistro<Desequilibrio>(list, t), 0.35 + 0.6 * load + rnd.Uniform(0, 0.1), 0.2);

    auto& thd = AgregaRegistro<Distorsion>(list, t);
    for (int p = 0; p < 3; ++p) {
        Set(thd, p, 2.1 + 1.6 * load + rnd.Uniform(0, 0.3), 0.4);
        Set(thd, 4 + p, 9.0 + 8.0 * load + rnd.Uniform(0, 1.5), 2.0);
    }

    auto& active = AgregaRegistro<PActiva>(list, t);
    auto& reactive = AgregaRegistro<PReactiva>(list, t);
    auto& apparent = AgregaRegistro<SPower>(list, t);
    auto& factor = AgregaRegistro<FactorPotencia>(list, t);
    auto& cosphi = AgregaRegistro<CosenoPhi>(list, t);
    auto& eActive = AgregaRegistro<EActiva>(list, t);
    auto& eReactive = AgregaRegistro<EReactiva>(list, t);
    auto& eApparent = AgregaRegistro<EAparente>(list, t);
    double totals[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p) {
        // Apparent power is V times I, and active power is that times the power factor. Reactive
        // power follows from S² = P² + Q², and the max(0, ...) keeps the root real if rounding
        // makes P exceed S. Continuing phase 1 with pf 0.905: S = 18464, P ≈ 16710, Q ≈ 7850.
        const double s = volts[p] * amps[p];
        const double pw = s * pf[p];
        const double q = std::sqrt(std::max(0.0, s * s - pw * pw));
        Set(active, p, pw, pw * 0.12);
        Set(reactive, p, q, q * 0.12);
        Set(apparent, p, s, s * 0.12);
        Set(factor, p, pf[p], 0.02);
        Set(cosphi, p, std::min(1.0, pf[p] + 0.015), 0.02);
        // Dividing by 6 gives the energy of a power held for one sixth of an hour: a power of 6000
        // adds 1000 per interval.
        Accumulate(eActive, p, pw / 6);
        Accumulate(eReactive, p, q / 6);
        Accumulate(eApparent, p, s / 6);
        totals[0] += pw;
        totals[1] += q;
        totals[2] += s;
    }
    // Channel 3 holds the three-phase sums. Its power factor is summed P over summed S, not a mean
    // of the phase factors.
    Set(active, 3, totals[0], totals[0] * 0.1);
    Set(reactive, 3, totals[1], totals[1] * 0.1);
    Set(apparent, 3, totals[2], totals[2] * 0.1);
    Set(factor, 3, totals[0] / totals[2], 0.02);
    Set(cosphi, 3, std::min(1.0, totals[0] / totals[2] + 0.015), 0.02);
    Accumulate(eActive, 3, totals[0] / 6);
    Accumulate(eReactive, 3, totals[1] / 6);
    Accumulate(eApparent, 3, totals[2] / 6);

    auto& pst = AgregaRegistro<Pst>(list, t);
    for (int p = 0; p < 3; ++p) {
        pst.Presente[p] = true;
        // An interrupted interval gets 2.0 added to its short-term flicker, so the event also
        // shows in the flicker trend.
        pst.Valor[p] = static_cast<float>(0.25 + 0.5 * load + rnd.Uniform(0, 0.25) + (interrupted ? 2.0 : 0.0));
    }
    // This draws from rnd after every value above, so it must stay last to keep the sequence.
    AddPowerQuality(list, t, rnd, load);
}

// Harmonic spectra of voltages and currents in percent of the fundamental, orders 0 to 50.
void AddSpectrum(ListaRegistros& list, TDateTime t, Random& rnd) {
    auto& a = AgregaRegistro<Espectro>(list, t);
    const double load = Load(t);
    // Channels 3 and 7 get no spectrum.
    for (int c : {0, 1, 2, 4, 5, 6}) {
        const bool current = c >= 4;
        a.Presente[c] = true;
        auto& v = a.Valores[c];
        // The index is the harmonic order: order 0 stays 0, and order 1 is the 100 percent
        // reference.
        v.assign(51, 0.0f);
        v[1] = 100.0f;
        for (int n = 2; n <= 50; ++n) {
            const double odd = n % 2 ? 1.0 : 0.15;
            const double triplen = n % 3 == 0 ? (current ? 1.4 : 0.6) : 1.0;
            // Voltage harmonics have a fixed size, while current harmonics grow with load. Even
            // orders weigh 0.15, and triplens weigh 1.4 for current and 0.6 for voltage. Example:
            // current, load 0.5, order 3 gives 15 * 1.4 / 3 = 7.0 percent before the 0.8-1.2
            // jitter.
            const double level = (current ? 30.0 * load : 3.5) * odd * triplen / n;
            v[n] = static_cast<float>(level * rnd.Uniform(0.8, 1.2));
        }
    }
}

// The K-factor and the phase angles of the harmonics, and the harmonics of power with their THD
// and K-factor, from the load alone (no draw of the random sequence).
void AddHarmonicExtras(ListaRegistros& list, TDateTime t) {
    // Nothing here draws from rnd, so this call can be moved or dropped without changing any other
    // record.
    const double load = Load(t);
    auto& kFactor = AgregaRegistro<KFactorA>(list, t);
    auto& angles = AgregaRegistro<EspectroF>(list, t);
    auto& power = AgregaRegistro<EspectroW>(list, t);
    auto& powerThd = AgregaRegistro<DistorsionW>(list, t);
    auto& powerK = AgregaRegistro<KFactorW>(list, t);
    for (int p = 0; p < 3; ++p) {
        Set(kFactor, 4 + p, 1.4 + 2.2 * load + 0.05 * p, 0.2);
        Set(powerThd, p, 1.5 + 4.0 * load + 0.1 * p, 0.3);
        Set(powerK, p, 1.1 + 0.8 * load, 0.1);
        for (int c : {p, 4 + p}) {
            // Voltage angles hold two values before order 1, current angles one.
            angles.Presente[c] = true;
            // A voltage vector therefore has 53 entries and a current vector 52, with order n at
            // index n - 1 + first.
            const int first = c < 4 ? 2 : 1;
            angles.Valores[c].assign(51 + first, 0.0f);
            for (int n = 1; n <= 50; ++n) {
                // fmod of a non-negative value lies in [0, 360), so angles land in [-180, 180).
                // Example: phase 0 voltage, order 1, load 0 gives 37 - 180 = -143 degrees.
                const double angle = std::fmod(n * (37.0 + 11.0 * p) + 90.0 * load + (c >= 4 ? 25.0 : 0.0), 360.0) - 180.0;
                angles.Valores[c][n - 1 + first] = static_cast<float>(angle);
            }
        }
        power.Presente[p] = true;
        power.Valores[p].assign(51, 0.0f);
        power.Valores[p][1] = 100.0f;
        // Uses the same index layout as the spectra: order 1 at 100, odd orders 12 * load / n,
        // even orders 2 * load / n.
        for (int n = 2; n <= 50; ++n) power.Valores[p][n] = static_cast<float>((n % 2 ? 12.0 : 2.0) * load / n);
    }
}

// The RMS profile of an event: half-cycle maxima and minima around it, on the three phases.
void AddProfile(ListaRegistros& list, TDateTime t, int phase, double depth, double seconds) {
    // The profile starts 0.2 s before the event. At 10 ms per sample that is 20 samples, so the
    // event begins at sample 20.
    auto& r = AgregaRegistro<PerfilRMS>(list, t - 0.2 * kSecond);
    r.Intervalo = 0.01 * kSecond;
    r.HayMax = r.HayMin = true;
    // The added half second covers 0.2 s before the event and 0.3 s after it. Example: 0.18 s
    // gives 68 samples, of which 20-37 are inside the event.
    const int samples = static_cast<int>((seconds + 0.5) * 100);
    for (int p = 0; p < 3; ++p) {
        r.Canal[p] = true;
        for (int i = 0; i < samples; ++i) {
            const bool inside = i >= 20 && i < 20 + static_cast<int>(seconds * 100);
            // Only the chosen phase moves by depth; the others stay at 231 with a small ripple.
            // Each max sits 0.8 above and each min 0.8 below the value.
            const double v = 231.0 + (p == phase && inside ? depth : 0.0) + 0.3 * std::sin(i * 0.7 + p);
            r.SerieMax[p].push_back(static_cast<float>(v + 0.8));
            r.SerieMin[p].push_back(static_cast<float>(v - 0.8));
        }
    }
}

// Adds the profile first, then the event record of class T at the same instant. Depth is taken
// from the profile's 231 baseline, so a value of 172 gives a depth of -59 and the profile bottoms
// out at 172. Duration is stored in days.
template <class T>
void AddVoltageEvent(ListaRegistros& list, TDateTime t, int phase, double value, double seconds) {
    AddProfile(list, t, phase, value - 231.0, seconds);
    auto& e = AgregaRegistro<T>(list, t);
    e.Canal = static_cast<char>(phase);
    e.Valor = static_cast<float>(value);
    e.Duracion = seconds * kSecond;
}

void AddTransient(ListaRegistros& list, TDateTime t, int phase) {
    auto& tr = AgregaRegistro<Transitorio>(list, t);
    constexpr int kSamples = 512;
    // At 25600 samples per second, 512 samples span 20 ms, which is one 50 Hz cycle.
    tr.Intervalo = kSecond / 25600;
    for (int p = 0; p < 3; ++p) {
        tr.Presente[p] = true;
        for (int i = 0; i < kSamples; ++i) {
            // The three phases are 120 degrees apart, each with a peak of 325.
            const double angle = 2 * std::numbers::pi * 50 * i / 25600.0 - p * 2 * std::numbers::pi / 3;
            double v = 325.0 * std::sin(angle);
            // The ring on the chosen phase starts at sample 200, about 7.8 ms into the record, and
            // lasts 30 samples.
            if (p == phase && i >= 200 && i < 230) v += 480.0 * std::exp(-(i - 200) / 6.0) * std::cos((i - 200) * 1.3);
            // The instrument stores raw samples: volts times 45.254833.
            tr.Muestras[p].push_back(static_cast<float>(v * 45.254833));
        }
    }
}

// Copies a text into a blank-padded field.
// The logger's meter screen of the three phases, drawn as the converter draws saved screens: the
// picture bytes and one byte 0.
void AddScreen(ListaPantallas& pantallas, TDateTime t) {
    // Only the gallery entry with this name becomes a screen. If no entry matches, or its
    // conversion returns non-zero, no screen is added.
    for (const auto& [name, record] : lumetra::fixtures::m640ScreenGallery()) {
        if (name != "volts_meter_all_phases") continue;
        lumetra::M640ScreenRenderer renderer;
        lumetra::DrawScreen(renderer, record);
        auto picture = std::make_unique<MapaDeBits>();
        picture->Tiempo = t;
        // resize zero-fills, so the one extra byte becomes the trailing 0.
        picture->Datos.resize(lumetra::kScreenBmpBytes + 1);
        if (lumetra::ScreenToBmp(renderer, picture->Datos) != 0) continue;
        pantallas.push_back(std::move(picture));
    }
}

// Copies min(N, size) bytes and writes no terminator. Bytes past a shorter text keep whatever the
// field held before.
template <std::size_t N>
void Text(std::array<char, N>& to, const std::string& s) {
    std::copy_n(s.begin(), std::min(N, s.size()), to.begin());
}

}  // namespace

int main(int argc, char** argv) {
    // Returns 2 for a wrong argument count and 1 for a failed write.
    if (argc != 2) {
        std::fputs("usage: make_sample OUTPUT.kvd\n", stderr);
        return 2;
    }
    const TDateTime start = *lumetra::EncodeDate(2026, 11, 2);  // a Monday
    Configuration cfg;
    cfg.Tipo = 'F';
    cfg.LugarMedida = "Main switchboard, building B";
    cfg.Cliente = "Northfield Works";
    cfg.Notas = {"Logger on the low-voltage side of transformer T2.", "Clamps 1000 A on L1, L2, L3 and N.", ""};
    cfg.Me = 4194304;
    cfg.PeriodoIntegracion = 10 * kMinute;
    cfg.VNom = 230.0f;
    cfg.CNom = 50.0f;
    cfg.FNom = 50.0f;
    cfg.Topol = 0;
    for (int c = 0; c < 3; ++c) {
        // 207 and 253 are 90 and 110 percent of VNom.
        cfg.Dip[c] = 207;
        cfg.Pico[c] = 253;
        cfg.Interrupciones[c] = true;
    }

    // Day 3 after the Monday start, at 03:41.
    const TDateTime interruptionStart = start + 3 + 3 * 60 * kMinute + 41 * kMinute;
    const TDateTime interruptionLength = 3 * kMinute + 20 * kSecond;

    Random rnd;
    ListaRegistros list;
    for (int i = 0; i < kIntervals; ++i) {
        const TDateTime t = start + i * 10 * kMinute;
        // True only for the interval whose ten minutes contain the start, the one at 03:40. The 3
        // min 20 s cut ends inside it, so no other interval is marked.
        const bool interrupted = t <= interruptionStart && interruptionStart < t + 10 * kMinute;
        AddInterval(list, t, rnd, interrupted);
        // Spectra and harmonic extras come every hour and long-term flicker every two hours. These
        // draws follow AddInterval's, in this order.
        if (i % 6 == 0) AddSpectrum(list, t, rnd);
        if (i % 6 == 0) AddHarmonicExtras(list, t);
        if (i % 12 == 0) {
            auto& plt = AgregaRegistro<Plt>(list, t);
            for (int p = 0; p < 3; ++p) {
                plt.Presente[p] = true;
                plt.Valor[p] = static_cast<float>(0.4 + 0.3 * Load(t) + rnd.Uniform(0, 0.15));
            }
        }
    }

    // Each time is start plus whole days plus hours and minutes as day fractions. The argument
    // after the time is the phase index.
    AddVoltageEvent<Dip>(list, start + 1 + 8 * 60 * kMinute + 13 * kMinute + 27.4 * kSecond, 1, 172.0, 0.18);
    AddVoltageEvent<Dip>(list, start + 2 + 6 * 60 * kMinute + 55 * kMinute + 3.1 * kSecond, 0, 196.5, 0.06);
    AddVoltageEvent<Pico>(list, start + 2 + 14 * 60 * kMinute + 2 * kMinute + 11.0 * kSecond, 0, 259.0, 0.5);
    // Starts at the same instant that marks the 03:40 interval in the loop.
    auto& cut = AgregaRegistro<Interrupcion>(list, interruptionStart);
    cut.Canal = 0;
    cut.Duracion = interruptionLength;
    AddVoltageEvent<Dip>(list, start + 4 + 11 * 60 * kMinute + 19 * kMinute + 58.2 * kSecond, 2, 121.0, 0.9);
    AddTransient(list, start + 4 + 11 * 60 * kMinute + 20 * kMinute + 4.6 * kSecond, 2);
    auto& vrt = AgregaRegistro<VRT>(list, start + 5 + 17 * 60 * kMinute + 45 * kMinute + 9.0 * kSecond);
    vrt.Canal = 0;
    vrt.Valor = 9.2f;
    // More events over the week, so that the Dips and Swells classes and the 24-hour rapid
    // change counts have something to show.
    const struct {
        double day, hour, value, seconds;
    } moreDips[] = {{0.4, 7.2, 201.0, 0.04}, {1.6, 18.9, 140.0, 1.8}, {2.3, 9.1, 60.0, 12.0},
                    {3.7, 16.4, 188.0, 0.3}, {4.2, 8.3, 205.0, 0.07}, {5.5, 12.6, 175.0, 0.7},
                    {6.1, 20.2, 150.0, 25.0}, {6.6, 6.8, 199.0, 0.09}};
    for (const auto& d : moreDips) {
        // The phase is the whole day modulo 3, and the fractional day shifts the time. For
        // example, {2.3, 9.1} lands 0.3 days plus 9.1 hours after day 2, on phase 2.
        AddVoltageEvent<Dip>(list, start + d.day + d.hour / 24, static_cast<int>(d.day) % 3, d.value, d.seconds);
    }
    const double rapid[][2] = {{1.3, 7.4}, {1.5, 12.3}, {2.4, 8.8}, {2.45, 13.1}, {3.2, 7.0}, {4.8, 11.9}};
    for (const auto& r : rapid) {
        // Each change falls at r[0] + 0.31 days. Its phase comes from the first decimal of r[0]:
        // 2.45 gives 24 % 3 = 0.
        auto& change = AgregaRegistro<VRT>(list, start + r[0] + 0.31);
        change.Canal = static_cast<char>(static_cast<int>(r[0] * 10) % 3);
        change.Valor = static_cast<float>(r[1]);
    }

    // The views rely on time order; records of one time stay in the order they were made.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->Tiempo < b->Tiempo; });

    // Added after the sort, but its time at the end of the week is later than any other record, so
    // the list stays in time order.
    auto& info = AgregaRegistro<Info>(list, start + kIntervals * 10 * kMinute);
    Text(info.Modelo, "M640");
    Text(info.Firmware, "V01.06");
    Text(info.NumeroSerie, "0640-0012345");

    ListaPantallas screens;
    // Three minutes after the swell on day 2.
    AddScreen(screens, start + 2 + 14 * 60 * kMinute + 5 * kMinute);

    std::string error;
    if (!GrabaFicheroKVD(argv[1], list, screens, &cfg, &error)) {
        std::fprintf(stderr, "make_sample: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
