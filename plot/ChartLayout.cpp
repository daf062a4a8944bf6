#include "ChartLayout.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "Chart.h"

namespace lumetra::plot {
namespace {

// Widths of axis label texts, kept between layouts: an axis with a small step measures hundreds
// of labels, the same ones at every repaint. Keyed by everything the width depends on; where a
// memo in use keeps the font's measures, taken from those.
class LabelWidths {
public:
    LabelWidths(const FontMeasure& fm, const QFont& font, bool multiLine) : fm_(fm), font_(font), multiLine_(multiLine) {}

    double operator()(const std::string& text) const {
        if (FontMeasure::kept()) return measure(text);
        static thread_local std::unordered_map<std::string, double> cache;
        std::string key = prefix() + text;
        if (const auto it = cache.find(key); it != cache.end()) return it->second;
        if (cache.size() >= kMostEntries) cache.clear();
        const double width = measure(text);
        cache.emplace(std::move(key), width);
        return width;
    }

private:
    double measure(const std::string& text) const { return TextWidth(fm_, TextLines(QString::fromStdString(text), multiLine_)); }
    const std::string& prefix() const {
        if (prefix_.empty()) {
            const QFontMetricsF metrics(font_);
            prefix_ = QStringLiteral("%1|%2|%3|%4|")
                          .arg(font_.key(), QString::number(metrics.height()), QString::number(metrics.averageCharWidth()),
                               QString::number(multiLine_))
                          .toStdString();
        }
        return prefix_;
    }

    static constexpr std::size_t kMostEntries = 20000;
    const FontMeasure& fm_;
    const QFont& font_;
    bool multiLine_;
    mutable std::string prefix_;
};

// Limits beyond this are held here, so that range widths and pixel scales stay finite.
constexpr double kFarthestValue = 1e300;
// A range narrower than this is taken as of zero width: pixel scales could overflow.
constexpr double kNarrowestRange = 1e-290;

// The part of the plot length an axis spans, in percent; the whole length when the style's
// numbers make no span.
std::pair<double, double> AxisSpan(const AxisStyle& style) {
    const double from = std::clamp(style.startPercent, 0.0, 100.0), to = std::clamp(style.endPercent, 0.0, 100.0);
    if (!(to - from >= 1)) return {0, 100};  // also NaN
    return {from, to};
}

// A point series whose pointers are drawn.
bool DrawsMarkers(const ChartSeries& s) {
    return s.kind() == SeriesKind::Point && s.isActive() && s.count() > 0 && s.color().isValid() &&
           s.pointerVisible() && s.pointerSize() > 0;
}

VerticalAxis VerticalOf(AxisSide side) { return side == AxisSide::Left ? VerticalAxis::Left : VerticalAxis::Right; }

// Builds the layout in steps: title and legend take their room from the margins' inside, then
// the axes take theirs around the plot.
class LayoutBuilder {
public:
    LayoutBuilder(const Chart& chart, QSizeF size);
    ChartLayout build();

private:
    void placeTitle();
    void placeLegend();
    void placeDepth();
    bool placeBarRows();
    void reserveBottomAxis();
    void collectTextLabels();
    void placeVerticalAxes();
    void placeVerticalAxis(AxisSide side);
    bool keepValueLabelsInside();
    // The title's lines as the painter places them: each one's text from `x` for `width`, and
    // the foot of its line.
    struct TitleLine {
        double x, width, foot;
    };
    std::vector<TitleLine> titleLines() const;
    std::pair<double, double> axisPixels(AxisSide side) const;
    void padForMarkers(AxisSide side, double length);
    void placePlot();
    void mapAxes();
    void labelBottomAxis();
    void staggerTextLabels(const std::function<double(const std::string&)>& extent);
    LabelRequest labelRequest(const ChartAxis& axis, double length, bool dateTime) const;

