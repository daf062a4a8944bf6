// The aggregation of a sorted list, which reads each kind's records through the index of kinds
// (every channel of a kind in one walk, kept for the next channels asked for), against the plain
// walk of the same list over every record, on generated lists and on a few named spans; the
// samples of the Statistics too.
// The two sum each window's means in the same order, so every value must be equal, the mean
// included (no tolerance). LUMETRA_RANDOM_CASES runs more than the suite's few.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Agregacion.h"
#include "AgregacionConjunta.h"
#include "Estadisticas.h"

using namespace lumetra::charts;

namespace {

constexpr TDateTime kInicio = 45415.0;
constexpr TDateTime kSegundo = 1.0 / 86400.0;
constexpr char kMedidas[] = "MWJ";  // 'M' and 'W' are scaled by the channel's exponent, 'J' is not
// The kinds a page asks for together: the measured ones with one the lists never hold ('G') and
// one twice; all nine of the Frequency page (the lists hold 'F', 'U' and seldom 'Y'), one twice,
// and one of another family.
constexpr char kMedidasPedidas[] = "MGWJM";
constexpr char kDesequilibrios[] = "FUxYZXyz9FM";

int Casos(int porDefecto) {
    const char* variable = std::getenv("LUMETRA_RANDOM_CASES");
    return variable != nullptr ? std::atoi(variable) : porDefecto;
}

// A value now and then not finite: such values are skipped.
float Valor(std::mt19937& azar, float base) {
    switch (azar() % 40) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -std::numeric_limits<float>::infinity();
        default: return base + static_cast<float>(azar() % 1000) / 7.0f;
    }
}

// A sorted list: the records of a time follow one another, a time may repeat, and gaps come.
// Each time holds a few of the measured kinds (channels present or not), a frequency record, an
// energy counter (which now and then restarts from zero) and a dip, so records of other kinds
// close the windows of a kind.
ListaRegistros Genera(std::mt19937& azar, int tiempos, TDateTime paso) {
    ListaRegistros l;
    TDateTime t = kInicio;
    std::array<double, kNumCanales> contador{};
    for (int i = 0; i < tiempos; ++i) {
        const unsigned salto = azar() % 20;
        t += salto == 0 ? 0 : salto == 1 ? 50 * paso : salto == 2 ? 3 * paso : paso;
        for (const char clase : std::string(kMedidas) + "w") {
            if (azar() % 4 == 0) continue;
            auto r = CreaRegistro(clase);
            auto& m = static_cast<Medida&>(*r);
            m.Tiempo = t;
            for (int c = 0; c < kNumCanales; ++c) {
                if (azar() % 5 == 0) continue;
                m.Presente[c] = true;
                if (clase == 'w') {
                    // Now and then the counter starts again from zero, as an instrument's reset does.
                    contador[c] = azar() % 150 == 0 ? 0 : contador[c] + azar() % 50;
                    // The handheld analysers keep the counter in the mean, the others in the maximum.
                    const float contado = static_cast<float>(contador[c]);
                    m.Maximo[c] = azar() % 30 == 0 ? Valor(azar, 0) : contado;
                    m.Medio[c] = azar() % 30 == 0 ? Valor(azar, 0) : contado / 2;
                } else {
                    m.Minimo[c] = Valor(azar, 100);
                    m.Maximo[c] = Valor(azar, 300);
                    m.Medio[c] = Valor(azar, 200);
                }
            }
            l.push_back(std::move(r));
        }
        // Frequency now and then, unbalance most of the time, a sequence kind seldom; the kinds of
        // the currents' positive sequence ('y', which kDesequilibrios asks for) never.
        for (const auto& [clase, cada] : {std::pair{'F', 3u}, std::pair{'U', 2u}, std::pair{'Y', 25u}}) {
            if (azar() % cada != 0) continue;
            auto& f = AgregaRegistro<Desequilibrio>(l, t);
            f.Clase = clase;
            f.Presente[0] = azar() % 6 != 0;
            f.Minimo = Valor(azar, 49);
            f.Maximo = Valor(azar, 51);
            f.Medio = Valor(azar, 50);
        }
        if (azar() % 9 == 0) AgregaRegistro<Dip>(l, t).Valor = 100;
    }
    return l;
}

