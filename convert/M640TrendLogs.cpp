// The voltage-current-frequency logs (modes 0, 1, 2) and the harmonics logs (modes 7, 8, 9) of
// the M640 image. The payload of a log record is a run of unsigned 16-bit words; each quantity
// is a group of means, then a group of minima, then a group of maxima, one word per channel in
// channel order. A spectrum block is the fundamental and the orders 2-25 of one channel.

#include <array>
#include <memory>

#include "M640Logs.h"

namespace {

constexpr int kNeutro = 7;
constexpr int kBloqueEspectro = 25;
constexpr std::size_t kTamanoEspectro = 52;

struct DisposicionTendencia {
    std::array<int, 3> tensiones;  // voltage channels, nTensiones of them
    int nTensiones;
    std::array<int, 4> corrientes;  // current channels
    int nCorrientes;
    int tension;                  // first word of the voltage means
    int corriente;                // first word of the current means
    bool corrienteSoloMedia;      // only the current means are logged: minimum and maximum take the mean
    int frecuencia;               // mean, minimum, maximum
    bool sinNeutroEnDelta;        // the neutral current is left out with a delta wiring
    bool armonicos;
    int factorK = 0;              // K factor of the currents
    int thdTension = 0;
    int thdCorriente = 0;
    int espectroCorriente = 0;    // first spectrum block of the currents
    int espectroTension = 0;      // first spectrum block of the voltages
};

constexpr DisposicionTendencia kTendencia3F{{0, 1, 2}, 3, {4, 5, 6, 7}, 4, 0, 9, false, 21, true, false};
constexpr DisposicionTendencia kTendencia2F{{0, 1}, 2, {4, 5, 7}, 3, 0, 6, true, 15, false, false};
constexpr DisposicionTendencia kTendencia1F{{0}, 1, {4, 7}, 2, 0, 3, false, 9, false, false};
constexpr DisposicionTendencia kArmonicos3F{{0, 1, 2}, 3, {4, 5, 6, 7}, 4, 0, 9, false, 229, true, true,
                                            21, 33, 42, 54, 154};
constexpr DisposicionTendencia kArmonicos2F{{0, 1}, 2, {4, 5, 7}, 3, 0, 6, true, 164, false, true,
                                            15, 24, 30, 39, 114};
constexpr DisposicionTendencia kArmonicos1F{{0}, 1, {4, 7}, 2, 0, 3, false, 99, false, true, 9, 15, 18, 24, 74};

// Mean, minimum and maximum of channel `indice` of a group of n channels from word `primero`.
struct Terna {
    double medio, minimo, maximo;
};
Terna LeeTerna(std::span<const std::uint8_t> r, int primero, int n, int indice, bool soloMedia) {
    const double medio = PalabraM640(r, primero + indice);
    if (soloMedia) return {medio, medio, medio};
    return {medio, static_cast<double>(PalabraM640(r, primero + n + indice)),
            static_cast<double>(PalabraM640(r, primero + 2 * n + indice))};
}

void PonCanal(Medida& m, int canal, const Terna& t, double escala) {
    const auto c = static_cast<std::size_t>(canal);
    m.Medio[c] = static_cast<float>(t.medio * escala);
    m.Minimo[c] = static_cast<float>(t.minimo * escala);
    m.Maximo[c] = static_cast<float>(t.maximo * escala);
    m.Presente[c] = true;
}

class ConversorTendencia {
public:
    ConversorTendencia(const DisposicionTendencia& d, const ContextoM640& ctx, double escalaV, double escalaI)
        : d_(d), escalaV_(escalaV), escalaI_(escalaI),
          sinNeutro_(d.sinNeutroEnDelta && (ctx.bloque.wiring == 1 || ctx.bloque.wiring == 4)) {}

