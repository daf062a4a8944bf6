// The main window's Events tool bar: stepping through the events (or the transients, screen
// pictures and RMS profiles of their pages), the two day selectors, and Zoom In, Zoom Out and
// Restore zoom of the visible span.

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <optional>

#include "RecordQueries.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "VistaTemporal.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

using Busqueda = int (*)(const ListaRegistros&, int);

// Indexes Registros without a range check. Callers either test the range first or pass indices the
// record queries returned.
const BaseEvent& Registro(const TVen1& v, int i) { return *v.Registros[static_cast<std::size_t>(i)]; }

// Tests the range before the class, so -1 or an index past the end gives false and is never read.
bool EsDeClase(const TVen1& v, int i, char clase) {
    return i >= 0 && static_cast<std::size_t>(i) < v.Registros.size() && Registro(v, i).Clase == clase;
}

// Uses the same range check as EsDeClase but accepts any class that EsEvento counts as an event.
bool EsEventoEn(const TVen1& v, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < v.Registros.size() && EsEvento(Registro(v, i).Clase);
}

// The queries answer 0 for "none", which is also the first record: an answer counts only when it
// lies on the asked side of n and is of the kind asked for.
std::optional<int> Vecino(const TVen1& v, int n, Busqueda busqueda, bool adelante, bool (*esDeClase)(const TVen1&, int)) {
    // Example: stepping forward from n = 5 when the query finds nothing gives 0, and 0 <= 5 gives
    // nullopt. Stepping back from 5 to a record 3 of the asked kind gives 3.
    const int i = busqueda(v.Registros, n);
    if ((adelante ? i <= n : i >= n) || !esDeClase(v, i)) return std::nullopt;
    return i;
}

// The Transients page steps over records of class 'T' and the profiles page over class 'R'.
bool EsTransitorioEn(const TVen1& v, int i) { return EsDeClase(v, i, 'T'); }
bool EsPerfilEn(const TVen1& v, int i) { return EsDeClase(v, i, 'R'); }

// Reduces a record's time to its day with DayOf, the same way FechaSelector reduces a selector's
// date, so both compare on whole days.
TDateTime DiaDe(const TVen1& v, int i) { return DayOf(Registro(v, i).Tiempo); }

// The date of a day selector's chosen item, kept as the item's data.
std::optional<TDateTime> FechaSelector(const QComboBox* selector) {
    // With no item chosen, or item data that is not a number, the result is nullopt and callers
    // return without changing anything.
    if (selector->currentIndex() < 0) return std::nullopt;
    bool ok = false;
    const double dia = selector->currentData().toDouble(&ok);
    if (!ok) return std::nullopt;
    return DayOf(dia);
}

// Moves the grid bar to the record with its signals blocked, so nothing connected to the bar runs
// in the middle of a step. The blocker lifts the block when it goes out of scope.
void PonBarraRejilla(TVen1& v, int indice) {
    const QSignalBlocker bloqueo(v.BarraRejilla);
    v.BarraRejilla->setValue(indice);
}

// The times of the first and the last measurement; the first and last record when the recording
// holds events only.
std::pair<TDateTime, TDateTime> ExtremosMedidas(const TVen1& v) {
    const int primera = PrimeraMedida(v.Registros);
    const int ultima = UltimaMedida(v.Registros);
    // Falls back to the first and last record when either found end is an event, or when the last
    // measurement comes before the first.
    if (EsEvento(Registro(v, primera).Clase) || EsEvento(Registro(v, ultima).Clase) || ultima < primera) {
        return {v.Registros.front()->Tiempo, v.Registros.back()->Tiempo};
    }
    return {Registro(v, primera).Tiempo, Registro(v, ultima).Tiempo};
}

}  // namespace

// ---- stepping through events -----------------------------------------------------------------

TVen1* TVP::VentanaConRegistros() const {
    // Gives null when there is no data window. It also gives null when the window has no records,
    // unless its pictures page is active: pictures can be stepped without records.
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return nullptr;
    if (v->Registros.empty() && v->PaginaActiva() != kHojaBitmaps) return nullptr;
    return v;
}