std::string Texto(const SerieMedida& s) {
    std::string t;
    for (const VentanaMedida& v : s) {
        t += std::to_string((v.tiempo - kInicio) / kSegundo) + ' ' + std::to_string(v.minimo) + '/' +
             std::to_string(v.maximo) + '/' + std::to_string(v.medio) + '\n';
    }
    return t;
}

SerieMedida Serie(const ListaRegistros& medidas, int canal) {
    SerieMedida s;
    for (const auto& r : medidas) {
        const auto& m = static_cast<const Medida&>(*r);
        s.push_back({m.Tiempo, m.Minimo[canal], m.Maximo[canal], m.Medio[canal]});
    }
    return s;
}

struct Span {
    TDateTime desde, hasta;
};

// Every routine of a page on one span, through the view `ordenada` (sorted, with the cache of
// the earlier spans) and through the plain walk of a view of the list without its order.
void Compara(const ListaRegistros& l, const ListaTemporal& ordenada, Span s, TDateTime periodo, const Exponentes& exp,
             std::mt19937& azar) {
    const ListaTemporal recorrida{l, false};
    // The channels in an order of their own each time, as the charts of a page ask for them.
    std::vector<int> canales{0, 1, 2, 3, 4, 5, 6, 7};
    std::shuffle(canales.begin(), canales.end(), azar);
    for (const int canal : canales) {
        SCOPED_TRACE("channel " + std::to_string(canal));
        const auto porIndice = AgregaSeriesConjuntas(ordenada, s.desde, s.hasta, kMedidasPedidas, canal, periodo, exp);
        const auto porRecorrido =
            AgregaSeriesConjuntas(recorrida, s.desde, s.hasta, kMedidasPedidas, canal, periodo, exp);
        ASSERT_EQ(porIndice.size(), porRecorrido.size());
        for (std::size_t k = 0; k < porIndice.size(); ++k) {
            const char clase = kMedidasPedidas[k];
            EXPECT_EQ(Texto(porIndice[k]), Texto(porRecorrido[k])) << "kind " << clase;
            // The stair routine of one kind and channel gives the same line.
            EXPECT_EQ(Texto(porIndice[k]),
                      Texto(Serie(AgregaMedidas(recorrida, s.desde, s.hasta, clase, canal, periodo, exp), canal)))
                << "kind " << clase << " by AgregaMedidas";
        }
        // The samples of the Statistics, which a sorted list reads through the index of kinds.
        for (const ValorMuestra valor : {ValorMuestra::Minimo, ValorMuestra::Maximo, ValorMuestra::Medio}) {
            EXPECT_EQ(RecogeMuestras(ordenada, canal, valor, 'F', s.desde, s.hasta),
                      RecogeMuestras(recorrida, canal, valor, 'F', s.desde, s.hasta))
                << "samples " << static_cast<int>(valor);
        }
        const TDateTime intervalo = (1 + azar() % 20) * kSegundo;
        const SerieMedida energia = AgregaSerieEnergia(ordenada, s.desde, s.hasta, 'w', canal, intervalo, exp, 'F');
        EXPECT_EQ(Texto(energia), Texto(AgregaSerieEnergia(recorrida, s.desde, s.hasta, 'w', canal, intervalo, exp, 'F')));
        // The same windows as a line's times and values.
        std::vector<double> tiempos;
        std::vector<float> valores;
        for (const VentanaMedida& w : energia) {
            tiempos.push_back(w.tiempo);
            valores.push_back(w.medio);
        }
        for (const ListaTemporal* vista : {&ordenada, &recorrida}) {
            const SerieValores linea = AgregaValoresEnergia(*vista, s.desde, s.hasta, 'w', canal, intervalo, exp, 'F');
            EXPECT_EQ(*linea.tiempos, tiempos) << (vista->ordenada ? "sorted" : "walked");
            EXPECT_EQ(linea.valores, valores) << (vista->ordenada ? "sorted" : "walked");
        }
    }
    // The frequency and unbalance kinds read together in one walk, against each kind's own walk.
    for (const ListaTemporal* vista : {&ordenada, &recorrida}) {
        const auto juntas = AgregaSeriesDesequilibrio(*vista, s.desde, s.hasta, kDesequilibrios, periodo);
        ASSERT_NE(juntas, nullptr);
        ASSERT_EQ(juntas->size(), std::string_view(kDesequilibrios).size());
        for (std::size_t k = 0; k < juntas->size(); ++k) {
            EXPECT_EQ(Texto((*juntas)[k]),
                      Texto(AgregaSerieDesequilibrio(recorrida, s.desde, s.hasta, kDesequilibrios[k], periodo)))
                << "kind " << kDesequilibrios[k] << (vista->ordenada ? ", sorted" : ", walked");
        }
    }
    EXPECT_EQ(Texto(AgregaSerieDesequilibrio(ordenada, s.desde, s.hasta, 'U', periodo)),
              Texto(AgregaSerieDesequilibrio(recorrida, s.desde, s.hasta, 'U', periodo)));
}

