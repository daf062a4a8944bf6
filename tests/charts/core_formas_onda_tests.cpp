// The Transients and Waveform charts' arithmetic: the current axis's divisor, the sample spacing,
// the title time, and the drag-rectangle zoom as a state machine over a fake axis mapper.

#include <gtest/gtest.h>

#include <memory>

#include "FormasOnda.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

// Each row gives the left axis range, the current peak and the divisor FactorEjeDerecho must
// return. The table's comments trace the comparisons against the smaller voltage magnitude. For
// peak 5: 5*10*5 = 250 is below 400, so 10 is passed over, and 2*50*5 = 500 is not, so the divisor
// is 50. A zero or tiny peak, or a zero voltage range, all expect 1.
TEST(FormasOnda, RightAxisFactor) {
    struct Caso {
        double maximo, minimo, pico, k;
    };
    const Caso casos[] = {
        {400, -400, 20, 10},    // 5*10*20 and 2*10*20 not below 400
        {400, -400, 5, 50},     // 5*10*5 = 250 < 400, 2*50*5 = 500 not
        {400, -400, 15, 20},    // 750 not below, 300 below
        {400, -350, 3, 100},    // v is the smaller magnitude, 350
        {400, -400, 0.05, 1},   // too small a current
        {400, -400, 0, 1},      // no current at all
        {0, 0, 20, 1},          // no voltage range
    };
    for (const Caso& c : casos) {
        // The streamed text names the failing row, because a table loop would otherwise report
        // only the line of the check.
        EXPECT_DOUBLE_EQ(FactorEjeDerecho(c.maximo, c.minimo, c.pico), c.k)
            << "left " << c.minimo << ".." << c.maximo << ", peak " << c.pico;
    }
}

TEST(FormasOnda, RightAxisLimits) {
    // A peak of 3 with a -350..400 left axis gives a divisor of 100 in the previous test, so the
    // right limits are -350/100 = -3.5 and 400/100 = 4.
    const Limites a = LimitesEjeDerecho(Limites{-350, 400}, Limites{-3, 3}, 3);
    EXPECT_DOUBLE_EQ(a.minimo, -3.5);
    EXPECT_DOUBLE_EQ(a.maximo, 4.0);
    // A zero peak gives a divisor of 1, as in the "no current at all" row, so the right axis
    // mirrors the left.
    const Limites soloTension = LimitesEjeDerecho(Limites{-300, 320}, Limites{-300, 320}, 0);
    EXPECT_DOUBLE_EQ(soloTension.minimo, -300) << "no currents: the left limits are copied";
    EXPECT_DOUBLE_EQ(soloTension.maximo, 320);
    // Without a left range there is nothing to scale against, so the current limits pass through
    // unchanged.
    const Limites soloCorriente = LimitesEjeDerecho(std::nullopt, Limites{-12, 15}, 15);
    EXPECT_DOUBLE_EQ(soloCorriente.minimo, -12) << "no voltages: the currents keep their own range";
    EXPECT_DOUBLE_EQ(soloCorriente.maximo, 15);
}

// PasoMuestraMs is the sample spacing in milliseconds, 1000 divided by the rate: 1000/32000 =
// 0.03125 and 1000/38400 ≈ 0.0260417. A zero rate must give 0, not a division by zero.
TEST(FormasOnda, SampleSpacingAndTitle) {
    EXPECT_DOUBLE_EQ(PasoMuestraMs(32000), 0.03125);
    EXPECT_NEAR(PasoMuestraMs(38400), 0.0260416666, 1e-9);
    EXPECT_EQ(PasoMuestraMs(0), 0.0);
    // TDateTime counts days, so the clock time is added as a fraction of the 86400 seconds in a
    // day. The 0.25 s becomes the "250ms" tail, behind a leading space and the formatted 10:15:30.
    const TDateTime t = 46000.0 + (10 * 3600 + 15 * 60 + 30.25) / 86400.0;
    const std::string titulo = TiempoConMilisegundos(t, DateTimeFormatSettings{});
    EXPECT_EQ(titulo.substr(titulo.size() - 5), "250ms") << titulo;
    EXPECT_EQ(titulo.front(), ' ');
    EXPECT_NE(titulo.find("10:15:30"), std::string::npos) << titulo;
}

