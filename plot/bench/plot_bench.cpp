// Repaint costs of the chart widget. Run with QT_QPA_PLATFORM=offscreen.
// Goals: 8 line series of 1,000,000 points repaint into 1000 x 300 in at most 50 ms on one core;
// a repaint where only the cursor moved costs at most 5 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>

#include "Chart.h"

using namespace lumetra::plot;

namespace {

// Eight line series, each of pointsPerSeries points one second apart (1/86400 day) from day 46145.
// A million points therefore span about 11.6 days. The sawtooth (i % 13) * 0.1 adds up to 1.2 on
// top of the slow sine, so neighbouring points differ and each pixel column holds a spread of
// values.
std::unique_ptr<Chart> LongChart(int pointsPerSeries, bool stairs) {
    auto chart = std::make_unique<Chart>();
    chart->resize(1000, 300);
    chart->editLegend().visible = true;
    const double day = 46145;
    for (int k = 0; k < 8; ++k) {
        auto* s = chart->addSeries(SeriesKind::Line);
        s->setTitle(QStringLiteral("Series %1").arg(k));
        s->setColor(QColor::fromHsv(k * 40, 255, 200));
        s->setStairs(stairs);
        s->setXIsDateTime(true);
        for (int i = 0; i < pointsPerSeries; ++i)
            s->add(day + i / 86400.0, 230 + k + 3 * std::sin(i * 0.001 + k) + (i % 13) * 0.1);
    }
    // The cursor is shown on the first series, so a full repaint includes drawing the cursor.
    chart->cursorTool().setSeries(chart->series(0));
    chart->cursorTool().setActive(true);
    return chart;
}

void BM_FullRepaint(benchmark::State& state) {
    // range(0) is the points per series. A nonzero range(1) draws stairs instead of plain lines.
    const auto chart = LongChart(static_cast<int>(state.range(0)), state.range(1) != 0);
    QImage image(1000, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new painter each iteration: the painter is ended at the end of each pass, and the
        // chart is rendered whole every time.
        QPainter p(&image);
        chart->render(p, QRectF(0, 0, 1000, 300), QSizeF(1000, 300));
    }
    // Items are the points drawn: 8 series times the points per series.
    state.SetItemsProcessed(state.iterations() * 8 * state.range(0));
}
BENCHMARK(BM_FullRepaint)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

void BM_CursorOnlyRepaint(benchmark::State& state) {
    const auto chart = LongChart(1000000, true);
    QImage image(1000, 300, QImage::Format_ARGB32_Premultiplied);
    // Rendering before the loop keeps the first full drawing out of the timed iterations.
    static_cast<QWidget&>(*chart).render(&image);  // builds the cached picture
    const double start = chart->series(0)->x(0);
    int step = 0;
    for (auto _ : state) {
        // 1000 positions 0.0005 day (43.2 s) apart cover half a day from the first x, then the
        // modulo starts over.
        chart->cursorTool().setXValue(start + (step++ % 1000) * 0.0005);
        static_cast<QWidget&>(*chart).render(&image);
    }
}
BENCHMARK(BM_CursorOnlyRepaint)->Unit(benchmark::kMillisecond);

// A page of stacked time charts: four charts of three 30,000-point stair series each, only the
// last with its time labels, rendered as the clipboard picture of the stack.
void BM_StairStack(benchmark::State& state) {
    QWidget sheet;
    sheet.resize(1200, 800);
    std::vector<std::unique_ptr<Chart>> charts;
    QList<Chart*> stack;
    const double day = 46145;
    for (int c = 0; c < 4; ++c) {
        auto chart = std::make_unique<Chart>(&sheet);
        // Each chart is 200 pixels tall at a 199-pixel step, so neighbours share one row. The last
        // chart is 203 pixels tall.
        chart->setGeometry(0, c * 199, 1200, 200 + (c == 3 ? 3 : 0));
        chart->bottomAxis().editStyle().labelsVisible = c == 3;
        for (int k = 0; k < 3; ++k) {
            auto* s = chart->addSeries(SeriesKind::Line);
            s->setColor(QColor::fromHsv(k * 120, 255, 200));
            s->setStairs(true);
            s->setXIsDateTime(true);
            for (int i = 0; i < 30000; ++i)
                s->add(day + i / 1440.0, 230 + k + 3 * std::sin(i * 0.01 + c) + (i % 7) * 0.1);
        }
        stack.append(chart.get());
        charts.push_back(std::move(chart));
    }
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        Chart::renderStack(p, stack);
    }
    state.SetItemsProcessed(state.iterations() * 4 * 3 * 30000);
}
BENCHMARK(BM_StairStack)->Unit(benchmark::kMillisecond);

// One 10,000-point sine line under range(0) grey bands. With 5000 bands, band b spans x from 2b to
// 2b + 2 and y from -1 to 1. For example, band 3 spans 6 to 8, so the bands touch end to end
// across the line.
void BM_ManyBands(benchmark::State& state) {
    Chart chart;
    chart.resize(1000, 300);
    auto* line = chart.addSeries(SeriesKind::Line);
    line->setColor(Qt::blue);
    for (int i = 0; i < 10000; ++i) line->add(i, std::sin(i * 0.01));
    for (int b = 0; b < state.range(0); ++b) {
        auto* band = chart.addSeries(SeriesKind::Shape);
        band->setColor(QColor(192, 192, 192));
        band->setShowInLegend(false);
        band->setRectangle(b * 10000.0 / state.range(0), -1, b * 10000.0 / state.range(0) + 2, 1);
    }
    QImage image(1000, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        chart.render(p, QRectF(0, 0, 1000, 300), QSizeF(1000, 300));
    }
}
BENCHMARK(BM_ManyBands)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The QApplication is made before any chart widget. benchmark::Initialize then reads and
    // removes its own flags from argv.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
