// The event logs (modes 3, 4, 5) of the M640 image. Each 22-byte log record is a transition of the
// voltage state of one phase:
//
//   0  10-byte head (date and time to the second)
//  10  u16 A: 200-ms steps after the second      12  i16 B: half cycles after them
//  14  i16 transition: 0 dip, 1 swell, 2 interruption, 3 back to normal
//  16  i16 phase 1-3                             18  i32 curve position P, counting down
//
// The RMS curve of an event is read from the curve points (one a second: tag -16, the minima of
// the mode's phases, then their maxima, 2 bytes not read) at the curve offset of the header plus
// P of the first record minus P of the event's record.

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <type_traits>

#include "M640Logs.h"

namespace {

constexpr int kPuntosTrasEvento = 240;
constexpr std::int16_t kMarcaPunto = -16;
constexpr int kPrimerCodigoTension = 35;

enum class Estado { Normal, Hueco, Pico, Corte };

struct Fase {
    Estado estado = Estado::Normal;
    TDateTime inicio = 0;
    std::int64_t offsetInicio = 0;
};

struct EventoLeido {
    TDateTime t;   // with the milliseconds
    TDateTime t0;  // to the second
    int codigo;
    int fase;
    std::int64_t offsetCurva;
};

std::int16_t S16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The curve position P of an event record (words 4 and 5 of the payload).
std::int32_t PosicionCurva(std::span<const std::uint8_t> r) {
    return static_cast<std::int32_t>(PalabraM640(r, 4) | (static_cast<std::uint32_t>(PalabraM640(r, 5)) << 16));
}

class ConversorEventos {
public:
    ConversorEventos(ContextoM640& ctx, int fases, double escala)
        : ctx_(ctx), fases_(fases), tamanoPunto_(static_cast<std::int64_t>(TamanoPuntoCurvaM640(ctx.bloque.logMode))),
          escala_(escala),
          sobrecarga_(TensionSobrecargaM640(ctx.bloque.wiring, ctx.bloque.voltageRange).value_or(ctx.tensionNominal)) {
        // Curve points lie from the curve offset to the end of the image; none when the offset is 0.
        if (ctx.cabecera.curveOffset > 0) {
            regionInicio_ = ctx.cabecera.curveOffset;
            regionFin_ = static_cast<std::int64_t>(ctx.imagen.size());
        }
    }

    void Convierte() {
        const auto region = RegionLogM640(ctx_);
        if (region.cuantos == 0) return;
        const std::int32_t posicionPrimera = PosicionCurva(region.Registro(ctx_, 0));
        for (std::size_t n = 0; n < region.cuantos; ++n) {
            const auto r = region.Registro(ctx_, n);
            const auto evento = Lee(r, posicionPrimera);
            if (!evento) {
                ++ctx_.informe.FechasInvalidas;
                // Its phase drops whatever it had open: an event whose start or end is undated is
                // lost rather than merged with the next one.
                const auto fase = static_cast<std::int16_t>(PalabraM640(r, 3));
                if (fase >= 1 && fase <= 3) estados_[static_cast<std::size_t>(fase - 1)].estado = Estado::Normal;
                continue;
            }
            // Every mode runs the machine for phases 1 to 3; an event on a phase the log has no curve
            // for gets no value (-1).
            if (evento->fase < 1 || evento->fase > 3) continue;  // not a phase: passed over
            Transicion(evento->fase - 1, *evento);
        }
    }

private:
    std::optional<EventoLeido> Lee(std::span<const std::uint8_t> r, std::int32_t posicionPrimera) const {
        const auto t0 = TiempoRegistroM640(r);
        if (!t0) return std::nullopt;
        const int ms = MilisegundosEventoM640(PalabraM640(r, 0), static_cast<std::int16_t>(PalabraM640(r, 1)),
                                              ctx_.bloque.frequencyCode);
        const std::int32_t posicion = PosicionCurva(r);
        EventoLeido e;
        e.t0 = *t0;
        e.t = *t0 + ms / lumetra::kMillisecondsPerDay;
        e.codigo = static_cast<std::int16_t>(PalabraM640(r, 2));
        e.fase = static_cast<std::int16_t>(PalabraM640(r, 3));
        e.offsetCurva = std::int64_t{ctx_.cabecera.curveOffset} + (std::int64_t{posicionPrimera} - posicion);
        return e;
    }

