#pragma once
// The controls of a form that a user would not see whole: a caption (label, check box, radio or
// push button) narrower than its text needs, a control reaching past its parent's edge, and two
// controls of the same parent that overlap. One line each, joined by " | "; empty when all is well.
// Hidden controls (the string table's labels) are left out, and so are controls kept below their
// parent's bottom edge, out of view until the form moves them in; so are the inner parts of
// compound controls (a drop-down list's or a memo's own children). A label without text shows
// nothing, so it overlaps nothing.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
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

// A push button draws its caption in the room its style leaves inside the frame and margins; the
// style's least button width is no part of what the caption needs.
inline bool BotonCortado(const QPushButton* boton) {
    QStyleOptionButton opcion;
    opcion.initFrom(boton);
    if (boton->autoDefault()) opcion.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect sitio = boton->style()->subElementRect(QStyle::SE_PushButtonContents, &opcion, boton);
    return sitio.width() < boton->fontMetrics().size(Qt::TextShowMnemonic, boton->text()).width();
}

inline bool Cortado(const QWidget* w) {
    if (const auto* boton = qobject_cast<const QPushButton*>(w)) {
        return !boton->text().isEmpty() && BotonCortado(boton);
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || label->wordWrap()) return false;
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return false;
    } else {
        return false;
    }
    return w->width() < w->sizeHint().width();
}

inline bool Vacia(const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    return label != nullptr && label->text().isEmpty() && label->pixmap().isNull();
}

// The controls in view on `padre`: its shown child widgets that start above its bottom edge, when
// `padre` is the form or a group.
inline QList<QWidget*> Controles(QWidget* padre) {
    QList<QWidget*> controles;
    for (QWidget* w : padre->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isHidden() && !w->isWindow() && w->y() < padre->height()) controles << w;
    }
    return controles;
}

}  // namespace detalle

// Lays a form out as showing it would, without showing it (showing may start its work): its
// layout first, then the layouts of its inner widgets, outer ones before inner ones; a control
// placed by hand that was never given a size takes the size it asks for, and may take it again
// when the form is shown.
inline void Coloca(QWidget& form) {
    form.ensurePolished();
    if (form.layout() != nullptr) form.layout()->activate();
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->layout() != nullptr) w->layout()->setGeometry(w->rect());
        if (!w->isWindow() && !w->isHidden() && !w->testAttribute(Qt::WA_Resized) &&
            w->parentWidget()->layout() == nullptr) {
            w->adjustSize();
            w->setAttribute(Qt::WA_Resized, false);
        }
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
                if (detalle::Vacia(w) || detalle::Vacia(controles[j])) continue;
                if (w->geometry().intersects(controles[j]->geometry())) {
                    faltas << QStringLiteral("overlap: %1 / %2").arg(detalle::Nombre(w), detalle::Nombre(controles[j]));
                }
            }
        }
    }
    return faltas.join(QStringLiteral(" | ")).toStdString();
}

}  // namespace lumetra::test
