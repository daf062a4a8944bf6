// Axis arithmetic of the time charts: time-axis steps, 1-2-5 rounding, interruption band labels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EjesGraficos.h"

using namespace lumetra::charts;

namespace {

// TDateTime is in days, so these constants turn seconds, minutes and hours into day fractions.
constexpr double kSegundo = 1.0 / 86400.0;
constexpr double kMinuto = 1.0 / 1440.0;
constexpr double kHora = 1.0 / 24.0;

// %1 to %4 are the numbered fields of minutes and seconds, then hours, then days. Per the label
// tests, the colon becomes the locale's time separator.
const PatronesBanda kIngles{"%1m:%2s", "%1h.%2m.%3s", "%1d.%2h.%3m.%4s"};

// Steps grow with the span: 5 s at 53 s, 30 s up to 5 min, 1 min up to 30 min, then 5, 10, 15 and
// 30 min, then 1 h, 2 h, 6 h, 12 h and one day. Negative spans do not mirror positive ones: minus
// 10 min gets the 2 h step.
TEST(TimeAxis, StepAndPatternBySpan) {
    struct Caso {
        const char* nombre;
        TDateTime span;
        double pasoSegundos;
        const char* formato;
    };
    const Caso casos[] = {
        {"53 s", 53 * kSegundo, 5, "hh:mm:ss"},
        {"59.9 s rounds up to a minute", 59.9 * kSegundo, 10, "hh:mm:ss"},
        {"2 min", 2 * kMinuto, 30, "hh:mm:ss"},
        {"5 min", 5 * kMinuto, 30, "hh:mm:ss"},
        {"6 min", 6 * kMinuto, 60, "hh:mm"},
        {"30 min", 30 * kMinuto, 60, "hh:mm"},
        {"31 min", 31 * kMinuto, 300, "hh:mm"},
        {"59 min 55 s", (59 * 60 + 55) * kSegundo, 300, "hh:mm"},
        {"1 h", kHora, 600, "hh:mm"},
        {"1 h 30 min", 1.5 * kHora, 600, "hh:mm"},
        {"2 h 30 min", 2.5 * kHora, 900, "hh:mm"},
        {"4 h", 4 * kHora, 1800, "hh:mm"},
        {"6 h 59 min", (6 * 60 + 59) * kMinuto, 1800, "hh:mm"},
        {"8 h", 8 * kHora, 3600, "h'h'"},
        {"11 h 59 min", (11 * 60 + 59) * kMinuto, 3600, "h'h'"},
        {"13 h", 13 * kHora, 7200, "h'h'"},
        {"1 day", 1.0, 6 * 3600, "d/m h'h'"},
        {"1 day 23 h", 1 + 23 * kHora, 6 * 3600, "d/m h'h'"},
        {"2 days", 2.0, 12 * 3600, "d/m h'h'"},
        {"3 days", 3.0, 86400, "d/m"},
        {"30 days", 30.0, 86400, "d/m"},
        {"minus 2 h", -2 * kHora, 7200, "h'h'"},
        {"minus 10 min", -10 * kMinuto, 7200, "h'h'"},
        {"minus 2 days", -2.0, 86400, "d/m"},
    };
    for (const auto& c : casos) {
        const PasoTiempo p = PasoEjeTiempo(c.span);
        // The increment is a day fraction, so multiplying by 86400 gives seconds.
        EXPECT_DOUBLE_EQ(p.incremento * 86400.0, c.pasoSegundos) << c.nombre;
        EXPECT_EQ(p.formato, c.formato) << c.nombre;
    }
}

// In every listed case with a non-zero range, the step is a fifth of the rounded range. For
// example, 0..230 becomes 0..250 with step 50, and 49.9..50.1 becomes 49.85..50.1 with step 0.05.
// The 1e100/-1e100 pair, with minimum above maximum, stands for no data and gives 0..1.
TEST(VerticalAxis, AutomaticAxesRoundOutwardToOneTwoFive) {
    struct Caso {
        const char* nombre;
        double minimo, maximo;
        RangoEje esperado;
    };
    const Caso casos[] = {
        {"0 to 230", 0, 230, {0, 250, 50}},
        {"220.5 to 239.8", 220.5, 239.8, {220, 240, 4}},
        {"nothing counted", 1e100, -1e100, {0, 1, 0.2}},
        {"negative data", -12.3, -0.4, {-15, 0, 3}},
        {"range below 0.02", 0, 0.012, {0, 0.015, 0.003}},
        {"all points equal on a step", 5, 5, {5, 5, 0}},
        {"all points equal off a step", 1.0001, 1.0001, {1.0, 1.002, 0.0004}},
        {"mains frequency", 49.9, 50.1, {49.85, 50.1, 0.05}},
    };
    for (const auto& c : casos) {
        const RangoEje r = RedondeaEje(c.minimo, c.maximo, false);
        EXPECT_NEAR(r.minimo, c.esperado.minimo, 1e-9) << c.nombre;
        EXPECT_NEAR(r.maximo, c.esperado.maximo, 1e-9) << c.nombre;
        EXPECT_NEAR(r.incremento, c.esperado.incremento, 1e-9) << c.nombre;
    }
}

TEST(VerticalAxis, DoublePrecisionKeepsZeroToFive) {
    // A fifth of the range is 1 in double; in a wider format it lies just above 1 and the axis would
    // grow to 0..6 with steps of 2.
    const RangoEje r = RedondeaEje(0, 5, false);
    EXPECT_EQ(r.minimo, 0.0);
    EXPECT_EQ(r.maximo, 5.0);
    EXPECT_EQ(r.incremento, 1.0);
    // A limit that rounds to minus zero is written as zero.
    EXPECT_FALSE(std::signbit(RedondeaEje(-12.3, -0.4, false).maximo));
}

// A manual range is kept, with a step of a fifth of it: 10..20 gives step 2. An inverted manual
// range falls back to 0..1 with step 0.2.
TEST(VerticalAxis, ManualAxesKeepTheirRange) {
    const RangoEje r = RedondeaEje(10, 20, true);
    EXPECT_EQ(r.minimo, 10.0);
    EXPECT_EQ(r.maximo, 20.0);
    EXPECT_DOUBLE_EQ(r.incremento, 2.0);
    const RangoEje invertido = RedondeaEje(20, 10, true);
    EXPECT_EQ(invertido.minimo, 0.0);
    EXPECT_EQ(invertido.maximo, 1.0);
    EXPECT_DOUBLE_EQ(invertido.incremento, 0.2);
}

// The last pair overflows to infinity when its range is taken. Every pair must still give finite,
// ordered limits in both automatic and manual mode.
TEST(VerticalAxis, LimitsThatAreNotFiniteOrOverflowGiveZeroToOne) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, double> casos[] = {{nan, 1}, {0, nan}, {-inf, 1}, {0, inf}, {-1.7e308, 1.7e308}};
    for (const auto& [minimo, maximo] : casos) {
        for (bool manual : {false, true}) {
            const RangoEje r = RedondeaEje(minimo, maximo, manual);
            EXPECT_TRUE(std::isfinite(r.minimo) && std::isfinite(r.maximo) && std::isfinite(r.incremento))
                << minimo << ".." << maximo << " manual " << manual;
            EXPECT_LE(r.minimo, r.maximo);
        }
    }
}

