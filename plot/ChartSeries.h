#pragma once
// One series of a chart: its kind, its look and its points. Owned by its Chart.

#include <QColor>
#include <QFont>
#include <QString>
#include <memory>
#include <span>
#include <vector>

namespace lumetra::plot {

class Chart;

enum class SeriesKind { Line, Point, Bar, Shape };
enum class VerticalAxis { Left, Right };
enum class PointerStyle { DownTriangle, Triangle, Cross, DiagonalCross, Diamond, Rectangle, Circle };
enum class MarkStyle { Value, Label };
enum class ShapeBrush { Solid, DiagonalCross, Clear };

struct MarksLook {
    bool visible = false;
    MarkStyle style = MarkStyle::Value;
    QColor background = Qt::white;
    QFont font;  // point size 7 unless set
    // true: only the marks of points inside the axis ranges show (whole, also on the plot's top or
    // bottom edge); false: every mark shows, wherever its point falls.
    bool clipped = true;
    int arrowLength = 4;  // gap between the point and its mark, in pixels
    QString valueFormat = QStringLiteral("0.###");
};

class ChartSeries {
public:
    ChartSeries(Chart* owner, SeriesKind kind);
    ChartSeries(const ChartSeries&) = delete;
    ChartSeries& operator=(const ChartSeries&) = delete;

    SeriesKind kind() const { return kind_; }

    // Common to every kind.
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    bool isActive() const { return active_; }  // inactive: not drawn, not counted in automatic ranges
    void setActive(bool active);
    bool showInLegend() const { return showInLegend_; }
    void setShowInLegend(bool show);
    // An invalid colour is "none": the series is not drawn but its points count.
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    VerticalAxis verticalAxis() const { return axis_; }
    void setVerticalAxis(VerticalAxis axis);
    bool xIsDateTime() const { return xDateTime_; }
    void setXIsDateTime(bool dateTime);

    // Points. A point colour left invalid takes the series colour.
    int add(double x, double y, const QString& label = {}, const QColor& color = {});
    // Points without labels or colours of their own, in one step: the pairs of xs and ys up to
    // the shorter of the two.
    void addPoints(std::span<const double> xs, std::span<const double> ys);
    // The same, taking over the vectors where the series holds no point yet: a long line is then
    // neither copied nor written into fresh memory a second time.
    void addPoints(std::vector<double>&& xs, std::vector<double>&& ys);
    // The same with x values that other series hold too (the lines drawn over the same times):
    // the series keeps the shared vector, and takes a copy of its own only where it changes it.
    void addPoints(std::shared_ptr<const std::vector<double>> xs, std::vector<double>&& ys);
    // The same with values that are floats (measured values): the series keeps them as floats,
    // in half the memory, and gives each back as the double it equals.
    void addPoints(std::shared_ptr<const std::vector<double>> xs, std::vector<float>&& ys);
    // Room for `n` points in all, so that adding them one by one moves nothing.
    void reserve(std::size_t n);
    void clear();
    int count() const { return static_cast<int>(ysAreFloats_ ? floatYs_.size() : ys_.size()); }
    double x(int i) const { return xValues()[static_cast<std::size_t>(i)]; }
    double y(int i) const {
        const auto k = static_cast<std::size_t>(i);
        return ysAreFloats_ ? floatYs_[k] : ys_[k];
    }
    QString label(int i) const;
    QColor pointColor(int i) const;
    const std::vector<double>& xValues() const { return sharedXs_ ? *sharedXs_ : xs_; }
    // The x values where they are shared with other series; null where the series holds its own.
    const std::shared_ptr<const std::vector<double>>& sharedXValues() const { return sharedXs_; }
    // `f` called with the y values as the series holds them: a span of floats or of doubles.
    template <class F>
    decltype(auto) visitYValues(F&& f) const {
        return ysAreFloats_ ? f(std::span<const float>(floatYs_)) : f(std::span<const double>(ys_));
    }
    // A copy of the y values as doubles.
    std::vector<double> yValues() const;
    bool xAscending() const { return xAscending_; }
    // Per run of kBlockPoints points from the first (the last run may be shorter): the least and
    // greatest y and whether every x and y of the run is finite, so that a drawing can take a run
    // that falls into one pixel column in one step.
    struct Block {
        double lo, hi;
        bool finite;
    };
    static constexpr std::size_t kBlockPoints = 16;
    const std::vector<Block>& blocks() const { return blocks_; }
    // Extremes over the finite values; NaN when there are none.
    double minX() const { return minX_; }
    double maxX() const { return maxX_; }
    double minY() const { return minY_; }
    double maxY() const { return maxY_; }
    // The index of the point nearest to x on the x axis (the first of equals); -1 when empty.
    int nearestIndex(double x) const;

