#include "Dialogs.h"

#include "ChooserIcons.h"
#include "LocaleFormats.h"
#include "TextoLlano.h"
#include "TrabajosEnCurso.h"
#include "Translation.h"

#include <QApplication>
#include <QColorDialog>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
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
    QMessageBox box(BoxIcon(request.icono), TituloLiteral(title), request.texto, BoxButtons(request.botones),
                    parent);
    box.setTextFormat(Qt::PlainText);  // a file's name or the system's words, never markup
    TranslateComponent(&box);  // the buttons' captions
    return AnswerOf(box.exec());
}

// Typical texts of the size and date columns, as the file model writes them: the columns take
// their width before the folder has been read.
std::array<QStringList, 4> TypicalColumnTexts() {
    const QString size =
        QLocale::system().formattedDataSize(qint64{1023} * 1024 * 1024 + qint64{1023} * 1024 * 1000);
    const QString date = TextoFechaHoraCorta(LocaleDeFechas(), QDateTime(QDate(2026, 12, 28), QTime(23, 58)));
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

// Qt's own chooser, which resolves the name the user typed as the program does.
class FileChooser : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override {
        if (!AcceptNamedFile(*this)) QFileDialog::accept();
    }
};

constexpr const char* kNamedFile = "lumetraNamedFile";
constexpr const char* kChosenFile = "lumetraChosenFile";
constexpr const char* kNotTheUsersName = "lumetraNotTheUsersName";
constexpr const char* kFixedSuffix = "lumetraFixedSuffix";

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

// The file list's dates written as the program writes its own (Qt's model writes them in the
// system's locale, English under the C locale whatever language the program speaks).
class ProgramDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || index.column() != 3 || files == nullptr) {
            return QIdentityProxyModel::data(index, role);
        }
        return TextoFechaHoraCorta(fechas_, files->lastModified(mapToSource(index)));
    }

private:
    const QLocale fechas_ = LocaleDeFechas();
};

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

// `path` with the chooser's default suffix where its name has none; with a fixed suffix, also in
// place of another suffix ("keep.png" -> "keep.svg").
QString WithSuffix(const QString& path, const QFileDialog& dialog) {
    const QString suffix = dialog.defaultSuffix();
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (suffix.isEmpty() || (dot >= 0 && !dialog.property(kFixedSuffix).toBool())) return path;
    if (dot >= 0 && name.mid(dot + 1).compare(suffix, Qt::CaseInsensitive) == 0) return path;
    const qsizetype stem = dot > 0 ? path.size() - name.size() + dot : path.size();
    return path.left(stem) + u'.' + suffix;
}

// The name field's text resolved against the folder the chooser shows (never against the working
// folder), the whole text one name, quotes and all, and never through the file system's links: a
// name that exists there as typed stays as typed; a folder, or a name that ends in a slash, as it
// is; any other with the chooser's suffix.
QString NamedFile(const QFileDialog& dialog) {
    const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit == nullptr || edit->text().isEmpty()) return {};
    const QString path = NombreTecleado(dialog.directory().absolutePath(), edit->text());
    if (path.endsWith(u'/') || QFileInfo(path).isDir()) return path;
    return WithSuffix(path, dialog);
}

// Qt's question before a file is replaced, naming the file that will be.
bool ReplaceConfirmed(QFileDialog& dialog, const QString& file) {
    return ConfirmaReemplazo(dialog, QFileInfo(file).fileName());
}

void TellNotFound(QFileDialog& dialog, const char* message, const QString& typed) {
    QMessageBox box(QMessageBox::Warning, dialog.windowTitle(), QFileDialog::tr(message).arg(typed), QMessageBox::Ok,
                    &dialog);
    box.setTextFormat(Qt::PlainText);
    TranslateComponent(&box);
    box.exec();
}

// Qt enables Open by its own reading of the name field (a name with double quotes, or one that
// exists only in the folder shown, leaves it grey): it follows the file the field names instead.
void KeepOpenButtonInStep(QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (edit == nullptr || buttons == nullptr) return;
    const auto update = [&dialog, buttons] {
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        const QString named = NamedFile(dialog);
        if (dialog.acceptMode() == QFileDialog::AcceptOpen && open != nullptr && !named.isEmpty()) {
            open->setEnabled(QFileInfo(named).exists() || QFileInfo(named).isSymLink());
        }
    };
    QObject::connect(edit, &QLineEdit::textChanged, &dialog, update);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, update);
}

std::optional<QColor> RealColorChooser(QWidget* parent, const ColorRequest& request) {
    QColorDialog dialog(request.color, parent);
    if (!request.titulo.isEmpty()) dialog.setWindowTitle(request.titulo);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

}  // namespace

QString NombreTecleado(const QString& carpeta, const QString& tecleado) {
    QString folder = carpeta;
    if (!folder.endsWith(u'/')) folder += u'/';
    QString name = tecleado;
    if (!QFile::exists(folder + name)) name = ExpandTilde(name);
    return QDir::isAbsolutePath(name) ? name : folder + name;
}