void TVP::MuestraTransitorio(TVen1& v, int t) {
    // An index that is not a transient, such as -1 or a stale value, leaves TransitorioActual
    // unchanged.
    if (!EsTransitorioEn(v, t)) return;
    v.TransitorioActual = t;
    // The boxes show the transient's channels only while its page is shown.
    if (v.PaginaActiva() == kHojaTransitorios) CanalesTransitorio(&v, t);
}

void TVP::RedibujaPerfiles(TVen1& v) {
    // Does nothing when the window has no RMS profiles. Otherwise it makes sure the active page is
    // in place, then sizes the profiles panel to the profiles page.
    if (v.NumPerfilRMS == 0) return;
    v.AseguraPaginaActiva();
    v.Panel(kPanelPerfiles).AjustaTamano(v.HojaPerfiles->width(), v.HojaPerfiles->height(), 0);
}

void TVP::CierraPasoEvento(TVen1& v) {
    // The span keeps its length and ends at the last record at the latest.
    v.Fin = v.Inicio + v.Intervalo;
    if (!v.Registros.empty() && v.Fin > v.Registros.back()->Tiempo) {
        v.Fin = v.Registros.back()->Tiempo;
        v.Inicio = v.Fin - v.Intervalo;
    }
    v.PosicionaBarraDespl();
    ActualizaBotonesEventos();
    // On the Transients page the day selectors pick the days transients are searched in, so they
    // are not reset from the span there.
    if (v.PaginaActiva() != kHojaTransitorios) v.SincronizaSelectoresDia();
    v.AseguraPaginaActiva();
}

void TVP::BotonPrimerEventoClick() {
    TVen1* v = VentanaConRegistros();
    if (v == nullptr) return;
    switch (v->PaginaActiva()) {
        case kHojaTransitorios: {
            const std::optional<TDateTime> dia = FechaSelector(SelectorDiaInic);
            // When PrimerTransitorio already falls on the From day it is taken as is. Otherwise
            // the records are scanned from the start.
            int t = v->PrimerTransitorio;
            if (!EsTransitorioEn(*v, t) || !dia) return;
            if (DiaDe(*v, t) == *dia) {
                v->EventoActual = t;
            } else {
                // The first transient on the "From" day or later, if there is one.
                t = -1;
                // The loop stops at the first transient on or after the day, because its condition
                // tests t < 0.
                for (int i = 0; i < static_cast<int>(v->Registros.size()) && t < 0; ++i) {
                    if (EsTransitorioEn(*v, i) && DiaDe(*v, i) >= *dia) t = i;
                }
                // When no transient lies on or after the From day, only the buttons are refreshed
                // and the span stays where it was.
                if (t < 0) {
                    ActualizaBotonesEventos();
                    return;
                }
            }
            MuestraTransitorio(*v, t);
            v->Inicio = Registro(*v, t).Tiempo;
            PonBarraRejilla(*v, t);
            break;
        }
        // On the pictures page stepping only changes BitmapActual; CierraPasoEvento still
        // refreshes the span and buttons.
        case kHojaBitmaps:
            if (v->Bitmaps.empty()) return;
            v->BitmapActual = 0;
            break;
        case kHojaPerfiles:
            if (!EsPerfilEn(*v, v->PrimerPerfil)) return;
            v->PerfilActual = v->PrimerPerfil;
            RedibujaPerfiles(*v);
            break;
        // The other pages go to the first event. MuestraTransitorio acts only if that event is
        // also a transient.
        default:
            if (!EsEventoEn(*v, v->PrimerEvento)) return;
            v->EventoActual = v->PrimerEvento;
            PonBarraRejilla(*v, v->EventoActual);
            v->Inicio = Registro(*v, v->EventoActual).Tiempo;
            MuestraTransitorio(*v, v->EventoActual);
            break;
    }
    // Every branch that moved something ends here, so the span keeps its length, stays clamped to
    // the last record and the controls follow.
    CierraPasoEvento(*v);
}

