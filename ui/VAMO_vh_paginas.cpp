// The data window's pages: the visible span and its scroll bars, the layout of the sheets and
// their chart stacks, the state each sheet gives the main window's controls, and the drawing of
// the active sheet.

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QElapsedTimer>
#include <QToolButton>

#include <optional>

#include "AvanceTrabajo.h"
#include "BarraHoja.h"
#include "BusyCursor.h"
#include "LienzoImpresion.h"
#include "Translation.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "VistaTemporal.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

// The panel of each page, and the tool bar above its charts (none on two pages).
struct PanelHoja {
    int hoja;
    int panel;
    BarraHoja* TVen1::*barra;
};
constexpr PanelHoja kPanelesHojas[] = {
    {kHojaTension, kPanelTension, &TVen1::ToolBar8},       {kHojaArmonicos, kPanelArmonicos, &TVen1::ToolBar3},
    {kHojaFrecuencia, kPanelFrecuencia, &TVen1::ToolBar6}, {kHojaPotencia, kPanelPotencia, &TVen1::ToolBar2},
    {kHojaFlicker, kPanelFlicker, &TVen1::ToolBar4},       {kHojaDistorsion, kPanelDistorsion, nullptr},
    {kHojaPerfiles, kPanelPerfiles, nullptr},              {kHojaEnergia, kPanelEnergia, &TVen1::ToolBar5},
    {kHojaMainsSignaling, kPanelMains, &TVen1::ToolBar9},  {kHojaArmonicosW, kPanelArmonicosW, &TVen1::ToolBar10},
};

const PanelHoja* PanelHojaDe(int hoja) {
    for (const PanelHoja& p : kPanelesHojas) {
        if (p.hoja == hoja) return &p;
    }
    return nullptr;
}

bool Marcado(const QAbstractButton* boton) { return boton != nullptr && boton->isChecked(); }

void Habilita(QAbstractButton* boton, bool on) {
    if (boton != nullptr) boton->setEnabled(on);
}

void Marca(QAbstractButton* boton, bool on) {
    if (boton != nullptr) boton->setChecked(on);
}

enum class Zoom { No, Bandera, Transitorio };
enum class Estado { Igual, No, Si };

// The state a page gives the main window's controls (the page's own special steps aside).
struct FilaPagina {
    QAction* TVP::*item;  // the View > Pages item ticked; none for a page without one
    bool barraGrafico;    // the graph scroll bar is shown
    bool canales;         // the channel bar is shown and View > Channels enabled
    bool barraSeries;     // the series bar is shown
    Zoom mas, menos;
    bool preferencias;
    Estado preferencias2;
    bool cursores, leyenda;
    bool cortar, copiar, pegar;
    bool botonesEventos;
};

constexpr Zoom B = Zoom::Bandera;
constexpr Zoom N = Zoom::No;

// By page index; page 11 changes nothing but the focus. Pages 6 and 16 are given for their time
// evolution; with the histogram shown they lose the graph bar, the zoom and the cursors.
const FilaPagina kFilas[kNumHojas] = {
    {&TVP::SummaryPages, false, false, false, N, N, false, Estado::Igual, false, false, true, true, true, true},
    {&TVP::SpreadsheetPages, false, false, false, N, N, false, Estado::Igual, false, false, false, false, false, true},
    {&TVP::VoltsAmpsPages, true, true, true, B, B, true, Estado::Si, true, true, false, true, false, true},
    {&TVP::StatisticsPages, false, false, false, N, N, false, Estado::Igual, false, false, false, true, false, true},
    {&TVP::DipsSwellsPages, false, true, false, N, N, false, Estado::Igual, false, false, false, true, false, true},
    {&TVP::TransientsPages, false, true, false, N, Zoom::Transitorio, false, Estado::Igual, false, true, false, true,
     false, false},
    {&TVP::HarmonicsPages, true, true, true, B, B, false, Estado::No, true, true, false, true, false, true},
    {&TVP::FreqUnbalPages, true, false, true, B, B, true, Estado::Si, true, true, false, true, false, true},
    {&TVP::PowerPages, true, true, true, B, B, true, Estado::Si, true, true, false, true, false, true},
    {&TVP::FlickerPages, true, true, false, B, B, true, Estado::Si, true, true, false, true, false, false},
    {&TVP::ScreensPages, false, false, false, N, N, false, Estado::Igual, false, false, false, true, false, true},
    {nullptr, false, false, false, N, N, false, Estado::Igual, false, false, false, false, false, false},
    {&TVP::EventProfilesPages, false, true, true, N, N, true, Estado::Si, true, true, false, true, false, true},
    {&TVP::EnergyPages, true, true, false, B, B, true, Estado::Si, true, true, false, true, false, true},
    {nullptr, true, false, true, B, B, false, Estado::No, false, false, false, true, false, true},
    {&TVP::MainsSignalingPages, true, true, true, B, B, true, Estado::Si, true, true, false, true, false, true},
    {&TVP::PowerHarmonicsPages, true, true, true, B, B, false, Estado::No, true, true, false, true, false, true},
    {&TVP::WaveformPages, false, true, false, N, N, false, Estado::Igual, false, true, false, true, false, false},
};

