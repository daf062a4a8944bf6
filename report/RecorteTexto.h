#pragma once
// A text of the user's (a file name, a place, a line of notes) cut to the room a page gives it, in
// the canvas's current font. The cut is found by halving over the text's characters as the reader
// sees them (a letter with its accents, a pair of surrogates): a few measurements whatever the
// text's length, and no character is split.

#include <QString>

#include "LienzoImpresion.h"

namespace lumetra::informe {

enum class Recorte {
    Final,    // the text's start and "…"
    Fichero,  // a file name: its start, "…" and its extension where they fit, else as Final
};

// The text whole where it is at most `ancho` device units wide; else cut as `como` says. Empty
// where not even "…" fits.
QString Recorta(Lienzo& c, const QString& texto, int ancho, Recorte como = Recorte::Final);

}  // namespace lumetra::informe
