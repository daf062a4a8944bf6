#pragma once
// Message boxes, confirmations and file choosers go through here, so tests can answer them
// without a screen: a test installs an answerer that records each request and returns a scripted
// answer (ScriptedDialogs below).

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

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
};

using MessageAnswerer = std::function<MessageAnswer(QWidget* parent, const MessageRequest&)>;
using FileAnswerer = std::function<std::optional<QString>(QWidget* parent, const FileRequest&)>;

// Empty functions restore the real dialogs.
void SetMessageAnswerer(MessageAnswerer answerer);
void SetFileAnswerer(FileAnswerer answerer);

MessageAnswer ShowMessage(QWidget* parent, const MessageRequest& request);
// A plain box with the text and an OK button.
void ShowMessage(QWidget* parent, const QString& text);
// The chosen file, or nothing when the chooser was cancelled.
std::optional<QString> ChooseFile(QWidget* parent, const FileRequest& request);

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

    const std::vector<MessageRequest>& Messages() const { return messages_; }
    QStringList MessageTexts() const;
    const std::vector<FileRequest>& FileRequests() const { return fileRequests_; }

private:
    std::deque<MessageAnswer> answers_;
    std::deque<std::pair<bool, QString>> files_;
    std::vector<MessageRequest> messages_;
    std::vector<FileRequest> fileRequests_;
};

}  // namespace lumetra
