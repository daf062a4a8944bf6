// The number formatters, scales and date texts shared by the clamp-meter screens.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Q58Parts.h"
#include "Q58Screen.h"

namespace {

using namespace lumetra::q58;

// One FormatA row. The rows read the raw value as thousandths times ten to the exponent. For
// example, 1234 with exponent 3 is 1234, written " 1.234" with "k". With exponent -1 it is 0.1234,
// written " 123.4" with "m". 2301 with exponent 6 is 2 301 000, written " 2.301" with "M".
struct FormatACase {
    int value;
    int exponent;
    unsigned options;
    std::string text;
    std::string prefix;
};

// Without options the text keeps six characters, with a leading blank where a minus goes
// ("-0.005"). kASigns writes a plus there. kAPlainThousands writes a five-character integer with
// no prefix. kATrim drops the padding.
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
        // FormatA takes a 16-bit value, so every row stays within that range.
        const FormattedNumber n = FormatA(static_cast<std::int16_t>(c.value), c.exponent, c.options);
        EXPECT_EQ(n.overload, Overload::None) << c.value;
        EXPECT_EQ(n.text, c.text) << c.value << " e=" << c.exponent;
        EXPECT_EQ(std::string(n.prefix), c.prefix) << c.value << " e=" << c.exponent;
    }
}

// The extreme 16-bit codes are not readings: 0x7FFF is positive overload, -32767 negative
// overload, and -32768 no value with empty text. -32766 is already an ordinary value.
TEST(Q58FormatterA, OverloadCodesGiveMarksAndNoText) {
    EXPECT_EQ(FormatA(0x7FFF, 0, 0).overload, Overload::Positive);
    EXPECT_EQ(FormatA(-32767, 0, 0).overload, Overload::Negative);
    EXPECT_EQ(FormatA(-32768, 0, 0).overload, Overload::NoValue);
    EXPECT_TRUE(FormatA(-32768, 0, 0).text.empty());
    EXPECT_EQ(FormatA(-32766, 0, 0).overload, Overload::None);
}

// FormatB reads the value as hundredths times ten to the exponent (1239 with exponent 1 is 123.9,
// rounded to "124") and keeps three significant digits. Bit 1 adds a plus, 2 drops trailing zeros,
// 4 cuts at the point and 8 gives a whole value one decimal. 13 sets 1, 4 and 8.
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
        {500, -1, 13, "+500", "m"},     // below one unit: the next smaller prefix, not "+0"
        {-200, -1, 13, "-200", "m"},
        {20, -1, 13, "+20", "m"},
        {20, -2, 13, "+2", "m"},
        {5000, 2, 13, "+5", "k"},       // one unit or more keeps its prefix
    };
    for (const auto& c : cases) {
        const FormattedNumber n = FormatB(c.value, c.exponent, c.options);
        EXPECT_EQ(n.text, c.text) << c.value << " e=" << c.exponent << " options=" << c.options;
        EXPECT_EQ(std::string(n.prefix), c.prefix) << c.value << " e=" << c.exponent;
    }
    EXPECT_EQ(FormatB(0x7FFF, 0, 16).overload, Overload::Positive);
}

// The lower bound is the low value rounded down to a multiple of the chosen step, e.g. -30 to -40
// for step 20 and 2260 to 2250 for step 50. With the time flag the step for 0..100 is 60 rather
// than a decimal one.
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
    // Unlike -32000..32000 above, which still gets a halved step, 0..32000 gets no scale.
    EXPECT_FALSE(ScaleForCurve(0, 32000, false));  // the screen's code 703
}

// The full scale rounds the largest value up to the next value of a fixed series, e.g. 41 to 100,
// 150 to 400 and 1001 to 2000. The labels are full × 3/40 and full × 1/40: 2000 gives "150" and
// "50". The codes -32767 and 32767 fall back to 1000.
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

// The first argument orders the fields: 0 year first, 1 day first, 2 month first. Seconds appear
// only when given, and any other order gives an empty result.
TEST(Q58DateText, ThreeOrdersAndSeconds) {
    EXPECT_EQ(DateText(0, 2006, 1, 2, 3, 4, std::nullopt), "2006-01-02, 03:04");
    EXPECT_EQ(DateText(1, 2006, 1, 2, 3, 4, std::nullopt), "02-01-2006, 03:04");
    EXPECT_EQ(DateText(2, 2006, 1, 2, 3, 4, std::nullopt), "01-02-2006, 03:04");
    EXPECT_EQ(DateText(0, 2024, 3, 15, 10, 20, 30), "2024-03-15, 10:20:30");
    EXPECT_FALSE(DateText(3, 2006, 1, 2, 3, 4, std::nullopt));
}

// A screen over a record of zeros with the header bytes 12-17 (saved date), 22 (date format) and 24-27 (run time)
// set, drawing into its own frame.
struct HeaderScreen {
    std::array<std::uint8_t, kRecordBytes> record{};
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(lumetra::kFrameBufferBytes, 0);
    // The saved date is six bytes: year within the century, month, day, hour, minute and second.
    // The span rows show 24 read as 2024.
    HeaderScreen(std::array<int, 6> saved, int dateFormat, std::uint32_t runTime) {
        for (std::size_t i = 0; i < 6; ++i) record[12 + i] = static_cast<std::uint8_t>(saved[i]);
        record[22] = static_cast<std::uint8_t>(dateFormat);
        // The run time is stored least significant byte first: 7200 (0x1C20) gives 0x20, 0x1C, 0,
        // 0.
        for (std::size_t i = 0; i < 4; ++i) record[24 + i] = static_cast<std::uint8_t>(runTime >> (8 * i));
    }
    // Set up as the library sets up a screen before its renderer runs.
    Q58Screen screen() {
        // The spans only view record and frame, so this HeaderScreen must outlive the returned
        // screen, whose drawing lands in h.frame.
        Q58Screen s(std::span<const std::uint8_t, kRecordBytes>(record),
                    std::span<std::uint8_t, lumetra::kFrameBufferBytes>(frame.data(), frame.size()));
        s.dateFormat = record[22];
        GR_Init(s.gc);
        GR_SetFont(s.gc, &kQ58Font16);
        GR_SetTextAlign(s.gc, lumetra::kAlignLeft);
        GR_SetTextMode(s.gc, lumetra::kDrawTransparent);
        return s;
    }
};

