// The aggregation of a sorted record list (bisection, the index of kinds, jumps from one window end
// to the next) must give what the plain scan from index 0 gives, record for record, on any list:
// random recordings of every kind the charts aggregate, with records at the same time, gaps,
// events of other channels, values that are not finite, and spans inside, across and outside them;
// so must the counts of the dips page. The joint walk of several kinds must give each kind's own
// aggregation; the harmonic histograms of a sorted list must be those of the scan.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Agregacion.h"
#include "AgregacionConjunta.h"
#include "DibujaDips.h"
#include "DibujaVRT.h"
#include "ReglasArmonicos.h"
#include "fixtures/RandomCases.h"

using namespace lumetra::charts;

namespace {

constexpr TDateTime kDia = 46000.0;
constexpr TDateTime kSegundo = 1.0 / 86400;

// One output record as text, with the fields of its class for `canal`.
std::string Texto(const BaseEvent& r, int canal) {
    std::ostringstream o;
    o.precision(17);
    o << r.Tiempo << ' ' << r.Clase;
    if (auto* m = dynamic_cast<const Medida*>(&r)) {
        o << ' ' << m->Presente[canal] << ' ' << m->Minimo[canal] << '/' << m->Maximo[canal] << '/' << m->Medio[canal];
    } else if (auto* d = dynamic_cast<const Desequilibrio*>(&r)) {
        o << ' ' << d->Presente[0] << ' ' << d->Minimo << '/' << d->Maximo << '/' << d->Medio;
    } else if (auto* p = dynamic_cast<const Dip*>(&r)) {
        o << ' ' << int(p->Canal) << ' ' << p->Valor << ' ' << p->Duracion;
    } else if (auto* v = dynamic_cast<const VRT*>(&r)) {
        o << ' ' << int(v->Canal) << ' ' << v->Valor;
    } else if (auto* i = dynamic_cast<const Interrupcion*>(&r)) {
        o << ' ' << int(i->Canal) << ' ' << i->Duracion;
    } else if (auto* t = dynamic_cast<const Transitorio*>(&r)) {
        o << ' ' << t->Presente[canal];
    } else if (auto* s = dynamic_cast<const Pst*>(&r)) {
        o << ' ' << s->Presente[canal] << ' ' << s->Valor[canal];
    }
    return o.str();
}

std::vector<std::string> Textos(const ListaRegistros& l, int canal) {
    std::vector<std::string> t;
    for (const auto& r : l) t.push_back(Texto(*r, canal));
    return t;
}

// A sorted recording of `n` records: runs of records at one time, steps of a fraction of a
// second to a few minutes, now and then a long gap.
class Recording {
public:
    explicit Recording(unsigned semilla) : azar_(semilla) {}

