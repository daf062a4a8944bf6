#pragma once
// The controls of a form that a user would not see whole: a caption (label, check box, radio or
// push button) narrower than its text needs, a control reaching past its parent's edge, and two
// controls of the same parent that overlap. One line each, joined by " | "; empty when all is well.
// Hidden controls (the string table's labels) are left out; so are the inner parts of compound
// controls (a drop-down list's or a memo's own children).

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <QWidget>

#include <string>

namespace lumetra::test {

namespace detalle {

inline QString Nombre(const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    const QString texto = label ? label->text() : button ? button->text() : QString();
    return w->objectName() + (texto.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(texto));
}

inline bool Cortado(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || label->wordWrap()) return false;
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return false;
    } else {
        return false;
    }
    return w->width() < w->sizeHint().width();
}

// The controls placed on `padre`: its shown child widgets, when `padre` is the form or a group.
inline QList<QWidget*> Controles(QWidget* padre) {
    QList<QWidget*> controles;
    for (QWidget* w : padre->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isHidden() && !w->isWindow()) controles << w;
    }
    return controles;
}

}  // namespace detalle

// Lays a form out as showing it would, without showing it (showing may start its work): its
// layout first, then the layouts of its inner widgets, outer ones before inner ones.
inline void Coloca(QWidget& form) {
    form.ensurePolished();
    if (form.layout() != nullptr) form.layout()->activate();
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->layout() != nullptr) w->layout()->setGeometry(w->rect());
    }
}

inline std::string ControlesCortados(QWidget& form) {
    Coloca(form);
    QList<QWidget*> padres{&form};
    for (QGroupBox* grupo : form.findChildren<QGroupBox*>()) {
        if (grupo->isVisibleTo(&form)) padres << grupo;
    }
    QStringList faltas;
    for (QWidget* padre : padres) {
        const QList<QWidget*> controles = detalle::Controles(padre);
        for (qsizetype i = 0; i < controles.size(); ++i) {
            const QWidget* w = controles[i];
            if (detalle::Cortado(w)) faltas << QStringLiteral("cut: %1").arg(detalle::Nombre(w));
            if (!padre->rect().contains(w->geometry())) {
                faltas << QStringLiteral("past the edge of %1: %2").arg(padre->objectName(), detalle::Nombre(w));
            }
            for (qsizetype j = i + 1; j < controles.size(); ++j) {
                if (w->geometry().intersects(controles[j]->geometry())) {
                    faltas << QStringLiteral("overlap: %1 / %2").arg(detalle::Nombre(w), detalle::Nombre(controles[j]));
                }
            }
        }
    }
    return faltas.join(QStringLiteral(" | ")).toStdString();
}

}  // namespace lumetra::test
