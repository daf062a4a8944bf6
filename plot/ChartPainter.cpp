#include "ChartPainter.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "Chart.h"
#include "Decimation.h"
#include "NumberFormat.h"

namespace lumetra::plot {
namespace {

constexpr AxisSide kAllSides[] = {AxisSide::Left, AxisSide::Right, AxisSide::Bottom};

QPolygonF PointerShape(PointerStyle style, QPointF c, double s) {
    switch (style) {
        case PointerStyle::DownTriangle:
            return QPolygonF({QPointF(c.x() - s, c.y() - s), QPointF(c.x() + s, c.y() - s), QPointF(c.x(), c.y() + s)});
        case PointerStyle::Triangle:
            return QPolygonF({QPointF(c.x() - s, c.y() + s), QPointF(c.x() + s, c.y() + s), QPointF(c.x(), c.y() - s)});
        case PointerStyle::Diamond:
            return QPolygonF({QPointF(c.x(), c.y() - s), QPointF(c.x() + s, c.y()), QPointF(c.x(), c.y() + s),
                              QPointF(c.x() - s, c.y())});
        default:
            return QPolygonF(QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s));
    }
}

void DrawPointer(QPainter& p, PointerStyle style, QPointF c, double s, const QColor& color) {
    switch (style) {
        case PointerStyle::Cross:
            p.setPen(QPen(color, 1));
            p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
            p.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s));
            return;
        case PointerStyle::DiagonalCross:
            p.setPen(QPen(color, 1));
            p.drawLine(QPointF(c.x() - s, c.y() - s), QPointF(c.x() + s, c.y() + s));
            p.drawLine(QPointF(c.x() - s, c.y() + s), QPointF(c.x() + s, c.y() - s));
            return;
        case PointerStyle::Circle:
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(color);
            p.drawEllipse(c, s, s);
            return;
        default:
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(color);
            p.drawPolygon(PointerShape(style, c, s));
    }
}

// The box of a point's mark: above the point (clear of its pointer, `lift` pixels high), or with
// `below` under it; a mark that would leave `bounds` at its top stands below the point instead, one
// that would leave them at its foot above it. With `inside`, a mark that would leave the bounds at a
// side moves inwards, so it is never cut.
QRectF MarkBox(const MarksLook& marks, const QStringList& lines, QPointF point, double lift, const QRectF& bounds,
               bool inside, bool below) {
    const FontMeasure fm(LogicalFont(marks.font));
    const double w = TextWidth(fm, lines) + 4, h = fm.lineSpacing() * lines.size() + 2;
    const double over = point.y() - lift - marks.arrowLength - h, under = point.y() + lift + marks.arrowLength;
    double top = below ? under : over;
    if (top < bounds.top()) top = std::min(under, bounds.bottom() - h);
    if (below && top + h > bounds.bottom()) top = over;
    double left = point.x() - w / 2;
    if (inside) left = std::max(std::min(left, bounds.right() - w), bounds.left());
    return QRectF(left, std::max(top, bounds.top()), w, h);
}

void DrawMark(QPainter& p, const MarksLook& marks, const QStringList& lines, const QRectF& box, const QColor& frame) {
    const QFont font = LogicalFont(marks.font);
    const double lineSpacing = FontMeasure(font).lineSpacing();
    p.setPen(QPen(frame, 1));
    p.setBrush(marks.background.isValid() ? QBrush(marks.background) : QBrush(Qt::NoBrush));
    p.drawRect(box);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        DrawChartText(p, QRectF(box.left(), box.top() + 1 + i * lineSpacing, box.width(), lineSpacing), Qt::AlignCenter,
                      lines[i]);
}

QString MarkText(const ChartSeries& s, int i, const QString& separator) {
    if (s.marks().style == MarkStyle::Label) return s.label(i);
    return QString::fromStdString(FormatNumber(s.marks().valueFormat.toStdString(), s.y(i), separator.toStdString()));
}

QColor WithTransparency(QColor c, int transparency) {
    c.setAlphaF(c.alphaF() * (100 - transparency) / 100.0);
    return c;
}

// Index range of the points that can show between lo and hi on the x axis (one more each side).
std::pair<int, int> VisibleRange(const ChartSeries& s, double lo, double hi) {
    if (!s.xAscending()) return {0, s.count()};
    const auto& xs = s.xValues();
    const auto first = std::lower_bound(xs.begin(), xs.end(), lo) - xs.begin();
    const auto last = std::upper_bound(xs.begin(), xs.end(), hi) - xs.begin();
    return {static_cast<int>(std::max<std::ptrdiff_t>(0, first - 1)),
            static_cast<int>(std::min<std::ptrdiff_t>(s.count(), last + 1))};
}

// Switches the painter between clip rectangles, saving and restoring only when it changes.
class ClipSwitch {
public:
    explicit ClipSwitch(QPainter& p) : p_(p) {}
    ~ClipSwitch() {
        if (active_) p_.restore();
    }
    ClipSwitch(const ClipSwitch&) = delete;
    ClipSwitch& operator=(const ClipSwitch&) = delete;
    void use(const QRectF& clip) {
        if (active_ && current_ == clip) return;
        if (active_) p_.restore();
        p_.save();
        p_.setClipRect(clip, Qt::IntersectClip);
        current_ = clip;
        active_ = true;
    }

private:
    QPainter& p_;
    bool active_ = false;
    QRectF current_;
};

