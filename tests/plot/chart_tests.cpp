#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QSvgRenderer>
#include <QTextItem>
#include <QXmlStreamReader>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "Chart.h"
#include "ChartLayout.h"
#include "DrawnBars.h"
#include "fixtures/RandomCases.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
using namespace lumetra::plot;
using lumetra::test::App;

namespace {

// The application must exist before the fixture's chart.
struct WithApp {
    WithApp() { App(); }
};

class ChartTest : public testing::Test, private WithApp {
protected:
    void SetUp() override { chart.resize(400, 200); }
    Chart chart;
};

void SendMouse(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent event(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), button,
                      type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

}  // namespace

TEST_F(ChartTest, AutomaticRangesFollowTheActiveSeriesOfEachAxis) {
    auto* left = chart.addSeries(SeriesKind::Line);
    left->setColor(Qt::blue);
    left->add(10, 220.5);
    left->add(20, 239.8);
    auto* right = chart.addSeries(SeriesKind::Line);
    right->setColor(Qt::red);
    right->setVerticalAxis(VerticalAxis::Right);
    right->add(5, 1);
    right->add(15, 3);
    auto* off = chart.addSeries(SeriesKind::Point);
    off->setColor(Qt::green);
    off->add(100, 1e6);
    off->setActive(false);
    chart.recalcLayout();
    EXPECT_EQ(chart.bottomAxis().minimum(), 5);
    EXPECT_EQ(chart.bottomAxis().maximum(), 20);
    EXPECT_EQ(chart.leftAxis().minimum(), 220.5);
    EXPECT_EQ(chart.leftAxis().maximum(), 239.8);
    EXPECT_EQ(chart.rightAxis().minimum(), 1);
    EXPECT_EQ(chart.rightAxis().maximum(), 3);

    // Fixed limits stay; an axis that loses its data keeps its last range.
    chart.leftAxis().setMinMax(200, 250);
    right->clear();
    chart.recalcLayout();
    EXPECT_FALSE(chart.leftAxis().isAutomatic());
    EXPECT_EQ(chart.leftAxis().minimum(), 200);
    EXPECT_EQ(chart.rightAxis().maximum(), 3);
    // Non-finite limits are refused.
    chart.leftAxis().setMinMax(0, NAN);
    EXPECT_EQ(chart.leftAxis().maximum(), 250);
}

// Points added in one step make the same series as points added one by one: values, order,
// extremes over the finite values, and no label or colour of their own.
TEST_F(ChartTest, PointsAddedTogetherEqualPointsAddedOneByOne) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        const char* nombre;
        std::vector<double> xs, ys;
        bool labelledFirst;  // the series already holds a labelled, coloured point
    };
    const Caso casos[] = {{"ascending", {1, 2, 2, 5}, {3, -1, 4, 0}, false},
                          {"not ascending", {1, 5, 4}, {1, 2, 3}, false},
                          {"not finite", {NAN, 3, inf, 7}, {inf, NAN, -2, 9}, false},
                          {"after a labelled point", {10, 11}, {0.5, 0.25}, true},
                          {"empty", {}, {}, false}};
    // Points given as spans, as vectors the series takes over (copied where it holds points), or
    // with x values shared with another series, which a change of either leaves to the other; or
    // with shared x values and float values, which the series keeps as floats until a point joins
    // them (the cases' values are all floats).
    enum class Modo { Spans, Moved, Shared, Floats };
    for (const Modo modo : {Modo::Spans, Modo::Moved, Modo::Shared, Modo::Floats}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(modo == Modo::Moved    ? "moved"
                         : modo == Modo::Shared ? "shared"
                         : modo == Modo::Floats ? "floats"
                                                : "spans");
            ChartSeries* one = chart.addSeries(SeriesKind::Line);
            ChartSeries* all = chart.addSeries(SeriesKind::Line);
            if (c.labelledFirst) {
                one->add(9, 1, QStringLiteral("a"), Qt::red);
                all->add(9, 1, QStringLiteral("a"), Qt::red);
            }
            for (std::size_t i = 0; i < c.xs.size(); ++i) one->add(c.xs[i], c.ys[i]);
            const std::size_t half = c.xs.size() / 2;
            const auto part = [](const std::vector<double>& v, std::size_t from, std::size_t to) {
                return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(from),
                                           v.begin() + static_cast<std::ptrdiff_t>(to));
            };
            ChartSeries* sharer = nullptr;
            if (modo == Modo::Moved) {
                // A longer vector of x values than of y values gives the pairs up to the shorter.
                std::vector<double> xs = part(c.xs, 0, half);
                xs.push_back(99);
                all->addPoints(std::move(xs), part(c.ys, 0, half));
                all->addPoints(part(c.xs, half, c.xs.size()), part(c.ys, half, c.ys.size()));
            } else if (modo == Modo::Shared) {
                // The sharer holds the first half's x values and then changes them.
                const auto firstXs = std::make_shared<const std::vector<double>>(part(c.xs, 0, half));
                sharer = chart.addSeries(SeriesKind::Line);
                sharer->addPoints(firstXs, std::vector<double>(half, 1.0));
                all->addPoints(firstXs, part(c.ys, 0, half));
                sharer->add(-1, 1);
                all->addPoints(std::make_shared<const std::vector<double>>(part(c.xs, half, c.xs.size())),
                               part(c.ys, half, c.ys.size()));
                ASSERT_EQ(sharer->count(), static_cast<int>(half) + 1) << c.nombre;
                for (std::size_t i = 0; i < half; ++i) {
                    const double x = sharer->xValues()[i], given = (*firstXs)[i];
                    EXPECT_TRUE(std::isnan(given) ? std::isnan(x) : x == given) << c.nombre << i;
                }
                EXPECT_EQ(sharer->x(static_cast<int>(half)), -1) << c.nombre;
            } else if (modo == Modo::Floats) {
                const auto floats = [&part](const std::vector<double>& v, std::size_t from, std::size_t to) {
                    const std::vector<double> d = part(v, from, to);
                    return std::vector<float>(d.begin(), d.end());
                };
                const auto shared = [&part](const std::vector<double>& v, std::size_t from, std::size_t to) {
                    return std::make_shared<const std::vector<double>>(part(v, from, to));
                };
                all->addPoints(shared(c.xs, 0, half), floats(c.ys, 0, half));
                all->addPoints(shared(c.xs, half, c.xs.size()), floats(c.ys, half, c.ys.size()));
            } else {
                all->addPoints(std::span(c.xs).first(half), std::span(c.ys).first(half));
                all->addPoints(std::span(c.xs).subspan(half), std::span(c.ys).subspan(half));
            }
            ASSERT_EQ(all->count(), one->count()) << c.nombre;
            ASSERT_EQ(all->blocks().size(), one->blocks().size()) << c.nombre;
            for (std::size_t b = 0; b < one->blocks().size(); ++b) {
                EXPECT_EQ(all->blocks()[b].finite, one->blocks()[b].finite) << c.nombre << b;
            }
            for (int i = 0; i < one->count(); ++i) {
                EXPECT_TRUE(std::isnan(one->x(i)) ? std::isnan(all->x(i)) : all->x(i) == one->x(i)) << c.nombre << i;
                EXPECT_TRUE(std::isnan(one->y(i)) ? std::isnan(all->y(i)) : all->y(i) == one->y(i)) << c.nombre << i;
                EXPECT_EQ(all->label(i), one->label(i)) << c.nombre << i;
                EXPECT_EQ(all->pointColor(i), one->pointColor(i)) << c.nombre << i;
            }
            EXPECT_EQ(all->xAscending(), one->xAscending()) << c.nombre;
            for (const auto extreme :
                 {&ChartSeries::minX, &ChartSeries::maxX, &ChartSeries::minY, &ChartSeries::maxY}) {
                const double a = (all->*extreme)(), b = (one->*extreme)();
                EXPECT_TRUE(std::isnan(b) ? std::isnan(a) : a == b) << c.nombre;
            }
        }
    }
}