int& EsperaDibujoPorPasos() {
    static int ms = TVen1::kEsperaDibujoPorPasos;
    return ms;
}

const lumetra::TablaColores& ColoresPorDefecto() {
    static const lumetra::TablaColores tabla = [] {
        lumetra::TablaColores t;
        for (int i = 0; i < lumetra::kColores; ++i) t.Entrada(i) = lumetra::ColorPorDefecto(i);
        return t;
    }();
    return tabla;
}

}  // namespace

int TVen1::PaginaActiva() const { return HojaPestanyas->currentIndex(); }

GraficosPanel* TVen1::PanelDePagina(int pagina) {
    const PanelHoja* p = PanelHojaDe(pagina);
    return p != nullptr ? &Panel(p->panel) : nullptr;
}

// ---- the visible span ----------------------------------------------------------------------------

void TVen1::BarraDesplGraficoScroll(int ScrollPos) {
    const ExtremosSinPantallas extremos = BuscaExtremosSinPantallas(Registros);
    if (!extremos.hay || ScrollPos == BarraDesplGrafico->value()) return;
    Inicio = InicioDesdeBarra(extremos.primero, extremos.ultimo, Intervalo, ScrollPos);
    Fin = Inicio + Intervalo;
    {
        const QSignalBlocker bloqueo(BarraDesplGrafico);
        BarraDesplGrafico->setValue(ScrollPos);
    }
    PosicionaBarraRejilla();
    SincronizaSelectoresDia();
    // A burst of scroll events draws once, when the events have been taken; the other pages show
    // the new span when they are next shown.
    redibujo_->start();
}

void TVen1::PosicionaBarraDespl() {
    if (Registros.empty()) return;
    const int posicion = PosicionBarraGrafico(Inicio, Registros.front()->Tiempo, Registros.back()->Tiempo, Intervalo,
                                              BarraDesplGrafico->value());
    const QSignalBlocker bloqueo(BarraDesplGrafico);
    BarraDesplGrafico->setValue(posicion);
}

void TVen1::PosicionaBarraRejilla() {
    const int indice = PrimerIndiceDesde({Registros, ListaOrdenada}, Inicio);
    if (indice < 0) return;
    const QSignalBlocker bloqueo(BarraRejilla);
    if (indice > BarraRejilla->maximum()) BarraRejilla->setMaximum(indice);
    BarraRejilla->setValue(indice);
}

void TVen1::ActualizaBotonesZoom() {
    if (Registros.empty()) return;
    const FlagsZoom flags = CalculaFlagsZoom(Intervalo, Registros.back()->Tiempo - Registros.front()->Tiempo);
    if (flags.cambiaMas) ZoomMasPosible = flags.mas;
    ZoomMenosPosible = flags.menos;
    if (vp_ == nullptr) return;
    if (flags.cambiaMas) {
        for (QAction* a : {vp_->ToolsZoomIn, vp_->ZoomIn2}) a->setEnabled(ZoomMasPosible);
        vp_->BotonZoomMas->setEnabled(ZoomMasPosible);
    }
    for (QAction* a : {vp_->ToolsZoomOut, vp_->ZoomOut2, vp_->ToolsRestoreZoom, vp_->RestoreZoom2}) {
        a->setEnabled(ZoomMenosPosible);
    }
    vp_->BotonZoomMenos->setEnabled(ZoomMenosPosible);
}

TDateTime UltimoRegistroDia(TVen1* window, TDateTime day) { return lumetra::charts::UltimoRegistroDia(window->Registros, day); }

TDateTime PrimerRegistroDia(TVen1* window, TDateTime day) { return lumetra::charts::PrimerRegistroDia(window->Registros, day); }

// ---- layout --------------------------------------------------------------------------------------

