#pragma once
// Our chart widget: series (lines and stairs, points with marks, bars, rectangles), left, right
// and bottom axes, a legend, title lines, a cursor tool and rectangle zoom. It draws itself on the
// screen and renders into any QPainter (images, printers, SVG) at a chosen logical size.

#include <QImage>
#include <QPen>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "ChartAxis.h"
#include "ChartSeries.h"
#include "DateTimeFormat.h"

class QSvgGenerator;

namespace lumetra::plot {

struct ChartLayout;

struct LegendStyle {
    bool visible = false;
    Qt::Alignment alignment = Qt::AlignRight;  // AlignRight or AlignLeft of the plot
    QFont font;  // point size 7 unless set
    QColor fontColor = Qt::black;
    QColor frameColor = Qt::black;
    bool frameVisible = true;
    double topPercent = 2;  // top of the legend, percent of the chart height
    int verticalSpacing = -1;  // extra room between entries, in pixels
    bool dividingLines = false;  // lines between the entries
    bool symbolPen = true;  // the symbol shows the series' pen
};

struct ChartLook {
    QStringList titleLines;
    bool titleVisible = true;
    QFont titleFont;  // point size 7 unless set
    QColor titleColor = Qt::black;
    Qt::Alignment titleAlignment = Qt::AlignHCenter;
    // Margins around everything, in percent of the chart width (left, right) and height (top, bottom).
    double marginLeft = 1, marginRight = 1, marginTop = 6, marginBottom = 1;
    QColor background = Qt::white;
    bool gradient = false;  // vertical gradient from gradientTop to background
    QColor gradientTop = QColor(192, 192, 192);
    bool frameVisible = true;  // the outline of the plot rectangle (the back wall's pen)
    QColor frameColor = Qt::black;
    int frameWidth = 1;
    bool view3D = false;  // oblique depth for the bar series, drawn one behind the other
    double depthPercent = 15;  // depth as percent of the plot width (charts without bars)
    // The 3-D view of bar series: each bar series stands in its own row in depth. Elevation and
    // rotation in degrees (360 minus the tilt of the view and its turn about the vertical) give
    // the direction of the depth; zoom in percent (at most 100) shrinks the whole box.
    double elevation3D = 338;
    double rotation3D = 330;
    double zoom3D = 100;
    QString decimalSeparator = QStringLiteral(".");
    DateTimeFormatSettings dateTimeSettings;
};

class Chart;

// A vertical line across the plot that follows the mouse and snaps to the points of one series.
class CursorTool {
public:
    explicit CursorTool(Chart* owner) : owner_(owner) {}
    bool isActive() const { return active_; }
    void setActive(bool active);
    ChartSeries* series() const { return series_; }
    void setSeries(ChartSeries* series);
    double xValue() const { return xValue_; }
    void setXValue(double x);
    int snappedIndex() const { return index_; }
    bool snap() const { return snap_; }
    void setSnap(bool snap) { snap_ = snap; }
    bool followMouse() const { return followMouse_; }
    void setFollowMouse(bool follow) { followMouse_ = follow; }
    QPen pen() const { return pen_; }
    void setPen(const QPen& pen);

private:
    friend class Chart;
    Chart* owner_;
    bool active_ = false;
    ChartSeries* series_ = nullptr;
    double xValue_ = 0;
    int index_ = -1;
    bool snap_ = true;
    bool followMouse_ = true;
    QPen pen_{QColor(Qt::black), 2};
};

class Chart : public QWidget {
    Q_OBJECT
public:
    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    // Series, in drawing order. The chart owns them.
    ChartSeries* addSeries(SeriesKind kind);
    int seriesCount() const { return static_cast<int>(series_.size()); }
    ChartSeries* series(int i) const { return series_[static_cast<std::size_t>(i)].get(); }
    int indexOf(const ChartSeries* s) const;
    void removeSeries(ChartSeries* s);  // destroys it
    void clearSeries();                 // destroys every series, last first
    // Gives the chart back the state it was created with: no series, and the axes, legend, look,
    // cursor and zoom of a new chart. One chart can then stand in for charts of other kinds in turn.
    void reset();

    ChartAxis& axis(AxisSide side);
    const ChartAxis& axis(AxisSide side) const;
    ChartAxis& leftAxis() { return axis(AxisSide::Left); }
    ChartAxis& rightAxis() { return axis(AxisSide::Right); }
    ChartAxis& bottomAxis() { return axis(AxisSide::Bottom); }

    const LegendStyle& legend() const { return legend_; }
    LegendStyle& editLegend();
    const ChartLook& look() const { return look_; }
    ChartLook& editLook();
    CursorTool& cursorTool() { return cursor_; }
    const CursorTool& cursorTool() const { return cursor_; }