void TVP::BotonEventoPrevioClick() { PasoEvento(false); }

void TVP::BotonSiguienteEventoClick() { PasoEvento(true); }

// One step back or forward to the neighbouring transient, picture, profile or event of the page.
void TVP::PasoEvento(bool adelante) {
    TVen1* v = VentanaConRegistros();
    if (v == nullptr) return;
    switch (v->PaginaActiva()) {
        case kHojaTransitorios: {
            const std::optional<int> t = Vecino(*v, v->TransitorioActual,
                                                adelante ? TransitorioSiguiente : TransitorioAnterior, adelante,
                                                EsTransitorioEn);
            // With no neighbour, the buttons are refreshed so the step button can go grey. The
            // span and the current transient stay unchanged.
            if (!t) return ActualizaBotonesEventos();
            // Stepping back also makes the transient the current event and moves the span to it.
            if (!adelante) {
                v->EventoActual = *t;
                v->Inicio = Registro(*v, *t).Tiempo;
                PonBarraRejilla(*v, *t);
            }
            MuestraTransitorio(*v, *t);
            break;
        }
        case kHojaBitmaps:
            // Stepping clamps to 0..size-1 and never wraps. With 3 pictures at index 2, a forward
            // step stays at 2.
            if (adelante && v->BitmapActual + 1 < static_cast<int>(v->Bitmaps.size())) ++v->BitmapActual;
            if (!adelante && v->BitmapActual > 0) --v->BitmapActual;
            break;
        case kHojaPerfiles: {
            const std::optional<int> p =
                Vecino(*v, v->PerfilActual, adelante ? PerfilRMSSiguiente : PerfilRMSAnterior, adelante, EsPerfilEn);
            // A missing neighbour only refreshes the buttons; PerfilActual keeps its value.
            if (!p) return ActualizaBotonesEventos();
            v->PerfilActual = *p;
            RedibujaPerfiles(*v);
            break;
        }
        default: {
            const std::optional<int> e =
                Vecino(*v, v->EventoActual, adelante ? EventoSiguiente : EventoAnterior, adelante, EsEventoEn);
            // A missing neighbour only refreshes the buttons; EventoActual and the span keep their
            // values.
            if (!e) return ActualizaBotonesEventos();
            v->EventoActual = *e;
            v->Inicio = Registro(*v, *e).Tiempo;
            PonBarraRejilla(*v, *e);
            break;
        }
    }
    CierraPasoEvento(*v);
}

void TVP::BotonUltimoEventoClick() {
    TVen1* v = VentanaConRegistros();
    if (v == nullptr) return;
    switch (v->PaginaActiva()) {
        case kHojaTransitorios: {
            const std::optional<TDateTime> dia = FechaSelector(SelectorDiaFin);
            int t = v->UltimoTransitorio;
            if (!EsTransitorioEn(*v, t) || !dia) return;
            // When UltimoTransitorio falls on the To day, it becomes the current event, but Inicio
            // is not moved to it.
            if (DiaDe(*v, t) == *dia) {
                v->EventoActual = t;
                MuestraTransitorio(*v, t);
                PonBarraRejilla(*v, t);
                break;
            }
            // The last transient on the "To" day or earlier, if there is one.
            t = -1;
            // Scans backward from the last record and stops at the first transient on or before
            // the To day.
            for (int i = static_cast<int>(v->Registros.size()) - 1; i >= 0 && t < 0; --i) {
                if (EsTransitorioEn(*v, i) && DiaDe(*v, i) <= *dia) t = i;
            }
            if (t < 0) return ActualizaBotonesEventos();
            MuestraTransitorio(*v, t);
            v->Inicio = Registro(*v, t).Tiempo;
            PonBarraRejilla(*v, t);
            break;
        }
        case kHojaBitmaps:
            if (v->Bitmaps.empty()) return;
            // Jumps to the last picture; an empty list returned above.
            v->BitmapActual = static_cast<int>(v->Bitmaps.size()) - 1;
            break;
        case kHojaPerfiles:
            if (!EsPerfilEn(*v, v->UltimoPerfil)) return;
            v->PerfilActual = v->UltimoPerfil;
            RedibujaPerfiles(*v);
            break;
        default:
            // The other pages jump to UltimoEvento, which must be a record EsEvento accepts.
            if (!EsEventoEn(*v, v->UltimoEvento)) return;
            v->EventoActual = v->UltimoEvento;
            v->Inicio = Registro(*v, v->EventoActual).Tiempo;
            PonBarraRejilla(*v, v->EventoActual);
            break;
    }
    CierraPasoEvento(*v);
}

