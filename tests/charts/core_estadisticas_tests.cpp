// The statistics of the Statistics page: which records give samples, the bin width and the
// histogram counters, the mean, deviation and percentiles, and the bands around the nominal value.

#include <gtest/gtest.h>

#include <random>

#include "Estadisticas.h"
#include "FormatSettings.h"
#include "NumberText.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

// Sums every counter, so a test can compare it with the number of samples.
int Total(const Histograma& h) {
    int t = 0;
    for (int c : h.contadores) t += c;
    return t;
}

TEST(Estadisticas, BinWidthByTheSpread) {
    const struct {
        double min, max, ancho;
    } casos[] = {
        {230, 230, 0.005},      // one sample
        {220, 250, 1},          // w0 = 1
        {0, 3000, 100},         // w0 = 100, k = 6
        {220, 277, 2},          // w0 = 1.9: width 1 would leave 268 V and up out of the bars
        {0, 100, 5},            // w0 = 3.33: width 2 would need 50 bins
        {0, 0.2, 0.01},         // w0 = 0.0067 gives k = -7: the first table entry
        {0, 1e7, 20000},        // k above the table: its last entry
        {0, 0.1, 0.005},
    };
    // Each row gives the spread of the samples and the bin width expected for it.
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(AnchoBarra(c.min, c.max), c.ancho) << c.min << " .. " << c.max;
}

// Samples run from 220 upward in steps of 0.37 up to the top value. Every one of them must land in
// some counter, and the last used counter must not pass kUltimoContador.
TEST(Estadisticas, NoSampleIsLeftOutOfTheBars) {
    for (double alto : {268.0, 277.0, 299.9, 320.0, 399.0, 1000.0}) {
        std::vector<double> m;
        for (double v = 220; v <= alto; v += 0.37) m.push_back(v);
        m.push_back(alto);
        const ResultadoEstadisticas r = CalculaEstadisticas(m, std::nullopt);
        EXPECT_EQ(Total(r.histograma), static_cast<int>(r.n)) << "up to " << alto;
        EXPECT_LE(r.histograma.ultimo, kUltimoContador) << "up to " << alto;
    }
}

// A single sample gets the 0.005 width, so counter 1's X is 230.25 + 0.005 = 230.255.
TEST(Estadisticas, OneSample) {
    std::vector<double> m{230.25};
    const ResultadoEstadisticas r = CalculaEstadisticas(m, 230.0);
    EXPECT_EQ(r.n, 1u);
    EXPECT_EQ(r.min, 230.25);
    EXPECT_EQ(r.max, 230.25);
    EXPECT_EQ(r.desviacion, 0);
    EXPECT_EQ(r.p5, 230.25);
    EXPECT_EQ(r.p95, 230.25);
    EXPECT_EQ(r.histograma.primero, 1);
    EXPECT_EQ(r.histograma.ultimo, 1);
    EXPECT_DOUBLE_EQ(r.histograma.X(1, r.min), 230.255);
    // A sample that rounds below itself lands in counter 0.
    std::vector<double> abajo{230.0004};
    EXPECT_EQ(CalculaEstadisticas(abajo, std::nullopt).histograma.primero, 0);
}

// For 220..250, the mean is 235 and the deviation is sqrt(31 · 32 / 12) ≈ 9.09. With width 1, each
// value has its own counter from 1 to 31. No nominal value means no bands.
TEST(Estadisticas, MeanDeviationPercentilesAndCounters) {
    std::vector<double> m;
    for (int v = 220; v <= 250; ++v) m.push_back(v);
    const ResultadoEstadisticas r = CalculaEstadisticas(m, std::nullopt);
    EXPECT_DOUBLE_EQ(r.media, 235);
    EXPECT_NEAR(r.desviacion, std::sqrt(31 * 32 / 12.0), 1e-9);  // sample deviation of 31 consecutive values
    EXPECT_EQ(r.histograma.ancho, 1);
    EXPECT_EQ(r.histograma.primero, 1);
    EXPECT_EQ(r.histograma.ultimo, 31);
    EXPECT_EQ(r.histograma.contadores[31], 1);
    EXPECT_FALSE(r.banda85.has_value());

    const struct {
        int n;
        std::size_t i5, i95;
    } indices[] = {{100, 5, 95}, {19, 0, 18}, {20, 1, 19}, {1, 0, 0}};
    for (const auto& c : indices) {
        std::vector<double> s;
        for (int i = 0; i < c.n; ++i) s.push_back((i * 37) % c.n);  // 0 .. n-1 shuffled
        const ResultadoEstadisticas p = CalculaEstadisticas(s, std::nullopt);
        EXPECT_EQ(p.p5, static_cast<double>(c.i5)) << "n = " << c.n;
        EXPECT_EQ(p.p95, static_cast<double>(c.i95)) << "n = " << c.n;
    }
}

