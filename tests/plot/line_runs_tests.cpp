// A decimated line takes the points of a pixel column in runs; its picture must equal the picture
// drawn point by point, whatever the shape of the series and the part of it shown. A line that
// keeps its values as floats draws as the line of the same values as doubles.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "Chart.h"
#include "platform/QtTestApp.h"
#include "fixtures/RandomCases.h"

using namespace lumetra::plot;
using lumetra::test::App;

namespace {

struct LineCase {
    std::string nombre;
    int points;
    double spacing;     // x step; a run of equal x values every `equalEvery` points
    int gapEvery;       // a NaN y every so many points (0: none)
    int infEvery;       // an infinite y every so many points (0: none)
    int equalEvery;     // 0: none
    bool stairs;
    int penWidth;
    double zoomFrom, zoomTo;  // part of the x range shown, as fractions; 0, 1: all
    bool unsorted;            // a few x values out of order
    int chunk;                // points added in steps of this many (1: one by one)
    bool floats = false;      // values given as floats, which the line keeps as floats
};

// The picture of `chart`, point by point, with the points of its only line given as doubles.
QImage PointByPointFromDoubles(Chart& chart) {
    ChartSeries* s = chart.series(0);
    const std::vector<double> xs = s->xValues(), ys = s->yValues();
    s->clear();
    s->addPoints(std::span(xs), std::span(ys));
    chart.setDecimation(false);
    return chart.toImage();
}

int DifferingPixels(const LineCase& c, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0, 1);
    Chart chart;
    chart.resize(421, 230);
    auto* s = chart.addSeries(SeriesKind::Line);
    s->setColor(Qt::black);
    s->setStairs(c.stairs);
    s->setPenWidth(c.penWidth);
    std::vector<double> xs, ys;
    double x = 0, y = 0;
    for (int i = 0; i < c.points; ++i) {
        if (c.equalEvery == 0 || i % c.equalEvery != 0) x += c.spacing * (0.5 + std::fabs(step(random)));
        y += step(random);
        xs.push_back(c.unsorted && i % 37 == 36 ? x - 5 * c.spacing : x);
        ys.push_back(c.gapEvery != 0 && i % c.gapEvery == c.gapEvery - 1  ? NAN
                     : c.infEvery != 0 && i % c.infEvery == c.infEvery - 1 ? INFINITY
                     : c.floats                                            ? static_cast<float>(y)
                                                                           : y);
    }
    for (std::size_t i = 0; i < xs.size(); i += static_cast<std::size_t>(c.chunk)) {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(c.chunk), xs.size() - i);
        if (c.floats) {
            const auto part = std::span(ys).subspan(i, n);
            const auto times = std::span(xs).subspan(i, n);
            s->addPoints(std::make_shared<const std::vector<double>>(times.begin(), times.end()),
                         std::vector<float>(part.begin(), part.end()));
        } else if (n == 1) {
            s->add(xs[i], ys[i]);
        } else {
            s->addPoints(std::span(xs).subspan(i, n), std::span(ys).subspan(i, n));
        }
    }
    if (!xs.empty() && (c.zoomFrom > 0 || c.zoomTo < 1)) {
        const double span = xs.back() - xs.front();
        chart.bottomAxis().setMinMax(xs.front() + span * c.zoomFrom, xs.front() + span * c.zoomTo);
    }
    const QImage decimated = chart.toImage();
    chart.setDecimation(false);
    const QImage full = c.floats ? PointByPointFromDoubles(chart) : chart.toImage();
    int differing = 0;
    for (int r = 0; r < full.height(); ++r)
        for (int col = 0; col < full.width(); ++col) differing += decimated.pixel(col, r) != full.pixel(col, r);
    return differing;
}