    const Chart& chart_;
    std::vector<const ChartSeries*> series_;
    ChartLayout L_;
    double left_, top_, right_, bottom_;  // the room still free
    bool dateTime_;
    std::vector<AxisLabel> textLabels_;  // bottom labels from point labels
    int textLabelLines_ = 1;
};

LayoutBuilder::LayoutBuilder(const Chart& chart, QSizeF size) : chart_(chart), series_(SeriesOf(chart)) {
    L_.size = size;
    const ChartLook& look = chart.look();
    const double W = size.width(), H = size.height();
    top_ = H * look.marginTop / 100;
    bottom_ = H - H * look.marginBottom / 100;
    left_ = W * look.marginLeft / 100;
    right_ = W - W * look.marginRight / 100;
    dateTime_ = std::any_of(series_.begin(), series_.end(), [](const ChartSeries* s) { return s->xIsDateTime(); });
}

ChartLayout LayoutBuilder::build() {
    placeTitle();
    placeLegend();
    placeDepth();
    reserveBottomAxis();
    placeVerticalAxes();
    placePlot();
    mapAxes();
    labelBottomAxis();
    return std::move(L_);
}

void LayoutBuilder::placeTitle() {
    const ChartLook& look = chart_.look();
    if (!look.titleVisible || look.titleLines.isEmpty()) return;
    L_.titleRect = TitleRect(chart_, L_.size);
    top_ += L_.titleRect.height() + 2;
}

// The legend keeps its room whatever its colours: a legend drawn white on white still takes it,
// so that stacked charts with the same series titles get the same plot width.
void LayoutBuilder::placeLegend() {
    const LegendStyle& legend = chart_.legend();
    if (!legend.visible) return;
    const FontMeasure fm(LogicalFont(legend.font));
    L_.legendLineHeight = fm.height() + legend.verticalSpacing + 2;
    double textWidth = 0;
    for (const ChartSeries* s : series_) {
        if (!s->showInLegend() || !s->isActive()) continue;
        L_.legendEntries.push_back(s);
        textWidth = std::max(textWidth, fm.horizontalAdvance(s->title()));
    }
    const double w = textWidth + 26, h = L_.legendLineHeight * static_cast<double>(L_.legendEntries.size()) + 4;
    const bool onLeft = legend.alignment & Qt::AlignLeft;
    const double x = onLeft ? left_ : right_ - w;
    L_.legendRect = QRectF(x, std::max(top_, L_.size.height() * legend.topPercent / 100), w, h);
    if (onLeft) left_ += w + 6;
    else right_ -= w + 6;
}

void LayoutBuilder::placeDepth() {
    const ChartLook& look = chart_.look();
    if (!look.view3D) return;
    if (placeBarRows()) return;
    const double d = (right_ - left_) * look.depthPercent / 100;
    L_.depth = QPointF(d, -d * 0.5);
    top_ -= L_.depth.y();
    right_ -= L_.depth.x();
}

// The 3-D view of bar series: the box shrinks by the zoom, then each active bar series gets a
// row in depth, one mark high, so that the marks of a column stand clear of each other.
bool LayoutBuilder::placeBarRows() {
    const ChartLook& look = chart_.look();
    int rows = 0;
    const ChartSeries* first = nullptr;
    for (const ChartSeries* s : series_) {
        if (s->kind() != SeriesKind::Bar || !s->isActive()) continue;
        if (first == nullptr) first = s;
        ++rows;
    }
    if (rows == 0) return false;
    const QRectF box = ZoomBox(QRectF(QPointF(left_, top_), QPointF(right_, bottom_)), look.zoom3D);
    left_ = box.left();
    top_ = box.top();
    right_ = box.right();
    bottom_ = box.bottom();
    const MarksLook& marks = first->marks();
    const double markHeight = FontMeasure(LogicalFont(marks.font)).lineSpacing() + 2 + marks.arrowLength;
    L_.bars3D = ComputeBars3D(look.elevation3D, look.rotation3D, rows, markHeight, box.size());
    L_.depth = L_.bars3D.depth();
    top_ -= L_.depth.y();
    right_ -= L_.depth.x();
    return true;
}

// The bottom axis' room (ticks, labels and title) comes before the plot height is known.
void LayoutBuilder::reserveBottomAxis() {
    const ChartAxis& axis = chart_.axis(AxisSide::Bottom);
    const AxisStyle& st = axis.style();
    AxisGeometry& bx = L_.axis(AxisSide::Bottom);
    bx.shown = st.visible;
    bx.dateTime = dateTime_;
    std::tie(bx.lo, bx.hi) = DrawnRange(axis.minimum(), axis.maximum());
    if (!bx.shown) return;
    if (st.labelStyle == LabelStyle::Text) collectTextLabels();
    if (st.labelStyle != LabelStyle::None) {
        // Hidden labels leave their ticks, which still take room.
        bx.room += std::max(0, st.tickLength);
        // Under 3-D bars, text labels that would collide alternate between two lines.
        const int lines = L_.bars3D.rows > 0 && st.labelStyle == LabelStyle::Text ? 2 * textLabelLines_
                                                                                     : textLabelLines_;
        if (st.labelsVisible) bx.room += 1 + lines * FontMeasure(LogicalFont(st.labelFont)).lineSpacing();
    }
    if (!st.title.trimmed().isEmpty()) bx.room += FontMeasure(LogicalFont(st.titleFont)).height() + 2;
}

void LayoutBuilder::collectTextLabels() {
    const AxisStyle& st = chart_.axis(AxisSide::Bottom).style();
    const AxisGeometry& bx = L_.axis(AxisSide::Bottom);
    for (const ChartSeries* s : series_) {
        if (!s->isActive()) continue;
        for (int i = 0; i < s->count(); ++i) {
            const QString text = s->label(i);
            if (text.isEmpty() || !(s->x(i) >= bx.lo && s->x(i) <= bx.hi)) continue;
            textLabelLines_ = std::max<int>(textLabelLines_, TextLines(text, st.labelsMultiLine).size());
            textLabels_.push_back({s->x(i), text.toStdString()});
        }
    }
    std::sort(textLabels_.begin(), textLabels_.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
}

// The vertical axes, laid out again once the plot has made room for the numbers at its ends (a
// lower plot may number its scale otherwise: a few rounds).
void LayoutBuilder::placeVerticalAxes() {
    placeVerticalAxis(AxisSide::Left);
    placeVerticalAxis(AxisSide::Right);
    for (int round = 0; round < 3 && keepValueLabelsInside(); ++round) {
        placeVerticalAxis(AxisSide::Left);
        placeVerticalAxis(AxisSide::Right);
    }
}

// Pixels of the low and the high end of a vertical axis for the room now free.
std::pair<double, double> LayoutBuilder::axisPixels(AxisSide side) const {
    const auto [from, to] = AxisSpan(chart_.axis(side).style());
    const double plotBottom = bottom_ - L_.axis(AxisSide::Bottom).room;
    const double length = plotBottom - top_;
    return {top_ + length * to / 100, top_ + length * from / 100};
}

std::vector<LayoutBuilder::TitleLine> LayoutBuilder::titleLines() const {
    const ChartLook& look = chart_.look();
    const QRectF& r = L_.titleRect;
    if (r.isEmpty()) return {};
    const FontMeasure fm(LogicalFont(look.titleFont));
    std::vector<TitleLine> lines;
    for (int i = 0; i < look.titleLines.size(); ++i) {
        const double w = fm.horizontalAdvance(look.titleLines[i]);
        const double x = look.titleAlignment & Qt::AlignLeft    ? r.left()
                         : look.titleAlignment & Qt::AlignRight ? r.right() - w
                                                                : r.center().x() - w / 2;
        lines.push_back({x, w, r.top() + (i + 1) * fm.lineSpacing()});
    }
    return lines;
}

// The foot of the lowest title line whose text reaches across the picture's columns from `left`
// to `right`; 0 where none does.
template <class Lines>
double TitleBottomOver(const Lines& lines, double left, double right) {
    double bottom = 0;
    for (const auto& line : lines) {
        if (line.x < right && line.x + line.width > left) bottom = line.foot;
    }
    return bottom;
}

// A number centred on the plot's top or bottom edge reaches half a line beyond it. Where the
// margins leave it less room, the plot moves in so that the ink of every number stays inside the
// picture (a chart in a stack shows no time labels under its plot), and the line of a number
// under the title's text stays below the title's lines. True when the plot moved.
bool LayoutBuilder::keepValueLabelsInside() {
    double above = 0, below = 0;  // ink beyond the picture's top and bottom edges, or lines into the title
    const std::vector<TitleLine> title = titleLines();
    for (AxisSide side : {AxisSide::Left, AxisSide::Right}) {
        const AxisStyle& st = chart_.axis(side).style();
        const AxisGeometry& g = L_.axis(side);
        if (!g.shown || !st.labelsVisible || st.labelStyle != LabelStyle::Value) continue;
        const FontMeasure fm(LogicalFont(st.labelFont));
        const double baseline = fm.ascent() - fm.lineSpacing() / 2;  // below the label's pixel
        const auto [p0, p1] = axisPixels(side);
        for (const AxisLabel& label : g.labels) {
            const double px = p0 + (label.value - g.lo) / (g.hi - g.lo) * (p1 - p0);
            if (!(px >= p1 - 0.5 && px <= p0 + 0.5)) continue;  // not drawn
            const QString text = QString::fromStdString(label.text);
            const QRectF ink = fm.tightBoundingRect(text).translated(0, px + baseline);
            above = std::max(above, -ink.top());
            below = std::max(below, ink.bottom() - L_.size.height());
            // The label's line, as the painter places it beside the axis.
            const double w = fm.horizontalAdvance(text) + 2, gap = st.tickLength + 2;
            const double x = side == AxisSide::Left ? left_ + g.room - gap - w : right_ - g.room + L_.depth.x() + gap;
            const double foot = TitleBottomOver(title, x, x + w);
            if (foot > 0) above = std::max(above, foot - (px - fm.lineSpacing() / 2));
        }
    }
    if (above <= 0 && below <= 0) return false;
    const double plotBottom = bottom_ - L_.axis(AxisSide::Bottom).room;
    // A chart too low for its numbers keeps its plot: it would have none left.
    if (plotBottom - below - (top_ + above) < 1) return false;
    top_ += above;
    bottom_ -= below;
    return true;
}

// A vertical axis: its range, its labels for the plot height, then the room they take.
void LayoutBuilder::placeVerticalAxis(AxisSide side) {
    const ChartAxis& axis = chart_.axis(side);
    const AxisStyle& st = axis.style();
    AxisGeometry& g = L_.axis(side);
    g.padded = false;
    // The right axis shows only when a series hangs on it.
    const bool used = side == AxisSide::Left ||
                      std::any_of(series_.begin(), series_.end(),
                                  [](const ChartSeries* s) { return s->verticalAxis() == VerticalAxis::Right; });
    g.shown = st.visible && used;
    std::tie(g.lo, g.hi) = DrawnRange(axis.minimum(), axis.maximum());
    const auto [from, to] = AxisSpan(st);
    const double length = (bottom_ - L_.axis(AxisSide::Bottom).room - top_) * (to - from) / 100;
    padForMarkers(side, length);
    if (!g.shown) return;
    const FontMeasure fm(LogicalFont(st.labelFont));
    double widest = st.labelsSize;
    if (st.labelStyle == LabelStyle::Value) {
        LabelRequest r = labelRequest(axis, length, false);
        r.extent = [&fm](const std::string&) { return fm.height(); };
        r.gap = 2;
        g.labels = ComputeAxisLabels(r);
        if (st.labelsVisible) {
            for (const auto& l : g.labels)
                widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(l.text)));
        }
    }
    g.room = widest + st.tickLength + 3;
    g.titleLines.clear();
    if (st.title.trimmed().isEmpty()) return;
    const FontMeasure title(LogicalFont(st.titleFont));
    g.titleLines = VerticalTitleLines(st.title, title, bottom_ - L_.axis(AxisSide::Bottom).room - top_);
    g.room += title.height() + title.lineSpacing() * static_cast<double>(g.titleLines.size() - 1) + 2;
}

// Widens an automatic range so that the markers at its ends stand inside the plot. Fixed
// limits stay as set: there the markers reach out over the plot's edge.
void LayoutBuilder::padForMarkers(AxisSide side, double length) {
    AxisGeometry& g = L_.axis(side);
    if (!chart_.axis(side).isAutomatic() || !(length > 0)) return;
    const double scale = length / (g.hi - g.lo);
    double above = 0, below = 0;  // pixels
    for (const ChartSeries* s : series_) {
        if (!DrawsMarkers(*s) || s->verticalAxis() != VerticalOf(side)) continue;
        const double reach = s->pointerSize();
        // Half a pixel of slack: a range padded before (and read back) is not padded again.
        if ((g.hi - s->maxY()) * scale < reach - 0.5) above = std::max(above, reach);
        if ((s->minY() - g.lo) * scale < reach - 0.5) below = std::max(below, reach);
    }
    const double rest = length - above - below;
    if (above + below == 0 || rest < length / 2) return;
    const double unit = (g.hi - g.lo) / rest;
    g.hi += above * unit;
    g.lo -= below * unit;
    g.padded = true;
}

void LayoutBuilder::placePlot() {
    const double plotBottom = bottom_ - L_.axis(AxisSide::Bottom).room;
    if (L_.axis(AxisSide::Left).shown) left_ += L_.axis(AxisSide::Left).room;
    if (L_.axis(AxisSide::Right).shown) right_ -= L_.axis(AxisSide::Right).room;
    L_.plot = QRectF(QPointF(left_, top_), QPointF(std::max(left_ + 1, right_), std::max(top_ + 1, plotBottom)));
}

void LayoutBuilder::mapAxes() {
    const QRectF& plot = L_.plot;
    for (AxisSide side : {AxisSide::Left, AxisSide::Right}) {
        AxisGeometry& g = L_.axis(side);
        const auto [from, to] = AxisSpan(chart_.axis(side).style());
        g.p1 = plot.top() + plot.height() * from / 100;
        g.p0 = plot.top() + plot.height() * to / 100;
        const double x = side == AxisSide::Left ? plot.left() - g.room : plot.right() + L_.depth.x();
        g.band = QRectF(x, plot.top(), std::max(g.room, 4.0), plot.height());
    }
    AxisGeometry& bx = L_.axis(AxisSide::Bottom);
    const auto [from, to] = AxisSpan(chart_.axis(AxisSide::Bottom).style());
    bx.p0 = plot.left() + plot.width() * from / 100;
    bx.p1 = plot.left() + plot.width() * to / 100;
    bx.band = QRectF(plot.left(), plot.bottom(), plot.width(), std::max(bx.room, 4.0));
}

// Bottom labels for the plot width. They are laid out even when hidden: the vertical grid
// stands on them, so every chart of a stack shows the time grid of the one with the labels.
void LayoutBuilder::labelBottomAxis() {
    const AxisStyle& st = chart_.axis(AxisSide::Bottom).style();
    AxisGeometry& bx = L_.axis(AxisSide::Bottom);
    if (!bx.shown) return;
    const QFont font = LogicalFont(st.labelFont);
    const FontMeasure fm(font);
    const LabelWidths extent(fm, font, st.labelsMultiLine);
    if (st.labelStyle == LabelStyle::Value) {
        LabelRequest r = labelRequest(chart_.axis(AxisSide::Bottom), bx.p1 - bx.p0, dateTime_);
        r.extent = extent;
        r.gap = 6;
        bx.labels = ComputeAxisLabels(r);
    } else if (st.labelStyle == LabelStyle::Text && L_.bars3D.rows > 0) {
        staggerTextLabels(extent);
    } else if (st.labelStyle == LabelStyle::Text) {
        bx.labels = DropOverlappingLabels(std::move(textLabels_), (bx.p1 - bx.p0) / (bx.hi - bx.lo), extent, 4);
    }
}

// Every class of a 3-D bar chart keeps its label: on one line when they fit, else alternating
// between two lines (still dropping those that collide with the label two places before).
void LayoutBuilder::staggerTextLabels(const std::function<double(const std::string&)>& extent) {
    AxisGeometry& bx = L_.axis(AxisSide::Bottom);
    const double scale = (bx.p1 - bx.p0) / (bx.hi - bx.lo);
    // Every bar series labels the same classes: one label per class.
    textLabels_.erase(std::unique(textLabels_.begin(), textLabels_.end(),
                                  [](const AxisLabel& a, const AxisLabel& b) { return a.value == b.value; }),
                      textLabels_.end());
    const std::size_t all = textLabels_.size();
    std::vector<AxisLabel> single = DropOverlappingLabels(textLabels_, scale, extent, 4);
    if (single.size() == all) {
        bx.labels = std::move(single);
        return;
    }
    std::vector<AxisLabel> even, odd;
    for (std::size_t i = 0; i < all; ++i) (i % 2 == 0 ? even : odd).push_back(textLabels_[i]);
    even = DropOverlappingLabels(std::move(even), scale, extent, 4);
    odd = DropOverlappingLabels(std::move(odd), scale, extent, 4);
    bx.labels = std::move(even);
    bx.staggerFrom = bx.labels.size();
    bx.labels.insert(bx.labels.end(), odd.begin(), odd.end());
    bx.staggered = true;
}

LabelRequest LayoutBuilder::labelRequest(const ChartAxis& axis, double length, bool dateTime) const {
    const AxisStyle& st = axis.style();
    const AxisGeometry& g = L_.axis(axis.side());
    LabelRequest r;
    r.minimum = g.lo;
    r.maximum = g.hi;
    r.increment = st.increment;
    r.dateTime = dateTime;
    r.exactDateTime = st.exactDateTime;
    r.roundFirstLabel = st.roundFirstLabel;
    r.valueFormat = st.valueFormat.toStdString();
    r.dateTimeFormat = st.dateTimeFormat.toStdString();
    r.decimalSeparator = chart_.look().decimalSeparator.toStdString();
    r.dateTimeSettings = chart_.look().dateTimeSettings;
    r.lengthPixels = length;
    // A time range of zero width (records that share one time) is drawn widened around its time,
    // by far more than the labels' format can tell apart: it is labelled once, at that time.
    if (dateTime && axis.minimum() == axis.maximum() && std::isfinite(axis.minimum())) {
        r.minimum = r.maximum = axis.minimum();
    }
    return r;
}

}  // namespace

