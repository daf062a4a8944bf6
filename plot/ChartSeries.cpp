#include "ChartSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "Chart.h"

namespace lumetra::plot {

namespace {

// Widens [lo, hi] (NaN when empty) by [least, most] (least > most when empty).
void Widen(double& lo, double& hi, double least, double most) {
    if (least > most) return;
    lo = std::isnan(lo) ? least : std::min(lo, least);
    hi = std::isnan(hi) ? most : std::max(hi, most);
}

// Widens [lo, hi] (NaN when empty) by the finite values of `values`.
template <class T>
void WidenByFinite(std::span<const T> values, double& lo, double& hi) {
    double least = std::numeric_limits<double>::infinity(), most = -least;
    for (const double v : values) {
        const bool finite = std::isfinite(v);
        least = finite && v < least ? v : least;
        most = finite && v > most ? v : most;
    }
    Widen(lo, hi, least, most);
}

// What x values alone tell of a series: whether they ascend, their finite extremes (least > most
// when none is finite), and for each run of ChartSeries::kBlockPoints points whether all are finite.
struct XFacts {
    bool ascending = true;
    double least = std::numeric_limits<double>::infinity(), most = -std::numeric_limits<double>::infinity();
    std::vector<char> finiteBlocks;
};

XFacts FactsOf(const std::vector<double>& xs) {
    XFacts f;
    for (std::size_t i = 1; i < xs.size() && f.ascending; ++i) f.ascending = xs[i] >= xs[i - 1];
    WidenByFinite(std::span<const double>(xs), f.least, f.most);
    constexpr std::size_t k = ChartSeries::kBlockPoints;
    f.finiteBlocks.reserve((xs.size() + k - 1) / k);
    for (std::size_t b = 0; b < xs.size(); b += k) {
        const auto run = std::span<const double>(xs).subspan(b, std::min(k, xs.size() - b));
        f.finiteBlocks.push_back(std::all_of(run.begin(), run.end(), [](double x) { return std::isfinite(x); }));
    }
    return f;
}

// The facts of a vector of x values shared by series, worked out once while it lives: the lines of
// a page take one vector after another.
const XFacts& SharedXFacts(const std::shared_ptr<const std::vector<double>>& xs) {
    thread_local std::weak_ptr<const std::vector<double>> last;
    thread_local XFacts facts;
    if (last.lock() != xs) {
        facts = FactsOf(*xs);
        last = xs;
    }
    return facts;
}

}  // namespace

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
    const auto i = static_cast<std::size_t>(count());
    ownXs().push_back(x);
    ownYs().push_back(y);
    if (!label.isEmpty() || !labels_.empty()) {
        labels_.resize(i);
        labels_.push_back(label);
    }
    if (color.isValid() || !colors_.empty()) {
        colors_.resize(i);
        colors_.push_back(color);
    }
    takeInOrder(i);
    takeInExtremes(i);
    takeInBlocks(i);
    changed();
    return static_cast<int>(i);
}

