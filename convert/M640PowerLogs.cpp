// The power and energy logs (modes 11, 12, 13) of the M640 image. After the 10-byte head the
// payload is a run of 16-bit words: each quantity a group of means, minima and maxima with one
// word per channel; each energy a signed 64-bit count per phase. Every log record becomes eleven
// records; the totals of the phases go into channel 3.

#include <array>
#include <cmath>
#include <memory>

#include "M640Logs.h"

namespace {

// This is the neutral current channel; PonCorrientes leaves it unset when sinNeutro_ is true.
constexpr int kNeutro = 7;
constexpr int kCanalTotal = 3;

// Each field from `corriente` on is the payload word where a group starts. A group of mean,
// minimum and maximum takes 3 x (number of channels) words, frequency takes 3 words, and each
// energy takes 4 words per phase. For example, in the 3-phase layout, currents take 4 x 3 = 12
// words, so voltages start at 12; voltages take 3 x 3 = 9, so apparent power starts at 21.
struct DisposicionPotencia {
    int modo;
    int fases;                      // phases 1..fases are channels 0..fases-1
    std::array<int, 4> corrientes;  // current channels, nCorrientes of them
    int nCorrientes;
    int corriente, tension, aparente, distorsion, frecuencia, activa, reactiva, factor, coseno;
    int energiaActiva, energiaReactiva, thdTension, thdCorriente;
};

// In this 3-phase layout the energies are 3 x 4 = 12 words each: active energy at 78, reactive at
// 90, voltage THD at 102 and current THD at 111.
constexpr DisposicionPotencia kPotencia3F{11, 3, {4, 5, 6, 7}, 4, 0, 12, 21, 30, 39, 42, 51, 60, 69, 78, 90, 102, 111};
constexpr DisposicionPotencia kPotencia2F{12, 2, {4, 5, 7}, 3, 0, 9, 15, 21, 27, 30, 36, 42, 48, 54, 62, 70, 76};
constexpr DisposicionPotencia kPotencia1F{13, 1, {4, 7}, 2, 0, 6, 9, 12, 15, 18, 21, 24, 27, 30, 34, 38, 41};

// The mean, minimum and maximum of one channel, already scaled.
struct Terna {
    double medio = 0, minimo = 0, maximo = 0;
};
using PorFase = std::array<Terna, 3>;

// How channel 3 of a quantity is formed from the phases.
enum class Total { Ninguno, Suma, Media, Fase1, Fase1MasFase3, Fase1MenosFase3 };

// With `conSigno`, the word is read as a 16-bit two's-complement value: 0xFFFF gives -1 instead of
// 65535.
double Palabra(std::span<const std::uint8_t> r, int palabra, bool conSigno) {
    const std::uint16_t w = PalabraM640(r, palabra);
    return conSigno ? static_cast<double>(static_cast<std::int16_t>(w)) : static_cast<double>(w);
}

// The three parts of a group lie `n` words apart. For example, for 3-phase voltage (primero 12, n
// 3) on phase 2 (indice 1), the mean is word 13, the minimum word 16 and the maximum word 19.
Terna LeeTerna(std::span<const std::uint8_t> r, int primero, int n, int indice, bool conSigno, double escala) {
    return {Palabra(r, primero + indice, conSigno) * escala, Palabra(r, primero + n + indice, conSigno) * escala,
            Palabra(r, primero + 2 * n + indice, conSigno) * escala};
}

// Presente marks the channel as written; channels never passed here stay absent.
void PonCanal(Medida& m, int canal, const Terna& t) {
    const auto c = static_cast<std::size_t>(canal);
    m.Medio[c] = static_cast<float>(t.medio);
    m.Minimo[c] = static_cast<float>(t.minimo);
    m.Maximo[c] = static_cast<float>(t.maximo);
    m.Presente[c] = true;
}

// Each of the mean, minimum and maximum is combined on its own. So the minimum of a Suma total is
// the sum of the phase minima. Ninguno gives a zeroed triple, but ConTotal never asks for it.
Terna TotalDe(Total total, const PorFase& f, int fases) {
    auto combina = [&](auto op) {
        Terna t;
        t.medio = op(&Terna::medio);
        t.minimo = op(&Terna::minimo);
        t.maximo = op(&Terna::maximo);
        return t;
    };
    auto suma = [&](double Terna::*campo) {
        double s = 0;
        for (int p = 0; p < fases; ++p) s += f[static_cast<std::size_t>(p)].*campo;
        return s;
    };
    switch (total) {
        case Total::Suma: return combina(suma);
        case Total::Media: {
            const double factor = fases == 3 ? 0.33333333333333333334 : 1.0 / fases;
            return combina([&](double Terna::*campo) { return suma(campo) * factor; });
        }
        case Total::Fase1: return f[0];
        case Total::Fase1MasFase3: return combina([&](double Terna::*campo) { return f[0].*campo + f[2].*campo; });
        case Total::Fase1MenosFase3: return combina([&](double Terna::*campo) { return f[0].*campo - f[2].*campo; });
        case Total::Ninguno: break;
    }
    return {};
}

// The totals of one wiring: of active power, of the other powers and the power factor, of the
// energies; and whether the phases keep their own channels.
struct Totales {
    Total activa = Total::Ninguno;
    Total reactivaAparente = Total::Ninguno;
    Total distorsion = Total::Ninguno;
    Total factor = Total::Ninguno;
    Total energia = Total::Ninguno;
    bool fases = true;
};

// Mode 12 totals active, reactive and apparent power by sum and the power factor by mean, with no
// distortion or energy total. Mode 11 depends on the wiring. Every other mode or wiring gives no
// totals and keeps the phase channels. Wirings 1 and 4 drop the phase channels, so only channel 3
// is written, and active power there is phase 1 plus or minus phase 3.
Totales TotalesDe(int modo, int wiring) {
    if (modo == 12) return {Total::Suma, Total::Suma, Total::Ninguno, Total::Media, Total::Ninguno, true};
    if (modo != 11) return {};
    switch (wiring) {
        case 0: return {Total::Suma, Total::Suma, Total::Suma, Total::Media, Total::Suma, true};
        case 1: return {Total::Fase1MasFase3, Total::Fase1, Total::Fase1, Total::Fase1, Total::Fase1, false};
        case 4: return {Total::Fase1MenosFase3, Total::Fase1, Total::Fase1, Total::Fase1, Total::Fase1, false};
        default: return {};
    }
}

class ConversorPotencia {
public:
    // The neutral current is left out only in mode 11 with wiring 1 or 4, the same wirings that
    // drop the phase channels.
    ConversorPotencia(const DisposicionPotencia& d, const M640SetupBlock& bloque, double escalaV, double escalaI,
                      double escalaP)
        : d_(d), escalaV_(escalaV), escalaI_(escalaI), escalaP_(escalaP),
          sinNeutro_(d.modo == 11 && (bloque.wiring == 1 || bloque.wiring == 4)),
          totales_(TotalesDe(d.modo, bloque.wiring)) {}

