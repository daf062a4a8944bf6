// The display interval and the aggregation of the trend charts over small record lists built here.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "Agregacion.h"
#include "AgregacionConjunta.h"

using namespace lumetra::charts;

namespace {

constexpr TDateTime kDia = 45415.0;  // 2024-05-03
constexpr TDateTime kHora = 1.0 / 24.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TDateTime Seg(double s) { return kDia + s / 86400.0; }

// Spans chosen well inside a row of the display-interval table.
constexpr TDateTime kSpan500ms = 2 * kHora;
constexpr TDateTime kSpan1s = 6 * kHora;
constexpr TDateTime kSpan5s = 10 * kHora;

const Exponentes kSinExponente{};

Exponentes ExponenteEn(int canal, int e) {
    Exponentes exp{};
    exp[canal] = e;
    return exp;
}

// A record list written in code, one record a call.
class Lista {
public:
    Lista& Med(char clase, double s, int canal, float min, float max, float medio) {
        auto r = CreaRegistro(clase);
        auto& m = dynamic_cast<Medida&>(*r);
        m.Tiempo = Seg(s);
        m.Presente[canal] = true;
        m.Minimo[canal] = min;
        m.Maximo[canal] = max;
        m.Medio[canal] = medio;
        return Anyade(std::move(r));
    }
    // A record of the kind without any channel present.
    Lista& Vacio(char clase, double s) {
        auto r = CreaRegistro(clase);
        r->Tiempo = Seg(s);
        return Anyade(std::move(r));
    }
    Lista& Deseq(char clase, double s, float min, float max, float medio, bool presente = true) {
        auto r = CreaRegistro(clase);
        auto& d = dynamic_cast<Desequilibrio&>(*r);
        d.Tiempo = Seg(s);
        d.Presente[0] = presente;
        d.Minimo = min;
        d.Maximo = max;
        d.Medio = medio;
        return Anyade(std::move(r));
    }
    Lista& Evento(char clase, double s, int canal, float valor, TDateTime duracion = 0) {
        auto r = CreaRegistro(clase);
        r->Tiempo = Seg(s);
        if (auto* d = dynamic_cast<Dip*>(r.get())) {
            d->Canal = static_cast<char>(canal);
            d->Valor = valor;
            d->Duracion = duracion;
        } else if (auto* v = dynamic_cast<VRT*>(r.get())) {
            v->Canal = static_cast<char>(canal);
            v->Valor = valor;
        } else if (auto* i = dynamic_cast<Interrupcion*>(r.get())) {
            i->Canal = static_cast<char>(canal);
            i->Duracion = duracion;
        } else if (auto* t = dynamic_cast<Transitorio*>(r.get())) {
            t->Presente[canal] = true;
        } else if (auto* p = dynamic_cast<Pst*>(r.get())) {
            p->Presente[canal] = true;
            p->Valor[canal] = valor;
        }
        return Anyade(std::move(r));
    }