    // `clases`: the kinds drawn from, each as often as it stands in the text.
    ListaRegistros Genera(int n, const std::string& kClases = "MMMMJJWWGdFUKwSSTTDPIj") {
        ListaRegistros l;
        TDateTime t = kDia;
        for (int i = 0; i < n; ++i) {
            const int salto = Entero(0, 99);
            if (salto >= 97) t += Entero(60, 3600) * kSegundo;
            else if (salto >= 40) t += Entero(1, 20) * 0.5 * kSegundo;
            auto r = CreaRegistro(kClases[static_cast<std::size_t>(Entero(0, static_cast<int>(kClases.size()) - 1))]);
            r->Tiempo = t;
            Rellena(*r);
            l.push_back(std::move(r));
        }
        return l;
    }
    // Rows as an analyser logs them: at each time a few kinds together, in the same order, some
    // kinds missing now and then, and now and then a long gap.
    ListaRegistros GeneraFilas(int n) {
        static const std::string kFila = "MJWGdwFUK";
        ListaRegistros l;
        TDateTime t = kDia;
        while (static_cast<int>(l.size()) < n) {
            t += Entero(0, 99) >= 97 ? Entero(60, 3600) * kSegundo : Entero(1, 20) * 0.5 * kSegundo;
            for (const char clase : kFila) {
                if (Entero(0, 9) == 0) continue;
                auto r = CreaRegistro(clase);
                r->Tiempo = t;
                Rellena(*r);
                l.push_back(std::move(r));
            }
            if (Entero(0, 30) == 0) {
                auto r = CreaRegistro(std::string("SDTj")[static_cast<std::size_t>(Entero(0, 3))]);
                r->Tiempo = t + Entero(0, 3) * 0.1 * kSegundo;
                Rellena(*r);
                l.push_back(std::move(r));
            }
        }
        return l;
    }
    // A recording of one of both shapes.
    ListaRegistros GeneraUna(int n) { return Entero(0, 1) == 0 ? Genera(n) : GeneraFilas(n); }
    int Entero(int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar_); }

private:
    float Valor() {
        const int k = Entero(0, 40);
        if (k == 0) return std::numeric_limits<float>::quiet_NaN();
        if (k == 1) return std::numeric_limits<float>::infinity();
        return static_cast<float>(Entero(-50, 500)) * 0.5f;
    }
    void Rellena(BaseEvent& r) {
        const char canal = static_cast<char>(Entero(0, 2));
        if (auto* m = dynamic_cast<Medida*>(&r)) {
            for (int c = 0; c < 3; ++c) {
                m->Presente[c] = Entero(0, 9) != 0;
                m->Minimo[c] = Valor();
                m->Maximo[c] = Valor();
                m->Medio[c] = r.Clase == 'w' ? static_cast<float>(r.Tiempo - kDia) * 1e4f : Valor();
            }
        } else if (auto* d = dynamic_cast<Desequilibrio*>(&r)) {
            d->Presente[0] = Entero(0, 9) != 0;
            d->Minimo = Valor();
            d->Maximo = Valor();
            d->Medio = Valor();
        } else if (auto* p = dynamic_cast<Dip*>(&r)) {
            p->Canal = canal;
            p->Valor = Valor();
            p->Duracion = Entero(0, 30) * kSegundo;
        } else if (auto* v = dynamic_cast<VRT*>(&r)) {
            v->Canal = canal;
            v->Valor = Valor();
        } else if (auto* c = dynamic_cast<Interrupcion*>(&r)) {
            c->Canal = canal;
            c->Duracion = Entero(0, 600) * kSegundo;
        } else if (auto* t = dynamic_cast<Transitorio*>(&r)) {
            t->Presente[static_cast<std::size_t>(canal)] = true;
        } else if (auto* s = dynamic_cast<Pst*>(&r)) {
            s->Presente[static_cast<std::size_t>(canal)] = true;
            s->Valor[static_cast<std::size_t>(canal)] = Valor();
        } else if (auto* e = dynamic_cast<Espectro*>(&r)) {
            for (int c = 0; c < 3; ++c) {
                e->Presente[c] = Entero(0, 9) != 0;
                e->Valores[c].resize(static_cast<std::size_t>(Entero(0, 55)));
                for (float& v : e->Valores[c]) v = Valor();
            }
        }
    }

    std::mt19937 azar_;
};

// Every routine of the charts' aggregation, by name, over a view of the list.
using Rutina = std::function<ListaRegistros(const ListaTemporal&, TDateTime, TDateTime, int, TDateTime)>;

