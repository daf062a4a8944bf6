#pragma once
// Where a chart draws its bars and their marks: the chart is painted on a device whose paint
// engine records every rectangle with its pen and brush, in the chart's logical pixels.

#include <gtest/gtest.h>

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <vector>

#include "Chart.h"

namespace lumetra::test {

// The bars of one series (their front faces) and the boxes of their marks, in point order.
struct DrawnBarSeries {
    std::vector<QRectF> bars, marks;
};

namespace detail {

class RectangleRecorder : public QPaintEngine {
public:
    struct Rectangle {
        QRectF rect;
        QColor pen, brush;  // brush invalid when the rectangle is not filled
    };

    RectangleRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyPen) pen_ = state.pen();
        if (state.state() & DirtyBrush) brush_ = state.brush();
        if (state.state() & DirtyTransform) transform_ = state.transform();
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QColor fill = brush_.style() == Qt::NoBrush ? QColor() : brush_.color();
            const QColor outline = pen_.style() == Qt::NoPen ? QColor() : pen_.color();
            rectangles.push_back({transform_.mapRect(rects[i]), outline, fill});
        }
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

    std::vector<Rectangle> rectangles;

private:
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
};

// A device of `size` logical pixels at 96 dpi that paints through `Engine`, which records.
template <typename Engine = RectangleRecorder>
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable Engine engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmWidthMM: return size_.width() * 254 / 960;
            case PdmHeightMM: return size_.height() * 254 / 960;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDepth: return 32;
            case PdmNumColors: return 0x7fffffff;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
            default: return QPaintDevice::metric(m);
        }
    }

private:
    QSize size_;
};

}  // namespace detail

// Paints the chart at `logicalSize` and picks out, for each series, the rectangles filled with
// its colour and outlined in its darker shade (its bars, then its legend symbol) and the white
// boxes outlined in its colour (its marks). A series draws as many bars as it has points.
inline std::vector<DrawnBarSeries> DrawnBars(plot::Chart& chart, QSize logicalSize) {
    detail::RecordingDevice<> device(logicalSize);
    {
        QPainter painter(&device);
        chart.render(painter, QRectF(QPointF(0, 0), logicalSize), logicalSize);
    }
    std::vector<DrawnBarSeries> drawn(static_cast<std::size_t>(chart.seriesCount()));
    for (int k = 0; k < chart.seriesCount(); ++k) {
        const plot::ChartSeries& s = *chart.series(k);
        DrawnBarSeries& d = drawn[static_cast<std::size_t>(k)];
        for (const auto& r : device.engine.rectangles) {
            if (r.brush == s.color() && r.pen == s.color().darker(160) &&
                d.bars.size() < static_cast<std::size_t>(s.count()))
                d.bars.push_back(r.rect);
            else if (r.brush == QColor(Qt::white) && r.pen == s.color())
                d.marks.push_back(r.rect);
        }
    }
    return drawn;
}

// Every bar has a mark whose centre stands within the bar's width.
inline ::testing::AssertionResult MarksStandOverTheirBars(const std::vector<DrawnBarSeries>& drawn) {
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        const DrawnBarSeries& d = drawn[k];
        if (d.marks.size() != d.bars.size())
            return ::testing::AssertionFailure()
                   << "series " << k << ": " << d.marks.size() << " marks for " << d.bars.size() << " bars";
        for (std::size_t i = 0; i < d.bars.size(); ++i) {
            const double centre = d.marks[i].center().x();
            if (centre < d.bars[i].left() || centre > d.bars[i].right())
                return ::testing::AssertionFailure() << "series " << k << ", bar " << i << ": mark centre " << centre
                                                     << " beside the bar from " << d.bars[i].left() << " to "
                                                     << d.bars[i].right();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace lumetra::test
