#pragma once
// The rules of the Harmonics and Power Harmonics pages, free of widgets: which of the page's boxes
// the recording allows and which view is drawn, the tables of ticked harmonic orders, the box
// ticked by default, the colours of the order lines and the accumulation of the histogram.

#include <array>
#include <string>
#include <vector>

#include "Agregacion.h"
#include "RecordingView.h"
#include "TraceColours.h"

namespace lumetra::charts {

inline constexpr int kOrdenesArmonicos = 51;  // orders 0 to 50
inline constexpr int kOrdenesQ58 = 41;        // the Q58 clamp meter's spectra
inline constexpr int kOrdenesFase = 50;       // phase angles of orders 1 to 50
inline constexpr int kCajasOrden = 12;        // the boxes of orders 0 to 11; "Rest" holds the others

// One check box or radio button of a page, as plain state.
struct Caja {
    bool marcada = false;
    bool habilitada = true;
};

// The boxes of one harmonics page. The Power Harmonics page has no interharmonics box: its entry
// stays unchecked.
struct CajasArmonicos {
    Caja Histograma, Tiempo, Fase;
    Caja KFactor, Distorsion;
    std::array<Caja, kCajasOrden> Ordenes;
    Caja Resto;
    Caja InterArmonicos;
};

enum class VistaArmonicos { Histograma, Tiempo, Fase };

// The view whose radio button is checked (the phase angle when neither of the others is).
VistaArmonicos VistaElegida(const CajasArmonicos& cajas);

// The boxes of the Harmonics page made consistent with the recording (instrument letter `tipo`),
// before a chart is drawn; returns the view to draw.
VistaArmonicos AplicaReglasArmonicos(CajasArmonicos& cajas, const ContadoresRegistros& c, char tipo);
// The same for the Power Harmonics page.
VistaArmonicos AplicaReglasArmonicosW(CajasArmonicos& cajas, const ContadoresRegistros& c);

// Number of harmonic orders the boxes cover: 51, or 41 for the Q58 (letter '3').
int NumeroOrdenes(char tipo);

// Ticked and enabled state of each harmonic order as the boxes give it: the order boxes for their
// order, "Rest" for every order from 12 up. `n` entries are used.
struct TablaOrdenes {
    std::array<bool, kOrdenesArmonicos> marcada{};
    std::array<bool, kOrdenesArmonicos> habilitada{};
    int n = 0;

    bool AlgunaMarcada() const;
    bool AlgunaHabilitada() const;
};
// Entry h stands for order h, h < n.
TablaOrdenes LeeTablaOrdenes(const CajasArmonicos& cajas, int n);
// Entry k stands for order k + 1, k < 50 (the order-0 box takes no part).
TablaOrdenes LeeTablaFases(const CajasArmonicos& cajas);

// The box ticked when nothing would be shown: order 3 when some order may be ticked, else the THD
// when the recording holds THD records, else the K-factor when it holds K-factor records.
void AplicaMarcaPorDefecto(CajasArmonicos& cajas, const TablaOrdenes& tabla, bool hayDistorsion, bool hayKFactor);
// The phase-angle view ticks order 1 when no order is ticked and some may be.
void AplicaMarcaPorDefectoFase(CajasArmonicos& cajas, const TablaOrdenes& tabla);

// Colour and pen width of the time-evolution line of order h (0-50), and of the phase-angle line
// of order h (1-50; the power page colours orders 2 and 7 differently).
TColor ColorOrdenArmonico(int h);
int AnchoOrdenArmonico(int h);
TColor ColorOrdenFase(int h, bool potencia);
int AnchoOrdenFase(int h);

inline constexpr TColor kNegro = 0x000000, kAmarillo = 0x00FFFF, kAzul = 0xFF0000, kRojo = 0x0000FF,
                        kVerde = 0x008000, kAguamarina = 0xFFFF00, kOliva = 0x008080, kGris = 0x808080,
                        kLima = 0x00FF00, kGranate = 0x000080, kPlata = 0xC0C0C0;

// What the histogram of one channel accumulates and which entries it shows.
struct OpcionesHistograma {
    int canal = 0;
    bool potencia = false;          // power harmonics: kinds 'a', 'h', '6'; else 'A', 'H', 'i', '4'
    bool interArmonicos = false;    // interharmonic spectra in place of the harmonic spectra
    bool distorsionDeEspectro = false;  // the THD is computed from each spectrum (RQM620 without THD)
    // The entries shown, read from the boxes when the chart is built.
    bool kFactor = false, distorsion = false, resto = false;
    std::array<bool, kCajasOrden> ordenes{};
    std::string etiquetaKFactor = "K-Factor A";
    // The channels of the stack of charts the chart belongs to. "Rest" runs from the longest of
    // their last spectra in the span (the chart's own included) down to order 12, so that the
    // charts of a stack share one x range without slots beyond every spectrum.
    FlagsCanal pila{};
};

// One bar of the histogram with its markers: the average over the span, the minimum and maximum.
struct EntradaHistograma {
    double x = 0;
    std::string etiqueta;
    double media = 0, minimo = 0, maximo = 0;
};

// The entries in drawing order: "Rest" orders from the highest down to 12, then the K-factor
// (x = 0), the THD (x = 1) and orders 0-11 (x = h + 2). The span is [desde, hasta). Every ticked
// entry is there, so that the charts of a stack share their slots and labels: one without any
// value in the span has NaN values (an empty slot).
std::vector<EntradaHistograma> CalculaHistograma(const ListaTemporal& l, TDateTime desde, TDateTime hasta,
                                                 const OpcionesHistograma& o);

// The THD of a spectrum: the root of the sum of the squares of orders 2 to n - 1.
double DistorsionDeEspectro(const std::vector<float>& valores, int n);

}  // namespace lumetra::charts