std::vector<std::pair<std::string, Rutina>> Rutinas() {
    const Exponentes exp{1, 0, 3, 0, 0, 0, 0, 0};
    std::vector<std::pair<std::string, Rutina>> r;
    for (const char clase : std::string("MJWGd")) {
        r.emplace_back(std::string("AgregaMedidas ") + clase,
                       [clase, exp](const ListaTemporal& l, TDateTime a, TDateTime b, int canal, TDateTime periodo) {
                           return AgregaMedidas(l, a, b, clase, canal, periodo, exp);
                       });
    }
    for (const char clase : std::string("FU")) {
        r.emplace_back(std::string("AgregaDesequilibrio ") + clase,
                       [clase](const ListaTemporal& l, TDateTime a, TDateTime b, int, TDateTime periodo) {
                           return AgregaDesequilibrio(l, a, b, clase, periodo);
                       });
    }
    r.emplace_back("AgregaEnergia", [exp](const ListaTemporal& l, TDateTime a, TDateTime b, int canal, TDateTime p) {
        return AgregaEnergia(l, a, b, 'w', canal, std::max(p, 5 * kSegundo), exp, 'F');
    });
    r.emplace_back("ExtraeDips", [exp](const ListaTemporal& l, TDateTime a, TDateTime b, int canal, TDateTime) {
        return ExtraeDips(l, a, b, canal, exp);
    });
    r.emplace_back("AgregaVRT", [exp](const ListaTemporal& l, TDateTime a, TDateTime b, int canal, TDateTime p) {
        return AgregaVRT(l, a, b, canal, p, exp);
    });
    r.emplace_back("ExtraeInterrupciones", [](const ListaTemporal& l, TDateTime a, TDateTime b, int canal,
                                              TDateTime) { return ExtraeInterrupciones(l, a, b, canal); });
    r.emplace_back("AgregaTransitorios", [](const ListaTemporal& l, TDateTime a, TDateTime b, int canal,
                                            TDateTime p) { return AgregaTransitorios(l, a, b, canal, p); });
    r.emplace_back("ExtraePst", [](const ListaTemporal& l, TDateTime a, TDateTime b, int canal, TDateTime) {
        return ExtraePst(l, a, b, 'K', canal);
    });
    return r;
}

// A span of the recording: inside it, across its start or end, beyond it, empty, or reversed;
// its length picks each row of the display-interval table.
std::pair<TDateTime, TDateTime> Span(Recording& azar, const ListaRegistros& l) {
    const TDateTime primero = l.front()->Tiempo, ultimo = l.back()->Tiempo;
    const TDateTime largo = ultimo - primero;
    TDateTime desde = primero + largo * azar.Entero(-10, 110) / 100.0;
    if (azar.Entero(0, 4) == 0) desde = l[static_cast<std::size_t>(azar.Entero(0, static_cast<int>(l.size()) - 1))]->Tiempo;
    static const double kLargos[] = {0.0, 0.25, 2.0, 6.0, 10.0, 30.0, 24.0 * 5, 24.0 * 20, -1.0};
    const double horas = kLargos[azar.Entero(0, 8)];
    const TDateTime hasta = horas == 0.0 ? ultimo + 1 : desde + horas / 24.0 * azar.Entero(50, 150) / 100.0;
    return {desde, hasta};
}

TEST(RecorridosOrdenados, SortedListsAggregateAsTheScanFromTheStart) {
    const int casos = lumetra::test::RandomCases(60);
    Recording azar(20261216);
    const auto rutinas = Rutinas();
    static const TDateTime kPeriodos[] = {0.0, 1 * kSegundo, 10 * kSegundo, 60 * kSegundo, 600 * kSegundo};
    for (int caso = 0; caso < casos; ++caso) {
        const ListaRegistros l = azar.GeneraUna(azar.Entero(1, 1500));
        ASSERT_TRUE(EstaOrdenada(l));
        const ListaTemporal ordenada{l, true}, sinOrden{l, false};
        for (int s = 0; s < 4; ++s) {
            const auto [desde, hasta] = Span(azar, l);
            const int canal = azar.Entero(0, 2);
            const TDateTime periodo = kPeriodos[azar.Entero(0, 4)];
            for (const auto& [nombre, rutina] : rutinas) {
                EXPECT_EQ(Textos(rutina(ordenada, desde, hasta, canal, periodo), canal),
                          Textos(rutina(sinOrden, desde, hasta, canal, periodo), canal))
                    << nombre << ", case " << caso << ", span " << s << " of " << l.size() << " records";
            }
            const SeriesVRT a = CuentaVRT(ordenada, desde, hasta), b = CuentaVRT(sinOrden, desde, hasta);
            EXPECT_TRUE(a.todos == b.todos && a.grandes == b.grandes && a.barrasContados == b.barrasContados &&
                        a.barrasGrandes == b.barrasGrandes)
                << "CuentaVRT, case " << caso << ", span " << s;
            FlagsCanal canales{};
            for (bool& c : canales) c = azar.Entero(0, 3) != 0;
            const LimitesTension limites = LimitesDeTension(azar.Entero(0, 1) == 0 ? 1.0 : 0.5);
            EXPECT_EQ(CuentaDips(ordenada, desde, hasta, limites, canales),
                      CuentaDips(sinOrden, desde, hasta, limites, canales))
                << "CuentaDips, case " << caso << ", span " << s;
        }
    }
}