    // Line series.
    bool stairs() const { return stairs_; }
    void setStairs(bool stairs);  // a value holds from its own x to the next point's x
    int penWidth() const { return penWidth_; }
    void setPenWidth(int width);

    // Point series.
    PointerStyle pointerStyle() const { return pointerStyle_; }
    void setPointerStyle(PointerStyle style);
    bool pointerVisible() const { return pointerVisible_; }
    void setPointerVisible(bool visible);
    QColor pointerBrush() const { return pointerBrush_; }  // invalid: the series colour
    void setPointerBrush(const QColor& color);
    // Half size in pixels, not negative. A pointer on the plot's top or bottom edge reaches out over it.
    int pointerSize() const { return pointerSize_; }
    void setPointerSize(int size);

    // Marks (point and bar series). Change through setMarks.
    const MarksLook& marks() const { return marks_; }
    void setMarks(const MarksLook& marks);

    // Bar series: the bar takes this percent of its slot (the plot width shared by the bars).
    int barWidthPercent() const { return barWidthPercent_; }
    void setBarWidthPercent(int percent);

    // Shape series: one rectangle between two corners (its two points).
    void setRectangle(double x0, double y0, double x1, double y1);
    void setCorner1(double x1, double y1);  // moves the second corner
    ShapeBrush shapeBrush() const { return shapeBrush_; }
    void setShapeBrush(ShapeBrush brush);
    int transparency() const { return transparency_; }  // 0 opaque .. 100 invisible
    void setTransparency(int percent);

private:
    void changed();
    void recomputeExtremes();
    void takeInExtremes(std::size_t from);
    void takeInOrder(std::size_t from);
    void takeInBlocks(std::size_t from, const std::vector<char>* finiteXBlocks = nullptr);
    template <typename T>
    void assign(T& member, const T& value) {
        if (member == value) return;
        member = value;
        changed();
    }

    Chart* owner_;
    SeriesKind kind_;
    QString title_;
    bool active_ = true;
    bool showInLegend_ = true;
    QColor color_;
    VerticalAxis axis_ = VerticalAxis::Left;
    bool xDateTime_ = false;

    void takeOverYs(std::vector<double>&& ys);
    void takenOverYs();
    std::vector<double>& ownXs();
    std::vector<double>& ownYs();

    std::vector<double> xs_, ys_;
    std::vector<float> floatYs_;  // in place of ys_ where ysAreFloats_
    bool ysAreFloats_ = false;
    std::shared_ptr<const std::vector<double>> sharedXs_;  // in place of xs_ where set
    std::vector<QString> labels_;  // empty until a point has a label
    std::vector<QColor> colors_;   // empty until a point has its own colour
    bool xAscending_ = true;
    std::vector<Block> blocks_;
    double minX_, maxX_, minY_, maxY_;

    bool stairs_ = false;
    int penWidth_ = 1;
    PointerStyle pointerStyle_ = PointerStyle::Rectangle;
    bool pointerVisible_ = true;
    QColor pointerBrush_;
    int pointerSize_ = 4;
    MarksLook marks_;
    int barWidthPercent_ = 70;
    ShapeBrush shapeBrush_ = ShapeBrush::Solid;
    int transparency_ = 0;
};

}  // namespace lumetra::plot
