// The data window's Frequency/Unbalance, Power, Flicker, Energy, Mains Signaling, Rapid Voltage
// Changes and Dips and Swells pages: their tool bars and controls, the handlers of the controls,
// and the drawing of each page's charts.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

#include "BarraHoja.h"
#include "DibujaDips.h"
#include "DibujaVRT.h"
#include "QtColor.h"
#include "Translation.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

// Seconds per day. The aggregation edits' seconds are divided by it before they are compared with
// Configuracion.PeriodoIntegracion, which the comparison reads as days. For example, 0 m 25 s
// gives 25 / 86400 ≈ 0.000289.
constexpr double kSegundosDia = 86400.0;

// The box is parented to the bar, which makes Qt delete it with the bar; it is returned so the
// caller can keep it and connect it.
QCheckBox* CajaDeBarra(BarraHoja* barra, const char* nombre, const char* texto, bool marcada) {
    auto* caja = new QCheckBox(texto, barra);
    caja->setObjectName(nombre);
    caja->setChecked(marcada);
    barra->Anyade(caja);
    return caja;
}

// An edit and the unit after it; the unit's caption is translated in the context `contexto`.
QLineEdit* Edicion(BarraHoja* barra, const char* nombre, const char* texto, const char* etiqueta, const char* contexto) {
    auto* edit = new QLineEdit(texto, barra);
    edit->setObjectName(nombre);
    // Fixed at 32 pixels wide; only the edit is returned, and the unit label lives on as a child
    // of the bar.
    edit->setFixedWidth(32);
    barra->Anyade(edit);
    auto* unidad = new QLabel(etiqueta, barra);
    SetTranslationContext(unidad, contexto);
    barra->Anyade(unidad);
    return edit;
}

void LlenaHoja(QWidget* hoja, QWidget* grafico) {
    // A zero-margin layout installed on the sheet makes the chart fill it; the sheet owns the
    // layout.
    auto* capa = new QVBoxLayout(hoja);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(grafico);
}

// A whole number typed into an edit; 0 when the text is not one (a negative one counts as 0).
int EnteroDe(const QLineEdit* edit) {
    bool ok = false;
    // For example, " 12 " gives 12; "", "1.5" or "abc" fail toInt and give 0; "-3" parses but
    // gives 0.
    const int n = edit->text().trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// The remembered left-axis scales of the Energy charts, shared by every window: one set for
// the view aggregated in intervals, one for the plain view.
struct EscalaEnergia {
    bool automatica = true;
    double maximo = 0;
    double minimo = 0;
};
// These live at namespace scope, so one set of four (one per Energy chart) persists for the
// program and is shared by every window. Each starts automatic.
std::array<EscalaEnergia, 4> escalasAgregadas, escalasSimples;

}  // namespace

// Unlike the export copy, this dereferences every label, so all of them must exist when it is
// called.
void AnyadeTextosMedidas(const TVP& vp, TextosGraficos& t) {
    t.CadenaFrecuencia = vp.CadenaFrecuencia->text();
    t.CadenaDesequilibrio = vp.CadenaDesequilibrio->text();
    t.CadenaVn = vp.CadenaVn->text();
    t.CadenaAn = vp.CadenaAn->text();
    t.CadenaVpos = vp.CadenaVpos->text();
    t.CadenaVneg = vp.CadenaVneg->text();
    t.CadenaVzero = vp.CadenaVzero->text();
    t.CadenaApos = vp.CadenaApos->text();
    t.CadenaAneg = vp.CadenaAneg->text();
    t.CadenaAzero = vp.CadenaAzero->text();
    t.CadenaPst = vp.CadenaPst->text();
    t.CadenaPlt = vp.CadenaPlt->text();
    t.CadenaPst1min = vp.CadenaPst1min->text();
    t.CadenaMainsS1V3s = vp.CadenaMainsS1V3s->text();
    t.CadenaMainsS2V3s = vp.CadenaMainsS2V3s->text();
    t.CadenaMainsS1 = vp.CadenaMainsS1->text();
    t.CadenaMainsS2 = vp.CadenaMainsS2->text();
}

