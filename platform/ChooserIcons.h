#pragma once
// The type and icon that the program's file choosers show for each entry of a folder, told from
// the entry's name and from a stat of the entry itself (a link is not followed), never by opening
// it. Qt's own provider asks the MIME database, which opens a file to read its start: the open of
// a named pipe waits for a writer, that of a serial line for its carrier, and another user who
// puts a pipe where the chooser had seen a file freezes the chooser (and the program) for good.

#include <QFileIconProvider>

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

// A private empty folder (made on first use, removed at exit) in which a chooser can be made: Qt's
// chooser lists the folder it is made in before the program can give it its icon provider.
QString EmptyStartFolder();

}  // namespace lumetra
