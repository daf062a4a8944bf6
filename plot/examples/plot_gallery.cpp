// Draws one chart of every series kind into PNG, SVG and PDF files of a folder, and a stack of
// time charts into stack.png:
//   QT_QPA_PLATFORM=offscreen plot_gallery <folder>

#include <QApplication>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QFile>
#include <QPdfWriter>
#include <cmath>
#include <memory>
#include <vector>

#include "Chart.h"

using namespace lumetra;
using namespace lumetra::plot;

namespace {

// avg has 200,001 points spread over one day, about 0.43 s apart, with a slow sine plus a fast
// ripple. max has 25 hourly points drawn as stairs two pixels wide.
void TimeLines(Chart& chart) {
    chart.editLook().titleLines = {QStringLiteral("L1 (V)"), QStringLiteral("Lines and stairs over a day")};
    chart.editLegend().visible = true;
    const double day = *EncodeDate(2026, 5, 3);
    auto* avg = chart.addSeries(SeriesKind::Line);
    avg->setTitle(QStringLiteral("Avg"));
    avg->setColor(Qt::blue);
    avg->setXIsDateTime(true);
    auto* max = chart.addSeries(SeriesKind::Line);
    max->setTitle(QStringLiteral("Max (stairs)"));
    max->setColor(Qt::red);
    max->setStairs(true);
    max->setPenWidth(2);
    for (int i = 0; i <= 200000; ++i) {
        const double t = day + i / 200000.0;
        avg->add(t, 230 + 4 * std::sin(i / 9000.0) + 0.8 * std::sin(i * 0.37));
    }
    for (int h = 0; h <= 24; ++h) max->add(day + h / 24.0, 236 + (h % 5));
    auto& bottom = chart.bottomAxis().editStyle();
    // 2/24 of a day is two hours between labels. The format "h'h'" shows the hour followed by a
    // literal h, such as 14h.
    bottom.increment = 2.0 / 24;
    bottom.dateTimeFormat = QStringLiteral("h'h'");
    bottom.title = QStringLiteral("Time");
    chart.leftAxis().editStyle().title = QStringLiteral("Volts");
}

// Five point series, one per pointer style. Each has 8 points at x 0 to 7, lifted 2 apart, so the
// styles do not overlap much.
void Points(Chart& chart) {
    chart.editLook().titleLines = {QStringLiteral("Markers and marks")};
    const PointerStyle styles[] = {PointerStyle::DownTriangle, PointerStyle::Triangle, PointerStyle::Cross,
                                   PointerStyle::DiagonalCross, PointerStyle::Diamond};
    const QColor colors[] = {Qt::darkGreen, Qt::red, Qt::blue, Qt::magenta, Qt::darkYellow};
    for (int k = 0; k < 5; ++k) {
        auto* s = chart.addSeries(SeriesKind::Point);
        s->setColor(colors[k]);
        s->setPointerStyle(styles[k]);
        for (int i = 0; i < 8; ++i) s->add(i, k * 2 + std::sin(i + k));
    }
    auto* marks = chart.addSeries(SeriesKind::Point);
    marks->setColor(Qt::black);
    // No pointer: only this series' label mark shows.
    marks->setPointerVisible(false);
    MarksLook look;
    look.visible = true;
    look.style = MarkStyle::Label;
    // Unclipped, so the label mark shows wherever its point falls, even outside the axis ranges.
    look.clipped = false;
    marks->setMarks(look);
    marks->add(6.5, 9.8, QStringLiteral("Time: 12:00:00\rAvg 230.5\rMax 236"));
    auto* values = chart.addSeries(SeriesKind::Point);
    values->setColor(Qt::darkCyan);
    values->setPointerStyle(PointerStyle::Diamond);
    // The same look is changed to value marks with clipping, for a series whose two points keep
    // the default pointer.
    look.style = MarkStyle::Value;
    look.clipped = true;
    values->setMarks(look);
    values->add(1, -1.5);
    values->add(3, -1.25);
}

void Bars(Chart& chart) {
    chart.editLook().titleLines = {QStringLiteral("Harmonics histogram")};
    chart.bottomAxis().editStyle().labelStyle = LabelStyle::Text;
    auto* bars = chart.addSeries(SeriesKind::Bar);
    bars->setColor(Qt::blue);
    bars->setBarWidthPercent(40);
    auto* mins = chart.addSeries(SeriesKind::Point);
    mins->setColor(Qt::green);
    mins->setPointerStyle(PointerStyle::DownTriangle);
    auto* maxs = chart.addSeries(SeriesKind::Point);
    maxs->setColor(Qt::red);
    maxs->setPointerStyle(PointerStyle::Triangle);
    for (int h = 0; h < 16; ++h) {
        // Bar 0 (label K) is 1.2 and bar 1 (label THD) is 4.0. From h = 2 the value is 3/(h - 1)
        // under the label h - 1. For example, h = 4 gives label 3 and value 1.0.
        const double v = h == 1 ? 4.0 : h == 0 ? 1.2 : 3.0 / (h - 1);
        const QString label = h == 0 ? QStringLiteral("K") : h == 1 ? QStringLiteral("THD") : QString::number(h - 1);
        // An invalid QColor leaves the bar in the series colour, so only the THD bar is red.
        bars->add(h, v, label, h == 1 ? QColor(Qt::red) : QColor());
        // The min and max markers sit at 70% and 130% of each bar: 2.1 and 3.9 for a bar of 3.0.
        mins->add(h, v * 0.7);
        maxs->add(h, v * 1.3);
    }
}

void Bars3D(Chart& chart) {
    chart.editLook().view3D = true;
    chart.editLook().depthPercent = 20;
    chart.editLegend().visible = true;
    chart.editLegend().dividingLines = true;
    chart.bottomAxis().editStyle().labelStyle = LabelStyle::Text;
    chart.bottomAxis().editStyle().labelsMultiLine = true;
    chart.bottomAxis().editStyle().title = QStringLiteral("Voltage range");
    const char* titles[] = {"t < 100 ms", "100ms < t < 0.5s", "0.5s < t < 1s", "1s < t < 3s"};
    for (int j = 0; j < 4; ++j) {
        auto* s = chart.addSeries(SeriesKind::Bar);
        s->setTitle(QString::fromLatin1(titles[j]));
        s->setColor(QColor(255, 255 - j * 80, 0));
        MarksLook marks;
        marks.visible = true;
        s->setMarks(marks);
        for (int i = 0; i < 5; ++i)
            s->add(i, (i * 3 + j * 2) % 7, QStringLiteral("[%1, %2]").arg(460 - i * 80).arg(380 - i * 80));
    }
    // A fixed 0 to 8 range leaves room above the highest value, 6, for its mark.
    chart.leftAxis().setMinMax(0, 8);
}

void Shapes(Chart& chart) {
    chart.editLook().titleLines = {QStringLiteral("Bands and a zoom rectangle")};
    auto* line = chart.addSeries(SeriesKind::Line);
    line->setColor(Qt::blue);
    // 101 points of a sine between 20 and 80.
    for (int i = 0; i <= 100; ++i) line->add(i, 50 + 30 * std::sin(i / 8.0));
    for (int b = 0; b < 3; ++b) {
        auto* band = chart.addSeries(SeriesKind::Shape);
        band->setColor(QColor(192, 192, 192));
        // Grey bands 8 wide at x 10–18, 40–48 and 70–78, each spanning y 0 to 100.
        band->setRectangle(10 + b * 30, 0, 18 + b * 30, 100);
        band->setShowInLegend(false);
    }
    auto* zoom = chart.addSeries(SeriesKind::Shape);
    zoom->setColor(Qt::black);
    zoom->setShapeBrush(ShapeBrush::DiagonalCross);
    zoom->setTransparency(50);
    // The hatched rectangle covers x 55–80 and y 20–90, inside the line's range. The cursor at x
    // 70 falls within it.
    zoom->setRectangle(55, 20, 80, 90);
    chart.cursorTool().setActive(true);
    chart.cursorTool().setXValue(70);
}

// Three charts stacked as the chart pages stack them: only the last shows the time labels,
// all show the time grid; the middle one has markers on the edges of fixed limits.
void Stack(const QDir& out) {
    QWidget sheet;
    sheet.resize(640, 480);
    const double day = *EncodeDate(2026, 5, 3);
    std::vector<std::unique_ptr<Chart>> charts;
    for (int k = 0; k < 3; ++k) {
        auto chart = std::make_unique<Chart>(&sheet);
        // 160-pixel charts at a 159-pixel step. The image size is taken from stackBounds, not from
        // the sheet.
        chart->setGeometry(0, k * 159, 640, 160);  // one pixel of overlap
        chart->editLook().titleLines = {QStringLiteral("L%1 (V)").arg(k + 1)};
        auto* line = chart->addSeries(SeriesKind::Line);
        line->setColor(QColor::fromHsv(k * 100, 255, 200));
        line->setStairs(true);
        line->setXIsDateTime(true);
        // 97 points 15 minutes apart (1/96 day) cover the whole day.
        for (int i = 0; i <= 96; ++i) line->add(day + i / 96.0, 230 + 3 * std::sin(i / 8.0 + k));
        auto& bottom = chart->bottomAxis().editStyle();
        bottom.increment = 2.0 / 24;
        bottom.dateTimeFormat = QStringLiteral("h'h'");
        bottom.labelsVisible = k == 2;
        charts.push_back(std::move(chart));
    }
    Chart& middle = *charts[1];
    // The edge series below lie exactly on these limits, 234 on top and 226 at the bottom, so
    // their pointers and marks sit on the plot's edges.
    middle.leftAxis().setMinMax(226, 234);
    MarksLook marks;
    marks.visible = true;
    const std::pair<PointerStyle, double> edges[] = {{PointerStyle::Triangle, 234}, {PointerStyle::DownTriangle, 226}};
    for (const auto& [style, y] : edges) {
        auto* s = middle.addSeries(SeriesKind::Point);
        s->setColor(style == PointerStyle::Triangle ? Qt::red : Qt::darkGreen);
        s->setPointerStyle(style);
        s->setMarks(marks);
        s->setXIsDateTime(true);
        s->add(day + 0.3, y);
        s->add(day + 0.7, y);
    }
    QList<Chart*> list;
    for (const auto& c : charts) list.append(c.get());
    QImage image(Chart::stackBounds(list).size(), QImage::Format_ARGB32_Premultiplied);
    // The QImage constructor leaves its pixels uninitialised, so the image is filled before the
    // stack is painted over it.
    image.fill(Qt::white);
    {
        // Scoped so that the painter ends before save() reads the image.
        QPainter p(&image);
        Chart::renderStack(p, list);
    }
    image.save(out.filePath(QStringLiteral("stack.png")));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The output folder is the first argument, or the current folder when none is given.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    struct Entry {
        const char* name;
        void (*build)(Chart&);
    };
    const Entry entries[] = {
        {"lines", TimeLines}, {"points", Points}, {"bars", Bars}, {"bars3d", Bars3D}, {"shapes", Shapes}};
    QPdfWriter pdf(out.filePath(QStringLiteral("gallery.pdf")));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // The painter stays open across all entries and ends the PDF when main returns.
    QPainter pdfPainter(&pdf);
    const QRectF page(0, 0, pdf.width(), pdf.height());
    int n = 0;
    for (const auto& e : entries) {
        // Each entry builds a fresh 640 × 320 chart and writes it as PNG and SVG. The same chart
        // is then rendered into its fifth of the page.
        Chart chart;
        chart.resize(640, 320);
        e.build(chart);
        const QString name = QString::fromLatin1(e.name);
        chart.toImage().save(out.filePath(name + QStringLiteral(".png")));
        QFile svg(out.filePath(name + QStringLiteral(".svg")));
        // When the SVG file cannot be opened, that file is skipped and the loop goes on.
        if (svg.open(QIODevice::WriteOnly)) svg.write(chart.toSvg());
        // As the report prints: 1000 units wide, stretched into a cell of the page.
        const double cellHeight = page.height() / 5;
        const QRectF cell(page.left(), n * cellHeight, page.width(), cellHeight);
        // The logical height keeps the cell's proportions at 1000 units wide. For example, a cell
        // five times wider than tall is laid out as 1000 × 200.
        chart.render(pdfPainter, cell, QSizeF(1000, 1000.0 * cell.height() / cell.width()));
        ++n;
    }
    // The stack is written only after all five gallery charts.
    Stack(out);
    return 0;
}
