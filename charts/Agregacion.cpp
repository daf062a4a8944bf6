#include "Agregacion.h"

#include "RecorridoClases.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

namespace lumetra::charts {
namespace {

constexpr TDateTime kDiezMs = 10.0 / kMillisecondsPerDay;
constexpr TDateTime kMillonesimaDia = 1e-6;
constexpr double kInfinito = std::numeric_limits<double>::infinity();

using Recorrido = std::span<const std::unique_ptr<BaseEvent>>;

bool CanalValido(int canal) { return canal >= 0 && canal < kNumCanales; }

template <class T>
bool CodigoDe(char clase) {
    return EsDeClase<T>(clase);
}

// The record as its class. The callers have matched the kind code, which the model ties to the class.
template <class T>
const T& Como(const BaseEvent& r) {
    assert(dynamic_cast<const T*>(&r) != nullptr);
    return static_cast<const T&>(r);
}

double Divisor(const Exponentes& exp, int canal) { return std::pow(10.0, exp[canal]); }

// Index of the first record whose time is at or after t (the list is sorted).
std::size_t PrimeroDesdeOrdenada(const ListaRegistros& r, TDateTime t) {
    const auto it = std::partition_point(r.begin(), r.end(), [t](const auto& p) { return p->Tiempo < t; });
    return static_cast<std::size_t>(it - r.begin());
}

// The walk of a routine: from the first record at or after `desde` that passes `coincide`, on
// while the time is at or before `hasta`. Empty when there is no such record.
template <class Coincide>
Recorrido BuscaRecorrido(const ListaTemporal& l, TDateTime desde, TDateTime hasta, Coincide coincide) {
    const ListaRegistros& r = l.registros;
    if (std::isnan(desde) || std::isnan(hasta)) return {};
    std::size_t inicio = r.size();
    if (l.ordenada) {
        // Every record from here on is at or after `desde`; one later than `hasta` ends the search,
        // since any match after it would be later too and open an empty walk.
        for (std::size_t i = PrimeroDesdeOrdenada(r, desde); i < r.size() && r[i]->Tiempo <= hasta; ++i) {
            if (coincide(*r[i])) {
                inicio = i;
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (r[i]->Tiempo >= desde && coincide(*r[i])) {
                inicio = i;
                break;
            }
        }
    }
    std::size_t fin = inicio;
    if (l.ordenada && inicio < r.size()) {
        fin = static_cast<std::size_t>(
            std::partition_point(r.begin() + static_cast<std::ptrdiff_t>(inicio), r.end(),
                                 [hasta](const auto& p) { return p->Tiempo <= hasta; }) -
            r.begin());
    } else {
        while (fin < r.size() && r[fin]->Tiempo <= hasta) ++fin;
    }
    return Recorrido(r).subspan(inicio, fin - inicio);
}


// The positions [primero, ultimo) of a sorted list whose times lie in [desde, hasta].
std::pair<std::size_t, std::size_t> TramoOrdenado(const ListaRegistros& r, TDateTime desde, TDateTime hasta) {
    const std::size_t primero = PrimeroDesdeOrdenada(r, desde);
    const auto it = std::partition_point(r.begin() + static_cast<std::ptrdiff_t>(primero), r.end(),
                                         [hasta](const auto& p) { return p->Tiempo <= hasta; });
    return {primero, static_cast<std::size_t>(it - r.begin())};
}

// Calls `visita` with the records of kind `a` or `b` of a sorted list whose times lie in
// [desde, hasta], in list order. On a sorted list the walk of BuscaRecorrido holds the same
// records of these kinds, so the extractors that keep only such records give the same result.
template <class Visita>
void RecorreClasesOrdenada(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char a, char b,
                           Visita visita) {
    if (std::isnan(desde) || std::isnan(hasta)) return;
    const auto [primero, ultimo] = TramoOrdenado(l.registros, desde, hasta);
    const char clases[] = {a, b};
    RecorrePosicionesDeClases(l, primero, ultimo, std::string_view(clases, 2),
                              [&](std::size_t i) { visita(*l.registros[i]); });
}

// The positions of the records of kind `clase` of a sorted list that pass `coincide`, in
// [primero, ultimo), one after another: `ultimo` when none is left.
template <class Coincide>
class PosicionesDeClase {
public:
    PosicionesDeClase(const ListaTemporal& l, char clase, std::size_t primero, std::size_t ultimo, Coincide coincide)
        : r_(l.registros), p_(l.Indice().Posiciones(clase)), ultimo_(ultimo), coincide_(coincide),
          it_(std::lower_bound(p_.begin(), p_.end(), primero)) {
        Busca();
    }
    std::size_t Actual() const { return it_ != p_.end() && *it_ < ultimo_ ? *it_ : ultimo_; }
    void Avanza() {
        ++it_;
        Busca();
    }

private:
    void Busca() {
        while (it_ != p_.end() && *it_ < ultimo_ && !coincide_(*r_[*it_])) ++it_;
    }
    const ListaRegistros& r_;
    IndiceClases::PosicionesClase p_;
    std::size_t ultimo_;
    Coincide coincide_;
    IndiceClases::PosicionesClase::iterator it_;
};

// The walk of BuscaRecorrido for a test that passes only records of kind `clase`: on a sorted
// list its first record is found through the index of kinds.
template <class Coincide>
Recorrido RecorridoDeClaseQue(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase,
                              Coincide coincide) {
    if (!l.ordenada || std::isnan(desde) || std::isnan(hasta)) return BuscaRecorrido(l, desde, hasta, coincide);
    const auto [primero, ultimo] = TramoOrdenado(l.registros, desde, hasta);
    if (primero >= ultimo) return {};
    const std::size_t inicio = PosicionesDeClase(l, clase, primero, ultimo, coincide).Actual();
    return Recorrido(l.registros).subspan(inicio, ultimo - inicio);
}

Recorrido RecorridoDeClase(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase) {
    return RecorridoDeClaseQue(l, desde, hasta, clase, [clase](const BaseEvent& r) { return r.Clase == clase; });
}

// Calls `visita` with the positions in the list of the records of kind `clase` of a walk, in
// list order; on a sorted list through the index of kinds, which skips the other kinds unseen.
template <class Visita>
void RecorreDeClase(const ListaTemporal& l, Recorrido recorrido, char clase, Visita visita) {
    if (recorrido.empty()) return;
    const std::size_t primero = static_cast<std::size_t>(recorrido.data() - l.registros.data());
    const std::size_t ultimo = primero + recorrido.size();
    if (!l.ordenada) {
        for (std::size_t i = primero; i < ultimo; ++i) {
            if (l.registros[i]->Clase == clase) visita(i);
        }
        return;
    }
    const auto p = l.Indice().Posiciones(clase);
    const auto desde = std::lower_bound(p.begin(), p.end(), primero);
    const auto hasta = std::lower_bound(desde, p.end(), ultimo);
    for (auto it = desde; it != hasta; ++it) {
        AnticipaRegistro(l.registros, std::to_address(it), std::to_address(hasta));
        visita(static_cast<std::size_t>(*it));
    }
}

// How many records of kind `clase` RecorreDeClase visits: counted on a sorted list, 0 on any other
// (unknown before the walk).
std::size_t RegistrosDeClase(const ListaTemporal& l, Recorrido recorrido, char clase) {
    if (recorrido.empty() || !l.ordenada) return 0;
    const std::size_t primero = static_cast<std::size_t>(recorrido.data() - l.registros.data());
    const auto p = l.Indice().Posiciones(clase);
    const auto desde = std::lower_bound(p.begin(), p.end(), primero);
    return static_cast<std::size_t>(std::lower_bound(desde, p.end(), primero + recorrido.size()) - desde);
}

// The last record of kind `clase` that passes `coincide` before the first record at or after
// `desde`: on a sorted list through the index of kinds, on any other list by the scan rule of
// BuscaRecorrido, back from its first record at or after `desde`. Null when there is none.
template <class Coincide>
const BaseEvent* UltimoAntes(const ListaTemporal& l, TDateTime desde, char clase, Coincide coincide) {
    const ListaRegistros& r = l.registros;
    if (std::isnan(desde)) return nullptr;
    if (l.ordenada) {
        const auto p = l.Indice().Posiciones(clase);
        for (auto it = std::lower_bound(p.begin(), p.end(), PrimeroDesdeOrdenada(r, desde)); it != p.begin();) {
            --it;
            if (coincide(*r[*it])) return r[*it].get();
        }
        return nullptr;
    }
    std::size_t i = 0;
    while (i < r.size() && !(r[i]->Tiempo >= desde)) ++i;
    for (std::size_t k = i; k-- > 0;) {
        if (r[k]->Clase == clase && !std::isnan(r[k]->Tiempo) && coincide(*r[k])) return r[k].get();
    }
    return nullptr;
}

// The walk of a stair routine: the walk of the kind, as the common frame finds it, between the
// record in force at `desde`, which makes a point of its own at `desde`, and `siguiente`, which
// closes the line.
struct RecorridoEscalera {
    TDateTime desde = 0;
    const BaseEvent* enVigor = nullptr;
    Recorrido recorrido;
    const BaseEvent* siguiente = nullptr;
};

RecorridoEscalera RecorridoConBordes(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase) {
    const BordesVentana b = BuscaBordes(l, desde, hasta, clase);
    return {desde, b.enVigor, RecorridoDeClase(l, desde, hasta, clase), b.siguiente};
}

// The time at which a line whose last point stands at `ultimo` is closed: the time of the record
// that follows the window, when the last point lies inside the window; NaN otherwise.
TDateTime Cierre(TDateTime ultimo, TDateTime hasta, const BaseEvent* siguiente) {
    if (siguiente == nullptr || !(ultimo < hasta) || !(siguiente->Tiempo > hasta)) return NAN;
    return siguiente->Tiempo;
}

// Minimum, maximum and mean of the values that fall into one display window.
struct Acumulador {
    int n = 0;
    double suma = 0;
    double minimo = kInfinito;  // infinite starts, so no start value can reach a plotted record
    double maximo = -kInfinito;

    void Anyade(double min, double max, double medio) {
        if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(medio)) return;
        suma += medio;
        minimo = std::min(minimo, min);
        maximo = std::max(maximo, max);
        ++n;
    }
    double Media() const { return suma / n; }
};

// Folds the records of kind `clase` into display windows. A window opens at a record and ends
// `intervalo - desfase` later; a record of any kind at or after the end closes it. `anyade`
// takes a record of kind `clase` into the accumulator; `emite` makes the record of a window
// from its opening time and its accumulator (called only for a window that received values).
// The record in force before the walk is emitted alone, at the span's start, and opens no window: the
// windows open at the walk's records as if it were not there. The last point is emitted once more
// at the walk's closing time (Cierre).
// The walk is fed in list order: on a sorted list the positions of the kind's records alone
// (TomaOrdenada), each window end found by jumping ahead to the first record that reaches it; on
// any other list every record of the walk (Toma). Several kinds can thus share one walk.
template <class Registro, class Anyade, class Emite>
class Escalera {
public:
    Escalera(const ListaTemporal& l, const RecorridoEscalera& w, TDateTime hasta, char clase, TDateTime intervalo,
             TDateTime desfase, Anyade anyade, Emite emite)
        : l_(l), siguiente_(w.siguiente), hasta_(hasta), clase_(clase), intervalo_(intervalo), desfase_(desfase),
          anyade_(anyade), emite_(emite) {
        if (w.enVigor != nullptr) {
            apertura_ = w.desde;
            anyade_(Como<Registro>(*w.enVigor), a_);
            Cierra();
        }
        if (l.ordenada && !w.recorrido.empty()) {
            const std::size_t primero = static_cast<std::size_t>(w.recorrido.data() - l.registros.data());
            ultimo_ = primero + w.recorrido.size();
            tiempos_.emplace(l);
            AbreEn(primero);
        }
    }
    // The record of the kind at position `k` of a sorted list.
    void TomaOrdenada(std::size_t k) {
        LlegaA(k);
        anyade_(Como<Registro>(*l_.registros[k]), a_);
    }
    // The values of the record of the kind at position `k` of a sorted list, read beforehand.
    void TomaValoresOrdenados(std::size_t k, double minimo, double maximo, double medio) {
        LlegaA(k);
        a_.Anyade(minimo, maximo, medio);
    }
    // The record `r` of the walk of a list of any order.
    void Toma(const BaseEvent& r) {
        if (!abierta_ || r.Tiempo >= fin_) Abre(r.Tiempo);
        if (r.Clase == clase_) anyade_(Como<Registro>(r), a_);
    }
    void Termina() {
        if (abierta_) Cierra();
        if (const TDateTime t = Cierre(aperturaUltima_, hasta_, siguiente_); !std::isnan(t)) emite_(t, ultima_);
    }

private:
    // Closes the windows that end before position `k` of a sorted list.
    void LlegaA(std::size_t k) {
        while (cierre_ <= k) AbreEn(cierre_);
    }
    void Cierra() {
        if (a_.n == 0) return;
        emite_(apertura_, a_);
        ultima_ = a_;
        aperturaUltima_ = apertura_;
    }
    void Abre(TDateTime t) {
        if (abierta_) Cierra();
        a_ = Acumulador{};
        apertura_ = t;
        fin_ = t + intervalo_ - desfase_;
        abierta_ = true;
    }
    void AbreEn(std::size_t i) {
        Abre(tiempos_->TiempoEn(i));
        cierre_ = tiempos_->PrimeroDesde(i + 1, ultimo_, fin_);
    }