void ChartSeries::addPoints(std::span<const double> xs, std::span<const double> ys) {
    const auto from = static_cast<std::size_t>(count());
    const std::size_t n = std::min(xs.size(), ys.size());
    std::vector<double>& own = ownXs();
    own.insert(own.end(), xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<double>& ownY = ownYs();
    ownY.insert(ownY.end(), ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(n));
    if (!labels_.empty()) labels_.resize(ys_.size());
    if (!colors_.empty()) colors_.resize(ys_.size());
    takeInOrder(from);
    takeInExtremes(from);
    takeInBlocks(from);
    changed();
}

void ChartSeries::addPoints(std::vector<double>&& xs, std::vector<double>&& ys) {
    if (count() > 0) {
        addPoints(std::span<const double>(xs), std::span<const double>(ys));
        return;
    }
    const std::size_t n = std::min(xs.size(), ys.size());
    xs.resize(n);
    ys.resize(n);
    sharedXs_.reset();
    xs_ = std::move(xs);
    takeOverYs(std::move(ys));
}

void ChartSeries::addPoints(std::shared_ptr<const std::vector<double>> xs, std::vector<double>&& ys) {
    if (xs == nullptr) return;
    if (count() > 0 || ys.size() != xs->size()) {
        addPoints(std::span<const double>(*xs), std::span<const double>(ys));
        return;
    }
    xs_ = {};
    sharedXs_ = std::move(xs);
    takeOverYs(std::move(ys));
}

void ChartSeries::addPoints(std::shared_ptr<const std::vector<double>> xs, std::vector<float>&& ys) {
    if (xs == nullptr) return;
    if (count() > 0 || ys.size() != xs->size()) {
        addPoints(std::span<const double>(*xs), std::vector<double>(ys.begin(), ys.end()));
        return;
    }
    xs_ = {};
    sharedXs_ = std::move(xs);
    ys_ = {};
    floatYs_ = std::move(ys);
    ysAreFloats_ = true;
    takenOverYs();
}

// Takes over `ys` as the values of the series, which held none, for the x values it now holds.
void ChartSeries::takeOverYs(std::vector<double>&& ys) {
    floatYs_ = {};
    ysAreFloats_ = false;
    ys_ = std::move(ys);
    takenOverYs();
}

// What follows the values taken over. The x values shared with other series (the lines of a
// chart page share their times) are read once for all of them.
void ChartSeries::takenOverYs() {
    const auto n = static_cast<std::size_t>(count());
    if (!labels_.empty()) labels_.resize(n);
    if (!colors_.empty()) colors_.resize(n);
    if (sharedXs_ != nullptr) {
        const XFacts& x = SharedXFacts(sharedXs_);
        xAscending_ = xAscending_ && x.ascending;
        Widen(minX_, maxX_, x.least, x.most);
        visitYValues([&](auto ys) { WidenByFinite(ys, minY_, maxY_); });
        takeInBlocks(0, &x.finiteBlocks);
    } else {
        takeInOrder(0);
        takeInExtremes(0);
        takeInBlocks(0);
    }
    changed();
}

std::vector<double>& ChartSeries::ownXs() {
    if (sharedXs_ != nullptr) {
        xs_ = *sharedXs_;
        sharedXs_.reset();
    }
    return xs_;
}

// The y values as doubles, which the series then holds (a point that may not be a float is added).
std::vector<double>& ChartSeries::ownYs() {
    if (ysAreFloats_) {
        ys_.assign(floatYs_.begin(), floatYs_.end());
        floatYs_ = {};
        ysAreFloats_ = false;
    }
    return ys_;
}

std::vector<double> ChartSeries::yValues() const {
    return visitYValues([](auto ys) { return std::vector<double>(ys.begin(), ys.end()); });
}

void ChartSeries::reserve(std::size_t n) {
    ownXs().reserve(n);
    ownYs().reserve(n);
}

void ChartSeries::clear() {
    sharedXs_.reset();
    xs_.clear();
    ys_.clear();
    floatYs_ = {};
    ysAreFloats_ = false;
    labels_.clear();
    colors_.clear();
    xAscending_ = true;
    recomputeExtremes();
    takeInBlocks(0);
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
    const std::vector<double>& xs = xValues();
    if (xs.empty() || !std::isfinite(x)) return -1;
    auto distance = [x](double v) { return std::isfinite(v) ? std::fabs(v - x) : INFINITY; };
    if (xAscending_) {
        const auto it = std::lower_bound(xs.begin(), xs.end(), x);
        std::size_t i = static_cast<std::size_t>(it - xs.begin());
        if (i == xs.size() || (i > 0 && distance(xs[i - 1]) <= distance(xs[i]))) {
            --i;
            while (i > 0 && xs[i - 1] == xs[i]) --i;  // the first of equal x values
        }
        return static_cast<int>(i);
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < xs.size(); ++i)
        if (distance(xs[i]) < distance(xs[best])) best = i;
    return static_cast<int>(best);
}

void ChartSeries::setRectangle(double x0, double y0, double x1, double y1) {
    sharedXs_.reset();
    xs_ = {x0, x1};
    floatYs_ = {};
    ysAreFloats_ = false;
    ys_ = {y0, y1};
    labels_.clear();
    colors_.clear();
    xAscending_ = x1 >= x0;
    recomputeExtremes();
    takeInBlocks(0);
    changed();
}

void ChartSeries::setCorner1(double x1, double y1) {
    if (count() < 2) {
        setRectangle(x1, y1, x1, y1);
        return;
    }
    setRectangle(xValues()[0], y(0), x1, y1);
}

void ChartSeries::recomputeExtremes() {
    minX_ = maxX_ = minY_ = maxY_ = std::nan("");
    takeInExtremes(0);
}

// Widens the extremes by the finite values of the points from `from` on.
void ChartSeries::takeInExtremes(std::size_t from) {
    WidenByFinite(std::span(xValues()).subspan(from), minX_, maxX_);
    visitYValues([&](auto ys) { WidenByFinite(ys.subspan(from), minY_, maxY_); });
}

// Notes whether the points from `from` on keep the x values ascending.
void ChartSeries::takeInOrder(std::size_t from) {
    const std::vector<double>& xs = xValues();
    for (std::size_t i = std::max<std::size_t>(from, 1); i < xs.size() && xAscending_; ++i) {
        if (!(xs[i] >= xs[i - 1])) xAscending_ = false;
    }
}

// Sums up the runs of points from the one that holds `from` on; `finiteXBlocks`, where given,
// tells for each run whether its x values are all finite.
void ChartSeries::takeInBlocks(std::size_t from, const std::vector<char>* finiteXBlocks) {
    const std::vector<double>& xs = xValues();
    blocks_.resize(std::min(blocks_.size(), from / kBlockPoints));
    blocks_.reserve((xs.size() + kBlockPoints - 1) / kBlockPoints);
    visitYValues([&](auto ys) {
        for (std::size_t b = blocks_.size() * kBlockPoints; b < xs.size(); b += kBlockPoints) {
            Block block{ys[b], ys[b], true};
            const std::size_t end = std::min(b + kBlockPoints, xs.size());
            for (std::size_t i = b; i < end; ++i) {
                const double y = ys[i];
                block.lo = y < block.lo ? y : block.lo;
                block.hi = y > block.hi ? y : block.hi;
                block.finite = block.finite && std::isfinite(y);
            }
            if (finiteXBlocks != nullptr) {
                block.finite = block.finite && (*finiteXBlocks)[b / kBlockPoints];
            } else {
                for (std::size_t i = b; i < end; ++i) block.finite = block.finite && std::isfinite(xs[i]);
            }
            blocks_.push_back(block);
        }
    });
}

}  // namespace lumetra::plot
