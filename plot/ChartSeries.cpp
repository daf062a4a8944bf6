#include "ChartSeries.h"

#include <algorithm>
#include <cmath>

#include "Chart.h"

namespace lumetra::plot {

ChartSeries::ChartSeries(Chart* owner, SeriesKind kind) : owner_(owner), kind_(kind) {
    marks_.font.setPointSize(7);
    recomputeExtremes();
}

void ChartSeries::changed() {
    if (owner_) owner_->invalidate();
}

void ChartSeries::setTitle(const QString& title) { assign(title_, title); }
void ChartSeries::setActive(bool active) { assign(active_, active); }
void ChartSeries::setShowInLegend(bool show) { assign(showInLegend_, show); }
void ChartSeries::setColor(const QColor& color) { assign(color_, color); }
void ChartSeries::setVerticalAxis(VerticalAxis axis) { assign(axis_, axis); }
void ChartSeries::setXIsDateTime(bool dateTime) { assign(xDateTime_, dateTime); }
void ChartSeries::setStairs(bool stairs) { assign(stairs_, stairs); }
void ChartSeries::setPenWidth(int width) { assign(penWidth_, width); }
void ChartSeries::setPointerStyle(PointerStyle style) { assign(pointerStyle_, style); }
void ChartSeries::setPointerVisible(bool visible) { assign(pointerVisible_, visible); }
void ChartSeries::setPointerBrush(const QColor& color) { assign(pointerBrush_, color); }
void ChartSeries::setPointerSize(int size) { assign(pointerSize_, std::max(0, size)); }
void ChartSeries::setBarWidthPercent(int percent) { assign(barWidthPercent_, percent); }
void ChartSeries::setShapeBrush(ShapeBrush brush) { assign(shapeBrush_, brush); }
void ChartSeries::setTransparency(int percent) { assign(transparency_, std::clamp(percent, 0, 100)); }

void ChartSeries::setMarks(const MarksLook& marks) {
    marks_ = marks;
    changed();
}

int ChartSeries::add(double x, double y, const QString& label, const QColor& color) {
    const std::size_t i = xs_.size();
    if (i > 0 && !(x >= xs_.back())) xAscending_ = false;
    xs_.push_back(x);
    ys_.push_back(y);
    if (!label.isEmpty() || !labels_.empty()) {
        labels_.resize(i);
        labels_.push_back(label);
    }
    if (color.isValid() || !colors_.empty()) {
        colors_.resize(i);
        colors_.push_back(color);
    }
    if (std::isfinite(x)) {
        minX_ = std::isnan(minX_) ? x : std::min(minX_, x);
        maxX_ = std::isnan(maxX_) ? x : std::max(maxX_, x);
    }
    if (std::isfinite(y)) {
        minY_ = std::isnan(minY_) ? y : std::min(minY_, y);
        maxY_ = std::isnan(maxY_) ? y : std::max(maxY_, y);
    }
    changed();
    return static_cast<int>(i);
}

void ChartSeries::reserve(std::size_t n) {
    xs_.reserve(n);
    ys_.reserve(n);
}

void ChartSeries::clear() {
    xs_.clear();
    ys_.clear();
    labels_.clear();
    colors_.clear();
    xAscending_ = true;
    recomputeExtremes();
    changed();
}

QString ChartSeries::label(int i) const {
    return static_cast<std::size_t>(i) < labels_.size() ? labels_[static_cast<std::size_t>(i)] : QString();
}

QColor ChartSeries::pointColor(int i) const {
    if (static_cast<std::size_t>(i) < colors_.size() && colors_[static_cast<std::size_t>(i)].isValid())
        return colors_[static_cast<std::size_t>(i)];
    return color_;
}

int ChartSeries::nearestIndex(double x) const {
    if (xs_.empty() || !std::isfinite(x)) return -1;
    auto distance = [x](double v) { return std::isfinite(v) ? std::fabs(v - x) : INFINITY; };
    if (xAscending_) {
        const auto it = std::lower_bound(xs_.begin(), xs_.end(), x);
        std::size_t i = static_cast<std::size_t>(it - xs_.begin());
        if (i == xs_.size() || (i > 0 && distance(xs_[i - 1]) <= distance(xs_[i]))) {
            --i;
            while (i > 0 && xs_[i - 1] == xs_[i]) --i;  // the first of equal x values
        }
        return static_cast<int>(i);
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < xs_.size(); ++i)
        if (distance(xs_[i]) < distance(xs_[best])) best = i;
    return static_cast<int>(best);
}

void ChartSeries::setRectangle(double x0, double y0, double x1, double y1) {
    xs_ = {x0, x1};
    ys_ = {y0, y1};
    labels_.clear();
    colors_.clear();
    xAscending_ = x1 >= x0;
    recomputeExtremes();
    changed();
}

void ChartSeries::setCorner1(double x1, double y1) {
    if (xs_.size() < 2) {
        setRectangle(x1, y1, x1, y1);
        return;
    }
    setRectangle(xs_[0], ys_[0], x1, y1);
}

void ChartSeries::recomputeExtremes() {
    minX_ = maxX_ = minY_ = maxY_ = std::nan("");
    for (std::size_t i = 0; i < xs_.size(); ++i) {
        if (std::isfinite(xs_[i])) {
            minX_ = std::isnan(minX_) ? xs_[i] : std::min(minX_, xs_[i]);
            maxX_ = std::isnan(maxX_) ? xs_[i] : std::max(maxX_, xs_[i]);
        }
        if (std::isfinite(ys_[i])) {
            minY_ = std::isnan(minY_) ? ys_[i] : std::min(minY_, ys_[i]);
            maxY_ = std::isnan(maxY_) ? ys_[i] : std::max(maxY_, ys_[i]);
        }
    }
}

}  // namespace lumetra::plot
