#pragma once
// The display interval of the trend charts and the aggregation of the visible span.
//
// A chart never plots the raw records of a recording: for the visible span [desde, hasta] (both
// inclusive) these routines build a short list of new records, one per display window or one per
// event, which the series helpers plot and then drop. They only read the record list.
//
// Common frame: the first record at or after `desde` that matches the routine's test opens the
// walk; the walk goes on in list order while records remain and their time is at or before
// `hasta`. A sorted list is searched for `desde` by bisection, any other list from index 0; both
// give the same result.
//
// Checks on outside values: a channel outside 0..7, or a kind code of another record family,
// gives an empty result; values that are not finite (NaN, infinity) are skipped.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "Avance.h"
#include "Records.h"

namespace lumetra::charts {

// True when the record class that the model creates for the kind code `clase` is a T (or derives
// from it): the kind code stands for a dynamic_cast on every record of the model.
template <class T>
bool EsDeClase(char clase) {
    static const std::array<bool, 256> tabla = [] {
        std::array<bool, 256> t{};
        for (char c : ClasesDeRegistro()) {
            const auto r = CreaRegistro(c);
            t[static_cast<unsigned char>(c)] = dynamic_cast<const T*>(r.get()) != nullptr;
        }
        return t;
    }();
    return tabla[static_cast<unsigned char>(clase)];
}

// The positions of the records of each kind code in a list, in list order.
class IndiceClases {
public:
    // `avance` is told as the records are read; where it stops the reading, the index is not
    // `Completo` and must not be used.
    explicit IndiceClases(const ListaRegistros& registros, const Avance& avance = {});
    bool Completo() const { return completo_; }
    using PosicionesClase = std::span<const std::uint32_t>;
    PosicionesClase Posiciones(char clase) const {
        const auto c = static_cast<unsigned char>(clase);
        return PosicionesClase(posiciones_).subspan(inicios_[c], inicios_[c + 1] - inicios_[c]);
    }
    // The times of the list without their repeats, in list order, and the position of the first
    // record of each: on a sorted list a search over time reads these, not the records.
    const std::vector<TDateTime>& Tiempos() const { return tiempos_; }
    const std::vector<std::uint32_t>& PrimerasPosiciones() const { return primeras_; }

private:
    std::vector<std::uint32_t> posiciones_;    // kind after kind
    std::array<std::size_t, 257> inicios_{};  // where each kind's positions start
    std::vector<TDateTime> tiempos_;
    std::vector<std::uint32_t> primeras_;
    bool completo_ = true;
};

// The display windows of one measured kind of a sorted list over one run of its records, for every
// channel at once: the opening time of each window and, per channel, the minimum, maximum and
// mean of its values before any scaling (minimum NaN where the window took no value of the
// channel). A page draws one channel per chart, so its charts share one walk over the records.
struct VentanasCanales {
    struct Valores {
        float minimo, maximo, medio;
    };
    std::vector<TDateTime> aperturas;
    std::array<std::vector<Valores>, kNumCanales> canales;
};

// One display window of one kind: its opening time and the minimum, maximum and mean of the channel.
struct VentanaMedida {
    TDateTime tiempo = 0;
    float minimo = 0, maximo = 0, medio = 0;
};
using SerieMedida = std::vector<VentanaMedida>;

struct SumasArmonicos;  // ReglasArmonicos.h

// The readings of an energy counter kind of a sorted list side by side, in the layout its windows
// read them: the time of every record of the kind, in list order, and for each channel the Energy
// page draws (0-3) the counter the instrument keeps (NaN where the record holds no finite reading
// of the channel). A drawing then walks arrays, not records that lie among those of other kinds.
struct LecturasContador {
    static constexpr int kCanales = 4;
    std::shared_ptr<const std::vector<TDateTime>> tiempos;  // may be shared with another kind's
    std::array<std::vector<float>, kCanales> canales;
};

// The values of a frequency, unbalance or sequence kind of a sorted list side by side, one per
// record of the kind, in the order of the kind's positions in the index of kinds: minimum, maximum
// and mean as recorded (all three NaN where the record holds no value). A drawing then walks an
// array, not records that lie among those of other kinds.
using ValoresDesequilibrio = std::vector<VentanasCanales::Valores>;

// A record list with its time order known: a sorted list is searched by bisection, any other by a scan.
// The event extractors of a sorted list visit only the records of their kinds through an index of
// kinds that the view builds on their first call and keeps: the list must not change while the
// view, a copy of it or the cache it was given lives.
struct ListaTemporal {
    // The index, built on the first need by the view or any copy and shared by all of them: a
    // window that keeps a cache and hands it to the views of its redraws builds the index once.
    class Cache {
    public:
        Cache();
        Cache(const Cache& otra) noexcept;
        Cache& operator=(const Cache& otra) noexcept;
        ~Cache();
        const IndiceClases& De(const ListaRegistros& registros);
        // Builds the index now, telling `avance` how far it has gone: false, with no index kept,
        // where it stopped the building.
        bool Prepara(const ListaRegistros& registros, const Avance& avance);
        // The windows of kind `clase` over the positions [inicio, fin) with windows of `intervalo`,
        // kept from an earlier call or made now by `calcula`. The latest ones are kept, as many as
        // fit into `presupuesto` bytes.
        using ClaveVentanas = std::tuple<char, std::size_t, std::size_t, TDateTime>;
        std::shared_ptr<const VentanasCanales> Ventanas(
            const ClaveVentanas& clave, std::size_t presupuesto,
            const std::function<std::shared_ptr<const VentanasCanales>()>& calcula);
        // The sums of a harmonics histogram over the positions [inicio, fin) for every channel, kept
        // from an earlier call or made now by `calcula`: the charts of a page read one walk.
        // `opciones` tells apart what changes the sums (the page, the spectra read). The latest
        // few are kept.
        using ClaveArmonicos = std::tuple<unsigned, std::size_t, std::size_t>;
        std::shared_ptr<const SumasArmonicos> Armonicos(
            const ClaveArmonicos& clave, const std::function<std::shared_ptr<const SumasArmonicos>()>& calcula);
        // The readings of counter kind `clase` as instrument `instrumento` keeps them, kept from an
        // earlier call or made now by `calcula`; nothing is kept where `calcula` gives none. Kinds
        // read at the same times hold one vector of times.
        using ClaveContador = std::pair<char, char>;
        std::shared_ptr<const LecturasContador> Contador(
            const ClaveContador& clave, const std::function<std::shared_ptr<LecturasContador>()>& calcula);