TEST(AggregationByKindIndex, GeneratedListsGiveThePlainWalksWindows) {
    std::mt19937 azar(7151);
    const int casos = Casos(40);
    for (int caso = 0; caso < casos; ++caso) {
        SCOPED_TRACE("case " + std::to_string(caso));
        const TDateTime paso = (azar() % 2 == 0 ? 0.2 : 1 + azar() % 3) * kSegundo;
        const ListaRegistros l = Genera(azar, 1 + static_cast<int>(azar() % 400), paso);
        ASSERT_TRUE(EstaOrdenada(l));
        const TDateTime primero = l.front()->Tiempo, ultimo = l.back()->Tiempo;
        const TDateTime periodos[] = {0, kSegundo, 10 * kSegundo, 60 * kSegundo};
        Exponentes exp{};
        for (int& e : exp) e = static_cast<int>(azar() % 4);
        // One cache for every span of the case: a span asked for again, or by another channel,
        // takes the windows kept from before.
        const ListaTemporal ordenada{l, true};
        Span anterior{primero, ultimo};
        for (int vez = 0; vez < 6; ++vez) {
            std::uniform_real_distribution<double> tiempo(primero - 20 * paso, ultimo + 20 * paso);
            Span s{tiempo(azar), tiempo(azar)};
            if (s.hasta < s.desde && azar() % 4 != 0) std::swap(s.desde, s.hasta);
            // Now and then the last span moved at one end only, as From or To moves it.
            if (azar() % 3 == 0) s = azar() % 2 == 0 ? Span{anterior.desde, s.hasta} : Span{s.desde, anterior.hasta};
            // Now and then a span that opens on a record, or that holds less than one window.
            if (azar() % 4 == 0) s.desde = l[azar() % l.size()]->Tiempo;
            if (azar() % 5 == 0) s.hasta = s.desde + paso / 2;
            SCOPED_TRACE("span " + std::to_string((s.desde - kInicio) / kSegundo) + " to " +
                         std::to_string((s.hasta - kInicio) / kSegundo));
            Compara(l, ordenada, s, periodos[azar() % 4], exp, azar);
            anterior = s;
        }
    }
}

