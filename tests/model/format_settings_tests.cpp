// The program's format settings: the numeric month of the short date, the general float format,
// and the settings passed through the pattern formatters.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FormatSettings.h"

using namespace lumetra;

namespace {

TEST(FormatSettingsTest, ShortDateGetsANumericMonth) {
    const std::pair<const char*, const char*> casos[] = {
        {"dd-MMM-yy", "dd-MM-yy"},
        {"d/mmm/yyyy", "d/mm/yyyy"},
        {"dd MMMM yyyy", "dd MM yyyy"},         // a long month name is a name too
        {"MMM d, yyyy MMM", "MM d, yyyy MMM"},  // only the first
        {"'MMM' d-MMM-yy", "'MMM' d-MM-yy"},    // not inside a literal
        {"dd.MM.yyyy", "dd.MM.yyyy"},
        {"m/d/yy", "m/d/yy"},
        {"", ""},
    };
    for (const auto& [patron, esperado] : casos) EXPECT_EQ(FechaCortaNumerica(patron), esperado) << patron;
}

TEST(FormatSettingsTest, GeneralFloatFormat) {
    const FormatSettings porDefecto;
    const std::pair<double, const char*> casos[] = {
        {0.1, "0.1"},
        {1234.5, "1234.5"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {100, "100"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {999999999999999, "999999999999999"},
        {999999999999999.9, "1E15"},  // rounding to 15 digits adds an integer digit
        {123456789012345678.0, "1.23456789012346E17"},
        {0.00001, "0.00001"},
        {-0.000001, "-1E-6"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& [valor, esperado] : casos) EXPECT_EQ(TextoFlotante(valor, porDefecto), esperado) << valor;

    // Fewer digits and a minimum exponent width, as the statistics write them.
    EXPECT_EQ(TextoGeneral(1234567, 6, 2, "."), "1.23457E06");
    EXPECT_EQ(TextoGeneral(0.123456, 4, 1, ","), "0,1235");
}

TEST(FormatSettingsTest, DefaultsKeepTheProgramsFormats) {
    const FormatSettings f;
    const TDateTime t = *EncodeDate(2024, 3, 5) + *EncodeTime(14, 7, 9);
    EXPECT_EQ(FormatoFecha("ddddd tt", t, f), "05/03/2024 14:07:09");
    EXPECT_EQ(FormatoNumero("#,##0.0", 1234.54, f), "1,234.5");
}

TEST(FormatSettingsTest, CommaLocaleThroughTheFormatters) {
    FormatSettings f;
    f.decimalSeparator = ",";
    f.thousandsSeparator = ".";
    f.dateTime.dateSeparator = '.';
    f.dateTime.shortDateFormat = FechaCortaNumerica("dd.MMM.yyyy");
    f.dateTime.longTimeFormat = "hh:nn:ss";
    const TDateTime t = *EncodeDate(2024, 3, 5) + *EncodeTime(14, 7, 9);
    EXPECT_EQ(FormatoFecha("ddddd tt", t, f), "05.03.2024 14:07:09");
    EXPECT_EQ(FormatoFecha("c", t, f), "05.03.2024 14:07:09");
    EXPECT_EQ(FormatoFecha("dd/mm/yyyy", t, f), "05.03.2024");  // '/' is the date separator
    EXPECT_EQ(FormatoNumero("#,##0.0", 1234567.54, f), "1.234.567,5");
    EXPECT_EQ(FormatoNumero("0.###", -0.25, f), "-0,25");
    EXPECT_EQ(TextoFlotante(1234.5, f), "1234,5");
    EXPECT_EQ(TextoFlotante(1.5e-7, f), "1,5E-7");
}

}  // namespace
