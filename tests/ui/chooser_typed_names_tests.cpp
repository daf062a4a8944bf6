// The program's file choosers read a name typed into them in the folder they show, as the program
// checks it afterwards: the working folder's entries never change what a name means, a name with
// quotes or spaces is one name, and a chooser never refuses a name while no folder changes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "Dialogs.h"
#include "ExportDialog.h"
#include "MainWindowTest.h"
#include "VAMO_vp.h"
#include "fixtures/RandomCases.h"

using namespace lumetra;

namespace {

// What pressing Save or Open did.
struct Outcome {
    enum Kind { Chosen, Refused, Entered, Told, Disabled, Nothing } kind = Nothing;
    QString path;      // Chosen: the file handed back; Entered: the folder now shown
    QString question;  // the text of a box the chooser showed (its question or its message)
};

std::string Describe(const Outcome& o) {
    const char* kinds[] = {"chosen", "refused", "entered", "told", "button disabled", "nothing"};
    return std::string(kinds[o.kind]) + " [" + o.path.toStdString() + "] [" + o.question.toStdString() + "]";
}

void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

class ChooserTypedNamesTest : public test::MainWindowTest {
protected:
    // work: the program's working folder, whose folders bear the names typed; shown: the folder
    // the chooser shows; home: the home folder.
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(root.isValid());
        work = root.filePath("work");
        shown = root.filePath("shown");
        home = root.filePath("home");
        for (const char* folder : {"data", "week", "a b", "keep", "x", "h", "sub/inner", "up", "docs"}) {
            ASSERT_TRUE(QDir().mkpath(work + "/" + folder));
        }
        for (const char* folder : {"sub", "folder.kvd"}) ASSERT_TRUE(QDir().mkpath(shown + "/" + folder));
        ASSERT_TRUE(QDir().mkpath(home + "/docs"));
        for (const char* file : {"week.kvd", "keep.svg", "keep.png", "x.kvd", "he said \"hi\".kvd", "a b.kvd",
                                    "plain", "sub/inner.kvd", "notes.txt"}) {
            Touch(shown + "/" + file);
        }
        Touch(home + "/h.kvd");
        Touch(root.filePath("up.kvd"));
        oldHome = qgetenv("HOME");
        oldWork = QDir::currentPath();
        qputenv("HOME", QFile::encodeName(home));
        QDir::setCurrent(work);
    }
    void TearDown() override {
        made_.reset();  // before the main window, its parent
        QDir::setCurrent(oldWork);
        qputenv("HOME", oldHome);
        MainWindowTest::TearDown();
    }

