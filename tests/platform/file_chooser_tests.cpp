// The file choosers in a shared folder where another user acts meanwhile.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "QtTestApp.h"
#include "fixtures/ChooserListing.h"
#include "fixtures/EventLoop.h"
#include "fixtures/TimeLimit.h"

using namespace lumetra;
using lumetra::test::App;

namespace {

// The other user swaps a name between a file and a new named pipe while Open's and Save As's
// choosers list the folder: each tells the entries' types and icons without opening them (the
// open of a pipe waits for a writer that never comes, and freezes the chooser for good).
TEST(FileChooser, ListsAFolderWhereANamedPipeComesAndGoesWithoutOpeningIt) {
    App();
    for (const FileChooserKind kind : {FileChooserKind::Open, FileChooserKind::Save}) {
        SCOPED_TRACE(kind == FileChooserKind::Open ? "Open" : "Save");
        FileRequest request;
        request.kind = kind;
        request.filtro = "Lumetra Data files (*.kvd *.zlb);;*.dat";
        const std::unique_ptr<QFileDialog> dialog = CreateFileChooser(nullptr, request);
        EXPECT_EQ(test::PipesOpenedWhileListing(*dialog), 0);
    }
}

// The empty folder a chooser is made in lives only while it is made: none stands in the temporary
// folder while Open's or Save As's chooser shows, nor after, so that no way the program ends (an
// exit, a fatal error, the display's connection lost) can leave one behind. The chooser shows the
// folder asked for.
TEST(FileChooser, ShowsWithoutAFolderOfItsOwnInTheTemporaryFolder) {
    App();
    QTemporaryDir temporal, carpeta;
    ASSERT_TRUE(temporal.isValid() && carpeta.isValid());
    const QByteArray antes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporal.path()));
    const auto enTemporal = [&] {
        return QDir(temporal.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const FileChooserKind kind : {FileChooserKind::Open, FileChooserKind::Save}) {
        SCOPED_TRACE(kind == FileChooserKind::Open ? "Open" : "Save");
        FileRequest request;
        request.kind = kind;
        request.carpeta = carpeta.path();
        std::unique_ptr<QFileDialog> dialog = CreateFileChooser(nullptr, request);
        dialog->show();
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return dialog->isVisible(); }));
        EXPECT_EQ(enTemporal().join(' ').toStdString(), "");
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(carpeta.path()).absolutePath());
        dialog.reset();
        EXPECT_EQ(enTemporal().join(' ').toStdString(), "");
    }
    qputenv("TMPDIR", antes);
}

// What can stand at a name of a listed folder.
enum class Kind { File, Folder, Pipe, Socket, LinkToFile, LinkToFolder, LinkToPipe, LinkToDevice, DanglingLink };
constexpr std::array kKinds{Kind::File,         Kind::Folder,      Kind::Pipe,
                            Kind::Socket,       Kind::LinkToFile,  Kind::LinkToFolder,
                            Kind::LinkToPipe,   Kind::LinkToDevice, Kind::DanglingLink};

// A folder whose entries the test makes and replaces, watched for every open of an entry.
class WatchedFolder {
public:
    WatchedFolder() {
        QDir(dir_.path()).mkdir("targets");
        const std::string targets = Path("targets/");
        std::FILE* f = std::fopen((targets + "file").c_str(), "w");
        if (f != nullptr) std::fclose(f);
        ::mkdir((targets + "folder").c_str(), 0755);
        ::mkfifo((targets + "pipe").c_str(), 0644);
        watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(watch_, dir_.path().toLocal8Bit().constData(), IN_OPEN);
    }
    ~WatchedFolder() {
        if (watch_ >= 0) ::close(watch_);
    }
    WatchedFolder(const WatchedFolder&) = delete;
    WatchedFolder& operator=(const WatchedFolder&) = delete;

    std::string Path(const std::string& name) const { return QFile::encodeName(dir_.filePath(QString::fromStdString(name))).toStdString(); }

    // Puts an entry of `kind` at `name`, in place of whatever stood there.
    bool Put(const std::string& name, Kind kind) {
        const std::string path = Path(name);
        const std::string temp = Path("targets/next");
        ::unlink(temp.c_str());
        ::rmdir(temp.c_str());
        bool made = false;
        switch (kind) {
            case Kind::File: {
                std::FILE* f = std::fopen(temp.c_str(), "w");
                made = f != nullptr && std::fputs("KVD", f) >= 0 && std::fclose(f) == 0;
                break;
            }
            case Kind::Folder: made = ::mkdir(temp.c_str(), 0755) == 0; break;
            case Kind::Pipe: made = ::mkfifo(temp.c_str(), 0644) == 0; break;
            case Kind::Socket: {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, temp.c_str(), sizeof address.sun_path - 1);
                made = fd >= 0 && temp.size() < sizeof address.sun_path &&
                       ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
                if (fd >= 0) ::close(fd);
                break;
            }
            case Kind::LinkToFile: made = ::symlink("targets/file", temp.c_str()) == 0; break;
            case Kind::LinkToFolder: made = ::symlink("targets/folder", temp.c_str()) == 0; break;
            case Kind::LinkToPipe: made = ::symlink("targets/pipe", temp.c_str()) == 0; break;
            case Kind::LinkToDevice: made = ::symlink("/dev/null", temp.c_str()) == 0; break;
            case Kind::DanglingLink: made = ::symlink("targets/none", temp.c_str()) == 0; break;
        }
        // A folder cannot be renamed over a file, nor anything over a folder that is not empty.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ::rmdir(path.c_str());
        if (made && kind == Kind::Folder) ::unlink(path.c_str());
        return made && ::rename(temp.c_str(), path.c_str()) == 0;
    }

    // The entries of the folder opened since the last call (a folder's own listing aside).
    std::vector<std::string> Opened() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(watch_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if ((event->mask & IN_ISDIR) == 0 && event->len > 0) names.emplace_back(event->name);
                p += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    QTemporaryDir dir_;
    int watch_ = -1;
};