    // Appends eleven records per log record, always in the same order. The one exception is that
    // power factor and distortion power swap places between mode 11 and the other modes, so
    // readers that go by position depend on the mode.
    void Convierte(std::span<const std::uint8_t> r, TDateTime tiempo, ListaRegistros& registros) const {
        auto medida = Nuevo<Medida>(tiempo);
        // Currents fill channels 4 to 7, and voltages fill phase channels 0 to fases-1 of the same
        // Medida record.
        PonCorrientes(*medida, r, d_.corriente, escalaI_);
        for (int p = 0; p < d_.fases; ++p) PonCanal(*medida, p, LeeTerna(r, d_.tension, d_.fases, p, false, escalaV_));
        registros.push_back(std::move(medida));

        auto frecuencia = Nuevo<Frecuencia>(tiempo);
        // The unsigned frequency words count hundredths of a hertz: 5000 gives 50.00.
        frecuencia->Medio = static_cast<float>(PalabraM640(r, d_.frecuencia) * 0.01);
        frecuencia->Minimo = static_cast<float>(PalabraM640(r, d_.frecuencia + 1) * 0.01);
        frecuencia->Maximo = static_cast<float>(PalabraM640(r, d_.frecuencia + 2) * 0.01);
        frecuencia->Presente[0] = true;
        registros.push_back(std::move(frecuencia));

        registros.push_back(Fases<PActiva>(tiempo, r, d_.activa, true, escalaP_, totales_.activa));
        registros.push_back(Fases<PReactiva>(tiempo, r, d_.reactiva, true, escalaP_, totales_.reactivaAparente));
        registros.push_back(Fases<SPower>(tiempo, r, d_.aparente, false, escalaP_, totales_.reactivaAparente));
        auto factor = Fases<FactorPotencia>(tiempo, r, d_.factor, true, EscalaFactorM640, totales_.factor);
        auto distorsion = Fases<DPotencia>(tiempo, r, d_.distorsion, false, escalaP_, totales_.distorsion);
        if (d_.modo == 11) {
            registros.push_back(std::move(factor));
            registros.push_back(std::move(distorsion));
        } else {
            registros.push_back(std::move(distorsion));
            registros.push_back(std::move(factor));
        }
        auto coseno = Nuevo<CosenoPhi>(tiempo);
        // Cos phi is signed and keeps only the phase channels; it never gets a total in channel 3.
        for (int p = 0; p < d_.fases; ++p) PonCanal(*coseno, p, LeeTerna(r, d_.coseno, d_.fases, p, true, EscalaFactorM640));
        registros.push_back(std::move(coseno));

        auto thd = Nuevo<Distorsion>(tiempo);
        // The THD words count tenths of a percent: 35 gives 3.5. Current THD follows the same
        // neutral rule as the currents.
        for (int p = 0; p < d_.fases; ++p) PonCanal(*thd, p, LeeTerna(r, d_.thdTension, d_.fases, p, false, 0.1));
        PonCorrientes(*thd, r, d_.thdCorriente, 0.1);
        registros.push_back(std::move(thd));

        registros.push_back(Energias<EActiva>(tiempo, r, d_.energiaActiva));
        registros.push_back(Energias<EReactiva>(tiempo, r, d_.energiaReactiva));
    }

private:
    template <class T>
    static std::unique_ptr<T> Nuevo(TDateTime tiempo) {
        auto r = std::make_unique<T>();
        r->Tiempo = tiempo;
        return r;
    }

