#include "Translation.h"

#include "DynamicLibrary.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <clocale>
#include <cstring>
#include <libintl.h>

namespace lumetra {
namespace {

bool IsPlainCLocale(const char* name) {
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

QByteArray LanguageOfLang() {
    QByteArray language = qgetenv("LANG");
    for (char end : {'.', '@'}) {
        const qsizetype at = language.indexOf(end);
        if (at >= 0) language.truncate(at);
    }
    return language;
}

// gettext ignores the language list in the plain C locale. When only LANG chooses the language
// and its locale is not installed, switch the messages to C.UTF-8 and name the language there.
void UseLanguageOfLang() {
    if (!IsPlainCLocale(std::setlocale(LC_MESSAGES, nullptr))) return;
    if (!qEnvironmentVariableIsEmpty("LC_ALL") || !qEnvironmentVariableIsEmpty("LC_MESSAGES") ||
        !qEnvironmentVariableIsEmpty("LANGUAGE")) {
        return;
    }
    const QByteArray language = LanguageOfLang();
    if (language.isEmpty() || IsPlainCLocale(language.constData())) return;
    if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) return;
    qputenv("LANGUAGE", language);
}

QString TranslateText(const QString& text) {
    return text.trimmed().isEmpty() ? text : Traduce(text);
}

void TranslateMemo(QPlainTextEdit* memo) {
    QStringList lines = memo->toPlainText().split('\n');
    for (QString& line : lines) line = TranslateText(line);
    memo->setPlainText(lines.join('\n'));
}

void TranslateWidget(QWidget* widget) {
    const bool titled = widget->isWindow() || qobject_cast<QToolBar*>(widget) ||
                        qobject_cast<QDockWidget*>(widget);
    if (titled) widget->setWindowTitle(TranslateText(widget->windowTitle()));
    if (!widget->toolTip().isEmpty()) widget->setToolTip(TranslateText(widget->toolTip()));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(TranslateText(label->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Tool buttons show their action's text, which the actions' pass translates.
        auto* tool = qobject_cast<QToolButton*>(button);
        if (tool == nullptr || tool->defaultAction() == nullptr) {
            button->setText(TranslateText(button->text()));
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(TranslateText(group->title()));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, TranslateText(tabs->tabText(i)));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        TranslateMemo(memo);
    }
}

void TranslateAction(QAction* action) {
    if (action->isSeparator()) return;
    // An action without a hint of its own shows its caption as hint, which follows the caption.
    const QString tip = action->toolTip();
    action->setText(TranslateText(action->text()));
    if (action->toolTip() == tip) action->setToolTip(TranslateText(tip));
}

}  // namespace

void InicializaTraduccion(const QString& localeFolder) {
    std::setlocale(LC_ALL, "");
    UseLanguageOfLang();
    const QString folder =
        localeFolder.isEmpty() ? ProgramDirectory() + QStringLiteral("/locale") : localeFolder;
    bindtextdomain(kTextDomain, QFile::encodeName(folder).constData());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    textdomain(kTextDomain);
}

QString Traduce(const char* msgid) {
    if (msgid == nullptr || *msgid == '\0') return QString::fromUtf8(msgid);
    return QString::fromUtf8(dgettext(kTextDomain, msgid));
}

QString Traduce(const QString& msgid) {
    const QByteArray bytes = msgid.toUtf8();
    return Traduce(bytes.constData());
}

void TranslateComponent(QObject* form) {
    if (auto* widget = qobject_cast<QWidget*>(form)) TranslateWidget(widget);
    for (QWidget* widget : form->findChildren<QWidget*>()) TranslateWidget(widget);
    for (QAction* action : form->findChildren<QAction*>()) TranslateAction(action);
}

}  // namespace lumetra