    const ListaRegistros& registros() const { return r_; }
    ListaTemporal Ordenada() const { return {r_, true}; }
    ListaTemporal SinOrden() const { return {r_, false}; }

private:
    Lista& Anyade(std::unique_ptr<BaseEvent> r) {
        r_.push_back(std::move(r));
        return *this;
    }
    ListaRegistros r_;
};

// One output record as text: time in seconds from kDia, kind, then the fields of its class for `canal`.
std::string Texto(const BaseEvent& r, int canal) {
    std::ostringstream o;
    o << (r.Tiempo - kDia) * 86400.0 << ' ' << r.Clase;
    if (auto* m = dynamic_cast<const Medida*>(&r)) {
        o << " p" << m->Presente[canal] << ' ' << m->Minimo[canal] << '/' << m->Maximo[canal] << '/' << m->Medio[canal];
    } else if (auto* d = dynamic_cast<const Desequilibrio*>(&r)) {
        o << " p" << d->Presente[0] << ' ' << d->Minimo << '/' << d->Maximo << '/' << d->Medio;
    } else if (auto* p = dynamic_cast<const Dip*>(&r)) {
        o << " c" << int(p->Canal) << ' ' << p->Valor << " d" << p->Duracion * 86400.0;
    } else if (auto* v = dynamic_cast<const VRT*>(&r)) {
        o << " c" << int(v->Canal) << ' ' << v->Valor;
    } else if (auto* i = dynamic_cast<const Interrupcion*>(&r)) {
        o << " c" << int(i->Canal) << " d" << i->Duracion * 86400.0;
    } else if (auto* t = dynamic_cast<const Transitorio*>(&r)) {
        o << " p" << t->Presente[canal];
    } else if (auto* s = dynamic_cast<const Pst*>(&r)) {
        o << " p" << s->Presente[canal] << ' ' << s->Valor[canal];
    }
    return o.str();
}

std::vector<std::string> Textos(const ListaRegistros& l, int canal = 0) {
    std::vector<std::string> t;
    for (const auto& r : l) t.push_back(Texto(*r, canal));
    return t;
}

using V = std::vector<std::string>;

TEST(DisplayInterval, RowsOfTheTable) {
    struct Caso {
        const char* nombre;
        TDateTime span;
        TDateTime periodo;
        double ms;
    };
    const Caso casos[] = {
        {"4 h 59 min", (4 * 60 + 59) / 1440.0, 0, 500},
        {"5 h", 5.0 / 24.0, 0, 1000},
        {"8 h 59 min", (8 * 60 + 59) / 1440.0, 0, 1000},
        {"9 h", 9.0 / 24.0, 0, 5000},
        {"23 h 59 min", (23 * 60 + 59) / 1440.0, 0, 5000},
        {"1 day", 1.0, 0, 30000},
        {"3 days 23 h", 3 + 23.0 / 24.0, 0, 30000},
        {"4 days", 4.0, 0, 60000},
        {"7 days 23 h", 7 + 23.0 / 24.0, 0, 60000},
        {"8 days", 8.0, 0, 120000},
        {"14 days 23 h", 14 + 23.0 / 24.0, 0, 120000},
        {"15 days", 15.0, 0, 600000},
        {"a year", 365.0, 0, 600000},
        {"minus 2 h: negative hours", -2 * kHora, 0, 5000},
        {"minus 30 min: zero hours", -0.5 * kHora, 0, 500},
        {"negative days", -3.0, 0, 5000},
        {"10-min period, 1 h", kHora, 600.0 / 86400.0, 600000},
        {"1-s period, 15 days", 15.0, 1.0 / 86400.0, 600000},
    };
    for (const auto& c : casos) {
        EXPECT_DOUBLE_EQ(IntervaloVisualizacion(c.span, c.periodo), c.ms / 86400000.0) << c.nombre;
    }
}

TEST(AggregateMeasurements, OneSecondRecordsEachMakeTheirOwnPoint) {
    Lista l;
    for (int s = 0; s < 4; ++s) l.Med('M', s, 0, 220.0f + s, 230.0f + s, 225.0f + s);
    const auto out = AgregaMedidas(l.Ordenada(), Seg(0), Seg(0) + kSpan1s, 'M', 0, 0, kSinExponente);
    EXPECT_EQ(Textos(out), (V{"0 M p1 220/230/225", "1 M p1 221/231/226", "2 M p1 222/232/227",
                              "3 M p1 223/233/228"}));
}

TEST(AggregateMeasurements, WindowsOpenAtRecordsAndAnyKindClosesThem) {
    // 1-s interval: a window ends 990 ms after the record that opened it.
    Lista l;
    l.Med('M', -1, 0, 1, 1, 1)        // before the span
        .Med('M', 0, 0, 1, 3, 2)      // opens the first window
        .Med('M', 0.5, 0, 0, 5, 4)    // same window
        .Med('M', 0.9, 1, 9, 9, 9)    // other channel: nothing
        .Med('M', 0.95, 0, 2, 4, 6)   // before 0.99: same window; min 0, max 5, mean of the means 4
        .Vacio('W', 1.0)              // another kind reaches the end: closes the window, opens one
        .Vacio('M', 1.5)              // channel absent: the window stays empty
        .Med('M', 2.2, 0, 7, 9, 8)    // closes the empty window (no point), opens its own
        .Med('M', 3.0, 0, 1, 1, 1);   // 3.0 - 2.2 < 0.99: same window
    const TDateTime hasta = Seg(0) + kSpan1s;
    l.Med('M', (hasta - kDia) * 86400.0 + 1, 0, 5, 5, 5);  // after the span
    const auto out = AgregaMedidas(l.Ordenada(), Seg(0), hasta, 'M', 0, 0, kSinExponente);
    // The last window holds on to the record after the span.
    EXPECT_EQ(Textos(out), (V{"0 M p1 0/5/4", "2.2 M p1 1/9/4.5", "21601 M p1 1/9/4.5"}));
    // The output stamps are the opening records' own times.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1]->Tiempo, Seg(2.2));
}

TEST(AggregateMeasurements, UnitPrefixKindsAreScaledOthersAreNot) {
    // Power, energy, RMS, peak, half-cycle, fundamental and mains-signalling voltage are plotted
    // with k or M on the axis, so their values are divided; ratios and percentages never are.
    const std::string escaladas = "8CMVWvwGQdeOo";
    for (char clase : ClasesDeRegistro()) {
        if (!dynamic_cast<Medida*>(CreaRegistro(clase).get())) continue;
        Lista l;
        l.Med(clase, 0, 5, 2000, 4000, 3000);
        const auto out = AgregaMedidas(l.Ordenada(), Seg(0), Seg(0) + kSpan1s, clase, 5, 0, ExponenteEn(5, 3));
        const bool escalada = escaladas.find(clase) != std::string::npos;
        EXPECT_EQ(Textos(out, 5), V{escalada ? "0 M p1 2/4/3" : "0 M p1 2000/4000/3000"}) << clase;
    }
}

TEST(AggregateMeasurements, ValuesThatAreNotFiniteAreSkipped) {
    Lista l;
    l.Med('M', 0, 0, kNaN, 5, 4)
        .Med('M', 0.2, 0, 1, kInf, 4)
        .Med('M', 0.4, 0, 2, 3, -kInf)
        .Med('M', 0.6, 0, 1, 2, 1.5f)
        .Med('M', 1.0, 0, kNaN, kNaN, kNaN);  // alone in its window: no point
    const auto out = AgregaMedidas(l.Ordenada(), Seg(0), Seg(0) + kSpan1s, 'M', 0, 0, kSinExponente);
    EXPECT_EQ(Textos(out), V{"0 M p1 1/2/1.5"});
}

TEST(AggregateMeasurements, ChannelOrKindOutsideTheFamilyGivesNothing) {
    Lista l;
    l.Med('M', 0, 0, 1, 2, 3).Deseq('F', 0.5, 50, 50, 50);
    const ListaTemporal t = l.Ordenada();
    EXPECT_TRUE(AgregaMedidas(t, Seg(0), Seg(1), 'M', 8, 0, kSinExponente).empty());
    EXPECT_TRUE(AgregaMedidas(t, Seg(0), Seg(1), 'M', -1, 0, kSinExponente).empty());
    EXPECT_TRUE(AgregaMedidas(t, Seg(0), Seg(1), 'F', 0, 0, kSinExponente).empty());
    EXPECT_TRUE(AgregaEnergia(t, Seg(0), Seg(1), 'F', 0, kHora, kSinExponente, 'F').empty());
    EXPECT_TRUE(AgregaDesequilibrio(t, Seg(0), Seg(1), 'M', 0).empty());
    EXPECT_TRUE(ExtraePst(t, Seg(0), Seg(1), 'M', 0).empty());
    for (int canal : {-1, 8}) {
        EXPECT_TRUE(ExtraeDips(t, Seg(0), Seg(1), canal, kSinExponente).empty()) << canal;
        EXPECT_TRUE(AgregaVRT(t, Seg(0), Seg(1), canal, 0, kSinExponente).empty()) << canal;
        EXPECT_TRUE(ExtraeInterrupciones(t, Seg(0), Seg(1), canal).empty()) << canal;
        EXPECT_TRUE(AgregaTransitorios(t, Seg(0), Seg(1), canal, 0).empty()) << canal;
    }
}

TEST(AggregateUnbalance, WindowsEndOneMillionthOfADayEarly) {
    // 1-s interval: the window ends 913.6 ms after its opening record, so 0.95 s opens a new one.
    Lista l;
    l.Deseq('F', 0, 49.9f, 50.1f, 50)
        .Deseq('F', 0.9, 49.8f, 50.0f, 49.9f)
        .Deseq('F', 0.95, 50, 50.2f, 50.1f)
        .Deseq('F', 1.5, 10, 90, 60, false);  // flag clear: no contribution
    const auto out = AgregaDesequilibrio(l.Ordenada(), Seg(0), Seg(0) + kSpan1s, 'F', 0);
    EXPECT_EQ(Textos(out), (V{"0 F p1 49.8/50.1/49.95", "0.95 F p1 50/50.2/50.1"}));
    for (const auto& r : out) EXPECT_NE(dynamic_cast<const Desequilibrio*>(r.get()), nullptr);
}

TEST(AggregateEnergy, RiseOfTheCounterPerWindow) {
    // 15-minute windows; counters read every 5 minutes on channel 3, ending the windows at 100, 110, 125.
    const TDateTime cuarto = 15.0 / 1440.0;
    struct Caso {
        const char* nombre;
        char instrumento;
        int exponente;
        V esperado;
    };
    const Caso casos[] = {
        {"maximum holds the counter", 'F', 0, {"900 M p1 10/10/10", "1800 M p1 15/15/15"}},
        {"handheld: mean holds it", '4', 0, {"900 M p1 1/1/1", "1800 M p1 1.5/1.5/1.5"}},
        {"kWh", 'F', 3, {"900 M p1 0.01/0.01/0.01", "1800 M p1 0.015/0.015/0.015"}},
    };
    const float lecturas[] = {90, 95, 100, 105, 108, 110, 115, 120, 125};
    Lista l;
    for (int i = 0; i < 9; ++i) {
        l.Med('w', i * 300.0, 3, 0, lecturas[i], lecturas[i] / 10);
        l.Vacio('w', i * 300.0 + 299);   // channel absent: closes nothing
        l.Med('M', i * 300.0 + 299, 3, 0, 1e6f, 1e6f);  // other kind: closes nothing
    }
    for (const auto& c : casos) {
        const auto out = AgregaEnergia(l.Ordenada(), Seg(0), Seg(0) + 1.0, 'w', 3, cuarto, ExponenteEn(3, c.exponente),
                                       c.instrumento);
        EXPECT_EQ(Textos(out, 3), c.esperado) << c.nombre;
    }
    EXPECT_TRUE(AgregaEnergia(l.Ordenada(), Seg(0), Seg(600), 'w', 3, cuarto, kSinExponente, 'F').empty())
        << "a span inside one window";
}

TEST(ExtractDips, DipsAndSwellsOfTheChannelScaled) {
    const TDateTime ms20 = 0.02 / 86400.0;
    Lista l;
    l.Evento('D', 1, 2, 180000, ms20).Evento('P', 2, 2, 250000, ms20).Evento('D', 3, 1, 100, ms20);
    l.Evento('D', 4, 2, kNaN);
    const auto out = ExtraeDips(l.Ordenada(), Seg(0), Seg(10), 2, ExponenteEn(2, 3));
    EXPECT_EQ(Textos(out), (V{"1 D c2 180 d0.02", "2 P c2 250 d0.02"}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(dynamic_cast<const Pico*>(out[1].get()), nullptr);
}

TEST(AggregateRapidVoltageChanges, SmallestValuePerWindowAndTheClosingChangeCounts) {
    // 1-s interval without offset: the change at 1.0 s reaches the end and counts in the window it closes.
    Lista l;
    l.Evento('S', 0, 0, 5000).Evento('S', 0.5, 0, 3000).Evento('S', 0.7, 1, 1).Evento('S', 1.0, 0, 4000);
    l.Evento('S', 1.5, 0, 6000).Evento('S', 1.7, 0, kNaN);
    const auto out = AgregaVRT(l.Ordenada(), Seg(0), Seg(0) + kSpan1s, 0, 0, ExponenteEn(0, 3));
    EXPECT_EQ(Textos(out), (V{"0 S c0 3", "1 S c0 6"}));
}

TEST(ExtractInterruptions, InterruptionsOfTheChannelAndEveryGap) {
    const TDateTime min30 = 30.0 / 1440.0;
    Lista l;
    l.Evento('I', 1, 2, 0, min30).Evento('I', 2, 1, 0, min30).Evento('j', 3, 5, 0, kHora).Evento('I', 4, 2, 0, kNaN);
    const auto out = ExtraeInterrupciones(l.Ordenada(), Seg(0), Seg(10), 2);
    EXPECT_EQ(Textos(out), (V{"1 I c2 d1800", "3 j c0 d3600"}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(dynamic_cast<const SinMedidas*>(out[1].get()), nullptr);
}

// Ten-minute records with a 26-hour gap and a 3-hour interruption of channel 0 (and a short one of
// channel 1 inside it): a gap or an interruption begun before the span and lasting into it comes
// first, so that its band covers the span's start; one that ends at the span's start does not.
TEST(ExtractInterruptions, GapsAndInterruptionsInForceAtTheSpansStart) {
    const double hora = 3600;
    Lista l;
    for (double s = 0; s <= 40 * hora; s += 600) {
        if (s == 1 * hora) l.Evento('j', s, 0, 0, 26 * kHora);
        if (s == 30 * hora) l.Evento('I', s, 0, 0, 3 * kHora);
        if (s == 31 * hora) l.Evento('I', s, 1, 0, 10.0 / 1440);
        if (s > 1 * hora && s < 27 * hora) continue;  // nothing measured in the gap
        l.Med('M', s, 0, 229, 231, 230);
    }
    const std::string gap = "3600 j c0 d93600", corte = "108000 I c0 d10800";
    struct Caso {
        const char* nombre;
        double desde, hasta;  // hours
        V esperado;
    };
    const Caso casos[] = {
        {"wholly inside the gap", 12, 18, {gap}},
        {"from inside the gap on past its end", 20, 29, {gap}},
        {"from inside the gap on past the interruption", 20, 40, {gap, corte}},
        {"wholly inside the interruption, past another channel's", 31.5, 32.5, {corte}},
        {"from inside the interruption on past its end", 32, 36, {corte}},
        {"before the gap, touching neither", 0, 0.5, {}},
        {"from before the gap into it", 0.5, 2, {gap}},
        {"from the gap's end on", 27, 28, {}},
        {"after both", 34, 40, {}},
    };
    for (const Caso& c : casos) {
        for (const ListaTemporal& t : {l.Ordenada(), l.SinOrden()}) {
            EXPECT_EQ(Textos(ExtraeInterrupciones(t, Seg(c.desde * hora), Seg(c.hasta * hora), 0)), c.esperado)
                << c.nombre << (t.ordenada ? " (sorted)" : " (scanned)");
        }
    }
}

TEST(AggregateTransients, StampedWithTheLastTransientOfTheWindow) {
    // 5-s windows from 10:00:01.
    Lista l;
    l.Evento('T', 36001, 4, 0).Evento('T', 36003, 2, 0).Evento('T', 36004, 4, 0);
    const auto out = AgregaTransitorios(l.Ordenada(), Seg(36000), Seg(36000) + kSpan5s, 4, 0);
    EXPECT_EQ(Textos(out, 4), V{"36004 T p1"});
}

TEST(AggregateTransients, WindowsCatchUpOneIntervalPerRecordAfterAGap) {
    // The end moves by one 5-s step per record that reaches it: 5, 10, 15 ... so after the gap
    // 101 s and 102 s fall into different windows, though they are one second apart.
    Lista l;
    l.Evento('T', 0, 0, 0).Vacio('M', 100).Evento('T', 101, 0, 0).Evento('T', 102, 0, 0);
    const auto out = AgregaTransitorios(l.Ordenada(), Seg(0), Seg(0) + kSpan5s, 0, 0);
    EXPECT_EQ(Textos(out), (V{"0 T p1", "101 T p1", "102 T p1"}));
}

TEST(ExtractPst, CopiesAsPstTheRecordsOfTheKindThatHoldTheChannel) {
    Lista l;
    l.Evento('L', 1, 3, 0.5f).Evento('L', 2, 1, 0.7f).Evento('K', 3, 1, 0.9f).Evento('L', 4, 1, kInf);
    const auto out = ExtraePst(l.Ordenada(), Seg(0), Seg(10), 'L', 1);
    EXPECT_EQ(Textos(out, 1), V{"2 K p1 0.7"});
}

// For a sorted list, the search by bisection and the scan from index 0 give the same records.
TEST(Aggregation, BisectionAndScanAgreeOnSortedLists) {
    Lista l;
    for (int i = 0; i < 300; ++i) {
        const double s = i * 0.37;
        l.Med('M', s, 0, i, i + 2.0f, i + 1.0f);
        if (i % 7 == 0) l.Evento('D', s, 0, i * 10.0f, 0.001);
        if (i % 5 == 0) l.Evento('S', s, 0, i);
        if (i % 11 == 0) l.Evento('T', s, 0, 0);
        if (i % 13 == 0) l.Evento('I', s, 0, 0, 0.0001);
        // Swells, gaps and events of another channel interleave with the kinds above, so the
        // walk by kind index of a sorted list must merge two kinds and drop the other channel.
        if (i % 9 == 0) l.Evento('P', s, 0, i * 12.0f, 0.002);
        if (i % 10 == 0) l.Evento('D', s, 1, i * 5.0f, 0.001);
        if (i % 17 == 0) l.Evento('j', s, 0, 0, 0.0002);
        if (i % 19 == 0) l.Evento('I', s, 1, 0, 0.0003);
        if (i % 3 == 0) l.Deseq('U', s, 1, 2, 1.5f);
        if (i % 4 == 0) l.Evento('K', s, 0, i * 0.01f);
        if (i % 6 == 0) l.Med('w', s, 0, 0, i * 3.0f, 0);
    }
    ASSERT_TRUE(EstaOrdenada(l.registros()));
    const TDateTime spans[][2] = {
        {Seg(-5), Seg(200)}, {Seg(10), Seg(20)}, {Seg(33.3), Seg(33.3)}, {Seg(50), Seg(40)}, {Seg(100), Seg(500)},
    };
    using Rutina = ListaRegistros (*)(const ListaTemporal&, TDateTime, TDateTime);
    const std::pair<const char*, Rutina> rutinas[] = {
        {"AgregaMedidas", [](const ListaTemporal& t, TDateTime a, TDateTime b) {
             return AgregaMedidas(t, a, b, 'M', 0, 0, kSinExponente);
         }},
        {"AgregaDesequilibrio", [](const ListaTemporal& t, TDateTime a, TDateTime b) {
             return AgregaDesequilibrio(t, a, b, 'U', 0);
         }},
        {"AgregaEnergia", [](const ListaTemporal& t, TDateTime a, TDateTime b) {
             return AgregaEnergia(t, a, b, 'w', 0, 5.0 / 86400.0, kSinExponente, 'F');
         }},
        {"ExtraeDips", [](const ListaTemporal& t, TDateTime a, TDateTime b) {
             return ExtraeDips(t, a, b, 0, kSinExponente);
         }},
        {"AgregaVRT", [](const ListaTemporal& t, TDateTime a, TDateTime b) {
             return AgregaVRT(t, a, b, 0, 0, kSinExponente);
         }},
        {"ExtraeInterrupciones", [](const ListaTemporal& t, TDateTime a, TDateTime b) {
             return ExtraeInterrupciones(t, a, b, 0);
         }},
        {"AgregaTransitorios", [](const ListaTemporal& t, TDateTime a, TDateTime b) {
             return AgregaTransitorios(t, a, b, 0, 0);
         }},
        {"ExtraePst", [](const ListaTemporal& t, TDateTime a, TDateTime b) { return ExtraePst(t, a, b, 'K', 0); }},
    };
    for (const auto& [nombre, rutina] : rutinas) {
        for (const auto& span : spans) {
            const auto porBiseccion = Textos(rutina(l.Ordenada(), span[0], span[1]));
            EXPECT_EQ(porBiseccion, Textos(rutina(l.SinOrden(), span[0], span[1])))
                << nombre << " from " << (span[0] - kDia) * 86400.0;
            if (span[1] > span[0] + 1e-4) {
                EXPECT_FALSE(porBiseccion.empty()) << nombre;
            }
        }
    }
}

// The stair lines of a span, sorted and scanned: the measured kind 'M' by AgregaMedidas and by the
// joint walk of the Power, Energy and Mains pages (with a kind of its own beside it), the frequency
// 'F' by AgregaDesequilibrio.
void CompruebaEscaleras(const Lista& l, const std::string& caso, double desde, double hasta, TDateTime periodo,
                        const V& medidas, const V& frecuencia) {
    for (const ListaTemporal& t : {l.Ordenada(), l.SinOrden()}) {
        const auto nombre = caso + (t.ordenada ? " (sorted)" : " (scanned)");
        EXPECT_EQ(Textos(AgregaMedidas(t, Seg(desde), Seg(hasta), 'M', 0, periodo, kSinExponente)), medidas) << nombre;
        EXPECT_EQ(Textos(AgregaMedidasConjuntas(t, Seg(desde), Seg(hasta), "WM", 0, periodo, kSinExponente)[1]), medidas)
            << nombre << " (joint)";
        EXPECT_EQ(Textos(AgregaDesequilibrio(t, Seg(desde), Seg(hasta), 'F', periodo)), frecuencia) << nombre;
    }
}

// Ten-minute records seen through windows of the zoom steps: the line starts with the record in
// force at the window's start and holds its last value on to the record after the window, so a
// window shorter than the recording interval still shows the value in force across it.
TEST(AggregateMeasurements, StairLinesRunAcrossTheWholeWindow) {
    Lista l;
    for (int i = 0; i < 4; ++i) {
        l.Med('M', 600.0 * i, 0, 10.0f * i, 10.0f * i + 2, 10.0f * i + 1);
        l.Deseq('F', 600.0 * i, 49, 51, 50.0f + i);
        l.Evento('K', 600.0 * i, 0, 0.5f + i);
    }
    l.Evento('D', 1000, 0, 5);  // a record of another kind inside the window
    struct Caso {
        const char* nombre;
        double desde, hasta;
        V medidas, frecuencia, pst;
    };
    const Caso casos[] = {
        {"5 min between two records", 660, 960, {"660 M p1 10/12/11", "1200 M p1 10/12/11"},
         {"660 F p1 49/51/51", "1200 F p1 49/51/51"}, {"600 K p1 1.5", "1200 K p1 1.5"}},
        {"2 min from a record on", 600, 720, {"600 M p1 10/12/11", "1200 M p1 10/12/11"},
         {"600 F p1 49/51/51", "1200 F p1 49/51/51"}, {"600 K p1 1.5", "1200 K p1 1.5"}},
        {"15 min across a record", 300, 1200, {"300 M p1 0/2/1", "600 M p1 10/12/11", "1200 M p1 20/22/21"},
         {"300 F p1 49/51/50", "600 F p1 49/51/51", "1200 F p1 49/51/52"},
         {"0 K p1 0.5", "600 K p1 1.5", "1200 K p1 2.5"}},
        {"the whole recording gets no edges", 0, 1800,
         {"0 M p1 0/2/1", "600 M p1 10/12/11", "1200 M p1 20/22/21", "1800 M p1 30/32/31"},
         {"0 F p1 49/51/50", "600 F p1 49/51/51", "1200 F p1 49/51/52", "1800 F p1 49/51/53"},
         {"0 K p1 0.5", "600 K p1 1.5", "1200 K p1 2.5", "1800 K p1 3.5"}},
        {"after the last record: the last value, without a close", 1900, 2000, {"1900 M p1 30/32/31"},
         {"1900 F p1 49/51/53"}, {"1800 K p1 3.5"}},
        {"before the first record: nothing in force", -300, -60, {}, {}, {}},
    };
    const TDateTime periodo = 600.0 / 86400.0;
    for (const auto& c : casos) {
        CompruebaEscaleras(l, c.nombre, c.desde, c.hasta, periodo, c.medidas, c.frecuencia);
        for (const ListaTemporal& t : {l.Ordenada(), l.SinOrden()}) {
            EXPECT_EQ(Textos(ExtraePst(t, Seg(c.desde), Seg(c.hasta), 'K', 0)), c.pst)
                << c.nombre << (t.ordenada ? " (sorted)" : " (scanned)");
        }
    }
}

// Records finer than the display window: the record in force before the span makes a point of its
// own at the span's start with its own values, and the windows keep the grid that opens at the first record at or
// after the span's start; the last window still holds on to the record after the span.
TEST(AggregateMeasurements, RecordInForceKeepsTheWindowGrid) {
    struct Caso {
        const char* nombre;
        double paso;     // recording interval, s
        int registros;   // records from 0 s on, their values counting the steps
        double tarde;    // one more record, after the span
        double desde, hasta;
        V medidas, frecuencia;
    };
    const Caso casos[] = {
        {"1-s records, 10 h from 100.5 s: 5-s windows from 101 s", 1, 121, 40000, 100.5, 100.5 + 36000,
         {"100.5 M p1 100/102/101", "101 M p1 101/107/104", "106 M p1 106/112/109", "111 M p1 111/117/114",
          "116 M p1 116/122/119", "40000 M p1 116/122/119"},
         {"100.5 F p1 99/101/100", "101 F p1 100/106/103", "106 F p1 105/111/108", "111 F p1 110/116/113",
          "116 F p1 115/121/118", "40000 F p1 115/121/118"}},
        {"1-s records, 10 h from a record on: nothing in force", 1, 121, 40000, 100, 100 + 36000,
         {"100 M p1 100/106/103", "105 M p1 105/111/108", "110 M p1 110/116/113", "115 M p1 115/121/118",
          "120 M p1 120/122/121", "40000 M p1 120/122/121"},
         {"100 F p1 99/105/102", "105 F p1 104/110/107", "110 F p1 109/115/112", "115 F p1 114/120/117",
          "120 F p1 119/121/120", "40000 F p1 119/121/120"}},
        {"1-min records, 8 days from 90 s: 2-min windows from 120 s", 60, 11, 700000, 90, 90 + 8 * 86400.0,
         {"90 M p1 1/3/2", "120 M p1 2/5/3.5", "240 M p1 4/7/5.5", "360 M p1 6/9/7.5", "480 M p1 8/11/9.5",
          "600 M p1 10/12/11", "700000 M p1 10/12/11"},
         {"90 F p1 0/2/1", "120 F p1 1/4/2.5", "240 F p1 3/6/4.5", "360 F p1 5/8/6.5", "480 F p1 7/10/8.5",
          "600 F p1 9/11/10", "700000 F p1 9/11/10"}},
    };
    for (const auto& c : casos) {
        Lista l;
        const auto anyade = [&l](double s, float v) {
            l.Med('M', s, 0, v, v + 2, v + 1);
            l.Deseq('F', s, v - 1, v + 1, v);
        };
        for (int i = 0; i < c.registros; ++i) anyade(c.paso * i, static_cast<float>(i));
        anyade(c.tarde, 1000);
        CompruebaEscaleras(l, c.nombre, c.desde, c.hasta, c.paso / 86400.0, c.medidas, c.frecuencia);
    }
}

// Event logs keep their events' order, so a list can run backwards in time. The scan starts at the
// first match at or after `desde` and walks on in list order until a record is later than `hasta`.
TEST(Aggregation, UnsortedListFollowsTheScanRule) {
    Lista l;
    l.Evento('D', 5, 0, 1).Evento('D', 20, 0, 2).Evento('D', 3, 0, 3).Evento('D', 30, 0, 4).Evento('D', 40, 0, 5);
    l.Evento('D', 37, 0, 6);
    EXPECT_FALSE(EstaOrdenada(l.registros()));
    EXPECT_EQ(Textos(ExtraeDips(l.SinOrden(), Seg(10), Seg(35), 0, kSinExponente)),
              (V{"20 D c0 2 d0", "3 D c0 3 d0", "30 D c0 4 d0"}));
    // A first match later than the span ends the search, though an earlier record follows it.
    EXPECT_TRUE(ExtraeDips(l.SinOrden(), Seg(36), Seg(38), 0, kSinExponente).empty());

    Lista m;
    m.Med('M', 10, 0, 1, 1, 1).Med('M', 12, 0, 2, 2, 2).Med('M', 11, 0, 3, 3, 3).Med('M', 11.5, 0, 4, 4, 4);
    EXPECT_EQ(Textos(AgregaMedidas(m.SinOrden(), Seg(10), Seg(10) + kSpan500ms, 'M', 0, 0, kSinExponente)),
              (V{"10 M p1 1/1/1", "12 M p1 2/4/3"}))
        << "a record earlier than the window end stays in the window that 12 s opened";
}

TEST(Aggregation, SortednessCheck) {
    Lista vacia;
    EXPECT_TRUE(EstaOrdenada(vacia.registros()));
    Lista iguales;
    iguales.Vacio('M', 1).Vacio('D', 1).Vacio('M', 2);
    EXPECT_TRUE(EstaOrdenada(iguales.registros()));
    Lista nan;
    nan.Vacio('M', 1).Vacio('M', std::numeric_limits<double>::quiet_NaN()).Vacio('M', 2);
    EXPECT_FALSE(EstaOrdenada(nan.registros()));
}

// A cache handed to the views of several redraws builds the index of kinds once, whichever view
// needs it first; a fresh cache builds its own.
TEST(Aggregation, ViewsOfOneCacheShareTheIndexOfKinds) {
    Lista l;
    l.Vacio('M', 1).Vacio('D', 2).Vacio('M', 3);
    const ListaTemporal::Cache cache;
    const ListaTemporal primera{l.registros(), true, cache};
    const ListaTemporal segunda{l.registros(), true, cache};
    const IndiceClases& indice = segunda.Indice();
    EXPECT_EQ(&primera.Indice(), &indice);
    const auto m = indice.Posiciones('M');
    EXPECT_EQ(std::vector<std::uint32_t>(m.begin(), m.end()), (std::vector<std::uint32_t>{0, 2}));
    const ListaTemporal otra{l.registros(), true};
    EXPECT_NE(&otra.Indice(), &indice);
}

TEST(MainsFrequency, NearestFrequencyRecordAndSampleRate) {
    Lista l;
    l.Vacio('M', 0).Deseq('F', 1, 59, 61, 60).Vacio('T', 2).Deseq('F', 3, 49, 51, 50.5f).Vacio('T', 4);
    const auto& r = l.registros();
    EXPECT_EQ(FrecuenciaRed(r, 0), 50.0);
    EXPECT_EQ(FrecuenciaRed(r, 1), 60.0);
    EXPECT_EQ(FrecuenciaRed(r, 2), 60.0);
    EXPECT_EQ(FrecuenciaRed(r, 4), 50.5);
    EXPECT_EQ(FrecuenciaRed(r, -1), 50.0);
    EXPECT_EQ(FrecuenciaRed(r, 5), 50.0);

    const std::pair<double, int> tasas[] = {{50.0, 32000}, {55.0, 32000}, {55.1, 38400}, {60.0, 38400},
                                            {0.0, 32000},  {400.0, 38400}, {std::nan(""), 32000}};
    for (const auto& [f, tasa] : tasas) EXPECT_EQ(FrecuenciaMuestreo(f), tasa) << f;
}

TEST(UnitPrefix, KiloMegaOrBlank) {
    const std::pair<int, const char*> casos[] = {{3, " k"}, {6, " M"}, {0, " "}, {9, " "}, {-3, " "}};
    for (const auto& [e, texto] : casos) EXPECT_EQ(PrefijoUnidad(e), texto) << e;
}

}  // namespace