TEST_F(ChartTest, ZeroWidthAndHugeRangesDrawWithoutTrouble) {
    auto* s = chart.addSeries(SeriesKind::Line);
    s->setColor(Qt::blue);
    s->add(1, 5);
    s->add(1, 5);
    s->add(1, NAN);
    chart.leftAxis().editStyle().increment = 0;
    chart.recalcLayout();
    EXPECT_EQ(chart.leftAxis().minimum(), 5);
    EXPECT_EQ(chart.leftAxis().maximum(), 5);
    EXPECT_EQ(chart.bottomAxis().minimum(), chart.bottomAxis().maximum());
    EXPECT_FALSE(chart.leftAxis().labels().empty());
    EXPECT_TRUE(std::isfinite(chart.valueToPixel(AxisSide::Left, 5)));
    EXPECT_FALSE(chart.toImage().isNull());

    chart.leftAxis().setMinMax(-0.0, -0.0);
    chart.leftAxis().editStyle().increment = 1e-300;
    s->add(2, 1e300);
    s->add(3, -1e300);
    chart.recalcLayout();
    EXPECT_LE(chart.leftAxis().labels().size(), 501u);
    for (const auto& l : chart.leftAxis().labels()) EXPECT_NE(l.text, "-0");
    EXPECT_FALSE(chart.toImage().isNull());
}

TEST(ChartDecimation, PictureEqualsThePointByPointPicture) {
    App();
    std::mt19937 random(1234);
    std::normal_distribution<double> step(0, 1);
    for (const bool stairs : {false, true}) {
        for (const int width : {150, 333, 800}) {
            Chart chart;
            chart.resize(width, 240);
            auto* s = chart.addSeries(SeriesKind::Line);
            s->setColor(Qt::black);
            s->setStairs(stairs);
            double y = 0, x = 0;
            for (int i = 0; i < 20000; ++i) {
                x += i % 97 == 0 ? 3.0 : 0.01 + std::fabs(step(random)) * 0.02;  // uneven spacing, some jumps
                y += step(random);
                s->add(x, i % 4999 == 4998 ? NAN : y);  // a few gaps
            }
            const QImage decimated = chart.toImage();
            chart.setDecimation(false);
            const QImage full = chart.toImage();
            int differing = 0;
            for (int r = 0; r < full.height(); ++r)
                for (int c = 0; c < full.width(); ++c) differing += decimated.pixel(c, r) != full.pixel(c, r);
            EXPECT_EQ(differing, 0) << "width " << width << (stairs ? " stairs" : " line");
        }
    }
}

// A picture drawn into an image writes the vertical and horizontal segments of its lines straight
// into the pixels; recorded into a QPicture and played back, every segment is stroked: the plots
// must not differ by one pixel (pen width 3 is always stroked: the reference of the comparison).
TEST(ChartDecimation, SegmentsWrittenAsPixelsEqualStrokedOnes) {
    App();
    std::mt19937 random(99);
    std::normal_distribution<double> step(0, 1);
    for (const bool decimate : {true, false}) {
        for (const int penWidth : {1, 2, 3}) {
            for (const bool stairs : {false, true}) {
                Chart chart;
                chart.resize(500, 260);
                chart.setDecimation(decimate);
                for (int k = 0; k < 2; ++k) {
                    auto* s = chart.addSeries(SeriesKind::Line);
                    s->setColor(k == 0 ? QColor(Qt::blue) : QColor(200, 0, 0));
                    s->setPenWidth(penWidth);
                    s->setStairs(stairs);
                    s->setVerticalAxis(k == 0 ? VerticalAxis::Left : VerticalAxis::Right);
                    double y = 0;
                    for (int i = 0; i < 3000; ++i) {
                        y += step(random) * (k + 1);
                        s->add(i * 0.37, i % 1200 == 1199 ? NAN : 40 * std::sin(i * 0.02 + k) + y);
                    }
                }
                const QImage direct = chart.toImage();
                QPicture picture;
                {
                    QPainter p(&picture);
                    chart.render(p, QRectF(0, 0, 500, 260), QSizeF(500, 260));
                }
                QImage played(direct.size(), direct.format());
                played.fill(Qt::white);
                {
                    QPainter p(&played);
                    p.drawPicture(0, 0, picture);
                }
                // The same picture drawn at an offset into a larger image (as in a stack of charts).
                QImage moved(direct.width() + 20, direct.height() + 20, direct.format());
                moved.fill(Qt::white);
                {
                    QPainter p(&moved);
                    chart.render(p, QRectF(7, 5, 500, 260), QSizeF(500, 260));
                }
                chart.recalcLayout();
                const QRect plot = chart.plotRect();  // the texts around it are laid out anew in playback
                int differing = 0, differingMoved = 0;
                for (int r = plot.top(); r <= plot.bottom(); ++r) {
                    for (int c = plot.left(); c <= plot.right(); ++c) {
                        differing += direct.pixel(c, r) != played.pixel(c, r);
                        differingMoved += moved.pixel(c + 7, r + 5) != played.pixel(c, r);
                    }
                }
                const std::string name = "pen " + std::to_string(penWidth) + (stairs ? " stairs" : " line") +
                                         (decimate ? " decimated" : " point by point");
                EXPECT_EQ(differing, 0) << name;
                EXPECT_EQ(differingMoved, 0) << name << " at an offset";
            }
        }
    }
}

TEST_F(ChartTest, AxisHitTestAndValuePixelRoundTrip) {
    auto* s = chart.addSeries(SeriesKind::Line);
    s->setColor(Qt::blue);
    s->add(0, 0);
    s->add(100, 50);
    auto* r = chart.addSeries(SeriesKind::Line);
    r->setColor(Qt::red);
    r->setVerticalAxis(VerticalAxis::Right);
    r->add(0, -1);
    r->add(100, 1);
    chart.bottomAxis().editStyle().title = QStringLiteral("Time");
    chart.recalcLayout();
    const QRect plot = chart.plotRect();
    ASSERT_TRUE(plot.isValid());
    const int midY = plot.center().y(), midX = plot.center().x();
    EXPECT_EQ(chart.axisAt(QPoint(plot.left() - 10, midY)), AxisSide::Left);
    EXPECT_EQ(chart.axisAt(QPoint(plot.right() + 10, midY)), AxisSide::Right);
    EXPECT_EQ(chart.axisAt(QPoint(midX, plot.bottom() + 8)), AxisSide::Bottom);
    EXPECT_EQ(chart.axisAt(plot.center()), std::nullopt);

    for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom}) {
        const ChartAxis& a = chart.axis(side);
        for (double f : {0.0, 0.3, 1.0}) {
            const double v = a.minimum() + f * (a.maximum() - a.minimum());
            EXPECT_NEAR(chart.pixelToValue(side, chart.valueToPixel(side, v)), v, 1e-9);
        }
    }
    EXPECT_NEAR(chart.valueToPixel(AxisSide::Bottom, 0), plot.left(), 1);
    EXPECT_NEAR(chart.valueToPixel(AxisSide::Left, 0), plot.bottom(), 1);

    int clicked = -1;
    QObject::connect(&chart, &Chart::axisClicked,
                     [&](AxisSide side, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { clicked = static_cast<int>(side); });
    int pressedX = -1;
    QObject::connect(&chart, &Chart::mousePressed,
                     [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int) { pressedX = x; });
    SendMouse(chart, QEvent::MouseButtonPress, QPoint(plot.right() + 10, midY), Qt::RightButton);
    EXPECT_EQ(clicked, static_cast<int>(AxisSide::Right));
    EXPECT_EQ(pressedX, plot.right() + 10);
}

