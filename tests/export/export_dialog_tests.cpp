// The export dialog offscreen: the panel of boxes and how they flow with the dialog's room, their
// states at every showing, and the user's clicks with mouse and keyboard.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "ExportDialog.h"
#include "fixtures/ChooserListing.h"
#include "platform/QtTestApp.h"

using lumetra::test::App;

namespace {

QStringList Nombres(int n) {
    QStringList nombres;
    for (int i = 0; i < n; ++i) nombres << QString("Quantity %1 of the recording").arg(i);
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

// The empty folder the dialog is made in goes once the dialog is made: none stands in the temporary
// folder while the dialog lives, so that no way the program ends can leave one behind.
TEST(ExportDialogFolder, LivesWithoutAFolderOfItsOwnInTheTemporaryFolder) {
    App();
    QTemporaryDir temporal;
    ASSERT_TRUE(temporal.isValid());
    const QByteArray antes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporal.path()));
    const auto dialogo = std::make_unique<TExportDialog>();
    EXPECT_EQ(QDir(temporal.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString(),
              "");
    EXPECT_FALSE(dialogo->directory().absolutePath().startsWith(temporal.path()));
    qputenv("TMPDIR", antes);
}

// The columns of the shown boxes, checking that they read down each column and then on in the
// next one to the right, every caption whole and inside the frame's width.
int ColumnasEnOrden(const TExportDialog& d) {
    const QWidget* vista = d.PanelFrame()->viewport();
    int columnas = 0;
    const QCheckBox* anterior = nullptr;
    for (int i = 0; i < d.CheckBoxesNames().size(); ++i) {
        const QCheckBox* caja = d.CheckBox(i);
        if (caja == nullptr) return 0;
        EXPECT_EQ(caja->parentWidget(), d.Panel()) << i;
        EXPECT_EQ(caja->text(), d.CheckBoxesNames()[i]) << i;
        EXPECT_GE(caja->width(), caja->sizeHint().width()) << i;
        const int izquierda = caja->mapTo(vista, QPoint()).x();
        EXPECT_TRUE(izquierda >= 0 && izquierda + caja->width() <= vista->width()) << i;
        if (anterior == nullptr || caja->x() > anterior->x()) {
            ++columnas;
            if (anterior != nullptr) {
                EXPECT_EQ(caja->y(), d.CheckBox(0)->y()) << i;
            }
        } else {
            EXPECT_EQ(caja->x(), anterior->x()) << i;
            EXPECT_GE(caja->y(), anterior->geometry().bottom()) << i;
        }
        anterior = caja;
    }
    return columnas;
}

TEST_F(ExportDialogTest, BoxesReadDownColumnsThatTheWidthHolds) {
    EXPECT_EQ(dialogo().windowTitle(), "Export Dialog");
    EXPECT_TRUE(dialogo().testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialogo().Checked(0));  // no box before the first showing
    dialogo().show();
    ASSERT_NE(dialogo().CheckBox(50), nullptr);
    EXPECT_EQ(dialogo().CheckBox(51), nullptr);
    EXPECT_FALSE(dialogo().Checked(-1));
    EXPECT_FALSE(dialogo().Checked(51));
    EXPECT_TRUE(dialogo().Checked(50));  // every box starts checked and enabled
    const QScrollBar* barra = dialogo().PanelFrame()->verticalScrollBar();

    // On a large screen four columns of thirteen, all in view.
    dialogo().FitInto(QRect(0, 0, 1280, 900));
    QApplication::processEvents();
    EXPECT_EQ(ColumnasEnOrden(dialogo()), 4);
    EXPECT_FALSE(barra->isVisible());
    // Narrow and low: fewer columns, and the panel scrolls.
    dialogo().FitInto(QRect(0, 0, 560, 420));
    QApplication::processEvents();
    const int columnas = ColumnasEnOrden(dialogo());
    EXPECT_TRUE(columnas >= 1 && columnas < 4) << columnas;
    EXPECT_LE(dialogo().width(), 560);
    EXPECT_TRUE(barra->isVisible());
    EXPECT_GT(dialogo().Panel()->height(), dialogo().PanelFrame()->viewport()->height());

    // As many boxes as names, at the next showing.
    dialogo().hide();
    dialogo().SetCheckBoxesNames(Nombres(70));
    dialogo().show();
    dialogo().FitInto(QRect(0, 0, 1280, 900));
    QApplication::processEvents();
    ASSERT_NE(dialogo().CheckBox(69), nullptr);
    EXPECT_EQ(ColumnasEnOrden(dialogo()), 6);
    dialogo().hide();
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

// The other user swaps a name between a file and a new named pipe in the folder the dialog lists:
// the dialog tells the entries' types and icons without opening them.
TEST_F(ExportDialogTest, ListsAFolderWhereANamedPipeComesAndGoesWithoutOpeningIt) {
    EXPECT_EQ(lumetra::test::PipesOpenedWhileListing(dialogo()), 0);
}

}  // namespace