void TVen1::AjustaTamanoHojaP() {
    if (Registros.empty()) return;
    const int W = contenido_->width();
    const int H = contenido_->height();
    const int pagina = PaginaActiva();
    const bool conBarra = pagina >= 0 && pagina < kNumHojas && kFilas[pagina].barraGrafico &&
                          !(pagina == kHojaArmonicos && Marcado(ArmHistograma)) &&
                          !(pagina == kHojaArmonicosW && Marcado(ArmHistogramaW));
    const AnchosHojas anchos = AnchosDeHojas(W);
    HojaPestanyas->setGeometry(0, 0, anchos.hojas, conBarra ? H - 14 : H);
    // The spreadsheet's range for the rows the grid now shows, and its rows when they changed,
    // whatever the page.
    AjustaRangoRejilla(filasRejillaLayout_);
    AseguraPaginaDibujada(kHojaRejilla);
    AjustaZoomDips();
    BarraDesplGrafico->setGeometry(0, H - 14, W, 14);
    // The chart stacks follow their sheets' sizes (AjustaPanelDeHoja on each sheet's resize).
}

void TVen1::AjustaZoomDips() {
    DipsZoom = ZoomDips(contenido_->width(), contenido_->height());
    if (GrDips != nullptr) GrDips->editLook().zoom3D = DipsZoom;
}

void TVen1::EnlazaBarrasHojas() {
    for (const PanelHoja& p : kPanelesHojas) {
        if (p.barra == nullptr) continue;
        QWidget* hoja = Hoja(p.hoja);
        connect(this->*p.barra, &BarraHoja::AltoCambiado, this, [this, hoja] { AjustaPanelDeHoja(hoja); });
    }
}

void TVen1::AjustaPanelDeHoja(QWidget* hoja) {
    for (const PanelHoja& p : kPanelesHojas) {
        if (Hoja(p.hoja) != hoja) continue;
        const int arriba = p.barra != nullptr ? (this->*p.barra)->Coloca(hoja->width()) : 0;
        Panel(p.panel).AjustaTamano(hoja->width(), hoja->height(), arriba);
    }
}

// ---- drawing -------------------------------------------------------------------------------------

// A recording of screen pictures alone has only its Screens page to draw.
static bool TienePaginaQueDibujar(const TVen1& v, int pagina) {
    return !v.Registros.empty() || (pagina == kHojaBitmaps && !v.Bitmaps.empty());
}

void TVen1::RedibujaPaginaActiva() {
    if (!TienePaginaQueDibujar(*this, PaginaActiva())) return;
    MarcaPaginasObsoletas();
    AseguraPaginaDibujada(PaginaActiva());
}

void TVen1::MarcaPaginasObsoletas() {
    for (std::optional<EntradasPagina>& d : dibujada_) d.reset();
    ++vecesObsoletas_;
}

void TVen1::AseguraPaginaDibujada(int pagina) {
    if (pagina < 0 || pagina >= kNumHojas) return;
    if (dibujo_ != nullptr) {
        pendientes_[static_cast<std::size_t>(pagina)] = true;
        return;
    }
    std::optional<EntradasPagina>& dibujada = dibujada_[static_cast<std::size_t>(pagina)];
    if (dibujada && *dibujada == EntradasDe(pagina)) return;
    // Taken after the drawing too: it may tick its own boxes.
    dibujada = EntradasDe(pagina);
    const int obsoletas = vecesObsoletas_;
    bool entera = false;
    try {
        entera = DibujaPagina(pagina);
    } catch (...) {
        // A drawing a printout's Cancel ended halfway is drawn again on the next need.
        dibujada.reset();
        throw;
    }
    if (entera && obsoletas == vecesObsoletas_) {
        dibujada = EntradasDe(pagina);
    } else {
        dibujada.reset();
    }
    for (int p = 0; p < kNumHojas; ++p) {
        if (std::exchange(pendientes_[static_cast<std::size_t>(p)], false)) AseguraPaginaDibujada(p);
    }
}

// ---- a long drawing --------------------------------------------------------------------------------

void TVen1::FijaEsperaDibujoPorPasos(int ms) { EsperaDibujoPorPasos() = ms; }

