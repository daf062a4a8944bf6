#include "AxisLabels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "NumberFormat.h"

namespace lumetra::plot {
namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr int kMostLabels = 500;
constexpr int kMostDecimals = 9;
constexpr int kMostSecondDecimals = 3;  // milliseconds

std::string LabelText(const LabelRequest& r, double v) {
    return r.dateTime ? FormatDateTime(r.dateTimeFormat, v, r.dateTimeSettings)
                      : FormatNumber(r.valueFormat, v, r.decimalSeparator);
}

// The positions of a pattern's characters outside quoted text ('...' or "..."); the quotes
// themselves are left out too.
std::vector<std::size_t> UnquotedPositions(const std::string& pattern) {
    std::vector<std::size_t> positions;
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else {
            positions.push_back(i);
        }
    }
    return positions;
}

// The position just after the last seconds specifier ("s" or "ss") outside quotes; npos when the
// pattern has none, or when it already writes milliseconds ("z").
std::size_t AfterSeconds(const std::string& pattern) {
    std::size_t after = std::string::npos;
    for (std::size_t i : UnquotedPositions(pattern)) {
        const char c = pattern[i];
        if (c == 'z' || c == 'Z') return std::string::npos;
        if (c == 's' || c == 'S') after = i + 1;
    }
    return after;
}

// Writes the labels of one step so that neighbours differ: value labels with the decimals the
// step and the first value need; date-time labels, when the step is a fraction of a second, with
// that fraction after the seconds.
class LabelWriter {
public:
    LabelWriter(const LabelRequest& r, double step, double first) : r_(r) {
        if (!r.dateTime) {
            const int decimals = std::max(DecimalsOf(step, kMostDecimals), DecimalsOf(first, kMostDecimals));
            numberPattern_ = WithDecimals(r.valueFormat, decimals);
            return;
        }
        // Date-time labels stand on multiples of the step, so the step alone tells the decimals.
        const std::size_t split = AfterSeconds(r.dateTimeFormat);
        if (split != std::string::npos) secondDecimals_ = DecimalsOf(step / kSecond, kMostSecondDecimals);
        if (secondDecimals_ > 0) {
            head_ = r.dateTimeFormat.substr(0, split);
            tail_ = r.dateTimeFormat.substr(split);
        }
    }

    std::string operator()(double v) const {
        if (!r_.dateTime) return FormatNumber(numberPattern_, v, r_.decimalSeparator);
        if (secondDecimals_ == 0) return LabelText(r_, v);
        const std::string milliseconds = FormatDateTime("zzz", v, r_.dateTimeSettings);
        return FormatDateTime(head_, v, r_.dateTimeSettings) + r_.decimalSeparator +
               milliseconds.substr(0, static_cast<std::size_t>(secondDecimals_)) +
               FormatDateTime(tail_, v, r_.dateTimeSettings);
    }

private:
    const LabelRequest& r_;
    std::string numberPattern_;
    int secondDecimals_ = 0;
    std::string head_, tail_;
};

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

int DecimalsOf(double v, int most) {
    if (!std::isfinite(v)) return 0;
    double scaled = std::fabs(v);
    for (int d = 0; d < most; ++d, scaled *= 10) {
        if (std::fabs(scaled - std::round(scaled)) <= 1e-7 * std::max(1.0, scaled)) return d;
    }
    return most;
}

std::string WithDecimals(const std::string& pattern, int decimals) {
    // The places of the number: the decimal point and the last digit placeholder, outside quotes.
    std::size_t point = std::string::npos, lastDigit = std::string::npos;
    int places = 0;
    for (std::size_t i : UnquotedPositions(pattern)) {
        const char c = pattern[i];
        if (c == '.' && point == std::string::npos) {
            point = i;
        } else if (c == '0' || c == '#') {
            lastDigit = i;
            if (point != std::string::npos) ++places;
        }
    }
    if (places >= decimals || lastDigit == std::string::npos) return pattern;
    std::string more(static_cast<std::size_t>(decimals - places), '#');
    if (point == std::string::npos) more.insert(more.begin(), '.');
    // Without decimal places the point itself is the place to follow.
    const std::size_t at = point != std::string::npos && places == 0 ? point + 1 : lastDigit + 1;
    std::string out = pattern;
    out.insert(at, more);
    return out;
}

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
    if (range == 0 && std::isfinite(r.minimum) && r.lengthPixels > 0) return {{r.minimum, LabelText(r, r.minimum)}};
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
        const LabelWriter text(r, kStep, first);
        std::vector<AxisLabel> labels;
        double widest = 0;
        for (int i = 0;; ++i) {
            double v = onMultiples ? first + i * kStep : r.minimum + i * kStep;
            if (v > r.maximum + kStep * 1e-6 || i > kMostLabels) break;
            if (std::fabs(v) < kStep * 1e-9) v = 0;
            AxisLabel label{v, text(v)};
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