    const ListaTemporal& l_;
    const BaseEvent* siguiente_;
    TDateTime hasta_;
    char clase_;
    TDateTime intervalo_, desfase_;
    Anyade anyade_;
    Emite emite_;
    Acumulador a_, ultima_;
    bool abierta_ = false;
    TDateTime apertura_ = 0, fin_ = 0, aperturaUltima_ = NAN;
    std::optional<BuscaTiempos> tiempos_;  // on a sorted list only: it needs the index of kinds
    std::size_t cierre_ = 0, ultimo_ = 0;
};

template <class Registro, class Anyade, class Emite>
void AgregaPorVentanas(const ListaTemporal& l, const RecorridoEscalera& w, TDateTime hasta, char clase,
                       TDateTime intervalo, TDateTime desfase, Anyade anyade, Emite emite) {
    Escalera<Registro, Anyade, Emite> e(l, w, hasta, clase, intervalo, desfase, anyade, emite);
    if (l.ordenada) {
        RecorreDeClase(l, w.recorrido, clase, [&e](std::size_t k) { e.TomaOrdenada(k); });
    } else {
        for (const auto& p : w.recorrido) e.Toma(*p);
    }
    e.Termina();
}

// Kinds whose values carry a unit with a prefix on the axis (RMS, peak, power, energy, mains
// signalling voltage); ratios, percentages and factors are plotted as they are.
bool ClaseEscalada(char clase) {
    static constexpr std::string_view kEscaladas = "8CMVWvwGQdeOo";
    return kEscaladas.find(clase) != std::string_view::npos;
}

}  // namespace

IndiceClases::IndiceClases(const ListaRegistros& registros, const Avance& avance) {
    // Each record is read once; its positions are then sorted by kind from the codes alone, into
    // one array of the list's size.
    std::vector<unsigned char> clases(registros.size());
    std::array<std::size_t, 256> siguiente{};
    for (std::size_t i = 0; i < registros.size(); ++i) {
        if (!Sigue(avance, i, i, registros.size())) {
            completo_ = false;
            return;
        }
        const BaseEvent& r = *registros[i];
        clases[i] = static_cast<unsigned char>(r.Clase);
        ++siguiente[clases[i]];
        if (tiempos_.empty() || !(tiempos_.back() == r.Tiempo)) {
            tiempos_.push_back(r.Tiempo);
            primeras_.push_back(static_cast<std::uint32_t>(i));
        }
    }
    for (std::size_t c = 0; c < siguiente.size(); ++c) {
        inicios_[c + 1] = inicios_[c] + siguiente[c];
        siguiente[c] = inicios_[c];
    }
    posiciones_.resize(registros.size());
    for (std::size_t i = 0; i < clases.size(); ++i) posiciones_[siguiente[clases[i]]++] = static_cast<std::uint32_t>(i);
}

BuscaTiempos::BuscaTiempos(const ListaTemporal& l)
    : registros_(l.registros), tiempos_(l.Indice().Tiempos()), primeras_(l.Indice().PrimerasPosiciones()) {}

std::size_t BuscaTiempos::PrimeroDesde(std::size_t desde, std::size_t hasta, TDateTime t) {
    const std::size_t n = tiempos_.size();
    if (j_ > 0 && !(tiempos_[j_ - 1] < t)) j_ = 0;
    if (j_ < n && tiempos_[j_] < t) {
        std::size_t bajo = j_, paso = 1, alto = j_ + 1;
        while (alto < n && tiempos_[alto] < t) {
            bajo = alto;
            paso *= 2;
            alto = bajo + paso;
        }
        alto = std::min(alto, n);
        j_ = static_cast<std::size_t>(std::partition_point(tiempos_.begin() + static_cast<std::ptrdiff_t>(bajo + 1),
                                                           tiempos_.begin() + static_cast<std::ptrdiff_t>(alto),
                                                           [t](TDateTime x) { return x < t; }) -
                                      tiempos_.begin());
    }
    // The records before the first of time tiempos_[j_] are before t, the others are not.
    const std::size_t p = j_ < n ? std::max<std::size_t>(primeras_[j_], desde) : hasta;
    return std::min(p, hasta);
}

TDateTime BuscaTiempos::TiempoEn(std::size_t posicion) const {
    if (j_ < primeras_.size() && primeras_[j_] == posicion) return tiempos_[j_];
    return registros_[posicion]->Tiempo;
}

namespace {

// The last few values made for a kind of key, the latest last.
template <class Clave, class Valor, std::size_t N>
class Recientes {
public:
    // The value kept under `clave`, or else the one `calcula` makes now, kept in place of the oldest.
    std::shared_ptr<const Valor> De(std::mutex& mutex, const Clave& clave,
                                    const std::function<std::shared_ptr<const Valor>()>& calcula) {
        {
            const std::lock_guard<std::mutex> cierre(mutex);
            for (const auto& [guardada, valor] : guardados_) {
                if (guardada == clave) return valor;
            }
        }
        auto valor = calcula();
        const std::lock_guard<std::mutex> cierre(mutex);
        if (guardados_.size() == N) guardados_.pop_front();
        guardados_.emplace_back(clave, valor);
        return valor;
    }

private:
    std::deque<std::pair<Clave, std::shared_ptr<const Valor>>> guardados_;
};

}  // namespace

// Defined here, out of line: inlined into the aggregate initialisations of the views, the
// shared pointer's members draw a false "may be used uninitialized" from the compiler.
struct ListaTemporal::Cache::Compartido {
    std::unique_ptr<const IndiceClases> indice;
    // The windows of the last kinds and spans asked for, the latest last, with their size in
    // bytes: a page asks for each of its channels in turn, and a span change makes the kept
    // windows useless.
    struct Guardadas {
        ClaveVentanas clave;
        std::shared_ptr<const VentanasCanales> ventanas;
        std::size_t bytes;
    };
    std::mutex mutex;
    std::deque<Guardadas> ventanas;
    std::size_t bytes = 0;
    // The histograms' sums of the last spans and options: both harmonics pages and a span or two
    // to go back to.
    Recientes<ClaveArmonicos, SumasArmonicos, 4> armonicos;
    // The frequency and unbalance series of the last spans: the Frequency page's two charts, and
    // the span before.
    Recientes<ClaveDesequilibrios, std::vector<SerieMedida>, 2> desequilibrios;
    // The counters' readings, one entry per kind and instrument asked for (a recording has three
    // counters and one instrument).
    std::vector<std::pair<ClaveContador, std::shared_ptr<const LecturasContador>>> contadores;
    // The values of the frequency, unbalance and sequence kinds, one entry per kind asked for.
    std::vector<std::pair<char, std::shared_ptr<const ValoresDesequilibrio>>> desequilibriosPorClase;
};

namespace {

// The value kept in `guardados` under `clave`, or else the one `calcula` makes now, kept unless it is
// null; `ajusta` sees it beside the kept ones before it is kept.
template <class Clave, class Valor, class Calcula, class Ajusta>
std::shared_ptr<const Valor> UnoPorClave(std::mutex& mutex,
                                         std::vector<std::pair<Clave, std::shared_ptr<const Valor>>>& guardados,
                                         const Clave& clave, const Calcula& calcula, const Ajusta& ajusta) {
    {
        const std::lock_guard<std::mutex> cierre(mutex);
        for (const auto& [guardada, valor] : guardados) {
            if (guardada == clave) return valor;
        }
    }
    auto hecho = calcula();
    if (hecho == nullptr) return nullptr;
    const std::lock_guard<std::mutex> cierre(mutex);
    for (const auto& [guardada, otro] : guardados) {
        if (guardada == clave) return otro;  // made meanwhile by another view of the list
    }
    ajusta(*hecho, std::as_const(guardados));
    guardados.emplace_back(clave, hecho);
    return hecho;
}

std::size_t Bytes(const VentanasCanales& v) {
    std::size_t n = v.aperturas.capacity() * sizeof(TDateTime);
    for (const auto& c : v.canales) n += c.capacity() * sizeof(VentanasCanales::Valores);
    return n;
}

}  // namespace

ListaTemporal::Cache::Cache() : compartido_(std::make_shared<Compartido>()) {}
ListaTemporal::Cache::Cache(const Cache& otra) noexcept = default;
ListaTemporal::Cache& ListaTemporal::Cache::operator=(const Cache& otra) noexcept = default;
ListaTemporal::Cache::~Cache() = default;

const IndiceClases& ListaTemporal::Cache::De(const ListaRegistros& registros) {
    if (!compartido_->indice) compartido_->indice = std::make_unique<const IndiceClases>(registros);
    return *compartido_->indice;
}

bool ListaTemporal::Cache::Prepara(const ListaRegistros& registros, const Avance& avance) {
    if (compartido_->indice) return true;
    auto indice = std::make_unique<const IndiceClases>(registros, avance);
    if (!indice->Completo()) return false;
    compartido_->indice = std::move(indice);
    return true;
}

std::shared_ptr<const VentanasCanales> ListaTemporal::Cache::Ventanas(
    const ClaveVentanas& clave, std::size_t presupuesto,
    const std::function<std::shared_ptr<const VentanasCanales>()>& calcula) {
    Compartido& c = *compartido_;
    {
        const std::lock_guard<std::mutex> cierre(c.mutex);
        for (const Compartido::Guardadas& g : c.ventanas) {
            if (g.clave == clave) return g.ventanas;
        }
    }
    auto ventanas = calcula();
    const std::size_t bytes = Bytes(*ventanas);
    const std::lock_guard<std::mutex> cierre(c.mutex);
    while (!c.ventanas.empty() && c.bytes + bytes > presupuesto) {
        c.bytes -= c.ventanas.front().bytes;
        c.ventanas.pop_front();
    }
    if (bytes <= presupuesto) {
        c.ventanas.push_back({clave, ventanas, bytes});
        c.bytes += bytes;
    }
    return ventanas;
}

std::shared_ptr<const SumasArmonicos> ListaTemporal::Cache::Armonicos(
    const ClaveArmonicos& clave, const std::function<std::shared_ptr<const SumasArmonicos>()>& calcula) {
    return compartido_->armonicos.De(compartido_->mutex, clave, calcula);
}

std::shared_ptr<const std::vector<SerieMedida>> ListaTemporal::Cache::Desequilibrios(
    const ClaveDesequilibrios& clave, const std::function<std::shared_ptr<const std::vector<SerieMedida>>()>& calcula) {
    return compartido_->desequilibrios.De(compartido_->mutex, clave, calcula);
}

std::shared_ptr<const LecturasContador> ListaTemporal::Cache::Contador(
    const ClaveContador& clave, const std::function<std::shared_ptr<LecturasContador>()>& calcula) {
    // Kinds read at the same times share one vector of them.
    const auto comparteTiempos = [](LecturasContador& lecturas, const auto& otras) {
        for (const auto& [guardada, otra] : otras) {
            if (*otra->tiempos == *lecturas.tiempos) {
                lecturas.tiempos = otra->tiempos;
                return;
            }
        }
    };
    Compartido& c = *compartido_;
    return UnoPorClave(c.mutex, c.contadores, clave, calcula, comparteTiempos);
}

std::shared_ptr<const ValoresDesequilibrio> ListaTemporal::Cache::ValoresDeClase(
    char clase, const std::function<std::shared_ptr<const ValoresDesequilibrio>()>& calcula) {
    Compartido& c = *compartido_;
    return UnoPorClave(c.mutex, c.desequilibriosPorClase, clase, calcula, [](const auto&, const auto&) {});
}

BordesVentana BuscaBordes(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase) {
    const ListaRegistros& r = l.registros;
    BordesVentana b;
    b.inicio = b.fin = r.size();
    if (std::isnan(desde) || std::isnan(hasta)) return b;
    if (l.ordenada) {
        std::tie(b.inicio, b.fin) = TramoOrdenado(r, desde, hasta);
        const auto p = l.Indice().Posiciones(clase);
        const auto primero = std::lower_bound(p.begin(), p.end(), b.inicio);
        const bool enDesde = primero != p.end() && r[*primero]->Tiempo == desde;
        if (primero != p.begin() && !enDesde) b.enVigor = r[*(primero - 1)].get();
        const auto siguiente = std::lower_bound(primero, p.end(), b.fin);
        if (siguiente != p.end()) b.siguiente = r[*siguiente].get();
        return b;
    }
    // The scan rule of BuscaRecorrido: the first record at or after `desde`, then on while the
    // time is at or before `hasta`.
    std::size_t i = 0;
    while (i < r.size() && !(r[i]->Tiempo >= desde)) ++i;
    std::size_t f = i;
    while (f < r.size() && r[f]->Tiempo <= hasta) ++f;
    b.inicio = i;
    b.fin = f;
    bool enDesde = false;
    for (std::size_t k = i; k < r.size(); ++k) {
        if (r[k]->Clase == clase && r[k]->Tiempo >= desde) {
            enDesde = r[k]->Tiempo == desde;
            break;
        }
    }
    for (std::size_t k = i; k-- > 0 && !enDesde;) {
        if (r[k]->Clase == clase && !std::isnan(r[k]->Tiempo)) {
            b.enVigor = r[k].get();
            break;
        }
    }
    for (std::size_t k = f; k < r.size(); ++k) {
        if (r[k]->Clase == clase && !std::isnan(r[k]->Tiempo)) {
            b.siguiente = r[k].get();
            break;
        }
    }
    return b;
}

bool EstaOrdenada(const ListaRegistros& registros) {
    for (std::size_t i = 0; i < registros.size(); ++i) {
        if (std::isnan(registros[i]->Tiempo)) return false;
        if (i > 0 && registros[i]->Tiempo < registros[i - 1]->Tiempo) return false;
    }
    return true;
}

TDateTime IntervaloVisualizacion(TDateTime span, TDateTime periodo) {
    const double dias = std::trunc(span);
    TDateTime intervalo;
    if (!(dias >= 1)) {  // a negative span (negative hours) and one that is not a number take 5 s
        const double horas = std::trunc(span * 24.0);
        if (horas >= 0 && horas < 5)
            intervalo = 500.0 / kMillisecondsPerDay;
        else if (horas >= 5 && horas <= 8)
            intervalo = 1000.0 / kMillisecondsPerDay;
        else
            intervalo = 5000.0 / kMillisecondsPerDay;
    } else if (dias <= 3) {
        intervalo = 30.0 / kSecondsPerDay;
    } else if (dias <= 7) {
        intervalo = 60.0 / kSecondsPerDay;
    } else if (dias <= 14) {
        intervalo = 120.0 / kSecondsPerDay;
    } else {
        intervalo = 600.0 / kSecondsPerDay;
    }
    return intervalo < periodo ? periodo : intervalo;
}

ListaRegistros AgregaMedidas(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal,
                             TDateTime periodo, const Exponentes& exp) {
    ListaRegistros salida;
    if (!CanalValido(canal) || !CodigoDe<Medida>(clase)) return salida;
    const double divisor = ClaseEscalada(clase) ? Divisor(exp, canal) : 1.0;
    const auto anyade = [canal](const Medida& m, Acumulador& a) {
        if (m.Presente[canal]) a.Anyade(m.Minimo[canal], m.Maximo[canal], m.Medio[canal]);
    };
    const auto emite = [&](TDateTime apertura, const Acumulador& a) {
        auto m = std::make_unique<Medida>();
        m->Tiempo = apertura;
        m->Presente[canal] = true;
        m->Minimo[canal] = static_cast<float>(static_cast<float>(a.minimo) / divisor);
        m->Maximo[canal] = static_cast<float>(static_cast<float>(a.maximo) / divisor);
        m->Medio[canal] = static_cast<float>(static_cast<float>(a.Media()) / divisor);
        salida.push_back(std::move(m));
    };
    AgregaPorVentanas<Medida>(l, RecorridoConBordes(l, desde, hasta, clase), hasta, clase,
                              IntervaloVisualizacion(hasta - desde, periodo), kDiezMs, anyade, emite);
    return salida;
}

ListaRegistros AgregaDesequilibrio(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase,
                                   TDateTime periodo) {
    ListaRegistros salida;
    for (const VentanaMedida& v : AgregaSerieDesequilibrio(l, desde, hasta, clase, periodo)) {
        auto d = std::make_unique<Desequilibrio>();
        d->Clase = clase;
        d->Tiempo = v.tiempo;
        d->Presente[0] = true;
        d->Minimo = v.minimo;
        d->Maximo = v.maximo;
        d->Medio = v.medio;
        salida.push_back(std::move(d));
    }
    return salida;
}

namespace {

// The accumulation of the frequency, unbalance and sequence kinds, and their windows as plain values.
void AnyadeDesequilibrio(const Desequilibrio& d, Acumulador& a) {
    if (d.Presente[0]) a.Anyade(d.Minimo, d.Maximo, d.Medio);
}

// Appends each window to the series it is made with.
struct EmiteEnSerie {
    SerieMedida* salida;
    void operator()(TDateTime apertura, const Acumulador& a) const {
        salida->push_back({apertura, static_cast<float>(a.minimo), static_cast<float>(a.maximo),
                           static_cast<float>(a.Media())});
    }
};

using EscaleraDesequilibrio = Escalera<Desequilibrio, decltype(&AnyadeDesequilibrio), EmiteEnSerie>;

EscaleraDesequilibrio EscaleraDeSerie(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase,
                                      TDateTime periodo, SerieMedida& salida) {
    return EscaleraDesequilibrio(l, RecorridoConBordes(l, desde, hasta, clase), hasta, clase,
                                 IntervaloVisualizacion(hasta - desde, periodo), kMillonesimaDia,
                                 &AnyadeDesequilibrio, EmiteEnSerie{&salida});
}

// The values of the records at positions `p` of a frequency, unbalance or sequence kind, or null
// where `avance` stopped the reading; `hecho` counts the records read for `avance`, out of `total`.
std::shared_ptr<const ValoresDesequilibrio> LeeDesequilibrios(const ListaRegistros& r, IndiceClases::PosicionesClase p,
                                                              const Avance& avance, std::size_t& hecho,
                                                              std::size_t total) {
    constexpr float kNinguno = std::numeric_limits<float>::quiet_NaN();
    auto valores = std::make_shared<ValoresDesequilibrio>(p.size());
    for (std::size_t k = 0; k < p.size(); ++k, ++hecho) {
        if (!Sigue(avance, hecho, hecho, total)) return nullptr;
        AnticipaRegistro(r, &p[k], p.data() + p.size());
        const Desequilibrio& d = Como<Desequilibrio>(*r[p[k]]);
        (*valores)[k] = d.Presente[0] ? VentanasCanales::Valores{d.Minimo, d.Maximo, d.Medio}
                                      : VentanasCanales::Valores{kNinguno, kNinguno, kNinguno};
    }
    return valores;
}

// The kept values of kind `clase` of a sorted list, made now where none are kept.
std::shared_ptr<const ValoresDesequilibrio> ValoresDe(const ListaTemporal& l, char clase) {
    return l.cache.ValoresDeClase(clase, [&] {
        const IndiceClases::PosicionesClase p = l.Indice().Posiciones(clase);
        std::size_t hecho = 0;
        return LeeDesequilibrios(l.registros, p, {}, hecho, p.size());
    });
}

// The series of every code of `clases` of a sorted list, each walked over its kind's kept values.
// A code outside the family, or one that came before, is left empty.
std::vector<SerieMedida> SeriesDesequilibrioOrdenada(const ListaTemporal& l, TDateTime desde, TDateTime hasta,
                                                     std::string_view clases, TDateTime periodo) {
    std::vector<SerieMedida> salida(clases.size());
    for (std::size_t k = 0; k < clases.size(); ++k) {
        const char clase = clases[k];
        if (!CodigoDe<Desequilibrio>(clase) || clases.find(clase) < k) continue;
        EscaleraDesequilibrio e = EscaleraDeSerie(l, desde, hasta, clase, periodo, salida[k]);
        if (!std::isnan(desde) && !std::isnan(hasta)) {
            const auto [primero, ultimo] = TramoOrdenado(l.registros, desde, hasta);
            const IndiceClases::PosicionesClase p = l.Indice().Posiciones(clase);
            const ValoresDesequilibrio& valores = *ValoresDe(l, clase);
            const auto inicio = std::lower_bound(p.begin(), p.end(), primero);
            const auto fin = std::lower_bound(inicio, p.end(), ultimo);
            for (auto it = inicio; it != fin; ++it) {
                const VentanasCanales::Valores& v = valores[static_cast<std::size_t>(it - p.begin())];
                e.TomaValoresOrdenados(*it, v.minimo, v.maximo, v.medio);
            }
        }
        e.Termina();
    }
    return salida;
}

}  // namespace

SerieMedida AgregaSerieDesequilibrio(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase,
                                     TDateTime periodo) {
    if (l.ordenada) {
        return std::move(SeriesDesequilibrioOrdenada(l, desde, hasta, std::string_view(&clase, 1), periodo).front());
    }
    SerieMedida salida;
    if (!CodigoDe<Desequilibrio>(clase)) return salida;
    AgregaPorVentanas<Desequilibrio>(l, RecorridoConBordes(l, desde, hasta, clase), hasta, clase,
                                     IntervaloVisualizacion(hasta - desde, periodo), kMillonesimaDia,
                                     &AnyadeDesequilibrio, EmiteEnSerie{&salida});
    return salida;
}

std::shared_ptr<const std::vector<SerieMedida>> AgregaSeriesDesequilibrio(const ListaTemporal& l, TDateTime desde,
                                                                          TDateTime hasta, std::string_view clases,
                                                                          TDateTime periodo) {
    const auto calcula = [&] {
        auto series = std::make_shared<std::vector<SerieMedida>>();
        if (l.ordenada) {
            *series = SeriesDesequilibrioOrdenada(l, desde, hasta, clases, periodo);
        } else {
            for (const char clase : clases) {
                series->push_back(AgregaSerieDesequilibrio(l, desde, hasta, clase, periodo));
            }
        }
        for (std::size_t k = 0; k < clases.size(); ++k) {
            if (const std::size_t primera = clases.find(clases[k]); primera < k) (*series)[k] = (*series)[primera];
        }
        return std::shared_ptr<const std::vector<SerieMedida>>(std::move(series));
    };
    if (std::isnan(desde) || std::isnan(hasta)) return calcula();
    return l.cache.Desequilibrios({std::string(clases), desde, hasta, periodo}, calcula);
}

ListaRegistros AgregaEnergia(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal,
                             TDateTime intervalo, const Exponentes& exp, char instrumento) {
    ListaRegistros salida;
    for (const VentanaMedida& v : AgregaSerieEnergia(l, desde, hasta, clase, canal, intervalo, exp, instrumento)) {
        auto m = std::make_unique<Medida>();
        m->Tiempo = v.tiempo;
        m->Presente[canal] = true;
        m->Minimo[canal] = m->Maximo[canal] = m->Medio[canal] = v.medio;
        salida.push_back(std::move(m));
    }
    return salida;
}

namespace {

// One channel's walk over the energy readings of a kind: the window that is open and the counter
// readings it has seen.
struct CanalEnergia {
    int canal;
    double divisor;
    bool primeraVentana = true;  // the first window has no earlier reading to subtract
    double anterior = 0, actual = 0;
    TDateTime apertura, fin;
};

// The first of the sorted values [desde, hasta) not less than `valor`; it gallops from `desde`,
// so the cost follows the distance.
template <class It, class T>
It GalopaHasta(It desde, It hasta, const T& valor) {
    std::ptrdiff_t paso = 1;
    while (paso < hasta - desde && desde[paso] < valor) {
        desde += paso;
        paso *= 2;
    }
    return std::lower_bound(desde, desde + std::min(paso, hasta - desde), valor);
}

// The counter readings of the records at positions `p`, or null where `avance` stopped the
// reading; `hecho` counts the records read for `avance`, out of `total`.
std::shared_ptr<LecturasContador> LeeContador(const ListaRegistros& r, IndiceClases::PosicionesClase p,
                                              char instrumento, const Avance& avance, std::size_t& hecho,
                                              std::size_t total) {
    auto lecturas = std::make_shared<LecturasContador>();
    std::vector<TDateTime> tiempos(p.size());
    for (auto& canal : lecturas->canales) canal.resize(p.size());
    for (std::size_t k = 0; k < p.size(); ++k, ++hecho) {
        if (!Sigue(avance, hecho, hecho, total)) return nullptr;
        AnticipaRegistro(r, &p[k], p.data() + p.size());
        const Medida& m = Como<Medida>(*r[p[k]]);
        tiempos[k] = m.Tiempo;
        for (int c = 0; c < LecturasContador::kCanales; ++c) {
            const float valor = instrumento == '4' ? m.Medio[c] : m.Maximo[c];
            lecturas->canales[static_cast<std::size_t>(c)][k] =
                m.Presente[c] && std::isfinite(valor) ? valor : std::numeric_limits<float>::quiet_NaN();
        }
    }
    lecturas->tiempos = std::make_shared<const std::vector<TDateTime>>(std::move(tiempos));
    return lecturas;
}

// The kept readings of counter kind `clase` of a sorted list, made now where none are kept; null
// for any other list, or where a channel of `canales` is not one of the kept ones.
std::shared_ptr<const LecturasContador> LecturasDe(const ListaTemporal& l, char clase, std::span<const int> canales,
                                                   char instrumento) {
    if (!l.ordenada) return nullptr;
    for (const int canal : canales) {
        if (canal < 0 || canal >= LecturasContador::kCanales) return nullptr;
    }
    return l.cache.Contador({clase, instrumento}, [&] {
        const IndiceClases::PosicionesClase p = l.Indice().Posiciones(clase);
        std::size_t hecho = 0;
        return LeeContador(l.registros, p, instrumento, {}, hecho, p.size());
    });
}

// The energy windows of AgregaSerieEnergia on each of `canales`, each handed to `emite` with the
// channel's place in `canales`, its opening time and its value; `reserva` is told beforehand
// how many windows a channel will have at most. Only readings of the channel close its windows.
// The kept readings are walked for one channel after another, in their order.
template <class Reserva, class Emite>
void VentanasEnergia(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase,
                     std::span<const int> canales, TDateTime intervalo, const Exponentes& exp, char instrumento,
                     Reserva reserva, Emite emite) {
    if (!CodigoDe<Medida>(clase)) return;
    const Recorrido recorrido = RecorridoDeClase(l, desde, hasta, clase);
    if (recorrido.empty()) return;

    const ListaRegistros& r = l.registros;
    std::vector<CanalEnergia> estados;
    for (const int canal : canales) {
        const TDateTime apertura = recorrido.front()->Tiempo;
        estados.push_back({canal, CanalValido(canal) ? Divisor(exp, canal) : 1.0, true, 0, 0, apertura,
                           apertura + intervalo - kMillonesimaDia});
    }
    const auto cierra = [&](std::size_t k, CanalEnergia& e, TDateTime t) {
        if (!e.primeraVentana) {
            emite(k, e.apertura, static_cast<float>(static_cast<float>(e.actual - e.anterior) / e.divisor));
        }
        e.primeraVentana = false;
        e.apertura = t;
        e.fin = t + intervalo - kMillonesimaDia;
        e.anterior = e.actual;
    };
    if (const auto lecturas = LecturasDe(l, clase, canales, instrumento)) {
        // The same windows over the kept readings, each end found among their times: of the
        // readings before it only the last one counts, so a window costs its edges.
        const std::vector<TDateTime>& t = *lecturas->tiempos;
        const auto inicio = std::lower_bound(t.begin(), t.end(), desde);
        const auto fin = std::upper_bound(inicio, t.end(), hasta);
        // A window per reading at most, and one per window length.
        const double porLongitud = std::floor((hasta - desde) / (intervalo - kMillonesimaDia)) + 1;
        std::size_t ventanas = static_cast<std::size_t>(fin - inicio);
        if (porLongitud >= 0 && porLongitud < static_cast<double>(ventanas)) {
            ventanas = static_cast<std::size_t>(porLongitud);
        }
        reserva(ventanas);
        for (std::size_t k = 0; k < estados.size(); ++k) {
            // The channel's state held apart from the others' while it walks, in registers.
            CanalEnergia e = estados[k];
            const float* valores = lecturas->canales[static_cast<std::size_t>(e.canal)].data();
            const auto lectura = [&](auto it) { return valores[it - t.begin()]; };
            for (auto it = inicio; it != fin;) {
                // A reading at or after the window's end closes it at once (one window per
                // reading): no search.
                const auto alcanza = *it >= e.fin ? it : GalopaHasta(it, fin, e.fin);
                for (auto j = alcanza; j != it;) {
                    if (const float valor = lectura(--j); !std::isnan(valor)) {
                        e.actual = valor;
                        break;
                    }
                }
                it = alcanza;
                while (it != fin && std::isnan(lectura(it))) ++it;
                if (it == fin) break;
                cierra(k, e, *it);
                e.actual = lectura(it++);
            }
            estados[k] = e;
        }
    } else {
        // The counter of a record, NaN when it holds no reading of the channel.
        const auto lectura = [&](std::size_t i, int canal) {
            if (!CanalValido(canal)) return static_cast<double>(NAN);
            const Medida& m = Como<Medida>(*r[i]);
            const double valor = instrumento == '4' ? m.Medio[canal] : m.Maximo[canal];
            return m.Presente[canal] && std::isfinite(valor) ? valor : NAN;
        };
        RecorreDeClase(l, recorrido, clase, [&](std::size_t i) {
            for (std::size_t k = 0; k < estados.size(); ++k) {
                const double valor = lectura(i, estados[k].canal);
                if (std::isnan(valor)) continue;
                if (r[i]->Tiempo >= estados[k].fin) cierra(k, estados[k], r[i]->Tiempo);
                estados[k].actual = valor;
            }
        });
    }
    for (std::size_t k = 0; k < estados.size(); ++k) cierra(k, estados[k], NAN);
}

// The times and values of one channel's line as they come. Its times are those of `comunes`
// (which may still grow) for as long as they are the same, and a vector of its own from the
// first that differs.
class LineaEnergia {
public:
    explicit LineaEnergia(const std::vector<double>* comunes) : comunes_(comunes) {}
    void Reserva(std::size_t n) {
        valores_.reserve(n);
        if (comunes_ == nullptr) propios_.reserve(n);
    }
    void Anyade(TDateTime t, float valor) {
        const std::size_t i = valores_.size();
        if (comunes_ != nullptr && !(i < comunes_->size() && (*comunes_)[i] == t)) SeparaTiempos();
        if (comunes_ == nullptr) propios_.push_back(t);
        valores_.push_back(valor);
    }
    // Own times where they are not those of `comunes` to the end.
    void Termina() {
        if (comunes_ != nullptr && comunes_->size() != valores_.size()) SeparaTiempos();
    }
    bool TiemposPropios() const { return comunes_ == nullptr; }
    std::vector<double>& Propios() { return propios_; }
    std::vector<float>& Valores() { return valores_; }

private:
    void SeparaTiempos() {
        const std::size_t n = valores_.size();
        propios_.reserve(std::max(valores_.capacity(), n));
        propios_.assign(comunes_->begin(), comunes_->begin() + static_cast<std::ptrdiff_t>(n));
        comunes_ = nullptr;
    }
    const std::vector<double>* comunes_;
    std::vector<double> propios_;
    std::vector<float> valores_;
};

}  // namespace

SerieMedida AgregaSerieEnergia(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal,
                               TDateTime intervalo, const Exponentes& exp, char instrumento) {
    SerieMedida salida;
    VentanasEnergia(
        l, desde, hasta, clase, std::span<const int>(&canal, 1), intervalo, exp, instrumento,
        [&](std::size_t n) { salida.reserve(n); },
        [&](std::size_t, TDateTime t, float valor) { salida.push_back({t, valor, valor, valor}); });
    return salida;
}

std::vector<SerieValores> AgregaValoresEnergia(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase,
                                               std::span<const int> canales, TDateTime intervalo,
                                               const Exponentes& exp, char instrumento,
                                               std::shared_ptr<const std::vector<double>> comunes) {
    // Without times to share, the first channel's are shared with the others.
    std::vector<LineaEnergia> lineas;
    lineas.reserve(canales.size());
    for (std::size_t k = 0; k < canales.size(); ++k) {
        lineas.emplace_back(comunes != nullptr ? comunes.get() : k == 0 ? nullptr : &lineas.front().Propios());
    }
    const auto reserva = [&](std::size_t n) {
        for (LineaEnergia& linea : lineas) linea.Reserva(n);
    };
    VentanasEnergia(l, desde, hasta, clase, canales, intervalo, exp, instrumento, reserva,
                    [&](std::size_t k, TDateTime t, float valor) { lineas[k].Anyade(t, valor); });
    // The first line's times, where no others were given, are the ones the later lines followed.
    for (LineaEnergia& linea : lineas) linea.Termina();
    std::vector<SerieValores> salida;
    for (LineaEnergia& linea : lineas) {
        auto tiempos = linea.TiemposPropios()
                           ? std::make_shared<const std::vector<double>>(std::move(linea.Propios()))
                           : comunes;
        if (comunes == nullptr) comunes = tiempos;
        salida.push_back({std::move(tiempos), std::move(linea.Valores())});
    }
    return salida;
}

SerieValores AgregaValoresEnergia(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal,
                                  TDateTime intervalo, const Exponentes& exp, char instrumento) {
    return std::move(
        AgregaValoresEnergia(l, desde, hasta, clase, std::span<const int>(&canal, 1), intervalo, exp, instrumento)
            .front());
}

namespace {

// Keeps the values of each kind of `clases` in `cache` with `guarda(clase, posiciones, hecho,
// total)`, kind after kind, which counts in `hecho` the records it reads out of `total` (all the
// kinds' records) and gives false where it was stopped: then so does this.
template <class Guarda>
bool GuardaClases(ListaTemporal::Cache& cache, const ListaRegistros& registros, std::string_view clases,
                  Guarda guarda) {
    const IndiceClases& indice = cache.De(registros);
    std::size_t total = 0;
    for (const char clase : clases) total += indice.Posiciones(clase).size();
    std::size_t hecho = 0;
    for (const char clase : clases) {
        const IndiceClases::PosicionesClase p = indice.Posiciones(clase);
        if (!p.empty() && !guarda(clase, p, hecho, total)) return false;
    }
    return true;
}

}  // namespace

bool PreparaContadoresEnergia(ListaTemporal::Cache& cache, const ListaRegistros& registros, char instrumento,
                              const Avance& avance) {
    return GuardaClases(cache, registros, "wv8", [&](char clase, auto p, std::size_t& hecho, std::size_t total) {
        bool parado = false;
        cache.Contador({clase, instrumento}, [&] {
            auto lecturas = LeeContador(registros, p, instrumento, avance, hecho, total);
            parado = lecturas == nullptr;
            return lecturas;
        });
        return !parado;
    });
}

bool PreparaDesequilibrios(ListaTemporal::Cache& cache, const ListaRegistros& registros, std::string_view clases,
                           const Avance& avance) {
    std::string deLaFamilia;
    for (std::size_t k = 0; k < clases.size(); ++k) {
        if (CodigoDe<Desequilibrio>(clases[k]) && clases.find(clases[k]) == k) deLaFamilia += clases[k];
    }
    return GuardaClases(cache, registros, deLaFamilia, [&](char clase, auto p, std::size_t& hecho, std::size_t total) {
        bool parado = false;
        cache.ValoresDeClase(clase, [&] {
            auto valores = LeeDesequilibrios(registros, p, avance, hecho, total);
            parado = valores == nullptr;
            return valores;
        });
        return !parado;
    });
}

ListaRegistros ExtraeDips(const ListaTemporal& l, TDateTime desde, TDateTime hasta, int canal, const Exponentes& exp) {
    ListaRegistros salida;
    if (!CanalValido(canal)) return salida;
    const auto esDelCanal = [canal](const BaseEvent& r) {
        return (r.Clase == 'D' || r.Clase == 'P') && Como<Dip>(r).Canal == canal;
    };
    const double divisor = Divisor(exp, canal);
    const auto copia = [&](const BaseEvent& r) {
        if (!esDelCanal(r)) return;
        const Dip& origen = Como<Dip>(r);
        if (!std::isfinite(origen.Valor) || !std::isfinite(origen.Duracion)) return;
        std::unique_ptr<Dip> c = origen.Clase == 'P' ? std::make_unique<Pico>() : std::make_unique<Dip>();
        c->Tiempo = origen.Tiempo;
        c->Duracion = origen.Duracion;
        c->Canal = origen.Canal;
        c->Valor = static_cast<float>(origen.Valor / divisor);
        salida.push_back(std::move(c));
    };
    if (l.ordenada) {
        RecorreClasesOrdenada(l, desde, hasta, 'D', 'P', copia);
    } else {
        for (const auto& p : BuscaRecorrido(l, desde, hasta, esDelCanal)) copia(*p);
    }
    return salida;
}

ListaRegistros AgregaVRT(const ListaTemporal& l, TDateTime desde, TDateTime hasta, int canal, TDateTime periodo,
                         const Exponentes& exp) {
    ListaRegistros salida;
    if (!CanalValido(canal)) return salida;
    const auto esDelCanal = [canal](const BaseEvent& r) { return r.Clase == 'S' && Como<VRT>(r).Canal == canal; };
    const Recorrido recorrido = RecorridoDeClaseQue(l, desde, hasta, 'S', esDelCanal);
    if (recorrido.empty()) return salida;

    const double divisor = Divisor(exp, canal);
    const TDateTime intervalo = IntervaloVisualizacion(hasta - desde, periodo);
    int n = 0;
    double extremo = kInfinito;
    TDateTime apertura = recorrido.front()->Tiempo;
    TDateTime fin = apertura + intervalo;
    const auto emite = [&] {
        auto v = std::make_unique<VRT>();
        v->Tiempo = apertura;
        v->Canal = static_cast<char>(canal);
        v->Valor = static_cast<float>(extremo / divisor);
        salida.push_back(std::move(v));
    };
    const auto cuenta = [&](const BaseEvent& r) {
        if (std::isfinite(Como<VRT>(r).Valor)) {
            extremo = std::min(extremo, static_cast<double>(Como<VRT>(r).Valor));
            ++n;
        }
    };
    if (l.ordenada) {
        // The same windows, found by jumping from one window end to the next and visiting only the
        // changes of the channel, through the index of kinds.
        const ListaRegistros& r = l.registros;
        const std::size_t ultimo = static_cast<std::size_t>(recorrido.data() + recorrido.size() - r.data());
        std::size_t i = static_cast<std::size_t>(recorrido.data() - r.data());
        PosicionesDeClase cambios(l, 'S', i, ultimo, esDelCanal);
        BuscaTiempos tiempos(l);
        while (true) {
            const std::size_t cierre = tiempos.PrimeroDesde(i, ultimo, fin);
            for (; cambios.Actual() < cierre; cambios.Avanza()) cuenta(*r[cambios.Actual()]);
            if (cierre >= ultimo) break;
            // A change that reaches the window end counts in the window that it closes.
            if (cambios.Actual() == cierre) {
                cuenta(*r[cierre]);
                cambios.Avanza();
            }
            if (n > 0) emite();
            n = 0;
            extremo = kInfinito;
            if (cambios.Actual() >= ultimo) break;
            apertura = tiempos.TiempoEn(cierre);
            fin = apertura + intervalo;
            i = cierre + 1;
        }
        if (n > 0) emite();
        return salida;
    }
    for (const auto& p : recorrido) {
        // A change that reaches the window end counts in the window that it closes.
        if (esDelCanal(*p)) cuenta(*p);
        if (p->Tiempo >= fin) {
            if (n > 0) emite();
            n = 0;
            extremo = kInfinito;
            apertura = p->Tiempo;
            fin = p->Tiempo + intervalo;
        }
    }
    if (n > 0) emite();
    return salida;
}

ListaRegistros ExtraeInterrupciones(const ListaTemporal& l, TDateTime desde, TDateTime hasta, int canal) {
    ListaRegistros salida;
    if (!CanalValido(canal) || std::isnan(desde) || std::isnan(hasta)) return salida;
    const auto esHueco = [](const BaseEvent& r) { return r.Clase == 'j'; };
    const auto esCorteDelCanal = [canal](const BaseEvent& r) {
        return r.Clase == 'I' && Como<Interrupcion>(r).Canal == canal;
    };
    const auto coincide = [&](const BaseEvent& r) { return esHueco(r) || esCorteDelCanal(r); };
    const auto copia = [&](const BaseEvent& r) {
        if (!coincide(r)) return;
        const Interrupcion& origen = Como<Interrupcion>(r);
        if (!std::isfinite(origen.Duracion)) return;
        std::unique_ptr<Interrupcion> c;
        if (origen.Clase == 'j') {
            c = std::make_unique<SinMedidas>();
        } else {
            c = std::make_unique<Interrupcion>();
            c->Canal = origen.Canal;
        }
        c->Tiempo = origen.Tiempo;
        c->Duracion = origen.Duracion;
        salida.push_back(std::move(c));
    };
    // A gap or an interruption begun before the span that lasts into it covers the span's start,
    // as the whole recording shows it. Gaps follow one another, and so do the interruptions of a
    // channel, so only the last one begun before the span can still last.
    std::array enVigor{UltimoAntes(l, desde, 'j', esHueco), UltimoAntes(l, desde, 'I', esCorteDelCanal)};
    if (enVigor[0] != nullptr && enVigor[1] != nullptr && enVigor[1]->Tiempo < enVigor[0]->Tiempo) {
        std::swap(enVigor[0], enVigor[1]);
    }
    for (const BaseEvent* r : enVigor) {
        if (r != nullptr && r->Tiempo + Como<Interrupcion>(*r).Duracion > desde) copia(*r);
    }
    if (l.ordenada) {
        RecorreClasesOrdenada(l, desde, hasta, 'I', 'j', copia);
    } else {
        for (const auto& p : BuscaRecorrido(l, desde, hasta, coincide)) copia(*p);
    }
    return salida;
}

ListaRegistros AgregaTransitorios(const ListaTemporal& l, TDateTime desde, TDateTime hasta, int canal,
                                  TDateTime periodo) {
    ListaRegistros salida;
    if (!CanalValido(canal)) return salida;
    const auto esDelCanal = [canal](const BaseEvent& r) {
        return r.Clase == 'T' && Como<Transitorio>(r).Presente[canal];
    };
    const Recorrido recorrido = RecorridoDeClaseQue(l, desde, hasta, 'T', esDelCanal);
    if (recorrido.empty()) return salida;

    const TDateTime intervalo = IntervaloVisualizacion(hasta - desde, periodo);
    int n = 0;
    TDateTime ultimo = 0;
    const auto emite = [&] {
        auto t = std::make_unique<Transitorio>();
        t->Tiempo = ultimo;
        t->Presente[canal] = true;
        salida.push_back(std::move(t));
    };
    // The end moves by one interval per record that reaches it, so the windows stay aligned on the
    // first transient and catch up after a gap one record at a time.
    TDateTime fin = recorrido.front()->Tiempo + intervalo;
    if (l.ordenada) {
        // The same windows, found by jumping from one record that reaches the end to the next and
        // visiting only the transients of the channel, through the index of kinds.
        const ListaRegistros& r = l.registros;
        const std::size_t ultimoDelTramo = static_cast<std::size_t>(recorrido.data() + recorrido.size() - r.data());
        std::size_t i = static_cast<std::size_t>(recorrido.data() - r.data());
        PosicionesDeClase transitorios(l, 'T', i, ultimoDelTramo, esDelCanal);
        const auto cuenta = [&] {
            ++n;
            ultimo = r[transitorios.Actual()]->Tiempo;
            transitorios.Avanza();
        };
        BuscaTiempos tiempos(l);
        while (true) {
            const std::size_t alcanza = tiempos.PrimeroDesde(i, ultimoDelTramo, fin);
            while (transitorios.Actual() < alcanza) cuenta();
            if (alcanza >= ultimoDelTramo) break;
            if (n > 0) emite();
            n = 0;
            fin += intervalo;
            if (transitorios.Actual() == alcanza) cuenta();
            if (transitorios.Actual() >= ultimoDelTramo && n == 0) break;
            i = alcanza + 1;
        }
        if (n > 0) emite();
        return salida;
    }
    for (const auto& p : recorrido) {
        if (p->Tiempo >= fin) {
            if (n > 0) emite();
            n = 0;
            fin += intervalo;
        }
        if (esDelCanal(*p)) {
            ++n;
            ultimo = p->Tiempo;
        }
    }
    if (n > 0) emite();
    return salida;
}

SeriePst ExtraeValoresPst(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal) {
    SeriePst salida;
    if (!CanalValido(canal) || !CodigoDe<Pst>(clase)) return salida;
    const auto toma = [&](const BaseEvent& r) {
        if (r.Clase != clase) return;
        const Pst& origen = Como<Pst>(r);
        if (!origen.Presente[canal] || !std::isfinite(origen.Valor[canal])) return;
        salida.tiempos.push_back(origen.Tiempo);
        salida.valores.push_back(origen.Valor[canal]);
    };
    const RecorridoEscalera w = RecorridoConBordes(l, desde, hasta, clase);
    // Room for the points at once (the record in force and the close besides): a line of a long
    // recording grown point by point would take fresh memory for each doubling.
    const std::size_t puntos = RegistrosDeClase(l, w.recorrido, clase) + 2;
    salida.tiempos.reserve(puntos);
    salida.valores.reserve(puntos);
    if (w.enVigor != nullptr) toma(*w.enVigor);
    RecorreDeClase(l, w.recorrido, clase, [&](std::size_t i) { toma(*l.registros[i]); });
    if (salida.tiempos.empty()) return salida;
    if (const TDateTime t = Cierre(salida.tiempos.back(), hasta, w.siguiente); !std::isnan(t)) {
        salida.tiempos.push_back(t);
        salida.valores.push_back(salida.valores.back());
    }
    return salida;
}

ListaRegistros ExtraePst(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal) {
    const SeriePst serie = ExtraeValoresPst(l, desde, hasta, clase, canal);
    ListaRegistros salida;
    salida.reserve(serie.tiempos.size());
    for (std::size_t i = 0; i < serie.tiempos.size(); ++i) {
        auto c = std::make_unique<Pst>();
        c->Tiempo = serie.tiempos[i];
        c->Presente[canal] = true;
        c->Valor[canal] = serie.valores[i];
        salida.push_back(std::move(c));
    }
    return salida;
}

std::string PrefijoUnidad(int exponente) {
    switch (exponente) {
        case 3: return " k";
        case 6: return " M";
        default: return " ";
    }
}

double FrecuenciaRed(const ListaRegistros& registros, int indice) {
    if (indice < 0 || static_cast<std::size_t>(indice) >= registros.size()) return 50.0;
    for (int i = indice; i >= 0; --i) {
        const BaseEvent& r = *registros[static_cast<std::size_t>(i)];
        if (r.Clase == 'F') return Como<Desequilibrio>(r).Medio;
    }
    return 50.0;
}

int FrecuenciaMuestreo(double frecuencia) {
    return std::fabs(std::trunc(frecuencia - 60)) < std::fabs(std::trunc(frecuencia - 50)) ? 38400 : 32000;
}

}  // namespace lumetra::charts