TEST(RecorridosOrdenados, JointWalkGivesEachKindsOwnAggregation) {
    const int casos = lumetra::test::RandomCases(60);
    Recording azar(61);
    const Exponentes exp{0, 3, 0, 0, 0, 0, 0, 0};
    static const std::string kJuntas[] = {"JM", "MJ", "J", "WMJ", "GdM", "wW8M"};
    for (int caso = 0; caso < casos; ++caso) {
        const ListaRegistros l = azar.GeneraUna(azar.Entero(1, 1500));
        for (const bool ordenada : {true, false}) {
            const ListaTemporal t{l, ordenada};
            const auto [desde, hasta] = Span(azar, l);
            const int canal = azar.Entero(0, 2);
            const TDateTime periodo = azar.Entero(0, 1) * 10 * kSegundo;
            const std::string& clases = kJuntas[azar.Entero(0, 5)];
            const auto juntas = AgregaMedidasConjuntas(t, desde, hasta, clases, canal, periodo, exp);
            for (std::size_t k = 0; k < clases.size(); ++k) {
                EXPECT_EQ(Textos(juntas[k], canal),
                          Textos(AgregaMedidas(t, desde, hasta, clases[k], canal, periodo, exp), canal))
                    << clases << " kind " << clases[k] << ", case " << caso << (ordenada ? " sorted" : " scanned");
            }
        }
    }
}

// One histogram entry as text: its place, label and values.
std::vector<std::string> Textos(const std::vector<EntradaHistograma>& entradas) {
    std::vector<std::string> t;
    for (const EntradaHistograma& e : entradas) {
        std::ostringstream o;
        o.precision(17);
        o << e.x << ' ' << e.etiqueta << ' ' << e.media << '/' << e.minimo << '/' << e.maximo;
        t.push_back(o.str());
    }
    return t;
}

TEST(RecorridosOrdenados, HarmonicHistogramsOfSortedListsAsTheScanFromTheStart) {
    const int casos = lumetra::test::RandomCases(60);
    Recording azar(6);
    for (int caso = 0; caso < casos; ++caso) {
        const ListaRegistros l = azar.Genera(azar.Entero(1, 800), "AAAHH4iaah6MWFD");
        const ListaTemporal ordenada{l, true}, sinOrden{l, false};
        for (int s = 0; s < 4; ++s) {
            auto [desde, hasta] = Span(azar, l);
            // The span is half open: a record standing at its end is left out.
            const auto cualquiera = static_cast<std::size_t>(azar.Entero(0, static_cast<int>(l.size()) - 1));
            if (azar.Entero(0, 2) == 0) hasta = l[cualquiera]->Tiempo;
            // Two sets of options on the span, every channel in turn as a page's charts read them:
            // the sorted list's later charts take the sums its first chart kept, and the sums kept
            // for one set of options are not the other's.
            for (int juego = 0; juego < 2; ++juego) {
                OpcionesHistograma o;
                o.potencia = azar.Entero(0, 1) == 1;
                o.interArmonicos = azar.Entero(0, 3) == 0;
                o.distorsionDeEspectro = azar.Entero(0, 1) == 1;
                o.kFactor = o.distorsion = o.resto = true;
                o.ordenes.fill(true);
                for (int c = 0; c < 3; ++c) o.pila[static_cast<std::size_t>(c)] = azar.Entero(0, 1) == 1;
                for (o.canal = 0; o.canal < 3; ++o.canal) {
                    EXPECT_EQ(Textos(CalculaHistograma(ordenada, desde, hasta, o)),
                              Textos(CalculaHistograma(sinOrden, desde, hasta, o)))
                        << "case " << caso << ", span " << s << ", options " << juego << ", channel " << o.canal
                        << " of " << l.size() << " records";
                }
            }
        }
    }
}

