// The trend lines of windows aggregated as plain values must be the lines the pages drew from one
// record per window: same titles, colours, legend entries, visibility and points.

#include <gtest/gtest.h>

#include <functional>

#include "SeriesGraficos.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

using lumetra::test::App;

// Base time of every record, in TDateTime days. The times below are offsets from it in whole or
// half minutes.
constexpr TDateTime kDia = 46000.0;
// One minute as a fraction of a day (1440 minutes a day), so i * kMinuto is i minutes after kDia.
constexpr TDateTime kMinuto = 1.0 / 1440;
// The one channel that the records fill and that every aggregation and builder below reads.
constexpr int kCanal = 2;

// A few measured records of three kinds, interleaved as a recording holds them.
ListaRegistros Mezcla() {
    // 40 minutes times three kinds gives 120 records. The three records of a minute share one
    // time, so windows of the three kinds open at the same times.
    ListaRegistros l;
    for (int i = 0; i < 40; ++i) {
        for (const char clase : {'W', 'V', '1'}) {
            auto r = CreaRegistro(clase);
            r->Tiempo = kDia + i * kMinuto;
            // The cast holds only if CreaRegistro gives a Medida for each of the three kinds.
            auto& m = static_cast<Medida&>(*r);
            // Absent at i = 3, 10, 17, 24, 31 and 38, so some windows aggregate a sample that is
            // not present.
            m.Presente[kCanal] = i % 7 != 3;
            // With i * 10, i * 11 and i * 12, minimum, average and maximum keep that order for
            // every i above 0 (i = 5 gives 50, 55 and 60 before the kind is added). Adding the
            // kind's character keeps the three kinds' values apart.
            m.Minimo[kCanal] = static_cast<float>(i * 10 + clase);
            m.Maximo[kCanal] = static_cast<float>(i * 12 + clase);
            m.Medio[kCanal] = static_cast<float>(i * 11 + clase);
            l.push_back(std::move(r));
        }
    }
    return l;
}

// Compares two charts series by series in index order, so both must be built by the same calls in
// the same order. The count is asserted first so that neither chart is indexed past its end.
void ExpectMismasSeries(const Chart& a, const Chart& b, const char* caso) {
    ASSERT_EQ(a.seriesCount(), b.seriesCount()) << caso;
    for (int s = 0; s < a.seriesCount(); ++s) {
        const auto* x = a.series(s);
        const auto* y = b.series(s);
        EXPECT_EQ(x->title(), y->title()) << caso << " series " << s;
        EXPECT_EQ(x->color(), y->color()) << caso << " series " << s;
        EXPECT_EQ(x->isActive(), y->isActive()) << caso << " series " << s;
        EXPECT_EQ(x->showInLegend(), y->showInLegend()) << caso << " series " << s;
        EXPECT_EQ(x->verticalAxis(), y->verticalAxis()) << caso << " series " << s;
        EXPECT_EQ(x->xValues(), y->xValues()) << caso << " series " << s;
        EXPECT_EQ(x->yValues(), y->yValues()) << caso << " series " << s;
    }
}