    // Shows `dialog` on the folder shown, types `typed` into its name field as a user does and
    // presses Save or Open, answering Yes to a question and OK to a message.
    Outcome Press(QFileDialog& dialog, const QString& typed) {
        Outcome outcome;
        dialog.setDirectory(shown);
        dialog.show();
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        if (edit == nullptr || buttons == nullptr) {
            ADD_FAILURE() << "not Qt's own chooser";
            return outcome;
        }
        QPushButton* accept = buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                             : QDialogButtonBox::Open);
        dialog.activateWindow();
        edit->setFocus();
        test::ProcessEventsUntil([edit] { return edit->hasFocus(); });
        edit->clear();
        edit->insert(typed);  // as typed: the field tells an edit of the user's
        const std::size_t messages = dialogs.Messages().size();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&outcome] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                outcome.question = box->text();
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                (yes != nullptr ? yes : box->button(QMessageBox::Ok))->click();
            }
        });
        answer.start(0);
        if (accept == nullptr || !accept->isEnabled()) {
            outcome.kind = Outcome::Disabled;
        } else {
            accept->click();
            if (!dialog.isVisible() && dialog.result() == QDialog::Accepted) {
                const std::optional<QString> chosen = ChosenFile(dialog);
                outcome.kind = chosen ? Outcome::Chosen : Outcome::Refused;
                outcome.path = chosen.value_or(QString());
            } else if (QDir::cleanPath(dialog.directory().absolutePath()) != shown) {
                outcome.kind = Outcome::Entered;
                outcome.path = QDir::cleanPath(dialog.directory().absolutePath());
            } else if (!outcome.question.isEmpty()) {
                outcome.kind = Outcome::Told;
            }
        }
        if (dialogs.Messages().size() > messages) outcome.kind = Outcome::Refused;
        dialog.hide();
        return outcome;
    }

    // A chooser of the program's, made new or (the export dialog) the main window's own.
    struct Chooser {
        const char* name;
        std::function<QFileDialog&()> get;
        bool fixedSuffix = false;  // a name's other extension gives way to the chooser's
    };
    std::vector<Chooser> Choosers() {
        const auto made = [this](const FileRequest& request) {
            return [this, request]() -> QFileDialog& {
                made_ = CreateFileChooser(vp.get(), request);
                return *made_;
            };
        };
        FileRequest printToFile;  // as the print dialog asks for the file printed to
        printToFile.kind = FileChooserKind::Save;
        printToFile.confirmaReemplazo = false;
        return {{"Save As", made(vp->SaveDialog1)},
                {"Save Chart As", made(vp->SavePictureDialog1), true},
                {"export", [this]() -> QFileDialog& { return *vp->ExportDialog; }},
                {"print to file", made(printToFile)},
                {"Open", made(vp->OpenDialog1)}};
    }

    // What the user asked for by `typed` in `dialog`, read in the folder shown.
    Outcome Expected(const QFileDialog& dialog, const QString& typed, bool fixed) const {
        QString name = typed;
        if ((typed == "~" || typed.startsWith("~/")) && !QFileInfo::exists(shown + "/" + typed)) {
            name = home + typed.mid(1);
        }
        QString path = QDir::isAbsolutePath(name) ? name : shown + "/" + name;
        if (QFileInfo(path).isDir()) return {Outcome::Entered, QDir::cleanPath(path), {}};
        const QString told = "not found";
        if (path.endsWith('/')) return {Outcome::Told, {}, told};
        const QString suffix = dialog.defaultSuffix();
        const QString leaf = QFileInfo(path).fileName();
        const qsizetype dot = leaf.lastIndexOf('.');
        if (!suffix.isEmpty() && dot < 0) {
            path += "." + suffix;
        } else if (fixed && leaf.mid(dot + 1).compare(suffix, Qt::CaseInsensitive) != 0) {
            path = path.left(path.size() - leaf.size() + (dot > 0 ? dot : leaf.size())) + "." + suffix;
        }
        if (QFileInfo(path).isDir()) return {Outcome::Entered, QDir::cleanPath(path), {}};
        const bool exists = QFileInfo::exists(path);
        if (dialog.acceptMode() == QFileDialog::AcceptOpen) {
            return exists ? Outcome{Outcome::Chosen, path, {}} : Outcome{Outcome::Told, {}, told};
        }
        const bool asks = exists && !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        return {Outcome::Chosen, path, asks ? QFileInfo(path).fileName() : QString()};
    }

    void Check(const Chooser& chooser, const QString& typed) {
        SCOPED_TRACE("typed: " + typed.toStdString());
        QFileDialog& dialog = chooser.get();
        const Outcome expected = Expected(dialog, typed, chooser.fixedSuffix);
        const Outcome got = Press(dialog, typed);
        // Open greys its button for a file that does not exist; a folder that is the one shown is
        // no step to take.
        if (got.kind == Outcome::Disabled &&
            ((expected.kind == Outcome::Told && dialog.acceptMode() == QFileDialog::AcceptOpen) ||
             (expected.kind == Outcome::Entered && expected.path == shown))) {
            return;
        }
        if (got.kind == Outcome::Nothing && expected.kind == Outcome::Entered && expected.path == shown) return;
        EXPECT_EQ(got.kind, expected.kind) << Describe(got);
        EXPECT_EQ(got.path.toStdString(), expected.path.toStdString());
        if (expected.kind == Outcome::Chosen) {
            // The question names the file that will be replaced, and only then is there one.
            EXPECT_EQ(got.question.isEmpty(), expected.question.isEmpty()) << got.question.toStdString();
            EXPECT_TRUE(got.question.contains(expected.question)) << got.question.toStdString();
        }
    }

    QTemporaryDir root;
    QString work, shown, home;

private:
    QByteArray oldHome;
    QString oldWork;
    std::unique_ptr<QFileDialog> made_;
};