bool ConfirmaReemplazo(QWidget& padre, const QString& fichero) {
    QMessageBox box(QMessageBox::Warning, padre.windowTitle(),
                    QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(fichero),
                    QMessageBox::Yes | QMessageBox::No, &padre);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    TranslateComponent(&box);
    return box.exec() == QMessageBox::Yes;
}

bool AcceptNamedFile(QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit == nullptr || edit->text().isEmpty()) return false;  // a desktop's chooser, or a folder picked in the list
    const QString named = NamedFile(dialog);
    dialog.setProperty(kNamedFile, named);
    dialog.setProperty(kChosenFile, QString());
    if (QFileInfo(named).isDir()) {
        dialog.setDirectory(QDir::cleanPath(named));
        edit->selectAll();
        return true;
    }
    if (named.endsWith(u'/')) {
        TellNotFound(dialog, "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
                     edit->text());
        return true;
    }
    const bool exists = QFileInfo(named).exists() || QFileInfo(named).isSymLink();
    if (dialog.acceptMode() == QFileDialog::AcceptOpen && !exists) {
        TellNotFound(dialog, "%1\nFile not found.\nPlease verify the correct file name was given.", edit->text());
        return true;
    }
    if (dialog.acceptMode() == QFileDialog::AcceptSave && exists &&
        !dialog.testOption(QFileDialog::DontConfirmOverwrite) && !ReplaceConfirmed(dialog, named)) {
        return true;
    }
    // What the name resolves to once the question is answered: ChosenFile tells a change.
    const QString chosen = NamedFile(dialog);
    emit dialog.filesSelected({chosen});
    emit dialog.fileSelected(chosen);
    static_cast<QDialog&>(dialog).QDialog::accept();
    return true;
}

void PrepareChooser(QFileDialog& dialog, const QString& folder) {
    dialog.setProxyModel(new ProgramDates(&dialog));
    dialog.setIconProvider(&ChooserIconProvider());
    const QString& last = LastChooserFolder();
    dialog.setDirectory(!folder.isEmpty() ? folder : !last.isEmpty() ? last : QDir::currentPath());
    QObject::connect(&dialog, &QFileDialog::filesSelected, &dialog,
                     [&dialog](const QStringList& files) { dialog.setProperty(kChosenFile, files.value(0)); });
    QObject::connect(&dialog, &QDialog::finished, &dialog,
                     [&dialog] { LastChooserFolder() = dialog.directory().absolutePath(); });
    WatchNameField(dialog);
    KeepOpenButtonInStep(dialog);
}

std::optional<QString> ChosenFile(QFileDialog& dialog) {
    const QString named = dialog.property(kNamedFile).toString();
    const QString chosen = dialog.property(kChosenFile).toString();
    if (dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) == nullptr && !chosen.isEmpty()) {
        return chosen;  // a desktop's own chooser, which resolves the name itself
    }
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
    std::unique_ptr<QFileDialog> dialog;
    {
        const EmptyStartFolder vacia;
        dialog = std::make_unique<FileChooser>(parent, request.titulo, vacia.Path(), request.filtro);
        PrepareChooser(*dialog, request.carpeta);
    }
    dialog->setAcceptMode(request.kind == FileChooserKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(request.kind == FileChooserKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmaReemplazo);
    if (!request.extension.isEmpty()) dialog->setDefaultSuffix(request.extension);
    dialog->setProperty(kFixedSuffix, request.extensionFija);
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
    const PreguntaEnCurso pregunta;
    if (CurrentMessageAnswerer()) return CurrentMessageAnswerer()(parent, request);
    return RealMessageBox(parent, request);
}

void ShowMessage(QWidget* parent, const QString& text) {
    ShowMessage(parent, MessageRequest{text, {}, MessageIcon::None, MessageButtons::Ok});
}

QString NombreSinTitulo() { return TraduceEnContexto("the name proposed for a new file, before its extension", "Untitled"); }

std::optional<QString> ChooseFile(QWidget* parent, const FileRequest& request) {
    const PreguntaEnCurso pregunta;
    if (CurrentFileAnswerer()) return CurrentFileAnswerer()(parent, request);
    return RealFileChooser(parent, request);
}

std::optional<QColor> ChooseColor(QWidget* parent, const ColorRequest& request) {
    const PreguntaEnCurso pregunta;
    if (CurrentColorAnswerer()) return CurrentColorAnswerer()(parent, request);
    return RealColorChooser(parent, request);
}

ScriptedDialogs::ScriptedDialogs() {
    SetMessageAnswerer([this](QWidget*, const MessageRequest& request) {
        messages_.push_back(request);
        if (onRequest_) onRequest_();
        if (answers_.empty()) return MessageAnswer::Ok;
        const MessageAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
    SetFileAnswerer([this](QWidget*, const FileRequest& request) -> std::optional<QString> {
        fileRequests_.push_back(request);
        if (onRequest_) onRequest_();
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