TEST(LineRuns, DecimatedPictureEqualsThePointByPointPicture) {
    App();
    const std::vector<LineCase> cases = {
        {"dense line", 60000, 0.01, 0, 0, 0, false, 1, 0, 1, false, 60000},
        {"dense stairs", 60000, 0.01, 0, 0, 0, true, 1, 0, 1, false, 60000},
        {"dense, pen 2", 30000, 0.01, 0, 0, 0, false, 2, 0, 1, false, 30000},
        {"gaps in the runs", 50000, 0.01, 513, 0, 0, false, 1, 0, 1, false, 50000},
        {"gaps every few points", 20000, 0.01, 7, 0, 0, true, 1, 0, 1, false, 20000},
        {"infinite values", 40000, 0.01, 0, 301, 0, false, 1, 0, 1, false, 40000},
        {"runs of equal x", 40000, 0.01, 0, 0, 3, true, 1, 0, 1, false, 40000},
        {"one point", 1, 1, 0, 0, 0, false, 1, 0, 1, false, 1},
        {"two points", 2, 1, 0, 0, 0, true, 1, 0, 1, false, 2},
        {"fewer points than a run", 11, 1, 0, 0, 0, false, 1, 0, 1, false, 1},
        {"zoomed in: points wider than a pixel", 5000, 1, 0, 0, 0, false, 1, 0.4, 0.41, false, 5000},
        {"zoomed in, stairs and gaps", 5000, 1, 13, 0, 0, true, 2, 0.3, 0.33, false, 5000},
        {"zoomed to the middle of a dense line", 80000, 0.01, 997, 0, 0, false, 1, 0.25, 0.6, false, 80000},
        {"added one by one", 3000, 0.01, 211, 0, 0, false, 1, 0, 1, false, 1},
        {"added in uneven steps", 9000, 0.01, 0, 0, 0, true, 1, 0, 1, false, 23},
        {"unsorted: the plain path", 20000, 0.01, 0, 0, 0, false, 1, 0, 1, true, 20000},
        {"floats, with gaps and stairs", 50000, 0.01, 513, 0, 0, true, 1, 0, 1, false, 50000, true},
        {"floats, zoomed in", 5000, 1, 13, 301, 0, false, 2, 0.3, 0.33, false, 5000, true},
        {"floats joined by more floats", 9000, 0.01, 0, 0, 3, true, 1, 0, 1, false, 23, true},
    };
    for (const LineCase& c : cases) EXPECT_EQ(DifferingPixels(c, 63), 0) << c.nombre;
}

// The shape's axes drawn at random: count, density, gaps, infinite values, equal x runs, stairs,
// pen, the part shown, order, the steps of adding.
TEST(LineRuns, GeneratedSeriesKeepThePointByPointPicture) {
    App();
    std::mt19937 random(63);
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int cases = lumetra::test::RandomCases(24);
    for (int k = 0; k < cases; ++k) {
        LineCase c;
        c.points = std::vector<int>{1, 5, 17, 33, 400, 5000, 40000}[static_cast<std::size_t>(pick(7))];
        c.spacing = std::vector<double>{0.001, 0.01, 1}[static_cast<std::size_t>(pick(3))];
        c.gapEvery = std::vector<int>{0, 0, 2, 16, 97}[static_cast<std::size_t>(pick(5))];
        c.infEvery = std::vector<int>{0, 0, 31}[static_cast<std::size_t>(pick(3))];
        c.equalEvery = std::vector<int>{0, 0, 2, 5}[static_cast<std::size_t>(pick(4))];
        c.stairs = pick(2) == 1;
        c.penWidth = 1 + pick(3);
        c.zoomFrom = std::vector<double>{0, 0, 0.1, 0.5}[static_cast<std::size_t>(pick(4))];
        c.zoomTo = c.zoomFrom + std::vector<double>{1, 0.01, 0.3}[static_cast<std::size_t>(pick(3))];
        c.unsorted = pick(6) == 0;
        c.chunk = std::vector<int>{1, 7, 16, 1 << 20}[static_cast<std::size_t>(pick(4))];
        c.floats = pick(3) == 0;
        c.nombre = "case " + std::to_string(k) + ": " + std::to_string(c.points) + " points, spacing " +
                   std::to_string(c.spacing) + ", gaps " + std::to_string(c.gapEvery) + ", inf " +
                   std::to_string(c.infEvery) + ", equal " + std::to_string(c.equalEvery) +
                   (c.stairs ? ", stairs" : "") + ", pen " + std::to_string(c.penWidth) + ", zoom " +
                   std::to_string(c.zoomFrom) + "-" + std::to_string(c.zoomTo) + (c.unsorted ? ", unsorted" : "") +
                   ", steps of " + std::to_string(c.chunk) + (c.floats ? ", floats" : "");
        EXPECT_EQ(DifferingPixels(c, static_cast<unsigned>(k)), 0) << c.nombre;
    }
}

}  // namespace