// ---- the pages' controls -------------------------------------------------------------------------

void TVen1::CreaPaginasMedidas() {
    // Each tool bar is a child of the sheet it serves. The checked flags passed below are the
    // charts' initial selections.
    ToolBar6 = new BarraHoja(HojaFrecuencia, "ToolBar6");
    CheckFrecuencia = CajaDeBarra(ToolBar6, "CheckFrecuencia", "Frequency", true);
    CheckDesequilibrio = CajaDeBarra(ToolBar6, "CheckDesequilibrio", "Unbalance V neg %", true);
    CheckDesequilibrioAneg = CajaDeBarra(ToolBar6, "CheckDesequilibrioAneg", "Unbalance A neg %", false);
    ToolBar6->Separa();
    CheckUnbVpos = CajaDeBarra(ToolBar6, "CheckUnbVpos", "Unbalance V pos", true);
    CheckUnbVneg = CajaDeBarra(ToolBar6, "CheckUnbVneg", "Unbalance V neg", false);
    CheckUnbVzero = CajaDeBarra(ToolBar6, "CheckUnbVzero", "Unbalance V zero", false);
    CheckUnbApos = CajaDeBarra(ToolBar6, "CheckUnbApos", "Unbalance A pos", true);
    CheckUnbAneg = CajaDeBarra(ToolBar6, "CheckUnbAneg", "Unbalance A neg", false);
    CheckUnbAzero = CajaDeBarra(ToolBar6, "CheckUnbAzero", "Unbalance A zero", false);
    // The frequency and the two percent-unbalance boxes drive chart 0 of the Frequency panel; the
    // six sequence boxes drive chart 1.
    for (QCheckBox* c : {CheckFrecuencia, CheckDesequilibrio, CheckDesequilibrioAneg})
        connect(c, &QAbstractButton::clicked, this, &TVen1::CheckFrecDeseqClick);
    for (QCheckBox* c : {CheckUnbVpos, CheckUnbVneg, CheckUnbVzero, CheckUnbApos, CheckUnbAneg, CheckUnbAzero})
        connect(c, &QAbstractButton::clicked, this, &TVen1::CheckDeseqAVClick);

    ToolBar2 = new BarraHoja(HojaPotencia, "ToolBar2");
    CheckPActiva = CajaDeBarra(ToolBar2, "CheckPActiva", "Active Power", true);
    CheckPReactiva = CajaDeBarra(ToolBar2, "CheckPReactiva", "Reactive Power", true);
    CheckPAparente = CajaDeBarra(ToolBar2, "CheckPAparente", "Apparent Power", false);
    CheckDPower = CajaDeBarra(ToolBar2, "CheckDPower", "Distortion Power", false);
    CheckFactorPotencia = CajaDeBarra(ToolBar2, "CheckFactorPotencia", "Power Factor", false);
    CheckDFactorPotencia = CajaDeBarra(ToolBar2, "CheckDFactorPotencia", "DPF", false);
    CheckCosenoPhi = CajaDeBarra(ToolBar2, "CheckCosenoPhi", "Cos Phi", false);
    // All power boxes share one handler, which redraws all four power charts.
    for (QCheckBox* c : {CheckPActiva, CheckPReactiva, CheckPAparente, CheckDPower, CheckFactorPotencia,
                         CheckDFactorPotencia, CheckCosenoPhi})
        connect(c, &QAbstractButton::clicked, this, &TVen1::CheckPActivaClick);

    ToolBar4 = new BarraHoja(HojaFlicker, "ToolBar4");
    CheckPst = CajaDeBarra(ToolBar4, "CheckPst", "Pst", false);
    CheckPlt = CajaDeBarra(ToolBar4, "CheckPlt", "Plt", false);
    CheckPst1min = CajaDeBarra(ToolBar4, "CheckPst1min", "Pst1min", false);
    CheckPF5 = CajaDeBarra(ToolBar4, "CheckPF5", "PF5", false);
    for (QCheckBox* c : {CheckPst, CheckPlt, CheckPst1min, CheckPF5})
        connect(c, &QAbstractButton::clicked, this, &TVen1::CheckPstClick);

    ToolBar5 = new BarraHoja(HojaEnergia, "ToolBar5");
    CheckEActiva = CajaDeBarra(ToolBar5, "CheckEActiva", "Active Energy", true);
    CheckEReactiva = CajaDeBarra(ToolBar5, "CheckEReactiva", "Reactive Energy", true);
    // The local keeps the QCheckBox type for the connect below; ControlesPaginaEnergia reaches the
    // member through a cast.
    auto* aparente = CajaDeBarra(ToolBar5, "CheckEAparente", "Apparent Energy", true);
    CheckEAparente = aparente;
    ToolBar5->Separa();
    CheckAcum = CajaDeBarra(ToolBar5, "CheckAcum", "Aggregate in intervals", true);
    // Defaults are 0 minutes and 25 seconds. Each unit caption is translated in its own context.
    MinAgregarE = Edicion(ToolBar5, "MinAgregarE", "0", "m.", "minutes");
    SecAgregarE = Edicion(ToolBar5, "SecAgregarE", "25", "s.", "seconds");
    SpeedButton1 = new QToolButton(ToolBar5);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("Refresh");
    // Qt emits editingFinished when an edit loses focus. Since this button takes no focus,
    // clicking it does not end an edit and run its exit handler first.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);  // a click leaves the edits as they are
    ToolBar5->Anyade(SpeedButton1);
    connect(CheckEActiva, &QAbstractButton::clicked, this, &TVen1::CheckEActivaClick);
    connect(CheckEReactiva, &QAbstractButton::clicked, this, &TVen1::CheckEReactivaClick);
    connect(aparente, &QAbstractButton::clicked, this, &TVen1::CheckEAparenteClick);
    connect(CheckAcum, &QAbstractButton::clicked, this, &TVen1::CheckAcumClick);
    // These run on Return or on loss of focus, and check the new interval against the integration
    // period.
    connect(MinAgregarE, &QLineEdit::editingFinished, this, &TVen1::MinAgregarEExit);
    connect(SecAgregarE, &QLineEdit::editingFinished, this, &TVen1::SecAgregarEExit);
    connect(SpeedButton1, &QToolButton::clicked, this, &TVen1::SpeedButton1Click);

    ToolBar9 = new BarraHoja(HojaMainsSignaling, "ToolBar9");
    CheckMains1V = CajaDeBarra(ToolBar9, "CheckMains1V", "Mains Signaling 1V3s", true);
    CheckMains2V = CajaDeBarra(ToolBar9, "CheckMains2V", "Mains Signaling 2V3s", false);
    CheckMains1 = CajaDeBarra(ToolBar9, "CheckMains1", "Mains Signaling 1%", true);
    CheckMains2 = CajaDeBarra(ToolBar9, "CheckMains2", "Mains Signaling 2%", false);
    for (QCheckBox* c : {CheckMains1V, CheckMains2V, CheckMains1, CheckMains2})
        connect(c, &QAbstractButton::clicked, this, &TVen1::CheckMains1Click);

    // The duration boxes of the Dips page are hidden and disabled; the chart does not read them.
    ToolBar11 = new BarraHoja(Dips, "ToolBar11");
    // One colour swatch and one box per duration class. The swatch's background is the class
    // colour turned into a style-sheet colour name.
    for (int j = 0; j < kClasesDuracion; ++j) {
        auto* color = new QLabel(ToolBar11);
        color->setObjectName(QStringLiteral("ColorInt%1").arg(j));
        color->setFixedSize(10, 10);
        color->setStyleSheet(QStringLiteral("background: %1").arg(QColorDe(ColorDuracion(j)).name()));
        ToolBar11->Anyade(color);
        // Only the title "t < 100 ms" is shown without its inner space; every other title is shown
        // as TitulosDuracion gives it.
        const QString texto = TitulosDuracion()[j] == QStringLiteral("t < 100 ms") ? QStringLiteral("t < 100ms")
                                                                                   : TitulosDuracion()[j];
        auto* caja = new QCheckBox(texto, ToolBar11);
        caja->setObjectName(QStringLiteral("CheckIntervalo%1").arg(j));
        caja->setChecked(true);
        caja->setEnabled(false);
        ToolBar11->Anyade(caja);
        connect(caja, &QAbstractButton::clicked, this, &TVen1::IntervaloDipsClick);
        // Stored by class index, so CheckIntervalo and ColorInt need at least kClasesDuracion
        // slots.
        CheckIntervalo[static_cast<std::size_t>(j)] = caja;
        ColorInt[static_cast<std::size_t>(j)] = color;
    }
    ToolBar11->hide();
    // The two charts fill their sheets.
    GrDips = new plot::Chart(Dips);
    GrDips->setObjectName("GrDips");
    // A disabled chart receives no mouse or key input.
    GrDips->setEnabled(false);
    PreparaGraficoDips(*GrDips);
    LlenaHoja(Dips, GrDips);
    GraficoVRT = new plot::Chart(HojaVRT);
    GraficoVRT->setObjectName("GraficoVRT");
    GraficoVRT->editLegend().visible = false;
    LlenaHoja(HojaVRT, GraficoVRT);
}

