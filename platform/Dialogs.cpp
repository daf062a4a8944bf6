#include "Dialogs.h"

#include "Translation.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace lumetra {
namespace {

MessageAnswerer& CurrentMessageAnswerer() {
    static MessageAnswerer answerer;
    return answerer;
}

FileAnswerer& CurrentFileAnswerer() {
    static FileAnswerer answerer;
    return answerer;
}

ColorAnswerer& CurrentColorAnswerer() {
    static ColorAnswerer answerer;
    return answerer;
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

MessageAnswer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        default: return MessageAnswer::Ok;
    }
}

MessageAnswer RealMessageBox(QWidget* parent, const MessageRequest& request) {
    const QString title =
        request.titulo.isEmpty() ? QApplication::applicationName() : request.titulo;
    QMessageBox box(BoxIcon(request.icono), title, request.texto, BoxButtons(request.botones),
                    parent);
    TranslateComponent(&box);  // the buttons' captions
    return AnswerOf(box.exec());
}

std::optional<QString> RealFileChooser(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent, request.titulo, request.carpeta, request.filtro);
    dialog.setAcceptMode(request.kind == FileChooserKind::Save ? QFileDialog::AcceptSave
                                                               : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.kind == FileChooserKind::Save ? QFileDialog::AnyFile
                                                             : QFileDialog::ExistingFile);
    if (!request.extension.isEmpty()) dialog.setDefaultSuffix(request.extension);
    if (!request.fichero.isEmpty()) dialog.selectFile(request.fichero);
    TranslateComponent(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<QColor> RealColorChooser(QWidget* parent, const ColorRequest& request) {
    QColorDialog dialog(request.color, parent);
    if (!request.titulo.isEmpty()) dialog.setWindowTitle(request.titulo);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

}  // namespace

void SetMessageAnswerer(MessageAnswerer answerer) {
    CurrentMessageAnswerer() = std::move(answerer);
}

void SetFileAnswerer(FileAnswerer answerer) { CurrentFileAnswerer() = std::move(answerer); }

void SetColorAnswerer(ColorAnswerer answerer) { CurrentColorAnswerer() = std::move(answerer); }

MessageAnswer ShowMessage(QWidget* parent, const MessageRequest& request) {
    if (CurrentMessageAnswerer()) return CurrentMessageAnswerer()(parent, request);
    return RealMessageBox(parent, request);
}

void ShowMessage(QWidget* parent, const QString& text) {
    ShowMessage(parent, MessageRequest{text, {}, MessageIcon::None, MessageButtons::Ok});
}

std::optional<QString> ChooseFile(QWidget* parent, const FileRequest& request) {
    if (CurrentFileAnswerer()) return CurrentFileAnswerer()(parent, request);
    return RealFileChooser(parent, request);
}

std::optional<QColor> ChooseColor(QWidget* parent, const ColorRequest& request) {
    if (CurrentColorAnswerer()) return CurrentColorAnswerer()(parent, request);
    return RealColorChooser(parent, request);
}

ScriptedDialogs::ScriptedDialogs() {
    SetMessageAnswerer([this](QWidget*, const MessageRequest& request) {
        messages_.push_back(request);
        if (answers_.empty()) return MessageAnswer::Ok;
        const MessageAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
    SetFileAnswerer([this](QWidget*, const FileRequest& request) -> std::optional<QString> {
        fileRequests_.push_back(request);
        if (files_.empty()) return std::nullopt;
        const auto [chosen, name] = files_.front();
        files_.pop_front();
        if (!chosen) return std::nullopt;
        return name;
    });
    SetColorAnswerer([this](QWidget*, const ColorRequest& request) -> std::optional<QColor> {
        colorRequests_.push_back(request);
        if (colors_.empty()) return std::nullopt;
        const std::optional<QColor> color = colors_.front();
        colors_.pop_front();
        return color;
    });
}

ScriptedDialogs::~ScriptedDialogs() {
    SetMessageAnswerer({});
    SetFileAnswerer({});
    SetColorAnswerer({});
}

QStringList ScriptedDialogs::MessageTexts() const {
    QStringList texts;
    for (const MessageRequest& request : messages_) texts.append(request.texto);
    return texts;
}

}  // namespace lumetra