        // The values of frequency, unbalance or sequence kind `clase`, kept from an earlier call
        // or made now by `calcula`; nothing is kept where `calcula` gives none.
        std::shared_ptr<const ValoresDesequilibrio> ValoresDeClase(
            char clase, const std::function<std::shared_ptr<const ValoresDesequilibrio>()>& calcula);

        // The frequency and unbalance series of a span (AgregaSeriesDesequilibrio) of the kinds,
        // span and integration period of the key, kept from an earlier call or made now by
        // `calcula`. The latest two are kept.
        using ClaveDesequilibrios = std::tuple<std::string, TDateTime, TDateTime, TDateTime>;
        std::shared_ptr<const std::vector<SerieMedida>> Desequilibrios(
            const ClaveDesequilibrios& clave,
            const std::function<std::shared_ptr<const std::vector<SerieMedida>>()>& calcula);

    private:
        struct Compartido;
        std::shared_ptr<Compartido> compartido_;
    };

    const ListaRegistros& registros;
    bool ordenada = false;
    mutable Cache cache{};

    const IndiceClases& Indice() const { return cache.De(registros); }
};

// The searches over time of a sorted list, in the table of times of its index. The times asked
// for should not decrease from one search to the next: each search then gallops on from where the
// last one stopped, so a walk from one window end to the next costs the windows, not the records.
class BuscaTiempos {
public:
    explicit BuscaTiempos(const ListaTemporal& l);
    // The first position in [desde, hasta) whose time is not before t; `hasta` when there is none.
    std::size_t PrimeroDesde(std::size_t desde, std::size_t hasta, TDateTime t);
    // The time of the record at `posicion`; read from the table when it is the last position found.
    TDateTime TiempoEn(std::size_t posicion) const;

private:
    const ListaRegistros& registros_;
    const std::vector<TDateTime>& tiempos_;
    const std::vector<std::uint32_t>& primeras_;
    std::size_t j_ = 0;  // every time of the table before it is before the last time asked for
};

// True when the times never decrease (a time that is not a number makes the list unsorted).
bool EstaOrdenada(const ListaRegistros& registros);

// Unit exponents of the eight channels: a value v is plotted as v / 10^exponent.
using Exponentes = std::array<int, kNumCanales>;

// The edges of a stair line of kind `clase` over the window [desde, hasta]. A stair holds each
// value until the next record of its kind, so the line the whole recording draws, cut at the
// window, starts with the record in force at `desde` and runs on to the record after the window.
struct BordesVentana {
    std::size_t inicio = 0;              // position of the first record at or after `desde`
    std::size_t fin = 0;                 // position after the last record of the window's walk
    const BaseEvent* enVigor = nullptr;  // the last record of the kind before `inicio`, when none
                                         // of the kind stands at `desde` itself
    const BaseEvent* siguiente = nullptr;  // the first record of the kind from `fin` on
};
BordesVentana BuscaBordes(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase);

// The display interval for a visible span of length `span`, never less than the integration period.
TDateTime IntervaloVisualizacion(TDateTime span, TDateTime periodo);

// One 'M' record per display window with the minimum, maximum and mean of `canal` of the records
// of kind `clase` (a code of the measured-value family). Power, energy and RMS kinds are divided
// by 10^exp[canal]; ratios, percentages and factors are not.
// The stair routines (AgregaMedidas, AgregaDesequilibrio, ExtraePst) also give the edges of the
// line (BuscaBordes): a first point with the values of the record in force before `desde` alone,
// stamped with `desde` (ExtraePst, which copies records one for one, keeps its own time), and after the last point, when it stands before `hasta`, a copy of it
// stamped with the time of the record that follows the window, so that the line runs across the
// whole window. The display windows between them open as if the record in force were not there.
ListaRegistros AgregaMedidas(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal,
                             TDateTime periodo, const Exponentes& exp);
// One Desequilibrio of kind `clase` per display window (frequency, unbalance and sequence kinds); no scaling.
ListaRegistros AgregaDesequilibrio(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase,
                                   TDateTime periodo);
// The same windows as plain values, which the pages plot without a record per window. On a
// sorted list they are made from the kind's kept values (PreparaDesequilibrios; made at the first
// need where the open did not make them).
SerieMedida AgregaSerieDesequilibrio(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase,
                                     TDateTime periodo);
// The same series of several kinds, one per code of `clases` (empty for a code of another family),
// kept in the list's cache under the kinds and the span: the charts of a page that draw these
// kinds ask for them all, and the first makes them.
std::shared_ptr<const std::vector<SerieMedida>> AgregaSeriesDesequilibrio(const ListaTemporal& l, TDateTime desde,
                                                                          TDateTime hasta, std::string_view clases,
                                                                          TDateTime periodo);
// The energy of each window of length `intervalo`: the rise of the cumulative counter of `canal`
// of kind `clase` ('w', 'v', '8'), as 'M' records stamped with the window's start. The handheld
// analysers (instrument '4') keep the counter in the mean, the others in the maximum.
ListaRegistros AgregaEnergia(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal,
                             TDateTime intervalo, const Exponentes& exp, char instrumento);
// The same windows as plain values (minimum, maximum and mean all hold the energy), which the
// pages plot without a record per window.
SerieMedida AgregaSerieEnergia(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal,
                               TDateTime intervalo, const Exponentes& exp, char instrumento);
// The windows' opening times and one value each, as a chart line holds them; the times may be
// shared with other lines (never null).
struct SerieValores {
    std::shared_ptr<const std::vector<double>> tiempos;
    std::vector<float> valores;
};
// The same energy windows as a line's times and values, with no list of windows in between: the
// line of a long recording, one point per reading, takes its memory once.
SerieValores AgregaValoresEnergia(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal,
                                  TDateTime intervalo, const Exponentes& exp, char instrumento);
// The same lines of several channels, one per entry of `canales`: on a sorted list where every
// channel is one of LecturasContador's, from the kind's kept readings (made on the first need
// where the open did not make them), otherwise in one walk over the kind's records. A line whose
// windows open at the times of `comunes` holds that very vector; without `comunes`, the first
// line's times are shared in the same way by the lines after it.
std::vector<SerieValores> AgregaValoresEnergia(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase,
                                               std::span<const int> canales, TDateTime intervalo,
                                               const Exponentes& exp, char instrumento,
                                               std::shared_ptr<const std::vector<double>> comunes = nullptr);
// Makes the readings of the energy counters ('w', 'v', '8') of a sorted list now, kept in `cache`
// for the drawings of the Energy page, telling `avance` how far it has gone: false, with nothing
// more kept, where it stopped.
bool PreparaContadoresEnergia(ListaTemporal::Cache& cache, const ListaRegistros& registros, char instrumento,
                              const Avance& avance);
// Makes the values of the frequency, unbalance and sequence kinds of `clases` (codes of other
// families are passed over) of a sorted list now, kept in `cache` for the drawings of the Frequency
// page, telling `avance` how far it has gone: false, with nothing more kept, where it stopped.
bool PreparaDesequilibrios(ListaTemporal::Cache& cache, const ListaRegistros& registros, std::string_view clases,
                           const Avance& avance);
// Copies of the dips ('D') and swells ('P') of the channel, values divided by 10^exp[canal].
ListaRegistros ExtraeDips(const ListaTemporal& l, TDateTime desde, TDateTime hasta, int canal, const Exponentes& exp);
// One 'S' record per display window holding rapid voltage changes of the channel: the smallest value.
ListaRegistros AgregaVRT(const ListaTemporal& l, TDateTime desde, TDateTime hasta, int canal, TDateTime periodo,
                         const Exponentes& exp);
// Copies of the interruptions ('I') of the channel and of every gap without measurements ('j'),
// first those begun before `desde` that last past it, so that their bands cover the span's start.
ListaRegistros ExtraeInterrupciones(const ListaTemporal& l, TDateTime desde, TDateTime hasta, int canal);
// One 'T' record without samples per display window holding transients of the channel, stamped
// with the last transient of the window.
ListaRegistros AgregaTransitorios(const ListaTemporal& l, TDateTime desde, TDateTime hasta, int canal,
                                  TDateTime periodo);
// Copies, as 'K' records, of the records of kind `clase` ('K', 'L', 'k', '5') that hold the channel.
ListaRegistros ExtraePst(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal);
// The times and values of those copies, as a chart line holds them (the values floats, as recorded),
// without a record for each.
struct SeriePst {
    std::vector<double> tiempos;
    std::vector<float> valores;
};
SeriePst ExtraeValoresPst(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal);

// " k" for 3, " M" for 6, a single blank otherwise.
std::string PrefijoUnidad(int exponente);
// The mean of the nearest frequency record ('F') at or before `indice`; 50.0 when there is none
// or when the index lies outside the list.
double FrecuenciaRed(const ListaRegistros& registros, int indice);
// Samples per second of a transient: 38400 above 55 Hz, 32000 otherwise.
int FrecuenciaMuestreo(double frecuencia);

}  // namespace lumetra::charts
