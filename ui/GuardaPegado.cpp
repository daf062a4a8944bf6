/*
 * Swallows paste gestures aimed at a writable text box whenever the matching clipboard mode holds
 * no text. It works as an event filter on the application object, installed by the constructor and
 * removed by the destructor, so it acts only while the guard lives. A keyboard paste checks the
 * clipboard. A middle click checks the selection, and only on platforms that support one.
 */
#include "GuardaPegado.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace lumetra {

namespace {

bool HayTexto(QClipboard::Mode modo) {
    const QClipboard* portapapeles = QGuiApplication::clipboard();
    const QMimeData* datos = portapapeles != nullptr ? portapapeles->mimeData(modo) : nullptr;
    return datos != nullptr && datos->hasText();
}

// The editable text box that `objeto` is, or whose viewport it is; null for anything else.
QWidget* CajaEditable(QObject* objeto) {
    auto* widget = qobject_cast<QWidget*>(objeto);
    if (widget == nullptr) return nullptr;
    if (auto* linea = qobject_cast<QLineEdit*>(widget)) return linea->isReadOnly() ? nullptr : linea;
    QWidget* caja = widget;
    if (qobject_cast<QPlainTextEdit*>(caja) == nullptr && qobject_cast<QTextEdit*>(caja) == nullptr) {
        caja = widget->parentWidget();  // a text box takes mouse presses on its viewport
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(caja)) return memo->isReadOnly() ? nullptr : memo;
    if (auto* texto = qobject_cast<QTextEdit*>(caja)) return texto->isReadOnly() ? nullptr : texto;
    return nullptr;
}

bool EsPegadoDeTeclado(QEvent* event) {
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste);
}

bool EsPegadoDeRaton(QEvent* event) {
    // Both the press and the release of the middle button are caught, so neither half of the click
    // reaches the box.
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress) return false;
    return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
}

}  // namespace

GuardaPegado::GuardaPegado(QObject* parent) : QObject(parent) {
    // With no application object yet, nothing is installed and the guard filters nothing.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

GuardaPegado::~GuardaPegado() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool GuardaPegado::eventFilter(QObject* watched, QEvent* event) {
    if (EsPegadoDeTeclado(event)) {
        // Returning true consumes the event. A box that is read-only, or any paste while text is
        // on hand, passes through untouched.
        return CajaEditable(watched) != nullptr && !HayTexto(QClipboard::Clipboard);
    }
    if (EsPegadoDeRaton(event) && QGuiApplication::clipboard()->supportsSelection()) {
        return CajaEditable(watched) != nullptr && !HayTexto(QClipboard::Selection);
    }
    return false;
}

}  // namespace lumetra