// The drawing of the shown page, chart by chart. Once it has run a moment it is a long work of
// the window (AvanceTrabajo): between two charts the events are let in, its progress shows with
// Cancel, and a close ends it (the drawing keeps nothing) and is then carried out. It writes
// nothing, so the user's input is not held: a change of what the page is drawn from that comes
// meanwhile (another page, a zoom, the span, a channel) takes effect at once and leaves the rest of
// the drawing, and the page is drawn anew.
class TVen1::DibujoPorPasos {
public:
    DibujoPorPasos(TVen1& v, int pagina) : v_(v), pagina_(pagina), graficos_(v.GraficosDePagina(pagina)) {
        reloj_.start();
    }
    // After a chart: what the drawing itself ticked is no change of what the page is drawn from.
    void Anota() { entradas_ = v_.EntradasDe(pagina_); }
    // Then the events, and what they bring.
    bool Paso() {
        ++hechos_;
        if (!avance_ && reloj_.elapsed() >= EsperaDibujoPorPasos()) {
            avance_.emplace(&v_, Traduce("Drawing: %1").arg(v_.HojaPestanyas->tabText(pagina_)), AnteCierre::Cede,
                            TrabajoEnCurso::Entrada::Libre, AvanceTrabajo::Inicio::SinRepintar);
        }
        if (avance_ && !avance_->Funcion()(static_cast<std::size_t>(hechos_), static_cast<std::size_t>(graficos_))) {
            dejado_ = true;
        }
        if (v_.PaginaActiva() != pagina_ || !(v_.EntradasDe(pagina_) == entradas_)) {
            // Drawn next for the change (the user's Cancel leaves the page as it stands).
            v_.pendientes_[static_cast<std::size_t>(v_.PaginaActiva())] = true;
            dejado_ = true;
        }
        return !dejado_;
    }
    // True when the page was drawn whole.
    bool Termina() {
        if (avance_ && !avance_->Termina()) dejado_ = true;
        return !dejado_;
    }

private:
    TVen1& v_;
    int pagina_, graficos_, hechos_ = 0;
    EntradasPagina entradas_;
    QElapsedTimer reloj_;
    bool dejado_ = false;
    std::optional<AvanceTrabajo> avance_;
};

bool TVen1::PasoDibujo() {
    if (dibujo_ != nullptr) dibujo_->Anota();
    if (TrasGraficoDePagina) TrasGraficoDePagina();
    if (dibujo_ != nullptr) return dibujo_->Paso();
    // A page drawn for a printout steps with its job: events, progress, and a Cancel that ends the
    // drawing at once.
    informe::PasoDeDibujo();
    return true;
}

int TVen1::GraficosDePagina(int pagina) {
    const GraficosPanel* panel = PanelDePagina(pagina);
    if (panel == nullptr) return 1;
    int n = 0;
    for (int j = 0; j < kNumCanales; ++j) n += panel->ConDatos[j] && panel->Graficos[j] != nullptr ? 1 : 0;
    return std::max(n, 1);
}

void TVen1::RedibujaPagina(int pagina) {
    if (pagina < 0 || pagina >= kNumHojas) return;
    dibujada_[static_cast<std::size_t>(pagina)].reset();
    AseguraPaginaDibujada(pagina);
}

// What each page reads besides its own buttons: the span (the Spreadsheet reads its scroll bar's
// row instead), the series boxes, and its channel flags.
TVen1::EntradasPagina TVen1::EntradasDe(int pagina) const {
    EntradasPagina e;
    const bool sinSpan = pagina == kHojaSumario || pagina == kHojaRejilla || pagina == kHojaTransitorios ||
                         pagina == kHojaBitmaps || pagina == kHojaPerfiles || pagina == kHojaWaveform;
    if (!sinSpan) {
        e.inicio = Inicio;
        e.fin = Fin;
    }
    const bool sinSeries = pagina == kHojaSumario || pagina == kHojaRejilla || pagina == kHojaEstadisticas ||
                           pagina == kHojaDips || pagina == kHojaVRT || pagina == kHojaFlicker ||
                           pagina == kHojaBitmaps;
    if (!sinSeries) {
        e.marcas = {VerMinimo, VerMaximo, VerMedia, VerEventos, vp_ == nullptr || vp_->Eventos->isChecked()};
    }
    for (const QAbstractButton* boton : Hoja(pagina)->findChildren<QAbstractButton*>()) {
        e.marcas.push_back(boton->isChecked());
    }
    const FlagsCanal* canales = nullptr;
    switch (pagina) {
        case kHojaDips: canales = &EventosCanales; break;
        case kHojaTransitorios: canales = &TransitorioCanales; break;
        case kHojaWaveform: canales = &FormaCanales; break;
        default:
            if (const PanelHoja* p = PanelHojaDe(pagina)) canales = &Paneles[static_cast<std::size_t>(p->panel)].Visible;
            break;
    }
    if (canales != nullptr) e.marcas.insert(e.marcas.end(), canales->begin(), canales->end());
    switch (pagina) {
        case kHojaRejilla:
            e.actual = BarraRejilla->value();
            e.filas = FilasVisiblesRejilla();
            break;
        case kHojaEstadisticas: e.actual = CanalEstadistica; break;
        case kHojaTransitorios: e.actual = TransitorioActual; break;
        case kHojaBitmaps: e.actual = BitmapActual; break;
        case kHojaPerfiles: e.actual = PerfilActual; break;
        default: break;
    }
    return e;
}