TEST_F(ChartTest, CursorSnapsToThePointsOfItsSeries) {
    auto* s = chart.addSeries(SeriesKind::Line);
    s->setColor(Qt::blue);
    for (int i = 0; i <= 10; ++i) s->add(i * 10, i * i);
    chart.cursorTool().setSeries(s);
    chart.cursorTool().setActive(true);
    chart.recalcLayout();
    std::vector<std::tuple<double, double, int>> snaps;
    QObject::connect(&chart, &Chart::cursorSnapChanged,
                     [&](int, int, double x, double y, ChartSeries* series, int index) {
                         EXPECT_EQ(series, s);
                         snaps.emplace_back(x, y, index);
                     });
    auto pixel = [&](double x) { return static_cast<int>(std::lround(chart.valueToPixel(AxisSide::Bottom, x))); };
    const int y = chart.plotRect().center().y();
    SendMouse(chart, QEvent::MouseMove, QPoint(pixel(31), y));
    SendMouse(chart, QEvent::MouseMove, QPoint(pixel(33), y));  // same point: no new event
    SendMouse(chart, QEvent::MouseMove, QPoint(pixel(37), y));
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0], std::make_tuple(30.0, 9.0, 3));
    EXPECT_EQ(snaps[1], std::make_tuple(40.0, 16.0, 4));
    EXPECT_EQ(chart.cursorTool().xValue(), 40);

    chart.cursorTool().setXValue(72);
    EXPECT_EQ(chart.cursorTool().snappedIndex(), 7);
    chart.removeSeries(s);
    EXPECT_EQ(chart.cursorTool().series(), nullptr);
    SendMouse(chart, QEvent::MouseMove, QPoint(pixel(50), y));  // follows the mouse without a series
}

TEST_F(ChartTest, RectangleZoomAndUndo) {
    auto* s = chart.addSeries(SeriesKind::Line);
    s->setColor(Qt::blue);
    s->add(0, 0);
    s->add(100, 10);
    chart.leftAxis().setMinMax(0, 20);
    chart.recalcLayout();
    auto px = [&](double x) { return static_cast<int>(std::lround(chart.valueToPixel(AxisSide::Bottom, x))); };
    auto py = [&](double y) { return static_cast<int>(std::lround(chart.valueToPixel(AxisSide::Left, y))); };
    const QRect rect(QPoint(px(20), py(15)), QPoint(px(60), py(5)));
    chart.zoomRect(rect);
    EXPECT_TRUE(chart.isZoomed());
    EXPECT_NEAR(chart.bottomAxis().minimum(), 20, 0.5);
    EXPECT_NEAR(chart.bottomAxis().maximum(), 60, 0.5);
    EXPECT_NEAR(chart.leftAxis().minimum(), 5, 0.2);
    EXPECT_NEAR(chart.leftAxis().maximum(), 15, 0.2);
    chart.zoomRect(QRect(QPoint(px(30), py(10)), QPoint(px(40), py(8))));  // a second zoom, one undo
    chart.undoZoom();
    EXPECT_FALSE(chart.isZoomed());
    EXPECT_TRUE(chart.bottomAxis().isAutomatic());
    EXPECT_EQ(chart.bottomAxis().maximum(), 100);
    EXPECT_FALSE(chart.leftAxis().isAutomatic());
    EXPECT_EQ(chart.leftAxis().maximum(), 20);
}

namespace {

// A red bar from 0 to 10 in the middle of a fixed 0..20 range.
void RedBarChart(Chart& chart) {
    chart.editLook().titleLines = {QStringLiteral("Probe title")};
    auto* bars = chart.addSeries(SeriesKind::Bar);
    bars->setColor(Qt::red);
    bars->setBarWidthPercent(50);
    bars->add(1, 10);
    bars->add(2, 0);
    bars->add(3, 0);
    chart.bottomAxis().setMinMax(0, 4);
    chart.leftAxis().setMinMax(0, 20);
}

}  // namespace

TEST_F(ChartTest, RendersIntoImagesAtAnyScale) {
    RedBarChart(chart);
    chart.recalcLayout();
    const QPoint inBar(static_cast<int>(chart.valueToPixel(AxisSide::Bottom, 1)),
                       static_cast<int>(chart.valueToPixel(AxisSide::Left, 5)));
    const QPoint aboveBar(inBar.x(), static_cast<int>(chart.valueToPixel(AxisSide::Left, 15)));
    const QImage image = chart.toImage();
    EXPECT_TRUE(IsRed(image.pixel(inBar)));
    EXPECT_EQ(image.pixel(aboveBar), qRgb(255, 255, 255));

    // The same picture stretched into a cell twice as large, with a white edge left and right.
    QImage big(1000, 400, QImage::Format_ARGB32);
    big.fill(Qt::green);
    {
        QPainter p(&big);
        chart.render(p, QRectF(100, 0, 800, 400), QSizeF(400, 200));
    }
    EXPECT_EQ(big.pixel(50, 200), QColor(Qt::green).rgb());  // outside the target rectangle
    EXPECT_TRUE(IsRed(big.pixel(100 + inBar.x() * 2, inBar.y() * 2)));
    EXPECT_EQ(big.pixel(100 + aboveBar.x() * 2, aboveBar.y() * 2), qRgb(255, 255, 255));
}

TEST_F(ChartTest, WritesSvgThatOtherReadersParse) {
    RedBarChart(chart);
    const QByteArray svg = chart.toSvg();
    QXmlStreamReader xml(svg);
    bool sawTitle = false;
    int elements = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) ++elements;
        if (xml.isCharacters() && xml.text().contains(QStringLiteral("Probe title"))) sawTitle = true;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(sawTitle);
    EXPECT_GT(elements, 10);

    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        renderer.render(&p);
    }
    chart.recalcLayout();
    EXPECT_TRUE(IsRed(image.pixel(static_cast<int>(chart.valueToPixel(AxisSide::Bottom, 1)),
                                  static_cast<int>(chart.valueToPixel(AxisSide::Left, 5)))));

    EXPECT_EQ(Chart::svgPathFor(QStringLiteral("/pictures/voltage.emf")), QStringLiteral("/pictures/voltage.svg"));
}

