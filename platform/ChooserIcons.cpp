#include "ChooserIcons.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <optional>

#include "TerminationCleanup.h"

namespace lumetra {
namespace {

enum class Entry { Gone, File, Folder, Link, Other };

// What stands at the path now, the entry itself: a link is not followed, nothing is opened.
Entry EntryAt(const QFileInfo& info) {
    struct stat st {};
    if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) != 0) return Entry::Gone;
    if (S_ISREG(st.st_mode)) return Entry::File;
    if (S_ISDIR(st.st_mode)) return Entry::Folder;
    if (S_ISLNK(st.st_mode)) return Entry::Link;
    return Entry::Other;  // a named pipe, a device, a socket
}

// A link is shown as what it led to when the folder was listed (a stat, which opens nothing).
Entry LinkTarget(const QFileInfo& info) {
    if (info.isDir()) return Entry::Folder;
    return info.isFile() ? Entry::File : Entry::Other;
}

Entry Shown(const QFileInfo& info) {
    const Entry entry = EntryAt(info);
    return entry == Entry::Link ? LinkTarget(info) : entry;
}

QMimeType TypeByName(const QFileInfo& info) {
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

QString Texto(const char* text, const char* disambiguation = nullptr) {
    return QCoreApplication::translate("QAbstractFileIconProvider", text, disambiguation);
}

}  // namespace

QIcon NameIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot()) return icon(Drive);
    switch (Shown(info)) {
        case Entry::Folder: return icon(Folder);
        case Entry::File: {
            const QMimeType mime = TypeByName(info);
            QIcon themed = QIcon::fromTheme(mime.iconName());
            if (themed.isNull()) themed = QIcon::fromTheme(mime.genericIconName());
            return themed.isNull() ? icon(File) : themed;
        }
        default: return icon(File);
    }
}

QString NameIconProvider::type(const QFileInfo& info) const {
    if (info.isRoot()) return Texto("Drive");
    // A link to no file or folder (or to none at all).
    if (EntryAt(info) == Entry::Link && LinkTarget(info) == Entry::Other) return Texto("Shortcut", "All other platforms");
    switch (Shown(info)) {
        case Entry::Folder: return Texto("Folder", "All other platforms");
        case Entry::File: {
            const QMimeType mime = TypeByName(info);
            return mime.comment().isEmpty() ? mime.name() : mime.comment();
        }
        default: return Texto("Unknown");
    }
}

NameIconProvider& ChooserIconProvider() {
    static NameIconProvider provider;
    return provider;
}

// Removed before its note ends.
struct EmptyStartFolder::Folder {
    std::optional<QTemporaryDir> carpeta;
    std::optional<AnotacionParaBorrar> nota;
};

EmptyStartFolder::EmptyStartFolder() : folder_(std::make_unique<Folder>()) {
    const AplazaTerminacion aplazada;  // a signal between making the folder and noting it would leave it
    folder_->carpeta.emplace(QDir::tempPath() + QStringLiteral("/Lumetra-XXXXXX"));
    if (folder_->carpeta->isValid()) folder_->nota.emplace(QFile::encodeName(folder_->carpeta->path()).toStdString());
}

EmptyStartFolder::~EmptyStartFolder() { folder_->carpeta->remove(); }

QString EmptyStartFolder::Path() const { return folder_->carpeta->isValid() ? folder_->carpeta->path() : QString(); }

}  // namespace lumetra
