/*
 * Measures how wide captions need to be, and widens hand-placed controls and progress dialogs to
 * fit them. CaptionWidth asks the style for a push button's text-plus-margins size, and takes the
 * size hint for labels and other buttons. MakeRoomInRow uses CaptionWidth to widen each control in
 * turn and shifts the later ones by the running total. TitleWidth estimates what a title bar
 * needs, and MakeRoomInProgress takes the widest of that and each caption, capped at the screen.
 */
#include "CaptionRoom.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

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
        // Each control first shifts by the growth of those before it: if the first two grow by 10
        // and 5, the third moves 15 right and the row returns 15.
        control->move(control->x() + moved, control->y());
        const int more = CaptionWidth(*control) - control->width();
        if (more > 0) {
            control->resize(control->width() + more, control->height());
            moved += more;
        }
    }
    return moved;
}

int TitleWidth(const QWidget& window, const QString& title) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    const int margin = window.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &window);
    // Four title-bar heights leave room for the icon and three buttons beside the text, with a
    // layout margin on each side.
    return QFontMetrics(font).horizontalAdvance(title) + 4 * bar + 2 * margin;
}

void MakeRoomInProgress(QProgressDialog& dialog, const QStringList& captions) {
    // The dialog lays its label out between the style's left and right margins.
    const QStyle* style = dialog.style();
    const int margins = style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &dialog) +
                        style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &dialog);
    int width = TitleWidth(dialog, dialog.windowTitle());
    if (auto* label = dialog.findChild<QLabel*>()) {
        const QString shown = label->text();
        for (const QString& caption : captions) {
            // Each caption is set on the label in turn to read its size hint, and the shown text
            // is put back afterwards.
            label->setText(caption);
            width = std::max(width, label->sizeHint().width() + margins);
        }
        label->setText(shown);
    }
    if (const QScreen* screen = dialog.screen()) width = std::min(width, screen->availableGeometry().width());
    dialog.setMinimumWidth(width);
    dialog.resize(std::max(dialog.width(), width), dialog.height());
}

}  // namespace lumetra