void TVen1::EnlazaBotonesPaginas() {
    for (int pagina = 0; pagina < kNumHojas; ++pagina) {
        for (QAbstractButton* boton : Hoja(pagina)->findChildren<QAbstractButton*>()) {
            connect(boton, &QAbstractButton::clicked, this, [this, pagina] { AnotaBotonesPagina(pagina); });
        }
    }
}

// Connected after the page's own handlers: when the page was drawn and is shown, the handler has
// just drawn what the click changed, so the page counts as drawn from its buttons as they are now.
void TVen1::AnotaBotonesPagina(int pagina) {
    std::optional<EntradasPagina>& dibujada = dibujada_[static_cast<std::size_t>(pagina)];
    if (dibujada && PaginaActiva() == pagina) dibujada = EntradasDe(pagina);
}

bool TVen1::DibujaPagina(int pagina) {
    if (!TienePaginaQueDibujar(*this, pagina)) return true;
    ++vecesDibujada_[static_cast<std::size_t>(pagina)];
    BusyCursor reloj;
    // The shown page of a window on the screen, drawn when no other work runs (an open, a print
    // reading the pages draw theirs at once, inside their own progress).
    std::optional<DibujoPorPasos> porPasos;
    if (vp_ != nullptr && isVisible() && pagina == PaginaActiva() && !TrabajoEnCurso::HayTrabajos()) {
        porPasos.emplace(*this, pagina);
        dibujo_ = &*porPasos;
    }
    const auto alTerminar = qScopeGuard([this] { dibujo_ = nullptr; });
    switch (pagina) {
        case kHojaTension: DibujaTensiones(); break;
        case kHojaFrecuencia: DibujaFrecuencias(); break;
        case kHojaPotencia: DibujaPotencias(); break;
        case kHojaFlicker: DibujaFlickers(); break;
        case kHojaEnergia: DibujaEnergias(); break;
        case kHojaMainsSignaling: DibujaMainsSignalings(); break;
        case kHojaVRT: DibujaPaginaVRT(); break;
        case kHojaDips: DibujaPaginaDips(); break;
        case kHojaRejilla: RellenaRejilla(0); break;
        case kHojaEstadisticas: CalculaEstadisticas(Histograma, CanalEstadistica, Inicio, Fin); break;
        case kHojaArmonicos: DibujaPanelArmonicos(false); break;
        case kHojaArmonicosW: DibujaPanelArmonicos(true); break;
        case kHojaTransitorios: DibujaTransitorioActual(); break;
        case kHojaBitmaps: MuestraPantallaActual(); break;
        case kHojaPerfiles: DibujaPerfiles(); break;
        case kHojaWaveform: DibujaFormaOnda(); break;
        default: break;
    }
    dibujo_ = nullptr;
    return !porPasos || porPasos->Termina();
}

void TVen1::DibujaTensiones() {
    const ContadoresRegistros& c = *this;
    const bool hayClases = HayTensionCorriente(c) || c.NumMedidaDCV != 0 || c.NumMedidaDCA != 0;
    GraficosPanel& panel = Panel(kPanelTension);
    if (!hayClases || panel.GraficosVisibles().isEmpty()) return;
    const VentanaGraficos v = ContextoGraficos();
    ControlesTension controles = ControlesPaginaTension();
    bool leyenda = true;
    for (int j = 0; j < kNumCanales; ++j) {
        if (!panel.ConDatos[j] || panel.Graficos[j] == nullptr) continue;
        DibujaTension(v, controles, panel, *panel.Graficos[j], j, Inicio, Fin, leyenda && panel.Visible[j]);
        if (panel.Visible[j]) leyenda = false;
        if (!PasoDibujo()) return;
    }
}

VentanaGraficos TVen1::ContextoGraficos() const {
    OpcionesSeries series;
    series.VerMinimo = VerMinimo;
    series.VerMaximo = VerMaximo;
    series.VerMedia = VerMedia;
    series.VerEventos = VerEventos;
    bool leyenda = false;
    if (vp_ != nullptr) {
        series.EventosMarcado = vp_->Eventos->isChecked();
        series.CadenaMin = vp_->CadenaMin->text();
        series.CadenaMax = vp_->CadenaMax->text();
        series.CadenaAvg = vp_->CadenaAvg->text();
        leyenda = vp_->VerLeyenda1->isChecked();
    }
    VentanaGraficos v{{Registros, ListaOrdenada, CacheRegistros},
                      Configuracion,
                      *this,
                      series,
                      vp_ != nullptr ? vp_->Colores : ColoresPorDefecto(),
                      textos_,
                      leyenda,
                      vp_ != nullptr ? vp_->Formatos.dateTime : DateTimeFormatSettings{}};
    return v;
}

