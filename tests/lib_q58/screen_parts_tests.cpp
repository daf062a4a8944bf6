// The number formatters, scales and date texts shared by the clamp-meter screens.

#include <gtest/gtest.h>

#include <string>

#include "Q58Screen.h"

namespace {

using namespace lumetra::q58;

struct FormatACase {
    int value;
    int exponent;
    unsigned options;
    std::string text;
    std::string prefix;
};

TEST(Q58FormatterA, DigitsPointBlanksSignsAndPrefix) {
    const FormatACase cases[] = {
        {1234, 0, 0, " 1.234", ""},   {1234, 1, 0, " 12.34", ""},    {1234, 2, 0, " 123.4", ""},
        {1234, 3, 0, " 1.234", "k"},  {1234, -1, 0, " 123.4", "m"},  {1234, -3, 0, " 1.234", "m"},
        {12, 2, 0, "   1.2", ""},     {-5, 0, 0, "-0.005", ""},      {5, 0, kASigns, "+0.005", ""},
        {-120, 2, 0, " -12.0", ""},  {1234, 3, kAPlainThousands, " 1234", ""}, {7, 3, kAPlainThousands, "    7", ""},
        {12, 2, kATrim, "1.2", ""},   {2301, 6, 0, " 2.301", "M"},   {2301, 9, 0, " 2.301", "G"},
        {2301, 12, 0, " 2.301", "T"}, {0, 0, 0, " 0.000", ""},
    };
    for (const auto& c : cases) {
        const FormattedNumber n = FormatA(static_cast<std::int16_t>(c.value), c.exponent, c.options);
        EXPECT_EQ(n.overload, Overload::None) << c.value;
        EXPECT_EQ(n.text, c.text) << c.value << " e=" << c.exponent;
        EXPECT_EQ(std::string(n.prefix), c.prefix) << c.value << " e=" << c.exponent;
    }
}

TEST(Q58FormatterA, OverloadCodesGiveMarksAndNoText) {
    EXPECT_EQ(FormatA(0x7FFF, 0, 0).overload, Overload::Positive);
    EXPECT_EQ(FormatA(-32767, 0, 0).overload, Overload::Negative);
    EXPECT_EQ(FormatA(-32768, 0, 0).overload, Overload::NoValue);
    EXPECT_TRUE(FormatA(-32768, 0, 0).text.empty());
    EXPECT_EQ(FormatA(-32766, 0, 0).overload, Overload::None);
}

TEST(Q58FormatterB, ThreeDigitsWithOptionBits) {
    struct Case {
        int value;
        int exponent;
        unsigned options;
        std::string text;
        std::string prefix;
    };
    const Case cases[] = {
        {750, 2, 16, "750", ""},        // three digits taken unchanged
        {4500, 2, 16 | 2, "4.5", "k"},  // 1000 or more: rounded to three digits, next exponent
        {4500, 2, 16, "4.50", "k"},
        {1234, 0, 0, "12.3", ""},       // four digits rounded to three
        {1239, 1, 0, "124", ""},
        {750, 2, 16 | 1, "+750", ""},
        {-750, 2, 16, "-750", ""},
        {120, 0, 16 | 2, "1.2", ""},
        {100, 0, 16 | 2, "1", ""},
        {123, 0, 16 | 4, "1", ""},      // cut at the point
        {50, 2, 16 | 8, "50.0", ""},    // one decimal for a value that would show none
        {5000, 1, 13, "+500", ""},      // the waveform labels' options
    };
    for (const auto& c : cases) {
        const FormattedNumber n = FormatB(c.value, c.exponent, c.options);
        EXPECT_EQ(n.text, c.text) << c.value << " e=" << c.exponent << " options=" << c.options;
        EXPECT_EQ(std::string(n.prefix), c.prefix) << c.value << " e=" << c.exponent;
    }
    EXPECT_EQ(FormatB(0x7FFF, 0, 16).overload, Overload::Positive);
}

TEST(Q58CurveScale, LeastStepThatSpansTheValues) {
    struct Case {
        int low;
        int high;
        bool time;
        int lower;
        int step;
    };
    const Case cases[] = {
        {0, 25, false, 0, 10},        {5, 31, false, 0, 20},       {2260, 2340, false, 2250, 50},
        {-30, 20, false, -40, 20},    {-901, 900, false, -1000, 1000}, {0, 0, false, 0, 10},
        {0, 100, true, 0, 60},        {0, 3000, true, 0, 1000},
        {-32000, 32000, false, -15000, 10000},  // no step fits: halved and centred on zero
    };
    for (const auto& c : cases) {
        const auto scale = ScaleForCurve(c.low, c.high, c.time);
        ASSERT_TRUE(scale) << c.low << ".." << c.high;
        EXPECT_EQ(scale->lower, c.lower) << c.low << ".." << c.high;
        EXPECT_EQ(scale->step, c.step) << c.low << ".." << c.high;
    }
    EXPECT_FALSE(ScaleForCurve(0, 32000, false));  // the screen's code 703
}

TEST(Q58SpectrumScale, AutomaticFullScaleByLargestOrder) {
    struct Case {
        int largest;
        int full;
        std::string upper;
        std::string lower;
    };
    const Case cases[] = {{0, 40, "3", "1"},       {40, 40, "3", "1"},       {41, 100, "7.5", "2.5"},
                          {150, 400, "30", "10"},  {1000, 1000, "75", "25"}, {1001, 2000, "150", "50"},
                          {2500, 3000, "225", "75"}, {4000, 4000, "300", "100"}, {6500, 7000, "525", "175"},
                          {7000, 7000, "525", "175"}, {-32767, 1000, "75", "25"}, {32767, 1000, "75", "25"}};
    for (const auto& c : cases) {
        const auto scale = AutomaticSpectrumScale(c.largest);
        ASSERT_TRUE(scale) << c.largest;
        EXPECT_EQ(scale->full, c.full) << c.largest;
        EXPECT_EQ(scale->upperLabel, c.upper) << c.largest;
        EXPECT_EQ(scale->lowerLabel, c.lower) << c.largest;
    }
    EXPECT_FALSE(AutomaticSpectrumScale(7500));  // the screen's code 405
}

TEST(Q58DateText, ThreeOrdersAndSeconds) {
    EXPECT_EQ(DateText(0, 2006, 1, 2, 3, 4, std::nullopt), "2006-01-02, 03:04");
    EXPECT_EQ(DateText(1, 2006, 1, 2, 3, 4, std::nullopt), "02-01-2006, 03:04");
    EXPECT_EQ(DateText(2, 2006, 1, 2, 3, 4, std::nullopt), "01-02-2006, 03:04");
    EXPECT_EQ(DateText(0, 2024, 3, 15, 10, 20, 30), "2024-03-15, 10:20:30");
    EXPECT_FALSE(DateText(3, 2006, 1, 2, 3, 4, std::nullopt));
}

}  // namespace
