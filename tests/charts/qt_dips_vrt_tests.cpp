// The Dips and Swells statistics chart (voltage and duration classes, labels, colours, counts)
// and the Rapid Voltage Changes chart (24-hour counts and thresholds), on small recordings.

#include <gtest/gtest.h>

#include <QApplication>

#include "DibujaDips.h"
#include "DibujaVRT.h"
#include "platform/QtTestApp.h"
#include "plot/DrawnBars.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

using lumetra::test::App;

constexpr TDateTime kDia = 46000.0;
// Times are in days, so an hour is 1/24 and a second 1/86400.
constexpr TDateTime kHora = 1.0 / 24;
constexpr TDateTime kSegundo = 1.0 / 86400;

struct Eventos {
    template <class T>
    T& Agrega(TDateTime t) {
        return AgregaRegistro<T>(registros, t);
    }
    // Adds a Dip record with the given class letter and value, the duration converted from seconds
    // to days, and the channel stored as a char.
    Dip& Evento(char clase, TDateTime t, float valor, double segundos, int canal = 0) {
        Dip& d = Agrega<Dip>(t);
        d.Clase = clase;
        d.Valor = valor;
        d.Duracion = segundos * kSegundo;
        d.Canal = static_cast<char>(canal);
        return d;
    }
    // On each call, packs the members and default series options into a drawing context.
    VentanaGraficos Ventana() const { return {{registros, true}, cfg, vista, OpcionesSeries{}, colores, textos, true}; }

    QApplication& app = App();
    Configuration cfg;
    ListaRegistros registros;
    VistaRegistro vista;
    TablaColores colores;
    TextosGraficos textos;
};

// ---- Dips and Swells -----------------------------------------------------------------------------

TEST(Dips, VoltageAndDurationClasses) {
    // At ratio 1, row 0 holds the highest voltages (above 460) and the rows descend to row 9. A
    // value on a boundary falls into the lower row: exactly 207 is row 5, 207.5 is row 4, and 2
    // shares row 9 with 1.
    const LimitesTension l = LimitesDeTension(1.0);
    struct Caso {
        const char* nombre;
        float valor;
        int fila;
    };
    const Caso filas[] = {{"above 460", 470, 0}, {"180 V", 180, 6}, {"exactly 207", 207, 5},
                          {"just above 207", 207.5f, 4}, {"1 V", 1, 9}, {"exactly 2", 2, 9}};
    for (const Caso& k : filas) EXPECT_EQ(FilaTension(k.valor, l), k.fila) << k.nombre;
    struct Duracion {
        const char* nombre;
        double segundos;
        int columna;
    };
    // A duration on a boundary falls into the longer class: exactly 100 ms is column 1, and
    // exactly 1 s is column 3.
    const Duracion columnas[] = {{"50 ms", 0.05, 0}, {"exactly 100 ms", 0.1, 1}, {"250 ms", 0.25, 1},
                                 {"exactly 1 s", 1.0, 3}, {"59 s", 59, 5},     {"2 min", 120, 6}};
    for (const Duracion& k : columnas) EXPECT_EQ(ColumnaDuracion(k.segundos * kSegundo), k.columna) << k.nombre;
}

TEST(Dips, LabelsInVoltsOrKilovoltsAndTheRatioOfAFile) {
    Configuration cfg;
    EXPECT_EQ(RelacionTension(cfg), 1.0);  // PT 1, ST 1000
    const QStringList voltios = EtiquetasTension(LimitesDeTension(1.0), 1.0, ".");
    EXPECT_EQ(voltios.first(), "[1000,460]");
    EXPECT_EQ(voltios[6], "[195,161]");
    EXPECT_EQ(voltios.last(), "[2,0]");
    cfg.PT = 20;
    cfg.ST = 100;
    // Both ratios shown match PT * 1000 / ST: 1 * 1000 / 1000 = 1 and 20 * 1000 / 100 = 200.
    EXPECT_EQ(RelacionTension(cfg), 200.0);
    // At ratio 200 the labels are in kilovolts: 460 V times 200 is 92 kV, so the first row reads
    // [200,92]. At ratio 0.001 the comma passed last is the decimal mark, giving 0,46.
    const QStringList kilovoltios = EtiquetasTension(LimitesDeTension(200.0), 200.0, ".");
    EXPECT_EQ(kilovoltios[0], "[200,92]");
    EXPECT_EQ(kilovoltios[1], "[92,69]");
    EXPECT_EQ(EtiquetasTension(LimitesDeTension(2.0), 2.0, ",")[9], "[4,0]");
    EXPECT_EQ(EtiquetasTension(LimitesDeTension(0.001), 0.001, ",")[0], "[1,0,46]");
    // A secondary of zero or less from a file counts as ratio 1.
    for (const int st : {0, -5}) {
        cfg.ST = st;
        EXPECT_EQ(RelacionTension(cfg), 1.0) << st;
    }
}