namespace {

// The page contents of a PDF: its deflated streams, inflated.
QByteArray InflatedStreams(const QByteArray& pdf) {
    QByteArray out;
    for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
        const qsizetype begin = at + 7, end = pdf.indexOf("endstream", begin);
        if (end < 0) break;
        const QByteArray stream = pdf.mid(begin, end - begin);
        out += stream.startsWith('\x78') ? qUncompress(QByteArray::fromHex("00100000") + stream) : stream;
        at = end + 9;
    }
    return out;
}

}  // namespace

TEST_F(ChartTest, PrintsIntoPdf) {
    RedBarChart(chart);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        QPainter p(&pdf);
        chart.render(p, QRectF(0, 0, pdf.width(), pdf.width() / 3.0), QSizeF(1000, 1000 / 3.0));
    }
    const QByteArray data = buffer.data();
    EXPECT_TRUE(data.startsWith("%PDF-"));
    EXPECT_TRUE(data.trimmed().endsWith("%%EOF"));
    EXPECT_TRUE(InflatedStreams(data).contains("1 0 0 scn"));  // the red fill of the bar
}

TEST(ChartClipboard, StackedChartsKeepTheirPositions) {
    App();
    QWidget sheet;
    sheet.resize(300, 300);
    Chart top(&sheet), bottom(&sheet);
    top.setGeometry(0, 0, 300, 100);
    bottom.setGeometry(0, 99, 300, 100);  // one pixel of overlap
    bottom.editLook().background = Qt::blue;
    Chart::copyStackToClipboard({&top, &bottom});
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    ASSERT_EQ(image.size(), QSize(300, 200));
    EXPECT_EQ(image.pixel(2, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(2, 150), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 199), qRgb(255, 255, 255));  // below the last chart
    EXPECT_TRUE(mime->data(QStringLiteral("image/svg+xml")).contains("<svg"));

    top.copyToClipboard();
    EXPECT_EQ(qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData()).size(), QSize(300, 100));
}

namespace {

bool IsGreen(QRgb c) { return qGreen(c) > 120 && qRed(c) < 60 && qBlue(c) < 60; }

// The most pixels of one kind on a line through the plot at pixel `at` (a column for the bottom
// axis, a row for a vertical one), looking one pixel either side for rounding.
int PixelsAlong(const QImage& image, const QRect& plot, AxisSide side, double at, bool (*kind)(QRgb)) {
    int best = 0;
    for (int d = -1; d <= 1; ++d) {
        const int line = static_cast<int>(std::lround(at)) + d;
        int count = 0;
        if (side == AxisSide::Bottom)
            for (int y = plot.top() + 1; y < plot.bottom(); ++y) count += kind(image.pixel(line, y));
        else
            for (int x = plot.left() + 1; x < plot.right(); ++x) count += kind(image.pixel(x, line));
        best = std::max(best, count);
    }
    return best;
}

}  // namespace

// Every chart of a stack but the last hides its time labels; all show the time grid.
TEST(ChartGrid, HiddenLabelsKeepTheirGridLinesAndTicks) {
    App();
    for (AxisSide side : {AxisSide::Bottom, AxisSide::Left}) {
        SCOPED_TRACE(side == AxisSide::Bottom ? "bottom axis" : "left axis");
        Chart shown, hidden;
        for (Chart* chart : {&shown, &hidden}) {
            chart->resize(400, 200);
            auto* s = chart->addSeries(SeriesKind::Line);
            s->setColor(Qt::blue);
            s->add(0, 0);
            s->add(100, 50);
            chart->bottomAxis().setMinMax(0, 100);
            chart->leftAxis().setMinMax(0, 50);
            AxisStyle& st = chart->axis(side).editStyle();
            st.increment = 10;
            st.gridColor = QColor(0, 160, 0);
            st.gridStyle = Qt::SolidLine;
        }
        hidden.axis(side).editStyle().labelsVisible = false;
        shown.recalcLayout();
        hidden.recalcLayout();
        const auto& labels = hidden.axis(side).labels();
        ASSERT_EQ(labels.size(), shown.axis(side).labels().size());
        if (side == AxisSide::Bottom) {  // the same width: a stack's charts share the label positions
            for (std::size_t i = 0; i < labels.size(); ++i)
                EXPECT_EQ(labels[i].value, shown.axis(side).labels()[i].value) << "label " << i;
        }
        const QImage image = hidden.toImage();
        const QRect plot = hidden.plotRect();
        const double middle = hidden.valueToPixel(side, labels[labels.size() / 2].value);
        const int length = side == AxisSide::Bottom ? plot.height() : plot.width();
        EXPECT_GT(PixelsAlong(image, plot, side, middle, IsGreen), length * 3 / 4);
        // The tick outside the plot, at the label's place.
        const QPoint tick = side == AxisSide::Bottom ? QPoint(static_cast<int>(std::lround(middle)), plot.bottom() + 3)
                                                     : QPoint(plot.left() - 3, static_cast<int>(std::lround(middle)));
        bool black = false;
        for (int d = -1; d <= 1; ++d) {
            const QPoint p = side == AxisSide::Bottom ? tick + QPoint(d, 0) : tick + QPoint(0, d);
            black = black || image.pixel(p) == qRgb(0, 0, 0);
        }
        EXPECT_TRUE(black);
    }
}

namespace {

// Red pixels in the rows [top, bottom) of the columns [left, right).
int RedPixels(const QImage& image, int left, int right, int top, int bottom) {
    int count = 0;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(0, left); x < std::min(right, image.width()); ++x) count += IsRed(image.pixel(x, y));
    return count;
}

}  // namespace

TEST_F(ChartTest, MarkersOnTheEdgesOfFixedLimitsAreDrawnWhole) {
    chart.editLook().marginTop = 25;  // room above the plot for the pointer and its mark
    chart.editLook().marginBottom = 10;
    chart.bottomAxis().editStyle().visible = false;
    chart.bottomAxis().setMinMax(0, 10);
    chart.leftAxis().setMinMax(0, 10);
    MarksLook marks;
    marks.visible = true;
    struct Case {
        const char* name;
        PointerStyle style;
        double y;
        bool top;
    };
    for (const Case& c : {Case{"triangle at the maximum", PointerStyle::Triangle, 10, true},
                          Case{"down-triangle at the minimum", PointerStyle::DownTriangle, 0, false}}) {
        SCOPED_TRACE(c.name);
        chart.clearSeries();
        auto* s = chart.addSeries(SeriesKind::Point);
        s->setColor(Qt::red);
        s->setPointerStyle(c.style);
        s->setPointerSize(6);
        s->setMarks(marks);
        s->add(3, c.y);
        s->add(7, c.top ? 10.4 : -0.4);  // beyond the limit: neither pointer nor mark
        chart.recalcLayout();
        const QImage image = chart.toImage();
        EXPECT_EQ(chart.leftAxis().minimum(), 0);
        EXPECT_EQ(chart.leftAxis().maximum(), 10);
        const QRect plot = chart.plotRect();
        const int x3 = static_cast<int>(std::lround(chart.valueToPixel(AxisSide::Bottom, 3)));
        const int x7 = static_cast<int>(std::lround(chart.valueToPixel(AxisSide::Bottom, 7)));
        // The apex, four pixels beyond the edge.
        const int apex = c.top ? plot.top() - 4 : plot.bottom() + 4;
        EXPECT_GT(RedPixels(image, x3 - 1, x3 + 2, apex, apex + 1), 0);
        if (c.top) {
            EXPECT_GT(RedPixels(image, x3 - 30, x3 + 30, 0, plot.top() - 8), 0) << "the mark above the pointer";
        }
        EXPECT_EQ(RedPixels(image, x7 - 30, x7 + 30, 0, image.height()), 0);
    }
}