ControlesTension TVen1::ControlesPaginaTension() {
    return {RadioButtonPeriodoNormal, RadioButtonMedioCiclo, RadioButtonPico, RadioButtonDC, RadioButtonFund,
            CheckFactorCresta};
}

void TVen1::RadioButtonPeriodoNormalClick() {
    if (vp_ == nullptr || vp_->ControlesListos) RedibujaPagina(kHojaTension);
}

// ---- page switching ------------------------------------------------------------------------------

void TVen1::CambioPaginaPestanyas() {
    AjustaTamanoHojaP();
    const int pagina = PaginaActiva();
    if (vp_ != nullptr && pagina >= 0 && pagina < kNumHojas && pagina != kHojaDistorsion) {
        AplicaEstadoPagina(pagina);
        AplicaCajasSeries(pagina);
        DibujaAlEntrar(pagina);
    }
    HojaPestanyas->setFocus();
}

void TVen1::AplicaEstadoPagina(int pagina) {
    FilaPagina f = kFilas[pagina];
    if ((pagina == kHojaArmonicos && Marcado(ArmHistograma)) || (pagina == kHojaArmonicosW && Marcado(ArmHistogramaW))) {
        f.barraGrafico = false;
        f.mas = f.menos = Zoom::No;
        f.cursores = f.leyenda = false;
    }
    if (pagina == kHojaArmonicos) {
        if (NumEspectroFV + NumEspectroFA == 0) Habilita(ArmPhaseAngle, false);
        if (NumEspectroV + NumEspectroA + NumDistorsionV + NumDistorsionA + NumInterEspectro + NumKFactorA == 0) {
            Habilita(ArmHistograma, false);
            Habilita(ArmTiempo, false);
            if (NumEspectroFV + NumEspectroFA > 0) Marca(ArmPhaseAngle, true);
        }
    }
    if (pagina == kHojaArmonicosW) {
        if (NumEspectroFW != 0) {
            Habilita(ArmHistogramaW, false);
            Habilita(ArmTiempoW, false);
            Habilita(ArmPhaseAngleW, true);
            Marca(ArmPhaseAngleW, true);
            Habilita(CheckKFactorW, false);
            Habilita(ArmdistorsionW, false);
            Marca(ArmdistorsionW, false);
            Marca(Arm1W, true);
        } else {
            Habilita(ArmPhaseAngleW, false);
        }
    }

    BarraDesplGrafico->setVisible(f.barraGrafico);
    vp_->BarraCanales->setVisible(f.canales);
    vp_->BarraCanales->setEnabled(f.canales);
    vp_->ViewChannels->menuAction()->setEnabled(f.canales);
    vp_->BarraGraphicControl->setVisible(f.barraSeries);

    const auto zoom = [this](Zoom z, bool bandera) {
        switch (z) {
            case Zoom::Bandera: return bandera;
            case Zoom::Transitorio: return ZoomTransitorio;
            case Zoom::No: return false;
        }
        return false;
    };
    const bool mas = zoom(f.mas, ZoomMasPosible);
    const bool menos = zoom(f.menos, ZoomMenosPosible);
    vp_->BotonZoomMas->setEnabled(mas);
    for (QAction* a : {vp_->ToolsZoomIn, vp_->ZoomIn2}) a->setEnabled(mas);
    vp_->BotonZoomMenos->setEnabled(menos);
    for (QAction* a : {vp_->ToolsZoomOut, vp_->ZoomOut2, vp_->ToolsRestoreZoom, vp_->RestoreZoom2}) a->setEnabled(menos);

    if (f.item != nullptr) (vp_->*f.item)->setChecked(true);
    vp_->EditPreferences->setEnabled(f.preferencias);
    if (f.preferencias2 != Estado::Igual) vp_->Preferences2->setEnabled(f.preferencias2 == Estado::Si);
    vp_->VerCursores1->setEnabled(f.cursores);
    vp_->VerCursores2->setEnabled(f.cursores);
    vp_->VerLeyenda1->setEnabled(f.leyenda);
    vp_->VerLeyenda2->setEnabled(f.leyenda);
    vp_->EditCut->setEnabled(f.cortar);
    vp_->EditCopy->setEnabled(f.copiar);
    vp_->EditPaste->setEnabled(f.pegar);
    if (pagina == kHojaSumario) {
        vp_->CutSummary->setEnabled(f.cortar);
        vp_->CopySummary->setEnabled(f.copiar);
        vp_->PasteSummary->setEnabled(f.pegar);
    }
    if (f.botonesEventos) vp_->ActualizaBotonesEventos();
    AplicaCanalesPagina(pagina);
}

