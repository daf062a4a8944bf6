#pragma once
// What the mouse, key and cursor handlers of a chart panel ask of the data window that holds the
// panel and of the main window: the chart layer knows neither, so the program hands each panel an
// implementation of this link.

#include <QString>

class GraficosPanel;

namespace lumetra::charts {

class EnlacePanel {
public:
    virtual ~EnlacePanel() = default;

    // The main window's Zoom In button is enabled.
    virtual bool ZoomMasHabilitado() const = 0;
    // "Cursors" or "View cursors" is checked; "View cursors" alone.
    virtual bool CursoresMarcados() const = 0;
    virtual bool VerCursoresMarcado() const = 0;
    // The active page of the active window shows a harmonics histogram.
    virtual bool VistaHistograma() const = 0;
    // Switches the active window's cursors on or off.
    virtual void MarcaVerCursores(bool on) = 0;
    // Brings the main window in line with the active window.
    virtual void RefrescaVentanaActiva() = 0;
    // The "View cursors" command.
    virtual void VerCursores() = 0;
    // Makes the span from x0 to x1 (days) the visible span of the panel's window, at least a
    // minute long, and draws the window's pages for it.
    virtual void AplicaZoomArrastre(double x0, double x1) = 0;
    // Deactivates the cursors of the shown charts of every data window but the active one.
    virtual void ApagaCursoresOtrasVentanas() = 0;
    // The panel of the active window's active page when that page shows cursors, and the page;
    // none on other pages.
    virtual GraficosPanel* PanelCursores(int& pagina) = 0;
    // The first line of the read-out: the caption "Time", a colon and the time of x.
    virtual QString LineaTiempo(double x, bool minutosSegundos) const = 0;
    // The values of the read-out in the user's number format ("0.###").
    virtual QString TextoValor(double valor) const = 0;
    // The chart popup's vertical-scale items follow the axes of the chart pressed.
    virtual void HabilitaEscalas(bool izquierda, bool derecha) = 0;
    // Draws every chart page of the window again (after a change of the manual scales).
    virtual void RedibujaGraficos() = 0;
};

}  // namespace lumetra::charts