void TVen1::PresentaPaginasMedidas() {
    // Slots 0, 1 and 2 of `sinDatos` match power factor, DPF and cos phi, the order of `factores`.
    // A box without data is unticked and disabled, and nothing here enables it again.
    const std::array<bool, 3> sinDatos = CajasFactorSinDatos(*this);
    QCheckBox* const factores[] = {CheckFactorPotencia, CheckDFactorPotencia, CheckCosenoPhi};
    for (std::size_t i = 0; i < sinDatos.size(); ++i) {
        if (!sinDatos[i]) continue;
        factores[i]->setChecked(false);
        factores[i]->setEnabled(false);
    }
    // The Energy edits are refilled from the integration period only while the Energy sheet is
    // shown.
    if (HojaVisible(kHojaEnergia)) {
        PonEdicionesEnergia();
    }
}

ControlesFrecuencia TVen1::ControlesPaginaFrecuencia() {
    return {CheckFrecuencia, CheckDesequilibrio, CheckDesequilibrioAneg, CheckUnbVpos, CheckUnbVneg,
            CheckUnbVzero,   CheckUnbApos,       CheckUnbAneg,           CheckUnbAzero};
}

ControlesEnergia TVen1::ControlesPaginaEnergia() {
    // Both axis-scale controls are null when there is no main window.
    return {CheckEActiva,
            CheckEReactiva,
            static_cast<QCheckBox*>(CheckEAparente),
            CheckAcum,
            MinAgregarE,
            SecAgregarE,
            vp_ != nullptr ? vp_->LeftAxisVerticalScale : nullptr,
            vp_ != nullptr ? vp_->RightAxisVerticalScale : nullptr};
}

