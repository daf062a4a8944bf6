/*
 * Tests of axis labels for value and date-time axes: fixed, automatic and too-fine steps, decimal
 * separators, rounding of the first label, widening of decimal patterns, thinning of crowded
 * labels, degenerate ranges and dropping of overlapping text labels. Small helpers build a
 * LabelRequest and reduce the result to its texts, so each case compares one vector of strings.
 * Most tests run a table of cases and stream each case's name into its failure message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "AxisLabels.h"

using namespace lumetra;
using namespace lumetra::plot;

namespace {

// Keeps only the texts, in label order, so a case is checked with one vector comparison.
std::vector<std::string> Texts(const std::vector<AxisLabel>& labels) {
    std::vector<std::string> out;
    for (const auto& l : labels) out.push_back(l.text);
    return out;
}

LabelRequest Values(double lo, double hi, double increment, double length = 1000) {
    LabelRequest r;
    r.minimum = lo;
    r.maximum = hi;
    r.increment = increment;
    r.lengthPixels = length;
    return r;
}

// Builds on Values, so a date-time request shares the same range, step and length and only adds
// the date-time flag and format.
LabelRequest Times(double lo, double hi, double increment, const char* format, double length = 1000) {
    LabelRequest r = Values(lo, hi, increment, length);
    r.dateTime = true;
    r.dateTimeFormat = format;
    return r;
}

const double kDay = 46145;  // 2026-05-03
// One minute as a fraction of a day, since date-time values count days: 10 * kMinute / 60 is a
// step of ten seconds.
const double kMinute = 1.0 / 1440;

}  // namespace

TEST(AxisLabels, ValueAxes) {
    struct Case {
        const char* name;
        LabelRequest request;
        std::vector<std::string> texts;
    };
    LabelRequest fromMinimum = Values(0.3, 1.5, 0.4);
    fromMinimum.roundFirstLabel = false;
    LabelRequest comma = Values(0, 1, 0.25);
    comma.decimalSeparator = ",";
    LabelRequest decimalComma = Values(0, 0.0036, 0.0012);
    decimalComma.decimalSeparator = ",";
    LabelRequest fromFine = Values(0.0005, 2.0005, 1);
    fromFine.roundFirstLabel = false;
    // The two 0.3..1.5 cases differ only in roundFirstLabel: left on, labels sit on multiples of
    // 0.4 inside the range (0.4, 0.8, 1.2); off, they count from the minimum (0.3, 0.7, 1.1, 1.5).
    const Case cases[] = {
        {"fixed step", Values(0, 250, 50), {"0", "50", "100", "150", "200", "250"}},
        {"step of the axis scaling", Values(220, 240, 4), {"220", "224", "228", "232", "236", "240"}},
        {"negative range ends on -0", Values(-15, -0.0, 3), {"-15", "-12", "-9", "-6", "-3", "0"}},
        {"multiples inside the range", Values(0.3, 1.5, 0.4), {"0.4", "0.8", "1.2"}},
        {"labels from the minimum", fromMinimum, {"0.3", "0.7", "1.1", "1.5"}},
        {"decimal separator", comma, {"0", "0,25", "0,5", "0,75", "1"}},
        {"automatic 1-2-5 step", Values(0, 1, 0, 200), {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        {"tiny step is widened", Values(0, 1, 1e-12, 200), {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        {"step finer than the pattern", Values(0, 0.006, 0.0012),
         {"0", "0.0012", "0.0024", "0.0036", "0.0048", "0.006"}},
        {"finer step with the locale's separator", decimalComma, {"0", "0,0012", "0,0024", "0,0036"}},
        {"first label finer than the step", fromFine, {"0.0005", "1.0005", "2.0005"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Texts(ComputeAxisLabels(c.request)), c.texts) << c.name;
}

TEST(AxisLabels, PatternsWidenedToTheDecimalsNeeded) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"0.###", 2, "0.###"},  {"0.###", 4, "0.####"},   {"0", 2, "0.##"},
        {"0.", 1, "0.#"},       {"#,##0.0", 3, "#,##0.0##"}, {"0.0 'V'", 2, "0.0# 'V'"},
        {"'text'", 2, "'text'"},
    };
    // Widening adds '#' digits after the point up to the count asked, keeps the digits already
    // there ("0.0" to "0.0##" for 3), goes before a quoted suffix and leaves a pattern of quoted
    // text alone.
    for (const auto& [pattern, decimals, widened] : cases) EXPECT_EQ(WithDecimals(pattern, decimals), widened) << pattern;

    const std::tuple<double, int> decimals[] = {{0, 0}, {250, 0}, {0.0012, 4}, {0.1 + 0.2, 1}, {0.1f, 1},
                                                {-0.25, 2}, {1.0 / 3, 7}};
    // The expected counts ignore binary noise: 0.1 + 0.2 and 0.1f both count one decimal.
    for (const auto& [v, d] : decimals) EXPECT_EQ(DecimalsOf(v, 9), d) << v;
}

TEST(AxisLabels, DateTimeAxes) {
    struct Case {
        const char* name;
        LabelRequest request;
        std::vector<std::string> texts;
    };
    // The "seconds" range starts 1e-6 days past 00:10:00, so the first label is the next
    // ten-second multiple, 00:10:10; the "profile" cases show n:ss growing a fraction when the
    // step is tenths or hundredths of a second.
    const Case cases[] = {
        {"seconds", Times(kDay + 10 * kMinute + 1e-6, kDay + 10.5 * kMinute, 10 * kMinute / 60, "hh:mm:ss"),
         {"00:10:10", "00:10:20", "00:10:30"}},
        {"whole hours", Times(kDay + 7.5 / 24, kDay + 14.2 / 24, 2.0 / 24, "h'h'"), {"8h", "10h", "12h", "14h"}},
        {"days and hours", Times(kDay, kDay + 1.5, 0.25, "d/m h'h'"),
         {"3/5 0h", "3/5 6h", "3/5 12h", "3/5 18h", "4/5 0h", "4/5 6h", "4/5 12h"}},
        {"profile minutes", Times(0, 3 * kMinute, kMinute, "n:ss"), {"0:00", "1:00", "2:00", "3:00"}},
        {"profile tenths", Times(0, 0.3 * kMinute / 60, 0.1 * kMinute / 60, "n:ss"),
         {"0:00.0", "0:00.1", "0:00.2", "0:00.3"}},
        {"profile milliseconds", Times(0, 0.06 * kMinute / 60, 0.02 * kMinute / 60, "n:ss"),
         {"0:00.00", "0:00.02", "0:00.04", "0:00.06"}},
        {"fraction after the seconds, not at the end", Times(kDay, kDay + 1.0 / 86400, 0.5 / 86400, "ss 'x'"),
         {"00.0 x", "00.5 x", "01.0 x"}},
        {"days", Times(kDay, kDay + 3, 1, "d/m"), {"3/5", "4/5", "5/5", "6/5"}},
        {"automatic step", Times(kDay, kDay + 1, 0, "hh:mm", 400), {"00:00", "03:00", "06:00", "09:00", "12:00",
                                                                     "15:00", "18:00", "21:00", "00:00"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Texts(ComputeAxisLabels(c.request)), c.texts) << c.name;
}

TEST(AxisLabels, OverlappingLabelsAreThinnedOnMultiples) {
    // Thirty days of daily labels on 200 pixels: every k-th day, and the kept days stay k days apart.
    const auto labels = ComputeAxisLabels(Times(kDay, kDay + 30, 1, "d/m", 200));
    ASSERT_GE(labels.size(), 2u);
    EXPECT_LT(labels.size(), 31u);
    // k is the spacing, in days, of the first two kept labels.
    const double k = labels[1].value - labels[0].value;
    EXPECT_GT(k, 1);
    // Every kept value must be a whole multiple of k, not merely every k-th label counted from the
    // first.
    for (const auto& l : labels) EXPECT_EQ(std::fmod(l.value, k), 0) << l.text;
    // Each label fits in its room.
    EXPECT_GE(200.0 / 30 * k, 6.0 * labels.front().text.size() + 4);
}

TEST(AxisLabels, DegenerateRangesGiveFewOrNoLabels) {
    // Equal limits: one label, at their value.
    const std::vector<AxisLabel> una = ComputeAxisLabels(Values(5, 5, 1));
    ASSERT_EQ(una.size(), 1u);
    EXPECT_EQ(una[0].value, 5);
    EXPECT_EQ(una[0].text, "5");
    // Limits that are NaN or infinite, or an axis of no pixel length, give no labels at all.
    EXPECT_TRUE(ComputeAxisLabels(Values(0, NAN, 1)).empty());
    EXPECT_TRUE(ComputeAxisLabels(Values(0, INFINITY, 0)).empty());
    EXPECT_TRUE(ComputeAxisLabels(Values(0, 1, 0.1, 0)).empty());
    // A step tiny beside the range is held to at most 501 labels rather than one per step.
    EXPECT_LE(ComputeAxisLabels(Values(0, 1e300, 1)).size(), 501u);
    EXPECT_LE(ComputeAxisLabels(Values(-1e-300, 1e-300, 0)).size(), 501u);
}

TEST(AxisLabels, TextLabelsDropThoseThatOverlap) {
    std::vector<AxisLabel> labels{{0, "K-Factor A"}, {1, "THD"}, {2, "1"}, {3, "2"}, {4, "3"}};
    // At 6 pixels a character the 60-pixel "K-Factor A" collides with "THD" beside it, which is
    // dropped, while the one-character labels that follow are all kept.
    const auto kept = DropOverlappingLabels(labels, 30, [](const std::string& s) { return 6.0 * s.size(); }, 4);
    EXPECT_EQ(Texts(kept), (std::vector<std::string>{"K-Factor A", "1", "2", "3"}));
}
