#pragma once
// Paints a chart picture from its layout, one part at a time. Used by Chart.

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <span>
#include <vector>

#include "ChartLayout.h"
#include "Decimation.h"

class QPainter;

namespace lumetra::plot {

class Chart;

class ChartPainter {
public:
    // `decimation`: long lines are drawn with one vertical segment per pixel column.
    ChartPainter(QPainter& painter, const Chart& chart, const ChartLayout& layout, bool decimation);

    // The whole picture but the cursor, which the widget draws over its cached picture.
    void paintPicture();
    void paintCursor();
    // The picture's texts alone, each drawn in the painter's state paintPicture() draws it in:
    // what a measure of the picture's texts reads.
    void paintTexts();

private:
    void paintBackground();
    void paintTitle();
    void paintBackWall();
    void paintGrid();
    void paintAllSeries();
    std::vector<PixelSegment> lineSegments(const ChartSeries& s) const;
    template <class Y>
    std::vector<PixelSegment> lineSegments(const ChartSeries& s, std::span<const Y> ys) const;
    void paintLine(const ChartSeries& s);
    void paintPointers(const ChartSeries& s, bool onEdgeOnly);
    void paintEdgePointers();
    void paintBars(const ChartSeries& s);
    void paintShape(const ChartSeries& s);
    void paintMarks(bool clipped);
    void paintFrame();
    void paintAxis(AxisSide side);
    void paintTicks(AxisSide side);
    void paintAxisLabels(AxisSide side);
    void paintAxisTitle(AxisSide side);
    void paintLegend();
    void paintLegendSymbol(const ChartSeries& s, const QRectF& symbol);

    // The outline of each bar of a bar series as drawn: its front face with, in the 3-D view, the
    // top and the side of its block; none for a point that does not show.
    std::vector<QPolygonF> barOutlines(const ChartSeries& s) const;
    // The outlines of the bars of the rows in front of the row of `s` in the 3-D view, which
    // would hide what stands behind them.
    std::vector<QPolygonF> barsInFront(const ChartSeries& s) const;
    std::vector<const ChartSeries*> drawingOrder() const;
    QPointF laneShift(const ChartSeries& s) const;
    double axisEdge(AxisSide side) const;
    QRectF seriesClip() const;
    QRectF markerClip() const;
    bool inPlot(QPointF point) const;
    QPointF besideTheSides(QPointF centre, double size) const;

    QPainter& p_;
    const Chart& chart_;
    const ChartLayout& L_;
    bool decimation_;
    std::vector<const ChartSeries*> series_;
    std::vector<const ChartSeries*> bars_;  // the active bar series: the lanes of the 3-D view
    QPointF laneDepth_;
};

}  // namespace lumetra::plot
