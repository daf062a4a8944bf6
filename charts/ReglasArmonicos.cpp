/*
 * Turns a recording's record counters and a harmonics page's box states into consistent boxes,
 * tables of ticked orders and default ticks. It also builds one channel's histogram entries over a
 * time span. The rule functions change CajasArmonicos in place and end in VistaElegida, which
 * names the view to draw. CalculaHistograma calls Acumula, which walks the records of the
 * histogram kinds and folds spectra and measures into per-channel accumulators. On a sorted list
 * the walk goes through the list's cache, keyed on the options and index range. AnyadeEntrada then
 * turns each accumulator into an average, minimum and maximum.
 */
#include "ReglasArmonicos.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

#include "RecorridoClases.h"
#include "VistaTemporal.h"

namespace lumetra::charts {

namespace {

// A box switched off by the rules also loses its tick, so LeeTablaOrdenes, read afterwards, no
// longer sees it as ticked.
void LimpiaYDeshabilita(Caja& caja) {
    caja.marcada = false;
    caja.habilitada = false;
}

// Only the twelve order boxes and "Rest" are cleared; the view, THD, K-factor and interharmonics
// boxes keep their state.
void LimpiaOrdenes(CajasArmonicos& cajas) {
    for (Caja& orden : cajas.Ordenes) LimpiaYDeshabilita(orden);
    LimpiaYDeshabilita(cajas.Resto);
}

// The box of order h (0-50): its own box below 12, "Rest" above.
const Caja& CajaDeOrden(const CajasArmonicos& cajas, int h) {
    return h < kCajasOrden ? cajas.Ordenes[static_cast<std::size_t>(h)] : cajas.Resto;
}

// Seven colours, each used for two consecutive orders from order 2 (time lines) or order 3 (phase
// lines) on, then repeated.
constexpr std::array<TColor, 7> kCiclo{kAzul, kRojo, kVerde, kAguamarina, kOliva, kGris, kNegro};

// Sum, extremes and count of one entry; the extremes start at the infinities so that any value,
// however large, counts.
struct Acumulador {
    double suma = 0;
    double maximo = -std::numeric_limits<double>::infinity();
    double minimo = std::numeric_limits<double>::infinity();
    int valores = 0;

