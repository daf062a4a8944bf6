#pragma once
// The trace-colour table: for each of 31 plotted quantities the colour of its minimum (column 0),
// maximum (1) and average (2) series, 93 colours as 0x00BBGGRR. The main window holds the table;
// the preferences dialog loads, edits and stores it; the chart routines read it.

#include <array>
#include <cstdint>
#include <string>

namespace lumetra {

// Rows of the table, in stored order.
enum FilaColor : int {
    ColorTension, ColorCorriente, ColorFCresta, ColorFrecuencia, ColorDesequilibrioVn,
    ColorDesequilibrioAn, ColorUnbVpos, ColorUnbVneg, ColorUnbVzero, ColorUnbApos, ColorUnbAneg,
    ColorUnbAzero, ColorPAct, ColorPReact, ColorPAppar, ColorDPot, ColorPF, ColorDPF, ColorCosPhi,
    ColorMS1V3s, ColorMS2V3s, ColorMS1, ColorMS2, ColorPst, ColorPlt, ColorPst1min, ColorPF5,
    ColorEAct, ColorEReact, ColorEApar, ColorEventProf,
};

inline constexpr int kFilasColor = 31;
inline constexpr int kColores = kFilasColor * 3;
enum ColumnaColor : int { ColorMin = 0, ColorMax = 1, ColorAvg = 2 };

using TColor = std::uint32_t;
// The red, green and blue bytes of a colour. A value read from the settings file may carry high
// bytes (a system colour or "no colour" code): they are cleared on reading.
inline constexpr TColor kMascaraRGB = 0x00FFFFFF;

struct TablaColores {
    std::array<std::array<TColor, 3>, kFilasColor> filas{};  // all black until loaded

    TColor& operator()(int fila, int columna) { return filas[fila][columna]; }
    TColor operator()(int fila, int columna) const { return filas[fila][columna]; }
    // Entry `indice` = fila * 3 + columna, the stored order.
    TColor& Entrada(int indice) { return filas[indice / 3][indice % 3]; }
    TColor Entrada(int indice) const { return filas[indice / 3][indice % 3]; }
};

// "Color" + stem of the row + column: the name of the stored value ("ColorTension0").
std::string NombreValorColor(int indice);
// The default colour of an entry.
TColor ColorPorDefecto(int indice);
// Whether the preferences dialog has a button for the entry (79 of the 93 have one: the flicker
// rows only column 0, the energy rows only column 1).
bool TieneBotonColor(int indice);

}  // namespace lumetra
