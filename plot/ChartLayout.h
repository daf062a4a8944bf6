#pragma once
// The layout of one chart picture at one size: the plot rectangle, the pixel mapping and the
// labels of every axis, and the places of the title and the legend. Used by Chart and its painter.

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <utility>
#include <vector>

#include "AxisLabels.h"
#include "Bars3D.h"
#include "ChartAxis.h"
#include "ChartSeries.h"
#include "TextMeasures.h"


namespace lumetra::plot {

class Chart;

struct AxisGeometry {
    bool shown = false;
    double lo = 0, hi = 1;  // drawn range: finite, lo < hi
    double p0 = 0, p1 = 1;  // pixel of lo and of hi along the axis
    bool dateTime = false;
    bool padded = false;    // the range was widened so that markers at its ends fit
    bool staggered = false;  // text labels on two lines (3-D bars): from staggerFrom on, the lower
    std::size_t staggerFrom = 0;
    std::vector<AxisLabel> labels;  // also when the label texts are hidden: the grid stands on them
    QRectF band;  // line, labels and title, for the hit test
    double room = 0;  // room taken across the axis outside the plot
    QStringList titleLines;  // a vertical axis' title as it is written: one line or two

    double toPixel(double v) const { return p0 + (v - lo) / (hi - lo) * (p1 - p0); }
    double toValue(double p) const { return lo + (p - p0) * (hi - lo) / (p1 - p0); }
};

struct ChartLayout {
    QSizeF size;
    QRectF plot;
    QPointF depth;  // offset of the back wall in the 3-D view
    Bars3DGeometry bars3D;  // the rows of the 3-D bar view; no rows without bar series
    AxisGeometry axes[3];
    QRectF titleRect;
    QRectF legendRect;
    std::vector<const ChartSeries*> legendEntries;
    double legendLineHeight = 0;

    const AxisGeometry& axis(AxisSide s) const { return axes[static_cast<int>(s)]; }
    AxisGeometry& axis(AxisSide s) { return axes[static_cast<int>(s)]; }
    const AxisGeometry& vertical(const ChartSeries& s) const {
        return axis(s.verticalAxis() == VerticalAxis::Left ? AxisSide::Left : AxisSide::Right);
    }
};

// The layout for a picture of `size` logical pixels, from the axis ranges as they stand
// (automatic ranges already taken from the data).
ChartLayout ComputeChartLayout(const Chart& chart, QSizeF size);
// The title's rectangle in that layout, known before the rest is laid out; empty without a title.
QRectF TitleRect(const Chart& chart, QSizeF size);

// The series of a chart in drawing order.
std::vector<const ChartSeries*> SeriesOf(const Chart& chart);

// The drawn range of an axis: finite and wide enough to divide by, whatever the limits.
std::pair<double, double> DrawnRange(double lo, double hi);

// Fonts are laid out in logical pixels at this resolution, so a picture looks the same on every
// device.
inline constexpr double kLogicalDpi = 96.0;
QFont LogicalFont(const QFont& font);
// LogicalFont(font).pixelSize(), without making the font.
int LogicalPixelSize(const QFont& font);
// The scale (at most 1) that makes a text `width` long fit into `length`.
double FittingScale(double width, double length);
// The least scale at which a vertical axis' title is written on one line: one longer than the
// axis at that scale is written on two lines.
inline constexpr double kLeastTitleScale = 0.8;
// A vertical axis' title as written along an axis `length` long: one line, or two broken where a
// line may break (a blank in most languages, between any two characters in Chinese) so that the
// longer of the two is as short as it can be.
QStringList VerticalTitleLines(const QString& title, const FontMeasure& fm, double length);
// The lines of a text broken at line ends (\r, \n, \r\n), and also at blanks if asked.
QStringList TextLines(const QString& text, bool breakAtBlanks);
double TextWidth(const FontMeasure& fm, const QStringList& lines);

}  // namespace lumetra::plot
