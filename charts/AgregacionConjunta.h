#pragma once
// The aggregation of several measured kinds of one channel in one walk over the span. The display
// windows of each kind open and close exactly as AgregaMedidas opens and closes them (a window
// ends at the first record of any kind one interval after it opened), so each list equals the
// one AgregaMedidas gives for that kind; the walk is shared, which matters on long recordings
// where the pages plot several kinds of the same records.

#include <string_view>
#include <vector>

#include "Agregacion.h"

namespace lumetra::charts {

// The windows of AgregaMedidasConjuntas as plain values, one series per code of `clases`: the
// pages plot these without a record per window.
std::vector<SerieMedida> AgregaSeriesConjuntas(const ListaTemporal& l, TDateTime desde, TDateTime hasta,
                                               std::string_view clases, int canal, TDateTime periodo,
                                               const Exponentes& exp);

// One list per code of `clases`, in that order (empty for a code outside the measured family).
std::vector<ListaRegistros> AgregaMedidasConjuntas(const ListaTemporal& l, TDateTime desde, TDateTime hasta,
                                                   std::string_view clases, int canal, TDateTime periodo,
                                                   const Exponentes& exp);

}  // namespace lumetra::charts
