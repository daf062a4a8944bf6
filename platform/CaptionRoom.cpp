#include "CaptionRoom.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace lumetra {

int CaptionWidth(const QWidget& control) {
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        // The option carries no text, so the style adds its margins but no least width.
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button).width();
    }
    if (qobject_cast<const QLabel*>(&control) != nullptr || qobject_cast<const QAbstractButton*>(&control) != nullptr) {
        return control.sizeHint().width();
    }
    return 0;
}

int MakeRoomInRow(std::initializer_list<QWidget*> row) {
    int moved = 0;
    for (QWidget* control : row) {
        control->move(control->x() + moved, control->y());
        const int more = CaptionWidth(*control) - control->width();
        if (more > 0) {
            control->resize(control->width() + more, control->height());
            moved += more;
        }
    }
    return moved;
}

}  // namespace lumetra