    // Callers pass only finite values, so the sum and extremes stay finite; `valores` lets
    // AnyadeEntrada tell an accumulator that received nothing.
    void Anyade(double v) {
        suma += v;
        maximo = std::max(maximo, v);
        minimo = std::min(minimo, v);
        ++valores;
    }
};

// The record-kind letters the histogram reads; `inter` is '\0' where the page has no interharmonic
// kind.
struct Clases {
    char espectro, distorsion, kFactor, inter;
};
constexpr Clases kClasesTension{'A', 'H', '4', 'i'};
constexpr Clases kClasesPotencia{'a', 'h', '6', '\0'};

// The '\0' test keeps a record of kind '\0' from matching the missing interharmonic kind on the
// power page.
bool EsDeHistograma(char clase, const Clases& k) {
    return clase == k.espectro || clase == k.distorsion || clase == k.kFactor || (k.inter != '\0' && clase == k.inter);
}

// Spectra longer than 51 values are cut to 51 orders: a 64-value spectrum gives 51, a 41-value one
// gives 41.
int Ordenes(const std::vector<float>& valores) {
    return std::min(static_cast<int>(valores.size()), kOrdenesArmonicos);
}

}  // namespace

// The sums of every channel over a span: the charts of a page, one channel each, share one walk.
struct SumasArmonicos {
    struct Canal {
        std::array<Acumulador, kOrdenesArmonicos> ordenes;
        Acumulador distorsion, kFactor;
        int longitud = 0;  // orders of the channel's last spectrum
    };
    std::array<Canal, kNumCanales> canales;
    int espectros = 0;  // nA: spectra seen, short or empty ones included
};

namespace {

// What changes the sums besides the span: the page's kinds and the spectra read.
struct OpcionesSumas {
    // Packed into the three low bits of the cache key in Acumula, so each combination keeps its
    // own sums.
    bool potencia, interArmonicos, distorsionDeEspectro;
};

// Each channel's `longitud` is overwritten by every spectrum, so after the walk it holds the last
// spectrum's length. `espectros` counts spectra once for all channels, while an order's `valores`
// skips non-finite values.
void AcumulaEspectro(SumasArmonicos& s, const Espectro& e, bool conDistorsion) {
    for (std::size_t c = 0; c < s.canales.size(); ++c) {
        const std::vector<float>& valores = e.Valores[c];
        SumasArmonicos::Canal& a = s.canales[c];
        a.longitud = Ordenes(valores);
        // A channel with an empty spectrum still adds a THD of 0, since DistorsionDeEspectro
        // returns the root of an empty sum.
        if (conDistorsion) a.distorsion.Anyade(DistorsionDeEspectro(valores, a.longitud));
        for (int h = 0; h < a.longitud; ++h) {
            const double v = valores[static_cast<std::size_t>(h)];
            if (std::isfinite(v)) a.ordenes[static_cast<std::size_t>(h)].Anyade(v);
        }
    }
    ++s.espectros;
}

// The member pointer picks the K-factor or THD accumulator. Records of other kinds are ignored,
// and only each channel's average value is summed.
void AcumulaMedida(SumasArmonicos& s, Acumulador SumasArmonicos::Canal::*acumulador, const BaseEvent& r) {
    if (!EsDeClase<Medida>(r.Clase)) return;
    const Medida& m = static_cast<const Medida&>(r);
    for (std::size_t c = 0; c < s.canales.size(); ++c) {
        const double v = m.Medio[c];
        if (std::isfinite(v)) (s.canales[c].*acumulador).Anyade(v);
    }
}

// The K-factor and THD kinds are tested before the spectrum kinds. A spectrum is summed only when
// its kind matches the chart's choice of interharmonic or harmonic spectra. THD from spectra is
// taken from harmonic spectra only.
void AcumulaRegistro(SumasArmonicos& s, const BaseEvent& r, const Clases& k, const OpcionesSumas& o) {
    if (r.Clase == k.kFactor) {
        AcumulaMedida(s, &SumasArmonicos::Canal::kFactor, r);
    } else if (r.Clase == k.distorsion) {
        AcumulaMedida(s, &SumasArmonicos::Canal::distorsion, r);
    } else if (EsDeClase<Espectro>(r.Clase)) {
        const bool inter = r.Clase == k.inter;
        if (inter == o.interArmonicos) {
            AcumulaEspectro(s, static_cast<const Espectro&>(r), !inter && o.distorsionDeEspectro);
        }
    }
}

// The records of the histogram's kinds from the first record at or after `desde` on, up to the
// first of them at or after `hasta`. A sorted list visits only those kinds, through its index, and
// keeps the sums for the page's other charts.
std::shared_ptr<const SumasArmonicos> Acumula(const ListaTemporal& l, TDateTime desde, TDateTime hasta,
                                              const OpcionesSumas& o) {
    auto s = std::make_shared<SumasArmonicos>();
    const Clases& k = o.potencia ? kClasesPotencia : kClasesTension;
    const int inicio = PrimerIndiceDesde(l, desde);
    // No record at or after `desde`: the sums stay empty, so every entry built from them is an
    // empty slot.
    if (inicio < 0) return s;
    const ListaRegistros& r = l.registros;
    if (l.ordenada) {
        const auto primero = static_cast<std::size_t>(inicio);
        // The list is sorted by time, so this finds the first record at or after `hasta`, making
        // [primero, ultimo) the half-open span.
        const auto fin = std::partition_point(r.begin() + inicio, r.end(),
                                              [hasta](const auto& p) { return p->Tiempo < hasta; });
        const auto ultimo = static_cast<std::size_t>(fin - r.begin());
        // Bit 1 is power, 2 interharmonics, 4 THD from spectra: a power chart computing THD from
        // spectra uses 5.
        const unsigned opciones =
            (o.potencia ? 1u : 0u) | (o.interArmonicos ? 2u : 0u) | (o.distorsionDeEspectro ? 4u : 0u);
        // The key is the option bits with the index range; the lambda walks only the listed kinds
        // in that range and returns the sums it filled.
        return l.cache.Armonicos({opciones, primero, ultimo}, [&] {
            const char clases[] = {k.espectro, k.distorsion, k.kFactor, k.inter};
            // Three letters on the power page, where `inter` is '\0', four on the voltage page.
            RecorrePosicionesDeClases(l, primero, ultimo, std::string_view(clases, k.inter != '\0' ? 4 : 3),
                                      [&](std::size_t i) { AcumulaRegistro(*s, *r[i], k, o); });
            return s;
        });
    }
    // Unsorted lists are scanned to their end. Histogram records before `desde` are skipped only
    // until the first one at or after it. After that, every histogram record is summed until one
    // at or after `hasta` ends the scan.
    bool empezado = false;
    for (std::size_t i = static_cast<std::size_t>(inicio); i < r.size(); ++i) {
        const BaseEvent& e = *r[i];
        if (!EsDeHistograma(e.Clase, k)) continue;
        if (!empezado && !(e.Tiempo >= desde)) continue;
        empezado = true;
        if (e.Tiempo >= hasta) break;
        AcumulaRegistro(*s, e, k, o);
    }
    return s;
}

// An entry of the chart; an empty slot when it holds no value.
void AnyadeEntrada(std::vector<EntradaHistograma>& entradas, double x, std::string etiqueta, const Acumulador& a,
                   int divisor) {
    // All three values NaN, which the chart draws as an empty slot that keeps the entry's x and
    // label.
    if (a.valores == 0 || divisor <= 0) {
        entradas.push_back({x, std::move(etiqueta), NAN, NAN, NAN});
        return;
    }
    // Orders divide by the number of spectra, so orders missing from short spectra count as zero:
    // 4 spectra, order 13 in two of them summing 6, give 1.5. The K-factor and THD divide by their
    // own counts.
    entradas.push_back({x, std::move(etiqueta), a.suma / divisor, a.minimo, a.maximo});
}

// The highest order of "Rest" plus one: the longest last spectrum of the chart and its stack.
int OrdenesResto(const SumasArmonicos& s, const OpcionesHistograma& o) {
    // `o.canal` was range-checked by CalculaHistograma. Stack channels flagged in `pila` can only
    // raise the result.
    int n = s.canales[static_cast<std::size_t>(o.canal)].longitud;
    for (int c = 0; c < kNumCanales; ++c) {
        if (o.pila[static_cast<std::size_t>(c)]) n = std::max(n, s.canales[static_cast<std::size_t>(c)].longitud);
    }
    return n;
}

}  // namespace

// The histogram button wins over the time button; with neither checked, the phase view is drawn.
VistaArmonicos VistaElegida(const CajasArmonicos& cajas) {
    if (cajas.Histograma.marcada) return VistaArmonicos::Histograma;
    if (cajas.Tiempo.marcada) return VistaArmonicos::Tiempo;
    return VistaArmonicos::Fase;
}

VistaArmonicos AplicaReglasArmonicos(CajasArmonicos& cajas, const ContadoresRegistros& c, char tipo) {
    const bool espectros = c.NumEspectroV + c.NumEspectroA != 0;
    const bool distorsion = c.NumDistorsionV + c.NumDistorsionA != 0;
    const bool inter = c.NumInterEspectro != 0;
    const bool fases = c.NumEspectroFV + c.NumEspectroFA != 0;
    // A recording with interharmonic spectra and K-factor records, but neither harmonic spectra
    // nor THD, gets the interharmonics box ticked.
    if (!espectros && !distorsion && inter && c.NumKFactorA != 0) cajas.InterArmonicos.marcada = true;
    // The THD and order-0 boxes enabled here can still be switched off by the steps below, so this
    // must come first.
    if (cajas.InterArmonicos.marcada) {
        LimpiaYDeshabilita(cajas.Distorsion);
    } else {
        cajas.Distorsion.habilitada = true;
        cajas.Ordenes[0].habilitada = true;
    }
    // The phase view of a recording with phase spectra has no THD or K-factor entry.
    if (fases && cajas.Fase.marcada) {
        LimpiaYDeshabilita(cajas.Distorsion);
        LimpiaYDeshabilita(cajas.KFactor);
    }
    if (tipo == '1') {
        LimpiaYDeshabilita(cajas.Ordenes[0]);
        LimpiaYDeshabilita(cajas.Ordenes[1]);
    }
    // Letter '1' keeps the THD box as the steps above left it, even without THD records.
    if (!distorsion && tipo != '1') LimpiaYDeshabilita(cajas.Distorsion);
    if (!inter) LimpiaYDeshabilita(cajas.InterArmonicos);
    if (!espectros && !inter && !fases) LimpiaOrdenes(cajas);
    // Only the enabled state is set here; an existing K-factor tick is left as it is.
    cajas.KFactor.habilitada = c.NumKFactorA != 0 && (cajas.Histograma.marcada || cajas.Tiempo.marcada);
    return VistaElegida(cajas);
}

VistaArmonicos AplicaReglasArmonicosW(CajasArmonicos& cajas, const ContadoresRegistros& c) {
    // The power page reads only the W counters and never touches the interharmonics or view boxes.
    if (c.NumDistorsionW == 0) LimpiaYDeshabilita(cajas.Distorsion);
    if (c.NumEspectroW == 0 && c.NumEspectroFW == 0) LimpiaOrdenes(cajas);
    cajas.KFactor.habilitada = c.NumKFactorW != 0;
    return VistaElegida(cajas);
}

int NumeroOrdenes(char tipo) { return tipo == '3' ? kOrdenesQ58 : kOrdenesArmonicos; }

bool TablaOrdenes::AlgunaMarcada() const {
    // Clamping keeps `n` inside the arrays whatever value was stored.
    return std::any_of(marcada.begin(), marcada.begin() + std::clamp(n, 0, kOrdenesArmonicos), [](bool b) { return b; });
}

bool TablaOrdenes::AlgunaHabilitada() const {
    return std::any_of(habilitada.begin(), habilitada.begin() + std::clamp(n, 0, kOrdenesArmonicos),
                       [](bool b) { return b; });
}

// Entries from 12 up all copy "Rest": with n = 41, entries 12 to 40 share its tick and enabled
// state.
TablaOrdenes LeeTablaOrdenes(const CajasArmonicos& cajas, int n) {
    TablaOrdenes t;
    t.n = std::clamp(n, 0, kOrdenesArmonicos);
    for (int h = 0; h < t.n; ++h) {
        const Caja& caja = CajaDeOrden(cajas, h);
        t.marcada[static_cast<std::size_t>(h)] = caja.marcada;
        t.habilitada[static_cast<std::size_t>(h)] = caja.habilitada;
    }
    return t;
}

// Entry 0 is order 1, read from Ordenes[1]; entry 10 is order 11; entries 11 to 49 (orders 12 to
// 50) copy "Rest".
TablaOrdenes LeeTablaFases(const CajasArmonicos& cajas) {
    TablaOrdenes t;
    t.n = kOrdenesFase;
    for (int k = 0; k < kOrdenesFase; ++k) {
        const Caja& caja = CajaDeOrden(cajas, k + 1);
        t.marcada[static_cast<std::size_t>(k)] = caja.marcada;
        t.habilitada[static_cast<std::size_t>(k)] = caja.habilitada;
    }
    return t;
}

void AplicaMarcaPorDefecto(CajasArmonicos& cajas, const TablaOrdenes& tabla, bool hayDistorsion, bool hayKFactor) {
    const bool marcada = tabla.AlgunaMarcada();
    const bool habilitada = tabla.AlgunaHabilitada();
    // Order 3 is ticked only when nothing else is ticked, not even the THD, K-factor or
    // interharmonics. The THD and K-factor fallbacks apply only when no order can be ticked at
    // all.
    if (!marcada && habilitada && !cajas.Distorsion.marcada && !cajas.KFactor.marcada &&
        !cajas.InterArmonicos.marcada) {
        cajas.Ordenes[3].marcada = true;
    } else if (!marcada && !habilitada && hayDistorsion) {
        cajas.Distorsion.marcada = true;
    } else if (!marcada && !habilitada && hayKFactor) {
        cajas.KFactor.marcada = true;
    }
}

void AplicaMarcaPorDefectoFase(CajasArmonicos& cajas, const TablaOrdenes& tabla) {
    // Order 1 is table entry 0, so this ticks the box of Ordenes[1].
    if (!tabla.AlgunaMarcada() && tabla.AlgunaHabilitada()) cajas.Ordenes[1].marcada = true;
}

TColor ColorOrdenArmonico(int h) {
    if (h <= 0) return kNegro;
    if (h == 1) return kAmarillo;
    // Orders 2 and 3 take kCiclo[0], 4 and 5 kCiclo[1]; order 16 wraps back to kCiclo[0].
    return kCiclo[static_cast<std::size_t>(((h - 2) / 2) % 7)];
}

// Odd orders are drawn twice as wide as even ones.
int AnchoOrdenArmonico(int h) { return h % 2 != 0 ? 2 : 1; }

// On the power page orders 2 and 7 are coloured before the shared rules apply. Otherwise, orders 3
// and 4 take kCiclo[0], one order later than the time lines.
TColor ColorOrdenFase(int h, bool potencia) {
    if (potencia && h == 2) return kVerde;
    if (potencia && h == 7) return kAmarillo;
    if (h <= 1) return kNegro;
    if (h == 2) return kAmarillo;
    return kCiclo[static_cast<std::size_t>(((h - 3) / 2) % 7)];
}

int AnchoOrdenFase(int h) { return h % 2 == 0 ? 2 : 1; }

double DistorsionDeEspectro(const std::vector<float>& valores, int n) {
    // Orders 0 and 1 are left out, `n` is cut to the spectrum's size and non-finite values are
    // skipped. Orders 2 and 3 of 3 and 4 give 5.
    const int hasta = std::min(n, static_cast<int>(valores.size()));
    double suma = 0;
    for (int h = 2; h < hasta; ++h) {
        const double v = valores[static_cast<std::size_t>(h)];
        if (std::isfinite(v)) suma += v * v;
    }
    return std::sqrt(suma);
}

std::vector<EntradaHistograma> CalculaHistograma(const ListaTemporal& l, TDateTime desde, TDateTime hasta,
                                                 const OpcionesHistograma& o) {
    std::vector<EntradaHistograma> entradas;
    // An out-of-range channel gives no entries at all, not empty slots.
    if (o.canal < 0 || o.canal >= kNumCanales) return entradas;
    const auto sumas = Acumula(l, desde, hasta, {o.potencia, o.interArmonicos, o.distorsionDeEspectro});
    const SumasArmonicos::Canal& a = sumas->canales[static_cast<std::size_t>(o.canal)];
    if (o.resto) {
        // Longest last spectrum of 41 orders: entries for orders 40 down to 12, at x 42 down to
        // 14. With 12 or fewer orders, "Rest" adds nothing.
        for (int r = OrdenesResto(*sumas, o) - 1; r >= kCajasOrden; --r) {
            AnyadeEntrada(entradas, r + 2, std::to_string(r), a.ordenes[static_cast<std::size_t>(r)],
                          sumas->espectros);
        }
    }
    if (o.kFactor) AnyadeEntrada(entradas, 0, o.etiquetaKFactor, a.kFactor, a.kFactor.valores);
    if (o.distorsion) AnyadeEntrada(entradas, 1, "THD", a.distorsion, a.distorsion.valores);
    for (int h = 0; h < kCajasOrden; ++h) {
        if (o.ordenes[static_cast<std::size_t>(h)]) {
            AnyadeEntrada(entradas, h + 2, std::to_string(h), a.ordenes[static_cast<std::size_t>(h)], sumas->espectros);
        }
    }
    return entradas;
}

}  // namespace lumetra::charts