TEST_F(ChartTest, MarksOfPointsOnTheSidesOfThePlotMoveInwardsWhole) {
    chart.editLook().marginTop = 25;
    chart.bottomAxis().setMinMax(0, 10);
    chart.leftAxis().setMinMax(0, 10);
    MarksLook marks;
    marks.visible = true;
    for (double x : {0.0, 10.0}) {
        SCOPED_TRACE(x);
        chart.clearSeries();
        auto* s = chart.addSeries(SeriesKind::Point);
        s->setColor(Qt::red);
        s->setPointerVisible(false);
        s->setMarks(marks);
        s->add(x, 5);
        chart.recalcLayout();
        const QImage image = chart.toImage();
        const QRect plot = chart.plotRect();
        const int y = static_cast<int>(std::lround(chart.valueToPixel(AxisSide::Left, 5)));
        // Both vertical edges of the mark's frame: columns of the rows above the point that are
        // red over most of the mark's height.
        int edges = 0;
        for (int column = plot.left() - 2; column <= plot.right() + 2; ++column) {
            edges += RedPixels(image, column, column + 1, y - 30, y) >= 8 ? 1 : 0;
        }
        EXPECT_EQ(edges, 2);
    }
}

// A mark that would stand over the chart's title stands under its point instead; without a title
// it keeps its place above the plot.
TEST_F(ChartTest, MarksAtTheTopOfThePlotLeaveTheTitleClear) {
    chart.editLook().marginTop = 20;  // room for the mark above the plot
    chart.bottomAxis().setMinMax(0, 10);
    chart.leftAxis().setMinMax(0, 10);
    MarksLook marks;
    marks.visible = true;
    marks.style = MarkStyle::Label;
    auto* s = chart.addSeries(SeriesKind::Point);
    s->setColor(Qt::red);
    s->setPointerVisible(false);
    s->setMarks(marks);
    s->add(5, 10, "3m:20s");
    for (const bool titulo : {false, true}) {
        SCOPED_TRACE(titulo ? "with a title" : "without a title");
        chart.editLook().titleLines = titulo ? QStringList{"Flicker. From 02/11/2026"} : QStringList{};
        chart.recalcLayout();
        const QImage image = chart.toImage();
        const QRect plot = chart.plotRect();
        EXPECT_EQ(RedPixels(image, 0, image.width(), 0, plot.top() - 1) > 0, !titulo) << "above the plot";
        EXPECT_EQ(RedPixels(image, 0, image.width(), plot.top() + 2, plot.bottom()) > 0, titulo) << "inside the plot";
    }
}

// A chart given back its first state draws as a new chart does, whatever it showed before.
TEST_F(ChartTest, ResetGivesTheStateOfANewChart) {
    chart.editLook().titleLines = {"Harmonics"};
    chart.editLook().view3D = true;
    chart.editLegend().visible = true;
    for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom}) {
        AxisStyle& st = chart.axis(side).editStyle();
        st.title = "Harmonic Order";
        st.labelStyle = LabelStyle::Text;
        st.roundFirstLabel = false;
        st.increment = 3.7;
        st.labelFont.setPointSize(12);
        chart.axis(side).setMinMax(-3, 17);
    }
    auto* barras = chart.addSeries(SeriesKind::Bar);
    barras->add(1, 5, "H1");
    chart.recalcLayout();
    chart.zoomRect(QRect(100, 50, 100, 50));
    chart.reset();
    EXPECT_EQ(chart.seriesCount(), 0);
    EXPECT_FALSE(chart.isZoomed());
    Chart nuevo;
    nuevo.resize(chart.size());
    for (Chart* c : {&chart, &nuevo}) {
        auto* linea = c->addSeries(SeriesKind::Line);
        linea->add(0, -616.5);
        linea->add(40, 283.4);
    }
    chart.recalcLayout();
    nuevo.recalcLayout();
    for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom}) {
        EXPECT_TRUE(chart.axis(side).isAutomatic());
        ASSERT_EQ(chart.axis(side).labels().size(), nuevo.axis(side).labels().size());
        for (std::size_t i = 0; i < nuevo.axis(side).labels().size(); ++i) {
            EXPECT_EQ(chart.axis(side).labels()[i].text, nuevo.axis(side).labels()[i].text);
        }
    }
    EXPECT_EQ(chart.toImage(), nuevo.toImage());
}

// A pointer at the first or the last instant of a fixed range is drawn whole inside the plot,
// as one in the middle is.
TEST_F(ChartTest, PointersOnTheSidesOfThePlotMoveInwardsWhole) {
    chart.bottomAxis().setMinMax(0, 10);
    chart.leftAxis().setMinMax(0, 10);
    chart.bottomAxis().editStyle().visible = false;
    const auto pointer = [this](double x) {
        chart.clearSeries();
        auto* s = chart.addSeries(SeriesKind::Point);
        s->setColor(Qt::red);
        s->setPointerStyle(PointerStyle::DownTriangle);
        s->setPointerSize(6);
        s->add(x, 5);
        chart.recalcLayout();
        const QImage image = chart.toImage();
        const QRect plot = chart.plotRect();
        return std::pair{RedPixels(image, 0, image.width(), 0, image.height()),
                         RedPixels(image, plot.left() + 1, plot.right(), 0, image.height())};
    };
    const int whole = pointer(5).first;
    ASSERT_GT(whole, 20);
    for (double x : {0.0, 10.0}) {
        const auto [all, within] = pointer(x);
        EXPECT_GT(all, whole * 0.9) << x << ": cut by the frame";
        EXPECT_EQ(within, all) << x;
    }
}

TEST_F(ChartTest, AutomaticAxisIsPaddedSoThatMarkersFit) {
    auto* s = chart.addSeries(SeriesKind::Point);
    s->setColor(Qt::red);
    s->setPointerStyle(PointerStyle::Triangle);
    s->setPointerSize(6);
    for (int i = 0; i <= 10; ++i) s->add(i, i);
    chart.recalcLayout();
    const QRect plot = chart.plotRect();
    EXPECT_GE(chart.valueToPixel(AxisSide::Left, 10) - plot.top(), 5);
    EXPECT_GE(plot.top() + plot.height() - chart.valueToPixel(AxisSide::Left, 0), 5);
    // The axis reports the range it shows.
    EXPECT_GT(chart.leftAxis().maximum(), 10);
    EXPECT_LT(chart.leftAxis().minimum(), 0);
    EXPECT_EQ(chart.bottomAxis().minimum(), 0);  // only vertical ranges are padded

    // A band drawn over the reported range (as the event bands are) pads nothing further.
    const double top = chart.leftAxis().maximum(), bottom = chart.leftAxis().minimum();
    auto* band = chart.addSeries(SeriesKind::Shape);
    band->setColor(Qt::gray);
    band->setRectangle(2, bottom, 4, top);
    chart.recalcLayout();
    chart.recalcLayout();
    EXPECT_DOUBLE_EQ(chart.leftAxis().maximum(), top);
    EXPECT_DOUBLE_EQ(chart.leftAxis().minimum(), bottom);
}

