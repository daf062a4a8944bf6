#include "Translation.h"

#include "DynamicLibrary.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTranslator>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <libintl.h>
#include <memory>
#include <optional>
#include <vector>
#include <utility>

namespace lumetra {
namespace {

// Pixels kept free between a grown caption and its neighbour or its parent's edge.
constexpr int kCaptionGap = 4;

LookupRecorder& Recorder() {
    static LookupRecorder recorder;
    return recorder;
}

// The locale the user asked for messages in, by the POSIX order of the variables.
QByteArray RequestedMessagesLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty()) return value;
    }
    return {};
}

// "de_DE.UTF-8@euro" -> "de_DE".
QByteArray LanguageOf(QByteArray locale) {
    for (char end : {'.', '@'}) {
        const qsizetype at = locale.indexOf(end);
        if (at >= 0) locale.truncate(at);
    }
    return locale;
}

// gettext finds no catalogue while the messages locale is C, which is what remains when the
// requested locale is not installed. Then the messages run in C.UTF-8 (built into the C library)
// with the requested language named in LANGUAGE, which gettext honours in any locale but C.
void UseRequestedLanguage() {
    const QByteArray requested = RequestedMessagesLocale();
    if (EsLocaleC(requested)) return;
    if (!EsLocaleC(std::setlocale(LC_MESSAGES, nullptr))) return;
    if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) return;
    if (qEnvironmentVariableIsEmpty("LANGUAGE")) qputenv("LANGUAGE", LanguageOf(requested));
}

// The program reads the C library's own messages (strerror) as UTF-8, and the C library writes
// them in the code set of the character type: under C, which remains where the user's locale is
// not installed or where only the messages name a language, every letter outside ASCII would
// come out as a question mark. Then the character type is C.UTF-8, built into the C library.
void UseUtf8CharacterType() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The dynamic property that carries a control's message context.
constexpr const char* kContextProperty = "lumetraMsgctxt";

// The catalogue's translation of `msgid` in `contexto` (none when empty), or nothing when the
// catalogue has none: gettext then answers with the key it was given.
std::optional<QString> Busca(const QByteArray& contexto, const QByteArray& msgid) {
    if (Recorder()) Recorder()(QString::fromUtf8(contexto), QString::fromUtf8(msgid));
    const QByteArray clave = contexto.isEmpty() ? msgid : contexto + '\004' + msgid;
    const char* texto = dgettext(kTextDomain, clave.constData());
    if (texto == clave.constData()) return std::nullopt;
    return QString::fromUtf8(texto);
}

QString TranslateText(const QWidget* widget, const QString& text) {
    if (text.trimmed().isEmpty()) return text;
    const QByteArray contexto = widget != nullptr ? widget->property(kContextProperty).toByteArray() : QByteArray();
    return Busca(contexto, text.toUtf8()).value_or(text);
}

QString TranslateText(const QString& text) { return TranslateText(nullptr, text); }

void TranslateMemo(QPlainTextEdit* memo) {
    QStringList lines = memo->toPlainText().split('\n');
    for (QString& line : lines) line = TranslateText(memo, line);
    memo->setPlainText(lines.join('\n'));
}

// The right edge up to which a control placed by hand may grow: its parent's inner edge, or the
// nearest visible neighbour to its right on the same row.
int FreeRightEdge(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    const QRect place = widget->geometry();
    int edge = parent->contentsRect().right() - kCaptionGap;
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (sibling == nullptr || sibling == widget || sibling->isHidden() || sibling->isWindow()) continue;
        const QRect other = sibling->geometry();
        const bool sameRow = other.top() <= place.bottom() && other.bottom() >= place.top();
        if (sameRow && other.left() > place.left()) edge = std::min(edge, other.left() - 1 - kCaptionGap);
    }
    return edge;
}

// A label or check box placed by hand whose translated caption does not fit grows to the right
// into the free room, so that the caption is not cut; untranslated forms keep their geometry.
void FitCaption(QWidget* widget, const QString& original, const QString& translated) {
    if (translated == original || widget->isHidden() || widget->parentWidget() == nullptr ||
        widget->parentWidget()->layout() != nullptr) {
        return;
    }
    if (const auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->wordWrap() || !(label->alignment() & Qt::AlignLeft)) return;
    } else if (!qobject_cast<QCheckBox*>(widget) && !qobject_cast<QRadioButton*>(widget)) {
        return;
    }
    const int wanted = widget->sizeHint().width();
    if (wanted <= widget->width()) return;
    const int room = FreeRightEdge(widget) - widget->x() + 1;
    if (room > widget->width()) widget->resize(std::min(wanted, room), widget->height());
}

void TranslateWidget(QWidget* widget) {
    const bool titled = widget->isWindow() || qobject_cast<QToolBar*>(widget) ||
                        qobject_cast<QDockWidget*>(widget);
    if (titled) widget->setWindowTitle(TranslateText(widget, widget->windowTitle()));
    if (!widget->toolTip().isEmpty()) widget->setToolTip(TranslateText(widget, widget->toolTip()));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // The program writes no markup; a text from outside (a file's name, the instrument's
        // words) that a label takes later is shown as it is.
        label->setTextFormat(Qt::PlainText);
        const QString original = label->text();
        label->setText(TranslateText(widget, original));
        FitCaption(label, original, label->text());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Tool buttons show their action's text, which the actions' pass translates.
        auto* tool = qobject_cast<QToolButton*>(button);
        if (tool == nullptr || tool->defaultAction() == nullptr) {
            const QString original = button->text();
            button->setText(TranslateText(widget, original));
            FitCaption(button, original, button->text());
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(TranslateText(widget, group->title()));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, TranslateText(widget, tabs->tabText(i)));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        TranslateMemo(memo);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i) {
            combo->setItemText(i, TranslateText(widget, combo->itemText(i)));
        }
    }
}