ControlesPotencia TVen1::ControlesPaginaPotencia() {
    return {CheckPActiva,
            CheckPReactiva,
            CheckPAparente,
            CheckDPower,
            CheckFactorPotencia,
            CheckDFactorPotencia,
            CheckCosenoPhi,
            vp_ != nullptr ? vp_->LeftAxisVerticalScale : nullptr,
            vp_ != nullptr ? vp_->RightAxisVerticalScale : nullptr};
}

ControlesFlicker TVen1::ControlesPaginaFlicker() { return {CheckPst, CheckPlt, CheckPst1min, CheckPF5}; }

ControlesMains TVen1::ControlesPaginaMains() { return {CheckMains1V, CheckMains2V, CheckMains1, CheckMains2}; }

// ---- drawing -------------------------------------------------------------------------------------

namespace {

// Draws every chart of the panel that has data, the first shown one with the legend; with
// `alPintar` each chart is repainted at once. `sigue`, after each chart, may leave the rest.
void RedibujaPanel(GraficosPanel& panel, int graficos, const std::function<void(int, bool)>& dibuja,
                   bool alPintar = false, const std::function<bool()>& sigue = {}) {
    // The legend goes only to the first chart that has data and is visible. Hidden charts are
    // still drawn, without a legend. For example, with chart 0 hidden and charts 1 and 2 shown,
    // they get false, true and false.
    bool leyenda = true;
    for (int k = 0; k < graficos; ++k) {
        if (!panel.ConDatos[k] || panel.Graficos[k] == nullptr) continue;
        dibuja(k, leyenda && panel.Visible[k]);
        if (panel.Visible[k]) leyenda = false;
        if (alPintar) panel.Graficos[k]->repaint();
        // `sigue` is asked after every drawn chart, the last one included; false stops the loop at
        // once.
        if (sigue && !sigue()) return;
    }
}

}  // namespace

