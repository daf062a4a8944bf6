/*
 * Holds one axis's range and look for its chart and calls the chart's invalidate on each change,
 * so the picture is drawn again; reset gives back the state of a new axis.
 */
#include "ChartAxis.h"

#include <cmath>

#include "Chart.h"

namespace lumetra::plot {

ChartAxis::ChartAxis(Chart* owner, AxisSide side) : owner_(owner), side_(side) { reset(); }

void ChartAxis::reset() {
    automatic_ = true;
    minimum_ = 0;
    maximum_ = 1;
    style_ = AxisStyle{};
    style_.labelFont.setPointSize(7);
    style_.titleFont.setPointSize(7);
    labels_.clear();
}

void ChartAxis::setAutomatic(bool automatic) {
    if (automatic_ == automatic) return;
    automatic_ = automatic;
    owner_->invalidate();
}

void ChartAxis::setMinMax(double minimum, double maximum) {
    // A NaN or infinite limit leaves the range and the automatic flag as they were.
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) return;
    automatic_ = false;
    minimum_ = minimum;
    maximum_ = maximum;
    owner_->invalidate();
}

AxisStyle& ChartAxis::editStyle() {
    // Invalidates before handing out the style, since edits made through the returned reference
    // are not seen here.
    owner_->invalidate();
    return style_;
}

}  // namespace lumetra::plot
