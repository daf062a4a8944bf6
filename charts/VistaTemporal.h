#pragma once
// The visible span of a data window: the zoom table, the mapping between the graph scroll bar and
// the span's start, the zoom flags, the day lookups of the day selectors, and the layout numbers
// of the data window's pages and chart stacks.

#include <vector>

#include "Agregacion.h"
#include "Records.h"

namespace lumetra::charts {

constexpr int kMaxBarraGrafico = 500000;

// A span in days as whole minutes: trunc(intervalo * 1440 + 0.1), clamped to the int range.
int MinutosZoom(TDateTime intervalo);
// The next span of a zoom step: whole days down or up while the span is a day or more, otherwise
// the zoom table (1440, 720, 360, 180, 60, 30, 15, 5, 2, 1 minutes). The span stays when the
// table has no further entry.
TDateTime IntervaloZoomMas(TDateTime intervalo);
TDateTime IntervaloZoomMenos(TDateTime intervalo);

// Graph scroll: Inicio for a scroll position; first/last = times of the first/last non-picture records.
TDateTime InicioDesdeBarra(TDateTime primero, TDateTime ultimo, TDateTime intervalo, int posicion);
// The bar position for Inicio, from the first and last records of the whole list; the current position
// when the whole recording is visible; clamped to 0..kMaxBarraGrafico.
int PosicionBarraGrafico(TDateTime inicio, TDateTime frente, TDateTime fondo, TDateTime intervalo, int actual);

struct ExtremosSinPantallas {
    TDateTime primero, ultimo;
    bool hay;
};
// The times of the first and the last record whose kind is not 'B' (a screen picture).
ExtremosSinPantallas BuscaExtremosSinPantallas(const ListaRegistros& registros);

// First index with Tiempo >= t; -1 when none.
int PrimerIndiceDesde(const ListaTemporal& l, TDateTime t);
// The time of the last (first) record of the day `dia` (a whole date number) that is not a screen
// picture; 0.0 when there is none.
TDateTime UltimoRegistroDia(const ListaRegistros& registros, TDateTime dia);
TDateTime PrimerRegistroDia(const ListaRegistros& registros, TDateTime dia);

// Zoom flags with the whole recording visible or not.
struct FlagsZoom {
    bool cambiaMas;  // ZoomMasPosible is to be set to `mas`; otherwise it stays as it is
    bool mas;
    bool menos;
};
FlagsZoom CalculaFlagsZoom(TDateTime intervalo, TDateTime entero);

// Page layout numbers of the data window.
int AlturaRejillaSumario(int alturaCliente);  // 160 when H < 339, else H - 174
struct AnchosHojas {
    int hojas;
    int histograma;
};
AnchosHojas AnchosDeHojas(int anchoCliente);
// The 3-D zoom of the dips chart: trunc(110 * min / max) of the client size; 110 for an empty area.
int ZoomDips(int ancho, int alto);

// The stack of a chart panel: given, per slot 0-7, ConDatos and Visible and whether a chart with data
// has a bottom-axis title, the rectangle of each shown chart (slot order) and which one shows bottom labels.
struct RectGrafico {
    int slot;
    int top;
    int height;
    bool etiquetasAbajo;
};
// Where the time-axis labels and title go: once, under the stack of charts that share one time
// span, or under each chart, for charts whose time axes differ (the channels of an event profile
// have sample series of their own). Charts that each show their labels share the band equally.
enum class EtiquetasTiempo { BajoLaPila, BajoCadaGrafico };
std::vector<RectGrafico> ApilaGraficos(const FlagsCanal& conDatos, const FlagsCanal& visible, bool hayTituloAbajo,
                                       int bottom, int top, EtiquetasTiempo etiquetas = EtiquetasTiempo::BajoLaPila);

}  // namespace lumetra::charts