    // The index `i` of a group and its channel differ. For example, in the 2-phase layout {4, 5,
    // 7}, i = 2 fills channel 7 from words primero+2, primero+5 and primero+8.
    void PonCorrientes(Medida& m, std::span<const std::uint8_t> r, int primero, double escala) const {
        for (int i = 0; i < d_.nCorrientes; ++i) {
            const int canal = d_.corrientes[static_cast<std::size_t>(i)];
            if (sinNeutro_ && canal == kNeutro) continue;
            PonCanal(m, canal, LeeTerna(r, primero, d_.nCorrientes, i, false, escala));
        }
    }

    // A quantity per phase, with its total in channel 3.
    template <class T>
    std::unique_ptr<T> Fases(TDateTime tiempo, std::span<const std::uint8_t> r, int primero, bool conSigno,
                             double escala, Total total) const {
        // Phases past `fases` stay zero, so totals that read f[2] are only chosen in mode 11,
        // which has three phases.
        PorFase f{};
        for (int p = 0; p < d_.fases; ++p) f[static_cast<std::size_t>(p)] = LeeTerna(r, primero, d_.fases, p, conSigno, escala);
        return ConTotal<T>(tiempo, f, total);
    }

    template <class T>
    std::unique_ptr<T> ConTotal(TDateTime tiempo, const PorFase& f, Total total) const {
        auto m = Nuevo<T>(tiempo);
        if (totales_.fases)
            for (int p = 0; p < d_.fases; ++p) PonCanal(*m, p, f[static_cast<std::size_t>(p)]);
        if (total != Total::Ninguno) PonCanal(*m, kCanalTotal, TotalDe(total, f, d_.fases));
        return m;
    }

    // The energy counts of the phases: count x 0.2 x power factor / 3600 x 0.25 as mean, minimum and maximum.
    template <class T>
    std::unique_ptr<T> Energias(TDateTime tiempo, std::span<const std::uint8_t> r, int primero) const {
        // The four words of a phase are put together low word first and read as a signed 64-bit
        // count. For example, a count of 36000 with escalaP_ 1 gives 36000 x 0.2 / 3600 x 0.25 =
        // 0.5. A NaN result is stored as 0, and mean, minimum and maximum get the same value.
        PorFase f{};
        for (int p = 0; p < d_.fases; ++p) {
            std::uint64_t cuenta = 0;
            for (int k = 0; k < 4; ++k) cuenta |= std::uint64_t{PalabraM640(r, primero + 4 * p + k)} << (16 * k);
            double valor = static_cast<double>(static_cast<std::int64_t>(cuenta)) * (0.2 * escalaP_) * (1.0 / 3600) * 0.25;
            if (std::isnan(valor)) valor = 0;
            f[static_cast<std::size_t>(p)] = {valor, valor, valor};
        }
        return ConTotal<T>(tiempo, f, totales_.energia);
    }

    const DisposicionPotencia& d_;
    double escalaV_;
    double escalaI_;
    double escalaP_;
    bool sinNeutro_;
    Totales totales_;
};

// The region is read first, so records outside the image are counted even when a scale is missing.
// A missing scale converts nothing, and it marks the scale invalid only when there were records to
// lose.
void ConviertePotencia(ContextoM640& ctx, const DisposicionPotencia& d) {
    const auto region = RegionLogM640(ctx);
    const auto escalaV = EscalaTensionM640(ctx.bloque);
    const auto escalaI = EscalaCorrienteM640(ctx.bloque);
    const auto escalaP = EscalaPotenciaM640(ctx.bloque);
    if (!escalaV || !escalaI || !escalaP) {
        ctx.informe.EscalaInvalida = region.cuantos > 0;
        return;
    }
    const ConversorPotencia conversor(d, ctx.bloque, *escalaV, *escalaI, *escalaP);
    // Records with an invalid time are counted by RecorreRegistrosLogM640; every other record
    // becomes eleven records at its time, with the half-second offset applied.
    RecorreRegistrosLogM640(ctx, region, [&](auto registro, TDateTime tiempo) {
        conversor.Convierte(registro, tiempo, ctx.registros);
    });
}

}  // namespace

// Modes 11, 12 and 13 differ only in the layout they pass: three, two or one phase.
void ConviertePotenciaM640_3F(ContextoM640& ctx) { ConviertePotencia(ctx, kPotencia3F); }
void ConviertePotenciaM640_2F(ContextoM640& ctx) { ConviertePotencia(ctx, kPotencia2F); }
void ConviertePotenciaM640_1F(ContextoM640& ctx) { ConviertePotencia(ctx, kPotencia1F); }
