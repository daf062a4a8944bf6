// The visible span: zoom table, graph scroll mapping, zoom flags, day lookups and page layout numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VistaTemporal.h"

using namespace lumetra::charts;

namespace {

// A whole number of days, so kDia falls at midnight and kDia + 10 * kHora is 10:00 of that day.
constexpr TDateTime kDia = 45415.0;  // 2024-05-03
// TDateTime counts in days, so a minute is 1/1440 of a unit and an hour 1/24.
constexpr double kMinuto = 1.0 / 1440.0;
constexpr double kHora = 1.0 / 24.0;

// Builds a record list in the order given, from (class letter, time) pairs. CreaRegistro makes
// each record from its letter, and the time is set afterwards through back(). Because the order is
// kept as given, a test can also build an unsorted list.
ListaRegistros Lista(std::initializer_list<std::pair<char, TDateTime>> registros) {
    ListaRegistros l;
    for (const auto& [clase, t] : registros) {
        l.push_back(CreaRegistro(clase));
        l.back()->Tiempo = t;
    }
    return l;
}

// Each case pairs a span with the next shorter step (IntervaloZoomMas) and the next longer step
// (IntervaloZoomMenos). A span that falls between table entries snaps to its neighbours: 1.7 days
// zooms in to 1 day and out to 2 days. At the ends of the table the span comes back unchanged, as
// 1 minute does when zooming in.
TEST(ZoomTable, StepsInAndOut) {
    struct Caso {
        const char* nombre;
        TDateTime span;
        TDateTime mas, menos;
    };
    const Caso casos[] = {
        {"720 min", 720 * kMinuto, 360 * kMinuto, 1.0},
        {"1.7 days", 1.7, 1.0, 2.0},
        {"2.5 days", 2.5, 1.0, 3.0},
        {"45 min", 45 * kMinuto, 30 * kMinuto, 60 * kMinuto},
        {"59.95 min counts as 60", 59.95 * kMinuto, 30 * kMinuto, 180 * kMinuto},
        {"1 day", 1.0, 720 * kMinuto, 2.0},
        {"1439.95 min: nothing longer", 1439.95 * kMinuto, 720 * kMinuto, 1439.95 * kMinuto},
        {"1 min: nothing shorter", kMinuto, kMinuto, 2 * kMinuto},
        {"30 s", 0.5 * kMinuto, 0.5 * kMinuto, kMinuto},
    };
    for (const auto& c : casos) {
        EXPECT_DOUBLE_EQ(IntervaloZoomMas(c.span), c.mas) << c.nombre;
        EXPECT_DOUBLE_EQ(IntervaloZoomMenos(c.span), c.menos) << c.nombre;
    }
    // MinutosZoom does not simply round to the nearest minute: 59.95 gives 60, yet 1.85 gives 1.
    EXPECT_EQ(MinutosZoom(59.95 * kMinuto), 60);
    EXPECT_EQ(MinutosZoom(1.85 * kMinuto), 1);
    // A span too large for an int is held at INT_MAX, and NaN gives 0.
    EXPECT_EQ(MinutosZoom(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(MinutosZoom(std::nan("")), 0);
}

// The part of the recording that can scroll is its length less the visible span, here 9 hours. A
// start of 14.5 h lies 4.5 hours into that range, so position 250000 marks the middle of the bar.
// Position 0 maps to the first record, and kMaxBarraGrafico maps to the last record less one span.
TEST(GraphScroll, PositionToStartAndBack) {
    // A recording from 10:00 to 20:00 showing one hour.
    const TDateTime primero = kDia + 10 * kHora;
    const TDateTime ultimo = kDia + 20 * kHora;
    const TDateTime inicio = InicioDesdeBarra(primero, ultimo, kHora, 250000);
    EXPECT_NEAR((inicio - kDia) * 24, 14.5, 1e-9);
    // Mapping the start back gives the same position; the current position passed last does not
    // show in the result.
    EXPECT_EQ(PosicionBarraGrafico(inicio, primero, ultimo, kHora, 7), 250000);
    EXPECT_EQ(InicioDesdeBarra(primero, ultimo, kHora, 0), primero);
    EXPECT_NEAR(InicioDesdeBarra(primero, ultimo, kHora, kMaxBarraGrafico) + kHora, ultimo, 1e-9);

    // The whole recording visible: every position leaves the start at the first record, and the
    // position stays as it was.
    EXPECT_EQ(InicioDesdeBarra(primero, ultimo, ultimo - primero, 123456), primero);
    // With the span equal to the recording nothing can scroll, so the current position, 4321,
    // comes back as it was.
    EXPECT_EQ(PosicionBarraGrafico(primero, primero, ultimo, ultimo - primero, 4321), 4321);
    // With a span longer than the recording, a current position of 600000 comes back as
    // kMaxBarraGrafico rather than as given.
    EXPECT_EQ(PosicionBarraGrafico(primero, primero, ultimo, 11 * kHora, 600000), kMaxBarraGrafico);

    // A start outside the recording is held at the ends of the bar.
    EXPECT_EQ(PosicionBarraGrafico(ultimo + 1, primero, ultimo, kHora, 0), kMaxBarraGrafico);
    EXPECT_EQ(PosicionBarraGrafico(primero - 1, primero, ultimo, kHora, 0), 0);
    // A NaN start leaves the current position, 99, as it was.
    EXPECT_EQ(PosicionBarraGrafico(std::nan(""), primero, ultimo, kHora, 99), 99);
}

// The ends come from records whose class is not 'B': here the 'M' at 0.2 and the 'D' at 0.3, while
// the 'B' records at 0.1, 0.25 and 0.4 are passed over. A list holding only 'B' records, or no
// records, sets hay to false.
TEST(GraphScroll, EndsSkipScreenPictures) {
    const auto l =
        Lista({{'B', kDia + 0.1}, {'M', kDia + 0.2}, {'B', kDia + 0.25}, {'D', kDia + 0.3}, {'B', kDia + 0.4}});
    const ExtremosSinPantallas e = BuscaExtremosSinPantallas(l);
    EXPECT_TRUE(e.hay);
    EXPECT_EQ(e.primero, kDia + 0.2);
    EXPECT_EQ(e.ultimo, kDia + 0.3);
    EXPECT_FALSE(BuscaExtremosSinPantallas(Lista({{'B', kDia}})).hay);
    EXPECT_FALSE(BuscaExtremosSinPantallas(ListaRegistros{}).hay);
}

// In the first three cases the span is at least the recording, so the whole of it is visible.
// There cambiaMas is set and menos cleared, and mas depends on the span: true at 1.95 minutes,
// false at 1.85. With only part of the recording visible, cambiaMas is false and menos true.
TEST(ZoomFlags, ZoomInWhileTheWholeRecordingIsVisible) {
    struct Caso {
        const char* nombre;
        TDateTime intervalo, entero;
        FlagsZoom esperado;
    };
    const Caso casos[] = {
        {"whole, 1.95 min", 1.95 * kMinuto, 1.95 * kMinuto, {true, true, false}},
        {"whole, 1.85 min", 1.85 * kMinuto, 1.85 * kMinuto, {true, false, false}},
        {"span longer than the recording", 2.0, 1.0, {true, true, false}},
        {"part of the recording", kHora, 1.0, {false, false, true}},
    };
    for (const auto& c : casos) {
        const FlagsZoom f = CalculaFlagsZoom(c.intervalo, c.entero);
        EXPECT_EQ(f.cambiaMas, c.esperado.cambiaMas) << c.nombre;
        EXPECT_EQ(f.menos, c.esperado.menos) << c.nombre;
        // mas is compared only where cambiaMas says it is to be applied.
        if (f.cambiaMas) {
            EXPECT_EQ(f.mas, c.esperado.mas) << c.nombre;
        }
    }
}

TEST(DayLookups, FirstIndexAndRecordsOfADay) {
    const auto ordenada = Lista({{'M', kDia + 0.5}, {'B', kDia + 1.2}, {'M', kDia + 1.5}, {'D', kDia + 1.7},
                                 {'B', kDia + 1.9}, {'B', kDia + 2.5}, {'M', kDia + 3.1}});
    const std::pair<TDateTime, int> indices[] = {
        {kDia, 0}, {kDia + 0.5, 0}, {kDia + 0.6, 1}, {kDia + 1.7, 3}, {kDia + 3.1, 6}, {kDia + 4, -1}};
    // PrimerIndiceDesde returns the index of the first record at or after t, counting an exact
    // match (1.7 gives 3), and -1 past the end. The sorted flag does not change these results on a
    // sorted list.
    for (const auto& [t, i] : indices) {
        EXPECT_EQ(PrimerIndiceDesde({ordenada, true}, t), i) << t - kDia;
        EXPECT_EQ(PrimerIndiceDesde({ordenada, false}, t), i) << t - kDia;
    }
    EXPECT_EQ(PrimerIndiceDesde({ordenada, true}, std::nan("")), -1);
    const auto desordenada = Lista({{'M', kDia + 2}, {'M', kDia + 1}, {'M', kDia + 3}});
    // On the unsorted list, with the flag false, the result is index 0: the first record in list
    // order at or after 1.5 (time 2), not the record with the earliest such time.
    EXPECT_EQ(PrimerIndiceDesde({desordenada, false}, kDia + 1.5), 0);

    // Day kDia + 1 holds records at 1.2 ('B'), 1.5, 1.7 and 1.9 ('B'). Leaving out the 'B' records
    // gives 1.5 as the first and 1.7 as the last. A day with nothing left, or with no records at
    // all, gives 0.0.
    EXPECT_EQ(PrimerRegistroDia(ordenada, kDia + 1), kDia + 1.5);
    EXPECT_EQ(UltimoRegistroDia(ordenada, kDia + 1), kDia + 1.7);
    EXPECT_EQ(UltimoRegistroDia(ordenada, kDia + 2), 0.0) << "only screen pictures that day";
    EXPECT_EQ(PrimerRegistroDia(ordenada, kDia + 2), 0.0);
    EXPECT_EQ(UltimoRegistroDia(ordenada, kDia + 5), 0.0);
}

TEST(PageLayout, SummaryGridWidthsAndDipsZoom) {
    // The summary grid stays at 160 for a height of 0 and up to 338, and reaches 165 at 339.
    EXPECT_EQ(AlturaRejillaSumario(338), 160);
    EXPECT_EQ(AlturaRejillaSumario(339), 165);
    EXPECT_EQ(AlturaRejillaSumario(0), 160);
    // The sheet width is the given width with a floor of 520, and in each case the histogram is
    // 160 narrower: 521 gives 521 and 361, while 100 gives 520 and 360.
    const std::pair<int, AnchosHojas> anchos[] = {{520, {520, 360}}, {521, {521, 361}}, {100, {520, 360}}};
    for (const auto& [w, a] : anchos) {
        EXPECT_EQ(AnchosDeHojas(w).hojas, a.hojas) << w;
        EXPECT_EQ(AnchosDeHojas(w).histograma, a.histograma) << w;
    }
    // 400 by 400 gives 110. Doubling either side to 800 halves that to 55, and 799 by 400 already
    // gives 55. 0 by 0 gives 110, while 0 by 300 gives 0.
    EXPECT_EQ(ZoomDips(400, 400), 110);
    EXPECT_EQ(ZoomDips(800, 400), 55);
    EXPECT_EQ(ZoomDips(400, 800), 55);
    EXPECT_EQ(ZoomDips(799, 400), 55);
    EXPECT_EQ(ZoomDips(0, 0), 110);
    EXPECT_EQ(ZoomDips(0, 300), 0);
}

// Writes each placed chart as "slot:top+height", adding L when its time labels go below it, so a
// whole stack can be compared as one string.
std::string Pila(const std::vector<RectGrafico>& p) {
    std::string s;
    for (const auto& g : p)
        s += std::to_string(g.slot) + ":" + std::to_string(g.top) + "+" + std::to_string(g.height) +
             (g.etiquetasAbajo ? "L " : " ");
    return s;
}

TEST(PageLayout, ChartStack) {
    FlagsCanal conDatos{};
    FlagsCanal visible{};
    for (int s : {1, 2, 4, 6}) conDatos[s] = true;
    for (int s : {6, 1, 4, 7}) visible[s] = true;  // 7 has no data: not shown
    // Slots 1, 4 and 6 are stacked in slot order. From a top of 22 on a 500-pixel page, each chart
    // starts one pixel above the bottom of the one before (22 + 156 - 1 = 177), and the last
    // chart, which carries the labels, takes the rest: 332 + 168 = 500. With the third argument
    // true, the shares become 153, 153 and 174.
    EXPECT_EQ(Pila(ApilaGraficos(conDatos, visible, false, 500, 22)), "1:22+156 4:177+156 6:332+168L ");
    EXPECT_EQ(Pila(ApilaGraficos(conDatos, visible, true, 500, 22)), "1:22+153 4:174+153 6:326+174L ");
    // Labels under each chart: equal shares, whatever the titles.
    EXPECT_EQ(Pila(ApilaGraficos(conDatos, visible, true, 500, 22, EtiquetasTiempo::BajoCadaGrafico)),
              "1:22+160L 4:181+160L 6:340+160L ");

    FlagsCanal uno{};
    uno[2] = true;
    // A single chart fills the page from the top down: 500 - 22 = 478, or all 300 with a top of 0.
    // With no slot ticked, the stack is empty.
    EXPECT_EQ(Pila(ApilaGraficos(conDatos, uno, false, 500, 22)), "2:22+478L ");
    EXPECT_EQ(Pila(ApilaGraficos(conDatos, uno, false, 300, 0)), "2:0+300L ");
    EXPECT_TRUE(ApilaGraficos(conDatos, FlagsCanal{}, false, 500, 22).empty());
}

}  // namespace