TEST(ChartLegend, ListsTheActiveSeriesAndKeepsItsRoomInAnyColour) {
    App();
    auto legendChart = [](bool extraActive, bool extraInLegend, bool whiteOnWhite) {
        auto chart = std::make_unique<Chart>();
        chart->resize(400, 200);
        LegendStyle& legend = chart->editLegend();
        legend.visible = true;
        if (whiteOnWhite) {
            legend.fontColor = legend.frameColor = Qt::white;
            legend.symbolPen = false;
        }
        auto* avg = chart->addSeries(SeriesKind::Line);
        avg->setTitle(QStringLiteral("Avg"));
        avg->setColor(Qt::blue);
        avg->add(0, 0);
        avg->add(1, 1);
        auto* extra = chart->addSeries(SeriesKind::Line);
        extra->setTitle(QStringLiteral("A much longer series title"));
        extra->setColor(Qt::red);
        extra->setActive(extraActive);
        extra->setShowInLegend(extraInLegend);
        extra->add(0.5, 0.5);  // inside the ranges of the first: the axes stay alike
        chart->recalcLayout();
        return chart->plotRect().width();
    };
    const int withExtra = legendChart(true, true, false);
    const int alone = legendChart(false, true, false);
    EXPECT_GT(alone, withExtra) << "the long title widens the legend";
    EXPECT_EQ(legendChart(true, false, false), alone) << "a series kept out of the legend";
    EXPECT_EQ(legendChart(true, true, true), withExtra) << "a legend drawn white on white";
}

TEST_F(ChartTest, MarginsArePercentOfTheChartWidthAndHeight) {
    ChartLook& look = chart.editLook();
    look.marginLeft = 10;
    look.marginRight = 5;
    look.marginTop = 20;
    look.marginBottom = 10;
    for (AxisSide side : {AxisSide::Left, AxisSide::Bottom}) chart.axis(side).editStyle().visible = false;
    chart.recalcLayout();
    EXPECT_EQ(chart.plotRect(), QRect(40, 40, 340, 140));  // of a 400 x 200 chart
}

// The title's rectangle, known before the chart is laid out, is the one the layout gives it: with
// and without a title, shown or hidden, one or more lines, in fonts and margins and picture sizes
// of a table and random ones from a fixed seed.
TEST_F(ChartTest, TheTitlesRectangleBeforeTheLayoutIsTheLayouts) {
    struct Caso {
        QStringList lineas;
        bool visible;
        double puntos, izquierda, derecha, arriba;
        QSizeF tamano;
    };
    std::vector<Caso> casos = {
        {{}, true, 8, 1, 1, 6, {1000, 371}},
        {{"Voltage. From 09/12/2025 00:00:00"}, true, 8, 1, 1, 6, {1000, 371}},
        {{"Voltage", "Second line"}, true, 11, 10, 5, 20, {400, 200}},
        {{"Hidden"}, false, 8, 1, 1, 6, {1000, 371}},
        {{"Margins meet"}, true, 8, 60, 40, 6, {333, 97}},
        {{"Tiny"}, true, 3, 1, 1, 6, {7, 3}},
    };
    std::mt19937 azar(85);
    std::uniform_real_distribution<double> margen(0, 40), lado(1, 3000), puntos(1, 30);
    for (int i = test::RandomCases(50); i > 0; --i) {
        QStringList lineas;
        for (int n = static_cast<int>(azar() % 4); n > 0; --n) lineas << QStringLiteral("Line %1").arg(n);
        casos.push_back({lineas, azar() % 4 != 0, puntos(azar), margen(azar), margen(azar), margen(azar),
                         {lado(azar), lado(azar)}});
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lineas.join('/').toStdString() + " at " + std::to_string(c.tamano.width()) + " x " +
                     std::to_string(c.tamano.height()));
        ChartLook& look = chart.editLook();
        look.titleLines = c.lineas;
        look.titleVisible = c.visible;
        look.titleFont.setPointSizeF(c.puntos);
        look.marginLeft = c.izquierda;
        look.marginRight = c.derecha;
        look.marginTop = c.arriba;
        const QRectF antes = TitleRect(chart, c.tamano);
        const QRectF dispuesto = ComputeChartLayout(chart, c.tamano).titleRect;
        // Bit for bit: the measure of a chart decides on the rectangle before and after.
        for (const auto lado : {&QRectF::x, &QRectF::y, &QRectF::width, &QRectF::height}) {
            EXPECT_EQ(std::bit_cast<quint64>((antes.*lado)()), std::bit_cast<quint64>((dispuesto.*lado)()));
        }
    }
}

TEST_F(ChartTest, StairsHoldEachValueUntilTheNextPointsX) {
    chart.leftAxis().editStyle().gridVisible = false;
    chart.bottomAxis().editStyle().gridVisible = false;
    auto* s = chart.addSeries(SeriesKind::Line);
    s->setColor(Qt::red);
    s->setStairs(true);
    s->add(0, 1);
    s->add(10, 3);
    s->add(20, 2);
    chart.bottomAxis().setMinMax(0, 20);
    chart.leftAxis().setMinMax(0, 4);
    chart.recalcLayout();
    const QImage image = chart.toImage();
    auto red = [&](double x, double y) {
        const QPoint p(static_cast<int>(std::lround(chart.valueToPixel(AxisSide::Bottom, x))),
                       static_cast<int>(std::lround(chart.valueToPixel(AxisSide::Left, y))));
        return RedPixels(image, p.x(), p.x() + 1, p.y() - 1, p.y() + 2) > 0;
    };
    EXPECT_TRUE(red(5, 1));
    EXPECT_FALSE(red(5, 3));
    EXPECT_TRUE(red(15, 3));
    EXPECT_FALSE(red(15, 2));
    EXPECT_TRUE(red(10, 2)) << "the rise at the next point's x";
}

// Limits that overflow or underflow the pixel arithmetic, and axis spans of no length.
TEST(ChartRanges, ExtremeLimitsDrawWithFinitePixels) {
    App();
    struct Case {
        const char* name;
        double lo, hi;
        double startPercent, endPercent;
    };
    const Case cases[] = {
        {"zero width near the largest double", 1.79e308, 1.79e308, 0, 100},
        {"zero width at the smallest denormal", 5e-324, 5e-324, 0, 100},
        {"width beyond the largest double", -1.7e308, 1.7e308, 0, 100},
        {"axis span of no length", 0, 10, 50, 50},
        {"axis span not a number", 0, 10, NAN, 100},
    };
    for (const Case& c : cases) {
        Chart chart;
        chart.resize(300, 150);
        auto* s = chart.addSeries(SeriesKind::Line);
        s->setColor(Qt::blue);
        s->setXIsDateTime(true);  // date-time labels for the extreme bottom ranges too
        s->add(c.lo, c.lo);
        s->add(c.hi, c.hi);
        chart.leftAxis().editStyle().startPercent = c.startPercent;
        chart.leftAxis().editStyle().endPercent = c.endPercent;
        chart.recalcLayout();
        for (AxisSide side : {AxisSide::Left, AxisSide::Bottom}) {
            EXPECT_TRUE(std::isfinite(chart.valueToPixel(side, c.lo))) << c.name;
            EXPECT_TRUE(std::isfinite(chart.pixelToValue(side, 10))) << c.name;
            EXPECT_LE(chart.axis(side).labels().size(), 501u) << c.name;
        }
        EXPECT_FALSE(chart.toImage().isNull()) << c.name;
    }
}

