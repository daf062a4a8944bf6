// The 3-D bar view: rows in depth, one per bar series, in one projection with the floor and the
// walls; bars of one class line up behind one another without hiding each other's front faces,
// and the marks of a class stand clear of each other.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cmath>

#include "Bars3D.h"
#include "Chart.h"
#include "platform/QtTestApp.h"
#include "ChartLayout.h"

using namespace lumetra::plot;
using lumetra::test::App;

namespace {

// A chart like the Dips and Swells one: ten classes, seven bar series with value marks.
void LlenaBarras(Chart& chart, int filas, double zoom = 100) {
    chart.editLook().view3D = true;
    chart.editLook().zoom3D = zoom;
    chart.editLegend().visible = true;
    chart.bottomAxis().editStyle().labelStyle = LabelStyle::Text;
    for (int j = 0; j < filas; ++j) {
        ChartSeries* s = chart.addSeries(SeriesKind::Bar);
        s->setColor(QColor(255, 255 - 40 * j, 0));
        s->setTitle(QStringLiteral("class %1").arg(j));
        MarksLook m = s->marks();
        m.visible = true;
        s->setMarks(m);
        for (int i = 0; i < 10; ++i) s->add(i, (i + j) % 3, QStringLiteral("[%1,%2]").arg(1000 - 90 * i).arg(910 - 90 * i));
    }
    chart.leftAxis().setMinMax(0, 3);
    chart.bottomAxis().setMinMax(-0.5, 9.5);  // as the automatic range gives bars
}

}  // namespace

TEST(Bars3D, DepthDirectionComesFromElevationAndRotation) {
    const double angulo = DepthAngle(338, 330);
    EXPECT_GT(angulo, 25);
    EXPECT_LT(angulo, 45);
    // A steeper tilt raises the rows faster; the angle stays within its bounds for any input.
    EXPECT_GT(DepthAngle(320, 330), angulo);
    for (const double e : {0.0, 90.0, 360.0, -1e9, std::nan("")}) {
        const double a = DepthAngle(e, 330);
        EXPECT_GE(a, 15) << e;
        EXPECT_LE(a, 75) << e;
    }
}

TEST(Bars3D, RowsAreOneMarkApartAndShrinkToFitTheBox) {
    const Bars3DGeometry amplia = ComputeBars3D(338, 330, 7, 14, QSizeF(1200, 800));
    EXPECT_DOUBLE_EQ(-amplia.row.y(), 14);
    EXPECT_GT(amplia.row.x(), 0);
    EXPECT_DOUBLE_EQ(amplia.depth().y(), 7 * amplia.row.y());
    const Bars3DGeometry estrecha = ComputeBars3D(338, 330, 7, 14, QSizeF(200, 100));
    EXPECT_LE(estrecha.depth().x(), 0.40 * 200 + 1e-9);
    EXPECT_LE(-estrecha.depth().y(), 0.45 * 100 + 1e-9);
    // The direction is kept when the rows shrink.
    EXPECT_NEAR(estrecha.row.y() / estrecha.row.x(), amplia.row.y() / amplia.row.x(), 1e-9);
    EXPECT_EQ(ComputeBars3D(338, 330, 0, 14, QSizeF(200, 100)).depth(), QPointF());
}

TEST(Bars3D, BarsOfOneClassLineUpBehindWithTheirFrontFacesInView) {
    const Bars3DGeometry g = ComputeBars3D(338, 330, 7, 14, QSizeF(900, 600));
    const double ancho = BarWidth3D(60, 70, g);
    EXPECT_LE(ancho, g.row.x());
    for (int fila = 0; fila + 1 < 7; ++fila) {
        const QRectF delante = BarFace(100, ancho, 200, 300, g, fila);
        const QRectF detras = BarFace(100, ancho, 200, 300, g, fila + 1);
        EXPECT_GE(detras.left(), delante.right() - 1e-9) << fila;  // the face behind shows whole
        EXPECT_LT(detras.top(), delante.top()) << fila;
        EXPECT_NEAR(detras.center().x() - delante.center().x(), g.row.x(), 1e-9);
    }
    EXPECT_EQ(ZoomBox(QRectF(0, 0, 100, 50), 65), QRectF(17.5, 8.75, 65, 32.5));
    EXPECT_EQ(ZoomBox(QRectF(0, 0, 100, 50), 110), QRectF(0, 0, 100, 50));
}

TEST(Bars3D, ChartLayoutPutsEveryRowInTheBoxAndKeepsEveryClassLabel) {
    App();
    Chart chart;
    LlenaBarras(chart, 7);
    const ChartLayout l = ComputeChartLayout(chart, QSizeF(600, 360));
    ASSERT_EQ(l.bars3D.rows, 7);
    EXPECT_EQ(l.depth, l.bars3D.depth());
    // The back wall stays inside the picture, above and to the right of the front plane.
    const QRectF fondo = l.plot.translated(l.depth);
    EXPECT_GE(fondo.top(), 0);
    EXPECT_LE(fondo.right(), 600);
    EXPECT_LT(l.legendRect.right(), 600.5);
    // Ten classes, ten labels, whatever their width (alternating lines when they would collide).
    EXPECT_EQ(l.axis(AxisSide::Bottom).labels.size(), 10u);

    Chart pequenyo;
    LlenaBarras(pequenyo, 7, 65);
    const ChartLayout z = ComputeChartLayout(pequenyo, QSizeF(600, 360));
    EXPECT_LT(z.plot.width(), l.plot.width());
}

TEST(Bars3D, FloorAndFrontRowArePaintedInTheProjection) {
    App();
    Chart chart;
    LlenaBarras(chart, 3);
    chart.resize(600, 360);
    const QImage imagen = chart.toImage();
    chart.recalcLayout();
    const QRect plot = chart.plotRect();
    // The floor under the first class, just behind the front edge, is shaded.
    const QPoint suelo(plot.left() + 3, plot.bottom() - 2);
    const QColor c = imagen.pixelColor(suelo.x() + 2, suelo.y());
    EXPECT_LT(c.lightness(), 250) << c.name().toStdString();
}