// Whole-pixel rectangles of one opaque colour written straight into the image a painter draws on
// 1:1, for the many short vertical and horizontal segments of long lines, where the per-call cost of
// QPainter::fillRect would outweigh the pixels. Only rectangles one pixel clear of the painter's
// rectangular clip are written, so the clip's rounding never matters; the caller draws the others.
class PixelWriter {
public:
    static std::optional<PixelWriter> For(QPainter& p) {
        QPaintDevice* device = p.device();
        if (device == nullptr || device->devType() != QInternal::Image) return std::nullopt;
        auto* image = static_cast<QImage*>(device);
        const QTransform t = p.deviceTransform();
        const bool wholePixels = t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) &&
                                 t.dy() == std::round(t.dy());
        const QImage::Format f = image->format();
        const bool format32 = f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32 ||
                              f == QImage::Format_RGB32;
        if (!wholePixels || !format32 || !image->isDetached() || image->devicePixelRatio() != 1 ||
            p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0 ||
            p.testRenderHint(QPainter::Antialiasing))
            return std::nullopt;
        const int dx = static_cast<int>(t.dx()), dy = static_cast<int>(t.dy());
        QRect inside = image->rect();
        if (p.hasClipping()) {
            if (p.clipRegion().rectCount() != 1) return std::nullopt;
            // Bounded by the image first, so that a vast clip never overflows an int.
            const QRectF c = p.clipBoundingRect().intersected(QRectF(image->rect()).translated(-dx, -dy));
            const QRect clip(QPoint(static_cast<int>(std::ceil(c.left())) + 1 + dx,
                                    static_cast<int>(std::ceil(c.top())) + 1 + dy),
                             QPoint(static_cast<int>(std::floor(c.right())) - 2 + dx,
                                    static_cast<int>(std::floor(c.bottom())) - 2 + dy));
            inside &= clip;
        }
        return PixelWriter(image, inside, dx, dy);
    }

    // False when the rectangle is not wholly inside: nothing is written then.
    bool fill(const QRect& r, QRgb color) {
        const QRect d = r.translated(dx_, dy_);
        if (!inside_.contains(d)) return false;
        for (int y = d.top(); y <= d.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(y) * stride_);
            std::fill(row + d.left(), row + d.right() + 1, color);
        }
        return true;
    }

private:
    // The image is detached: bits() neither copies it nor moves it away from the painter.
    PixelWriter(QImage* image, QRect inside, int dx, int dy)
        : bits_(image->bits()), stride_(image->bytesPerLine()), inside_(inside), dx_(dx), dy_(dy) {}
    uchar* bits_;
    qsizetype stride_;
    QRect inside_;
    int dx_, dy_;
};

}  // namespace

ChartPainter::ChartPainter(QPainter& painter, const Chart& chart, const ChartLayout& layout, bool decimation)
    : p_(painter), chart_(chart), L_(layout), decimation_(decimation), series_(SeriesOf(chart)) {
    for (const ChartSeries* s : series_)
        if (s->kind() == SeriesKind::Bar && s->isActive()) bars_.push_back(s);
    if (!bars_.empty()) laneDepth_ = L_.depth / static_cast<double>(bars_.size());
}

void ChartPainter::paintPicture() {
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing, false);
    paintBackground();
    paintTitle();
    paintBackWall();
    paintGrid();
    paintAllSeries();
    paintMarks(true);
    paintMarks(false);
    paintFrame();
    for (AxisSide side : kAllSides) paintAxis(side);
    paintEdgePointers();
    paintLegend();
    p_.restore();
}

void ChartPainter::paintTexts() {
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing, false);
    paintTitle();
    paintMarks(true);
    paintMarks(false);
    for (AxisSide side : kAllSides) {
        if (!L_.axis(side).shown) continue;
        if (chart_.axis(side).style().labelsVisible) paintAxisLabels(side);
        paintAxisTitle(side);
    }
    paintLegend();
    p_.restore();
}

void ChartPainter::paintCursor() {
    const CursorTool& cursor = chart_.cursorTool();
    if (!cursor.isActive()) return;
    const double px = L_.axis(AxisSide::Bottom).toPixel(cursor.xValue());
    if (!std::isfinite(px) || px < L_.plot.left() || px > L_.plot.right()) return;
    p_.save();
    p_.setPen(cursor.pen());
    p_.drawLine(QPointF(px, L_.plot.top()), QPointF(px, L_.plot.bottom()));
    p_.restore();
}

void ChartPainter::paintBackground() {
    const ChartLook& look = chart_.look();
    const QRectF all(QPointF(0, 0), L_.size);
    if (!look.gradient) {
        p_.fillRect(all, look.background);
        return;
    }
    QLinearGradient g(all.topLeft(), all.bottomLeft());
    g.setColorAt(0, look.gradientTop);
    g.setColorAt(1, look.background);
    p_.fillRect(all, g);
}