// Only the shown charts are drawn, so a page whose boxes the user all unticked stays empty. The
// boxes the drawing checked by default show their charts here, once, without drawing a chart a
// second time from within its own drawing.
void TVen1::DibujaFrecuencias() {
    // Runs in two passes. The first draws the charts already visible, and PasoDibujo may stop
    // between them. The second recomputes visibility from the boxes and the data and draws any
    // chart that just became visible. The sheet's layout is adjusted once, only if some flag
    // changed.
    GraficosPanel& panel = Panel(kPanelFrecuencia);
    const VentanaGraficos v = ContextoGraficos();
    ControlesFrecuencia controles = ControlesPaginaFrecuencia();
    const auto dibuja = [&](int cual) {
        // Charts without data or without a chart object are skipped.
        if (panel.ConDatos[cual] && panel.Graficos[cual] != nullptr)
            DibujaFrecuencia(v, controles, panel, *panel.Graficos[cual], cual, Inicio, Fin);
    };
    // Records which charts the first pass drew, so a chart shown by the second pass is not drawn
    // twice.
    bool dibujado[2] = {};
    for (int cual = 0; cual < 2; ++cual) {
        dibujado[cual] = panel.Visible[cual];
        if (dibujado[cual]) dibuja(cual);
        if (!PasoDibujo()) return;
    }
    const bool visibles[2] = {FrecuenciaConDatos(*this, controles), SecuenciasConDatos(*this, controles)};
    bool cambio = false;
    for (int cual = 0; cual < 2; ++cual) {
        // Charts without data keep their flag, and unchanged flags are left alone.
        if (!panel.ConDatos[cual] || panel.Visible[cual] == visibles[cual]) continue;
        panel.Visible[cual] = visibles[cual];
        // A chart that becomes hidden is only flagged, not redrawn.
        if (visibles[cual] && !dibujado[cual]) dibuja(cual);
        cambio = true;
    }
    if (cambio) AjustaPanelDeHoja(HojaFrecuencia);
}

void TVen1::DibujaPotencias() {
    const VentanaGraficos v = ContextoGraficos();
    ControlesPotencia controles = ControlesPaginaPotencia();
    GraficosPanel& panel = Panel(kPanelPotencia);
    const auto dibuja = [&](int k, bool leyenda) {
        DibujaPotencia(v, controles, panel, *panel.Graficos[k], k, Inicio, Fin, leyenda);
    };
    // Four charts. PasoDibujo decides after each chart whether to go on, and the charts are not
    // repainted at once.
    RedibujaPanel(panel, 4, dibuja, false, [this] { return PasoDibujo(); });
}

