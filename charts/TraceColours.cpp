/*
 * Default colours and stored value names for the 93 entries of the colour table, each addressed by
 * one flat index fila * 3 + columna. Every routine splits that index the same way: the quotient
 * picks a row of kFilas, and the remainder picks its minimum, maximum or average column.
 */
#include "TraceColours.h"

namespace lumetra {
namespace {

struct Fila {
    const char* stem;
    TColor min, max, avg;
};

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000,
                 clOlive = 0x008080, clNavy = 0x800000, clPurple = 0x800080,
                 clGray = 0x808080, clSilver = 0xc0c0c0, clRed = 0x0000ff, clLime = 0x00ff00,
                 clBlue = 0xff0000, clFuchsia = 0xff00ff, clAqua = 0xffff00;

// Indexed through indice / 3, so the rows must stay in FilaColor order; a stem is part of the
// stored value name, so changing one leaves a colour saved under the old name unread.
constexpr Fila kFilas[kFilasColor] = {
    {"Tension", clGreen, clRed, clBlack},
    {"Corriente", clGreen, clRed, clBlack},
    {"FCresta", clFuchsia, clBlue, clPurple},
    {"Frecuencia", clGreen, clRed, clBlack},
    {"DesequilibrioVn", clGray, clPurple, clBlue},
    {"DesequilibrioAn", clNavy, clFuchsia, clLime},
    {"UnbVpos", clGreen, clRed, clBlack},
    {"UnbVneg", clGray, clPurple, clBlue},
    {"UnbVzero", clNavy, clFuchsia, clLime},
    {"UnbApos", clLime, clBlack, clPurple},
    {"UnbAneg", clGreen, clNavy, clFuchsia},
    {"UnbAzero", clRed, clGray, clBlue},
    {"PAct", clGray, clLime, clMaroon},
    {"PReact", clAqua, clFuchsia, clOlive},
    {"PAppar", clGreen, clRed, clBlack},
    {"DPot", clFuchsia, clGray, clAqua},
    {"PF", clLime, clPurple, clBlue},
    {"DPF", clRed, clBlue, clOlive},
    {"CosPhi", clPurple, clGray, clBlue},
    {"MS1V3s", clGreen, clRed, clBlack},
    {"MS2V3s", clGray, clPurple, clBlue},
    {"MS1", clFuchsia, clBlue, clPurple},
    {"MS2", clNavy, clSilver, clLime},
    {"Pst", clRed, clRed, clRed},
    {"Plt", clBlue, clBlue, clBlue},
    {"Pst1min", clBlack, clBlack, clBlack},
    {"PF5", clGreen, clGreen, clGreen},
    {"EAct", clRed, clRed, clRed},
    {"EReact", clBlue, clBlue, clBlue},
    {"EApar", clGreen, clGreen, clGreen},
    {"EventProf", clGreen, clRed, clBlack},
};

}  // namespace

std::string NombreValorColor(int indice) {
    // There is no bounds check, so indice must lie in 0..92. Index 4 gives row 1, column 1, which
    // is "ColorCorriente1".
    return std::string("Color") + kFilas[indice / 3].stem + std::to_string(indice % 3);
}

TColor ColorPorDefecto(int indice) {
    const Fila& fila = kFilas[indice / 3];
    switch (indice % 3) {
        case ColorMin: return fila.min;
        case ColorMax: return fila.max;
        default: return fila.avg;
    }
}

bool TieneBotonColor(int indice) {
    const int fila = indice / 3;
    const int columna = indice % 3;
    // The flicker rows (23 to 26) keep only column 0, and the energy rows (27 to 29) only column
    // 1. Index 70 is row 23, column 1, so it gives false.
    if (fila >= ColorPst && fila <= ColorPF5) return columna == ColorMin;
    if (fila >= ColorEAct && fila <= ColorEApar) return columna == ColorMax;
    return true;
}

}  // namespace lumetra