void ChartPainter::paintTitle() {
    const ChartLook& look = chart_.look();
    if (L_.titleRect.isEmpty()) return;
    const QFont font = LogicalFont(look.titleFont);
    const double lineSpacing = FontMeasure(font).lineSpacing();
    p_.setFont(font);
    p_.setPen(look.titleColor);
    const QRectF& r = L_.titleRect;
    for (int i = 0; i < look.titleLines.size(); ++i)
        DrawChartText(p_, QRectF(r.left(), r.top() + i * lineSpacing, r.width(), lineSpacing),
                    look.titleAlignment | Qt::AlignVCenter, look.titleLines[i]);
}

// The back wall of the 3-D view and the edges joining it to the front; with bar rows, also the
// floor they stand on and the left wall, in the same projection.
void ChartPainter::paintBackWall() {
    const ChartLook& look = chart_.look();
    if (!look.view3D) return;
    const QRectF& plot = L_.plot;
    const QPointF d = L_.depth;
    p_.setPen(QPen(look.frameColor, look.frameWidth));
    if (L_.bars3D.rows > 0) {
        p_.setBrush(look.background);
        p_.drawRect(plot.translated(d));
        p_.setBrush(look.background.darker(108));
        p_.drawPolygon(QPolygonF({plot.topLeft(), plot.topLeft() + d, plot.bottomLeft() + d, plot.bottomLeft()}));
        p_.setBrush(look.background.darker(115));
        p_.drawPolygon(
            QPolygonF({plot.bottomLeft(), plot.bottomLeft() + d, plot.bottomRight() + d, plot.bottomRight()}));
        return;
    }
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(plot.translated(d));
    p_.drawLine(plot.topLeft(), plot.topLeft() + d);
    p_.drawLine(plot.bottomLeft(), plot.bottomLeft() + d);
    p_.drawLine(plot.bottomRight(), plot.bottomRight() + d);
}

// Grid lines at the labels (laid out also where their texts are hidden).
void ChartPainter::paintGrid() {
    const QRectF& plot = L_.plot;
    for (AxisSide side : kAllSides) {
        const AxisGeometry& g = L_.axis(side);
        const AxisStyle& st = chart_.axis(side).style();
        if (!g.shown || !st.gridVisible) continue;
        p_.setPen(QPen(st.gridColor, 1, st.gridStyle));
        for (const auto& label : g.labels) {
            const double px = g.toPixel(label.value);
            if (side == AxisSide::Bottom) {
                if (px < plot.left() || px > plot.right()) continue;
                p_.drawLine(QPointF(px, plot.top()) + L_.depth, QPointF(px, plot.bottom()) + L_.depth);
            } else {
                if (px < plot.top() || px > plot.bottom()) continue;
                // Across the left wall first, then along the back wall.
                if (L_.bars3D.rows > 0) p_.drawLine(QPointF(plot.left(), px), QPointF(plot.left(), px) + L_.depth);
                p_.drawLine(QPointF(plot.left(), px) + L_.depth, QPointF(plot.right(), px) + L_.depth);
            }
        }
    }
}

// In the 3-D view the active bar series stand one behind the other, the first in front: the back
// ones are drawn first.
std::vector<const ChartSeries*> ChartPainter::drawingOrder() const {
    std::vector<const ChartSeries*> order = series_;
    if (chart_.look().view3D) {
        auto isBar = [](const ChartSeries* s) { return s->kind() == SeriesKind::Bar; };
        const auto firstOther = std::stable_partition(order.begin(), order.end(), isBar);
        std::reverse(order.begin(), firstOther);
    }
    return order;
}

QPointF ChartPainter::laneShift(const ChartSeries& s) const {
    if (!chart_.look().view3D) return {};
    const auto lane = std::find(bars_.begin(), bars_.end(), &s) - bars_.begin();
    return laneDepth_ * static_cast<double>(lane);
}

QRectF ChartPainter::seriesClip() const { return L_.plot.adjusted(0, 0, 1, 1).united(L_.plot.translated(L_.depth)); }

// Pointers and marks of points on the plot's top or bottom edge reach out over it, whole.
QRectF ChartPainter::markerClip() const {
    const QRectF clip = seriesClip();
    return QRectF(clip.left(), 0, clip.width(), L_.size.height());
}

bool ChartPainter::inPlot(QPointF point) const {
    const QRectF& plot = L_.plot;
    return point.x() >= plot.left() - 0.5 && point.x() <= plot.right() + 0.5 && point.y() >= plot.top() - 0.5 &&
           point.y() <= plot.bottom() + 0.5;  // false for NaN
}

// A pointer on the plot's left or right side moves inwards, so that the frame cuts none of it;
// on the top or bottom edge it keeps its place and reaches out over the frame.
QPointF ChartPainter::besideTheSides(QPointF centre, double size) const {
    const QRectF& plot = L_.plot;
    const double from = plot.left() + size + 1, to = plot.right() - size - 1;
    if (!(from <= to)) return centre;
    return {std::clamp(centre.x(), from, to), centre.y()};
}

void ChartPainter::paintAllSeries() {
    ClipSwitch clip(p_);
    for (const ChartSeries* s : drawingOrder()) {
        if (!s->isActive() || s->count() == 0 || !s->color().isValid()) continue;
        clip.use(s->kind() == SeriesKind::Point ? markerClip() : seriesClip());
        switch (s->kind()) {
            case SeriesKind::Line: paintLine(*s); break;
            case SeriesKind::Point: paintPointers(*s, false); break;
            case SeriesKind::Bar: paintBars(*s); break;
            case SeriesKind::Shape: paintShape(*s); break;
        }
    }
}