void TVen1::DibujaFlickers() {
    const VentanaGraficos v = ContextoGraficos();
    ControlesFlicker controles = ControlesPaginaFlicker();
    GraficosPanel& panel = Panel(kPanelFlicker);
    const auto dibuja = [&](int k, bool leyenda) {
        DibujaFlicker(v, controles, panel, *panel.Graficos[k], k, Inicio, Fin, leyenda);
    };
    RedibujaPanel(panel, 4, dibuja, false, [this] { return PasoDibujo(); });
}

void TVen1::DibujaEnergias() {
    const VentanaGraficos v = ContextoGraficos();
    ControlesEnergia controles = ControlesPaginaEnergia();
    GraficosPanel& panel = Panel(kPanelEnergia);
    // One line set serves all four charts of this redraw; each call gets its address.
    LineasEnergiaPagina lineas;
    const auto dibuja = [&](int k, bool leyenda) {
        DibujaEnergia(v, controles, panel, *panel.Graficos[k], k, Inicio, Fin, leyenda, &lineas);
    };
    RedibujaPanel(panel, 4, dibuja, false, [this] { return PasoDibujo(); });
}

void TVen1::DibujaMainsSignalings() {
    const VentanaGraficos v = ContextoGraficos();
    ControlesMains controles = ControlesPaginaMains();
    GraficosPanel& panel = Panel(kPanelMains);
    const auto dibuja = [&](int k, bool leyenda) {
        DibujaMainsSignaling(v, controles, panel, *panel.Graficos[k], k, Inicio, Fin, leyenda);
    };
    RedibujaPanel(panel, 4, dibuja, false, [this] { return PasoDibujo(); });
}

void TVen1::DibujaPaginaVRT() { DibujaVRT(ContextoGraficos(), *GraficoVRT, Inicio, Fin); }

void TVen1::DibujaPaginaDips() {
    // The zoom is set before drawing. DipsDibujados is set only once DibujaDips has returned.
    GrDips->editLook().zoom3D = DipsZoom;
    DibujaDips(ContextoGraficos(), EventosCanales, *GrDips, Inicio, Fin);
    DipsDibujados = true;
}

// ---- handlers ------------------------------------------------------------------------------------

void TVen1::CheckFrecDeseqClick() {
    GraficosPanel& panel = Panel(kPanelFrecuencia);
    ControlesFrecuencia controles = ControlesPaginaFrecuencia();
    // Chart 0 is shown only when FrecuenciaConDatos holds and the chart exists; a hidden chart is
    // not redrawn.
    const bool mostrar = FrecuenciaConDatos(*this, controles) && panel.Graficos[0] != nullptr;
    panel.Visible[0] = mostrar;
    if (mostrar) DibujaFrecuencia(ContextoGraficos(), controles, panel, *panel.Graficos[0], 0, Inicio, Fin);
    // The layout is adjusted unless the main window exists and its controls are not ready yet.
    if (vp_ == nullptr || vp_->ControlesListos)
        AjustaPanelDeHoja(HojaFrecuencia);
}

void TVen1::CheckDeseqAVClick() {
    GraficosPanel& panel = Panel(kPanelFrecuencia);
    ControlesFrecuencia controles = ControlesPaginaFrecuencia();
    const bool mostrar = SecuenciasConDatos(*this, controles) && panel.Graficos[1] != nullptr;
    panel.Visible[1] = mostrar;
    if (mostrar) DibujaFrecuencia(ContextoGraficos(), controles, panel, *panel.Graficos[1], 1, Inicio, Fin);
    if (vp_ == nullptr || vp_->ControlesListos)
        AjustaPanelDeHoja(HojaFrecuencia);
}

