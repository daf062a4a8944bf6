#include "Chart.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "Decimation.h"
#include "NumberFormat.h"

namespace lumetra::plot {
namespace {

constexpr double kLogicalDpi = 96.0;

int AxisIndex(AxisSide side) { return static_cast<int>(side); }

// Fonts are laid out in logical pixels at 96 dpi, so a picture looks the same on every device.
QFont LogicalFont(const QFont& font) {
    QFont f = font;
    if (font.pointSizeF() > 0) f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * kLogicalDpi / 72.0))));
    return f;
}

// The drawn range of an axis: finite and of non-zero width.
std::pair<double, double> DrawnRange(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return {0, 1};
    if (lo > hi) std::swap(lo, hi);
    if (lo == hi) {
        const double half = lo == 0 ? 1 : std::fabs(lo) * 0.05;
        return {lo - half, hi + half};
    }
    return {lo, hi};
}

QStringList TextLines(const QString& text, bool breakAtBlanks) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (breakAtBlanks) t.replace(QLatin1Char(' '), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

double TextWidth(const QFontMetricsF& fm, const QStringList& lines) {
    double w = 0;
    for (const auto& line : lines) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

struct AxisGeometry {
    bool shown = false;
    double lo = 0, hi = 1;  // drawn range
    double p0 = 0, p1 = 1;  // pixel of lo and of hi along the axis
    bool dateTime = false;
    std::vector<AxisLabel> labels;
    QRectF band;  // line, labels and title, for the hit test
    double room = 0;  // room taken across the axis outside the plot

    double toPixel(double v) const { return p0 + (v - lo) * (p1 - p0) / (hi - lo); }
    double toValue(double p) const { return lo + (p - p0) * (hi - lo) / (p1 - p0); }
};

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

QColor WithTransparency(QColor c, int transparency) {
    c.setAlphaF(c.alphaF() * (100 - transparency) / 100.0);
    return c;
}

}  // namespace

struct Chart::Layout {
    QSizeF size;
    QRectF plot;
    QPointF depth;  // offset of the back wall in the 3-D view
    AxisGeometry axes[3];
    QRectF titleRect;
    QRectF legendRect;
    std::vector<const ChartSeries*> legendEntries;
    double legendLineHeight = 0;

    const AxisGeometry& axis(AxisSide s) const { return axes[AxisIndex(s)]; }
    AxisGeometry& axis(AxisSide s) { return axes[AxisIndex(s)]; }
    const AxisGeometry& vertical(const ChartSeries& s) const {
        return axis(s.verticalAxis() == VerticalAxis::Left ? AxisSide::Left : AxisSide::Right);
    }
};

// ---- cursor tool ----

void CursorTool::setActive(bool active) {
    active_ = active;
    owner_->cursorMoved();
}

void CursorTool::setSeries(ChartSeries* series) {
    series_ = series;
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
      layout_(std::make_unique<Layout>()) {
    legend_.font.setPointSize(7);
    look_.titleFont.setPointSize(7);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Chart::~Chart() = default;

ChartSeries* Chart::addSeries(SeriesKind kind) {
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
    if (cursor_.series_ == s) cursor_.setSeries(nullptr);
    series_.erase(series_.begin() + i);
    invalidate();
}

void Chart::clearSeries() {
    cursor_.setSeries(nullptr);
    while (!series_.empty()) series_.pop_back();
    invalidate();
}

ChartAxis& Chart::axis(AxisSide side) {
    return side == AxisSide::Left ? *left_ : side == AxisSide::Right ? *right_ : *bottom_;
}

const ChartAxis& Chart::axis(AxisSide side) const {
    return side == AxisSide::Left ? *left_ : side == AxisSide::Right ? *right_ : *bottom_;
}

LegendStyle& Chart::editLegend() {
    invalidate();
    return legend_;
}

ChartLook& Chart::editLook() {
    invalidate();
    return look_;
}

void Chart::invalidate() {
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
    double barSlot = INFINITY;  // bars get half a slot of room at both ends
    for (const auto& s : series_) {
        if (!s->isActive() || s->count() == 0) continue;
        x.add(s->minX());
        x.add(s->maxX());
        Extent& v = y[s->verticalAxis() == VerticalAxis::Left ? 0 : 1];
        v.add(s->minY());
        v.add(s->maxY());
        if (s->kind() == SeriesKind::Bar) {
            v.add(0);
            if (s->count() > 1) barSlot = std::min(barSlot, (s->maxX() - s->minX()) / (s->count() - 1));
            else barSlot = std::min(barSlot, 1.0);
        }
    }
    if (std::isfinite(barSlot) && barSlot > 0) {
        x.lo -= barSlot / 2;
        x.hi += barSlot / 2;
    }
    auto apply = [](ChartAxis& a, const Extent& e) {
        if (!a.automatic_ || e.lo > e.hi) return;  // no data: the axis keeps its range
        a.minimum_ = e.lo;
        a.maximum_ = e.hi;
    };
    apply(*bottom_, x);
    apply(*left_, y[0]);
    apply(*right_, y[1]);
}

Chart::Layout Chart::computeLayout(QSizeF size) {
    updateAutomaticRanges();
    Layout L;
    L.size = size;
    const double W = size.width(), H = size.height();
    double top = H * look_.marginTop / 100, bottom = H - H * look_.marginBottom / 100;
    double left = W * look_.marginLeft / 100, right = W - W * look_.marginRight / 100;

    if (look_.titleVisible && !look_.titleLines.isEmpty()) {
        const QFontMetricsF fm(LogicalFont(look_.titleFont));
        L.titleRect = QRectF(left, top, right - left, fm.lineSpacing() * look_.titleLines.size());
        top += L.titleRect.height() + 2;
    }

    if (legend_.visible) {
        const QFontMetricsF fm(LogicalFont(legend_.font));
        L.legendLineHeight = fm.height() + legend_.verticalSpacing + 2;
        double textWidth = 0;
        for (const auto& s : series_) {
            if (!s->showInLegend() || !s->isActive()) continue;
            L.legendEntries.push_back(s.get());
            textWidth = std::max(textWidth, fm.horizontalAdvance(s->title()));
        }
        const double w = textWidth + 26, h = L.legendLineHeight * L.legendEntries.size() + 4;
        const double x = legend_.alignment & Qt::AlignLeft ? left : right - w;
        L.legendRect = QRectF(x, std::max(top, H * legend_.topPercent / 100), w, h);
        if (legend_.alignment & Qt::AlignLeft) left += w + 6;
        else right -= w + 6;
    }

    if (look_.view3D) {
        const double d = (right - left) * look_.depthPercent / 100;
        L.depth = QPointF(d, -d * 0.5);
        top -= L.depth.y();
        right -= L.depth.x();
    }

    const bool dateTime = std::any_of(series_.begin(), series_.end(), [](const auto& s) { return s->xIsDateTime(); });
    const std::string separator = look_.decimalSeparator.toStdString();
    auto request = [&](const ChartAxis& a, double length, bool isDateTime) {
        LabelRequest r;
        std::tie(r.minimum, r.maximum) = DrawnRange(a.minimum(), a.maximum());
        r.increment = a.style().increment;
        r.dateTime = isDateTime;
        r.exactDateTime = a.style().exactDateTime;
        r.roundFirstLabel = a.style().roundFirstLabel;
        r.valueFormat = a.style().valueFormat.toStdString();
        r.dateTimeFormat = a.style().dateTimeFormat.toStdString();
        r.decimalSeparator = separator;
        r.dateTimeSettings = look_.dateTimeSettings;
        r.lengthPixels = length;
        return r;
    };

    // Bottom axis room (labels and title) before the plot height is known.
    const AxisStyle& bs = bottom_->style();
    AxisGeometry& bx = L.axis(AxisSide::Bottom);
    bx.shown = bs.visible;
    bx.dateTime = dateTime;
    std::tie(bx.lo, bx.hi) = DrawnRange(bottom_->minimum(), bottom_->maximum());
    const QFontMetricsF bottomFm(LogicalFont(bs.labelFont));
    std::vector<AxisLabel> textLabels;
    if (bx.shown && bs.labelsVisible && bs.labelStyle != LabelStyle::None) {
        int lines = 1;
        if (bs.labelStyle == LabelStyle::Text) {
            for (const auto& s : series_) {
                if (!s->isActive()) continue;
                for (int i = 0; i < s->count(); ++i) {
                    const QString text = s->label(i);
                    if (text.isEmpty() || s->x(i) < bx.lo || s->x(i) > bx.hi) continue;
                    lines = std::max<int>(lines, TextLines(text, bs.labelsMultiLine).size());
                    textLabels.push_back({s->x(i), text.toStdString()});
                }
            }
            std::sort(textLabels.begin(), textLabels.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
        }
        bx.room += bs.tickLength + 1 + lines * bottomFm.lineSpacing();
    }
    if (bx.shown && !bs.title.trimmed().isEmpty()) bx.room += QFontMetricsF(LogicalFont(bs.titleFont)).height() + 2;
    const double plotTop = top, plotBottom = bottom - bx.room;

    // Vertical axes: labels for the plot height, then their width.
    for (AxisSide side : {AxisSide::Left, AxisSide::Right}) {
        const ChartAxis& a = axis(side);
        const AxisStyle& st = a.style();
        AxisGeometry& g = L.axis(side);
        // The right axis shows only when a series hangs on it.
        const bool used = side == AxisSide::Left || std::any_of(series_.begin(), series_.end(), [](const auto& s) {
                              return s->verticalAxis() == VerticalAxis::Right;
                          });
        g.shown = st.visible && used;
        std::tie(g.lo, g.hi) = DrawnRange(a.minimum(), a.maximum());
        if (!g.shown) continue;
        const QFontMetricsF fm(LogicalFont(st.labelFont));
        double widest = st.labelsSize;
        if (st.labelsVisible && st.labelStyle == LabelStyle::Value) {
            LabelRequest r = request(a, (plotBottom - plotTop) * (st.endPercent - st.startPercent) / 100, false);
            r.extent = [&fm](const std::string&) { return fm.height(); };
            r.gap = 2;
            g.labels = ComputeAxisLabels(r);
            for (const auto& l : g.labels) widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(l.text)));
        }
        g.room = widest + st.tickLength + 3;
        if (!st.title.trimmed().isEmpty()) g.room += QFontMetricsF(LogicalFont(st.titleFont)).height() + 2;
    }
    if (L.axis(AxisSide::Left).shown) left += L.axis(AxisSide::Left).room;
    if (L.axis(AxisSide::Right).shown) right -= L.axis(AxisSide::Right).room;
    L.plot = QRectF(QPointF(left, plotTop), QPointF(std::max(left + 1, right), std::max(plotTop + 1, plotBottom)));

    // Pixel mapping of every axis.
    for (AxisSide side : {AxisSide::Left, AxisSide::Right}) {
        AxisGeometry& g = L.axis(side);
        const AxisStyle& st = axis(side).style();
        g.p1 = L.plot.top() + L.plot.height() * st.startPercent / 100;
        g.p0 = L.plot.top() + L.plot.height() * st.endPercent / 100;
        const double x = side == AxisSide::Left ? L.plot.left() - g.room : L.plot.right() + L.depth.x();
        g.band = QRectF(x, L.plot.top(), std::max(g.room, 4.0), L.plot.height());
    }
    bx.p0 = L.plot.left() + L.plot.width() * bs.startPercent / 100;
    bx.p1 = L.plot.left() + L.plot.width() * bs.endPercent / 100;
    bx.band = QRectF(L.plot.left(), L.plot.bottom(), L.plot.width(), std::max(bx.room, 4.0));

    // Bottom labels for the plot width.
    if (bx.shown && bs.labelsVisible) {
        auto extent = [&](const std::string& text) {
            return TextWidth(bottomFm, TextLines(QString::fromStdString(text), bs.labelsMultiLine));
        };
        if (bs.labelStyle == LabelStyle::Value) {
            LabelRequest r = request(*bottom_, bx.p1 - bx.p0, dateTime);
            r.extent = extent;
            r.gap = 6;
            bx.labels = ComputeAxisLabels(r);
        } else if (bs.labelStyle == LabelStyle::Text) {
            bx.labels = DropOverlappingLabels(std::move(textLabels), (bx.p1 - bx.p0) / (bx.hi - bx.lo), extent, 4);
        }
    }
    return L;
}

const Chart::Layout& Chart::widgetLayout() {
    if (!layoutValid_) {
        *layout_ = computeLayout(size());
        for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom})
            axis(side).labels_ = layout_->axis(side).labels;
        layoutValid_ = true;
    }
    return *layout_;
}