namespace {

// The first index from `from` on (at most `to`) whose x is not `inColumn`, for ascending x: a
// galloping search, so that a column of few points costs few comparisons.
template <typename InColumn>
std::size_t ColumnEnd(const std::vector<double>& xs, std::size_t from, std::size_t to, InColumn inColumn) {
    std::size_t known = from, probe = from, step = 1;  // [from, known) are in the column
    while (probe < to && inColumn(xs[probe])) {
        known = probe + 1;
        probe = std::min(to, probe + step);
        step *= 2;
    }
    return static_cast<std::size_t>(
        std::partition_point(xs.begin() + static_cast<std::ptrdiff_t>(known),
                             xs.begin() + static_cast<std::ptrdiff_t>(probe), inColumn) -
        xs.begin());
}

// The least and greatest y of the points [from, to), whole runs taken from the series' summary;
// false if a point's x or y is not finite. `ys` are the series' y values.
template <class Y>
bool RunExtremes(const ChartSeries& s, std::span<const Y> ys, std::size_t from, std::size_t to, double& lo,
                 double& hi) {
    constexpr std::size_t run = ChartSeries::kBlockPoints;
    const auto& xs = s.xValues();
    lo = INFINITY;
    hi = -INFINITY;
    auto point = [&](std::size_t i) {
        const double y = ys[i];
        lo = y < lo ? y : lo;
        hi = y > hi ? y : hi;
        return std::isfinite(xs[i]) && std::isfinite(y);
    };
    std::size_t i = from;
    for (; i < to && i % run != 0; ++i)
        if (!point(i)) return false;
    for (; i + run <= to; i += run) {
        const ChartSeries::Block& block = s.blocks()[i / run];
        if (!block.finite) return false;
        lo = block.lo < lo ? block.lo : lo;
        hi = block.hi > hi ? block.hi : hi;
    }
    for (; i < to; ++i)
        if (!point(i)) return false;
    return true;
}

}  // namespace

// The pixel segments of a line, one vertical segment per pixel column when decimating. With
// ascending x the points of a column are found by a search and taken in runs, so that the cost
// follows the width of the plot more than the number of points.
std::vector<PixelSegment> ChartPainter::lineSegments(const ChartSeries& s) const {
    return s.visitYValues([&](auto ys) { return lineSegments(s, ys); });
}

template <class Y>
std::vector<PixelSegment> ChartPainter::lineSegments(const ChartSeries& s, std::span<const Y> ys) const {
    const AxisGeometry& bx = L_.axis(AxisSide::Bottom);
    const AxisGeometry& vy = L_.vertical(s);
    const auto [i0, i1] = VisibleRange(s, bx.lo, bx.hi);
    const double ax = (bx.p1 - bx.p0) / (bx.hi - bx.lo), bxo = bx.p0 - bx.lo * ax;
    const double ay = (vy.p1 - vy.p0) / (vy.hi - vy.lo), byo = vy.p0 - vy.lo * ay;
    auto mapY = [ay, byo](double v) { return ay * v + byo; };
    std::vector<PixelSegment> segments;
    {
        ColumnDecimator<decltype(mapY)> path(segments, mapY, decimation_);
        const auto& xs = s.xValues();
        // With ascending x the column changes only when the pixel passes the column's right edge.
        const bool fast = decimation_ && s.xAscending() && ax > 0;
        double columnEnd = -INFINITY;
        auto inColumn = [&columnEnd, ax, bxo](double x) { return ax * x + bxo < columnEnd; };
        bool open = false;
        for (int i = i0; i < i1; ++i) {
            const double x = xs[static_cast<std::size_t>(i)], y = ys[static_cast<std::size_t>(i)];
            if (!std::isfinite(x) || !std::isfinite(y)) {
                path.finish();
                open = false;
                continue;
            }
            const double pixel = ax * x + bxo;
            if (fast && open && inColumn(x)) {
                path.addToColumn(y);
                continue;
            }
            const int px = ToPixel(pixel);
            columnEnd = px + 0.5;
            // Stairs: the last value holds until this point's x.
            if (s.stairs() && open) path.add(px, ys[static_cast<std::size_t>(i - 1)]);
            path.add(px, y);
            open = true;
            if (!fast) continue;
            // The rest of the column at once, unless a point in it is not finite (a gap).
            const std::size_t next = static_cast<std::size_t>(i) + 1;
            const std::size_t end = ColumnEnd(xs, next, static_cast<std::size_t>(i1), inColumn);
            double lo = 0, hi = 0;
            if (end > next && RunExtremes(s, ys, next, end, lo, hi)) {
                path.addRunToColumn(lo, hi, ys[end - 1]);
                i = static_cast<int>(end) - 1;
            }
        }
    }
    return segments;
}