void TVen1::CheckPActivaClick() {
    // With no power quantity in the data at all, a click does nothing.
    if (NumPActiva + NumPReactiva + NumSPower + NumDPotencia + NumFactorPotencia + NumDFactorPotencia +
            NumCosenoPhi ==
        0)
        return;
    GraficosPanel& panel = Panel(kPanelPotencia);
    const VentanaGraficos v = ContextoGraficos();
    ControlesPotencia controles = ControlesPaginaPotencia();
    // The Total chart has nothing to show with only distortion power or cos phi ticked.
    const bool soloTotalVacio = !CheckPActiva->isChecked() && !CheckPReactiva->isChecked() &&
                                !CheckPAparente->isChecked() && !CheckFactorPotencia->isChecked() &&
                                !CheckDFactorPotencia->isChecked() &&
                                (CheckCosenoPhi->isChecked() || CheckDPower->isChecked());
    bool leyenda = true;
    for (int k = 0; k < 4; ++k) {
        if (!panel.ConDatos[k] || panel.Graficos[k] == nullptr) continue;
        // For the Total chart (index 3), channel box 4 and its view box are unticked and disabled,
        // and the chart is hidden. It is not drawn, and the legend stays free for no later chart.
        if (k == 3 && soloTotalVacio) {
            if (vp_ != nullptr) {
                vp_->CheckCanal[3]->setChecked(false);
                vp_->CheckCanal[3]->setEnabled(false);
                vp_->ViewChannel[3]->setChecked(false);
                vp_->ViewChannel[3]->setEnabled(false);
            }
            MuestraTotalPotencia(false);
            continue;
        }
        DibujaPotencia(v, controles, panel, *panel.Graficos[k], k, Inicio, Fin, leyenda && panel.Visible[k]);
        if (panel.Visible[k]) leyenda = false;
        // A click repaints each chart at once, not waiting for the event loop.
        panel.Graficos[k]->repaint();
        // If the Total chart was drawn but is hidden, for example after an earlier click hid it,
        // both channel boxes are enabled and ticked again and the chart is shown.
        if (k == 3 && !panel.Visible[3] && vp_ != nullptr) {
            vp_->CheckCanal[3]->setEnabled(true);
            vp_->CheckCanal[3]->setChecked(true);
            vp_->ViewChannel[3]->setEnabled(true);
            vp_->ViewChannel[3]->setChecked(true);
            MuestraTotalPotencia(true);
        }
    }
}

// What the channel box 4 does when set from code: the Total chart is shown or hidden (it was
// just drawn, or is not to be).
void TVen1::MuestraTotalPotencia(bool visible) {
    GraficosPanel& panel = Panel(kPanelPotencia);
    // No change means no re-layout.
    if (panel.Visible[3] == visible) return;
    panel.Visible[3] = visible;
    AjustaPanelDeHoja(HojaPotencia);
}

void TVen1::CheckPstClick() {
    // Clicks before the controls are ready, or with no flicker data, are ignored. This redraw
    // repaints each chart at once and cannot be stopped part way.
    if (vp_ != nullptr && !vp_->ControlesListos) return;
    if (NumPst + NumPlt + NumPst1min + NumPF5 == 0) return;
    const VentanaGraficos v = ContextoGraficos();
    ControlesFlicker controles = ControlesPaginaFlicker();
    GraficosPanel& panel = Panel(kPanelFlicker);
    RedibujaPanel(
        panel, 4,
        [&](int k, bool leyenda) { DibujaFlicker(v, controles, panel, *panel.Graficos[k], k, Inicio, Fin, leyenda); },
        true);
}

void TVen1::CheckEActivaClick() {
    // Each energy box redraws the page only when its own energy has data.
    if (NumEActiva != 0) DibujaEnergias();
}

void TVen1::CheckEReactivaClick() {
    if (NumEReactiva != 0) DibujaEnergias();
}

void TVen1::CheckEAparenteClick() {
    if (NumEAparente != 0) DibujaEnergias();
}

