/*
 * A chart widget that owns its series, its three axes, a cursor tool and a lazily computed layout.
 * widgetLayout first fits automatic ranges and then lays the chart out. paintEvent draws the
 * picture into a cached image and paints the cursor over it on every paint, so moving the cursor
 * only needs update(). invalidate drops both the layout and the cache, and changes to series,
 * look, legend and decimation go through it. Images, SVG and clipboard output compute a fresh
 * layout for the size asked for and draw through drawInto's scaling.
 */
#include "Chart.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "ChartLayout.h"
#include "ChartPainter.h"
#include "Decimation.h"

namespace lumetra::plot {

// ---- cursor tool ----

void CursorTool::setActive(bool active) {
    active_ = active;
    // Only a repaint is needed, because the cursor is not part of the cached picture.
    owner_->cursorMoved();
}

void CursorTool::setSeries(ChartSeries* series) {
    series_ = series;
    // The old index belonged to the previous series; setXValue or followMouse sets a new one.
    index_ = -1;
}

void CursorTool::setXValue(double x) {
    xValue_ = x;
    index_ = series_ ? series_->nearestIndex(x) : -1;
    owner_->cursorMoved();
}

void CursorTool::setPen(const QPen& pen) {
    pen_ = pen;
    owner_->cursorMoved();
}

// ---- chart ----

Chart::Chart(QWidget* parent)
    : QWidget(parent),
      left_(std::make_unique<ChartAxis>(this, AxisSide::Left)),
      right_(std::make_unique<ChartAxis>(this, AxisSide::Right)),
      bottom_(std::make_unique<ChartAxis>(this, AxisSide::Bottom)),
      cursor_(this),
      layout_(std::make_unique<ChartLayout>()) {
    resetLook();
    // Move events then arrive without a pressed button, which lets the cursor follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Chart::~Chart() = default;

ChartSeries* Chart::addSeries(SeriesKind kind) {
    // Series are held by unique_ptr, so the returned pointer stays valid while other series are
    // added or removed.
    series_.push_back(std::make_unique<ChartSeries>(this, kind));
    invalidate();
    return series_.back().get();
}

int Chart::indexOf(const ChartSeries* s) const {
    for (std::size_t i = 0; i < series_.size(); ++i)
        if (series_[i].get() == s) return static_cast<int>(i);
    return -1;
}

void Chart::removeSeries(ChartSeries* s) {
    const int i = indexOf(s);
    if (i < 0) return;
    // The cursor drops the series before it is destroyed, so it never holds a dangling pointer.
    if (cursor_.series_ == s) cursor_.setSeries(nullptr);
    series_.erase(series_.begin() + i);
    invalidate();
}

void Chart::clearSeries() {
    cursor_.setSeries(nullptr);
    while (!series_.empty()) series_.pop_back();
    invalidate();
}

void Chart::resetLook() {
    legend_ = LegendStyle{};
    legend_.font.setPointSize(7);
    look_ = ChartLook{};
    look_.titleFont.setPointSize(7);
}

void Chart::reset() {
    clearSeries();
    zoomUndo_.clear();
    for (ChartAxis* a : {left_.get(), right_.get(), bottom_.get()}) a->reset();
    resetLook();
    // A fresh cursor tool replaces all cursor settings, including its series and pen.
    cursor_ = CursorTool(this);
    decimation_ = true;
    invalidate();
}

ChartAxis& Chart::axis(AxisSide side) {
    return side == AxisSide::Left ? *left_ : side == AxisSide::Right ? *right_ : *bottom_;
}

const ChartAxis& Chart::axis(AxisSide side) const {
    return side == AxisSide::Left ? *left_ : side == AxisSide::Right ? *right_ : *bottom_;
}

LegendStyle& Chart::editLegend() {
    // The chart is invalidated before the reference is returned, because the caller changes the
    // legend afterwards through it.
    invalidate();
    return legend_;
}

ChartLook& Chart::editLook() {
    invalidate();
    return look_;
}

void Chart::invalidate() {
    // When both are already invalid, a repaint is already due, so nothing is requested twice.
    if (!layoutValid_ && !cacheValid_) return;
    layoutValid_ = false;
    cacheValid_ = false;
    update();
}

void Chart::setDecimation(bool on) {
    decimation_ = on;
    invalidate();
}

void Chart::cursorMoved() { update(); }

// ---- ranges and layout ----

void Chart::updateAutomaticRanges() {
    struct Extent {
        double lo = INFINITY, hi = -INFINITY;
        void add(double v) {
            if (!std::isfinite(v)) return;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    Extent x, y[2];
    // Example: a bar series with 6 points from x 0 to 10 has a slot of 2, so the bottom range
    // becomes -1 to 11; a single bar takes a slot of 1.
    double barSlot = INFINITY;  // bars get half a slot of room at both ends
    for (const auto& s : series_) {
        if (!s->isActive() || s->count() == 0) continue;
        x.add(s->minX());
        x.add(s->maxX());
        Extent& v = y[s->verticalAxis() == VerticalAxis::Left ? 0 : 1];
        v.add(s->minY());
        v.add(s->maxY());
        if (s->kind() == SeriesKind::Bar) {
            // Zero is included so that bars grow from their base.
            v.add(0);
            if (s->count() > 1) barSlot = std::min(barSlot, (s->maxX() - s->minX()) / (s->count() - 1));
            else barSlot = std::min(barSlot, 1.0);
        }
    }
    // Bars that all share one x give a slot of 0 and get no padding.
    if (std::isfinite(barSlot) && barSlot > 0) {
        x.lo -= barSlot / 2;
        x.hi += barSlot / 2;
    }
    auto apply = [](ChartAxis& a, const Extent& e) {
        // An extent that never received a finite value still has lo at +inf and hi at -inf.
        if (!a.automatic_ || e.lo > e.hi) return;  // no data: the axis keeps its range
        a.minimum_ = e.lo;
        a.maximum_ = e.hi;
    };
    apply(*bottom_, x);
    apply(*left_, y[0]);
    apply(*right_, y[1]);
}

ChartLayout Chart::computeLayout(QSizeF size) {
    updateAutomaticRanges();
    ChartLayout layout = ComputeChartLayout(*this, size);
    // An automatic axis widened for its markers reports the range it shows.
    for (AxisSide side : {AxisSide::Left, AxisSide::Right}) {
        const AxisGeometry& g = layout.axis(side);
        if (!g.padded) continue;
        axis(side).minimum_ = g.lo;
        axis(side).maximum_ = g.hi;
    }
    return layout;
}

const ChartLayout& Chart::widgetLayout() {
    if (!layoutValid_) {
        *layout_ = computeLayout(size());
        // Copying the labels lets callers read them from the axes without the layout.
        for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom})
            axis(side).labels_ = layout_->axis(side).labels;
        layoutValid_ = true;
    }
    return *layout_;
}

void Chart::recalcLayout() {
    layoutValid_ = false;
    cacheValid_ = false;
    // The layout is rebuilt at once, so pixel and value conversions are valid straight after a
    // zoom.
    widgetLayout();
}

// The conversions below read the layout from the last widgetLayout or recalcLayout, which is why
// the mouse and zoom handlers call widgetLayout first.
QRect Chart::plotRect() const { return layout_->plot.toAlignedRect(); }

double Chart::valueToPixel(AxisSide side, double value) const { return layout_->axis(side).toPixel(value); }

double Chart::pixelToValue(AxisSide side, double pixel) const { return layout_->axis(side).toValue(pixel); }

std::optional<AxisSide> Chart::axisAt(const QPoint& point) const {
    for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom}) {
        const AxisGeometry& g = layout_->axis(side);
        // The band is widened by 2 pixels on each side so that a click on its edge still counts.
        if (g.shown && g.band.adjusted(-2, -2, 2, 2).contains(point)) return side;
    }
    return std::nullopt;
}

