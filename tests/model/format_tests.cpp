#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <iomanip>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "DateTimeFormat.h"
#include "NumberFormat.h"

using namespace lumetra;

namespace {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return *EncodeDateTime({{y, mo, d}, {h, mi, s, ms}});
}

}  // namespace

TEST(FormatDateTime, PatternsOfTheChartsAndReadOuts) {
    const TDateTime t = At(2026, 5, 3, 14, 7, 9, 45);
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"hh:mm:ss", "14:07:09"},
        {"hh:mm", "14:07"},
        {"h'h'", "14h"},
        {"d/m h'h'", "3/5 14h"},
        {"d/m", "3/5"},
        {"dd/mm/yyyy hh:nn:ss", "03/05/2026 14:07:09"},
        {"dd/mm/yyy hh:nn:ss", "03/05/2026 14:07:09"},
        {"dd/mm/yy", "03/05/26"},
        {"n:ss", "7:09"},
        {"nn:ss", "07:09"},
        {"n'm':s's'", "7m:9s"},
        {"h'h'.n'm'.s's'", "14h.7m.9s"},
        {"h'h' n'm' s's' ", "14h 7m 9s "},
        {"hh:nn:ss.zzz", "14:07:09.045"},
        {"ddddd", "03/05/2026"},
        {"c", "03/05/2026 14:07:09"},
        {"ddd dddd mmm mmmm", "Sun Sunday May May"},
        {"HH:MM", "14:07"},
        {"h:mm am/pm", "2:07 pm"},
        {"\"at\" hh", "at 14"},
        {"mm", "05"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, t), c.text) << c.pattern;
}

// Durations with numbered placeholders, as a language's catalogue words them.
TEST(FormatDuration, PlaceholdersSeparatorAndLiterals) {
    DateTimeFormatSettings punto;
    punto.timeSeparator = '.';
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"%1m:%2s", "3m.20s"},                  // the colon is the time separator
        {"%1 мин %2 с", "3 мин 20 с"},          // any UTF-8 text around the numbers
        {"%2 s, %1 min", "20 s, 3 min"},        // the language's order
        {"%1h %2m %3s %4ms", "3h 20m %3s %4ms"},  // placeholders without a value stay
        {"100% %0 %", "100% %0 %"},             // a percent sign that is no placeholder
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.pattern, {3, 20}, punto), c.text) << c.pattern;
}

TEST(FormatDateTime, SettingsMidnightAndInvalidStamps) {
    DateTimeFormatSettings de;
    de.dateSeparator = '.';
    de.shortDateFormat = "dd/mm/yyyy";
    EXPECT_EQ(FormatDateTime("c", At(2026, 12, 14), de), "14.12.2026");  // no time at midnight
    EXPECT_EQ(FormatDateTime("c", At(2026, 12, 14, 0, 0, 1), de), "14.12.2026 00:00:01");
    // A stamp that rounds up to the next midnight belongs to the next day.
    EXPECT_EQ(FormatDateTime("d/m hh:nn:ss", At(2026, 12, 14) + 0.99999999999), "15/12 00:00:00");
    // Days before 1899-12-30: the fraction still counts as the time of day.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", -1.25), "29/12/1899 06:00");
    EXPECT_EQ(FormatDateTime("ddd", -1.25), "Fri");
    EXPECT_EQ(FormatDateTime("hh:nn", std::nan("")), "");
    EXPECT_EQ(FormatDateTime("hh:nn", 1e9), "");
    EXPECT_EQ(FormatDateTime("'unclosed", 0), "unclosed");
}