TEST_F(ChooserTypedNamesTest, SaveAsAndSaveChartAsWriteTheNameTypedInTheFolderShown) {
    const struct {
        const char* chooser;
        const char* typed;
        Outcome expected;  // paths relative to the folder shown
    } cases[] = {
        {"Save As", "data", {Outcome::Chosen, "data.kvd", {}}},  // a folder of the working folder
        {"Save As", "he said \"hi\"", {Outcome::Chosen, "he said \"hi\".kvd", "he said \"hi\".kvd"}},
        {"Save As", "a b", {Outcome::Chosen, "a b.kvd", "a b.kvd"}},
        {"Save As", "sub/inner", {Outcome::Chosen, "sub/inner.kvd", "inner.kvd"}},
        {"Save As", "data.", {Outcome::Chosen, "data.", {}}},
        {"Save As", "sub", {Outcome::Entered, "sub", {}}},
        {"Save As", "folder", {Outcome::Entered, "folder.kvd", {}}},
        {"Save As", "new/", {Outcome::Told, {}, "new/"}},
        {"Save As", "~/h", {Outcome::Chosen, "../home/h.kvd", "h.kvd"}},
        {"Save As", "../up", {Outcome::Chosen, "../up.kvd", "up.kvd"}},
        {"Save Chart As", "keep.png", {Outcome::Chosen, "keep.svg", "keep.svg"}},
        {"Save Chart As", "keep", {Outcome::Chosen, "keep.svg", "keep.svg"}},
        {"Save Chart As", "new.png", {Outcome::Chosen, "new.svg", {}}},
        {"Save Chart As", "x.kvd", {Outcome::Chosen, "x.svg", {}}},
        {"Open", "he said \"hi\".kvd", {Outcome::Chosen, "he said \"hi\".kvd", {}}},
    };
    for (const Chooser& chooser : Choosers()) {
        for (const auto& c : cases) {
            if (std::string(c.chooser) != chooser.name) continue;
            SCOPED_TRACE(std::string(c.chooser) + ": " + c.typed);
            const Outcome got = Press(chooser.get(), QString::fromUtf8(c.typed));
            EXPECT_EQ(got.kind, c.expected.kind) << Describe(got);
            const QString path = c.expected.path.isEmpty() ? QString() : QDir::cleanPath(shown + "/" + c.expected.path);
            EXPECT_EQ(QDir::cleanPath(got.path).toStdString(), path.toStdString());
            EXPECT_EQ(got.question.isEmpty(), c.expected.question.isEmpty()) << got.question.toStdString();
            EXPECT_TRUE(got.question.contains(c.expected.question)) << got.question.toStdString();
        }
    }
}

// Typed names of every shape in every chooser: with and without an extension, names of folders of
// the working folder and of the folder shown, "~", relative paths, "..", quotes, spaces, a
// trailing dot or slash. More cases through LUMETRA_RANDOM_CASES.
TEST_F(ChooserTypedNamesTest, EveryChooserReadsTheTypedNameInTheFolderShown) {
    const std::array prefixes{"", "", "", "sub/", "../", "~/", "./", "data/", "sub/../"};
    const std::array stems{"data", "week", "he said \"hi\"", "a b", "keep", "x", "h", "inner", "docs", "up", "folder",
                           "plain", "sub", "notes", "\"q\""};
    const std::array extensions{"", "", ".kvd", ".svg", ".png", ".txt", ".", ".KVD"};
    const std::array trailers{"", "", "", "/"};
    std::mt19937 random(61);
    const int cases = test::RandomCases(40);
    for (const Chooser& chooser : Choosers()) {
        SCOPED_TRACE(chooser.name);
        for (const char* special : {"~", "..", ".", "~/", "/"}) Check(chooser, special);
        Check(chooser, shown + "/week");
        for (int i = 0; i < cases; ++i) {
            QString typed = QString::fromUtf8(prefixes[random() % prefixes.size()]);
            typed += QString::fromUtf8(stems[random() % stems.size()]);
            typed += QString::fromUtf8(extensions[random() % extensions.size()]);
            typed += QString::fromUtf8(trailers[random() % trailers.size()]);
            Check(chooser, typed);
        }
    }
}

}  // namespace