TEST(Q58TimeTexts, DurationInHoursMinutesAndSeconds) {
    HeaderScreen h({24, 3, 15, 10, 20, 30}, 0, 0);
    const Q58Screen s = h.screen();
    EXPECT_EQ(DurationText(s, 0), "\x1FT = 0hrs 00mins 00secs");
    // 3909 seconds split as 3600 + 300 + 9. Minutes and seconds take two digits, hours as many as
    // needed.
    EXPECT_EQ(DurationText(s, 3909), "\x1FT = 1hrs 05mins 09secs");
    EXPECT_EQ(DurationText(s, 90061), "\x1FT = 25hrs 01mins 01secs");  // no day field: hours go past 24
}

// The saved date is the end, and the start lies run-time seconds before it, carried across days,
// months and years. For example, 20 seconds before 1 March 2024 00:00:10 is 29 February 23:59:50.
TEST(Q58TimeTexts, RecordingSpanReachesBackFromTheSavedDate) {
    struct Case {
        const char* name;
        std::array<int, 6> saved;
        int format;
        std::uint32_t runTime;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        {"same day", {24, 3, 15, 10, 20, 30}, 0, 7200, "2024-03-15, 08:20:30", "2024-03-15, 10:20:30"},
        {"over a leap day", {24, 3, 1, 0, 0, 10}, 0, 20, "2024-02-29, 23:59:50", "2024-03-01, 00:00:10"},
        {"over a year end, day first", {25, 1, 1, 0, 0, 0}, 1, 1, "31-12-2024, 23:59:59", "01-01-2025, 00:00:00"},
        {"month first", {6, 1, 2, 3, 4, 5}, 2, 0, "01-02-2006, 03:04:05", "01-02-2006, 03:04:05"},
    };
    for (const Case& c : cases) {
        HeaderScreen h(c.saved, c.format, c.runTime);
        const auto span = RecordingSpanTexts(h.screen());
        ASSERT_TRUE(span) << c.name;
        EXPECT_EQ(span->start, c.start) << c.name;
        EXPECT_EQ(span->end, c.end) << c.name;
    }
    const Case refused[] = {
        {"month 13", {24, 13, 1, 0, 0, 0}, 0, 0, "", ""},
        {"30 February", {24, 2, 30, 0, 0, 0}, 0, 0, "", ""},
        {"hour 24", {24, 3, 1, 24, 0, 0}, 0, 0, "", ""},
        {"unknown date format", {24, 3, 1, 0, 0, 0}, 3, 0, "", ""},
    };
    // An impossible field or a date order outside 0..2 gives no span instead of a wrapped date.
    for (const Case& c : refused) {
        HeaderScreen h(c.saved, c.format, c.runTime);
        EXPECT_FALSE(RecordingSpanTexts(h.screen())) << c.name;
    }
}

// Overload codes return an empty prefix and paint a mark, magenta for positive and cyan for the
// others, starting right of x = 108 rather than at the cursor x = 100. An ordinary value returns
// its prefix and draws black digits.
TEST(Q58GuardedFormatter, OutOfRangeValuesDrawAnOverloadMarkRightOfTheCursor) {
    constexpr std::size_t kRow = lumetra::kFrameRowBytes;
    // The palette index of every pixel of the frame (two pixels a byte, the left one in the high nibble).
    auto colours = [](const std::vector<std::uint8_t>& frame, int x1, int x2, int colour) {
        int n = 0;
        for (int y = 100; y < 116; ++y)
            for (int x = x1; x <= x2; ++x) {
                // Row y starts y × kRow bytes in; column x sits in byte x / 2.
                const std::uint8_t b = frame[static_cast<std::size_t>(y) * kRow + static_cast<std::size_t>(x / 2)];
                n += ((x & 1) ? (b & 15) : (b >> 4)) == colour;
            }
        return n;
    };
    constexpr int kCyan = 10, kMagenta = 11, kBlack = 14;
    struct Case {
        int value;
        int colour;
    };
    for (const Case c : {Case{0x7FFF, kMagenta}, Case{-32767, kCyan}, Case{-32768, kCyan}}) {
        HeaderScreen h({24, 3, 15, 10, 20, 30}, 0, 0);
        Q58Screen s = h.screen();
        EXPECT_STREQ(DrawNumberAGuarded(s, static_cast<std::int16_t>(c.value), 3, 0, 100, 100), "") << c.value;
        EXPECT_GT(colours(h.frame, 109, 160, c.colour), 10) << c.value;
        EXPECT_EQ(colours(h.frame, 90, 108, c.colour), 0) << c.value << ": drawn left of the 9-pixel step";
    }
    HeaderScreen h({24, 3, 15, 10, 20, 30}, 0, 0);
    Q58Screen s = h.screen();
    EXPECT_STREQ(DrawNumberAGuarded(s, 1234, 3, 0, 100, 100), "k");
    EXPECT_GT(colours(h.frame, 100, 160, kBlack), 10);
}

}  // namespace