// ---- day selectors -------------------------------------------------------------------------------

void TVP::CierraCambioDia(TVen1& v) {
    // Shared ending of both day selectors. It repositions both bars, re-syncs the selectors and
    // zoom buttons except on the Transients page, then refreshes the event buttons.
    v.PosicionaBarraRejilla();
    v.PosicionaBarraDespl();
    if (v.PaginaActiva() != kHojaTransitorios) {
        v.SincronizaSelectoresDia();
        v.ActualizaBotonesZoom();
    }
    ActualizaBotonesEventos();
    v.AseguraPaginaActiva();
}

void TVP::SelectorDiaInicChange() {
    TVen1* v = VentanaDatosActiva();
    const std::optional<TDateTime> dia = FechaSelector(SelectorDiaInic);
    if (v == nullptr || v->Registros.empty() || !dia) return;
    const int n = static_cast<int>(v->Registros.size());
    // The span starts at the first record from the chosen day on, skipping records of class 'B'.
    // When there is none, the span is kept as it was.
    int primero = PrimerIndiceDesde({v->Registros, v->ListaOrdenada}, *dia);
    while (primero >= 0 && primero < n && Registro(*v, primero).Clase == 'B') ++primero;
    if (primero >= 0 && primero < n) {
        v->Inicio = Registro(*v, primero).Tiempo;
        // Example: with Fin on Monday 20:00, choosing Tuesday moves Inicio to Tuesday 08:00, past
        // Fin. Fin then becomes the last record of Tuesday, and Intervalo is taken from the new
        // ends.
        if (v->Inicio >= v->Fin) v->Fin = UltimoRegistroDia(v, DayOf(v->Inicio));
        v->Intervalo = v->Fin - v->Inicio;
    }
    if (v->PaginaActiva() == kHojaTransitorios) {
        int i = PrimerIndiceDesde({v->Registros, v->ListaOrdenada}, DayOf(v->Inicio));
        // Moves the current transient forward only when it lies before the new start day. It then
        // takes the first transient met before the day of the span's end, or -1 when there is
        // none.
        if (i >= 0 && v->TransitorioActual < i) {
            // Forward to the first transient before the day of the span's end, within the list.
            while (i < n && !EsTransitorioEn(*v, i) && DiaDe(*v, i) < DayOf(v->Fin)) ++i;
            if (EsTransitorioEn(*v, i)) MuestraTransitorio(*v, i);
            else v->TransitorioActual = -1;
        }
    }
    CierraCambioDia(*v);
}

void TVP::SelectorDiaFinChange() {
    TVen1* v = VentanaDatosActiva();
    const std::optional<TDateTime> dia = FechaSelector(SelectorDiaFin);
    if (v == nullptr || v->Registros.empty() || !dia) return;
    const int n = static_cast<int>(v->Registros.size());
    // The span ends at the latest record of the chosen day that is not of class 'B'. When the day
    // has no such record, the span stays as it was.
    for (int i = n - 1; i >= 0; --i) {
        if (DiaDe(*v, i) != *dia || Registro(*v, i).Clase == 'B') continue;
        v->Fin = Registro(*v, i).Tiempo;
        // When the new end falls at or before Inicio, Inicio moves to the first record of that
        // end's day.
        if (v->Inicio >= v->Fin) v->Inicio = PrimerRegistroDia(v, DayOf(v->Fin));
        v->Intervalo = v->Fin - v->Inicio;
        break;
    }
    if (v->PaginaActiva() == kHojaTransitorios) {
        int i = n - 1;
        while (i >= 0 && DiaDe(*v, i) > DayOf(v->Fin)) --i;
        // Moves the current transient back only when it lies after that record. The backward
        // search stops at index 0 and gives -1 when it meets no transient.
        if (i >= 0 && i < v->TransitorioActual) {
            // Back to the last transient after the day of the span's start.
            while (i > 0 && !EsTransitorioEn(*v, i) && DiaDe(*v, i) > DayOf(v->Inicio)) --i;
            if (EsTransitorioEn(*v, i)) MuestraTransitorio(*v, i);
            else v->TransitorioActual = -1;
        }
    }
    CierraCambioDia(*v);
}

