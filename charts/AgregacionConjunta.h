#pragma once
// The aggregation of several measured kinds of one channel. The display windows of each kind open
// and close exactly as AgregaMedidas opens and closes them (a window ends at the first record of
// any kind one interval after it opened), so each list equals the one AgregaMedidas gives for that
// kind. On a sorted list each kind reads only its own records, through the index of kinds, and
// finds its window ends in the list's table of times; any other list is walked once for all kinds.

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

// The display windows a kind's records [b.inicio, b.fin) give over `span` with windows of
// `intervalo`: at most one per record and one per window length, besides the point in force at the
// span's start and the closing point.
std::size_t VentanasPosibles(const BordesVentana& b, TDateTime span, TDateTime intervalo);

// The memory the windows of every channel kept for a page's next charts may take (see
// ListaTemporal::Cache::Ventanas): a small part of the records' own.
std::size_t PresupuestoVentanas(const ListaTemporal& l);

}  // namespace lumetra::charts