void TVen1::AplicaCanalesPagina(int pagina) {
    if (vp_ == nullptr) return;
    switch (pagina) {
        case kHojaTension: MuestraCanalesPanel(Panel(kPanelTension).ConDatos, Panel(kPanelTension)); break;
        case kHojaEstadisticas: MuestraCanalesEstadistica(Panel(kPanelTension).ConDatos); break;
        case kHojaDips: MuestraCanalesDips(); break;
        case kHojaTransitorios:
            if (NumTransitorio != 0) CanalesTransitorio(this, TransitorioActual);
            break;
        case kHojaWaveform:
            if (NumWaveform != 0) CanalesForma(this, 1);
            break;
        default:
            if (GraficosPanel* panel = PanelDePagina(pagina); panel != nullptr && pagina != kHojaFrecuencia) {
                MuestraCanalesPanel(panel->ConDatos, *panel);
            }
            break;
    }
}

// The series boxes the page sets. Setting a box stands for the user's click on it: the window's
// show flag follows (a page drawn with other flags is drawn again when it is next shown).
void TVen1::AplicaCajasSeries(int pagina) {
    QCheckBox* const maximo = vp_->Maximum;
    QCheckBox* const medio = vp_->Average;
    QCheckBox* const minimo = vp_->Minimum;
    QCheckBox* const eventos = vp_->Eventos;
    const auto pon = [this](QCheckBox* caja, bool habilitada, std::optional<bool> marcada) {
        caja->setEnabled(habilitada);
        if (!marcada) return;
        caja->setChecked(*marcada);
        bool& flag = caja == vp_->Maximum ? VerMaximo
                     : caja == vp_->Average ? VerMedia
                     : caja == vp_->Minimum ? VerMinimo
                                            : VerEventos;
        flag = *marcada;
    };
    const bool histograma = (pagina == kHojaArmonicos && Marcado(ArmHistograma)) ||
                            (pagina == kHojaArmonicosW && Marcado(ArmHistogramaW));
    switch (pagina) {
        case kHojaTension:
            pon(maximo, true, true);
            pon(minimo, true, true);
            pon(medio, true, std::nullopt);
            pon(eventos, true, true);
            break;
        case kHojaArmonicos:
        case kHojaArmonicosW:
            pon(eventos, false, false);
            pon(medio, true, true);
            pon(maximo, histograma, histograma);
            pon(minimo, histograma, histograma);
            break;
        case kHojaEnergia:
            pon(maximo, true, true);
            // The page hides the series bar; an M640 or handheld analyser's energy is drawn as its
            // average, so that series is shown too, or an earlier page could leave it blank.
            if (Configuracion.Tipo == 'F' || Configuracion.Tipo == '4') pon(medio, true, true);
            [[fallthrough]];
        case kHojaFrecuencia:
        case kHojaPotencia:
            pon(maximo, true, true);
            pon(minimo, true, true);
            break;
        case kHojaPerfiles:
            if (Configuracion.Tipo == 'F') pon(medio, false, false);
            pon(maximo, true, true);
            pon(minimo, true, true);
            eventos->setEnabled(false);
            break;
        case kHojaMainsSignaling:
            pon(medio, true, std::nullopt);
            pon(maximo, true, true);
            pon(minimo, true, true);
            break;
        default: break;
    }
    if (pagina == kHojaEnergia) vp_->BarraGraphicControl->hide();
}

void TVen1::DibujaAlEntrar(int pagina) {
    if (pagina == kHojaEnergia && CheckEAparente != nullptr) {
        CheckEAparente->setEnabled(NumEAparente != 0);
        // Setting the box stands for the user's click on it: the charts follow.
        CheckEAparente->setChecked(NumEAparente != 0);
    }
    if (pagina == kHojaRejilla) AjustaRangoRejilla(filasRejillaPagina_);
    // The transient, the profiles and the waveform (one record each) are drawn on every entry, which
    // sets the transient's and the waveform's channels from their record and leaves no zoom behind.
    if (pagina == kHojaTransitorios || pagina == kHojaPerfiles || pagina == kHojaWaveform) {
        dibujada_[static_cast<std::size_t>(pagina)].reset();
    }
    // A recording of screens alone has no records for the page drawing to wait for.
    if (pagina == kHojaBitmaps && Registros.empty()) MuestraPantallaActual();
    AseguraPaginaDibujada(pagina);
    if (pagina == kHojaPerfiles) Panel(kPanelPerfiles).AjustaTamano(HojaPerfiles->width(), HojaPerfiles->height(), 0);
}