// ---- zoom ----------------------------------------------------------------------------------------

void TVP::HabilitaZoom(bool mas, bool menos) {
    // Zoom Out and both Restore zoom items share one state, because zooming out is possible
    // exactly when the span is narrower than the full range.
    BotonZoomMas->setEnabled(mas);
    for (QAction* a : {ToolsZoomIn, ZoomIn2}) a->setEnabled(mas);
    BotonZoomMenos->setEnabled(menos);
    for (QAction* a : {ToolsZoomOut, ZoomOut2, ToolsRestoreZoom, RestoreZoom2}) a->setEnabled(menos);
}

void TVP::CierraZoom(TVen1& v) {
    v.PosicionaBarraDespl();
    v.SincronizaSelectoresDia();
    v.AseguraPaginaActiva();
}

// Only the Transients and Waveform pages zoom their own chart, found by object name. Any other
// page, or a missing chart, gives null.
plot::Chart* TVP::GraficoZoomPropio(TVen1& v) {
    switch (v.PaginaActiva()) {
        case kHojaTransitorios: return v.findChild<plot::Chart*>(QStringLiteral("GrTrans"));
        case kHojaWaveform: return v.findChild<plot::Chart*>(QStringLiteral("GrWaveform"));
        default: return nullptr;
    }
}

// Undoes the chart's own zoom and switches off the restore items and the Zoom Out button, leaving
// the span unchanged.
void TVP::DeshaceZoomPropio(TVen1& v) {
    if (plot::Chart* grafico = GraficoZoomPropio(v)) grafico->undoZoom();
    for (QAction* a : {RestoreZoom3, ToolsRestoreZoom}) a->setEnabled(false);
    BotonZoomMenos->setEnabled(false);
    v.ZoomTransitorio = false;
}

void TVP::BotonZoomMasClick() {
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr || v->Registros.empty()) return;
    // The new span comes from IntervaloZoomMas and keeps Inicio. Zoom In switches off once the
    // span is a minute or less, or when IntervaloZoomMas returns it unchanged.
    const TDateTime nuevo = IntervaloZoomMas(v->Intervalo);
    const bool cambia = nuevo != v->Intervalo;
    v->Intervalo = nuevo;
    v->Fin = v->Inicio + v->Intervalo;
    v->ZoomMenosPosible = true;
    if (MinutosZoom(v->Intervalo) <= 1 || !cambia) v->ZoomMasPosible = false;
    HabilitaZoom(v->ZoomMasPosible, true);
    CierraZoom(*v);
}

void TVP::BotonZoomMenosClick() {
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return;
    const int pagina = v->PaginaActiva();
    // On the Transients and Waveform pages, Zoom Out undoes the chart's own zoom instead of
    // widening the span.
    if (pagina == kHojaTransitorios || pagina == kHojaWaveform) return DeshaceZoomPropio(*v);
    if (v->Registros.empty()) return;
    v->Intervalo = IntervaloZoomMenos(v->Intervalo);
    v->Fin = v->Inicio + v->Intervalo;
    const auto [primera, ultima] = ExtremosMedidas(*v);
    // Example: when the widened span ends past the last measurement, it is moved back to end
    // there. If its start then reaches the first measurement, it covers the whole range and Zoom
    // Out switches off.
    if (v->Fin > ultima) {
        v->Fin = ultima;
        v->Inicio = v->Fin - v->Intervalo;
        if (v->Inicio <= primera) {
            v->Inicio = primera;
            v->Intervalo = v->Fin - v->Inicio;
            v->ZoomMenosPosible = false;
        }
    }
    v->ZoomMasPosible = true;
    HabilitaZoom(true, v->ZoomMenosPosible);
    CierraZoom(*v);
}