void Chart::recalcLayout() {
    layoutValid_ = false;
    cacheValid_ = false;
    widgetLayout();
}

QRect Chart::plotRect() const { return layout_->plot.toAlignedRect(); }

double Chart::valueToPixel(AxisSide side, double value) const { return layout_->axis(side).toPixel(value); }

double Chart::pixelToValue(AxisSide side, double pixel) const { return layout_->axis(side).toValue(pixel); }

std::optional<AxisSide> Chart::axisAt(const QPoint& point) const {
    for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom}) {
        const AxisGeometry& g = layout_->axis(side);
        if (g.shown && g.band.adjusted(-2, -2, 2, 2).contains(point)) return side;
    }
    return std::nullopt;
}

// ---- drawing ----

namespace {

void DrawMark(QPainter& p, const MarksLook& marks, const QString& text, QPointF anchor, const QColor& frame) {
    const QFont font = LogicalFont(marks.font);
    const QFontMetricsF fm(font);
    const QStringList lines = TextLines(text, false);
    const double w = TextWidth(fm, lines) + 4, h = fm.lineSpacing() * lines.size() + 2;
    const QRectF box(anchor.x() - w / 2, anchor.y() - marks.arrowLength - h, w, h);
    p.setPen(QPen(frame, 1));
    p.setBrush(marks.background.isValid() ? QBrush(marks.background) : QBrush(Qt::NoBrush));
    p.drawRect(box);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(box.left(), box.top() + 1 + i * fm.lineSpacing(), w, fm.lineSpacing()), Qt::AlignCenter,
                   lines[i]);
}