TEST(Dips, ColoursRunFromYellowToRed) {
    // Red stays at 255 and blue at 0 while green falls. The listed greens equal 255 * (6 - j) / 6
    // with the fraction dropped, so j = 1 gives 212.
    const int verdes[] = {255, 212, 170, 127, 85, 42, 0};
    for (int j = 0; j < kClasesDuracion; ++j) {
        const TColor c = ColorDuracion(j);
        EXPECT_EQ(c & 0xff, 255u) << j;
        EXPECT_EQ((c >> 8) & 0xff, static_cast<unsigned>(verdes[j])) << j;
        EXPECT_EQ(c >> 16, 0u) << j;
    }
}

TEST(Dips, CountsByChannelFlagsAndBoundsAndScalesTheAxis) {
    Eventos e;
    // Counted: three dips in row 6, column 1; the 'P' event in row 0, column 0; and the
    // interruption. Left out: the dip on unticked channel 1, those on channels 9 and -1, and the
    // one two days past the span.
    for (int i = 0; i < 3; ++i) e.Evento('D', kDia + i * kHora, 180, 0.25);  // row 6, column 1
    e.Evento('P', kDia + 4 * kHora, 470, 0.05);                                // row 0, column 0
    e.Evento('D', kDia + 5 * kHora, 180, 0.25, 1);                             // channel flag off
    e.Evento('D', kDia + 6 * kHora, 180, 0.25, 9);                             // no such channel
    e.Evento('D', kDia + 6.5 * kHora, 180, 0.25, -1);
    auto& corte = e.Agrega<Interrupcion>(kDia + 7 * kHora);
    corte.Canal = 1;
    corte.Duracion = 3 * kSegundo;  // row 9, column 4, whatever its channel
    e.Evento('D', kDia + 2 * 24 * kHora, 180, 0.25);  // after the span
    FlagsCanal canales{};
    canales[0] = true;
    const TDateTime hasta = kDia + 7 * kHora;  // the interruption at exactly `hasta` counts

    const CuentasDips c = CuentaDips({e.registros, true}, kDia, hasta, LimitesDeTension(1.0), canales);
    // The counts are indexed as c[row][column].
    EXPECT_EQ(c[6][1], 3);
    EXPECT_EQ(c[0][0], 1);
    EXPECT_EQ(c[9][4], 1);
    int total = 0;
    for (const auto& fila : c)
        for (int n : fila) total += n;
    EXPECT_EQ(total, 5);

    plot::Chart chart;
    PreparaGraficoDips(chart);
    DibujaDips(e.Ventana(), canales, chart, kDia, hasta);
    ASSERT_EQ(chart.seriesCount(), kClasesDuracion);
    EXPECT_EQ(chart.series(0)->title(), "t < 100 ms");
    EXPECT_EQ(chart.series(6)->title(), "60s < t");
    EXPECT_EQ(chart.series(1)->count(), kClasesTension);
    // The series index is the duration column and the point index the voltage row, so series 1,
    // point 6 holds c[6][1].
    EXPECT_EQ(chart.series(1)->y(6), 3.0);
    EXPECT_EQ(chart.series(1)->label(6), "[195,161]");
    EXPECT_EQ(chart.series(0)->color(), QColor(255, 255, 0));
    EXPECT_EQ(chart.series(6)->color(), QColor(255, 0, 0));
    EXPECT_TRUE(chart.series(0)->marks().visible);
    EXPECT_EQ(chart.leftAxis().minimum(), 0.0);
    // The highest count, 3, gives a left axis from 0 to 4; with no counts the axis runs from 0 to
    // 1.
    EXPECT_EQ(chart.leftAxis().maximum(), 4.0);
    EXPECT_EQ(chart.bottomAxis().style().title, "Voltage range");
}

// The rows behind the front one stand shifted right and up: at the last voltage class the count
// marks of the rear rows still stand over their own bars, and at the first one too.
TEST(Dips, EveryCountMarkStandsOverItsOwnBar) {
    Eventos e;
    // The two events fall in the last and the first voltage row, both in the longest duration
    // column, so marks stand at both ends of the rear row.
    e.Evento('D', kDia + kHora, 1, 120);        // [2,0], 60s < t
    e.Evento('P', kDia + 2 * kHora, 470, 120);  // [1000,460], 60s < t
    FlagsCanal canales{};
    canales[0] = true;
    plot::Chart chart;
    PreparaGraficoDips(chart);
    DibujaDips(e.Ventana(), canales, chart, kDia, kDia + 1);
    ASSERT_EQ(chart.series(6)->y(9), 1.0);
    ASSERT_EQ(chart.series(6)->y(0), 1.0);
    for (const QSize page : {QSize(1264, 720), QSize(800, 480)}) {
        SCOPED_TRACE(page.width());
        EXPECT_TRUE(test::MarksStandOverTheirBars(test::DrawnBars(chart, page)));
    }
}

