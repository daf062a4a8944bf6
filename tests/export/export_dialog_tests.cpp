// The export dialog offscreen: the panel of boxes, their states at every showing, and the user's
// clicks with mouse and keyboard.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ExportDialog.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "export_dialog_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

QStringList Nombres(int n) {
    QStringList nombres;
    for (int i = 0; i < n; ++i) nombres << QString("Box %1").arg(i);
    return nombres;
}

class ExportDialogTest : public testing::Test {
protected:
    void SetUp() override {
        App();
        propio = std::make_unique<TExportDialog>();
        propio->SetCheckBoxesNames(Nombres(51));
        TExportDialog::SetAnswerer([this](TExportDialog&) {
            ++mostrado;
            return respuesta;
        });
    }
    void TearDown() override { TExportDialog::SetAnswerer({}); }

    std::unique_ptr<TExportDialog> propio;
    TExportDialog& dialogo() { return *propio; }
    int mostrado = 0;
    bool respuesta = false;
};

TEST_F(ExportDialogTest, BoxesStandInThreeColumnsOfTheNineteen) {
    EXPECT_EQ(dialogo().windowTitle(), "Export Dialog");
    EXPECT_TRUE(dialogo().testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialogo().Checked(0));  // no box before the first showing
    dialogo().Execute();
    struct Caso {
        int indice, left, top;
    };
    for (const Caso& c : {Caso{0, 2, 2}, Caso{18, 2, 362}, Caso{19, 187, 2}, Caso{37, 187, 362}, Caso{38, 372, 2},
                          Caso{50, 372, 242}}) {
        const QCheckBox* caja = dialogo().CheckBox(c.indice);
        ASSERT_NE(caja, nullptr) << c.indice;
        EXPECT_EQ(caja->geometry().topLeft(), QPoint(c.left, c.top)) << c.indice;
        EXPECT_EQ(caja->width(), TExportDialog::kAnchoCaja);
        EXPECT_EQ(caja->text(), QString("Box %1").arg(c.indice));
        EXPECT_EQ(caja->parentWidget(), dialogo().Panel());
    }
    EXPECT_EQ(dialogo().Panel()->size(), QSize(560, 380));
    EXPECT_EQ(dialogo().CheckBox(51), nullptr);
    EXPECT_FALSE(dialogo().Checked(-1));
    EXPECT_FALSE(dialogo().Checked(51));
    EXPECT_TRUE(dialogo().Checked(50));  // every box starts checked and enabled

    // As many boxes as names: further columns.
    dialogo().SetCheckBoxesNames(Nombres(70));
    dialogo().Execute();
    ASSERT_NE(dialogo().CheckBox(69), nullptr);
    EXPECT_EQ(dialogo().CheckBox(69)->geometry().topLeft(), QPoint(557, 242));
    EXPECT_GE(dialogo().Panel()->width(), 557 + TExportDialog::kAnchoCaja);
}

TEST_F(ExportDialogTest, EveryShowingAppliesTheStatesSetBeforeIt) {
    dialogo().SetInitVal(3, false);
    dialogo().SetEnabled(4, false);
    dialogo().SetInitVal(-1, false);  // ignored
    dialogo().Execute();
    EXPECT_FALSE(dialogo().Checked(3));
    EXPECT_FALSE(dialogo().CheckBox(4)->isEnabled());
    QCheckBox* caja3 = dialogo().CheckBox(3);
    caja3->click();  // the user checks it
    EXPECT_TRUE(dialogo().Checked(3));
    dialogo().Execute();  // the same box, with the state set before this showing
    EXPECT_EQ(dialogo().CheckBox(3), caja3);
    EXPECT_FALSE(dialogo().Checked(3));
    EXPECT_EQ(mostrado, 2);
}

TEST_F(ExportDialogTest, MouseAndKeyboardReportTheToggledBox) {
    dialogo().Execute();
    std::vector<int> pulsadas;
    QObject::connect(&dialogo(), &TExportDialog::CajaPulsada, [&pulsadas](int i) { pulsadas.push_back(i); });
    QCheckBox* eventos = dialogo().CheckBox(50);
    const QPointF centro(8, eventos->height() / 2);  // on the indicator
    QMouseEvent pulsa(QEvent::MouseButtonPress, centro, eventos->mapToGlobal(centro), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent suelta(QEvent::MouseButtonRelease, centro, eventos->mapToGlobal(centro), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(eventos, &pulsa);
    QApplication::sendEvent(eventos, &suelta);
    QKeyEvent baja(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QKeyEvent sube(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(dialogo().CheckBox(7), &baja);
    QApplication::sendEvent(dialogo().CheckBox(7), &sube);
    EXPECT_EQ(pulsadas, (std::vector<int>{50, 7}));
    EXPECT_FALSE(dialogo().Checked(7));
    // Boxes set from code report nothing.
    dialogo().CheckBox(8)->setChecked(false);
    EXPECT_EQ(pulsadas.size(), 2u);
}

}  // namespace