// PrimeraForma gives the index of the first Waveform in the list, or -1 when there is none. The
// Medida at index 0 is not one, so after the push the answer is 1. FormaUsaMedias holds for a
// default Waveform and fails once a maximum is nonzero.
TEST(FormasOnda, FirstWaveformAndValueChoice) {
    ListaRegistros l;
    l.push_back(std::make_unique<Medida>());
    EXPECT_EQ(PrimeraForma(l), -1);
    auto w = std::make_unique<Waveform>();
    EXPECT_TRUE(FormaUsaMedias(*w));
    w->Maximo[0] = 1;
    EXPECT_FALSE(FormaUsaMedias(*w));
    l.push_back(std::move(w));
    EXPECT_EQ(PrimeraForma(l), 1);
}

// ---- drag zoom -------------------------------------------------------------------------------------

// Plot from pixel 50 to 450 across (values 0-100), 20 to 220 down (values 100 to 0).
class MapaLineal final : public MapaEjes {
public:
    // The 400 pixels across hold 100 units, four pixels per unit, so pixel 300 is (300-50)/4 =
    // 62.5. Down, 200 pixels hold 100 units with y growing upward, so pixel 60 is (220-60)/2 = 80.
    double ValorX(double px) const override { return (px - 50) / 4.0; }
    double ValorY(double py) const override { return (220 - py) / 2.0; }
    double PixelX(double x) const override { return 50 + 4.0 * x; }
    double PixelY(double y) const override { return 220 - 2.0 * y; }
    double MinX() const override { return 0; }
    double MaxX() const override { return 100; }
    double MinY() const override { return 0; }
    double MaxY() const override { return 100; }
    // The plot edges are the pixels of the axis ends: PixelX(0) = 50 and PixelX(100) = 450.
    int PlotIzquierda() const override { return 50; }
    int PlotDerecha() const override { return 450; }
};

// The four flags are declared before zoomGrafico, so they are already initialized when it is built
// from them. The tests read and set these members directly to observe and steer the zoom's state.
struct Arrastre {
    bool primerClic = true, iniciado = false, movido = false, zoom = false;
    ZoomFormaOnda zoomGrafico{FlagsArrastre{primerClic, iniciado, movido, zoom}};
    MapaLineal mapa;

    // One full drag: press, a single move with the left button held, and release at the move's
    // point. It returns the zoom rectangle, or nothing when the drag did not take.
    std::optional<RectPixeles> Arrastra(int x0, int y0, int x1, int y1) {
        zoomGrafico.Pulsa(BotonRaton::Izquierdo, x0, y0, mapa);
        zoomGrafico.Mueve(true, x1, y1, mapa);
        return zoomGrafico.Suelta(BotonRaton::Izquierdo, x1, y1, mapa);
    }
};

// Whatever the drag direction, the rectangle comes back with left < right and top < bottom. A
// release past either side snaps that edge to the plot edge, 50 or 450. After a successful drag,
// zoom is set and the in-progress flags are cleared.
TEST(ZoomFormaOnda, EachDirection) {
    struct Caso {
        const char* nombre;
        int x0, y0, x1, y1;
        RectPixeles esperado;
    };
    const Caso casos[] = {
        {"down right", 100, 60, 300, 180, {100, 60, 300, 180}},
        {"up left", 300, 180, 100, 60, {100, 60, 300, 180}},
        {"down left", 300, 60, 100, 180, {100, 60, 300, 180}},
        {"up right", 100, 180, 300, 60, {100, 60, 300, 180}},
        // Released left of the plot: the left edge is the axis minimum's pixel.
        {"ends left of the plot", 300, 60, 10, 180, {50, 60, 300, 180}},
        {"ends right of the plot", 100, 60, 500, 180, {100, 60, 450, 180}},
    };
    for (const Caso& c : casos) {
        Arrastre a;
        const std::optional<RectPixeles> r = a.Arrastra(c.x0, c.y0, c.x1, c.y1);
        ASSERT_TRUE(r) << c.nombre;
        EXPECT_EQ(r->izquierda, c.esperado.izquierda) << c.nombre;
        EXPECT_EQ(r->arriba, c.esperado.arriba) << c.nombre;
        EXPECT_EQ(r->derecha, c.esperado.derecha) << c.nombre;
        EXPECT_EQ(r->abajo, c.esperado.abajo) << c.nombre;
        EXPECT_TRUE(a.zoom) << c.nombre;
        EXPECT_FALSE(a.iniciado || a.movido) << c.nombre;
    }
}

