// What a user reaches on the sample recording at common screen sizes: every shown page's tab,
// and every control of every shown tool bar (none may sit in a bar's overflow); and the dialogs
// of fixed size show every control whole, none over another.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "DialogosFijos.h"
#include "MainWindowTest.h"
#include "Startup.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using lumetra::test::ProcessEventsUntil;

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);

class WindowLayoutTest : public test::MainWindowTest {
protected:
    void Ancho(int ancho, int alto) {
        vp->resize(ancho, alto);
        ProcessEventsUntil([&] { return vp->width() == ancho; });
        QApplication::processEvents();
    }
    static std::vector<int> PaginasVisibles(const TVen1& v) {
        std::vector<int> paginas;
        for (int hoja = 0; hoja < kNumHojas; ++hoja) {
            if (v.HojaVisible(hoja)) paginas.push_back(hoja);
        }
        return paginas;
    }
    static bool Dentro(const QTabBar& barra, int hoja) { return barra.rect().contains(barra.tabRect(hoja)); }
};

// Each page is chosen by a click on its tab where the tab is in view (else from code); then the
// row leaves no blank room before its first tab and shows the current one.
TEST_F(WindowLayoutTest, EveryShownPageTabStaysReachable) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    QTabBar& barra = *v->HojaPestanyas->tabBar();
    const std::vector<int> paginas = PaginasVisibles(*v);
    ASSERT_GT(paginas.size(), 8u);
    for (const int ancho : {1800, 1000, 700}) {
        Ancho(ancho, 700);
        for (int hoja : paginas) {
            SCOPED_TRACE(QString("%1 px, page %2").arg(ancho).arg(hoja).toStdString());
            if (Dentro(barra, hoja)) {
                test::LeftClick(&barra, barra.tabRect(hoja).center());
            } else {
                v->HojaPestanyas->setCurrentIndex(hoja);
            }
            QApplication::processEvents();
            EXPECT_EQ(v->PaginaActiva(), hoja);
            EXPECT_TRUE(Dentro(barra, hoja));
            EXPECT_LE(barra.tabRect(paginas.front()).left(), 0);
            if (ancho == 1800) {
                EXPECT_EQ(barra.tabRect(paginas.front()).left(), 0);
            }
        }
    }
}

// A control is in an overflow when the bar's layout hides its place's widget, or when the bar
// shows its extension button.
TEST_F(WindowLayoutTest, ToolBarsWrapInsteadOfOverflowing) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    for (const QSize pantalla : {QSize(1280, 900), QSize(1024, 768)}) {
        Ancho(pantalla.width(), pantalla.height());
        for (int hoja : PaginasVisibles(*v)) {
            v->HojaPestanyas->setCurrentIndex(hoja);
            QApplication::processEvents();
            for (QToolBar* barra : {vp->Comms, vp->Main, vp->BarraCanales, vp->Events, vp->BarraGraphicControl}) {
                if (!barra->isVisible()) continue;
                SCOPED_TRACE(QString("%1 px, page %2, bar %3").arg(pantalla.width()).arg(hoja).arg(barra->objectName()).toStdString());
                auto* extension = barra->findChild<QToolButton*>("qt_toolbar_ext_button");
                EXPECT_TRUE(extension == nullptr || !extension->isVisible());
                for (QAction* lugar : barra->actions()) {
                    QWidget* control = barra->widgetForAction(lugar);
                    if (!lugar->isVisible() || control == nullptr) continue;
                    EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
                    EXPECT_TRUE(barra->rect().contains(control->geometry())) << control->objectName().toStdString();
                    EXPECT_TRUE(vp->rect().contains(QRect(control->mapTo(vp.get(), QPoint()), control->size())));
                }
            }
        }
    }
}

// A cascade, the automatic one when a second window opens and Windows > Cascade, leaves every
// data window most of the MDI area.
TEST_F(WindowLayoutTest, CascadedWindowsKeepAUsefulSize) {
    Ancho(1280, 900);
    ASSERT_NE(Abre(kSample), nullptr);
    ASSERT_NE(Abre(kSample), nullptr);
    const QSize area = vp->AreaMDI->viewport()->size();
    const auto revisa = [&](const char* cuando) {
        QApplication::processEvents();
        ASSERT_EQ(vp->AreaMDI->subWindowList().size(), 2) << cuando;
        for (QMdiSubWindow* sub : vp->AreaMDI->subWindowList()) {
            EXPECT_FALSE(sub->isMaximized()) << cuando;
            EXPECT_GE(sub->width(), area.width() / 2) << cuando;
            EXPECT_GE(sub->height(), area.height() / 2) << cuando;
            EXPECT_GE(dynamic_cast<TVen1*>(sub)->HojaPestanyas->height(), area.height() / 3) << cuando;
        }
    };
    revisa("on opening");
    vp->WindowsTileClick();
    vp->WindowsCascadeClick();
    revisa("Windows > Cascade");
}

class FixedDialogLayoutTest : public test::UiTest {};

TEST_F(FixedDialogLayoutTest, EveryControlShowsWholeAndApart) {
    ScriptedDialogs dialogs;
    const std::unique_ptr<Formularios> forms = CreaFormularios({});
    EXPECT_EQ(test::DialogosFijosCortados(*forms), "");
}

}  // namespace