// The left-axis scale of each Energy chart is kept per view: leaving a view saves its scale,
// entering the other gives back the one saved for it.
void TVen1::CheckAcumClick() {
    if (NumEActiva + NumEReactiva + NumEAparente == 0) return;
    GraficosPanel& panel = Panel(kPanelEnergia);
    const bool agregada = CheckAcum->isChecked();
    // For example, ticking Aggregate makes `agregada` true: the plain view's scales are saved into
    // escalasSimples, and escalasAgregadas are restored.
    std::array<EscalaEnergia, 4>& deja = agregada ? escalasSimples : escalasAgregadas;
    const std::array<EscalaEnergia, 4>& toma = agregada ? escalasAgregadas : escalasSimples;
    for (std::size_t k = 0; k < 4; ++k) {
        plot::Chart* grafico = panel.Graficos[k];
        if (!panel.ConDatos[k] || grafico == nullptr) continue;
        EscalaEnergia& guardada = deja[k];
        guardada.automatica = !panel.ManualIzq[k];
        if (!guardada.automatica) {
            // Manual limits are truncated toward zero: 123.7 becomes 123 and -4.5 becomes -4. An
            // automatic scale keeps its old saved limits, marked automatic.
            guardada.maximo = std::trunc(grafico->leftAxis().maximum());
            guardada.minimo = std::trunc(grafico->leftAxis().minimum());
        }
        const EscalaEnergia& nueva = toma[k];
        // A restored automatic scale only clears the manual flag; the axis keeps its current range
        // until DibujaEnergias redraws.
        panel.ManualIzq[k] = !nueva.automatica;
        if (!nueva.automatica) {
            panel.MaxIzq[k] = nueva.maximo;
            panel.MinIzq[k] = nueva.minimo;
            grafico->leftAxis().setMinMax(nueva.minimo, nueva.maximo);
        }
    }
    DibujaEnergias();
}

void TVen1::PonEdicionesEnergia() {
    // Without the main window the decimal separator is ".". Minutes are written as a number,
    // seconds as the text EdicionesAgregacionEnergia returns.
    const EdicionesEnergia e = EdicionesAgregacionEnergia(Configuracion.PeriodoIntegracion,
                                                          vp_ != nullptr ? vp_->Formatos.decimalSeparator : ".");
    MinAgregarE->setText(QString::number(e.minutos));
    SecAgregarE->setText(QString::fromStdString(e.segundos));
}

void TVen1::MinAgregarEExit() {
    // Both values are capped at 59. An interval shorter than the integration period resets both
    // edits from the period. For example, with a 30 s period, 0 m 25 s is reset. Otherwise only
    // the minutes edit is rewritten, so "75" becomes "59".
    const int m = std::min(EnteroDe(MinAgregarE), 59);
    const int s = std::min(EnteroDe(SecAgregarE), 59);
    if ((m * 60.0 + s) / kSegundosDia < Configuracion.PeriodoIntegracion) {
        PonEdicionesEnergia();
        return;
    }
    MinAgregarE->setText(QString::number(m));
}

void TVen1::SecAgregarEExit() {
    // Seconds of 60 or more are rewritten at once to "59". For example, "90" becomes 59 before the
    // check against the period.
    int s = EnteroDe(SecAgregarE);
    if (s >= 60) {
        SecAgregarE->setText(QStringLiteral("59"));
        s = 59;
    }
    // The minutes are not capped here, so 75 m counts as 4500 s plus the seconds.
    const int m = EnteroDe(MinAgregarE);
    if ((m * 60.0 + s) / kSegundosDia < Configuracion.PeriodoIntegracion) {
        PonEdicionesEnergia();
        return;
    }
    SecAgregarE->setText(QString::number(s));
}

void TVen1::SpeedButton1Click() {
    if (NumEActiva + NumEReactiva + NumEAparente == 0) return;
    GraficosPanel& panel = Panel(kPanelEnergia);
    // Refresh returns all four left axes to automatic scaling, for charts without data too, and
    // then redraws.
    for (std::size_t k = 0; k < 4; ++k) panel.ManualIzq[k] = false;
    DibujaEnergias();
}

// Any Mains box redraws the whole page through RedibujaPagina.
void TVen1::CheckMains1Click() { RedibujaPagina(kHojaMainsSignaling); }

void TVen1::IntervaloDipsClick() { DibujaPaginaDips(); }
