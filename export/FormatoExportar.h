#pragma once
// The texts of the export files: value cells with a fixed number of decimals ("#.##0" and
// "#.###0" of the shared number formatter), the time text of a row and the duration texts of the
// event lines. The cell writers are the hot path of the export, so they append to a buffer and
// format the common case without the general pattern parser; the result is always the one the
// shared formatter gives.

#include <string>
#include <string_view>

#include "FormatSettings.h"
#include "TDateTime.h"

namespace lumetra::exportar {

// Appends `valor` with exactly `decimales` decimals (3 or 4), no digit before the separator when
// the integer part is 0 (".500"), no thousands separator, half away from zero, as
// FormatoNumero("#.##0") / FormatoNumero("#.###0") writes it.
void AnadeDecimales(std::string& salida, double valor, int decimales, std::string_view separador);

// The time text of a row or an event line: `t` rounded to the millisecond, then
// "dd/mm/yyyy<TAB>hh:mm:ss" with the date and time separators of the settings, a blank, the
// milliseconds without leading zeros and "ms". Empty for a time outside the years 1 to 9999.
void AnadeTiempo(std::string& salida, TDateTime t, const FormatSettings& formatos);

// The duration cell of an event line, tab included: "%dd.%dh.%dm.%ds." for a duration of one day
// or more, else "%dh.%dm.%ds." when the hours are not 0, else "%dm.%ds.%dms.". The span (in days)
// is rounded to the millisecond first; a negative or non-numeric span counts as 0.
std::string TextoDuracion(TDateTime duracion);

}  // namespace lumetra::exportar