// Under one hour the minutes:seconds pattern is used, and y lies 5 % of top minus bottom below the
// top, with that offset truncated. For 250..0, the offset 12.5 becomes 12 and y is 238; for
// 250..50, the offset 10 gives 240. From one hour up, y is the top.
TEST(BandLabels, TextAndHeightByDuration) {
    struct Caso {
        const char* nombre;
        TDateTime duracion;
        double arriba, abajo;
        const char* texto;
        double y;
    };
    const Caso casos[] = {
        {"30 min: 5 % below the top, truncated", 30 * kMinuto, 250, 0, "30m:0s", 238},
        {"range below 20: no offset", 30 * kMinuto, 15, 0, "30m:0s", 15},
        {"59 min 59 s", (59 * 60 + 59) * kSegundo, 250, 50, "59m:59s", 240},
        {"1 h", kHora, 250, 0, "1h.0m.0s", 250},
        {"2 h", 2 * kHora, 250, 0, "2h.0m.0s", 250},
        {"23 h 5 min 7 s", (23 * 3600 + 5 * 60 + 7) * kSegundo, 10, 0, "23h.5m.7s", 10},
        {"1 day", 1.0, 250, 0, "1d.0h.0m.0s", 250},
        {"26 h", 26 * kHora, 250, 0, "1d.2h.0m.0s", 250},
        {"40 days 3 h", 40 + 3 * kHora, 1, 0, "40d.3h.0m.0s", 1},
    };
    for (const auto& c : casos) {
        const EtiquetaBanda e = EtiquetaDuracion(c.duracion, c.arriba, c.abajo, kIngles);
        EXPECT_EQ(e.texto, c.texto) << c.nombre;
        EXPECT_DOUBLE_EQ(e.y, c.y) << c.nombre;
    }
    // A locale with '.' as time separator turns the pattern's colon into a dot.
    lumetra::DateTimeFormatSettings punto;
    punto.timeSeparator = '.';
    EXPECT_EQ(EtiquetaDuracion(30 * kMinuto, 1, 0, kIngles, punto).texto, "30m.0s");
    // A NaN duration gives no label text.
    EXPECT_EQ(EtiquetaDuracion(std::nan(""), 1, 0, kIngles).texto, "");
}

// A language's patterns give the whole label, with its own units and order; a colon of a pattern is
// the locale's time separator, the other signs stay as the language writes them.
TEST(BandLabels, PatternsOfTheLanguage) {
    // Each language's patterns carry their own units and order; the fields may appear in any
    // order, as the seconds-first case shows, where 90 s gives "30s/1m".
    const PatronesBanda aleman{"%1 min %2 s", "%1 h %2 min %3 s", "%1 d %2 h %3 min %4 s"};
    const PatronesBanda chino{"%1分%2秒", "%1小时%2分%3秒", "%1天%2小时%3分%4秒"};
    lumetra::DateTimeFormatSettings punto;
    punto.timeSeparator = '.';
    struct Caso {
        const char* nombre;
        const PatronesBanda& patrones;
        TDateTime duracion;
        const char* texto;
    };
    const Caso casos[] = {
        {"de 3 min 20 s", aleman, (3 * 60 + 20) * kSegundo, "3 min 20 s"},
        {"de 2 h", aleman, 2 * kHora, "2 h 0 min 0 s"},
        {"de 26 h", aleman, 26 * kHora, "1 d 2 h 0 min 0 s"},
        {"zh 40 days", chino, 40 + 3 * kHora + 5 * kSegundo, "40天3小时0分5秒"},
        {"a pattern that fills the seconds first", {"%2s/%1m", "", ""}, 90 * kSegundo, "30s/1m"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(EtiquetaDuracion(c.duracion, 250, 0, c.patrones, punto).texto, c.texto) << c.nombre;
    }
}

}  // namespace