    void Transicion(int p, const EventoLeido& e) {
        Fase& f = estados_[static_cast<std::size_t>(p)];
        switch (f.estado) {
            case Estado::Normal:
                f.inicio = e.t;
                f.offsetInicio = e.offsetCurva;
                f.estado = e.codigo == 0   ? Estado::Hueco
                           : e.codigo == 1 ? Estado::Pico
                           : e.codigo == 2 ? Estado::Corte
                                           : Estado::Normal;
                break;
            case Estado::Hueco:
                if (e.codigo == 2) {
                    f.inicio = e.t;
                    f.estado = Estado::Corte;
                } else if (e.codigo == 1 || e.codigo == 3) {
                    HazEvento<Dip>(p, f, e, e.t);
                    Sigue(f, e.codigo == 1, Estado::Pico, e.t);
                }
                break;
            case Estado::Pico:
                if (e.codigo == 0 || e.codigo == 3) {
                    HazEvento<Pico>(p, f, e, e.t0);
                    Sigue(f, e.codigo == 0, Estado::Hueco, e.t0);
                }
                break;
            case Estado::Corte:
                if (e.codigo == 1 || e.codigo == 3) {
                    HazEvento<Interrupcion>(p, f, e, e.t0);
                    Sigue(f, e.codigo == 1, Estado::Pico, e.t0);
                }
                break;
        }
    }

    // After an event the phase goes on to `siguiente` from `desde`, or back to normal.
    static void Sigue(Fase& f, bool continua, Estado siguiente, TDateTime desde) {
        if (continua) {
            f.estado = siguiente;
            f.inicio = desde;
        } else {
            f.estado = Estado::Normal;
        }
    }

    template <class T>
    void HazEvento(int p, Fase& f, const EventoLeido& e, TDateTime fin) {
        const bool perfilNuevo = !offsetPerfil_ || *offsetPerfil_ != f.offsetInicio;
        if (perfilNuevo) {
            perfil_ = &CreaPerfil(f.inicio, f.offsetInicio, e.offsetCurva + kPuntosTrasEvento * tamanoPunto_);
            offsetPerfil_ = f.offsetInicio;
        }
        auto evento = std::make_unique<T>();
        evento->Tiempo = f.inicio;
        evento->Duracion = fin - f.inicio;
        evento->Canal = static_cast<char>(p);
        if constexpr (std::is_base_of_v<Dip, T>) {
            evento->Valor = ValorEvento(p, f.offsetInicio, e.offsetCurva, std::is_same_v<T, Pico>);
        }
        if (std::is_base_of_v<Dip, T> || perfilNuevo) f.offsetInicio = e.offsetCurva;
        ctx_.registros.push_back(std::move(evento));
    }

    // The residual of a dip (smallest minimum) or the peak of a swell (largest maximum) over the
    // first n points of the profile; -1 ("no value") when the profile holds no samples.
    float ValorEvento(int p, std::int64_t desde, std::int64_t hasta, bool pico) const {
        const auto& serie = pico ? perfil_->SerieMax[static_cast<std::size_t>(p)] : perfil_->SerieMin[static_cast<std::size_t>(p)];
        if (serie.empty()) return -1.0f;
        const std::uint64_t puntos = static_cast<std::uint64_t>(hasta - desde) / static_cast<std::uint64_t>(tamanoPunto_) + 20;
        const int ultimo = puntos > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(puntos);
        return pico ? perfil_->MaximoIntervalo(p, 0, ultimo) : perfil_->MinimoIntervalo(p, 0, ultimo);
    }