QString MarkText(const ChartSeries& s, int i, const QString& separator) {
    if (s.marks().style == MarkStyle::Label) return s.label(i);
    return QString::fromStdString(FormatNumber(s.marks().valueFormat.toStdString(), s.y(i), separator.toStdString()));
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

}  // namespace

void Chart::drawPicture(QPainter& p, const Layout& L) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF all(QPointF(0, 0), L.size);
    if (look_.gradient) {
        QLinearGradient g(all.topLeft(), all.bottomLeft());
        g.setColorAt(0, look_.gradientTop);
        g.setColorAt(1, look_.background);
        p.fillRect(all, g);
    } else {
        p.fillRect(all, look_.background);
    }

    if (!L.titleRect.isEmpty()) {
        const QFont font = LogicalFont(look_.titleFont);
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(look_.titleColor);
        for (int i = 0; i < look_.titleLines.size(); ++i)
            p.drawText(QRectF(L.titleRect.left(), L.titleRect.top() + i * fm.lineSpacing(), L.titleRect.width(),
                              fm.lineSpacing()),
                       look_.titleAlignment | Qt::AlignVCenter, look_.titleLines[i]);
    }

    const QRectF& plot = L.plot;
    if (look_.view3D) {  // back wall and the edges joining it to the front
        p.setPen(QPen(look_.frameColor, look_.frameWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(plot.translated(L.depth));
        p.drawLine(plot.topLeft(), plot.topLeft() + L.depth);
        p.drawLine(plot.bottomLeft(), plot.bottomLeft() + L.depth);
        p.drawLine(plot.bottomRight(), plot.bottomRight() + L.depth);
    }

    // Grid lines at the labels.
    for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom}) {
        const AxisGeometry& g = L.axis(side);
        const AxisStyle& st = axis(side).style();
        if (!g.shown || !st.gridVisible) continue;
        p.setPen(QPen(st.gridColor, 1, st.gridStyle));
        for (const auto& label : g.labels) {
            const double px = g.toPixel(label.value);
            if (side == AxisSide::Bottom) {
                if (px < plot.left() || px > plot.right()) continue;
                p.drawLine(QPointF(px, plot.top()) + L.depth, QPointF(px, plot.bottom()) + L.depth);
            } else {
                if (px < plot.top() || px > plot.bottom()) continue;
                p.drawLine(QPointF(plot.left(), px) + L.depth, QPointF(plot.right(), px) + L.depth);
            }
        }
    }

    // Series, clipped to the plot.
    p.save();
    p.setClipRect(plot.adjusted(0, 0, 1, 1).united(plot.translated(L.depth)), Qt::IntersectClip);
    const AxisGeometry& bx = L.axis(AxisSide::Bottom);
    // In the 3-D view the active bar series stand one behind the other, the first in front:
    // the back ones are drawn first.
    std::vector<const ChartSeries*> bars;
    for (const auto& s : series_)
        if (s->kind() == SeriesKind::Bar && s->isActive()) bars.push_back(s.get());
    const QPointF laneDepth = bars.empty() ? QPointF() : L.depth / static_cast<double>(bars.size());
    auto laneShift = [&](const ChartSeries* s) {
        if (!look_.view3D) return QPointF();
        const auto lane = std::find(bars.begin(), bars.end(), s) - bars.begin();
        return laneDepth * static_cast<double>(lane);
    };
    std::vector<const ChartSeries*> order;
    for (const auto& s : series_) order.push_back(s.get());
    if (look_.view3D) {
        const auto firstOther = std::stable_partition(order.begin(), order.end(),
                                                      [](const ChartSeries* s) { return s->kind() == SeriesKind::Bar; });
        std::reverse(order.begin(), firstOther);
    }
    for (const ChartSeries* sp : order) {
        const ChartSeries& s = *sp;
        if (!s.isActive() || s.count() == 0 || !s.color().isValid()) continue;
        const AxisGeometry& vy = L.vertical(s);
        const auto [i0, i1] = VisibleRange(s, bx.lo, bx.hi);
        switch (s.kind()) {
            case SeriesKind::Line: {
                const double ax = (bx.p1 - bx.p0) / (bx.hi - bx.lo), bxo = bx.p0 - bx.lo * ax;
                const double ay = (vy.p1 - vy.p0) / (vy.hi - vy.lo), byo = vy.p0 - vy.lo * ay;
                auto mapY = [ay, byo](double v) { return ay * v + byo; };
                std::vector<PixelSegment> segments;
                {
                    ColumnDecimator<decltype(mapY)> path(segments, mapY, decimation_);
                    const auto& xs = s.xValues();
                    const auto& ys = s.yValues();
                    // With ascending x the column changes only when the pixel passes the column's
                    // right edge, so most vertices cost one multiply and three comparisons.
                    const bool fast = decimation_ && s.xAscending() && ax > 0;
                    double columnEnd = -INFINITY;
                    bool open = false;
                    for (int i = i0; i < i1; ++i) {
                        const double x = xs[static_cast<std::size_t>(i)], y = ys[static_cast<std::size_t>(i)];
                        if (!std::isfinite(x) || !std::isfinite(y)) {
                            path.finish();
                            open = false;
                            continue;
                        }
                        const double pixel = ax * x + bxo;
                        if (fast && open && pixel < columnEnd) {
                            path.addToColumn(y);
                            continue;
                        }
                        const int px = ToPixel(pixel);
                        columnEnd = px + 0.5;
                        if (s.stairs() && open) path.add(px, ys[static_cast<std::size_t>(i - 1)]);
                        path.add(px, y);
                        open = true;
                    }
                }
                QVector<QLine> lines;
                lines.reserve(static_cast<int>(segments.size()));
                for (const auto& g : segments) lines.append(QLine(g.x1, g.y1, g.x2, g.y2));
                QPen pen(s.color(), s.penWidth());
                pen.setCapStyle(Qt::SquareCap);
                p.setPen(pen);
                p.drawLines(lines);
                break;
            }
            case SeriesKind::Point: {
                if (!s.pointerVisible()) break;
                for (int i = i0; i < i1; ++i) {
                    const QPointF c(bx.toPixel(s.x(i)), vy.toPixel(s.y(i)));
                    if (!std::isfinite(c.x()) || !std::isfinite(c.y())) continue;
                    const QColor brush = s.pointerBrush().isValid() ? s.pointerBrush() : s.pointColor(i);
                    DrawPointer(p, s.pointerStyle(), c, s.pointerSize(), brush);
                }
                break;
            }
            case SeriesKind::Bar: {
                const QPointF shift = laneShift(&s);
                const double slot = (bx.p1 - bx.p0) / std::max(1, i1 - i0);
                const double width = std::max(1.0, slot * s.barWidthPercent() / 100);
                const double base = vy.toPixel(std::clamp(0.0, vy.lo, vy.hi));
                for (int i = i0; i < i1; ++i) {
                    const double cx = bx.toPixel(s.x(i)), top = vy.toPixel(s.y(i));
                    if (!std::isfinite(cx) || !std::isfinite(top)) continue;
                    const QRectF bar = QRectF(QPointF(cx - width / 2, top), QPointF(cx + width / 2, base)).normalized().translated(shift);
                    const QColor fill = s.pointColor(i);
                    p.setPen(QPen(fill.darker(160), 1));
                    if (look_.view3D) {
                        p.setBrush(fill.darker(125));
                        p.drawPolygon(QPolygonF({bar.topRight(), bar.topRight() + laneDepth,
                                                 bar.bottomRight() + laneDepth, bar.bottomRight()}));
                        p.setBrush(fill.lighter(115));
                        p.drawPolygon(QPolygonF({bar.topLeft(), bar.topLeft() + laneDepth, bar.topRight() + laneDepth,
                                                 bar.topRight()}));
                    }
                    p.setBrush(fill);
                    p.drawRect(bar);
                }
                break;
            }
            case SeriesKind::Shape: {
                if (s.count() < 2) break;
                const QRectF r = QRectF(QPointF(bx.toPixel(s.x(0)), vy.toPixel(s.y(0))),
                                        QPointF(bx.toPixel(s.x(1)), vy.toPixel(s.y(1))))
                                     .normalized();
                const QColor c = WithTransparency(s.color(), s.transparency());
                const Qt::BrushStyle brush = s.shapeBrush() == ShapeBrush::Solid         ? Qt::SolidPattern
                                             : s.shapeBrush() == ShapeBrush::DiagonalCross ? Qt::DiagCrossPattern
                                                                                         : Qt::NoBrush;
                p.setPen(QPen(c, 1));
                p.setBrush(QBrush(c, brush));
                p.drawRect(r);
                break;
            }
        }
    }

    // Marks: clipped ones here, the others after the clip is lifted.
    auto drawMarks = [&](bool clipped) {
        for (const auto& sp : series_) {
            const ChartSeries& s = *sp;
            if (!s.isActive() || !s.marks().visible || s.marks().clipped != clipped) continue;
            if (s.kind() != SeriesKind::Point && s.kind() != SeriesKind::Bar) continue;
            const AxisGeometry& vy = L.vertical(s);
            const auto [i0, i1] = VisibleRange(s, bx.lo, bx.hi);
            const double lift = s.kind() == SeriesKind::Point && s.pointerVisible() ? s.pointerSize() : 0;
            for (int i = i0; i < i1; ++i) {
                const QString text = MarkText(s, i, look_.decimalSeparator);
                if (text.isEmpty()) continue;
                const QPointF anchor = QPointF(bx.toPixel(s.x(i)), vy.toPixel(s.y(i)) - lift) + laneShift(&s);
                if (!std::isfinite(anchor.x()) || !std::isfinite(anchor.y())) continue;
                DrawMark(p, s.marks(), text, anchor, s.color().isValid() ? s.color() : QColor(Qt::black));
            }
        }
    };
    drawMarks(true);
    p.restore();
    drawMarks(false);

    if (look_.frameVisible) {
        p.setPen(QPen(look_.frameColor, look_.frameWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(plot);
    }

    // Axes: line, ticks, labels, title.
    for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom}) {
        const AxisGeometry& g = L.axis(side);
        const AxisStyle& st = axis(side).style();
        if (!g.shown) continue;
        const bool bottomAxis = side == AxisSide::Bottom;
        const double edge = side == AxisSide::Left ? plot.left()
                            : side == AxisSide::Right ? plot.right() + L.depth.x()
                                                      : plot.bottom();
        const double outward = side == AxisSide::Left ? -1 : 1;
        if (st.lineVisible) {
            p.setPen(QPen(Qt::black, st.lineWidth));
            if (bottomAxis) p.drawLine(QPointF(plot.left(), edge), QPointF(plot.right(), edge));
            else p.drawLine(QPointF(edge, std::min(g.p0, g.p1)), QPointF(edge, std::max(g.p0, g.p1)));
        }
        auto tick = [&](double px, double length) {
            if (bottomAxis) p.drawLine(QPointF(px, edge), QPointF(px, edge + length));
            else p.drawLine(QPointF(edge, px), QPointF(edge + outward * length, px));
        };
        p.setPen(QPen(Qt::black, 1));
        const double from = std::min(g.p0, g.p1) - 0.5, to = std::max(g.p0, g.p1) + 0.5;
        for (std::size_t i = 0; i < g.labels.size(); ++i) {
            const double px = g.toPixel(g.labels[i].value);
            if (px < from || px > to) continue;
            tick(px, st.tickLength);
            if (st.minorTicks && i + 1 < g.labels.size()) {
                const double next = g.toPixel(g.labels[i + 1].value);
                for (int k = 1; k <= st.minorTickCount; ++k) {
                    const double m = px + (next - px) * k / (st.minorTickCount + 1);
                    if (m >= from && m <= to) tick(m, st.tickLength / 2.0);
                }
            }
        }
        const QFont labelFont = LogicalFont(st.labelFont);
        const QFontMetricsF fm(labelFont);
        p.setFont(labelFont);
        p.setPen(st.labelColor);
        for (const auto& label : g.labels) {
            const double px = g.toPixel(label.value);
            if (px < from || px > to) continue;
            const QStringList lines = TextLines(QString::fromStdString(label.text), bottomAxis && st.labelsMultiLine);
            const double w = TextWidth(fm, lines) + 2, h = fm.lineSpacing() * lines.size();
            QRectF box;
            if (bottomAxis) box = QRectF(px - w / 2, edge + st.tickLength + 1, w, h);
            else if (side == AxisSide::Left) box = QRectF(edge - st.tickLength - 2 - w, px - h / 2, w, h);
            else box = QRectF(edge + st.tickLength + 2, px - h / 2, w, h);
            const int align = (side == AxisSide::Left ? Qt::AlignRight : side == AxisSide::Right ? Qt::AlignLeft : Qt::AlignHCenter);
            p.drawText(box, align | Qt::AlignTop, lines.join(QLatin1Char('\n')));
        }
        if (!st.title.trimmed().isEmpty()) {
            const QFont titleFont = LogicalFont(st.titleFont);
            const double th = QFontMetricsF(titleFont).height();
            p.setFont(titleFont);
            p.setPen(st.titleColor);
            if (bottomAxis) {
                p.drawText(QRectF(plot.left(), g.band.top() + g.room - th - 1, plot.width(), th), Qt::AlignCenter, st.title);
            } else {
                p.save();
                const double x = side == AxisSide::Left ? g.band.left() : g.band.left() + g.room - th;
                p.translate(x + th / 2, (g.p0 + g.p1) / 2);
                p.rotate(side == AxisSide::Left ? -90 : 90);
                p.drawText(QRectF(-plot.height() / 2, -th / 2, plot.height(), th), Qt::AlignCenter, st.title);
                p.restore();
            }
        }
    }

    if (!L.legendRect.isEmpty()) {
        const QRectF r = L.legendRect;
        p.setBrush(look_.background);
        p.setPen(legend_.frameVisible ? QPen(legend_.frameColor, 1) : QPen(Qt::NoPen));
        p.drawRect(r);
        const QFont font = LogicalFont(legend_.font);
        p.setFont(font);
        for (std::size_t i = 0; i < L.legendEntries.size(); ++i) {
            const ChartSeries& s = *L.legendEntries[i];
            const double y = r.top() + 2 + i * L.legendLineHeight;
            const QRectF symbol(r.left() + 4, y + L.legendLineHeight / 2 - 4, 16, 8);
            const QColor c = s.color().isValid() ? s.color() : look_.background;
            if (s.kind() == SeriesKind::Line) {
                p.setPen(legend_.symbolPen ? QPen(c, s.penWidth()) : QPen(Qt::NoPen));
                p.drawLine(QPointF(symbol.left(), symbol.center().y()), QPointF(symbol.right(), symbol.center().y()));
            } else if (s.kind() == SeriesKind::Point) {
                DrawPointer(p, s.pointerStyle(), symbol.center(), 4, s.pointerBrush().isValid() ? s.pointerBrush() : c);
            } else {
                p.setPen(legend_.symbolPen ? QPen(c.darker(160), 1) : QPen(Qt::NoPen));
                p.setBrush(c);
                p.drawRect(symbol);
            }
            p.setPen(legend_.fontColor);
            p.drawText(QRectF(symbol.right() + 4, y, r.right() - symbol.right() - 6, L.legendLineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, s.title());
            if (legend_.dividingLines && i + 1 < L.legendEntries.size()) {
                p.setPen(QPen(legend_.frameColor, 1));
                p.drawLine(QPointF(r.left(), y + L.legendLineHeight), QPointF(r.right(), y + L.legendLineHeight));
            }
        }
    }
    p.restore();
}