void TVen1::ActivaControlesGrafico() {
    if (vp_ == nullptr) return;
    AplicaEstadoPagina(kHojaTension);
}

void TVen1::MuestraCanalesPanel(const FlagsCanal& enabled, const GraficosPanel& panel) {
    if (vp_ == nullptr) return;
    for (int c = 0; c < kNumCanales; ++c) {
        vp_->ViewChannel[c]->setEnabled(enabled[c]);
        vp_->CheckCanal[c]->setEnabled(enabled[c]);
        vp_->ViewChannel[c]->setChecked(panel.Visible[c]);
        vp_->CheckCanal[c]->setChecked(panel.Visible[c]);
    }
}

void TVen1::MuestraCanalesEstadistica(const FlagsCanal& enabled) {
    for (int c = 0; c < 4; ++c) SelCanal[static_cast<std::size_t>(c)]->setEnabled(enabled[static_cast<std::size_t>(c)]);
    if (Configuracion.Tipo == '1') {
        SelCanal[1]->setEnabled(false);
        SelCanal[3]->setEnabled(true);
    }
    if (vp_ == nullptr) return;
    for (int c = 0; c < kNumCanales; ++c) vp_->ViewChannel[c]->setEnabled(enabled[c]);
}

void TVen1::MuestraCanalesDips() {
    if (vp_ == nullptr) return;
    for (int c = 0; c < kNumCanales; ++c) {
        vp_->ViewChannel[c]->setEnabled(DipsCanales[c]);
        vp_->CheckCanal[c]->setEnabled(DipsCanales[c]);
        vp_->ViewChannel[c]->setChecked(CanalConDatos(c));
        vp_->CheckCanal[c]->setChecked(CanalConDatos(c));
    }
}

bool TVen1::CanalConDatos(int channel) const {
    if (channel < 0 || channel >= kNumCanales) return false;
    for (int panel : {kPanelTension, kPanelArmonicos, kPanelPotencia, kPanelFlicker, kPanelDistorsion}) {
        if (Paneles[static_cast<std::size_t>(panel)].Visible[channel]) return true;
    }
    return EventosCanales[channel];
}

void CanalesTransitorio(TVen1* window, int index) {
    if (window == nullptr || index < 0 || static_cast<std::size_t>(index) >= window->Registros.size()) return;
    const auto* transitorio = dynamic_cast<const Transitorio*>(window->Registros[static_cast<std::size_t>(index)].get());
    if (transitorio == nullptr) return;
    TVP* vp = VP;
    for (int c = 0; c < kNumCanales; ++c) {
        const bool f = transitorio->Presente[c];
        if (vp != nullptr) {
            vp->CheckCanal[c]->setEnabled(f);
            vp->ViewChannel[c]->setEnabled(f);
        }
        window->TransitorioCanales[c] = f;
    }
    window->MuestraCanalesTransitorio();
}

void TVen1::QuitaCursores() {
    if (vp_ != nullptr && (vp_->VerCursores1->isChecked() || vp_->VerCursores2->isChecked())) {
        if (GraficosPanel* panel = PanelDePagina(PaginaActiva()); panel != nullptr && PaginaActiva() != kHojaDistorsion) {
            for (plot::Chart* grafico : panel->GraficosVisibles()) {
                for (int i = grafico->seriesCount() - 1; i >= 0; --i) {
                    if (grafico->series(i)->title() == QStringLiteral("Marca")) grafico->removeSeries(grafico->series(i));
                }
            }
        }
    }
    CambioPaginaPestanyas();
}

void TVen1::VentanaActivada() {
    if (vp_ == nullptr || !presentada_) return;
    vp_->ActualizaBotonesEventos();
    if (PaginaActiva() == kHojaTransitorios) MuestraCanalesTransitorio();
    vp_->RefrescaVentanaActiva();
}

void TVen1::MarcaVerCursores(bool on) {
    if (vp_ == nullptr) return;
    vp_->VerCursores1->setChecked(!on);
    vp_->VerCursores2->setChecked(!on);
    vp_->VerCursores2Click();
}

void TVen1::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    AjustaTamanoHojaP();
}
