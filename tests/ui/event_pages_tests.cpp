// The Harmonics, Power Harmonics, Transients, Screens and Event Profiles pages of a data window on
// the sample recording, offscreen: what each page draws, how its view boxes set the main window's
// controls, and the drag zoom of the Transients chart with its undo.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include "Dialogs.h"
#include "MainWindowTest.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

namespace {

// Every test opens the sample recording in a fresh data window in SetUp, shows one tab page
// through Muestra, and then reads that page's charts and the enabled and checked state of controls
// on the data window v and on the main window vp. Within a test each step depends on the view box
// clicked before it, so the order of the clicks matters. Events are processed after each page
// switch or click so the page has redrawn before it is read.
const QString kSample = QStringLiteral(LUMETRA_SAMPLE);

class EventPagesTest : public test::MainWindowTest {
protected:
    // If the sample fails to open, the ASSERT stops the test before its body runs, so no test body
    // sees a null v.
    void SetUp() override {
        MainWindowTest::SetUp();
        v = Abre(kSample);
        ASSERT_NE(v, nullptr);
    }
    // Processing pending events after the tab switch lets the page build its charts before a test
    // reads them.
    void Muestra(int pagina) {
        v->HojaPestanyas->setCurrentIndex(pagina);
        QApplication::processEvents();
    }

    TVen1* v = nullptr;
};

TEST_F(EventPagesTest, HarmonicsViewsSetTheMainWindowsControls) {
    Muestra(kHojaArmonicos);
    GraficosPanel& panel = v->Panel(kPanelArmonicos);
    ASSERT_FALSE(panel.GraficosVisibles().isEmpty());
    plot::Chart* l1 = panel.Graficos[0];
    // The page opens in its histogram view.
    ASSERT_EQ(l1->seriesCount(), 3) << "histogram: bars, minimum and maximum markers";
    EXPECT_EQ(l1->series(0)->label(0), "THD");
    EXPECT_FALSE(v->BarraDesplGrafico->isVisible());
    EXPECT_FALSE(vp->BotonZoomMas->isEnabled());
    EXPECT_TRUE(v->ArmPhaseAngle->isEnabled()) << "the sample holds phase angles";

    // The time view turns the same first chart into a THD trend. Maximum is disabled and unchecked
    // there, and the chart scroll bar appears.
    v->ArmTiempo->click();
    QApplication::processEvents();
    EXPECT_EQ(l1->series(0)->title(), "THD %");
    EXPECT_FALSE(vp->Maximum->isEnabled());
    EXPECT_FALSE(vp->Maximum->isChecked());
    EXPECT_TRUE(v->BarraDesplGrafico->isVisible());
    EXPECT_TRUE(vp->VerLeyenda1->isEnabled());

    // Going from the time view to phase angles disables the distortion box and shows order 3 on
    // the L1 voltage axis.
    v->ArmPhaseAngle->click();
    QApplication::processEvents();
    EXPECT_FALSE(v->Armdistorsion->isEnabled());
    EXPECT_EQ(l1->series(0)->title(), "Order 3");
    EXPECT_TRUE(l1->leftAxis().style().title.startsWith("L1 - V"));

    v->ArmHistograma->click();
    QApplication::processEvents();
    EXPECT_TRUE(v->Armdistorsion->isEnabled()) << "back in the histogram, THD may be chosen again";
    EXPECT_TRUE(vp->Maximum->isChecked());
}

TEST_F(EventPagesTest, PowerHarmonicsHistogram) {
    Muestra(kHojaArmonicosW);
    plot::Chart* l1 = v->Panel(kPanelArmonicosW).Graficos[0];
    ASSERT_NE(l1, nullptr);
    ASSERT_GT(l1->seriesCount(), 0);
    EXPECT_TRUE(l1->leftAxis().style().title.endsWith(" (W)"));
    EXPECT_FALSE(v->ArmPhaseAngleW->isEnabled()) << "no power phase angles in the sample";
}

TEST_F(EventPagesTest, ScreensAndProfiles) {
    Muestra(kHojaBitmaps);
    EXPECT_EQ(v->BitmapPantalla->pixmap().size(), QSize(320, 240));
    Muestra(kHojaPerfiles);
    const QList<plot::Chart*> perfiles = v->Panel(kPanelPerfiles).GraficosVisibles();
    ASSERT_FALSE(perfiles.isEmpty());
    EXPECT_GT(perfiles.front()->seriesCount(), 0);
    EXPECT_FALSE(perfiles.front()->look().titleLines.isEmpty());
}

// Each profile chart reads its own times: labels and title under every chart, on the first visit
// and after a step to the next profile.
TEST_F(EventPagesTest, EveryProfileChartShowsItsTimeLabels) {
    Muestra(kHojaPerfiles);
    const GraficosPanel& panel = v->Panel(kPanelPerfiles);
    ASSERT_GT(panel.GraficosVisibles().size(), 1);
    // Collects the slot of every visible chart whose bottom axis has hidden or empty labels or a
    // title other than "minutes.seconds". An empty string means every chart passes. recalcLayout
    // runs first so the labels are built before they are read.
    const auto sinEtiquetas = [&panel] {
        QStringList sin;
        for (plot::Chart* g : panel.GraficosVisibles()) {
            g->recalcLayout();
            const plot::ChartAxis& abajo = g->bottomAxis();
            if (!abajo.style().labelsVisible || abajo.labels().empty() || abajo.style().title != "minutes.seconds") {
                sin << QString::number(panel.SlotDe(g));
            }
        }
        return sin.join(' ').toStdString();
    };
    EXPECT_EQ(sinEtiquetas(), "") << "first visit";
    const int primero = v->PerfilActual;
    // The ASSERT_NE below makes sure the second check reads a different profile than the first.
    vp->BotonSiguienteEventoClick();
    QApplication::processEvents();
    ASSERT_NE(v->PerfilActual, primero);
    EXPECT_EQ(sinEtiquetas(), "") << "after Next";
}

TEST_F(EventPagesTest, TransientDragZoomAndRestore) {
    Muestra(kHojaTransitorios);
    plot::Chart* g = v->GrTrans;
    ASSERT_EQ(g->seriesCount(), 3);
    g->recalcLayout();
    const QRect plot = g->plotRect();
    const double minimo = g->bottomAxis().minimum();
    // The drag runs from 100 px left of and 50 px above the plot centre to the mirror point, a 200
    // by 100 px rectangle inside the plot.
    const QPoint desde = plot.center() - QPoint(100, 50), hasta = plot.center() + QPoint(100, 50);
    v->GrTransMouseDown(Qt::LeftButton, desde.x(), desde.y());
    v->GrTransMouseMove(Qt::LeftButton, hasta.x(), hasta.y());
    // While dragging, the rectangle is drawn as a fourth series; it is removed on release.
    EXPECT_EQ(g->seriesCount(), 4) << "the rectangle is drawn";
    v->GrTransMouseUp(Qt::LeftButton, hasta.x(), hasta.y());
    EXPECT_TRUE(v->ZoomTransitorio);
    // The zoom narrows the bottom axis, so its minimum rises above the one before the drag.
    EXPECT_GT(g->bottomAxis().minimum(), minimo);
    EXPECT_EQ(g->seriesCount(), 3) << "the rectangle is gone";
    EXPECT_TRUE(vp->RestoreZoom3->isEnabled());

    vp->RestoreZoomTransient();
    EXPECT_FALSE(v->ZoomTransitorio);
    EXPECT_FALSE(g->isZoomed());
}

}  // namespace
