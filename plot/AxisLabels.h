#pragma once
// Positions and texts of axis labels: pure arithmetic, no drawing.

#include <functional>
#include <string>
#include <vector>

#include "DateTimeFormat.h"

namespace lumetra::plot {

struct AxisLabel {
    double value = 0;
    std::string text;
};

struct LabelRequest {
    double minimum = 0;  // the drawn range: finite, minimum < maximum; equal limits get one label
    double maximum = 1;
    double increment = 0;  // the desired step; 0 = automatic
    bool dateTime = false;
    bool exactDateTime = true;   // date-time labels on whole multiples of the step
    bool roundFirstLabel = true;  // value labels on whole multiples of the step, else from the minimum
    std::string valueFormat = "0.###";
    std::string dateTimeFormat = "hh:nn:ss";
    std::string decimalSeparator = ".";
    DateTimeFormatSettings dateTimeSettings;
    double lengthPixels = 100;  // length of the axis on the picture
    // Room a label text takes along the axis, in pixels (its width on a horizontal axis, its
    // height on a vertical one).
    std::function<double(const std::string&)> extent = [](const std::string& s) { return 6.0 * s.size(); };
    double gap = 4;  // least free room between two labels
};

// The labels of an axis. Labels that would overlap are thinned out (every second, third, ...
// label is kept, on whole multiples of the thinned step). Never more than a few hundred labels.
// Each text names its value exactly: a value label gets the decimals its step and its first value
// need beyond those of the pattern, and a date-time label whose step is not a whole number of
// seconds shows the fraction of the second after its seconds (up to milliseconds).
std::vector<AxisLabel> ComputeAxisLabels(const LabelRequest& request);

// The decimal places that write v exactly, at most `most`; a difference below a ten-millionth of
// the value (the rounding of sums of steps and of single-precision data) does not count.
int DecimalsOf(double v, int most);

// The number pattern with at least `decimals` decimal places: optional places ('#') are added
// after its last one, or after its last digit with a decimal point where it has none.
std::string WithDecimals(const std::string& pattern, int decimals);

// The standard date-time steps in days, from a millisecond to a year.
const std::vector<double>& DateTimeSteps();

// A "nice" step (1, 2 or 5 times a power of ten) not smaller than `least`.
double NiceStep(double least);

// Keeps the labels in order that do not overlap the last kept one (labels from point texts).
std::vector<AxisLabel> DropOverlappingLabels(std::vector<AxisLabel> labels, double pixelsPerUnit,
                                             const std::function<double(const std::string&)>& extent,
                                             double gap);

}  // namespace lumetra::plot