    void Convierte(std::span<const std::uint8_t> r, TDateTime tiempo, ListaRegistros& registros) const {
        auto medida = Nuevo<Medida>(tiempo);
        PonTensiones(*medida, r, d_.tension, escalaV_);
        PonCorrientes(*medida, r, d_.corriente, d_.corrienteSoloMedia, escalaI_);
        registros.push_back(std::move(medida));

        auto frecuencia = Nuevo<Frecuencia>(tiempo);
        frecuencia->Medio = static_cast<float>(PalabraM640(r, d_.frecuencia) * 0.01);
        frecuencia->Minimo = static_cast<float>(PalabraM640(r, d_.frecuencia + 1) * 0.01);
        frecuencia->Maximo = static_cast<float>(PalabraM640(r, d_.frecuencia + 2) * 0.01);
        frecuencia->Presente[0] = true;
        registros.push_back(std::move(frecuencia));
        if (!d_.armonicos) return;

        auto k = Nuevo<KFactorA>(tiempo);
        PonCorrientes(*k, r, d_.factorK, false, 0.01);
        registros.push_back(std::move(k));

        auto thd = Nuevo<Distorsion>(tiempo);
        PonTensiones(*thd, r, d_.thdTension, 0.1);
        PonCorrientes(*thd, r, d_.thdCorriente, false, 0.1);
        registros.push_back(std::move(thd));

        auto espectro = Nuevo<Espectro>(tiempo);
        for (int i = 0; i < d_.nTensiones; ++i)
            PonEspectro(*espectro, d_.tensiones[static_cast<std::size_t>(i)], r, d_.espectroTension + i * kBloqueEspectro);
        for (int i = 0; i < d_.nCorrientes; ++i) {
            const int canal = d_.corrientes[static_cast<std::size_t>(i)];
            if (!(sinNeutro_ && canal == kNeutro))
                PonEspectro(*espectro, canal, r, d_.espectroCorriente + i * kBloqueEspectro);
        }
        registros.push_back(std::move(espectro));
    }

private:
    template <class T>
    static std::unique_ptr<T> Nuevo(TDateTime tiempo) {
        auto r = std::make_unique<T>();
        r->Tiempo = tiempo;
        return r;
    }
    void PonTensiones(Medida& m, std::span<const std::uint8_t> r, int primero, double escala) const {
        for (int i = 0; i < d_.nTensiones; ++i)
            PonCanal(m, d_.tensiones[static_cast<std::size_t>(i)], LeeTerna(r, primero, d_.nTensiones, i, false), escala);
    }
    void PonCorrientes(Medida& m, std::span<const std::uint8_t> r, int primero, bool soloMedia, double escala) const {
        for (int i = 0; i < d_.nCorrientes; ++i) {
            const int canal = d_.corrientes[static_cast<std::size_t>(i)];
            if (sinNeutro_ && canal == kNeutro) continue;
            PonCanal(m, canal, LeeTerna(r, primero, d_.nCorrientes, i, soloMedia), escala);
        }
    }
    static void PonEspectro(Espectro& e, int canal, std::span<const std::uint8_t> r, int bloque) {
        const auto c = static_cast<std::size_t>(canal);
        e.Presente[c] = true;
        auto& valores = e.Valores[c];
        valores.assign(kTamanoEspectro, 0.0f);
        const double fundamental = PalabraM640(r, bloque);
        if (fundamental == 0) return;
        for (int orden = 2; orden <= 25; ++orden)
            valores[static_cast<std::size_t>(orden)] =
                static_cast<float>(PalabraM640(r, bloque + orden - 1) * 100.0 / fundamental);
    }

    const DisposicionTendencia& d_;
    double escalaV_;
    double escalaI_;
    bool sinNeutro_;
};

void ConvierteTendencia(ContextoM640& ctx, const DisposicionTendencia& d) {
    const auto region = RegionLogM640(ctx);
    const auto escalaV = EscalaTensionM640(ctx.bloque);
    const auto escalaI = EscalaCorrienteM640(ctx.bloque);
    if (!escalaV || !escalaI) {
        ctx.informe.EscalaInvalida = region.cuantos > 0;
        return;
    }
    const ConversorTendencia conversor(d, ctx, *escalaV, *escalaI);
    RecorreRegistrosLogM640(ctx, region, [&](auto registro, TDateTime tiempo) {
        conversor.Convierte(registro, tiempo, ctx.registros);
    });
}

}  // namespace

void ConvierteTendenciaM640_3F(ContextoM640& ctx) { ConvierteTendencia(ctx, kTendencia3F); }
void ConvierteTendenciaM640_2F(ContextoM640& ctx) { ConvierteTendencia(ctx, kTendencia2F); }
void ConvierteTendenciaM640_1F(ContextoM640& ctx) { ConvierteTendencia(ctx, kTendencia1F); }
void ConvierteArmonicosM640_3F(ContextoM640& ctx) { ConvierteTendencia(ctx, kArmonicos3F); }
void ConvierteArmonicosM640_2F(ContextoM640& ctx) { ConvierteTendencia(ctx, kArmonicos2F); }
void ConvierteArmonicosM640_1F(ContextoM640& ctx) { ConvierteTendencia(ctx, kArmonicos1F); }