TEST(FormatNumber, PicturePatterns) {
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"0.###", 229.873, "229.873"},
        {"0.###", 229.8734, "229.873"},
        {"0.###", 229.8735, "229.874"},
        {"0.###", 1.0005, "1.001"},  // half away from zero on the decimal value, not the binary one
        {"0.###", 2.5, "2.5"},
        {"0.###", 3.0, "3"},
        {"0.###", 0.0004, "0"},
        {"0.###", -0.0004, "0"},  // no "-0"
        {"0.###", -0.0, "0"},
        {"0.###", -12.3456, "-12.346"},
        {"0.###", 0.0006, "0.001"},
        {"0.###", 999.9996, "1000"},
        {"0.##", 33.333333, "33.33"},
        {"0.##", 0.125, "0.13"},
        {"0.00", 12.5, "12.50"},
        {"0.00", 0.0, "0.00"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"#.##", 0.5, ".5"},
        {"000", 7, "007"},
        {"#,##0.0", 1234567.25, "1,234,567.3"},
        {"0.0 'V'", 230, "230.0 V"},
        {"0.###", 1e20, "100000000000000000000"},
        {"0.###", 123456789012.3456, "123456789012.346"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
}

TEST(FormatNumber, SeparatorsAndNonFiniteValues) {
    EXPECT_EQ(FormatNumber("0.###", 200.5, ","), "200,5");
    EXPECT_EQ(FormatNumber("#,##0.00", 1234.5, ",", "."), "1.234,50");
    EXPECT_EQ(FormatNumber("0.###", std::nan("")), "NAN");
    EXPECT_EQ(FormatNumber("0.###", -INFINITY), "-INF");
}

// The rounding rule by integer arithmetic: the value cut to 15 significant digits as printf's
// "%.14e" writes them (a mantissa M of 15 digits and a power of ten), then M x 10^(power + decimals)
// rounded half away from zero, written with `decimals` places.
std::string ReglaDeRedondeo(double valor, int decimales) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(valor));
    std::string cifras;
    for (const char* p = buf; *p != 'e'; ++p)
        if (*p != '.') cifras += *p;
    const int potencia = std::atoi(std::strchr(buf, 'e') + 1) - 14 + decimales;
    std::uint64_t n = std::strtoull(cifras.c_str(), nullptr, 10);
    if (potencia >= 0) {
        for (int i = 0; i < potencia; ++i) n *= 10;
    } else if (potencia < -15) {
        n = 0;
    } else {
        std::uint64_t escala = 1;
        for (int i = 0; i < -potencia; ++i) escala *= 10;
        n = (n + escala / 2) / escala;
    }
    std::string texto = std::to_string(n);
    if (static_cast<int>(texto.size()) <= decimales) texto.insert(0, decimales + 1 - texto.size(), '0');
    if (decimales > 0) texto.insert(texto.size() - decimales, ".");
    return (valor < 0 && n != 0 ? "-" : "") + texto;
}

TEST(FormatNumber, RoundsEveryValueByTheRule) {
    std::mt19937_64 azar(15);
    const char* const kPatrones[] = {"0", "0.0", "0.00", "0.000", "0.0000"};
    const int casos = std::getenv("LUMETRA_RANDOM_CASES") ? std::atoi(std::getenv("LUMETRA_RANDOM_CASES")) : 50000;
    for (int caso = 0; caso < casos; ++caso) {
        const int decimales = static_cast<int>(azar() % 5);
        const int exponente = static_cast<int>(azar() % 21) - 8;
        double valor = 0;
        switch (azar() % 4) {
            case 0:  // any value of its size
                valor = std::ldexp(static_cast<double>(azar() >> 11), -53) * std::pow(10.0, exponente);
                break;
            case 1:  // a half at the last place, as near as a double comes
                valor = (static_cast<double>(azar() % 100000) + 0.5) / std::pow(10.0, decimales);
                break;
            case 2:  // nines that carry into a new digit
                valor = std::pow(10.0, exponente) - std::pow(10.0, -decimales - static_cast<int>(azar() % 3)) / 2;
                break;
            default:  // a short decimal
                valor = static_cast<double>(azar() % 1000000) / std::pow(10.0, static_cast<int>(azar() % 7));
        }
        if (azar() % 2 == 0) valor = -valor;
        EXPECT_EQ(FormatNumber(kPatrones[decimales], valor), ReglaDeRedondeo(valor, decimales))
            << "case " << caso << ": " << kPatrones[decimales] << " of " << std::setprecision(17) << valor;
    }
}
