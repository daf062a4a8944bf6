#pragma once
// The text export of a recording: the header line, then one row of value cells per time stamp of
// the records in the span, or one line per event when the Events box is checked. Tab-delimited,
// lines separated by CR LF, no line end after the last row.

#include "Avance.h"
#include "ColumnasExportar.h"
#include "Records.h"
#include "SalidaExportar.h"

namespace lumetra::exportar {

// True for the kinds of event records: dips, interruptions, swells, RMS profiles, rapid voltage
// changes, transients and intervals without measurements.
bool EsEvento(char clase);

// Writes the export of the records whose time lies in [inicio, fin] (both included), in list
// order: a row per time stamp of the records of kinds the boxes stand for. A checked box without a record at a row's time stamp, a channel a record does not hold
// and a harmonic order beyond a spectrum's end all give empty cells, so every row has the
// header's columns. `avance` is told the records gone through of all; false when it stopped the
// export (what was written is then incomplete).
bool EscribeExportacion(Salida& salida, const ListaRegistros& registros, TDateTime inicio, TDateTime fin,
                        const Exportacion& e, const Avance& avance = {});

}  // namespace lumetra::exportar