// The energy lines of several channels made from the counter's readings kept side by side (made
// on the first need, or beforehand as the open makes them) against each channel's line by the
// plain walk over the records: the same times and values, to the bit. A line holds the shared vector of times exactly
// where its times are those: the vector given, or without one the first line's. The lists are long
// enough for many stretches, and the windows short and long enough to cross their ends.
TEST(AggregationByKindIndex, EnergyOfSeveralChannelsInOneWalkIsEachChannelsLine) {
    std::mt19937 azar(4409);
    const int casos = Casos(12);
    for (int caso = 0; caso < casos; ++caso) {
        SCOPED_TRACE("case " + std::to_string(caso));
        const ListaRegistros l = Genera(azar, 1500 + static_cast<int>(azar() % 4000), kSegundo);
        const ListaTemporal ordenada{l, true}, recorrida{l, false};
        const TDateTime primero = l.front()->Tiempo, ultimo = l.back()->Tiempo;
        std::uniform_real_distribution<double> tiempo(primero - 20 * kSegundo, ultimo + 20 * kSegundo);
        Span s{tiempo(azar), tiempo(azar)};
        // Now and then a span that ends or starts on a reading.
        if (azar() % 3 == 0) s.hasta = l[azar() % l.size()]->Tiempo;
        if (azar() % 3 == 0) s.desde = l[azar() % l.size()]->Tiempo;
        if (s.hasta < s.desde) std::swap(s.desde, s.hasta);
        if (caso % 3 == 0) s = {primero, ultimo};
        const TDateTime intervalos[] = {kSegundo, (2 + azar() % 20) * kSegundo, 700 * kSegundo, 3000 * kSegundo};
        const TDateTime intervalo = intervalos[azar() % 4];
        Exponentes exp{};
        for (int& e : exp) e = static_cast<int>(azar() % 4);
        // Channels in an order of their own, now and then one twice or one that does not exist:
        // in every other case only the Energy page's channels (read from the kept readings), in
        // the others any (read from the records where one is not kept).
        std::vector<int> canales{0, 1, 2, 3, 4, 5, 6, 7};
        if (caso % 2 == 0) canales.resize(LecturasContador::kCanales);
        std::shuffle(canales.begin(), canales.end(), azar);
        canales.resize(1 + azar() % canales.size());
        if (azar() % 4 == 0) canales.push_back(canales.front());
        if (azar() % 6 == 0) canales.push_back(azar() % 2 == 0 ? -1 : kNumCanales);
        const char instrumento = azar() % 2 == 0 ? 'F' : '4';
        // The counters' readings kept beforehand as the open keeps them, now and then for the
        // other instrument, or with the reading stopped halfway (nothing of it is kept).
        switch (azar() % 4) {
            case 0: ASSERT_TRUE(PreparaContadoresEnergia(ordenada.cache, l, instrumento, {})); break;
            case 1: ASSERT_TRUE(PreparaContadoresEnergia(ordenada.cache, l, instrumento == 'F' ? '4' : 'F', {})); break;
            case 2: {
                // Told first at the first reading, then every kPasoAvance readings.
                const lumetra::Avance para = [](std::size_t hecho, std::size_t) { return hecho == 0; };
                const bool entera = ordenada.Indice().Posiciones('w').size() <= lumetra::kPasoAvance;
                ASSERT_EQ(PreparaContadoresEnergia(ordenada.cache, l, instrumento, para), entera);
                break;
            }
            default: break;
        }
        const auto sola = [&](int canal) {
            return AgregaValoresEnergia(recorrida, s.desde, s.hasta, 'w', canal, intervalo, exp, instrumento);
        };
        // Given times: those of one channel's own line, or none.
        const std::shared_ptr<const std::vector<double>> dados =
            azar() % 2 == 0 ? sola(static_cast<int>(azar() % kNumCanales)).tiempos : nullptr;
        const auto lineas =
            AgregaValoresEnergia(ordenada, s.desde, s.hasta, 'w', canales, intervalo, exp, instrumento, dados);
        ASSERT_EQ(lineas.size(), canales.size());
        const std::shared_ptr<const std::vector<double>> comunes = dados != nullptr ? dados : lineas.front().tiempos;
        for (std::size_t k = 0; k < canales.size(); ++k) {
            SCOPED_TRACE("channel " + std::to_string(canales[k]));
            const SerieValores esperada = sola(canales[k]);
            ASSERT_NE(lineas[k].tiempos, nullptr);
            EXPECT_EQ(*lineas[k].tiempos, *esperada.tiempos);
            EXPECT_EQ(lineas[k].valores, esperada.valores);
            EXPECT_EQ(lineas[k].tiempos == comunes, *lineas[k].tiempos == *comunes);
        }
    }
}