    // Computes the automatic ranges, labels and plot rectangle for the widget's size now,
    // without painting.
    void recalcLayout();
    // The layout of the picture as render() draws it at `logicalSize`.
    ChartLayout layoutAt(QSizeF logicalSize);
    // The plot rectangle in widget pixels (after the last layout).
    QRect plotRect() const;
    // Value and pixel of an axis (widget pixels, after the last layout).
    double valueToPixel(AxisSide side, double value) const;
    double pixelToValue(AxisSide side, double pixel) const;
    // The axis whose band (line, labels and title) holds the point; nothing elsewhere.
    std::optional<AxisSide> axisAt(const QPoint& point) const;

    // Zooms the bottom, left and right axes to the values of a rectangle in widget pixels;
    // undoZoom gives them back the limits and automatic flags they had before the first zoom.
    void zoomRect(const QRect& pixels);
    void undoZoom();
    bool isZoomed() const { return !zoomUndo_.empty(); }

    // Draws the chart as it looks at logicalSize (default: the widget's size) stretched into
    // target. Fonts are laid out at 96 dpi of the logical size, whatever the device.
    // `drawn`, where given, receives the layout the chart was drawn with.
    void render(QPainter& painter, const QRectF& target, QSizeF logicalSize = {}, ChartLayout* drawn = nullptr);
    // As render, with the layout layoutAt(logicalSize) gave (render lays the chart out itself).
    void renderLaidOut(QPainter& painter, const QRectF& target, QSizeF logicalSize, const ChartLayout& layout);
    // As renderLaidOut, drawing the picture's texts alone (a measure of its texts reads no shapes).
    void renderTextsLaidOut(QPainter& painter, const QRectF& target, QSizeF logicalSize, const ChartLayout& layout);
    QImage toImage(QSize logicalSize = {});
    QByteArray toSvg(QSize logicalSize = {});
    // The name of the SVG picture for a chosen name: its suffix replaced by ".svg". The caller
    // writes the picture (toSvg) through the program's save.
    static QString svgPathFor(const QString& path);
    // The picture on the clipboard as an image, with its SVG alongside.
    void copyToClipboard();
    // Several charts as one picture that keeps their positions relative to the first one.
    static QRect stackBounds(const QList<Chart*>& charts);
    static void renderStack(QPainter& painter, const QList<Chart*>& charts);
    static void copyStackToClipboard(const QList<Chart*>& charts);

    // The width of a text in the chart's logical pixels (fonts laid out at 96 dpi), for reserving
    // label room such as the width of "200,00".
    static int textWidth(const QString& text, const QFont& font);

    // A magnifier for rectangle zoom, drawn here.
    static QCursor magnifierCursor();

    // Long lines are drawn with one vertical segment per pixel column (on by default).
    void setDecimation(bool on);
    // Invalidates the drawn picture; the series and axes call it on every change.
    void invalidate();

signals:
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseMoved(Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void doubleClicked();
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void axisClicked(lumetra::plot::AxisSide side, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                     int x, int y);
    // The cursor snapped to another point: its pixel, its values, the series and the index.
    void cursorSnapChanged(int x, int y, double xValue, double yValue, lumetra::plot::ChartSeries* series,
                           int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CursorTool;
    struct ZoomState {
        AxisSide side;
        bool automatic;
        double minimum, maximum;
    };

    void resetLook();  // the legend and look of a new chart
    void updateAutomaticRanges();
    ChartLayout computeLayout(QSizeF size);
    void drawPicture(QPainter& painter, const ChartLayout& layout) const;
    void drawCursor(QPainter& painter, const ChartLayout& layout) const;
    // Sets the painter up to draw the picture at `logicalSize` into `target`, calls `draw`, and
    // restores it.
    template <class Draw>
    void drawInto(QPainter& painter, const QRectF& target, QSizeF logicalSize, Draw draw);
    void cursorMoved();
    const ChartLayout& widgetLayout();
    void followMouse(int x);

    std::vector<std::unique_ptr<ChartSeries>> series_;
    std::unique_ptr<ChartAxis> left_, right_, bottom_;
    LegendStyle legend_;
    ChartLook look_;
    CursorTool cursor_;
    bool decimation_ = true;
    std::vector<ZoomState> zoomUndo_;

    std::unique_ptr<ChartLayout> layout_;  // for the widget's size
    bool layoutValid_ = false;
    QImage cache_;  // the widget's picture without the cursor
    bool cacheValid_ = false;
};

}  // namespace lumetra::plot