    // A profile of the points from `desde` up to `hasta` that lie wholly inside the curve region; none when
    // `desde` lies outside it (every profile of a sound log starts at a point of the region, and a damaged
    // position must not make each profile run over the whole region).
    PerfilRMS& CreaPerfil(TDateTime tiempo, std::int64_t desde, std::int64_t hasta) {
        auto perfil = std::make_unique<PerfilRMS>();
        perfil->Tiempo = tiempo;
        perfil->Intervalo = 1.0 / lumetra::kSecondsPerDay;
        perfil->HayMax = true;
        perfil->HayMin = true;
        for (int c = 0; c < fases_; ++c) perfil->Canal[static_cast<std::size_t>(c)] = true;
        if (desde >= regionInicio_) {
            const std::int64_t fin = std::min(hasta, regionFin_);
            for (std::int64_t at = desde; at < fin && at + tamanoPunto_ <= regionFin_; at += tamanoPunto_)
                AnadePunto(*perfil,
                           ctx_.imagen.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(tamanoPunto_)));
        }
        PerfilRMS& ref = *perfil;
        ctx_.registros.push_back(std::move(perfil));
        return ref;
    }

    void AnadePunto(PerfilRMS& perfil, std::span<const std::uint8_t> punto) const {
        if (S16(punto, 0) != kMarcaPunto) return;
        for (int c = 0; c < fases_; ++c) {
            const auto i = static_cast<std::size_t>(c);
            perfil.SerieMin[i].push_back(static_cast<float>(ValorCurvaM640(S16(punto, 2 + 2 * i), escala_, sobrecarga_)));
            perfil.SerieMax[i].push_back(static_cast<float>(
                ValorCurvaM640(S16(punto, 2 + 2 * (static_cast<std::size_t>(fases_) + i)), escala_, sobrecarga_)));
        }
    }

    ContextoM640& ctx_;
    int fases_;
    std::int64_t tamanoPunto_;
    double escala_;
    double sobrecarga_;
    std::int64_t regionInicio_ = 0;
    std::int64_t regionFin_ = 0;
    std::array<Fase, 3> estados_{};
    std::optional<std::int64_t> offsetPerfil_;
    const PerfilRMS* perfil_ = nullptr;
};

void ConvierteEventos(ContextoM640& ctx, int fases) {
    const auto escala = EscalaTensionEventosM640(ctx.bloque);
    if (!escala) {
        ctx.informe.EscalaInvalida = ctx.cabecera.recordCount > 0;
        return;
    }
    ConversorEventos(ctx, fases, *escala).Convierte();
}

}  // namespace

int MilisegundosEventoM640(std::uint16_t a, std::int16_t b, int codigoFrecuencia) {
    const double semiciclo = codigoFrecuencia == 54 ? 8.333332 : 10.0;
    const double ms = std::trunc(b * semiciclo + a * 200.0);
    return static_cast<int>(std::clamp(ms, 0.0, 999.0));
}

double ValorCurvaM640(std::int16_t muestra, double escala, double sobrecarga) {
    if (muestra == 32000) return 1.34 * sobrecarga;
    if (muestra == -32768 || muestra == -32767) return 0.0;
    return muestra * escala;
}

std::optional<double> TensionSobrecargaM640(int wiring, int codigoTension) {
    static constexpr std::array<double, 15> kFase = {57,  66,  110, 120, 127, 220, 230, 240,
                                                     260, 277, 347, 380, 400, 417, 480};
    static constexpr std::array<double, 15> kLinea = {100, 115, 190, 208, 220, 380, 400, 415,
                                                      450, 480, 600, 660, 690, 720, 830};
    if (codigoTension < kPrimerCodigoTension || codigoTension >= kPrimerCodigoTension + 15) return std::nullopt;
    const auto i = static_cast<std::size_t>(codigoTension - kPrimerCodigoTension);
    switch (wiring) {
        case 0: case 2: case 3: return kFase[i];
        case 1: case 4: return kLinea[i];
        default: return std::nullopt;
    }
}

void ConvierteEventosM640_3F(ContextoM640& ctx) { ConvierteEventos(ctx, 3); }
void ConvierteEventosM640_2F(ContextoM640& ctx) { ConvierteEventos(ctx, 2); }
void ConvierteEventosM640_1F(ContextoM640& ctx) { ConvierteEventos(ctx, 1); }
