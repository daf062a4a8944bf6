#include "Dialogs.h"

#include "ChooserIcons.h"
#include "Translation.h"

#include <QApplication>
#include <QColorDialog>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTreeView>

#include <pwd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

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

// Asks again while the chooser hands back another file than the one the user named.
std::optional<QString> RealFileChooser(QWidget* parent, const FileRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = CreateFileChooser(parent, request);
    while (dialog->exec() == QDialog::Accepted) {
        if (std::optional<QString> fichero = ChosenFile(*dialog)) return fichero;
    }
    return std::nullopt;
}

// Qt's own chooser, which records the file the user named as it starts to accept: before its
// own question (whether to replace a file) lets anything change.
class FileChooser : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override {
        RecordNamedFile(*this);
        QFileDialog::accept();
    }
};

constexpr const char* kNamedFile = "lumetraNamedFile";
constexpr const char* kChosenFile = "lumetraChosenFile";
constexpr const char* kNotTheUsersName = "lumetraNotTheUsersName";

// The chooser rewrites its name field with the names of the files selected in its list when the
// field lacks focus; a selection it made itself of a file in another folder than the one shown
// (completing a typed path there) then puts that file's bare name in the field, which names a
// file of the folder shown: not a name the user gave, until the user types again.
void WatchNameField(QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (edit == nullptr || list == nullptr) return;
    auto typed = std::make_shared<bool>(false);
    QObject::connect(edit, &QLineEdit::textEdited, &dialog, [typed] { *typed = true; });
    QObject::connect(edit, &QLineEdit::textChanged, &dialog, [&dialog, list, typed] {
        if (std::exchange(*typed, false)) {
            dialog.setProperty(kNotTheUsersName, false);
            return;
        }
        const QString shown = QDir::cleanPath(dialog.directory().absolutePath());
        for (const QModelIndex& row : list->selectionModel()->selectedRows()) {
            const QString file = row.data(QFileSystemModel::FilePathRole).toString();
            if (QDir::cleanPath(QFileInfo(file).path()) != shown) dialog.setProperty(kNotTheUsersName, true);
        }
    });
}

QString& LastChooserFolder() {
    static QString folder;
    return folder;
}

// A "~" or "~user" that starts a typed name, expanded as the chooser expands it.
QString ExpandTilde(const QString& text) {
    if (!text.startsWith(u'~')) return text;
    const qsizetype slash = text.indexOf(u'/');
    const QString user = text.mid(1, slash < 0 ? -1 : slash - 1);
    QString home = QDir::homePath();
    if (!user.isEmpty()) {
        const passwd* entry = ::getpwnam(QFile::encodeName(user).constData());
        if (entry == nullptr) return text;
        home = QFile::decodeName(entry->pw_dir);
    }
    return home + (slash < 0 ? QString() : text.mid(slash));
}

// The name field's text resolved against the folder the chooser shows, as the chooser resolves
// it, but never through the file system's links: a name that exists there as typed stays as typed.
QString NamedFile(const QFileDialog& dialog) {
    const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit == nullptr || edit->text().isEmpty()) return {};
    QString folder = dialog.directory().absolutePath();
    if (!folder.endsWith(u'/')) folder += u'/';
    QString name = edit->text();
    if (!QFile::exists(folder + name)) name = ExpandTilde(name);
    QString path = QDir::isAbsolutePath(name) ? name : folder + name;
    const QFileInfo info(path);
    if (!dialog.defaultSuffix().isEmpty() && !info.isDir() && !info.fileName().contains(u'.')) {
        path += u'.' + dialog.defaultSuffix();
    }
    return path;
}

std::optional<QColor> RealColorChooser(QWidget* parent, const ColorRequest& request) {
    QColorDialog dialog(request.color, parent);
    if (!request.titulo.isEmpty()) dialog.setWindowTitle(request.titulo);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

}  // namespace

void RecordNamedFile(QFileDialog& dialog) {
    dialog.setProperty(kNamedFile, NamedFile(dialog));
    dialog.setProperty(kChosenFile, QString());
}

void PrepareChooser(QFileDialog& dialog, const QString& folder) {
    dialog.setIconProvider(&ChooserIconProvider());
    const QString& last = LastChooserFolder();
    dialog.setDirectory(!folder.isEmpty() ? folder : !last.isEmpty() ? last : QDir::currentPath());
    QObject::connect(&dialog, &QFileDialog::filesSelected, &dialog,
                     [&dialog](const QStringList& files) { dialog.setProperty(kChosenFile, files.value(0)); });
    QObject::connect(&dialog, &QDialog::finished, &dialog,
                     [&dialog] { LastChooserFolder() = dialog.directory().absolutePath(); });
    WatchNameField(dialog);
}

std::optional<QString> ChosenFile(QFileDialog& dialog) {
    const QString named = dialog.property(kNamedFile).toString();
    const QString chosen = dialog.property(kChosenFile).toString();
    const bool usersName = !dialog.property(kNotTheUsersName).toBool();
    if (usersName && !named.isEmpty() && QDir::cleanPath(named) == QDir::cleanPath(chosen)) return named;
    dialog.setProperty(kNotTheUsersName, false);  // the user sees the field when asked again
    MessageRequest aviso;
    aviso.texto = Traduce("A folder changed while the file was being chosen, and the chooser no longer gives the file "
                          "you named. Please choose it again.");
    aviso.icono = MessageIcon::Warning;
    ShowMessage(&dialog, aviso);
    return std::nullopt;
}

std::unique_ptr<QFileDialog> CreateFileChooser(QWidget* parent, const FileRequest& request) {
    std::unique_ptr<QFileDialog> dialog =
        std::make_unique<FileChooser>(parent, request.titulo, EmptyStartFolder(), request.filtro);
    PrepareChooser(*dialog, request.carpeta);
    dialog->setAcceptMode(request.kind == FileChooserKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(request.kind == FileChooserKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmaReemplazo);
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