// ---- drawing ----

void Chart::drawPicture(QPainter& painter, const ChartLayout& layout) const {
    ChartPainter(painter, *this, layout, decimation_).paintPicture();
}

void Chart::drawCursor(QPainter& painter, const ChartLayout& layout) const {
    ChartPainter(painter, *this, layout, decimation_).paintCursor();
}

// ---- widget ----

void Chart::paintEvent(QPaintEvent*) {
    const ChartLayout& L = widgetLayout();
    const qreal dpr = devicePixelRatioF();
    // The cache is also rebuilt when the size in device pixels changes, as it does when the device
    // pixel ratio changes.
    if (!cacheValid_ || cache_.size() != size() * dpr) {
        cache_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        cache_.setDevicePixelRatio(dpr);
        QPainter cp(&cache_);
        drawPicture(cp, L);
        cacheValid_ = true;
    }
    QPainter p(this);
    p.drawImage(0, 0, cache_);
    // The cursor is painted over the cached image on every paint and is never cached itself.
    drawCursor(p, L);
}

void Chart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutValid_ = false;
    // Both flags are cleared without a repaint request, so the next paint rebuilds the layout and
    // the cache.
    cacheValid_ = false;
}

void Chart::mousePressEvent(QMouseEvent* event) {
    widgetLayout();
    const QPoint pos = event->position().toPoint();
    // axisClicked is emitted before mousePressed for the same press.
    if (const auto side = axisAt(pos)) emit axisClicked(*side, event->button(), event->modifiers(), pos.x(), pos.y());
    emit mousePressed(event->button(), event->modifiers(), pos.x(), pos.y());
}

