// The texts of the export files: value cells, time texts and event durations.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "FormatoExportar.h"

using namespace lumetra;
using namespace lumetra::exportar;

namespace {

std::string Celda(double v, int decimales, std::string_view separador = ".") {
    std::string s;
    AnadeDecimales(s, v, decimales, separador);
    return s;
}

TEST(FormatoExportarTest, CellsHaveFixedDecimalsAndNoLeadingZero) {
    struct Caso {
        double valor;
        int decimales;
        const char* texto;
    };
    const Caso casos[] = {
        {0.5, 3, ".500"},           {230.5, 3, "230.500"},   {-0.5, 3, "-.500"},
        {0, 3, ".000"},             {1234567, 3, "1234567.000"},
        {0.0625, 3, ".063"},        // an exact tie rounds away from zero
        {-0.0625, 3, "-.063"},      {-0.0004, 3, ".000"},    // no sign on a zero result
        {0.9995, 3, "1.000"},       {229.99949, 3, "229.999"},
        {1e15 + 0.5, 3, "1000000000000000.000"},
        {std::numeric_limits<double>::quiet_NaN(), 3, "NAN"},
        {0, 4, ".0000"},            {0.00015625, 4, ".0002"}, {0.0003125, 4, ".0003"},
        {-1.23456, 4, "-1.2346"},   {static_cast<double>(230.1f), 3, "230.100"},
    };
    for (const Caso& c : casos) EXPECT_EQ(Celda(c.valor, c.decimales), c.texto) << c.valor;
    EXPECT_EQ(Celda(-2.5, 3, ","), "-2,500");
}

// The fast path must write exactly what the shared formatter writes, near ties included.
TEST(FormatoExportarTest, CellsAgreeWithTheSharedFormatter) {
    std::mt19937_64 azar(20);
    std::uniform_real_distribution<double> magnitud(-7, 7);
    FormatSettings coma;
    coma.decimalSeparator = ",";
    for (int i = 0; i < 200000; ++i) {
        double v = std::pow(10.0, magnitud(azar)) * (azar() % 2 ? 1 : -1);
        if (i % 4 == 1) v = static_cast<float>(v);                                  // record values are floats
        if (i % 4 == 2) v = std::round(v * 2000) / 2000;                            // ties of the third decimal
        if (i % 4 == 3) v = std::round(v * 20000) / 20000 + (azar() % 3 - 1.0) * 1e-13;  // just beside ties
        for (int d : {3, 4}) {
            const char* patron = d == 3 ? "#.##0" : "#.###0";
            ASSERT_EQ(Celda(v, d, ","), FormatoNumero(patron, v, coma)) << std::hexfloat << v;
        }
    }
}

TEST(FormatoExportarTest, TimeTextIsRoundedToTheMillisecondFirst) {
    const TDateTime dia = *EncodeDate(2026, 11, 7);
    const auto texto = [](TDateTime t, const FormatSettings& f) {
        std::string s;
        AnadeTiempo(s, t, f);
        return s;
    };
    FormatSettings f;
    EXPECT_EQ(texto(dia + (86399.9996 / 86400.0), f), "08/11/2026\t00:00:00 0ms");
    EXPECT_EQ(texto(dia + (3723.0414 / 86400.0), f), "07/11/2026\t01:02:03 41ms");
    f.dateTime.dateSeparator = '.';
    f.dateTime.timeSeparator = '-';
    EXPECT_EQ(texto(dia + 0.5, f), "07.11.2026\t12-00-00 0ms");
    EXPECT_EQ(texto(1e9, f), "");  // beyond the year 9999

    // The same as the class library's pattern for any time of a recording.
    std::mt19937_64 azar(7);
    std::uniform_real_distribution<double> tiempos(0, 100000);
    for (int i = 0; i < 20000; ++i) {
        const TDateTime t = tiempos(azar);
        const DateAndTime d = *DecodeDateTime(t);
        ASSERT_EQ(texto(t, f), FormatoFecha("dd/mm/yyyy\thh:nn:ss", t, f) + " " +
                                   std::to_string(d.time.millisecond) + "ms")
            << t;
    }
}

TEST(FormatoExportarTest, DurationsByTheirSize) {
    const auto s = [](double segundos) { return segundos / 86400.0; };
    struct Caso {
        TDateTime duracion;
        const char* texto;
    };
    const Caso casos[] = {
        {s(3723.4), "1h.2m.3s.\t"},
        {s(2.5), "0m.2s.500ms.\t"},
        {s(59.9996), "1m.0s.0ms.\t"},  // never "1000ms"
        {s(26 * 3600.0), "1d.2h.0m.0s.\t"},
        {s(25 * 3600.0), "1d.1h.0m.0s.\t"},  // a day-long dip keeps its day
        {s(86399.9996), "1d.0h.0m.0s.\t"},
        {0, "0m.0s.0ms.\t"},
        {-1, "0m.0s.0ms.\t"},
        {std::numeric_limits<double>::quiet_NaN(), "0m.0s.0ms.\t"},
    };
    for (const Caso& c : casos) EXPECT_EQ(TextoDuracion(c.duracion), c.texto) << c.duracion * 86400.0;
}

}  // namespace
