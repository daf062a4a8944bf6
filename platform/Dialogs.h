#pragma once
// Message boxes, confirmations, file choosers and the colour chooser go through here, so tests
// can answer them without a screen: a test installs an answerer that records each request and
// returns a scripted answer (ScriptedDialogs below).

#include <QColor>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QFileDialog;
class QWidget;

namespace lumetra {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString texto;
    QString titulo;  // empty: the application's name
    MessageIcon icono = MessageIcon::None;
    MessageButtons botones = MessageButtons::Ok;
};

enum class FileChooserKind { Open, Save };

struct FileRequest {
    FileChooserKind kind = FileChooserKind::Open;
    QString titulo;
    QString carpeta;       // initial folder
    QString fichero;       // proposed file name
    QString filtro;        // Qt filter, "Name (*.a *.b);;*.c"
    QString extension;     // default suffix without the dot
    bool extensionFija = false;     // Save: the name ends in `extension`, in place of any other the user types
    bool confirmaReemplazo = true;  // Save: asks before an existing file is replaced
};

struct ColorRequest {
    QColor color = Qt::black;  // the colour the chooser opens with
    QString titulo;            // empty: the chooser's own title
};

using MessageAnswerer = std::function<MessageAnswer(QWidget* parent, const MessageRequest&)>;
using FileAnswerer = std::function<std::optional<QString>(QWidget* parent, const FileRequest&)>;
using ColorAnswerer = std::function<std::optional<QColor>(QWidget* parent, const ColorRequest&)>;

// Empty functions restore the real dialogs.
void SetMessageAnswerer(MessageAnswerer answerer);
void SetFileAnswerer(FileAnswerer answerer);
void SetColorAnswerer(ColorAnswerer answerer);

MessageAnswer ShowMessage(QWidget* parent, const MessageRequest& request);
// A plain box with the text and an OK button.
void ShowMessage(QWidget* parent, const QString& text);
// The name, in the user's language and without its extension, that a chooser proposes for a new file.
QString NombreSinTitulo();
// The chosen file, or nothing when the chooser was cancelled.
std::optional<QString> ChooseFile(QWidget* parent, const FileRequest& request);
// The chooser that ChooseFile shows when no answerer is installed, ready to be shown.
std::unique_ptr<QFileDialog> CreateFileChooser(QWidget* parent, const FileRequest& request);
// Readies a chooser of Qt's that was made in an EmptyStartFolder (so that it listed nothing yet):
// it tells each entry's type and icon without opening it, opens at `folder` (empty: where the
// last chooser was left, else the working folder) and records what the user names (ChosenFile).
void PrepareChooser(QFileDialog& dialog, const QString& folder);
// Once the chooser accepted: the file the user named (the name field's text resolved against the
// folder the chooser showed, links left as they are, with the chooser's default suffix) when the
// chooser handed back that very file. Else nothing, once the user was told: a folder on the way
// was swapped while the chooser accepted, and the file the chooser gives is not the one named.
std::optional<QString> ChosenFile(QFileDialog& dialog);
// What a chooser does when the user presses Save or Open, in place of Qt's own accept: the name
// field's text is resolved once, as ChosenFile resolves it (Qt resolves a part of it against the
// working folder and splits it at double quotes); a folder is entered, a missing file to open is
// told, an existing file to save over is asked about by the name that will be written, and the
// chooser then accepts that name. False where the chooser has none of Qt's own widgets (a
// desktop's chooser): the caller accepts through QFileDialog::accept.
bool AcceptNamedFile(QFileDialog& dialog);
// A name the user typed where `carpeta` is the folder shown (a chooser's, the print dialog's): an
// absolute name as it stands, a relative one in that folder, a "~" or "~user" that starts it
// expanded unless the folder holds the name as typed; links are left as they are.
QString NombreTecleado(const QString& carpeta, const QString& tecleado);
// The question before an existing file is replaced, the program's choosers' own, over `padre` and
// with its title; `fichero` names the file as the user should read it. True for Yes.
bool ConfirmaReemplazo(QWidget& padre, const QString& fichero);
// Keeps the name, size, type and date columns of a chooser whole, now and whenever it reads a
// folder: a chooser that may grow widens within the screen; one that keeps its width (it sizes
// itself) narrows the name column instead.
enum class ChooserWidth { MayGrow, Keep };
void KeepDetailColumnsWhole(QFileDialog& dialog, ChooserWidth anchura);
// The chosen colour, or nothing when the chooser was cancelled.
std::optional<QColor> ChooseColor(QWidget* parent, const ColorRequest& request);

// Installs itself as the answerer for its lifetime: records every request and returns the queued
// answers in order (OK, or a cancelled chooser, when the queue is empty).
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void QueueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
    // A chosen file, or a cancelled chooser for std::nullopt.
    void QueueFile(const std::optional<QString>& file) {
        files_.emplace_back(file.has_value(), file.value_or(QString()));
    }
    // A chosen colour, or a cancelled chooser for std::nullopt.
    void QueueColor(const std::optional<QColor>& color) { colors_.push_back(color); }
    // Runs while each message box or file chooser shows, once it is recorded and before its
    // answer is taken from the queue (which it may fill): what the user or the system does then.
    void OnRequest(std::function<void()> onRequest) { onRequest_ = std::move(onRequest); }

    const std::vector<MessageRequest>& Messages() const { return messages_; }
    QStringList MessageTexts() const;
    const std::vector<FileRequest>& FileRequests() const { return fileRequests_; }
    const std::vector<ColorRequest>& ColorRequests() const { return colorRequests_; }

private:
    std::deque<MessageAnswer> answers_;
    std::deque<std::pair<bool, QString>> files_;
    std::deque<std::optional<QColor>> colors_;
    std::vector<MessageRequest> messages_;
    std::vector<FileRequest> fileRequests_;
    std::vector<ColorRequest> colorRequests_;
    std::function<void()> onRequest_;
};

}  // namespace lumetra
