// Save As through the real file chooser while another user swaps a folder of a shared folder for
// a new folder or a link to a folder of the saver's.

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fstream>
#include <memory>
#include <string>

#include "Dialogs.h"
#include "KvdFile.h"
#include "MainWindowTest.h"
#include "UiTestApp.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "fixtures/OtherUser.h"
#include "fixtures/TimeLimit.h"

using namespace lumetra;

namespace {

constexpr uid_t kSharedOwner = 4242;  // the shared folder's owner: neither the saver nor the other user

// How many saves the test makes: more through LUMETRA_SWAP_SAVES.
int Saves() {
    const int saves = qEnvironmentVariableIntValue("LUMETRA_SWAP_SAVES");
    return saves > 0 ? saves : 12;
}

std::string Read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// What stands at the path now (0 when nothing does).
ino_t Inode(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

std::string Recording() {
    ListaRegistros registros;
    auto m = std::make_unique<Medida>();
    m->Tiempo = 46000.5;
    m->Presente[0] = true;
    m->Maximo[0] = 231;
    registros.push_back(std::move(m));
    return DatosKVD(registros, {}, Configuration{});
}

// Removes a folder of the other user's with what the saver put in it, or a link: true once it is
// gone. The saver may rightly make its temporary file in the folder (the one it opened, wherever it
// was moved) between the listing and the removal: the folder is then listed again.
bool Remove(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    for (int turn = 0; turn < 1000; ++turn) {
        if (DIR* folder = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(folder)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                    ::unlink((path + "/" + entry->d_name).c_str());
                }
            }
            ::closedir(folder);
        }
        if (::rmdir(path.c_str()) == 0 || errno == ENOENT) return true;
        if (errno != ENOTEMPTY && errno != EEXIST) return false;
    }
    return false;
}

// The other user's loop: moves shared/bdir away (and removes it) and puts back in turn a new
// folder of theirs and a link of theirs to the saver's folder, until the saver says stop (closes
// `stop`). The result: 0, or 1 when a swap failed for a reason of the other user's own.
int SwapFolder(const std::string& shared, const std::string& own, int stop) {
    const std::string bdir = shared + "/bdir";
    const std::string next = shared + "/next";
    const std::string gone = shared + "/gone";
    for (long i = 0;; ++i) {
        char c = 0;
        if (::read(stop, &c, 1) == 0) return 0;
        const bool link = i % 2 == 1;
        if ((link ? ::symlink(own.c_str(), next.c_str()) : ::mkdir(next.c_str(), 0777)) != 0) return 1;
        if (!link && ::chmod(next.c_str(), 0777) != 0) return 1;
        if (::rename(bdir.c_str(), gone.c_str()) != 0 && errno != ENOENT) return 1;
        if (::rename(next.c_str(), bdir.c_str()) != 0 || !Remove(gone)) return 1;
        ::usleep(500);  // the other user's pace: a thousand swaps a second, or so
    }
}

class SaveAsSharedFolderTest : public test::MainWindowTest {};

// The user types shared/bdir/own1.kvd into Save As and presses Save while the other user swaps
// bdir: the recording is written at the path typed or not at all; the saver's own own1.kvd beside
// the chooser's folder is never replaced, and no new file appears in the chooser's folder.
TEST_F(SaveAsSharedFolderTest, WritesThePathTypedOrNothing) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // The other user reaches the shared folder through the temporary folder.
    ASSERT_TRUE(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    const QString own = base.filePath("own");
    const QString shared = base.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(test::MakeSharedFolder(QFile::encodeName(shared).toStdString()));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), kSharedOwner, kSharedOwner), 0);
    const std::string mine = "the saver's own recording";
    std::ofstream(QFile::encodeName(own + "/own1.kvd").toStdString(), std::ios::binary) << mine;
    const QString recording = base.filePath("recording.kvd");
    std::ofstream(QFile::encodeName(recording).toStdString(), std::ios::binary) << Recording();
    TVen1* v = Abre(recording);
    ASSERT_NE(v, nullptr);
    SetFileAnswerer({});  // the real chooser; messages stay scripted
    vp->SaveDialog1.carpeta = own;
    const QString typed = shared + "/bdir/own1.kvd";

    int stop[2];
    ASSERT_EQ(::pipe2(stop, O_NONBLOCK), 0);
    const test::TimeLimit limit(300);
    test::OtherUser other([&] {
        ::close(stop[1]);
        return SwapFolder(QFile::encodeName(shared).toStdString(), QFile::encodeName(own).toStdString(), stop[0]);
    });
    ::close(stop[0]);
    int written = 0;
    for (int save = 0; save < Saves(); ++save) {
        SCOPED_TRACE(save);
        v->Modificado = true;
        v->setWindowTitle(recording);
        int shown = 0;
        // The user: types the path into the first chooser, checks it, and presses Save while the
        // other user swaps the folder; answers Yes to the chooser's own question whether to
        // replace a file, and cancels a chooser shown again.
        // (A timer does not fire again while its own handler runs: the question comes while the
        // chooser's handler presses Save, and has a timer of its own.)
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question->button(QMessageBox::Yes)->click();
            }
        });
        answer.start(0);
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (chooser == nullptr || !chooser->isVisible() || chooser->property("seen").toBool()) return;
            chooser->setProperty("seen", true);
        if (shown == 0) {
            QObject::connect(chooser, &QDialog::finished, chooser, [chooser] { chooser->setProperty("seen", false); });
        }
            auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
            auto* buttons = chooser->findChild<QDialogButtonBox*>("buttonBox");
            if (++shown > 1 || name == nullptr || buttons == nullptr) {
                chooser->reject();
                return;
            }
            chooser->activateWindow();
            name->setFocus();
            test::ProcessEventsUntil([name] { return name->hasFocus(); });
            name->selectAll();
            QTest::keyClicks(name, typed);
            if (name->text() != typed) {
                ADD_FAILURE() << "the name field reads " << name->text().toStdString();
                chooser->reject();
                return;
            }
            QPushButton* save = buttons->button(QDialogButtonBox::Save);
            QTest::mousePress(save, Qt::LeftButton);
            const ino_t before = Inode(shared + "/bdir");
            test::ProcessEventsUntil([&] { return Inode(shared + "/bdir") != before; });
            QTest::mouseRelease(save, Qt::LeftButton);
        });
        user.start(0);
        vp->FileSaveAsClick();
        user.stop();
        EXPECT_EQ(Read(own + "/own1.kvd"), mine);
        EXPECT_EQ(QDir(own).entryList(QDir::Files), QStringList{"own1.kvd"});
        if (!v->Modificado) {
            EXPECT_EQ(v->windowTitle(), typed);
            ++written;
        }
        QApplication::processEvents();
    }
    ::close(stop[1]);  // the other user stops
    EXPECT_EQ(other.Wait(), 0);
    RecordProperty("written", written);
}

}  // namespace