void TranslateAction(QAction* action) {
    if (action->isSeparator()) return;
    // An action without a hint of its own shows its caption as hint, which follows the caption.
    const QString tip = action->toolTip();
    action->setText(TranslateText(action->text()));
    if (action->toolTip() == tip) action->setToolTip(TranslateText(tip));
}

// The texts that Qt's file chooser shows through its own translation and the form translation
// does not reach: the list's column titles and kinds, the places, the questions it asks. The
// catalogue keeps them in Qt's contexts ("Type" of a file is not the instrument's type).
const TextoEnContexto kTextosSelectorFicheros[] = {
    PorTraducirEnContexto("QFileSystemModel", "Name"),
    PorTraducirEnContexto("QFileSystemModel", "Size"),
    PorTraducirEnContexto("QFileSystemModel", "Type"),
    PorTraducirEnContexto("QFileSystemModel", "Date Modified"),
    PorTraducirEnContexto("QFileSystemModel", "Computer"),
    PorTraducirEnContexto("QAbstractFileIconProvider", "Folder"),
    PorTraducirEnContexto("QAbstractFileIconProvider", "File"),
    PorTraducirEnContexto("QAbstractFileIconProvider", "Drive"),
    PorTraducirEnContexto("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
    PorTraducirEnContexto("QFileDialog", "Are you sure you want to delete '%1'?"),
    PorTraducirEnContexto("QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given."),
    PorTraducirEnContexto("QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given."),
};

// Qt's contexts whose other texts (captions, menus, buttons) the catalogue holds without a
// context, as the form translation looks them up on the file chooser.
const char* const kContextosDeFormulario[] = {"QFileDialog", "QPlatformTheme"};

// Qt's own texts of the file chooser from the program's catalogue: the same words as the form
// translation gives the chooser's controls, also where Qt ships no catalogue for the language.
class CatalogueTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (context == nullptr || source == nullptr) return {};
        const auto es = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
        for (const TextoEnContexto& texto : kTextosSelectorFicheros) {
            if (es(texto.contexto, context) && es(texto.msgid, source)) {
                return Busca(context, source).value_or(QString());
            }
        }
        for (const char* contexto : kContextosDeFormulario) {
            if (es(contexto, context)) return Busca({}, source).value_or(QString());
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

// Qt's own texts (standard buttons, the file chooser's columns and menus) in the same language:
// from the catalogues Qt installs ("qtbase_de_DE" falls back to "qtbase_de"), and the file
// chooser's before them from ours.
void InstallQtTranslation() {
    static std::vector<std::unique_ptr<QTranslator>> installed;
    for (const auto& translator : installed) QCoreApplication::removeTranslator(translator.get());
    installed.clear();
    const QString language = IdiomaDelPrograma();
    if (language.isEmpty() || QCoreApplication::instance() == nullptr) return;
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installed.push_back(std::move(qt));
    }
    // The last installed is asked first.
    installed.push_back(std::make_unique<CatalogueTranslator>());
    for (const auto& translator : installed) QCoreApplication::installTranslator(translator.get());
}

}  // namespace

void InicializaTraduccion(const QString& localeFolder) {
    std::setlocale(LC_ALL, "");
    UseRequestedLanguage();
    UseUtf8CharacterType();
    const QString folder =
        localeFolder.isEmpty() ? ProgramDirectory() + QStringLiteral("/locale") : localeFolder;
    bindtextdomain(kTextDomain, QFile::encodeName(folder).constData());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    textdomain(kTextDomain);
    InstallQtTranslation();
}

bool EsLocaleC(const QByteArray& nombre) {
    return nombre.isEmpty() || nombre == "C" || nombre == "POSIX" || nombre.startsWith("C.");
}

// From the "Language" field of the loaded catalogue's header (gettext answers the empty key with
// the header, or with the key itself when it loaded none).
QString IdiomaDelPrograma() {
    const QByteArray header(dgettext(kTextDomain, ""));
    for (const QByteArray& line : header.split('\n')) {
        if (line.startsWith("Language:")) return QString::fromLatin1(line.mid(9).trimmed());
    }
    return {};
}

QString Traduce(const char* msgid) { return TraduceEnContexto(nullptr, msgid); }

QString TraduceEnContexto(const char* contexto, const char* msgid) {
    if (msgid == nullptr || *msgid == '\0') return QString::fromUtf8(msgid);
    return Busca(contexto, msgid).value_or(QString::fromUtf8(msgid));
}

QString TraduceCompuesto(const QString& ingles, const QString& compuesto) {
    if (ingles.trimmed().isEmpty()) return compuesto;
    return Busca({}, ingles.toUtf8()).value_or(compuesto);
}

void SetTranslationContext(QWidget* control, const char* contexto) {
    control->setProperty(kContextProperty, QByteArray(contexto));
}

QString Traduce(const QString& msgid) {
    const QByteArray bytes = msgid.toUtf8();
    return Traduce(bytes.constData());
}

void SetLookupRecorder(LookupRecorder recorder) { Recorder() = std::move(recorder); }

void TranslateComponent(QObject* form) {
    if (auto* widget = qobject_cast<QWidget*>(form)) TranslateWidget(widget);
    for (QWidget* widget : form->findChildren<QWidget*>()) TranslateWidget(widget);
    for (QAction* action : form->findChildren<QAction*>()) TranslateAction(action);
}

}  // namespace lumetra