namespace {

// The rows of the ink in the columns [left, right), in runs of touching rows: one run per text
// of a column of texts.
std::vector<std::pair<int, int>> InkRuns(const QImage& image, int left, int right) {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = std::max(0, left); x < std::min(right, image.width()) && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (!ink) continue;
        if (!runs.empty() && runs.back().second == y - 1) runs.back().second = y;
        else runs.emplace_back(y, y);
    }
    return runs;
}

// A chart of `height` with a fixed left axis and no time labels under its plot, as the charts of a
// stack but the last.
void StackedChart(Chart& chart, int height) {
    chart.resize(400, height);
    chart.leftAxis().setMinMax(0, 240);
    chart.leftAxis().editStyle().increment = 120;
    chart.bottomAxis().editStyle().labelsVisible = false;
}

}  // namespace

TEST(ChartAxisNumbers, NumbersAtThePlotsEndsStayWholeInAShortChart) {
    App();
    for (const int height : {40, 56, 200}) {
        SCOPED_TRACE(height);
        Chart chart;
        StackedChart(chart, height);
        chart.recalcLayout();
        const QRect plot = chart.plotRect();
        // Left of the ticks: the numbers 240, 120 and 0, one under the other.
        const auto runs = InkRuns(chart.toImage(), 0, plot.left() - chart.leftAxis().style().tickLength - 1);
        ASSERT_EQ(runs.size(), 3u);
        const int digits = runs[1].second - runs[1].first;
        EXPECT_EQ(runs.front().second - runs.front().first, digits) << "240";
        EXPECT_EQ(runs.back().second - runs.back().first, digits) << "0";
    }
    // Where the margins leave the numbers room, the plot keeps its place: 6 % above it, and 1 %
    // and the ticks of the time axis below it.
    Chart chart;
    StackedChart(chart, 200);
    chart.recalcLayout();
    EXPECT_EQ(chart.plotRect().top(), 12);
    EXPECT_EQ(chart.plotRect().bottom() + 1, 200 - 2 - 4);
}

namespace {

// The texts a chart draws, each with its box on the device and all else a measure of it reads
// (its font, the painter's transform and clip), from a paint engine that draws nothing else.
class TextRecorder : public QPaintEngine {
public:
    struct Text {
        QString text;
        QRectF box, clip;
        QFont font;
        QTransform transform;
        bool clipping = false;
        bool operator==(const Text&) const = default;
    };
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QPainter& painter = *this->painter();
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts.push_back({item.text(), painter.combinedTransform().mapRect(box),
                         painter.hasClipping() ? painter.clipBoundingRect() : QRectF(), item.font(),
                         painter.combinedTransform(), painter.hasClipping()});
    }
    std::vector<Text> texts;
};

}  // namespace

// A title that does not fit along its axis even at the least scale of one line (a long unit list,
// a long translation on a low chart) is written whole, on two lines, beside its plot: never cut
// with "…", as "L2 ( MWh, MVARh, MV…" was printed on A5.
TEST(ChartAxisTitle, ATitleTooLongForItsAxisIsWrittenWholeOnTwoLines) {
    App();
    const QString titles[] = {QStringLiteral("L2 ( MWh, MVARh, MVAh )"), QStringLiteral("Gesamt (MWh, MVARh, MVAh)"),
                              QStringLiteral("\u7e3d\u8a08\uff08MWh\u3001MVARh\u3001MVAh\uff09")};
    for (const QString& title : titles) {
        for (const int height : {90, 60, 45}) {
            SCOPED_TRACE(title.toStdString() + " in a chart " + std::to_string(height) + " high");
            Chart chart;
            chart.leftAxis().editStyle().title = title;
            chart.leftAxis().editStyle().labelsVisible = false;
            chart.leftAxis().setMinMax(0, 1);
            const QSize size(400, height);
            const ChartLayout layout = chart.layoutAt(QSizeF(size));
            test::detail::RecordingDevice<TextRecorder> device(size);
            {
                QPainter painter(&device);
                chart.render(painter, QRectF(QPointF(0, 0), QSizeF(size)), QSizeF(size));
            }
            QString written;
            for (const auto& t : device.engine.texts) {
                if (t.box.right() > layout.plot.left()) continue;  // the bottom axis' numbers
                written += t.text;
                EXPECT_GE(t.box.top(), layout.plot.top() - 1) << t.text.toStdString();
                EXPECT_LE(t.box.bottom(), layout.plot.bottom() + 1) << t.text.toStdString();
                EXPECT_GE(t.box.left(), 0) << t.text.toStdString();
            }
            EXPECT_EQ(written.remove(u' ').toStdString(), QString(title).remove(u' ').toStdString());
        }
    }
}

TEST(ChartAxisTitle, ATitleLongerThanThePlotIsHighIsWrittenSmallerToFit) {
    App();
    // The ink of the left axis title: the only ink left of the ticks when the labels are hidden.
    const auto titleInk = [](const QString& title, int height) {
        Chart chart;
        chart.resize(400, height);
        chart.leftAxis().editStyle().title = title;
        chart.leftAxis().editStyle().labelsVisible = false;
        chart.leftAxis().setMinMax(0, 1);
        chart.recalcLayout();
        const int ticks = chart.plotRect().left() - chart.leftAxis().style().tickLength;
        const auto runs = InkRuns(chart.toImage(), 0, ticks - 1);
        return std::make_pair(runs.empty() ? std::pair(-1, -1) : std::pair(runs.front().first, runs.back().second),
                              chart.plotRect());
    };
    const QString longTitle = QStringLiteral("Gesamt (MWh, MVARh, MVAh)");
    const auto [ink, plot] = titleInk(longTitle, 90);
    // A title cut at the plot's ends would fill its height.
    EXPECT_GE(ink.first, plot.top());
    EXPECT_LE(ink.second, plot.bottom());
    EXPECT_LT(ink.second - ink.first + 1, plot.height()) << "the title is whole";
    EXPECT_GT(ink.second - ink.first, plot.height() * 3 / 4) << "and not smaller than it must";

    // Titles that fit keep their font: their ink is as long in a chart just high enough as in a
    // high one.
    for (const QString& title : {QStringLiteral("L1 (V)"), longTitle}) {
        const auto high = titleInk(title, 600).first;
        const int length = high.second - high.first;
        const auto fitting = titleInk(title, length * 2).first;
        EXPECT_NEAR(fitting.second - fitting.first, length, 1) << title.toStdString();
    }
}

namespace {

// What a series sums up of its points, as text: a NaN equals a NaN.
std::string Summary(const ChartSeries& s) {
    std::string t = std::string(s.xAscending() ? "ascending" : "not ascending") + " x " + std::to_string(s.minX()) +
                    ".." + std::to_string(s.maxX()) + " y " + std::to_string(s.minY()) + ".." +
                    std::to_string(s.maxY()) + "\n";
    for (const ChartSeries::Block& b : s.blocks()) {
        t += std::to_string(b.lo) + ' ' + std::to_string(b.hi) + (b.finite ? " finite\n" : " not finite\n");
    }
    return t;
}

}  // namespace