ChartLayout ComputeChartLayout(const Chart& chart, QSizeF size) { return LayoutBuilder(chart, size).build(); }

QRectF TitleRect(const Chart& chart, QSizeF size) {
    const ChartLook& look = chart.look();
    if (!look.titleVisible || look.titleLines.isEmpty()) return {};
    // Within the margins, at the top: the first room the layout gives.
    const double W = size.width(), H = size.height();
    const double left = W * look.marginLeft / 100, right = W - W * look.marginRight / 100;
    const FontMeasure fm(LogicalFont(look.titleFont));
    return {left, H * look.marginTop / 100, right - left, fm.lineSpacing() * look.titleLines.size()};
}

std::vector<const ChartSeries*> SeriesOf(const Chart& chart) {
    std::vector<const ChartSeries*> out;
    out.reserve(static_cast<std::size_t>(chart.seriesCount()));
    for (int i = 0; i < chart.seriesCount(); ++i) out.push_back(chart.series(i));
    return out;
}

std::pair<double, double> DrawnRange(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return {0, 1};
    lo = std::clamp(lo, -kFarthestValue, kFarthestValue);
    hi = std::clamp(hi, -kFarthestValue, kFarthestValue);
    if (lo > hi) std::swap(lo, hi);
    if (hi - lo >= kNarrowestRange) return {lo, hi};
    const double half = std::fabs(lo) * 0.05;
    if (half < kNarrowestRange) return {lo - 1, lo + 1};
    return {lo - half, lo + half};
}

