#pragma once
// The charts of the Harmonics and Power Harmonics pages: one per channel, in one of three views
// chosen on the page: a histogram of the orders over the span (average bars with minimum and
// maximum markers), the time evolution of the chosen orders, THD and K-factor, and the time
// evolution of the orders' phase angles.

#include <array>

#include "Chart.h"
#include "ContextoGraficos.h"
#include "ReglasArmonicos.h"

class GraficosPanel;
class QAbstractButton;

namespace lumetra::charts {

// The boxes of one of the two pages. The Power Harmonics page has no interharmonics box.
struct ControlesArmonicos {
    QAbstractButton* Histograma = nullptr;
    QAbstractButton* Tiempo = nullptr;
    QAbstractButton* Fase = nullptr;
    QAbstractButton* KFactor = nullptr;
    QAbstractButton* Distorsion = nullptr;
    std::array<QAbstractButton*, kCajasOrden> Ordenes{};
    QAbstractButton* Resto = nullptr;
    QAbstractButton* InterArmonicos = nullptr;
};

// Captions of the main window's string table that the harmonics charts use.
struct TextosArmonicos {
    QString CadenaPorcentaje = QStringLiteral("%H1");
    QString CadenaHarmonicOrder = QStringLiteral("Harmonic Order");
    QString CadenaKFactorA = QStringLiteral("K-Factor A");
    QString CadenaKFactorW = QStringLiteral("K-Factor W");
};

// What the harmonics charts read beyond the window's context: the page they belong to, its
// boxes, the slots with data of the page's panels, the panel of the manual scales, and two
// states of the main window.
struct EntornoArmonicos {
    bool potencia = false;  // the Power Harmonics page
    ControlesArmonicos controles;
    TextosArmonicos textos;
    FlagsCanal conDatos{};  // Harmonics or THD panel; Power Harmonics or power-THD panel
    const GraficosPanel* panel = nullptr;
    bool hayTHD = false;       // the presentation filled the RQM620 THD records
    bool verCursores = false;  // View > Cursors
};

// The boxes as plain states, and back onto the widgets (only what differs is set).
CajasArmonicos LeeCajas(const ControlesArmonicos& c);
void EscribeCajas(const CajasArmonicos& cajas, ControlesArmonicos& c);

// The dispatchers: the boxes made consistent with the recording, then the chosen view drawn for
// chart `indice` (slot and channel). Return the view drawn.
VistaArmonicos DibujaArmonicos(const VentanaGraficos& v, EntornoArmonicos& e, plot::Chart& chart, int indice,
                               TDateTime desde, TDateTime hasta, bool leyenda);

// The three views. `herramienta` false switches the chart's cursor tool off.
void DibujaArmonicosHistograma(const VentanaGraficos& v, EntornoArmonicos& e, plot::Chart& chart, int indice,
                               TDateTime desde, TDateTime hasta, bool herramienta);
void DibujaArmonicosTiempo(const VentanaGraficos& v, EntornoArmonicos& e, plot::Chart& chart, int indice,
                           TDateTime desde, TDateTime hasta, bool leyenda);
void DibujaArmonicosFase(const VentanaGraficos& v, EntornoArmonicos& e, plot::Chart& chart, int indice,
                         TDateTime desde, TDateTime hasta, bool leyenda);

}  // namespace lumetra::charts
