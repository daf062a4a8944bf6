#pragma once
// Texts from outside the program (a file's or a folder's name, a site, a note, the system's words)
// shown as they are. Qt reads a label's text as markup when it looks like some ("<b>", "&lt;"), and
// a window title's "[*]" as the place of the mark of unsaved changes; the program writes no markup
// and sets no such mark, so its labels show plain text and its titles show every "[*]" they hold.

#include <QString>

class QProgressDialog;

namespace lumetra {

// The window title that shows `texto` as it is: each "[*]" doubled, as Qt writes a literal one.
QString TituloLiteral(const QString& texto);
// The text that a title made by TituloLiteral shows.
QString TextoDeTitulo(const QString& titulo);
// The progress dialog's label shows its text as it is.
void RotuloLlano(QProgressDialog& dialogo);

}  // namespace lumetra