// The type the chooser shows for an entry of `kind` called `name`, told from the name alone.
QString ExpectedType(Kind kind, const QString& name) {
    const auto qt = [](const char* text, const char* disambiguation = nullptr) {
        return QCoreApplication::translate("QAbstractFileIconProvider", text, disambiguation);
    };
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    switch (kind) {
        case Kind::File:
        case Kind::LinkToFile: return mime.comment().isEmpty() ? mime.name() : mime.comment();
        case Kind::Folder:
        case Kind::LinkToFolder: return qt("Folder", "All other platforms");
        case Kind::Pipe:
        case Kind::Socket: return qt("Unknown");
        default: return qt("Shortcut", "All other platforms");
    }
}

// Asks the choosers' icon provider for the type and icon of `name`, through a file information
// cached while an entry of `seen` stood there, after an entry of `now` took its place: nothing in
// the folder is opened, and a fresh look gives the type of what stands there now.
void AskWithoutOpening(const QFileDialog& chooser, const QString& name, Kind seen, Kind now, const std::string& label) {
    SCOPED_TRACE(label);
    const QAbstractFileIconProvider* provider = chooser.iconProvider();
    ASSERT_NE(provider, nullptr);
    WatchedFolder folder;
    const std::string entry = name.toStdString();
    ASSERT_TRUE(folder.Put(entry, seen));
    QFileInfo cached(QString::fromStdString(folder.Path(entry)));
    cached.setCaching(true);
    (void)cached.isFile();
    (void)cached.isDir();
    (void)cached.isSymLink();
    ASSERT_TRUE(folder.Put(entry, now));
    folder.Opened();
    const test::TimeLimit limit(30);  // an open of a pipe waits for good
    (void)provider->icon(cached);
    (void)provider->type(cached);
    const QFileInfo fresh(QString::fromStdString(folder.Path(entry)));
    const QIcon icon = provider->icon(fresh);
    EXPECT_EQ(provider->type(fresh), ExpectedType(now, name));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(folder.Opened(), std::vector<std::string>{});
}

const char* KindName(Kind kind) {
    constexpr std::array names{"file", "folder", "pipe", "socket", "link to a file", "link to a folder",
                               "link to a pipe", "link to a device", "dangling link"};
    return names[static_cast<std::size_t>(kind)];
}

TEST(ChooserIcons, TellTypeAndIconWithoutOpeningTheEntry) {
    App();
    struct Case {
        const char* name;
        Kind seen;
        Kind now;
    };
    const Case cases[] = {
        {"week.kvd", Kind::File, Kind::File},           {"notes.txt", Kind::File, Kind::File},
        {"README", Kind::File, Kind::File},             {"pipe.kvd", Kind::Pipe, Kind::Pipe},
        {"listed as a file.txt", Kind::File, Kind::Pipe}, {"socket", Kind::Socket, Kind::Socket},
        {"folder.kvd", Kind::Folder, Kind::Folder},     {"to a folder", Kind::LinkToFolder, Kind::LinkToFolder},
        {"to a pipe.txt", Kind::LinkToPipe, Kind::LinkToPipe}, {"null.kvd", Kind::LinkToDevice, Kind::LinkToDevice},
        {"gone.kvd", Kind::DanglingLink, Kind::DanglingLink}, {"listed as a link.txt", Kind::LinkToFile, Kind::Pipe},
    };
    const std::unique_ptr<QFileDialog> chooser = CreateFileChooser(nullptr, FileRequest{});
    for (const Case& c : cases) {
        AskWithoutOpening(*chooser, c.name, c.seen, c.now, std::string(c.name) + ": " + KindName(c.seen) + " then " + KindName(c.now));
    }
}

// Every pair of what stood at a name when it was listed and what stands there when the chooser
// asks, under names of known, unknown and no extensions: more cases through
// LUMETRA_CHOOSER_CASES.
TEST(ChooserIcons, TellTypeAndIconWithoutOpeningAnyEntry) {
    App();
    const int cases = std::max(60, qEnvironmentVariableIntValue("LUMETRA_CHOOSER_CASES"));
    const std::array names{"a.kvd", "b.txt", "c.pdf", "d", "e.tar.gz", ".hidden", "f g.svg", "h.KVD", "\xc3\xa9t\xc3\xa9.zlb"};
    std::mt19937 random(58);
    const std::unique_ptr<QFileDialog> chooser = CreateFileChooser(nullptr, FileRequest{});
    for (int i = 0; i < cases; ++i) {
        const char* name = names[random() % names.size()];
        const Kind seen = kKinds[random() % kKinds.size()];
        const Kind now = kKinds[random() % kKinds.size()];
        AskWithoutOpening(*chooser, QString::fromUtf8(name), seen, now,
                          "case " + std::to_string(i) + ", " + name + ": " + KindName(seen) + " then " + KindName(now));
    }
}

}  // namespace