int LogicalPixelSize(const QFont& font) {
    if (font.pointSizeF() > 0) return std::max(1, static_cast<int>(std::lround(font.pointSizeF() * kLogicalDpi / 72.0)));
    return font.pixelSize();
}

QFont LogicalFont(const QFont& font) {
    QFont f = font;
    if (font.pointSizeF() > 0) f.setPixelSize(LogicalPixelSize(font));
    return f;
}

double FittingScale(double width, double length) {
    if (!(width > length) || !(length > 0)) return 1.0;
    return length / width;
}

QStringList VerticalTitleLines(const QString& title, const FontMeasure& fm, double length) {
    const QString whole = title.trimmed();
    if (fm.horizontalAdvance(whole) * kLeastTitleScale <= length) return {whole};
    QStringList best{whole};
    double widest = fm.horizontalAdvance(whole);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, whole);
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < whole.size(); at = breaks.toNextBoundary()) {
        const QString first = whole.left(at).trimmed(), second = whole.mid(at).trimmed();
        if (first.isEmpty() || second.isEmpty()) continue;
        const double w = std::max(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
        if (w < widest) {
            widest = w;
            best = {first, second};
        }
    }
    return best;
}

QStringList TextLines(const QString& text, bool breakAtBlanks) {
    const auto breaks = [breakAtBlanks](QChar c) { return c == u'\n' || c == u'\r' || (breakAtBlanks && c == u' '); };
    if (std::none_of(text.begin(), text.end(), breaks)) return {text};
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (breakAtBlanks) t.replace(QLatin1Char(' '), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

double TextWidth(const FontMeasure& fm, const QStringList& lines) {
    double w = 0;
    for (const auto& line : lines) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

}  // namespace lumetra::plot
