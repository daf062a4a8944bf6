#pragma once
// Room for translated captions on forms placed by hand: the width a caption needs, and a row of
// controls that widens where a caption in the user's language is longer than the English one; room
// for a window's title and a progress dialog's captions.

#include <QStringList>

#include <initializer_list>

class QProgressDialog;
class QWidget;

namespace lumetra {

// The width that a label's, check box's, radio button's or push button's caption needs to show
// whole; 0 for other controls. A push button counts its caption and margins only: the style's
// least button width is no part of what a short caption needs.
int CaptionWidth(const QWidget& control);

// Goes along a row of controls from left to right: a control whose caption needs more than its
// width widens by the difference, and every control after it moves right by as much. Returns how
// far the row's right end moved (0 where every caption fits, as in English).
int MakeRoomInRow(std::initializer_list<QWidget*> row);

// The width a window needs for `title` to show whole in the title bar the window system draws: the
// title in the system's title font, made bold as many title bars draw it, beside the bar's icon and
// three buttons.
int TitleWidth(const QWidget& window, const QString& title);

// Widens a progress dialog so that its title and each of `captions`, the texts its label shows
// while it stands, show whole; no wider than its screen.
void MakeRoomInProgress(QProgressDialog& dialog, const QStringList& captions);

}  // namespace lumetra
