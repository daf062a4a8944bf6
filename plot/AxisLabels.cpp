#include "AxisLabels.h"

#include <algorithm>
#include <cmath>

#include "NumberFormat.h"

namespace lumetra::plot {
namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr int kMostLabels = 500;

std::string LabelText(const LabelRequest& r, double v) {
    return r.dateTime ? FormatDateTime(r.dateTimeFormat, v, r.dateTimeSettings)
                      : FormatNumber(r.valueFormat, v, r.decimalSeparator);
}

// How many labels of a typical width fit on the axis.
double LabelsThatFit(const LabelRequest& r) {
    const double widest = std::max({r.extent(LabelText(r, r.minimum)), r.extent(LabelText(r, r.maximum)),
                                    r.extent(LabelText(r, (r.minimum + r.maximum) / 2)), 1.0});
    return std::max(1.0, std::floor(r.lengthPixels / (widest + r.gap)));
}

double AutomaticStep(const LabelRequest& r) {
    const double range = r.maximum - r.minimum;
    const double least = range / LabelsThatFit(r);
    if (!r.dateTime) return NiceStep(least);
    for (double step : DateTimeSteps())
        if (step >= least) return step;
    return NiceStep(least / 365.0) * 365.0;
}

}  // namespace

const std::vector<double>& DateTimeSteps() {
    static const std::vector<double> steps = [] {
        const double ms = kSecond / 1000.0;
        const double minute = 60 * kSecond;
        const double hour = 60 * minute;
        return std::vector<double>{ms,          2 * ms,      5 * ms,      10 * ms,     20 * ms,     50 * ms,
                                   100 * ms,    200 * ms,    500 * ms,    kSecond,     2 * kSecond, 5 * kSecond,
                                   10 * kSecond, 15 * kSecond, 30 * kSecond, minute,    2 * minute,  5 * minute,
                                   10 * minute, 15 * minute, 30 * minute, hour,        2 * hour,    3 * hour,
                                   6 * hour,    12 * hour,   1.0,         2.0,         3.0,         7.0,
                                   15.0,        30.0,        60.0,        91.0,        182.0,       365.0};
    }();
    return steps;
}

double NiceStep(double least) {
    if (!(least > 0) || !std::isfinite(least)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(least)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= least * (1 - 1e-12)) return m * p;
    return 10 * p;
}

std::vector<AxisLabel> ComputeAxisLabels(const LabelRequest& r) {
    const double range = r.maximum - r.minimum;
    if (!std::isfinite(range) || !(range > 0) || !(r.lengthPixels > 0)) return {};
    double step = r.increment > 0 && std::isfinite(r.increment) ? r.increment : AutomaticStep(r);
    // A desired step far too small for the axis would make endless labels: widen it.
    if (range / step > kMostLabels) step = AutomaticStep(r);
    if (range / step > kMostLabels) step = range / kMostLabels;

    const bool onMultiples = r.dateTime ? r.exactDateTime : r.roundFirstLabel;
    const double scale = r.lengthPixels / range;
    // Thin by k: keep every k-th label, so that neighbours are at least one label apart.
    for (int k = 1;;) {
        const double kStep = step * k;
        const double first = onMultiples ? std::ceil(r.minimum / kStep - 1e-6) * kStep : r.minimum;
        std::vector<AxisLabel> labels;
        double widest = 0;
        for (int i = 0;; ++i) {
            double v = onMultiples ? first + i * kStep : r.minimum + i * kStep;
            if (v > r.maximum + kStep * 1e-6 || i > kMostLabels) break;
            if (std::fabs(v) < kStep * 1e-9) v = 0;
            AxisLabel label{v, LabelText(r, v)};
            widest = std::max(widest, r.extent(label.text));
            labels.push_back(std::move(label));
        }
        if (labels.size() <= 1 || kStep * scale >= widest + r.gap || k >= kMostLabels) return labels;
        k = std::max(k + 1, static_cast<int>(std::min<double>(std::ceil((widest + r.gap) / (step * scale)), kMostLabels)));
    }
}

std::vector<AxisLabel> DropOverlappingLabels(std::vector<AxisLabel> labels, double pixelsPerUnit,
                                             const std::function<double(const std::string&)>& extent,
                                             double gap) {
    std::vector<AxisLabel> kept;
    double lastEnd = -INFINITY;
    for (auto& label : labels) {
        const double half = extent(label.text) / 2;
        const double centre = label.value * pixelsPerUnit;
        if (centre - half < lastEnd + gap) continue;
        lastEnd = centre + half;
        kept.push_back(std::move(label));
    }
    return kept;
}

}  // namespace lumetra::plot