TEST(SeriesVentanas, PlainWindowsDrawTheSameLinesAsRecords) {
    App();
    const ListaRegistros l = Mezcla();
    const ListaTemporal lista{l, true};
    Exponentes exp{};
    // Both aggregations get the same exponents, so whatever scaling the channel takes from them is
    // the same on both sides.
    exp[kCanal] = 3;
    OpcionesSeries o;
    // The same options go to both builders, so whatever VerMinimo off does to the minimum line
    // must come out alike in both charts.
    o.VerMinimo = false;
    const FilaColores colores{0x0000ff, 0x00ff00, 0xff0000};
    // A 28-minute span in 3-minute periods, so a window spans up to three one-minute records of
    // each kind.
    const TDateTime desde = kDia + 2 * kMinuto, hasta = kDia + 30 * kMinuto, periodo = 3 * kMinuto;

    using PorRegistros = std::function<void(Chart&, ListaRegistros, const QString&)>;
    using PorVentanas = std::function<void(Chart&, const SerieMedida&, const QString&)>;
    // One kind of line, drawn once from each window's records and once from the aggregated
    // windows, with the title both get.
    struct Caso {
        const char* nombre;
        PorRegistros registros;
        PorVentanas ventanas;
        QString titulo;
    };
    // The second case passes kTituloIgnorar as the title. Its name says the lines stay out of the
    // legend, and showInLegend is compared like the rest.
    const Caso casos[] = {
        {"min/max/avg",
         [&](Chart& c, ListaRegistros r, const QString& t) {
             AnyadeSeriesMinMaxMed(o, c, colores, std::move(r), kCanal, VerticalAxis::Right, t);
         },
         [&](Chart& c, const SerieMedida& s, const QString& t) {
             AnyadeSeriesMinMaxMed(o, c, colores, s, VerticalAxis::Right, t);
         },
         QStringLiteral("P")},
        {"min/max/avg out of the legend",
         [&](Chart& c, ListaRegistros r, const QString& t) {
             AnyadeSeriesMinMaxMed(o, c, colores, std::move(r), kCanal, VerticalAxis::Left, t);
         },
         [&](Chart& c, const SerieMedida& s, const QString& t) {
             AnyadeSeriesMinMaxMed(o, c, colores, s, VerticalAxis::Left, t);
         },
         kTituloIgnorar},
        {"max",
         [&](Chart& c, ListaRegistros r, const QString& t) {
             AnyadeSerieMax(o, c, colores, std::move(r), kCanal, VerticalAxis::Left, t);
         },
         [&](Chart& c, const SerieMedida& s, const QString& t) {
             AnyadeSerieMax(o, c, colores, s, VerticalAxis::Left, t);
         },
         QStringLiteral("E")},
        {"avg",
         [&](Chart& c, ListaRegistros r, const QString& t) {
             AnyadeSerieMed(o, c, colores, std::move(r), kCanal, VerticalAxis::Left, t);
         },
         [&](Chart& c, const SerieMedida& s, const QString& t) {
             AnyadeSerieMed(o, c, colores, s, VerticalAxis::Left, t);
         },
         QStringLiteral("E")},
    };
    for (const Caso& k : casos) {
        // Aggregated again for each case because the records of each window are moved into chart a
        // and cannot be drawn twice.
        auto registros = AgregaMedidasConjuntas(lista, desde, hasta, "WV1", kCanal, periodo, exp);
        // Same arguments as the records aggregation, so both hold the same windows of the same
        // kinds.
        const auto ventanas = AgregaSeriesConjuntas(lista, desde, hasta, "WV1", kCanal, periodo, exp);
        // One entry per kind in "WV1".
        ASSERT_EQ(ventanas.size(), 3u) << k.nombre;
        Chart a, b;
        // Each kind adds its lines to both charts at the same turn, so the series indices of a and
        // b line up for the comparison.
        for (std::size_t c = 0; c < ventanas.size(); ++c) {
            ASSERT_FALSE(ventanas[c].empty()) << k.nombre;
            k.registros(a, std::move(registros[c]), k.titulo);
            k.ventanas(b, ventanas[c], k.titulo);
        }
        ExpectMismasSeries(a, b, k.nombre);
    }
}

// The energy lines made from their times and values, taken over by the line, are the lines of the
// windows, and two counters of the same windows share one vector of times.
TEST(SeriesVentanas, EnergyLinesFromTheirValuesDrawTheSame) {
    App();
    const ListaRegistros l = Mezcla();
    const ListaTemporal lista{l, true};
    Exponentes exp{};
    exp[kCanal] = 3;
    const OpcionesSeries o;
    const FilaColores colores{0x0000ff, 0x00ff00, 0xff0000};
    const TDateTime desde = kDia + 2 * kMinuto, hasta = kDia + 30 * kMinuto, intervalo = 3 * kMinuto;
    // Both the average and the maximum line are checked, each on fresh charts.
    for (const bool media : {false, true}) {
        const char* caso = media ? "avg" : "max";
        Chart a, b;
        for (const char clase : {'W', 'V'}) {
            const QString titulo(QChar::fromLatin1(clase));
            // Both aggregations get identical arguments. The windows feed chart a, and the plain
            // values, moved in, feed chart b.
            const SerieMedida ventanas = AgregaSerieEnergia(lista, desde, hasta, clase, kCanal, intervalo, exp, 'F');
            SerieValores valores = AgregaValoresEnergia(lista, desde, hasta, clase, kCanal, intervalo, exp, 'F');
            // More than three windows, so the comparison covers a line of several points.
            ASSERT_GT(ventanas.size(), 3u) << caso;
            if (media) {
                AnyadeSerieMed(o, a, colores, ventanas, VerticalAxis::Left, titulo);
                AnyadeSerieMed(o, b, colores, std::move(valores), VerticalAxis::Left, titulo);
            } else {
                AnyadeSerieMax(o, a, colores, ventanas, VerticalAxis::Left, titulo);
                AnyadeSerieMax(o, b, colores, std::move(valores), VerticalAxis::Left, titulo);
            }
        }
        ExpectMismasSeries(a, b, caso);
        // The line made from values must hold its times in a shared vector. The first two lines of
        // b, built from two kinds over the same windows, must hold the same one.
        ASSERT_NE(b.series(0)->sharedXValues(), nullptr) << caso;
        EXPECT_EQ(b.series(0)->sharedXValues(), b.series(1)->sharedXValues()) << caso;
    }
}

