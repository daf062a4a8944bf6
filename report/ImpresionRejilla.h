#pragma once
// The spreadsheet printout: the records of the visible span as rows of text under the grid's
// headings, with the columns that the Spreadsheet page's boxes select, page after page.

#include <QString>

#include <array>
#include <functional>

#include "FilasImpresas.h"
#include "LienzoImpresion.h"
#include "Records.h"

namespace lumetra::informe {

// What the printout reads of the data window, taken once when it starts.
struct RejillaImpresa {
    const ListaRegistros* registros = nullptr;
    TDateTime inicio = 0, fin = 0;  // the visible span
    std::array<QString, charts::kColumnasRejilla> cabeceras;  // the grid's heading row
    bool duracion = false;                                   // the Duration box
    std::array<bool, charts::kGruposRejilla> grupos{};       // the five column-group boxes
    ContextoImpreso contexto;
};

// Column width and font size of the rows for `k` ticked groups and the Duration box.
struct ColumnasRejilla {
    int ancho = 0;
    int puntos = 0;
    bool operator==(const ColumnasRejilla&) const = default;
};
ColumnasRejilla ColumnasDe(int W, int k, bool duracion);

// Prints the rows on the open job; `cabecera` draws the page header at the top of every page.
// Nothing is drawn when no record of the list lies in the span.
void ImprimeRejilla(Lienzo& c, const RejillaImpresa& rejilla, const std::function<void(Lienzo&)>& cabecera);

}  // namespace lumetra::informe
