/*
 * Tests the dialog layer. While a ScriptedDialogs exists, ShowMessage and ChooseFile take their
 * answers from its queues and every request is recorded. Other tests check that a real file
 * chooser from CreateFileChooser opens with its detail columns fully visible, and that
 * BusyCursor's wait cursor is gone after both a normal exit and an exception.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>
#include <stdexcept>

#include "BusyCursor.h"
#include "Dialogs.h"
#include "QtTestApp.h"

using namespace lumetra;
using lumetra::test::App;

namespace {

TEST(Dialogs, ScriptedAnswersAreReturnedInOrderAndRecorded) {
    App();
    ScriptedDialogs dialogs;
    dialogs.QueueAnswer(MessageAnswer::Cancel);
    dialogs.QueueFile(QString("/tmp/a.kvd"));
    dialogs.QueueFile(std::nullopt);

    EXPECT_EQ(ShowMessage(nullptr, {"Save changes?", "", MessageIcon::Question,
                                    MessageButtons::YesNoCancel}),
              MessageAnswer::Cancel);
    // A message shown without a queued answer is still recorded with its text.
    ShowMessage(nullptr, "No instrument detected");
    EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"Save changes?", "No instrument detected"}));
    EXPECT_EQ(dialogs.Messages()[0].botones, MessageButtons::YesNoCancel);

    FileRequest request;
    request.filtro = "Lumetra Data files (*.kvd *.zlb);;*.dat";
    EXPECT_EQ(ChooseFile(nullptr, request), QString("/tmp/a.kvd"));
    // The queued nullopt gives no file. The next call, with the queue empty, also gives none, and
    // all three requests are recorded.
    EXPECT_FALSE(ChooseFile(nullptr, request).has_value());
    EXPECT_FALSE(ChooseFile(nullptr, request).has_value());
    EXPECT_EQ(dialogs.FileRequests().size(), 3u);
}

// The chooser the program shows opens with its detail columns (name, size, type, date) whole:
// each as wide as its heading and its texts, all of them side by side in the view.
TEST(Dialogs, FileChooserOpensWithItsColumnsWhole) {
    App();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    // A long folder name and a 3 MiB file give the name, size, type and date columns real texts to
    // fit.
    ASSERT_TRUE(QDir(carpeta.path()).mkdir("Recordings of the second week"));
    QFile fichero(carpeta.filePath("sample-week.kvd"));
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.write(QByteArray(3 * 1024 * 1024, 'x'));
    fichero.close();

    FileRequest request;
    request.kind = FileChooserKind::Save;
    request.carpeta = carpeta.path();
    request.filtro = "Lumetra data files (*.kvd)";
    const std::unique_ptr<QFileDialog> dialog = CreateFileChooser(nullptr, request);
    auto* tree = dialog->findChild<QTreeView*>("treeView");
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(model, nullptr);
    bool leida = false;
    // directoryLoaded fires once the model has read the folder, which happens in the background.
    // The extra processEvents after it lets the view lay out its columns.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog.get(), [&leida] { leida = true; });
    dialog->show();
    ASSERT_TRUE(test::ProcessEventsUntil([&leida] { return leida; }));
    QApplication::processEvents();
    // The two rows are the folder and the file.
    ASSERT_EQ(tree->model()->rowCount(tree->rootIndex()), 2);

    const QHeaderView* header = tree->header();
    int columnas = 0;
    const QAbstractItemModel* modelo = tree->model();
    // The item view's own margins around a text.
    const int margen = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    for (int c = 0; c < 4; ++c) {
        // Each of the four columns must be at least as wide as its heading requires.
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << c;
        // The texts, after the icon in the name column.
        for (int f = 0; f < modelo->rowCount(tree->rootIndex()); ++f) {
            const QString texto = modelo->index(f, c, tree->rootIndex()).data().toString();
            EXPECT_GE(header->sectionSize(c), tree->fontMetrics().horizontalAdvance(texto) + (c == 0 ? tree->iconSize().width() : 0) + margen)
                << c << " " << texto.toStdString();
        }
        columnas += header->sectionSize(c);
    }
    // The four columns together fit in the viewport, so all are visible side by side without
    // scrolling.
    EXPECT_LE(columnas, tree->viewport()->width());
}

TEST(BusyCursor, RestoredOnEveryWayOut) {
    App();
    // Starts with no override cursor, so any cursor seen later was set by BusyCursor.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        BusyCursor busy;
        throw std::runtime_error("read failed");
    } catch (const std::runtime_error&) {
    }
    // Leaving the scope through an exception also removes the override cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
