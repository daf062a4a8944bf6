#include "Dialogs.h"

#include "Translation.h"

#include <QApplication>
#include <QColorDialog>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <array>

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

// Typical texts of the size and date columns, as the file model writes them: the columns take
// their width before the folder has been read.
std::array<QStringList, 4> TypicalColumnTexts() {
    const QLocale locale = QLocale::system();
    const QString size = locale.formattedDataSize(qint64{1023} * 1024 * 1024 + qint64{1023} * 1024 * 1000);
    const QString date = locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    return {QStringList{}, QStringList{size}, QStringList{}, QStringList{date}};
}

// Widens the detail columns (name, size, type, date) to their headings, the texts they show and
// the typical texts; a column the user made wider stays so. Then widens the chooser, when it may
// grow, so that the columns stand side by side within the screen; where they still do not fit,
// the name column gives up the room that the size, type and date columns need.
void FitDetailColumns(QFileDialog& dialog, QTreeView& tree, ChooserWidth anchura) {
    QHeaderView* header = tree.header();
    const QFontMetrics metrics(tree.font());
    const int padding = 2 * (tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1) + 8;
    const std::array<QStringList, 4> typical = TypicalColumnTexts();
    const QAbstractItemView& view = tree;
    int columns = 0;
    for (int c = 0; c < header->count(); ++c) {
        int width = std::max({header->sectionSize(c), header->sectionSizeHint(c), view.sizeHintForColumn(c)});
        if (c < static_cast<int>(typical.size())) {
            for (const QString& text : typical[static_cast<std::size_t>(c)]) {
                width = std::max(width, metrics.horizontalAdvance(text) + padding);
            }
        }
        header->resizeSection(c, width);
        if (!header->isSectionHidden(c)) columns += width;
    }
    dialog.layout()->activate();
    const int scrollBar = tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree);
    int missing = columns + scrollBar + 2 * tree.frameWidth() - tree.width();
    if (missing <= 0) return;
    if (anchura == ChooserWidth::MayGrow) {
        int wanted = dialog.width() + missing;
        if (const QScreen* screen = dialog.screen()) wanted = std::min(wanted, screen->availableGeometry().width());
        missing -= wanted - dialog.width();
        dialog.resize(wanted, dialog.height());
        dialog.layout()->activate();
    }
    if (missing <= 0 || header->count() == 0) return;
    header->resizeSection(0, std::max(header->sectionSizeHint(0), header->sectionSize(0) - missing));
}

// The places beside the files ("Computer", the home folder) keep their names whole.
void FitSidebar(QFileDialog& dialog) {
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (sidebar == nullptr) return;
    const QAbstractItemView& view = *sidebar;
    const int scrollBar = sidebar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sidebar);
    sidebar->setMinimumWidth(view.sizeHintForColumn(0) + 2 * sidebar->frameWidth() + scrollBar);
}

}  // namespace

void KeepDetailColumnsWhole(QFileDialog& dialog, ChooserWidth anchura) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (tree == nullptr || model == nullptr || dialog.layout() == nullptr) return;  // a desktop's own chooser
    FitSidebar(dialog);
    FitDetailColumns(dialog, *tree, anchura);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog,
                     [&dialog, tree, anchura] { FitDetailColumns(dialog, *tree, anchura); });
}

namespace {

std::optional<QString> RealFileChooser(QWidget* parent, const FileRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = CreateFileChooser(parent, request);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

std::optional<QColor> RealColorChooser(QWidget* parent, const ColorRequest& request) {
    QColorDialog dialog(request.color, parent);
    if (!request.titulo.isEmpty()) dialog.setWindowTitle(request.titulo);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

}  // namespace

std::unique_ptr<QFileDialog> CreateFileChooser(QWidget* parent, const FileRequest& request) {
    auto dialog = std::make_unique<QFileDialog>(parent, request.titulo, request.carpeta, request.filtro);
    dialog->setAcceptMode(request.kind == FileChooserKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(request.kind == FileChooserKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.extension.isEmpty()) dialog->setDefaultSuffix(request.extension);
    if (!request.fichero.isEmpty()) dialog->selectFile(request.fichero);
    TranslateComponent(dialog.get());
    KeepDetailColumnsWhole(*dialog, ChooserWidth::MayGrow);
    return dialog;
}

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