// Around 230 V, banda85 takes 195.5..253 (-15 %, +10 %): 8 of 10 samples, or 80 %. banda90 takes
// 207..253: 6 of 10, or 60 %. The limits are inclusive.
TEST(Estadisticas, BandsAroundTheNominalValue) {
    Configuration cfg;  // PT 1, ST 1000, 230 V
    const auto n = Nominal(cfg);
    ASSERT_TRUE(n.has_value());
    EXPECT_DOUBLE_EQ(*n, 230);
    std::vector<double> m{253, 195.5, 195.4, 207, 206.9, 253.1, 230, 230, 230, 230};
    const ResultadoEstadisticas r = CalculaEstadisticas(m, n);
    EXPECT_DOUBLE_EQ(*r.banda85, 80);  // 195.4 and 253.1 outside
    EXPECT_DOUBLE_EQ(*r.banda90, 60);  // also 195.5 and 206.9

    // A zero or negative ST gives no nominal value. A PT large enough to leave the int range must
    // still scale correctly.
    cfg.ST = 0;
    EXPECT_FALSE(Nominal(cfg).has_value());
    cfg.ST = -5;
    EXPECT_FALSE(Nominal(cfg).has_value());
    cfg.ST = 1;
    cfg.PT = 3000000;  // beyond the int range once multiplied by 1000
    EXPECT_DOUBLE_EQ(*Nominal(cfg), 3000000.0 * 1000 * 230);
}

// Ten measurement records at days 0 to 9, with channel 0 at 100 + i, 200 + i and 300 + i, and
// channel 5 present on even i only. Half-cycle records with mean 1000 fall between them, at i +
// 0.5.
ListaRegistros Registros() {
    ListaRegistros l;
    const auto anade = [&l](std::unique_ptr<BaseEvent> r, TDateTime t) {
        r->Tiempo = t;
        l.push_back(std::move(r));
    };
    for (int i = 0; i < 10; ++i) {
        auto m = std::make_unique<Medida>();
        m->Presente[0] = true;
        m->Presente[5] = i % 2 == 0;
        m->Minimo[0] = 100 + i;
        m->Medio[0] = 200 + i;
        m->Maximo[0] = 300 + i;
        m->Medio[5] = 5;
        anade(std::move(m), i);
        auto g = std::make_unique<MedidaHalfCycle>();
        g->Presente[0] = true;
        g->Medio[0] = 1000;
        anade(std::move(g), i + 0.5);
    }
    return l;
}

TEST(Estadisticas, SamplesByKindChannelValueAndSpan) {
    const ListaRegistros l = Registros();
    for (bool ordenada : {true, false}) {
        const ListaTemporal t{l, ordenada};
        // Both ends of the span count here: 2..4 gives three means. From 8.5 on, only the record
        // at 9 remains.
        EXPECT_EQ(RecogeMuestras(t, 0, ValorMuestra::Medio, 'F', 2, 4), (std::vector<double>{202, 203, 204}));
        EXPECT_EQ(RecogeMuestras(t, 0, ValorMuestra::Maximo, 'F', 8.5, 99), (std::vector<double>{309}));
        EXPECT_EQ(RecogeMuestras(t, 0, ValorMuestra::Minimo, 'F', 0, 1), (std::vector<double>{100, 101}));
        // Half-cycle records count for the RQM620 and the G6x analysers only.
        EXPECT_EQ(RecogeMuestras(t, 0, ValorMuestra::Medio, '1', 8, 9), (std::vector<double>{208, 1000, 209}));
        // With type '4', the span 9..9.5 takes the measurement at 9 and the half-cycle record at
        // 9.5.
        EXPECT_EQ(RecogeMuestras(t, 0, ValorMuestra::Medio, '4', 9, 9.5).size(), 2u);
        // Channel 5 is present on five of the ten records, those with even i. Channels 8 and -1
        // give nothing.
        EXPECT_EQ(RecogeMuestras(t, 5, ValorMuestra::Medio, 'F', 0, 9).size(), 5u);
        EXPECT_TRUE(RecogeMuestras(t, 8, ValorMuestra::Medio, 'F', 0, 9).empty());
        EXPECT_TRUE(RecogeMuestras(t, -1, ValorMuestra::Medio, 'F', 0, 9).empty());
        EXPECT_TRUE(RecogeMuestras(t, 0, ValorMuestra::Medio, 'F', 20, 30).empty());
    }
}

// Redondea3 must give the same value as formatting with three decimals and parsing back, over
// 20000 random floats and a few values lying on or near a half-thousandth.
TEST(Estadisticas, RoundingMatchesTheThreeDecimalText) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> d(-5000, 5000);
    for (int i = 0; i < 20000; ++i) {
        const double v = d(gen);
        ASSERT_EQ(Redondea3(v), ParseDecimal(FormatoNumero("0.###", v, FormatSettings{}))) << v;
    }
    for (double v : {0.0625, -0.0625, 1.0005, 2.0004999, double{230.1f}}) {
        EXPECT_EQ(Redondea3(v), ParseDecimal(FormatoNumero("0.###", v, FormatSettings{}))) << v;
    }
}

}  // namespace