void Chart::mouseMoveEvent(QMouseEvent* event) {
    widgetLayout();
    const QPoint pos = event->position().toPoint();
    followMouse(pos.x());
    emit mouseMoved(event->modifiers(), pos.x(), pos.y());
}

void Chart::followMouse(int x) {
    // When the cursor is inactive or does not follow the mouse, it stays where it is.
    if (!cursor_.active_ || !cursor_.followMouse_) return;
    const double value = pixelToValue(AxisSide::Bottom, x);
    ChartSeries* s = cursor_.series_;
    if (!cursor_.snap_ || !s || s->count() == 0) {
        cursor_.xValue_ = value;
        cursorMoved();
        return;
    }
    const int index = s->nearestIndex(value);
    // Staying on the same point sends no signal, so cursorSnapChanged fires once per new point.
    if (index < 0 || index == cursor_.index_) return;
    cursor_.index_ = index;
    cursor_.xValue_ = s->x(index);
    cursorMoved();
    const AxisGeometry& vy = layout_->vertical(*s);
    emit cursorSnapChanged(ToPixel(valueToPixel(AxisSide::Bottom, s->x(index))), ToPixel(vy.toPixel(s->y(index))),
                           s->x(index), s->y(index), s, index);
}

void Chart::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit mouseReleased(event->button(), event->modifiers(), pos.x(), pos.y());
}

void Chart::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClicked(); }

void Chart::keyPressEvent(QKeyEvent* event) { emit keyPressed(event->key(), event->modifiers()); }

// ---- zoom ----

void Chart::zoomRect(const QRect& pixels) {
    widgetLayout();
    const QRect r = pixels.normalized();
    if (r.width() < 1 || r.height() < 1) return;
    // The ranges are saved only before the first zoom of a chain, so undoZoom goes back past all
    // of them at once.
    if (zoomUndo_.empty()) {
        for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom}) {
            const ChartAxis& a = axis(side);
            zoomUndo_.push_back({side, a.isAutomatic(), a.minimum(), a.maximum()});
        }
    }
    const double x0 = pixelToValue(AxisSide::Bottom, r.left()), x1 = pixelToValue(AxisSide::Bottom, r.right());
    // The bottom pixel row gives the low value of each vertical axis; min and max below order the
    // ends either way.
    const double l0 = pixelToValue(AxisSide::Left, r.bottom()), l1 = pixelToValue(AxisSide::Left, r.top());
    const double r0 = pixelToValue(AxisSide::Right, r.bottom()), r1 = pixelToValue(AxisSide::Right, r.top());
    bottom_->setMinMax(std::min(x0, x1), std::max(x0, x1));
    left_->setMinMax(std::min(l0, l1), std::max(l0, l1));
    right_->setMinMax(std::min(r0, r1), std::max(r0, r1));
    recalcLayout();
}

void Chart::undoZoom() {
    for (const auto& z : zoomUndo_) {
        ChartAxis& a = axis(z.side);
        // The range is set first and the saved automatic flag after it, so the flag ends as it was
        // before the first zoom.
        a.setMinMax(z.minimum, z.maximum);
        a.setAutomatic(z.automatic);
    }
    zoomUndo_.clear();
    recalcLayout();
}

// ---- output ----

ChartLayout Chart::layoutAt(QSizeF logicalSize) { return computeLayout(logicalSize); }

void Chart::render(QPainter& painter, const QRectF& target, QSizeF logicalSize, ChartLayout* drawn) {
    if (logicalSize.isEmpty()) logicalSize = size();
    if (logicalSize.isEmpty() || target.isEmpty()) return;
    // computeLayout also writes automatic and padded ranges back into the axes, so rendering at
    // another size can change them.
    const ChartLayout L = computeLayout(logicalSize);
    renderLaidOut(painter, target, logicalSize, L);
    if (drawn != nullptr) *drawn = L;
}

