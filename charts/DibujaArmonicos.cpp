/*
 * Draws the harmonic charts of one channel in one of three views: the orders as a histogram, the
 * orders' values against time, or the orders' phase angles against time. DibujaArmonicos reads the
 * check boxes into plain Caja states, lets the power rules or the V/A rules pick the view and
 * adjust the boxes, writes them back to the widgets and calls the matching drawing routine. Each
 * routine clears the chart, settles which boxes are ticked and adds a series per ticked entry. The
 * two time views then walk the records from where the window's lines start and stop after the
 * first record at or after `hasta`. The vertical axes are scaled last, once the points are in.
 */
#include "DibujaArmonicos.h"

#include <QAbstractButton>

#include <algorithm>
#include <cmath>

#include "AjusteEjes.h"
#include "GraficosPanel.h"
#include "LeyendaGraficos.h"
#include "QtColor.h"
#include "Translation.h"
#include "VistaTemporal.h"

namespace lumetra::charts {

using plot::Chart;
using plot::ChartSeries;

namespace {

constexpr int kPaginaArmonicos = 6;
constexpr int kPaginaArmonicosW = 16;

// Each box with its entry in the plain state.
template <class F>
void ParaCadaCaja(const ControlesArmonicos& c, CajasArmonicos& cajas, F&& f) {
    // The widgets and their Caja entries are paired in one place, so LeeCajas and EscribeCajas
    // visit the same boxes in the same order; `f` may receive a null widget.
    f(c.Histograma, cajas.Histograma);
    f(c.Tiempo, cajas.Tiempo);
    f(c.Fase, cajas.Fase);
    f(c.KFactor, cajas.KFactor);
    f(c.Distorsion, cajas.Distorsion);
    for (int h = 0; h < kCajasOrden; ++h) f(c.Ordenes[static_cast<std::size_t>(h)], cajas.Ordenes[static_cast<std::size_t>(h)]);
    f(c.Resto, cajas.Resto);
    f(c.InterArmonicos, cajas.InterArmonicos);
}

// Any nonzero counter counts, so a single spectrum, distortion or K-factor record of the right
// family is enough for the time view.
bool HayRegistrosTiempo(const ContadoresRegistros& c, bool potencia) {
    if (potencia) return c.NumEspectroW || c.NumDistorsionW || c.NumKFactorW;
    return c.NumEspectroV || c.NumEspectroA || c.NumDistorsionV || c.NumDistorsionA || c.NumInterEspectro ||
           c.NumKFactorA || c.NumEspectroFV || c.NumEspectroFA;
}

// For voltage and current the two counters are summed, so records of either magnitude make the THD
// box usable.
bool HayDistorsion(const ContadoresRegistros& c, bool potencia) {
    return potencia ? c.NumDistorsionW != 0 : c.NumDistorsionV + c.NumDistorsionA != 0;
}

bool HayKFactor(const ContadoresRegistros& c, bool potencia) {
    return potencia ? c.NumKFactorW != 0 : c.NumKFactorA != 0;
}

// The boxes after the default tick rule, written back to the widgets; the table keeps the states
// read before the rule.
TablaOrdenes MarcaPorDefecto(const VentanaGraficos& v, EntornoArmonicos& e, int n) {
    CajasArmonicos cajas = LeeCajas(e.controles);
    const TablaOrdenes tabla = LeeTablaOrdenes(cajas, n);
    // The counters tell the rule whether THD and K-factor records exist for this family, by power
    // counters or by V and A counters.
    AplicaMarcaPorDefecto(cajas, tabla, HayDistorsion(v.contadores, e.potencia), HayKFactor(v.contadores, e.potencia));
    // Written back so the widgets show the boxes as the rule left them.
    EscribeCajas(cajas, e.controles);
    return tabla;
}

QString TituloIzquierdo(const VentanaGraficos& v, const EntornoArmonicos& e, int indice) {
    // Only voltage channels (below 4) take delta phase names; channels from 4 on are currents, and
    // every channel reads W under power.
    const QString fase = NombreFase(v.textos, v.cfg, indice, indice < 4 && EsConexionDelta(v.cfg));
    const QString unidad = e.potencia ? QStringLiteral(" (W)") : indice < 4 ? QStringLiteral(" (V)") : QStringLiteral(" (A)");
    return e.textos.CadenaPorcentaje + fase + unidad;
}

QString TituloFase(const VentanaGraficos& v, const EntornoArmonicos& e, int indice) {
    const QString fase = NombreFase(v.textos, v.cfg, indice, indice < 4 && EsConexionDelta(v.cfg));
    // Power angles get no magnitude suffix; every title ends with the degree sign.
    const QString magnitud = e.potencia ? QString() : indice < 4 ? QStringLiteral(" - V") : QStringLiteral(" - A");
    return fase + magnitud + QStringLiteral(" (\u00ba)");
}

// A missing widget counts as unticked, so its line or bar is simply left out.
bool Marcada(const QAbstractButton* caja) { return caja != nullptr && caja->isChecked(); }

// A stair line against time.
ChartSeries* LineaTiempo(Chart& chart, const QString& titulo, TColor color, int ancho) {
    // Stairs keep each recorded value until the next record instead of sloping between them.
    ChartSeries* s = chart.addSeries(plot::SeriesKind::Line);
    s->setTitle(titulo);
    s->setColor(QColorDe(color));
    s->setPenWidth(ancho);
    s->setStairs(true);
    s->setXIsDateTime(true);
    return s;
}

// The point series without points that lets the axis scaling run on a chart whose lines are empty.
void AnyadeSerieVacia(Chart& chart) {
    // Hidden from the legend so it adds nothing visible to the chart.
    ChartSeries* s = chart.addSeries(plot::SeriesKind::Point);
    s->setShowInLegend(false);
    s->setXIsDateTime(true);
}

void PreparaGraficoTiempo(const VentanaGraficos& v, const EntornoArmonicos& e, Chart& chart, bool leyenda) {
    BorraSeries(chart);
    PreparaLeyendaGrafico(chart, leyenda, v.verLeyenda);
    // This only switches the cursor tool on; when verCursores is off the tool keeps whatever state
    // it had.
    if (e.verCursores) chart.cursorTool().setActive(true);
    // The histogram view sets a title and text labels on the bottom axis, so the time views reset
    // both.
    plot::AxisStyle& abajo = chart.bottomAxis().editStyle();
    abajo.title.clear();
    abajo.labelStyle = plot::LabelStyle::Value;
}

void AjustaEjesArmonicos(const EntornoArmonicos& e, Chart& chart, int indice) {
    // Only automatic axes are passed on as requested, so an axis the panel scales by hand is left
    // untouched; with no panel both are automatic.
    const bool manualDer = e.panel != nullptr && e.panel->ManualDer[indice];
    const bool manualIzq = e.panel != nullptr && e.panel->ManualIzq[indice];
    AjustaEjes(chart, !manualDer, !manualIzq, kMaximoAutomatico, kMinimoAutomatico, e.panel, indice);
}

// The index of the first record at or after `desde` whose kind is one of `clases`; -1 when none.
int PrimeroDesde(const ListaTemporal& l, TDateTime desde, std::string_view clases) {
    // From the first record at or after `desde` the scan looks for a record of one of the kinds,
    // up to the end of the list.
    const int inicio = PrimerIndiceDesde(l, desde);
    if (inicio < 0) return -1;
    for (std::size_t i = static_cast<std::size_t>(inicio); i < l.registros.size(); ++i) {
        const BaseEvent& r = *l.registros[i];
        if (clases.find(r.Clase) != std::string_view::npos && r.Tiempo >= desde) return static_cast<int>(i);
    }
    return -1;
}

// The index of the last record of `clases` before the first record at or after `desde`; -1 when none.
int UltimoAntes(const ListaTemporal& l, TDateTime desde, std::string_view clases) {
    const int primero = PrimerIndiceDesde(l, desde);
    // `antes` is the list's size when no record reaches `desde`, so the search then covers the
    // whole list.
    const std::size_t antes = primero < 0 ? l.registros.size() : static_cast<std::size_t>(primero);
    if (!l.ordenada) {
        for (std::size_t i = antes; i-- > 0;) {
            if (clases.find(l.registros[i]->Clase) != std::string_view::npos) return static_cast<int>(i);
        }
        return -1;
    }
    // On a sorted list each kind's positions come from the index; the position just below `antes`
    // is that kind's last one before it, and the largest over all kinds wins. Example: antes 10,
    // positions of 'A' {2, 7, 12} give 7, positions of 'H' {9} give 9, so the result is 9.
    int ultimo = -1;
    for (char clase : clases) {
        const auto p = l.Indice().Posiciones(clase);
        const auto it = std::lower_bound(p.begin(), p.end(), antes);
        if (it != p.begin()) ultimo = std::max(ultimo, static_cast<int>(*(it - 1)));
    }
    return ultimo;
}

// Where the lines of a window start: at the records in force at `desde` (the first record of the
// last time stamp before it) unless a record of `clases` stands at `desde` itself, so that each
// line runs from the window's left edge; otherwise at the first record at or after `desde`.
int PrimeroDeClases(const ListaTemporal& l, TDateTime desde, std::string_view clases) {
    const int primero = PrimeroDesde(l, desde, clases);
    // A record exactly at `desde` already starts every line at the left edge, so no earlier record
    // is needed.
    if (primero >= 0 && l.registros[static_cast<std::size_t>(primero)]->Tiempo == desde) return primero;
    int enVigor = UltimoAntes(l, desde, clases);
    if (enVigor < 0) return primero;
    const TDateTime t = l.registros[static_cast<std::size_t>(enVigor)]->Tiempo;
    while (enVigor > 0 && l.registros[static_cast<std::size_t>(enVigor - 1)]->Tiempo == t) --enVigor;
    return enVigor;
}

// The record as a T, or null: the kind code ties the class, which spares a dynamic_cast per record.
template <class T>
const T* ComoClase(const BaseEvent& r) {
    // Relies on EsDeClase matching each kind code to its class, which is what makes the
    // static_cast valid.
    return EsDeClase<T>(r.Clase) ? static_cast<const T*>(&r) : nullptr;
}

double Medio(const BaseEvent& r, int canal) {
    const auto* m = ComoClase<Medida>(r);
    // Records that are not measures give NaN, which AnyadePunto then drops.
    return m != nullptr ? m->Medio[static_cast<std::size_t>(canal)] : NAN;
}

void AnyadePunto(ChartSeries* s, double x, double y) {
    // A null series stands for an unticked line, and non-finite values leave a gap instead of a
    // point.
    if (s != nullptr && std::isfinite(y)) s->add(x, y);
}

// The lines of the ticked orders of one spectrum, from `primera` on; orders beyond the spectrum
// or beyond the ticked table get no point.
void PuntosEspectro(const std::vector<ChartSeries*>& lineas, std::size_t primera, const TablaOrdenes& tabla,
                    const std::vector<float>& valores, TDateTime t) {
    // The orders read are bounded by the spectrum's length, the order limit and the table's size,
    // whichever is smallest.
    const int n = std::min({static_cast<int>(valores.size()), kOrdenesArmonicos, tabla.n});
    std::size_t serie = primera;
    for (int h = 0; h < n && serie < lineas.size(); ++h) {
        // The series index moves only on ticked orders, so the j-th ticked order lands in
        // lineas[primera + j]. Example: orders 1 and 3 ticked with the THD line first (primera 1)
        // put order 1 in lineas[1] and order 3 in lineas[2].
        if (!tabla.marcada[static_cast<std::size_t>(h)]) continue;
        AnyadePunto(lineas[serie++], t, valores[static_cast<std::size_t>(h)]);
    }
}

// The records of kind `clase` that the walk from `inicio` visits; it ends with the first record
// at or after `hasta`.
std::size_t CuentaDeClase(const ListaRegistros& registros, std::size_t inicio, char clase, TDateTime hasta) {
    std::size_t n = 0;
    for (std::size_t i = inicio; i < registros.size(); ++i) {
        const BaseEvent& r = *registros[i];
        if (r.Clase == clase) ++n;
        // The record that reaches `hasta` is counted before the break, matching the walk, which
        // plots that record too.
        if (r.Tiempo >= hasta) break;
    }
    return n;
}

}  // namespace

CajasArmonicos LeeCajas(const ControlesArmonicos& c) {
    CajasArmonicos cajas;
    // Interharmonics start disabled, so the box stays disabled when its widget is absent; the
    // other boxes keep Caja's defaults.
    cajas.InterArmonicos.habilitada = false;
    ParaCadaCaja(c, cajas, [](const QAbstractButton* boton, Caja& caja) {
        if (boton == nullptr) return;
        caja.marcada = boton->isChecked();
        caja.habilitada = boton->isEnabled();
    });
    return cajas;
}

void EscribeCajas(const CajasArmonicos& cajas, ControlesArmonicos& c) {
    // A copy because ParaCadaCaja hands out mutable entries.
    CajasArmonicos copia = cajas;
    ParaCadaCaja(c, copia, [](QAbstractButton* boton, Caja& caja) {
        if (boton == nullptr) return;
        if (boton->isEnabled() != caja.habilitada) boton->setEnabled(caja.habilitada);
        // Only states that differ are written; auto-exclusive buttons keep the checked state their
        // group gives them.
        if (boton->isChecked() != caja.marcada && !boton->autoExclusive()) boton->setChecked(caja.marcada);
    });
}

VistaArmonicos DibujaArmonicos(const VentanaGraficos& v, EntornoArmonicos& e, Chart& chart, int indice,
                               TDateTime desde, TDateTime hasta, bool leyenda) {
    CajasArmonicos cajas = LeeCajas(e.controles);
    const VistaArmonicos vista =
        e.potencia ? AplicaReglasArmonicosW(cajas, v.contadores) : AplicaReglasArmonicos(cajas, v.contadores, v.cfg.Tipo);
    EscribeCajas(cajas, e.controles);
    switch (vista) {
        // The histogram is drawn with `herramienta` false, so it switches the cursor tool off.
        case VistaArmonicos::Histograma: DibujaArmonicosHistograma(v, e, chart, indice, desde, hasta, false); break;
        case VistaArmonicos::Tiempo: DibujaArmonicosTiempo(v, e, chart, indice, desde, hasta, leyenda); break;
        case VistaArmonicos::Fase: DibujaArmonicosFase(v, e, chart, indice, desde, hasta, leyenda); break;
    }
    return vista;
}

void DibujaArmonicosHistograma(const VentanaGraficos& v, EntornoArmonicos& e, Chart& chart, int indice,
                               TDateTime desde, TDateTime hasta, bool herramienta) {
    if (indice < 0 || indice >= kNumCanales || !e.conDatos[indice]) return;
    // Power spectra always use the full order count; voltage and current use the count that the
    // recording's type allows.
    const int n = e.potencia ? kOrdenesArmonicos : NumeroOrdenes(v.cfg.Tipo);
    BorraSeries(chart);
    chart.leftAxis().editStyle().title = TituloIzquierdo(v, e, indice);
    plot::AxisStyle& abajo = chart.bottomAxis().editStyle();
    abajo.title = e.textos.CadenaHarmonicOrder;
    abajo.increment = 0;
    chart.editLegend().visible = false;
    if (!herramienta) chart.cursorTool().setActive(false);
    MarcaPorDefecto(v, e, n);

    const ControlesArmonicos& c = e.controles;
    OpcionesHistograma o;
    o.canal = indice;
    o.potencia = e.potencia;
    // Interharmonics never apply to power, and for type '1' recordings without THD records the
    // distortion is worked out from the spectrum.
    o.interArmonicos = !e.potencia && Marcada(c.InterArmonicos);
    o.distorsionDeEspectro = !e.potencia && v.cfg.Tipo == '1' && !e.hayTHD;
    o.kFactor = Marcada(c.KFactor);
    o.distorsion = Marcada(c.Distorsion);
    o.resto = Marcada(c.Resto);
    for (int h = 0; h < kCajasOrden; ++h) o.ordenes[static_cast<std::size_t>(h)] = Marcada(c.Ordenes[static_cast<std::size_t>(h)]);
    o.etiquetaKFactor = (e.potencia ? e.textos.CadenaKFactorW : e.textos.CadenaKFactorA).toStdString();
    o.pila = e.conDatos;
    const std::vector<EntradaHistograma> entradas = CalculaHistograma(v.registros, desde, hasta, o);

    if (!entradas.empty()) {
        ChartSeries* barras = chart.addSeries(plot::SeriesKind::Bar);
        barras->setActive(v.series.VerMedia);
        barras->setBarWidthPercent(40);
        // Bars are blue for voltage channels and red for current channels.
        const QColor colorBarra = QColorDe(indice < 4 ? kAzul : kRojo);
        barras->setColor(colorBarra);
        const auto marcador = [&chart](plot::PointerStyle estilo, TColor color, bool activa) {
            ChartSeries* s = chart.addSeries(plot::SeriesKind::Point);
            s->setPointerStyle(estilo);
            s->setPointerBrush(QColorDe(color));
            s->setColor(QColorDe(color));
            s->setActive(activa);
            return s;
        };
        // Minimum and maximum markers are hidden rather than left out, and ExtremosDeEje still
        // counts inactive series, so the axis range does not change when they are toggled.
        ChartSeries* minimos = marcador(plot::PointerStyle::DownTriangle, kVerde, v.series.VerMinimo);
        ChartSeries* maximos = marcador(plot::PointerStyle::Triangle, kRojo, v.series.VerMaximo);
        // Text labels make the bottom axis show each entry's label instead of its x value.
        chart.bottomAxis().editStyle().labelStyle = plot::LabelStyle::Text;
        for (const EntradaHistograma& entrada : entradas) {
            const QString etiqueta = QString::fromStdString(entrada.etiqueta);
            barras->add(entrada.x, entrada.media, etiqueta, colorBarra);
            minimos->add(entrada.x, entrada.minimo, etiqueta, QColorDe(kVerde));
            maximos->add(entrada.x, entrada.maximo, etiqueta, QColorDe(kRojo));
        }
    }
    AjustaEjesArmonicos(e, chart, indice);
}

void DibujaArmonicosTiempo(const VentanaGraficos& v, EntornoArmonicos& e, Chart& chart, int indice,
                           TDateTime desde, TDateTime hasta, bool leyenda) {
    if (indice < 0 || indice >= kNumCanales || !HayRegistrosTiempo(v.contadores, e.potencia)) return;
    const int n = NumeroOrdenes(v.cfg.Tipo);
    PreparaGraficoTiempo(v, e, chart, leyenda);
    chart.leftAxis().editStyle().title = TituloIzquierdo(v, e, indice);
    const TablaOrdenes tabla = MarcaPorDefecto(v, e, n);

    const ControlesArmonicos& c = e.controles;
    const bool conDistorsion = Marcada(c.Distorsion);
    const bool conKFactor = Marcada(c.KFactor);
    const bool inter = !e.potencia && Marcada(c.InterArmonicos);
    std::vector<ChartSeries*> lineas;
    // The THD line is added first, so lineas.front() is THD and the order lines start at index 1.
    if (conDistorsion) lineas.push_back(LineaTiempo(chart, QStringLiteral("THD %"), kNegro, 2));
    for (int h = 0; h < tabla.n; ++h) {
        if (!tabla.marcada[static_cast<std::size_t>(h)]) continue;
        lineas.push_back(
            LineaTiempo(chart, Traduce("Order ") + QString::number(h), ColorOrdenArmonico(h), AnchoOrdenArmonico(h)));
    }
    // The K-factor line stays outside `lineas`, so the order indices do not count it.
    ChartSeries* kFactor =
        conKFactor ? LineaTiempo(chart, e.potencia ? e.textos.CadenaKFactorW : e.textos.CadenaKFactorA, kLima, 1)
                   : nullptr;
    ChartSeries* distorsion = conDistorsion ? lineas.front() : nullptr;
    const std::size_t primeraOrden = conDistorsion ? 1 : 0;

    const std::string_view clases = e.potencia ? "ah6" : "AHi4b";
    const char espectro = e.potencia ? 'a' : 'A';
    const char claseDistorsion = e.potencia ? 'h' : 'H';
    const char claseKFactor = e.potencia ? '6' : '4';
    const bool distorsionDeEspectro = !e.potencia && v.cfg.Tipo == '1' && !e.hayTHD;
    const int inicio = PrimeroDeClases(v.registros, desde, clases);
    // Voltage and current return before any axis set-up when no record is found; power still goes
    // on with empty lines so that its axes are scaled.
    if (inicio < 0 && !e.potencia) return;
    if (inicio >= 0) {
        // Room for every point at once: a long span gives the orders millions of points.
        const std::size_t espectros =
            CuentaDeClase(v.registros.registros, static_cast<std::size_t>(inicio), inter ? 'i' : espectro, hasta);
        for (ChartSeries* s : lineas) s->reserve(espectros);
    }
    // With no starting record (power only) the loop starts at the list's size and adds nothing.
    for (std::size_t i = inicio < 0 ? v.registros.registros.size() : static_cast<std::size_t>(inicio);
         i < v.registros.registros.size(); ++i) {
        const BaseEvent& r = *v.registros.registros[i];
        if (clases.find(r.Clase) == std::string_view::npos) continue;
        if (r.Clase == claseKFactor) {
            AnyadePunto(kFactor, r.Tiempo, Medio(r, indice));
        } else if (r.Clase == claseDistorsion) {
            AnyadePunto(distorsion, r.Tiempo, Medio(r, indice));
        } else if (const auto* s = ComoClase<Espectro>(r); s != nullptr && r.Clase != 'b') {
            const std::vector<float>& valores = s->Valores[static_cast<std::size_t>(indice)];
            // Spectrum records feed the orders only while interharmonics are unticked; when they
            // are ticked, only the 'i' records feed the lines.
            if (r.Clase == espectro && !inter) {
                if (distorsionDeEspectro && distorsion != nullptr) {
                    // The THD point is worked out from the spectrum's first orders, at most the
                    // order limit.
                    AnyadePunto(distorsion, r.Tiempo,
                                DistorsionDeEspectro(valores, std::min<int>(valores.size(), kOrdenesArmonicos)));
                }
                PuntosEspectro(lineas, primeraOrden, tabla, valores, r.Tiempo);
            } else if (r.Clase == 'i' && inter) {
                PuntosEspectro(lineas, 0, tabla, valores, r.Tiempo);
            }
        }
        // The break comes after the record is plotted, so the lines reach past `hasta` with the
        // value in force at the right edge.
        if (r.Tiempo >= hasta) break;
    }
    // Added after the lines so that the axis scaling still runs when every line is empty.
    AnyadeSerieVacia(chart);
    AjustaEjeTiempo(chart, desde, hasta);
    AjustaEjesArmonicos(e, chart, indice);
}

void DibujaArmonicosFase(const VentanaGraficos& v, EntornoArmonicos& e, Chart& chart, int indice, TDateTime desde,
                         TDateTime hasta, bool leyenda) {
    const ContadoresRegistros& c = v.contadores;
    const bool hayFases = e.potencia ? c.NumEspectroFW != 0 : c.NumEspectroFV + c.NumEspectroFA != 0;
    if (indice < 0 || indice >= kNumCanales || !hayFases) return;
    PreparaGraficoTiempo(v, e, chart, leyenda);
    chart.leftAxis().editStyle().title = TituloFase(v, e, indice);

    CajasArmonicos cajas = LeeCajas(e.controles);
    // The phase view has its own table and default rule, covering kOrdenesFase orders.
    const TablaOrdenes tabla = LeeTablaFases(cajas);
    AplicaMarcaPorDefectoFase(cajas, tabla);
    EscribeCajas(cajas, e.controles);

    std::vector<ChartSeries*> lineas;
    for (int k = 0; k < kOrdenesFase; ++k) {
        if (!tabla.marcada[static_cast<std::size_t>(k)]) continue;
        // Entry k stands for order k + 1, since the phase view has no order 0.
        const int orden = k + 1;
        lineas.push_back(LineaTiempo(chart, Traduce("Order ") + QString::number(orden), ColorOrdenFase(orden, e.potencia),
                                     AnchoOrdenFase(orden)));
    }
    const char clase = e.potencia ? 'c' : 'b';
    const int inicio = PrimeroDeClases(v.registros, desde, std::string_view(&clase, 1));
    // Without a record of the phase kind the chart keeps its empty lines and its axes are not
    // scaled.
    if (inicio < 0) return;
    // Voltage angles start with two values before order 1, the others with one.
    const int desplazamiento = !e.potencia && indice < 4 ? 2 : 1;
    for (std::size_t i = static_cast<std::size_t>(inicio); i < v.registros.registros.size(); ++i) {
        const BaseEvent& r = *v.registros.registros[i];
        const auto* s = r.Clase == clase ? ComoClase<Espectro>(r) : nullptr;
        if (s == nullptr) continue;
        const std::vector<float>& valores = s->Valores[static_cast<std::size_t>(indice)];
        const int n = std::min(static_cast<int>(valores.size()), kOrdenesFase);
        std::size_t serie = 0;
        for (int k = 0; k < n && serie < lineas.size(); ++k) {
            if (!tabla.marcada[static_cast<std::size_t>(k)]) continue;
            // Example: voltage channel, order 1 (k 0) reads element 2; a current or power channel
            // reads element 1.
            const std::size_t elemento = static_cast<std::size_t>(k + desplazamiento);
            if (elemento < valores.size()) AnyadePunto(lineas[serie], r.Tiempo, valores[elemento]);
            // The line index advances even when the element is missing, so each ticked order keeps
            // its own line.
            ++serie;
        }
        // As in the time view, the first record at or after `hasta` is plotted and then the walk
        // ends.
        if (r.Tiempo >= hasta) break;
    }
    AnyadeSerieVacia(chart);
    AjustaEjeTiempo(chart, desde, hasta);
    AjustaEjesArmonicos(e, chart, indice);
}

}  // namespace lumetra::charts
