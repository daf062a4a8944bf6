// What a user reaches on the sample recording at common screen sizes: every shown page's tab; in
// every language, every control of every shown tool bar (none may sit in a bar's overflow), and
// the tab row and the day selectors in one place whatever the page; and the dialogs of fixed size
// show every control whole, none over another.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <utility>
#include <vector>

#include "DialogosFijos.h"
#include "BarraHoja.h"
#include "Chart.h"
#include "DockBarras.h"
#include "Idioma.h"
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

// The main window in the language of a catalogue, or in English ("C").
class ToolBarLayoutTest : public WindowLayoutTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        const QString idioma = GetParam();
        if (idioma != "C") {
            EXPECT_TRUE(QFile::exists(kLocale + "/" + idioma + "/LC_MESSAGES/lumetra.mo")) << "no catalogue";
        }
        test::StartTranslation(idioma == "C" ? "C" : (idioma + ".UTF-8").toUtf8().constData(), kLocale);
        WindowLayoutTest::SetUp();
    }
    void TearDown() override {
        WindowLayoutTest::TearDown();
        test::StartTranslation("C", kLocale);
    }

    // The page's tab is clicked where it is in view, else the page is chosen from code.
    static void Elige(TVen1& v, int hoja) {
        QTabBar& pestanyas = *v.HojaPestanyas->tabBar();
        if (Dentro(pestanyas, hoja)) {
            test::LeftClick(&pestanyas, pestanyas.tabRect(hoja).center());
        } else {
            v.HojaPestanyas->setCurrentIndex(hoja);
        }
        QApplication::processEvents();
    }

    // The bars the user sees: the main window's, and those of the current page.
    std::vector<std::pair<QToolBar*, QWidget*>> BarrasVisibles(const TVen1& v) const {
        std::vector<std::pair<QToolBar*, QWidget*>> barras;
        for (QToolBar* barra : vp->Dock971->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
            if (barra->isVisible()) barras.emplace_back(barra, vp.get());
        }
        QWidget* hoja = v.HojaPestanyas->currentWidget();
        for (QToolBar* barra : hoja->findChildren<QToolBar*>()) {
            if (barra->isVisible()) barras.emplace_back(barra, hoja);
        }
        return barras;
    }

    const QString kLocale = QStringLiteral(LUMETRA_LOCALE_DIR);
};

std::vector<const char*> Idiomas() {
    std::vector<const char*> idiomas{"C"};
    idiomas.insert(idiomas.end(), test::kCatalogueLanguages.begin(), test::kCatalogueLanguages.end());
    return idiomas;
}

bool Contiene(QWidget& marco, QWidget& w) { return marco.rect().contains(QRect(w.mapTo(&marco, QPoint()), w.size())); }

// What a bar keeps from view: its overflow button shown, a control that the bar hid for want of
// room, a control past the edge of the bar or of the area that shows the bar.
std::string ControlesFuera(QToolBar& barra, QWidget& marco) {
    QStringList fuera;
    auto* extension = barra.findChild<QToolButton*>("qt_toolbar_ext_button");
    if (extension != nullptr && extension->isVisible()) fuera << "overflow button";
    for (QAction* lugar : barra.actions()) {
        QWidget* control = barra.widgetForAction(lugar);
        if (lugar->isVisible() && control != nullptr && !control->isVisible()) fuera << "hidden: " + control->objectName();
    }
    for (QWidget* control : barra.findChildren<QWidget*>()) {
        if (control != extension && control->isVisible() && !(Contiene(barra, *control) && Contiene(marco, *control))) {
            fuera << "past the edge: " + control->objectName();
        }
    }
    return fuera.join(" | ").toStdString();
}

TEST_P(ToolBarLayoutTest, EveryToolBarShowsEveryControl) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    for (const QSize pantalla : {QSize(1280, 900), QSize(1024, 768)}) {
        Ancho(pantalla.width(), pantalla.height());
        for (int hoja : PaginasVisibles(*v)) {
            Elige(*v, hoja);
            for (const auto& [barra, marco] : BarrasVisibles(*v)) {
                SCOPED_TRACE(QString("%1 px, page %2").arg(pantalla.width()).arg(hoja).toStdString());
                EXPECT_EQ(ControlesFuera(*barra, *marco), "") << barra->objectName().toStdString();
            }
        }
    }
}

// A click where "From" was before a change of page still reaches "From".
TEST_P(ToolBarLayoutTest, TabRowAndDaySelectorsStayWhileSwitchingPages) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    const auto sitios = [&] {
        return std::array<QPoint, 3>{v->HojaPestanyas->tabBar()->mapTo(vp.get(), QPoint()),
                                     vp->SelectorDiaInic->mapTo(vp.get(), QPoint()),
                                     vp->SelectorDiaFin->mapTo(vp.get(), QPoint())};
    };
    for (const QSize pantalla : {QSize(1280, 900), QSize(1024, 768)}) {
        Ancho(pantalla.width(), pantalla.height());
        const std::vector<int> paginas = PaginasVisibles(*v);
        Elige(*v, paginas.front());
        const std::array<QPoint, 3> primera = sitios();
        for (int hoja : paginas) {
            Elige(*v, hoja);
            const std::array<QPoint, 3> ahora = sitios();
            SCOPED_TRACE(QString("%1 px, page %2").arg(pantalla.width()).arg(hoja).toStdString());
            EXPECT_EQ(ahora[0].y(), primera[0].y()) << "tab row";
            EXPECT_EQ(ahora[1], primera[1]) << "From";
            EXPECT_EQ(ahora[2], primera[2]) << "To";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Idiomas, ToolBarLayoutTest, testing::ValuesIn(Idiomas()));

// A bar that the page hides keeps its place; one that the user puts away with View > Toolbars
// gives it up to the bars after it, and takes it again when ticked.
TEST_F(WindowLayoutTest, ABarPutAwayByTheUserGivesUpItsPlace) {
    Ancho(1280, 900);
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    v->HojaPestanyas->setCurrentIndex(kHojaSumario);
    QApplication::processEvents();
    ASSERT_FALSE(vp->BarraCanales->isVisible());
    const int sitio = vp->Events->x();
    vp->ToolbarChannels->trigger();
    EXPECT_TRUE(ProcessEventsUntil([&] { return vp->Events->x() < sitio; }));
    vp->ToolbarChannels->trigger();
    EXPECT_TRUE(ProcessEventsUntil([&] { return vp->Events->x() == sitio; }));
}

// A page's bar that wraps into more or fewer rows as the window narrows and widens keeps the width
// of its page, and the charts start right below its last row.
TEST_F(WindowLayoutTest, PageBarFollowsTheWindowNarrowedAndWidened) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    v->HojaPestanyas->setCurrentIndex(kHojaPotencia);
    QApplication::processEvents();
    for (const int ancho : {1280, 600, 1400, 700}) {
        SCOPED_TRACE(ancho);
        Ancho(ancho, 800);
        const QWidget* hoja = v->HojaPestanyas->currentWidget();
        const plot::Chart* chart = v->Panel(kPanelPotencia).Graficos[0];
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(v->ToolBar2->width(), hoja->width());
        EXPECT_EQ(chart->geometry().top(), v->ToolBar2->geometry().bottom() + 1);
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