void Chart::drawCursor(QPainter& p, const Layout& L) const {
    if (!cursor_.active_) return;
    const double px = L.axis(AxisSide::Bottom).toPixel(cursor_.xValue_);
    if (!std::isfinite(px) || px < L.plot.left() || px > L.plot.right()) return;
    p.save();
    p.setPen(cursor_.pen_);
    p.drawLine(QPointF(px, L.plot.top()), QPointF(px, L.plot.bottom()));
    p.restore();
}

// ---- widget ----

void Chart::paintEvent(QPaintEvent*) {
    const Layout& L = widgetLayout();
    const qreal dpr = devicePixelRatioF();
    if (!cacheValid_ || cache_.size() != size() * dpr) {
        cache_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        cache_.setDevicePixelRatio(dpr);
        QPainter cp(&cache_);
        drawPicture(cp, L);
        cacheValid_ = true;
    }
    QPainter p(this);
    p.drawImage(0, 0, cache_);
    drawCursor(p, L);
}

void Chart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutValid_ = false;
    cacheValid_ = false;
}

void Chart::mousePressEvent(QMouseEvent* event) {
    widgetLayout();
    const QPoint pos = event->position().toPoint();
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
    if (!cursor_.active_ || !cursor_.followMouse_) return;
    const double value = pixelToValue(AxisSide::Bottom, x);
    ChartSeries* s = cursor_.series_;
    if (!cursor_.snap_ || !s || s->count() == 0) {
        cursor_.xValue_ = value;
        cursorMoved();
        return;
    }
    const int index = s->nearestIndex(value);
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
    if (zoomUndo_.empty()) {
        for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom}) {
            const ChartAxis& a = axis(side);
            zoomUndo_.push_back({side, a.isAutomatic(), a.minimum(), a.maximum()});
        }
    }
    const double x0 = pixelToValue(AxisSide::Bottom, r.left()), x1 = pixelToValue(AxisSide::Bottom, r.right());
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
        a.setMinMax(z.minimum, z.maximum);
        a.setAutomatic(z.automatic);
    }
    zoomUndo_.clear();
    recalcLayout();
}

