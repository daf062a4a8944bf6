#pragma once
// The type and icon that the program's file choosers show for each entry of a folder, told from
// the entry's name and from a stat of the entry itself (a link is not followed), never by opening
// it. Qt's own provider asks the MIME database, which opens a file to read its start: the open of
// a named pipe waits for a writer, that of a serial line for its carrier, and another user who
// puts a pipe where the chooser had seen a file freezes the chooser (and the program) for good.

#include <QFileIconProvider>

#include <memory>

class QFileDialog;

namespace lumetra {

class NameIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// The provider every chooser of the program uses (made on first use, kept for the program's life).
NameIconProvider& ChooserIconProvider();

// A private empty folder in which a chooser can be made: Qt's chooser lists the folder it is made
// in before the program can give it its icon provider. It lives only while the object does (the
// making of a chooser, up to the moment it is sent to its own folder), so that no way the program
// ends leaves it behind: a signal that ends the program meanwhile removes it (TerminationCleanup.h).
class EmptyStartFolder {
public:
    EmptyStartFolder();
    ~EmptyStartFolder();
    EmptyStartFolder(const EmptyStartFolder&) = delete;
    EmptyStartFolder& operator=(const EmptyStartFolder&) = delete;

    // Empty where it could not be made.
    QString Path() const;

private:
    struct Folder;
    std::unique_ptr<Folder> folder_;
};

}  // namespace lumetra
