#pragma once
// The heap the lines of the chart pages take when every page is drawn over the whole recording:
// what the open prepares, so that a page visited after others finds its memory in place.

#include <cstddef>

#include "Agregacion.h"

namespace lumetra::charts {

// On a sorted list with its index of kinds and its integration period. A measured kind (and a
// frequency, unbalance or sequence kind) is drawn as a point per display window of the whole
// recording, at most one per record: for each channel it holds, three lines (minimum, maximum and
// mean, floats), and the windows' times once; with the windows of every channel its page keeps
// for its other charts. The Energy page's counters rise per record: for each of its four charts'
// channels a line of floats, and the times once; the Flicker severities are drawn record for
// record: for each of its four charts' channels a line of floats with its own times.
std::size_t MemoriaDeLasLineas(const ListaRegistros& registros, const IndiceClases& indice, TDateTime periodo);

}  // namespace lumetra::charts