// The lines of windows that open at the same times hold one vector of times between them (the
// charts of a year's page would otherwise take a copy for each line); lines of other times keep
// their own, and every line keeps the times of its windows.
TEST(SeriesVentanas, LinesOfTheSameTimesShareThem) {
    App();
    const ListaRegistros l = Mezcla();
    const ListaTemporal lista{l, true};
    const Exponentes exp{};
    const OpcionesSeries o;
    const FilaColores colores{0x0000ff, 0x00ff00, 0xff0000};
    // One-minute periods from kDia to 30 minutes on, so each window holds one record of each kind.
    // The exponents are all zero.
    const TDateTime desde = kDia, hasta = kDia + 30 * kMinuto, periodo = kMinuto;
    const auto ventanas = AgregaSeriesConjuntas(lista, desde, hasta, "WV1", kCanal, periodo, exp);
    // A copy of the W windows with every time half a minute later: same values, but times that
    // match no other line.
    SerieMedida desplazada = ventanas[0];
    for (VentanaMedida& w : desplazada) w.tiempo += kMinuto / 2;

    Chart chart;
    AnyadeSeriesMinMaxMed(o, chart, colores, ventanas[0], VerticalAxis::Left, QStringLiteral("W"));
    AnyadeSerieMax(o, chart, colores, ventanas[1], VerticalAxis::Left, QStringLiteral("V"));
    AnyadeSeriesDesequilibrio(o, chart, colores, ventanas[2], VerticalAxis::Right, QStringLiteral("1"));
    AnyadeSeriesMinMaxMed(o, chart, colores, desplazada, VerticalAxis::Left, QStringLiteral("W'"));
    // Records of W over the same span and period, so their lines must sit at the times of
    // ventanas[0].
    auto registros = AgregaMedidasConjuntas(lista, desde, hasta, "W", kCanal, periodo, exp);
    AnyadeSeriesMinMaxMed(o, chart, colores, std::move(registros[0]), kCanal, VerticalAxis::Left,
                          QStringLiteral("W records"));
    // Each line index paired with the windows whose times it must show.
    const std::pair<int, const SerieMedida*> lineas[] = {{0, &ventanas[0]}, {1, &ventanas[0]}, {2, &ventanas[0]},
                                                         {3, &ventanas[1]}, {4, &ventanas[2]}, {5, &ventanas[2]},
                                                         {6, &ventanas[2]}, {7, &desplazada}, {8, &desplazada},
                                                         {9, &desplazada}, {10, &ventanas[0]}, {11, &ventanas[0]},
                                                         {12, &ventanas[0]}};
    ASSERT_EQ(chart.seriesCount(), 13);
    for (const auto& [linea, serie] : lineas) {
        const plot::ChartSeries& s = *chart.series(linea);
        ASSERT_NE(s.sharedXValues(), nullptr) << linea;
        // Each line holds one point per window, at the window's own time.
        ASSERT_EQ(s.count(), static_cast<int>(serie->size())) << linea;
        for (int i = 0; i < s.count(); ++i) EXPECT_EQ(s.x(i), (*serie)[static_cast<std::size_t>(i)].tiempo) << linea;
    }
    const auto mismas = [&chart](int a, int b) {
        return chart.series(a)->sharedXValues() == chart.series(b)->sharedXValues();
    };
    // The three kinds' windows open at the same minutes, so all seven of their lines hold the
    // first line's vector.
    for (const int linea : {1, 2, 3, 4, 5, 6}) EXPECT_TRUE(mismas(0, linea)) << linea;
    for (const int linea : {8, 9}) EXPECT_TRUE(mismas(7, linea)) << linea;
    // Half a minute later is enough for the shifted lines to keep a vector of their own.
    EXPECT_FALSE(mismas(0, 7));
    // The lines of records share the times among themselves.
    for (const int linea : {11, 12}) EXPECT_TRUE(mismas(10, linea)) << linea;
}

}  // namespace