// The vertical and horizontal segments of an opaque line of width 1 or 2 (most of a decimated
// line) are written as rectangles when the painter allows: a rectangle covers exactly the pixels
// of the stroked segment, whose square cap reaches half the pen width beyond each end. The other
// segments are stroked.
void ChartPainter::paintLine(const ChartSeries& s) {
    const std::vector<PixelSegment> segments = lineSegments(s);
    const int width = s.penWidth(), half = width / 2;
    std::optional<PixelWriter> writer;
    if (s.color().alpha() == 255 && (width == 1 || width == 2)) writer = PixelWriter::For(p_);
    const QRgb rgb = s.color().rgba();
    QVector<QLine> lines;
    lines.reserve(static_cast<int>(segments.size()));
    // A lone value is a dot a little wider than the line, so that it can be seen.
    const int dot = std::max(3, width + 2);
    for (const auto& g : segments) {
        if (g.lone) {
            p_.fillRect(QRect(g.x1 - dot / 2, g.y1 - dot / 2, dot, dot), s.color());
            continue;
        }
        if (writer && (g.x1 == g.x2) != (g.y1 == g.y2)) {
            const QRect r(std::min(g.x1, g.x2) - half, std::min(g.y1, g.y2) - half, std::abs(g.x2 - g.x1) + width,
                          std::abs(g.y2 - g.y1) + width);
            if (writer->fill(r, rgb)) continue;
        }
        lines.append(QLine(g.x1, g.y1, g.x2, g.y2));
    }
    QPen pen(s.color(), s.penWidth());
    pen.setCapStyle(Qt::SquareCap);
    p_.setPen(pen);
    p_.drawLines(lines);
}

// Points outside the axis ranges are left out; those inside are drawn whole. With `onEdgeOnly`
// only the pointers that cross the plot's top or bottom edge are drawn.
void ChartPainter::paintPointers(const ChartSeries& s, bool onEdgeOnly) {
    if (!s.pointerVisible()) return;
    const AxisGeometry& bx = L_.axis(AxisSide::Bottom);
    const AxisGeometry& vy = L_.vertical(s);
    const auto [i0, i1] = VisibleRange(s, bx.lo, bx.hi);
    const double size = s.pointerSize();
    for (int i = i0; i < i1; ++i) {
        const QPointF c(bx.toPixel(s.x(i)), vy.toPixel(s.y(i)));
        if (!inPlot(c)) continue;
        if (onEdgeOnly && c.y() - size > L_.plot.top() && c.y() + size < L_.plot.bottom()) continue;
        const QColor brush = s.pointerBrush().isValid() ? s.pointerBrush() : s.pointColor(i);
        DrawPointer(p_, s.pointerStyle(), besideTheSides(c, size), size, brush);
    }
}

// Pointers on the top or bottom edge once more, over the frame and the axis lines that would
// cross them.
void ChartPainter::paintEdgePointers() {
    p_.save();
    p_.setClipRect(markerClip(), Qt::IntersectClip);
    for (const ChartSeries* s : series_)
        if (s->kind() == SeriesKind::Point && s->isActive() && s->color().isValid()) paintPointers(*s, true);
    p_.restore();
}

std::vector<QPolygonF> ChartPainter::barOutlines(const ChartSeries& s) const {
    const AxisGeometry& bx = L_.axis(AxisSide::Bottom);
    const AxisGeometry& vy = L_.vertical(s);
    const auto [i0, i1] = VisibleRange(s, bx.lo, bx.hi);
    const QPointF shift = laneShift(s);
    const double slot = (bx.p1 - bx.p0) / std::max(1, i1 - i0);
    const bool view3D = chart_.look().view3D;
    const bool rows3D = view3D && L_.bars3D.rows > 0;
    const double width = rows3D ? BarWidth3D(slot, s.barWidthPercent(), L_.bars3D)
                                : std::max(1.0, slot * s.barWidthPercent() / 100);
    // A block takes most of its row's depth, leaving a gap before the row behind.
    const QPointF block = view3D ? (rows3D ? L_.bars3D.row * 0.6 : laneDepth_) : QPointF();
    const double base = vy.toPixel(std::clamp(0.0, vy.lo, vy.hi));
    std::vector<QPolygonF> outlines(static_cast<std::size_t>(s.count()));
    for (int i = i0; i < i1; ++i) {
        const double cx = bx.toPixel(s.x(i)), top = vy.toPixel(s.y(i));
        if (!std::isfinite(cx) || !std::isfinite(top)) continue;
        const QRectF bar =
            QRectF(QPointF(cx - width / 2, top), QPointF(cx + width / 2, base)).normalized().translated(shift);
        // Face corners first (bottom left, top left, top right, bottom right), then the block's
        // top right and bottom right corners behind.
        outlines[static_cast<std::size_t>(i)] = QPolygonF({bar.bottomLeft(), bar.topLeft(), bar.topRight(),
                                                           bar.bottomRight(), bar.topRight() + block,
                                                           bar.bottomRight() + block, bar.topLeft() + block});
    }
    return outlines;
}

std::vector<QPolygonF> ChartPainter::barsInFront(const ChartSeries& s) const {
    std::vector<QPolygonF> inFront;
    if (!chart_.look().view3D) return inFront;
    for (const ChartSeries* front : bars_) {
        if (front == &s) break;
        for (const QPolygonF& o : barOutlines(*front)) {
            if (o.isEmpty()) continue;
            // The face and the block's top and side as one outline.
            inFront.push_back(QPolygonF({o[0], o[1], o[6], o[4], o[5], o[3]}));
        }
    }
    return inFront;
}