// The lines of a page share one vector of times, whose order, extremes and finiteness are worked
// out once for all of them: each line sums up its points as a line of its own copy of the times
// does. Lines on two vectors in turn, both alive, then two new ones (which may take the freed ones'
// places); times with NaN and infinity, out of order, of every length around a run's.
TEST(ChartSeriesTest, LinesThatShareTheirTimesSumThemUpAsLinesOfTheirOwn) {
    App();
    std::mt19937 random(911);
    const int cases = lumetra::test::RandomCases(30);
    Chart chart;
    const auto makeTimes = [&random](std::size_t n) {
        std::vector<double> xs(n);
        double x = 45000 + static_cast<double>(random() % 100);
        for (double& v : xs) {
            x += random() % 4 == 0 ? 0.0 : 0.001;
            v = x;
        }
        if (n > 2 && random() % 3 == 0) xs[random() % n] = x - 1;  // out of order
        if (n > 0 && random() % 3 == 0) xs[random() % n] = NAN;
        if (n > 0 && random() % 4 == 0) xs[random() % n] = random() % 2 == 0 ? INFINITY : -INFINITY;
        return xs;
    };
    for (int k = 0; k < cases; ++k) {
        const std::size_t n = std::vector<std::size_t>{0, 1, 15, 16, 17, 33, 1000, 4099}[random() % 8];
        const std::vector<double> xs[2] = {makeTimes(n), makeTimes(n)};
        const std::shared_ptr<const std::vector<double>> times[2] = {
            std::make_shared<const std::vector<double>>(xs[0]), std::make_shared<const std::vector<double>>(xs[1])};
        for (int line = 0; line < 4; ++line) {
            SCOPED_TRACE("case " + std::to_string(k) + ", " + std::to_string(n) + " points, line " +
                         std::to_string(line));
            const int t = line % 2;
            std::vector<double> ys(n);
            for (double& y : ys) y = random() % 50 == 0 ? NAN : static_cast<double>(random() % 1000) / 8;
            ChartSeries* shared = chart.addSeries(SeriesKind::Line);
            ChartSeries* own = chart.addSeries(SeriesKind::Line);
            if (line == 1) {
                // The same values as floats: eighths below 125 are floats exactly.
                shared->addPoints(times[t], std::vector<float>(ys.begin(), ys.end()));
            } else {
                shared->addPoints(times[t], std::vector<double>(ys));
            }
            own->addPoints(std::span<const double>(xs[t]), std::span<const double>(ys));
            EXPECT_EQ(Summary(*shared), Summary(*own));
        }
        chart.clearSeries();
    }
}

namespace {

std::vector<TextRecorder::Text> TextsDrawn(Chart& chart, QSize cell, QSizeF logical, bool alone) {
    test::detail::RecordingDevice<TextRecorder> device(cell);
    const ChartLayout layout = chart.layoutAt(logical);
    {
        QPainter painter(&device);
        const QRectF target(QPointF(0, 0), QSizeF(cell));
        if (alone) chart.renderTextsLaidOut(painter, target, logical, layout);
        else chart.renderLaidOut(painter, target, logical, layout);
    }
    return device.engine.texts;
}

}  // namespace

// The texts of a picture drawn alone are those the whole picture draws, in its order, each in the
// same painter's state: titles, scale numbers and axis titles on every side, a legend, marks
// clipped and not, 3-D bars, a vertical title fitted to a low plot, in cells and sizes from a
// fixed seed.
TEST(ChartTexts, TheTextsDrawnAloneAreThoseOfTheWholePicture) {
    App();
    std::mt19937 azar(85);
    std::uniform_int_distribution<int> lado(40, 1600);
    const auto build = [&](Chart& c, int kind) {
        c.reset();
        c.editLook().titleLines = {QStringLiteral("Voltage. From 17/12/2026 10:00 to 11:00"), QStringLiteral("L1")};
        c.editLegend().visible = kind % 2 == 0;
        c.leftAxis().editStyle().title = kind % 3 == 0 ? QStringLiteral("Voltage between the phase and the neutral")
                                                       : QStringLiteral("Volts");
        c.bottomAxis().editStyle().title = QStringLiteral("Hours");
        ChartSeries* line = c.addSeries(SeriesKind::Line);
        line->setTitle(QStringLiteral("V1"));
        for (int i = 0; i <= 60; ++i) line->add(i / 10.0, 230 + 5 * std::sin(i / 7.0));
        ChartSeries* right = c.addSeries(SeriesKind::Line);
        right->setVerticalAxis(VerticalAxis::Right);
        right->setTitle(QStringLiteral("A1"));
        for (int i = 0; i <= 60; ++i) right->add(i / 10.0, 10 + std::cos(i / 5.0));
        c.rightAxis().editStyle().title = QStringLiteral("Amps");
        ChartSeries* points = c.addSeries(SeriesKind::Point);
        points->setTitle(QStringLiteral("Events"));
        points->add(1, 231, QStringLiteral("dip"));
        points->add(5.9, 234, QStringLiteral("swell"));
        MarksLook marks;
        marks.visible = true;
        marks.clipped = kind % 4 < 2;
        points->setMarks(marks);
        if (kind % 5 == 0) {
            c.editLook().view3D = true;
            c.bottomAxis().editStyle().labelStyle = LabelStyle::Text;
            for (int j = 0; j < 3; ++j) {
                ChartSeries* bars = c.addSeries(SeriesKind::Bar);
                bars->setTitle(QStringLiteral("class %1").arg(j));
                bars->setMarks(marks);
                for (int i = 0; i < 6; ++i) bars->add(i, (i + j) % 3 + 1, QStringLiteral("[%1]").arg(i));
            }
        }
    };
    struct Case {
        int kind;
        QSize cell;
        QSizeF logical;
    };
    std::vector<Case> cases = {{0, {1000, 371}, {1000, 371}}, {1, {2400, 1100}, {1000, 460}}, {3, {300, 120}, {1000, 371}},
                               {5, {800, 600}, {500, 400}},  {6, {1188, 441}, {586, 217}}, {7, {120, 60}, {70, 30}}};
    for (int i = test::RandomCases(30); i > 0; --i) {
        cases.push_back({static_cast<int>(azar() % 60), {lado(azar), lado(azar)}, QSizeF(lado(azar), lado(azar))});
    }
    Chart chart;
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " in " + std::to_string(c.cell.width()) + " x " +
                     std::to_string(c.cell.height()) + " at " + std::to_string(c.logical.width()) + " x " +
                     std::to_string(c.logical.height()));
        build(chart, c.kind);
        const auto whole = TextsDrawn(chart, c.cell, c.logical, false);
        const auto alone = TextsDrawn(chart, c.cell, c.logical, true);
        ASSERT_FALSE(whole.empty());
        ASSERT_EQ(alone.size(), whole.size());
        for (std::size_t k = 0; k < whole.size(); ++k) {
            EXPECT_TRUE(alone[k] == whole[k]) << whole[k].text.toStdString() << " / " << alone[k].text.toStdString();
        }
    }
}
