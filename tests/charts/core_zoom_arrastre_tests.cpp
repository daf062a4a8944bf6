// The drag zoom of the time charts and the lookups of the cursor read-out, as plain arithmetic.

#include <gtest/gtest.h>

#include "ZoomArrastre.h"

using namespace lumetra::charts;

namespace {

constexpr double kDia = 46000.0;
// Times are in days, so a second is 1/86400.
constexpr double kSegundo = 1.0 / 86400.0;

// Each case gives the two dragged ends, the expected span, and whether it was widened to the
// minimum. The ends are put in order, and a drag shorter than a minute is stretched to kUnMinuto
// from its left edge. If that span would end past ultimo it is moved back to end there, so 30 s
// ending 10 s late gives ultimo - kUnMinuto to ultimo.
TEST(ZoomArrastre, SpanOfADraggedRectangle) {
    const double ultimo = kDia + 1;
    struct Caso {
        const char* nombre;
        double x0, x1;
        double inicio, fin;
        bool minimo;
    };
    const Caso casos[] = {
        {"30 s widen to a minute from the left edge", kDia + 0.5, kDia + 0.5 + 30 * kSegundo, kDia + 0.5,
         kDia + 0.5 + kUnMinuto, true},
        {"right to left gives the same span", kDia + 0.5 + 30 * kSegundo, kDia + 0.5, kDia + 0.5,
         kDia + 0.5 + kUnMinuto, true},
        {"30 s ending past the last record move back", ultimo - 20 * kSegundo, ultimo + 10 * kSegundo,
         ultimo - kUnMinuto, ultimo, true},
        {"ten minutes stay as dragged", kDia + 0.25, kDia + 0.25 + 10 * kUnMinuto, kDia + 0.25,
         kDia + 0.25 + 10 * kUnMinuto, false},
        {"a click without a drag is a minute", kDia, kDia, kDia, kDia + kUnMinuto, true},
    };
    for (const Caso& c : casos) {
        const ResultadoZoomArrastre r = CalculaZoomArrastre(c.x0, c.x1, ultimo);
        EXPECT_NEAR(r.inicio, c.inicio, 1e-9) << c.nombre;
        EXPECT_NEAR(r.fin, c.fin, 1e-9) << c.nombre;
        EXPECT_NEAR(r.intervalo, r.fin - r.inicio, 1e-9) << c.nombre;
        EXPECT_EQ(r.minimo, c.minimo) << c.nombre;
    }
}

TEST(ZoomArrastre, ReadOutStandsAwayFromTheCursor) {
    // On a plot from 0 to 100, a cursor at 10 puts the read-out at 75, three quarters of the way
    // across; a cursor at 50 or 90 puts it at 25.
    EXPECT_DOUBLE_EQ(PosicionLectura(0, 100, 10), 75);   // cursor in the left half
    EXPECT_DOUBLE_EQ(PosicionLectura(0, 100, 50), 25);   // the middle counts as the right half
    EXPECT_DOUBLE_EQ(PosicionLectura(0, 100, 90), 25);
}

TEST(ZoomArrastre, ValueInForceAtTheCursor) {
    // Points 1 and 2 share the time 2, so stairs at x = 3 take index 2, the later of the two.
    const std::vector<double> xs = {1, 2, 2, 4};
    // Of 4, 1 and 3, both 1 and 3 lie at or before x = 3.5, and index 2, which holds 3, is the one
    // expected.
    const std::vector<double> desordenados = {4, 1, 3};
    const std::vector<double> vacia;
    struct Caso {
        const char* nombre;
        const std::vector<double>& puntos;
        double x;
        bool escalera;
        int indice;
    };
    const Caso casos[] = {
        {"stairs between points take the earlier", xs, 3, true, 2},
        {"stairs on a point take it", xs, 4, true, 3},
        {"stairs after the last point hold it", xs, 9, true, 3},
        {"stairs before the first point have none", xs, 0.5, true, -1},
        {"points need the exact time", xs, 3, false, -1},
        {"points at the exact time", xs, 1, false, 0},
        {"an empty series has none", vacia, 1, true, -1},
        {"unsorted stairs take the latest at or before", desordenados, 3.5, true, 2},
    };
    for (const Caso& c : casos) EXPECT_EQ(IndiceEnX(c.puntos, c.x, c.escalera), c.indice) << c.nombre;
}

}  // namespace