void ChartPainter::paintBars(const ChartSeries& s) {
    const bool view3D = chart_.look().view3D;
    const std::vector<QPolygonF> outlines = barOutlines(s);
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        const QPolygonF& o = outlines[i];
        if (o.isEmpty()) continue;
        const QRectF bar(o[1], o[3]);
        const QColor fill = s.pointColor(static_cast<int>(i));
        p_.setPen(QPen(fill.darker(160), 1));
        if (view3D) {  // the side and the top of the block
            p_.setBrush(fill.darker(125));
            p_.drawPolygon(QPolygonF({o[2], o[4], o[5], o[3]}));
            p_.setBrush(fill.lighter(115));
            p_.drawPolygon(QPolygonF({o[1], o[6], o[4], o[2]}));
        }
        p_.setBrush(fill);
        p_.drawRect(bar);
    }
}

void ChartPainter::paintShape(const ChartSeries& s) {
    if (s.count() < 2) return;
    const AxisGeometry& bx = L_.axis(AxisSide::Bottom);
    const AxisGeometry& vy = L_.vertical(s);
    const QRectF r =
        QRectF(QPointF(bx.toPixel(s.x(0)), vy.toPixel(s.y(0))), QPointF(bx.toPixel(s.x(1)), vy.toPixel(s.y(1))))
            .normalized();
    const QColor c = WithTransparency(s.color(), s.transparency());
    const Qt::BrushStyle brush = s.shapeBrush() == ShapeBrush::Solid           ? Qt::SolidPattern
                                 : s.shapeBrush() == ShapeBrush::DiagonalCross ? Qt::DiagCrossPattern
                                                                               : Qt::NoBrush;
    p_.setPen(QPen(c, 1));
    p_.setBrush(QBrush(c, brush));
    p_.drawRect(r);
}

// Clipped marks show for the points inside the axis ranges, whole even on the plot's edge;
// the others show wherever their point falls. A mark keeps clear of the marks placed before it, the
// front rows' first, by a pixel, so that no frame hides another's edge, and in the 3-D view clear of
// the bars of the rows in front of its own, which would stand before it: where its place over the
// point is taken it stands under the point, and where both are taken it is left out, as crowded
// axis labels are.
void ChartPainter::paintMarks(bool clipped) {
    const AxisGeometry& bx = L_.axis(AxisSide::Bottom);
    p_.save();
    // Clipped marks stand between the plot's frame lines: the frame of a mark, one pixel wide,
    // runs through the centres of the pixels next to them.
    const QRectF& plot = L_.plot;
    // Neither kind reaches up over the chart's title.
    const double top = L_.titleRect.isEmpty() ? 0 : L_.titleRect.bottom() + 1;
    const QRectF bounds = clipped ? QRectF(plot.left() + 1.5, top, plot.width() - 2, L_.size.height() - top)
                                  : QRectF(0, top, L_.size.width(), L_.size.height() - top);
    if (clipped) p_.setClipRect(markerClip(), Qt::IntersectClip);
    struct Placed {
        const ChartSeries* series;
        QStringList lines;
        QRectF box;
    };
    std::vector<Placed> placed;
    const std::vector<const ChartSeries*> order = drawingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const ChartSeries& s = **it;
        if (!s.isActive() || !s.marks().visible || s.marks().clipped != clipped) continue;
        if (s.kind() != SeriesKind::Point && s.kind() != SeriesKind::Bar) continue;
        const AxisGeometry& vy = L_.vertical(s);
        const auto [i0, i1] = VisibleRange(s, bx.lo, bx.hi);
        const double lift = s.kind() == SeriesKind::Point && s.pointerVisible() ? s.pointerSize() : 0;
        // A row behind the front one stands shifted right and up: its marks keep between the
        // sides of that row's own plane, over their bars. Upwards the shifted point itself meets
        // the bounds, which the title and the picture set.
        const QPointF shift = laneShift(s);
        const QRectF rowBounds = clipped ? bounds.translated(shift.x(), 0) : bounds;
        const std::vector<QPolygonF> inFront = s.kind() == SeriesKind::Bar ? barsInFront(s) : std::vector<QPolygonF>();
        // The box moved up above every bar in front that it meets; nothing where that leaves the
        // bounds.
        const auto lifted = [&inFront, top = rowBounds.top()](QRectF box) -> std::optional<QRectF> {
            for (std::size_t guard = 0; guard <= inFront.size(); ++guard) {
                double to = box.top();
                const QPolygonF outline(box);
                for (const QPolygonF& bar : inFront) {
                    if (bar.boundingRect().intersects(box) && bar.intersects(outline))
                        to = std::min(to, bar.boundingRect().top() - 1 - box.height());
                }
                if (to == box.top()) return box;
                if (to < top) return std::nullopt;
                box.moveTop(to);
            }
            return std::nullopt;
        };
        const auto free = [&placed, &inFront](const QRectF& box) {
            const QRectF apart = box.adjusted(-1, -1, 1, 1);
            if (std::any_of(placed.begin(), placed.end(), [&apart](const Placed& m) { return m.box.intersects(apart); }))
                return false;
            const QPolygonF outline(box);
            return std::none_of(inFront.begin(), inFront.end(), [&box, &outline](const QPolygonF& bar) {
                return bar.boundingRect().intersects(box) && bar.intersects(outline);
            });
        };
        for (int i = i0; i < i1; ++i) {
            QPointF point(bx.toPixel(s.x(i)), vy.toPixel(s.y(i)));
            if (clipped ? !inPlot(point) : !(std::isfinite(point.x()) && std::isfinite(point.y()))) continue;
            const QString text = MarkText(s, i, chart_.look().decimalSeparator);
            if (text.isEmpty()) continue;
            // The mark stands over its pointer, wherever that moved.
            if (clipped && lift > 0) point = besideTheSides(point, lift);
            const QStringList lines = TextLines(text, false);
            std::optional<QRectF> box;
            for (const bool below : {false, true}) {
                const QRectF b = MarkBox(s.marks(), lines, point + shift, lift, rowBounds, clipped, below);
                if (free(b)) {
                    box = b;
                    break;
                }
            }
            // A bar's mark hidden by the bars in front stands above them, over its own bar, where
            // no other mark stands.
            if (!box && !inFront.empty()) {
                box = lifted(MarkBox(s.marks(), lines, point + shift, lift, rowBounds, clipped, false));
                if (box && !free(*box)) box.reset();
            }
            if (box) placed.push_back({&s, lines, *box});
        }
    }
    // Back rows first, so that the frames of the front rows' marks stand over them; each series'
    // marks in the order of its points.
    const auto rank = [&order](const ChartSeries* s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
    std::stable_sort(placed.begin(), placed.end(),
                     [&rank](const Placed& a, const Placed& b) { return rank(a.series) < rank(b.series); });
    for (const Placed& m : placed) {
        const ChartSeries& s = *m.series;
        DrawMark(p_, s.marks(), m.lines, m.box, s.color().isValid() ? s.color() : QColor(Qt::black));
    }
    p_.restore();
}

