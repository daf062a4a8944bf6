#pragma once
// One axis of a chart (left, right or bottom): its range and its look.

#include <QColor>
#include <QFont>
#include <QString>
#include <vector>

#include "AxisLabels.h"

namespace lumetra::plot {

class Chart;

enum class AxisSide { Left, Right, Bottom };
enum class LabelStyle { Value, None, Text };  // Text: the labels of the points

struct AxisStyle {
    bool visible = true;
    double increment = 0;  // the desired step between labels; 0 = automatic
    bool roundFirstLabel = true;  // labels on whole multiples of the step, else from the minimum
    bool exactDateTime = true;    // date-time labels on whole multiples of the step
    LabelStyle labelStyle = LabelStyle::Value;
    bool labelsVisible = true;  // false hides the texts and their room; grid lines and ticks stay
    QFont labelFont;  // point size 7 unless set
    QColor labelColor = Qt::black;
    QString valueFormat = QStringLiteral("0.###");
    QString dateTimeFormat = QStringLiteral("hh:nn:ss");
    int labelsSize = 0;  // room reserved for the labels across the axis, in pixels; 0 = the widest label
    bool labelsMultiLine = false;  // label texts are also broken at blanks
    QString title;
    QFont titleFont;  // point size 7 unless set
    QColor titleColor = Qt::black;
    bool gridVisible = true;
    QColor gridColor = Qt::gray;
    Qt::PenStyle gridStyle = Qt::DotLine;
    bool lineVisible = true;
    int lineWidth = 1;
    bool minorTicks = true;  // ticks between the labelled ones
    int minorTickCount = 3;
    int tickLength = 4;
    double startPercent = 0;  // the part of the plot height (width) the axis spans
    double endPercent = 100;
};

class ChartAxis {
public:
    ChartAxis(Chart* owner, AxisSide side);
    ChartAxis(const ChartAxis&) = delete;
    ChartAxis& operator=(const ChartAxis&) = delete;

    AxisSide side() const { return side_; }

    // Automatic: the range follows the active series on the axis at every layout.
    bool isAutomatic() const { return automatic_; }
    void setAutomatic(bool automatic);
    // The range: fixed, or from the last layout when automatic: the extent of the data, on a
    // vertical axis widened so that the point markers at its ends fit inside the plot. May be of
    // zero width.
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    // Fixes the range (automatic off). Non-finite limits are refused.
    void setMinMax(double minimum, double maximum);

    const AxisStyle& style() const { return style_; }
    // Every change of the look goes through this (it schedules a redraw).
    AxisStyle& editStyle();

    // The labels of the last layout (positions and texts), also when their texts are hidden.
    const std::vector<AxisLabel>& labels() const { return labels_; }

private:
    friend class Chart;
    void reset();  // the range and look of a new axis

    Chart* owner_;
    AxisSide side_;
    bool automatic_ = true;
    double minimum_ = 0;
    double maximum_ = 1;
    AxisStyle style_;
    std::vector<AxisLabel> labels_;
};

}  // namespace lumetra::plot