TEST(Dips, EmptySpanGivesZeroBarsAndKilovoltTitleOnce) {
    Eventos e;
    e.cfg.PT = 20;
    e.cfg.ST = 100;
    plot::Chart chart;
    PreparaGraficoDips(chart);
    // Drawing twice over an empty span still leaves kClasesDuracion series and the kilovolt suffix
    // only once, so a second drawing replaces rather than adds.
    for (int vez = 0; vez < 2; ++vez) DibujaDips(e.Ventana(), FlagsCanal{}, chart, kDia, kDia + 1);
    EXPECT_EQ(chart.bottomAxis().style().title, "Voltage range (kV)");
    EXPECT_EQ(chart.seriesCount(), kClasesDuracion);
    EXPECT_EQ(chart.series(3)->maxY(), 0.0);
    EXPECT_EQ(chart.leftAxis().maximum(), 1.0);
    EXPECT_EQ(chart.series(0)->label(0), "[200,92]");
}

// ---- Rapid Voltage Changes -----------------------------------------------------------------------

TEST(VRT, TwentyFourHourCountsExpireWhenALaterChangeArrives) {
    Eventos e;
    // Three changes of 12, above the 11.5 threshold, at 10, 12 and 35 hours.
    for (const TDateTime t : {kDia + 10 * kHora, kDia + 12 * kHora, kDia + 35 * kHora}) {
        auto& v = e.Agrega<VRT>(t);
        v.Valor = 12.0f;
    }
    const SeriesVRT s = CuentaVRT({e.registros, true}, kDia, kDia + 2);
    EXPECT_EQ(s.barrasGrandes.size(), 3u);
    // The count rises to 2 at 12 h. The 10 h change leaves the 24-hour window at 34 h, but that
    // drop is plotted only when the 35 h change arrives, which then brings the count back to 2,
    // since the 12 h change is only 23 hours old.
    const std::vector<PuntoVRT> esperado{
        {kDia + 10 * kHora, 1}, {kDia + 12 * kHora, 2}, {kDia + 34 * kHora, 1}, {kDia + 35 * kHora, 2}};
    ASSERT_EQ(s.grandes.size(), esperado.size());
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        EXPECT_NEAR(s.grandes[i].x, esperado[i].x, 1e-9) << i;
        EXPECT_EQ(s.grandes[i].y, esperado[i].y) << i;
    }
    EXPECT_EQ(s.todos.size(), esperado.size());
}

TEST(VRT, ThresholdsAtTheirExactValues) {
    struct Caso {
        const char* nombre;
        float valor;
        std::size_t verdes, rojas;
    };
    // A change from 6.875 to 11.5, both ends included, is counted; a change above 11.5 is large;
    // one below 6.875 is neither.
    const Caso casos[] = {{"exactly 11.5", 11.5f, 1, 0}, {"exactly 6.875", 6.875f, 1, 0},
                          {"6.87", 6.87f, 0, 0},        {"11.6", 11.6f, 0, 1}};
    for (const Caso& k : casos) {
        Eventos e;
        e.Agrega<VRT>(kDia).Valor = k.valor;
        const SeriesVRT s = CuentaVRT({e.registros, true}, kDia, kDia + 1);
        EXPECT_EQ(s.barrasContados.size(), k.verdes) << k.nombre;
        EXPECT_EQ(s.barrasGrandes.size(), k.rojas) << k.nombre;
        EXPECT_EQ(s.todos.size(), k.verdes + k.rojas) << k.nombre;
        // A counted change puts a point on the red line too, at its unchanged count.
        EXPECT_EQ(s.grandes.size(), k.verdes + k.rojas) << k.nombre;
    }
}

TEST(VRT, ChartHoldsFourSeriesInOrderAndAnEmptySpanLeavesThemEmpty) {
    Eventos e;
    // One counted change (8) and one large change (13), both within the first day.
    e.Agrega<VRT>(kDia + kHora).Valor = 8.0f;
    e.Agrega<VRT>(kDia + 2 * kHora).Valor = 13.0f;
    plot::Chart chart;
    DibujaVRT(e.Ventana(), chart, kDia, kDia + 1);
    ASSERT_EQ(chart.seriesCount(), 4);
    EXPECT_EQ(chart.series(0)->kind(), plot::SeriesKind::Line);
    EXPECT_EQ(chart.series(2)->kind(), plot::SeriesKind::Bar);
    EXPECT_EQ(chart.series(2)->barWidthPercent(), 20);
    EXPECT_EQ(chart.series(0)->count(), 2);
    EXPECT_EQ(chart.series(1)->y(1), 1.0);
    EXPECT_EQ(chart.series(3)->color(), QColor(255, 0, 0));
    // Redrawing over a day with no changes keeps the four series but leaves them empty.
    DibujaVRT(e.Ventana(), chart, kDia + 1, kDia + 2);
    ASSERT_EQ(chart.seriesCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chart.series(i)->count(), 0) << i;
}

}  // namespace