void ChartPainter::paintFrame() {
    const ChartLook& look = chart_.look();
    if (!look.frameVisible) return;
    p_.setPen(QPen(look.frameColor, look.frameWidth));
    p_.setBrush(Qt::NoBrush);
    // Under 3-D bars the front plane has only its floor and left edges: its top and right edges
    // would cut through the rows behind it.
    if (L_.bars3D.rows > 0) {
        p_.drawLine(L_.plot.topLeft(), L_.plot.bottomLeft());
        p_.drawLine(L_.plot.bottomLeft(), L_.plot.bottomRight());
        return;
    }
    p_.drawRect(L_.plot);
}

double ChartPainter::axisEdge(AxisSide side) const {
    switch (side) {
        case AxisSide::Left: return L_.plot.left();
        case AxisSide::Right: return L_.plot.right() + L_.depth.x();
        case AxisSide::Bottom: break;
    }
    return L_.plot.bottom();
}

// Line, ticks, labels and title.
void ChartPainter::paintAxis(AxisSide side) {
    const AxisGeometry& g = L_.axis(side);
    const AxisStyle& st = chart_.axis(side).style();
    if (!g.shown) return;
    if (st.lineVisible) {
        const double edge = axisEdge(side);
        p_.setPen(QPen(Qt::black, st.lineWidth));
        if (side == AxisSide::Bottom) p_.drawLine(QPointF(L_.plot.left(), edge), QPointF(L_.plot.right(), edge));
        else p_.drawLine(QPointF(edge, std::min(g.p0, g.p1)), QPointF(edge, std::max(g.p0, g.p1)));
    }
    paintTicks(side);
    if (st.labelsVisible) paintAxisLabels(side);
    paintAxisTitle(side);
}

void ChartPainter::paintTicks(AxisSide side) {
    const AxisGeometry& g = L_.axis(side);
    const AxisStyle& st = chart_.axis(side).style();
    if (st.tickLength <= 0) return;
    const double edge = axisEdge(side), outward = side == AxisSide::Left ? -1 : 1;
    auto tick = [&](double px, double length) {
        if (side == AxisSide::Bottom) p_.drawLine(QPointF(px, edge), QPointF(px, edge + length));
        else p_.drawLine(QPointF(edge, px), QPointF(edge + outward * length, px));
    };
    p_.setPen(QPen(Qt::black, 1));
    const double from = std::min(g.p0, g.p1) - 0.5, to = std::max(g.p0, g.p1) + 0.5;
    for (std::size_t i = 0; i < g.labels.size(); ++i) {
        const double px = g.toPixel(g.labels[i].value);
        if (px < from || px > to) continue;
        tick(px, st.tickLength);
        if (!st.minorTicks || i + 1 == g.labels.size()) continue;
        const double next = g.toPixel(g.labels[i + 1].value);
        for (int k = 1; k <= st.minorTickCount; ++k) {
            const double m = px + (next - px) * k / (st.minorTickCount + 1);
            if (m >= from && m <= to) tick(m, st.tickLength / 2.0);
        }
    }
}