void TVP::RestoreZoom1Click() {
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return;
    const int pagina = v->PaginaActiva();
    if (pagina == kHojaTransitorios || pagina == kHojaWaveform) return RestoreZoomTransient();
    if (v->Registros.empty()) return;
    // Restore makes the span cover every measurement, so only Zoom In remains possible.
    std::tie(v->Inicio, v->Fin) = ExtremosMedidas(*v);
    v->Intervalo = v->Fin - v->Inicio;
    v->ZoomMasPosible = true;
    v->ZoomMenosPosible = false;
    HabilitaZoom(true, false);
    CierraZoom(*v);
}

void TVP::RestoreZoomTransient() {
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return;
    DeshaceZoomPropio(*v);
    // Sets the active page's first-click flag again after undoing the chart zoom.
    MarcaPaginaActiva();
}

void TVP::ZoomIn2Click() {
    // Clicking the tool button does nothing while the button is disabled, so the popup item
    // follows the same rules as the tool bar.
    BotonZoomMas->click();
    MarcaPaginaActiva();
}

void TVP::ZoomOut2Click() {
    BotonZoomMenos->click();
    MarcaPaginaActiva();
}

void TVP::RestoreZoom2Click() {
    // Goes through ToolsRestoreZoom only while it is enabled, so the popup item obeys the tool
    // bar's state.
    if (ToolsRestoreZoom->isEnabled()) ToolsRestoreZoom->trigger();
    MarcaPaginaActiva();
}

void TVP::ConectaComandosEventos() {
    // Each tool button and its Tools item are joined to the handler at the same position in
    // manejadores. Both arrays must keep the same order and length.
    const std::pair<QToolButton*, QAction*> pares[] = {{BotonPrimerEvento, ToolsFirstEvent},
                                                       {BotonEventoPrevio, ToolsPreviousEvent},
                                                       {BotonSiguienteEvento, ToolsNextEvent},
                                                       {BotonUltimoEvento, ToolsLastEvent},
                                                       {BotonZoomMas, ToolsZoomIn},
                                                       {BotonZoomMenos, ToolsZoomOut}};
    void (TVP::*const manejadores[])() = {&TVP::BotonPrimerEventoClick, &TVP::BotonEventoPrevioClick,
                                          &TVP::BotonSiguienteEventoClick, &TVP::BotonUltimoEventoClick,
                                          &TVP::BotonZoomMasClick, &TVP::BotonZoomMenosClick};
    for (std::size_t i = 0; i < std::size(pares); ++i) {
        connect(pares[i].first, &QToolButton::clicked, this, manejadores[i]);
        connect(pares[i].second, &QAction::triggered, this, manejadores[i]);
    }
    connect(ToolsRestoreZoom, &QAction::triggered, this, &TVP::RestoreZoom1Click);
    connect(ZoomIn2, &QAction::triggered, this, &TVP::ZoomIn2Click);
    connect(ZoomOut2, &QAction::triggered, this, &TVP::ZoomOut2Click);
    connect(RestoreZoom2, &QAction::triggered, this, &TVP::RestoreZoom2Click);
    connect(RestoreZoom3, &QAction::triggered, this, &TVP::RestoreZoomTransient);
    // A user's choice only: setting the index from code changes nothing.
    connect(SelectorDiaInic, &QComboBox::activated, this, &TVP::SelectorDiaInicChange);
    connect(SelectorDiaFin, &QComboBox::activated, this, &TVP::SelectorDiaFinChange);
}
