#pragma once
// The arithmetic of printed pages and of the report's time span, free of widgets: chart cells as
// fractions of the page, the logo's width, the step of the statistics axis, the span and first
// group end chosen in the report dialog, and the walk that cuts the span into groups of records.

#include <string_view>
#include <vector>

#include "Records.h"
#include "TDateTime.h"

namespace lumetra::informe {

// A rectangle of device units as the class library kept it: right and bottom are exclusive.
struct Rectangulo {
    int izquierda = 0, arriba = 0, derecha = 0, abajo = 0;
    int Ancho() const { return derecha - izquierda; }
    int Alto() const { return abajo - arriba; }
    bool operator==(const Rectangulo&) const = default;
};

// Cell `i` (row by row) of a grid of `cols` x `rows` cells over the chart area of a W x H page:
// 3 % of W free on both sides, the area from 12 % of H and 88 % of H high, 1 % of it above a cell
// and 3 % below. A grid without rows or columns has no cells: the rectangle is empty.
Rectangulo RectanguloCelda(int i, int cols, int rows, int W, int H);

// Cell `i` of a grid of one column and `rows` rows as RectanguloCelda lays it out, with the chart
// area starting no higher than `cabecera` (the y below a page header): the cells share the rest of
// the area, keep the same room above and below them, and the last one ends where it always does.
Rectangulo CeldaBajoCabecera(int i, int rows, int W, int H, int cabecera);

// The white strips over a cell's bottom and right edges reach this far into the cell.
inline constexpr int kAlcanceBordes = 10;
// The part of a cell that the white edge strips leave clear.
Rectangulo DentroDeBordes(const Rectangulo& celda);

// The inside of the frame of a W x H page, at 2 % and 98 % of W and H, without its line (drawn with
// a pen of D div 500, D the page's diagonal).
Rectangulo DentroDelMarco(int W, int H);

// Height of a picture 1000 units wide with the proportions of `celda`; 0 for an empty cell.
int AlturaMetafile(const Rectangulo& celda);

// Kind of logo picture from the exact last four characters of its file name.
enum class TipoLogotipo { Invalido, Bmp, Gif, Jpeg };
TipoLogotipo TipoDeLogotipo(std::string_view fichero);

// Width of a pw x ph logo in a box `alto` high, capped at half the page width W (the cap does not
// keep the proportions); 0 for a picture without height.
int AnchoLogotipo(int alto, int pw, int ph, int W);

// The part of `destino` that a pw x ph picture drawn in its proportions takes, centred in it; empty
// for a picture without pixels.
Rectangulo EnProporcion(const Rectangulo& destino, int pw, int ph);

// Step of the statistics histogram's value axis for a desired increment d, from the table
// 0.01 ... 20000; below 0.005 the step is 0.005, and the ends of the table hold beyond them.
double PasoEstadistica(double d);

// The span chosen in the report dialog: start day and hour, end day and hour, the group length L
// (days), whether groups keep to exact day and hour limits and whether L is the week.
struct EleccionSpan {
    TDateTime diaInicio = 0;
    int horaInicio = 0;
    TDateTime diaFin = 0;
    int horaFin = 0;
    TDateTime longitud = 0;
    bool forzarLimites = false;
    bool semana = false;
};
struct SpanInforme {
    TDateTime inicio = 0;      // S
    TDateTime fin = 0;         // E
    TDateTime finGrupo = 0;    // the first GE
    bool operator==(const SpanInforme&) const = default;
};
// S clamped to the first record's time, E (the end hour's hh:59:59) to the last, and the first
// group end: with exact limits the first boundary of the grid of midnights minus whole L that lies
// within L + 0.5 s after S, else S + L; never after E.
SpanInforme CalculaSpan(const EleccionSpan& eleccion, TDateTime primero, TDateTime ultimo);

// The days of the report's day lists (whole date numbers, pictures left out, one per run) and the
// hours of the records of one day, one per run, from the list's first record on.
std::vector<TDateTime> DiasInforme(const ListaRegistros& registros);
std::vector<int> HorasDelDia(const ListaRegistros& registros, TDateTime dia);

// One group of the report: records `primero` to `ultimo` of the list, drawn from `desde` to
// `hasta`, titled from `tituloDesde` to `tituloHasta`.
struct GrupoInforme {
    int primero = 0, ultimo = 0;
    TDateTime desde = 0, hasta = 0;
    TDateTime tituloDesde = 0, tituloHasta = 0;
    bool operator==(const GrupoInforme&) const = default;
};
// Cuts the span into groups of length L: a group opens at a record that is not a picture with a
// time from S up to (not at) E and holds the records up to the group end GE, the last group too.
// After a gap longer than L the group end moves on to the first record past the gap, keeping its
// grid. The last group takes the records at E itself, and its title closes at its last record; when
// no record before E opens a group, the first record at E opens the only one.
std::vector<GrupoInforme> CortaGrupos(const ListaRegistros& registros, const SpanInforme& span, TDateTime L);

}  // namespace lumetra::informe