// The Frequency page's kinds from their values kept side by side (beforehand as the open keeps
// them, with that reading stopped partway, or at the first need) against each kind's plain walk
// over the records. The lists hold more records of these kinds than one step of the reading, so
// a stop falls inside a kind.
TEST(AggregationByKindIndex, FrequencyKindsFromTheKeptValuesAreThoseOfThePlainWalk) {
    std::mt19937 azar(5813);
    const int casos = Casos(12);
    for (int caso = 0; caso < casos; ++caso) {
        SCOPED_TRACE("case " + std::to_string(caso));
        const ListaRegistros l = Genera(azar, 1500 + static_cast<int>(azar() % 3000), kSegundo);
        const ListaTemporal ordenada{l, true}, recorrida{l, false};
        switch (caso % 3) {
            case 0: ASSERT_TRUE(PreparaDesequilibrios(ordenada.cache, l, kDesequilibrios, {})); break;
            case 1: {
                const lumetra::Avance paraEnElSegundoPaso = [](std::size_t hecho, std::size_t) { return hecho == 0; };
                ASSERT_FALSE(PreparaDesequilibrios(ordenada.cache, l, kDesequilibrios, paraEnElSegundoPaso));
                break;
            }
            default: break;
        }
        const TDateTime primero = l.front()->Tiempo, ultimo = l.back()->Tiempo;
        std::uniform_real_distribution<double> tiempo(primero - 20 * kSegundo, ultimo + 20 * kSegundo);
        for (int vez = 0; vez < 4; ++vez) {
            Span s{tiempo(azar), tiempo(azar)};
            if (azar() % 3 == 0) s.desde = l[azar() % l.size()]->Tiempo;
            if (azar() % 3 == 0) s.hasta = l[azar() % l.size()]->Tiempo;
            if (s.hasta < s.desde) std::swap(s.desde, s.hasta);
            if (vez == 0) s = {primero, ultimo};
            const TDateTime periodos[] = {0, kSegundo, 60 * kSegundo, 3000 * kSegundo};
            const TDateTime periodo = periodos[azar() % 4];
            const auto series = AgregaSeriesDesequilibrio(ordenada, s.desde, s.hasta, kDesequilibrios, periodo);
            ASSERT_EQ(series->size(), std::string_view(kDesequilibrios).size());
            for (std::size_t k = 0; k < series->size(); ++k) {
                EXPECT_EQ(Texto((*series)[k]),
                          Texto(AgregaSerieDesequilibrio(recorrida, s.desde, s.hasta, kDesequilibrios[k], periodo)))
                    << "kind " << kDesequilibrios[k] << ", span " << vez;
            }
        }
    }
}

TEST(AggregationByKindIndex, NamedSpans) {
    // Five times a second: windows of 10 s and more hold many records of each kind, so that the
    // windows of every channel are kept for the next channel and span.
    std::mt19937 azar(23);
    const ListaRegistros l = Genera(azar, 600, 0.2 * kSegundo);
    const TDateTime primero = l.front()->Tiempo, ultimo = l.back()->Tiempo;
    const TDateTime medio = l[l.size() / 2]->Tiempo;
    const struct {
        const char* nombre;
        Span span;
    } casos[] = {
        {"the whole list", {primero, ultimo}},
        {"wider than the list", {primero - 1, ultimo + 1}},
        {"empty: ends before it starts", {medio, medio - 10 * kSegundo}},
        {"one instant on a record", {medio, medio}},
        {"inside one window", {medio + 0.1 * kSegundo, medio + 0.3 * kSegundo}},
        {"before the list", {primero - 1, primero - 0.5}},
        {"after the list", {ultimo + 0.5, ultimo + 1}},
        {"the second half", {medio, ultimo}},
        {"the second half with its end moved back", {medio, ultimo - 20 * kSegundo}},
        {"the second half with its start moved on", {medio + 10 * kSegundo, ultimo - 20 * kSegundo}},
    };
    const ListaTemporal ordenada{l, true};
    for (const auto& c : casos) {
        for (const TDateTime periodo : {0.0, 10 * kSegundo, 60 * kSegundo}) {
            SCOPED_TRACE(std::string(c.nombre) + ", period " + std::to_string(periodo / kSegundo) + " s");
            Compara(l, ordenada, c.span, periodo, Exponentes{3, 0, 6, 0, 3, 0, 0, 1}, azar);
        }
    }
}

}  // namespace
