// The marks of a chart's points and bars never print over each other nor touch: a mark whose place
// over its point is taken stands under it, and where that is taken too it is left out. In the 3-D
// view no mark stands on a bar of a row in front of its own: one hidden so stands above those bars. Named cases (events a
// moment apart, 3-D bar rows of different heights) and charts drawn from a fixed seed
// (LUMETRA_RANDOM_CASES asks for more).

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Chart.h"
#include "DrawnBars.h"
#include "fixtures/RandomCases.h"
#include "platform/QtTestApp.h"

using namespace lumetra::plot;
using lumetra::test::App;

namespace {

// The frames of the marks drawn at `size`, every series' (a mark is framed in its series' colour
// over white).
std::vector<QRectF> Marks(Chart& chart, QSize size) {
    std::vector<QRectF> marks;
    for (const auto& series : lumetra::test::DrawnBars(chart, size)) marks.insert(marks.end(), series.marks.begin(), series.marks.end());
    return marks;
}

// No two marks closer than a pixel: a mark's frame would hide the edge of the other's.
::testing::AssertionResult Apart(const std::vector<QRectF>& marks) {
    for (std::size_t i = 0; i < marks.size(); ++i) {
        for (std::size_t j = i + 1; j < marks.size(); ++j) {
            if (marks[i].adjusted(-1, -1, 1, 1).intersects(marks[j])) {
                return ::testing::AssertionFailure() << "mark " << i << " at " << marks[i].x() << ", " << marks[i].y()
                                                     << " over mark " << j << " at " << marks[j].x() << ", " << marks[j].y();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// In the 3-D view no mark stands on the front face of a bar of a row in front of its own: the bar
// would stand before it.
::testing::AssertionResult ClearOfTheBarsInFront(const std::vector<lumetra::test::DrawnBarSeries>& drawn) {
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        for (std::size_t delante = 0; delante < k; ++delante) {
            for (const QRectF& mark : drawn[k].marks) {
                for (const QRectF& bar : drawn[delante].bars) {
                    if (mark.intersects(bar)) {
                        return ::testing::AssertionFailure() << "a mark of row " << k << " at " << mark.x() << ", " << mark.y()
                                                             << " on a bar of row " << delante << " at " << bar.x() << ", " << bar.y();
                    }
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

ChartSeries* MarkedSeries(Chart& chart, SeriesKind kind, QColor color) {
    ChartSeries* s = chart.addSeries(kind);
    s->setColor(color);
    MarksLook look = s->marks();
    look.visible = true;
    look.background = Qt::white;
    s->setMarks(look);
    return s;
}

}  // namespace

TEST(MarksApart, NamedCasesKeepEveryShownMarkClearOfTheOthers) {
    App();
    {
        // Two events a moment apart: the second mark stands under its point.
        Chart chart;
        ChartSeries* s = MarkedSeries(chart, SeriesKind::Point, Qt::darkGreen);
        s->add(10, 199);
        s->add(10.2, 150);
        s->add(50, 170);
        const std::vector<QRectF> marks = Marks(chart, QSize(600, 120));
        EXPECT_EQ(marks.size(), 3u) << "room under the point: none left out";
        EXPECT_TRUE(Apart(marks));
    }
    {
        // Rows of 3-D bars, a tall one in front of low ones.
        Chart chart;
        chart.editLook().view3D = true;
        for (int fila = 0; fila < 7; ++fila) {
            ChartSeries* s = MarkedSeries(chart, SeriesKind::Bar, QColor::fromHsv(fila * 40, 255, 255));
            for (int clase = 0; clase < 10; ++clase) s->add(clase, fila == 0 && clase == 5 ? 4 : (clase + fila) % 3 == 0);
        }
        for (const QSize size : {QSize(1000, 250), QSize(1000, 180), QSize(600, 400)}) {
            SCOPED_TRACE(size.width());
            EXPECT_TRUE(Apart(Marks(chart, size)));
            EXPECT_TRUE(ClearOfTheBarsInFront(lumetra::test::DrawnBars(chart, size)));
        }
    }
    {
        // The Dips and Swells chart on A5 across: a count of 4 in front, zeros in the rows behind it.
        // The second row's "0" was drawn on the tall bar's face, its frame over the lower edge of the
        // "4": it stands above the bar, clear of the "4".
        Chart chart;
        chart.editLook().view3D = true;
        chart.editLook().elevation3D = 338;
        chart.editLook().rotation3D = 330;
        chart.bottomAxis().editStyle().labelStyle = LabelStyle::Text;
        for (int fila = 0; fila < 7; ++fila) {
            ChartSeries* s = MarkedSeries(chart, SeriesKind::Bar, QColor::fromHsv(60 - fila * 10, 255, 255));
            for (int clase = 0; clase < 10; ++clase) s->add(clase, fila == 0 && clase == 5 ? 4 : 0, QStringLiteral("[%1]").arg(clase));
        }
        chart.leftAxis().setMinMax(0, 5);
        for (const QSize size : {QSize(1000, 260), QSize(1000, 200)}) {
            SCOPED_TRACE(size.height());
            const std::vector<lumetra::test::DrawnBarSeries> drawn = lumetra::test::DrawnBars(chart, size);
            EXPECT_TRUE(ClearOfTheBarsInFront(drawn));
            std::vector<QRectF> marks;
            for (const auto& series : drawn) marks.insert(marks.end(), series.marks.begin(), series.marks.end());
            EXPECT_TRUE(Apart(marks));
            EXPECT_EQ(drawn[0].marks.size(), 10u);
            EXPECT_EQ(drawn[1].marks.size(), 10u) << "the second row's count behind the tall bar";
        }
    }
}

// Point and bar series of random values, crowded or spread, at random picture sizes.
TEST(MarksApart, GeneratedChartsKeepEveryShownMarkClearOfTheOthers) {
    App();
    std::mt19937 azar(64);
    const auto entre = [&azar](double a, double b) { return std::uniform_real_distribution<double>(a, b)(azar); };
    const int casos = lumetra::test::RandomCases(60);
    for (int caso = 0; caso < casos; ++caso) {
        Chart chart;
        chart.editLook().view3D = entre(0, 1) < 0.3;
        const int series = 1 + static_cast<int>(entre(0, 4));
        const int puntos = 1 + static_cast<int>(entre(0, 40));
        const double ancho = entre(1, 100);
        for (int k = 0; k < series; ++k) {
            const SeriesKind kind = chart.look().view3D || entre(0, 1) < 0.5 ? SeriesKind::Bar : SeriesKind::Point;
            ChartSeries* s = MarkedSeries(chart, kind, QColor::fromHsv(k * 70, 255, 200));
            for (int i = 0; i < puntos; ++i) s->add(kind == SeriesKind::Bar ? i : entre(0, ancho), std::round(entre(0, 300)));
        }
        const QSize size(static_cast<int>(entre(150, 1200)), static_cast<int>(entre(80, 700)));
        SCOPED_TRACE("case " + std::to_string(caso) + ", " + std::to_string(size.width()) + " x " + std::to_string(size.height()));
        EXPECT_TRUE(Apart(Marks(chart, size)));
        if (chart.look().view3D) {
            EXPECT_TRUE(ClearOfTheBarsInFront(lumetra::test::DrawnBars(chart, size)));
        }
    }
}