template <class Draw>
void Chart::drawInto(QPainter& painter, const QRectF& target, QSizeF logicalSize, Draw draw) {
    if (logicalSize.isEmpty() || target.isEmpty()) return;
    painter.save();
    painter.translate(target.topLeft());
    // Logical coordinates are scaled onto the target, so one layout serves any output resolution.
    painter.scale(target.width() / logicalSize.width(), target.height() / logicalSize.height());
    // The clip keeps drawing inside the logical area, even where it overflows.
    painter.setClipRect(QRectF(QPointF(0, 0), logicalSize), Qt::IntersectClip);
    draw();
    painter.restore();
}

void Chart::renderLaidOut(QPainter& painter, const QRectF& target, QSizeF logicalSize, const ChartLayout& layout) {
    drawInto(painter, target, logicalSize, [&] {
        drawPicture(painter, layout);
        drawCursor(painter, layout);
    });
}

void Chart::renderTextsLaidOut(QPainter& painter, const QRectF& target, QSizeF logicalSize, const ChartLayout& layout) {
    drawInto(painter, target, logicalSize, [&] { ChartPainter(painter, *this, layout, decimation_).paintTexts(); });
}

QImage Chart::toImage(QSize logicalSize) {
    if (logicalSize.isEmpty()) logicalSize = size();
    QImage image(logicalSize, QImage::Format_ARGB32_Premultiplied);
    // An opaque background covers every pixel: a white fill under it would be wasted.
    const bool opaque = look_.background.alpha() == 255 && (!look_.gradient || look_.gradientTop.alpha() == 255);
    if (!opaque) image.fill(Qt::white);
    QPainter p(&image);
    render(p, QRectF(QPointF(0, 0), logicalSize), logicalSize);
    return image;
}

QByteArray Chart::toSvg(QSize logicalSize) {
    if (logicalSize.isEmpty()) logicalSize = size();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(logicalSize);
    svg.setViewBox(QRect(QPoint(0, 0), logicalSize));
    svg.setResolution(static_cast<int>(kLogicalDpi));
    {
        QPainter p(&svg);
        render(p, QRectF(QPointF(0, 0), logicalSize), logicalSize);
    }
    return buffer.data();
}

QString Chart::svgPathFor(const QString& path) {
    const QFileInfo info(path);
    // Example: "out/plot.png" gives "out/plot.svg", "out/plot" gives "out/plot.svg", and
    // "a.tar.gz" gives "a.tar.svg".
    const QString stem = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(stem + QStringLiteral(".svg"));
}

void Chart::copyToClipboard() {
    auto* mime = new QMimeData;
    mime->setImageData(toImage());
    mime->setData(QStringLiteral("image/svg+xml"), toSvg());
    QApplication::clipboard()->setMimeData(mime);  // the clipboard takes ownership
}

QRect Chart::stackBounds(const QList<Chart*>& charts) {
    int width = 0, height = 0;
    for (const Chart* c : charts) {
        // The width is taken from the right edge, so each chart keeps its horizontal offset; the
        // height is the sum of the chart heights.
        width = std::max(width, c->geometry().right() + 1);
        height += c->height();
    }
    return QRect(0, 0, width, height);
}

void Chart::renderStack(QPainter& painter, const QList<Chart*>& charts) {
    if (charts.isEmpty()) return;
    const int top0 = charts.front()->geometry().top();
    // Each chart is drawn at its place relative to the first chart's top; the picture matches the
    // bounds when the charts sit directly under one another.
    for (Chart* c : charts) c->render(painter, QRectF(c->geometry().translated(0, -top0)), c->size());
}

void Chart::copyStackToClipboard(const QList<Chart*>& charts) {
    const QRect bounds = stackBounds(charts);
    // An empty list still yields a valid 1 by 1 image.
    QImage image(bounds.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        renderStack(p, charts);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(bounds.size());
        // The view box uses the same coordinates as renderStack, starting at 0,0.
        svg.setViewBox(bounds);
        svg.setResolution(static_cast<int>(kLogicalDpi));
        QPainter p(&svg);
        renderStack(p, charts);
    }
    auto* mime = new QMimeData;
    mime->setImageData(image);
    mime->setData(QStringLiteral("image/svg+xml"), buffer.data());
    QApplication::clipboard()->setMimeData(mime);
}

int Chart::textWidth(const QString& text, const QFont& font) {
    return static_cast<int>(std::ceil(FontMeasure(LogicalFont(font)).horizontalAdvance(text)));
}

QCursor Chart::magnifierCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The wider white strokes drawn first leave a white outline around the black ones, so the
        // cursor shows on dark and light backgrounds.
        p.setPen(QPen(Qt::white, 5));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
    }
    // The hot spot is at the lens centre.
    return QCursor(pixmap, 12, 12);
}

}  // namespace lumetra::plot
