#include <gtest/gtest.h>

#include <QApplication>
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
    ShowMessage(nullptr, "No instrument detected");
    EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"Save changes?", "No instrument detected"}));
    EXPECT_EQ(dialogs.Messages()[0].botones, MessageButtons::YesNoCancel);

    FileRequest request;
    request.filtro = "Lumetra Data files (*.kvd *.zlb);;*.dat";
    EXPECT_EQ(ChooseFile(nullptr, request), QString("/tmp/a.kvd"));
    EXPECT_FALSE(ChooseFile(nullptr, request).has_value());
    EXPECT_FALSE(ChooseFile(nullptr, request).has_value());
    EXPECT_EQ(dialogs.FileRequests().size(), 3u);
}

TEST(BusyCursor, RestoredOnEveryWayOut) {
    App();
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
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
