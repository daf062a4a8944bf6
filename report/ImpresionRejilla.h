#pragma once
// The spreadsheet printout: the records of the visible span as rows of text under the grid's
// headings, with the columns that the Spreadsheet page's boxes select, page after page.

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Avance.h"
#include "FilasImpresas.h"
#include "LienzoImpresion.h"
#include "Records.h"

namespace lumetra::informe {

// The rows of each shape a span prints, as the paper check found them: a record of each shape and
// the row of it, and the widest time stamp's shape; with what they were found for. A job that
// follows the check takes its rows of each shape from these records alone, so it begins printing
// without reading the whole span first.
struct FormasRejilla {
    std::vector<std::pair<std::size_t, std::size_t>> filas;  // the record's place in the list, its row
    std::string tiempo;
    const ListaRegistros* registros = nullptr;
    std::size_t cuantos = 0;
    TDateTime inicio = 0, fin = 0;
    ColumnasImpresas columnas;  // the groups and Duration (the width is the device's)
    bool halladas = false;
};

// What the printout reads of the data window, taken once when it starts.
struct RejillaImpresa {
    const ListaRegistros* registros = nullptr;
    TDateTime inicio = 0, fin = 0;  // the visible span
    std::array<QString, charts::kColumnasRejilla> cabeceras;  // the grid's heading row
    bool duracion = false;                                   // the Duration box
    std::array<bool, charts::kGruposRejilla> grupos{};       // the five column-group boxes
    ContextoImpreso contexto;
    // The paper check's drawing: the first page, then a row of each shape the rows of the span
    // print (each digit as wide as any, on the widest time stamp), so that what decides the paper
    // is measured once on a few pages however many the printout has.
    bool muestra = false;
    // Where given, the check's drawing (`muestra`) leaves there the shapes it found, and a drawing
    // of the same span, groups and records that finds them there (the job after the check, or the
    // check of a command that searched them first) takes them instead of reading the span again.
    std::shared_ptr<FormasRejilla> formas;
};

// The rows of each shape the span prints, found by reading the whole span once, for the paper
// check and the job. `avance` is told as the records go; where it stops the search, the shapes are
// not `halladas`.
FormasRejilla BuscaFormasRejilla(const RejillaImpresa& rejilla, const Avance& avance = {});

// Column width and font size of the rows for `k` ticked groups and the Duration box.
struct ColumnasRejilla {
    int ancho = 0;
    int puntos = 0;
    bool operator==(const ColumnasRejilla&) const = default;
};
ColumnasRejilla ColumnasDe(int W, int k, bool duracion);

// The smallest font size a printout keeps legible.
inline constexpr int kPuntosLegibles = 4;
// Texts as wide as the widest time stamp and value that the rows print.
QString MuestraTiempo(const FormatSettings& formatos);
inline const QString kMuestraValor = QStringLiteral("888.888 kVA");
// The font size of the rows: the size of ColumnasDe where a time stamp fits its two columns and a
// value its column, else the largest that fits, down to kPuntosLegibles.
int PuntosQueCaben(Lienzo& c, const ColumnasRejilla& columnas, const QString& tiempo);
// The same, where also each text of `filas` (rows with their time stamp first, at the rows' x)
// ends a blank before the next text of its row and the last before the frame.
int PuntosQueCaben(Lienzo& c, const ColumnasRejilla& columnas, const QString& tiempo,
                   const std::vector<FilaImpresa>& filas);
// How many column widths the page is wide for `k` ticked groups and the Duration box.
int ColumnasPorPagina(int k, bool duracion);

// Prints the rows on the open job; `cabecera` draws the page header at the top of every page and
// returns the y below it: the headings stand no higher.
// Nothing is drawn when no record of the list lies in the span.
void ImprimeRejilla(Lienzo& c, const RejillaImpresa& rejilla, const std::function<int(Lienzo&)>& cabecera);

}  // namespace lumetra::informe