// The searches over time of a sorted list: the first position in [desde, hasta) whose time is not
// before t, as a scan finds it, and the time at a position, for searches in any order: repeated
// times, infinite times, and times asked for that are not numbers, that go back, or lie outside.
std::size_t PrimeroDesdeEscaneado(const ListaRegistros& l, std::size_t desde, std::size_t hasta, TDateTime t) {
    std::size_t p = desde;
    while (p < hasta && l[p]->Tiempo < t) ++p;
    return std::min(p, hasta);
}

ListaRegistros ConTiempos(const std::vector<TDateTime>& tiempos) {
    ListaRegistros l;
    for (const TDateTime t : tiempos) {
        l.push_back(CreaRegistro('M'));
        l.back()->Tiempo = t;
    }
    return l;
}

TEST(RecorridosOrdenados, SearchesOverTimeFindWhatAScanFinds) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const ListaRegistros fija = ConTiempos({-kInf, 1, 1, 1, 2, 4, 4, 7, kInf, kInf});
    const struct {
        const char* nombre;
        std::vector<std::pair<std::size_t, TDateTime>> busquedas;  // (desde, t), hasta the list's end
    } casos[] = {
        {"a repeated time gives its first record", {{0, 1}, {0, 4}, {0, 4}}},
        {"from a position inside the repeats", {{2, 1}, {6, 4}}},
        {"between times and past the end", {{0, 3}, {0, 8}, {0, kInf}, {0, 100}}},
        {"times that go back", {{0, 7}, {0, 2}, {0, -kInf}, {5, 1}}},
        {"a time that is not a number", {{0, 4}, {3, NAN}, {0, 4}}},
        {"a start at or past the end", {{10, 1}, {12, 7}}},
    };
    for (const auto& c : casos) {
        const ListaTemporal t{fija, true};
        BuscaTiempos busca(t);
        for (const auto& [desde, tiempo] : c.busquedas) {
            EXPECT_EQ(busca.PrimeroDesde(desde, fija.size(), tiempo),
                      PrimeroDesdeEscaneado(fija, desde, fija.size(), tiempo))
                << c.nombre << ": from " << desde << " for " << tiempo;
        }
    }

    const int casosAzar = lumetra::test::RandomCases(200);
    Recording azar(1217);
    for (int caso = 0; caso < casosAzar; ++caso) {
        ListaRegistros l = azar.GeneraUna(azar.Entero(1, 400));
        if (azar.Entero(0, 4) == 0) l.back()->Tiempo = kInf;
        const ListaTemporal t{l, true};
        BuscaTiempos busca(t);
        const TDateTime primero = l.front()->Tiempo, ultimo = l[l.size() / 2]->Tiempo;
        for (int k = 0; k < 30; ++k) {
            const std::size_t desde = static_cast<std::size_t>(azar.Entero(0, static_cast<int>(l.size())));
            const std::size_t hasta = static_cast<std::size_t>(azar.Entero(0, static_cast<int>(l.size())));
            TDateTime tiempo = primero + (ultimo - primero) * azar.Entero(-10, 230) / 100.0;
            if (azar.Entero(0, 3) == 0) tiempo = l[desde < l.size() ? desde : 0]->Tiempo;
            if (azar.Entero(0, 40) == 0) tiempo = NAN;
            const std::size_t p = busca.PrimeroDesde(desde, hasta, tiempo);
            ASSERT_EQ(p, PrimeroDesdeEscaneado(l, desde, hasta, tiempo))
                << "case " << caso << ", search " << k << ": [" << desde << ", " << hasta << ") for " << tiempo;
            if (p < l.size()) {
                EXPECT_EQ(busca.TiempoEn(p), l[p]->Tiempo) << "case " << caso;
            }
        }
    }
}

}  // namespace