// Pixel (600, 300) would map to x = 137.5 and y = -40. The corner is held to MaxX = 100 and MinY =
// 0 instead.
TEST(ZoomFormaOnda, MoveClampsTheCornerToTheAxes) {
    Arrastre a;
    ASSERT_TRUE(a.zoomGrafico.Pulsa(BotonRaton::Izquierdo, 100, 60, a.mapa));
    const std::optional<PuntoValor> esquina = a.zoomGrafico.Mueve(true, 600, 300, a.mapa);
    ASSERT_TRUE(esquina);
    EXPECT_DOUBLE_EQ(esquina->x, 100);
    EXPECT_DOUBLE_EQ(esquina->y, 0);
}

TEST(ZoomFormaOnda, PressesThatStartNothing) {
    {
        Arrastre a;
        a.zoomGrafico.Pulsa(BotonRaton::Izquierdo, 100, 60, a.mapa);
        // A press and a release with no move in between yields no rectangle and leaves the chart
        // unzoomed.
        EXPECT_FALSE(a.zoomGrafico.Suelta(BotonRaton::Izquierdo, 100, 60, a.mapa)) << "no move, no zoom";
        EXPECT_FALSE(a.zoom);
    }
    {
        Arrastre a;
        EXPECT_FALSE(a.zoomGrafico.Pulsa(BotonRaton::Derecho, 100, 60, a.mapa)) << "right button";
    }
    {
        Arrastre a;
        // Pixel 20 lies left of PlotIzquierda (50), so the press is refused and nothing starts.
        EXPECT_FALSE(a.zoomGrafico.Pulsa(BotonRaton::Izquierdo, 20, 60, a.mapa)) << "left of the plot";
        EXPECT_FALSE(a.iniciado);
    }
    {
        Arrastre a;
        ASSERT_TRUE(a.Arrastra(100, 60, 300, 180));
        // Once zoomed, every later press is refused, so a whole second drag also returns nothing.
        EXPECT_FALSE(a.zoomGrafico.Pulsa(BotonRaton::Izquierdo, 100, 60, a.mapa)) << "a second drag while zoomed";
        EXPECT_FALSE(a.Arrastra(100, 60, 300, 180));
    }
    {
        // The popup menu was opened and closed without a command: the first press only re-arms.
        Arrastre a;
        // With primerClic cleared, the first press returns false and only sets primerClic again.
        // The second press then starts the drag.
        a.primerClic = false;
        EXPECT_FALSE(a.zoomGrafico.Pulsa(BotonRaton::Izquierdo, 100, 60, a.mapa));
        EXPECT_TRUE(a.primerClic);
        EXPECT_TRUE(a.zoomGrafico.Pulsa(BotonRaton::Izquierdo, 100, 60, a.mapa));
    }
    {
        Arrastre a;
        a.zoomGrafico.Pulsa(BotonRaton::Izquierdo, 100, 60, a.mapa);
        // A move reported without the left button held yields no corner and does not set movido.
        EXPECT_FALSE(a.zoomGrafico.Mueve(false, 300, 180, a.mapa)) << "a move without the left button";
        EXPECT_FALSE(a.movido);
    }
}

}  // namespace