// ---- output ----

void Chart::render(QPainter& painter, const QRectF& target, QSizeF logicalSize) {
    if (logicalSize.isEmpty()) logicalSize = size();
    if (logicalSize.isEmpty() || target.isEmpty()) return;
    const Layout L = computeLayout(logicalSize);
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / logicalSize.width(), target.height() / logicalSize.height());
    painter.setClipRect(QRectF(QPointF(0, 0), logicalSize), Qt::IntersectClip);
    drawPicture(painter, L);
    drawCursor(painter, L);
    painter.restore();
}

QImage Chart::toImage(QSize logicalSize) {
    if (logicalSize.isEmpty()) logicalSize = size();
    QImage image(logicalSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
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
    const QString stem = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(stem + QStringLiteral(".svg"));
}

bool Chart::saveSvg(const QString& path) {
    QSaveFile file(svgPathFor(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray data = toSvg();
    if (file.write(data) != data.size()) return false;
    return file.commit();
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
        width = std::max(width, c->geometry().right() + 1);
        height += c->height();
    }
    return QRect(0, 0, width, height);
}

void Chart::renderStack(QPainter& painter, const QList<Chart*>& charts) {
    if (charts.isEmpty()) return;
    const int top0 = charts.front()->geometry().top();
    for (Chart* c : charts) c->render(painter, QRectF(c->geometry().translated(0, -top0)), c->size());
}

void Chart::copyStackToClipboard(const QList<Chart*>& charts) {
    const QRect bounds = stackBounds(charts);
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
    return static_cast<int>(std::ceil(QFontMetricsF(LogicalFont(font)).horizontalAdvance(text)));
}

QCursor Chart::magnifierCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 5));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
    }
    return QCursor(pixmap, 12, 12);
}

}  // namespace lumetra::plot