void ChartPainter::paintAxisLabels(AxisSide side) {
    const AxisGeometry& g = L_.axis(side);
    const AxisStyle& st = chart_.axis(side).style();
    const double edge = axisEdge(side);
    const QFont labelFont = LogicalFont(st.labelFont);
    const FontMeasure fm(labelFont);
    p_.setFont(labelFont);
    p_.setPen(st.labelColor);
    const double from = std::min(g.p0, g.p1) - 0.5, to = std::max(g.p0, g.p1) + 0.5;
    const int align = side == AxisSide::Left    ? Qt::AlignRight
                      : side == AxisSide::Right ? Qt::AlignLeft
                                                : Qt::AlignHCenter;
    for (std::size_t i = 0; i < g.labels.size(); ++i) {
        const AxisLabel& label = g.labels[i];
        const double px = g.toPixel(label.value);
        if (px < from || px > to) continue;
        const QStringList lines =
            TextLines(QString::fromStdString(label.text), side == AxisSide::Bottom && st.labelsMultiLine);
        const double w = TextWidth(fm, lines) + 2, h = fm.lineSpacing() * lines.size();
        const double lower = g.staggered && i >= g.staggerFrom ? h : 0;
        QRectF box;
        if (side == AxisSide::Bottom) box = QRectF(px - w / 2, edge + st.tickLength + 1 + lower, w, h);
        else if (side == AxisSide::Left) box = QRectF(edge - st.tickLength - 2 - w, px - h / 2, w, h);
        else box = QRectF(edge + st.tickLength + 2, px - h / 2, w, h);
        DrawChartText(p_, box, align | Qt::AlignTop, lines.size() == 1 ? lines.front() : lines.join(QLatin1Char('\n')));
    }
}

void ChartPainter::paintAxisTitle(AxisSide side) {
    const AxisGeometry& g = L_.axis(side);
    const AxisStyle& st = chart_.axis(side).style();
    if (st.title.trimmed().isEmpty()) return;
    const QRectF& plot = L_.plot;
    const QFont titleFont = LogicalFont(st.titleFont);
    const double th = FontMeasure(titleFont).height();
    p_.setFont(titleFont);
    p_.setPen(st.titleColor);
    if (side == AxisSide::Bottom) {
        DrawChartText(p_, QRectF(plot.left(), g.band.top() + g.room - th - 1, plot.width(), th), Qt::AlignCenter, st.title);
        return;
    }
    // A title longer than the plot is high is written smaller, on the one or two lines the layout
    // gave it, as small as it takes to stand whole along the plot: the page that prints it tells
    // whether that size is still legible.
    const FontMeasure fm(titleFont);
    const QStringList lines = g.titleLines.isEmpty() ? QStringList{st.title} : g.titleLines;
    const double column = th + fm.lineSpacing() * static_cast<double>(lines.size() - 1);
    const double k = FittingScale(TextWidth(fm, lines), plot.height());
    p_.save();
    const double x = side == AxisSide::Left ? g.band.left() : g.band.left() + g.room - column;
    p_.translate(x + column / 2, (g.p0 + g.p1) / 2);
    p_.rotate(side == AxisSide::Left ? -90 : 90);
    p_.scale(k, k);
    DrawChartText(p_, QRectF(-plot.height() / k / 2, -column / 2, plot.height() / k, column), Qt::AlignCenter,
                lines.join(QLatin1Char('\n')));
    p_.restore();
}

void ChartPainter::paintLegend() {
    if (L_.legendRect.isEmpty()) return;
    const LegendStyle& legend = chart_.legend();
    const QRectF r = L_.legendRect;
    const double lineHeight = L_.legendLineHeight;
    p_.setBrush(chart_.look().background);
    p_.setPen(legend.frameVisible ? QPen(legend.frameColor, 1) : QPen(Qt::NoPen));
    p_.drawRect(r);
    p_.setFont(LogicalFont(legend.font));
    for (std::size_t i = 0; i < L_.legendEntries.size(); ++i) {
        const ChartSeries& s = *L_.legendEntries[i];
        const double y = r.top() + 2 + static_cast<double>(i) * lineHeight;
        const QRectF symbol(r.left() + 4, y + lineHeight / 2 - 4, 16, 8);
        paintLegendSymbol(s, symbol);
        p_.setPen(legend.fontColor);
        DrawChartText(p_, QRectF(symbol.right() + 4, y, r.right() - symbol.right() - 6, lineHeight),
                    Qt::AlignLeft | Qt::AlignVCenter, s.title());
        if (legend.dividingLines && i + 1 < L_.legendEntries.size()) {
            p_.setPen(QPen(legend.frameColor, 1));
            p_.drawLine(QPointF(r.left(), y + lineHeight), QPointF(r.right(), y + lineHeight));
        }
    }
}

void ChartPainter::paintLegendSymbol(const ChartSeries& s, const QRectF& symbol) {
    const bool pen = chart_.legend().symbolPen;
    const QColor c = s.color().isValid() ? s.color() : chart_.look().background;
    switch (s.kind()) {
        case SeriesKind::Line:
            p_.setPen(pen ? QPen(c, s.penWidth()) : QPen(Qt::NoPen));
            p_.drawLine(QPointF(symbol.left(), symbol.center().y()), QPointF(symbol.right(), symbol.center().y()));
            return;
        case SeriesKind::Point:
            DrawPointer(p_, s.pointerStyle(), symbol.center(), 4, s.pointerBrush().isValid() ? s.pointerBrush() : c);
            return;
        case SeriesKind::Bar:
        case SeriesKind::Shape:
            p_.setPen(pen ? QPen(c.darker(160), 1) : QPen(Qt::NoPen));
            p_.setBrush(c);
            p_.drawRect(symbol);
    }
}

}  // namespace lumetra::plot
