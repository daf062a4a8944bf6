#pragma once
// The 51 check boxes of the export dialog: their names, and which of them a recording enables
// and checks at the start, by the kinds of records its data window holds.

#include <array>

#include "RecordingView.h"

namespace lumetra {

inline constexpr int kNumCajasExportar = 51;
inline constexpr int kCajaEventos = 50;

// The names of the boxes, in index order.
extern const std::array<const char*, kNumCajasExportar> kNombresCajasExportar;

struct EstadoCajaExportar {
    bool habilitada = false;
    bool marcada = false;
};

// The state each box starts with for a recording with these counters made by instrument `tipo`:
// a quantity box is enabled and checked when the recording holds records of its kind; "Events"
// is enabled by any event record and checked only when no quantity box has data.
std::array<EstadoCajaExportar, kNumCajasExportar> CajasExportar(const ContadoresRegistros& c, char tipo);

// After a click on box `indice`: an export holds either quantities or events, so checking
// "Events" unchecks every quantity and checking a quantity unchecks "Events".
void AjustaCajasTrasClic(std::array<bool, kNumCajasExportar>& marcadas, int indice);

}  // namespace lumetra
