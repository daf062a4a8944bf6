#include "VAMO_vh.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QPointer>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include "AvanceTrabajo.h"
#include "BarraHoja.h"
#include "BusyCursor.h"
#include "ControlPaginas.h"
#include "DateTimeFormat.h"
#include "DibujaFrecuencia.h"
#include "Dialogs.h"
#include "Impresora.h"
#include "KvdFile.h"
#include "MotivosGrabacion.h"
#include "ProcessMemory.h"
#include "TextoFichero.h"
#include "TextoLlano.h"
#include "Translation.h"
#include "LiberadorRegistros.h"
#include "MemoriaLineas.h"
#include "VAMO_vp.h"
#include "VistaTemporal.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

struct DefinicionHoja {
    QWidget* TVen1::*campo;
    const char* nombre;
    const char* titulo;
};

// Sheets 1-17 in form order (0 is the Summary).
const DefinicionHoja kHojas[] = {
    {&TVen1::HojaRejilla, "HojaRejilla", "Spreadsheet"},
    {&TVen1::HojaTension, "HojaTension", "Voltage and Amps"},
    {&TVen1::Statistics, "Statistics", "Statistics"},
    {&TVen1::Dips, "Dips", "Dips and Swells"},
    {&TVen1::Transients, "Transients", "Transients"},
    {&TVen1::HojaArmonicos, "HojaArmonicos", "Harmonics"},
    {&TVen1::HojaFrecuencia, "HojaFrecuencia", "Frequency/Unbalance"},
    {&TVen1::HojaPotencia, "HojaPotencia", "Power"},
    {&TVen1::HojaFlicker, "HojaFlicker", "Flicker"},
    {&TVen1::HojaBitmaps, "HojaBitmaps", "Screens"},
    {&TVen1::HojaDistorsion, "HojaDistorsion", "THD"},
    {&TVen1::HojaPerfiles, "HojaPerfiles", "Event Profiles"},
    {&TVen1::HojaEnergia, "HojaEnergia", "Energy"},
    {&TVen1::HojaVRT, "HojaVRT", "Rapid Voltage Changes"},
    {&TVen1::HojaMainsSignaling, "HojaMainsSignaling", "Mains Signaling"},
    {&TVen1::HojaArmonicosW, "HojaArmonicosW", "Power Harmonics"},
    {&TVen1::HojaWaveform, "HojaWaveform", "Waveform"},
};

// The file-name part of a caption: the text after the last slash (a backslash or a colon belongs to the name).
QString NombreDeFichero(const QString& caption) { return caption.mid(caption.lastIndexOf(u'/') + 1); }

// The Windows-menu item's text for a window captioned `caption`: its file name, with an "&" in the
// name shown as such and not taken for an accelerator.
QString TextoDeMenu(const QString& caption) { return NombreDeFichero(caption).replace('&', QStringLiteral("&&")); }

TextosSumario TextosDe(const TVP* vp) {
    TextosSumario t;
    if (vp == nullptr) return t;
    for (int fila = 0; fila < t.Cabeceras.size(); ++fila) t.Cabeceras[fila] = TVP::Linea(vp->CabecerasSumario, fila);
    const QLabel* conexiones[] = {vp->CadenaWyeMode,       vp->Cadena2Delta,         vp->CadenaSingleWithN,
                                  vp->CadenaSplitPhase,    vp->Cadena3Delta,         vp->CadenaSingleWithoutN,
                                  vp->CadenaWyeWithoutN,   vp->CadenaDeltaHighLeg,   vp->CadenaDeltaOpenLeg,
                                  vp->CadenaWye212};
    for (std::size_t i = 0; i < t.Conexiones.size(); ++i) t.Conexiones[i] = conexiones[i]->text();
    t.IntervWithMeas = vp->CadenaIntervWithMeas->text();
    t.LUVersion = vp->CadenaLUVersion->text();
    t.ModelNumber = vp->CadenaModelNumber->text();
    t.SerialNumber = vp->CadenaSerialNumber->text();
    t.FWRevision = vp->CadenaFWRevision->text();
    t.MeasurementTopo = vp->CadenaMeasurementTopo->text();
    t.NA = vp->CadenaNA->text();
    t.DipThreshold = vp->CadenaDipThreshold->text();
    t.SwellThreshold = vp->CadenaSwellThreshold->text();
    t.TransientsDisabled = vp->CadenaTransientsDisabled->text();
    t.TransientSensit = vp->CadenaTransientSensit->text();
    return t;
}

// The captions the charts compose their titles from, as the string table has them now.
TextosGraficos TextosGraficosDe(const TVP& vp) {
    TextosGraficos t;
    t.FasesEuro = vp.Fases_Euro->toPlainText().split('\n');
    t.FasesUS = vp.Fases_US->toPlainText().split('\n');
    t.FasesEuroDelta = vp.Fases_Euro_Delta->toPlainText().split('\n');
    t.FasesUSDelta = vp.Fases_US_Delta->toPlainText().split('\n');
    t.CadenaFactorCresta = vp.CadenaFactorCresta->text();
    t.CadenaCrestFactor = vp.CadenaCrestFactor->text();
    t.CadenaDC = vp.CadenaDC->text();
    t.CadenaFundamental = vp.CadenaFundamental->text();
    AnyadeTextosMedidas(vp, t);
    return t;
}

}  // namespace

TVen1::TVen1(TVP* Owner) : QMdiSubWindow(nullptr), vp_(Owner) {
    setObjectName("Ven1");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Recorded Data");
    CreaPaginas();
    FormCreate();
    // The window list's item shows the file name, set later; it is not translated.
    itemMenu_ = new QAction("Sin nombre por ahora...", this);
    itemMenu_->setObjectName("ItemMenuVentana");
    resize(600, 386);
}

TVen1::~TVen1() = default;

QSize TVen1::sizeHint() const {
    // The page control is placed by hand, so the window has no size of its own to offer.
    const QSize diseno(600, 386);
    const QMdiArea* area = mdiArea();
    if (area == nullptr) return diseno;
    const QSize libre = area->viewport()->size() * 3 / 4;
    return diseno.expandedTo(libre).boundedTo(area->viewport()->size());
}

void TVen1::FormCreate() { lumetra::TranslateComponent(this); }

void TVen1::CreaPaginas() {
    // The page control and the graph scroll bar are placed by the layout of the window, not by
    // a layout manager: the scroll bar takes the bottom 14 pixels on the time-chart pages only.
    contenido_ = new QWidget(this);
    contenido_->setObjectName("ClienteVen1");
    paginas_ = new ControlPaginas(contenido_);
    HojaPestanyas = paginas_;
    HojaPestanyas->setObjectName("HojaPestanyas");
    Summary = new HojaSumario(HojaPestanyas);
    HojaPestanyas->addTab(Summary, "Summary");
    for (const DefinicionHoja& d : kHojas) {
        auto* hoja = new QWidget(HojaPestanyas);
        hoja->setObjectName(d.nombre);
        this->*d.campo = hoja;
        HojaPestanyas->addTab(hoja, d.titulo);
    }
    BarraDesplGrafico = new QScrollBar(Qt::Horizontal, contenido_);
    BarraDesplGrafico->setObjectName("BarraDesplGrafico");
    BarraDesplGrafico->setRange(0, kMaxBarraGrafico);
    BarraDesplGrafico->setSingleStep(250);
    BarraDesplGrafico->setPageStep(5000);
    BarraDesplGrafico->hide();
    BarraRejilla = new QScrollBar(Qt::Vertical, HojaRejilla);
    BarraRejilla->setObjectName("BarraRejilla");
    BarraRejilla->setRange(0, 0);
    setWidget(contenido_);
    CreaPaginaTension();
    CreaPaginasMedidas();
    CreaPaginasArmonicos();
    CreaPaginasEventos();
    CreaPaginaRejilla();
    CreaPaginaEstadisticas();
    CreaPaneles();
    EnlazaBotonesPaginas();

    contenido_->installEventFilter(this);
    for (int hoja = 0; hoja < kNumHojas; ++hoja) {
        if (PanelDePagina(hoja) != nullptr) Hoja(hoja)->installEventFilter(this);
    }
    // The scroll bar hands over the position it proposes; the handler sets it itself.
    connect(BarraDesplGrafico, &QAbstractSlider::actionTriggered, this, [this](int accion) {
        if (accion != QAbstractSlider::SliderNoAction) BarraDesplGraficoScroll(BarraDesplGrafico->sliderPosition());
    });
    connect(HojaPestanyas, &QTabWidget::currentChanged, this, [this] {
        if (presentada_) QuitaCursores();
    });
    redibujo_ = new QTimer(this);
    redibujo_->setSingleShot(true);
    redibujo_->setInterval(0);
    connect(redibujo_, &QTimer::timeout, this, [this] { AseguraPaginaDibujada(PaginaActiva()); });

    connect(Summary->LugarMedida, &QLineEdit::textChanged, this, &TVen1::LugarMedidaExit);
    connect(Summary->LugarMedida, &QLineEdit::editingFinished, this, &TVen1::LugarMedidaExit);
    connect(Summary->Cliente, &QLineEdit::textChanged, this, &TVen1::ClienteExit);
    connect(Summary->Cliente, &QLineEdit::editingFinished, this, &TVen1::ClienteExit);
    for (QWidget* control : std::initializer_list<QWidget*>{Summary->LugarMedida, Summary->Cliente, Summary->MemoNotas}) {
        control->installEventFilter(this);
    }
    Summary->MemoNotas->viewport()->installEventFilter(this);
    // The three fields share the main window's Cut, Copy and Paste popup menu.
    for (QWidget* control : std::initializer_list<QWidget*>{Summary->LugarMedida, Summary->Cliente, Summary->MemoNotas}) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this, [this, control](const QPoint& p) {
            if (vp_ == nullptr) return;
            vp_->EditActivo = EditDe(control);
            // A text box reports the point on its viewport.
            QWidget* origen = control == Summary->MemoNotas ? Summary->MemoNotas->viewport() : control;
            vp_->PopupMenuSummary->popup(origen->mapToGlobal(p));
        });
    }
}

void TVen1::CreaPaginaTension() {
    ToolBar8 = new BarraHoja(HojaTension, "ToolBar8");
    const struct {
        QRadioButton* TVen1::*campo;
        const char* nombre;
        const char* texto;
    } radios[] = {
        {&TVen1::RadioButtonPeriodoNormal, "RadioButtonPeriodoNormal", "Normal Period"},
        {&TVen1::RadioButtonMedioCiclo, "RadioButtonMedioCiclo", "Half Cycle"},
        {&TVen1::RadioButtonPico, "RadioButtonPico", "Peak"},
        {&TVen1::RadioButtonDC, "RadioButtonDC", "DC"},
        {&TVen1::RadioButtonFund, "RadioButtonFund", "Fundamental"},
    };
    for (const auto& r : radios) {
        auto* boton = new QRadioButton(r.texto, ToolBar8);
        boton->setObjectName(r.nombre);
        ToolBar8->Anyade(boton);
        connect(boton, &QAbstractButton::clicked, this, &TVen1::RadioButtonPeriodoNormalClick);
        this->*r.campo = boton;
    }
    RadioButtonDC->setEnabled(false);
    ToolBar8->Separa();
    CheckFactorCresta = new QCheckBox("Crest Factor", ToolBar8);
    CheckFactorCresta->setObjectName("CheckFactorCresta");
    ToolBar8->Anyade(CheckFactorCresta);
    connect(CheckFactorCresta, &QAbstractButton::clicked, this, &TVen1::RadioButtonPeriodoNormalClick);
}

void TVen1::CreaPaneles() {
    EnlazaBarrasHojas();
    EnlacePaneles = CreaEnlacePaneles(*this);
    for (int p = 0; p < kNumPaneles; ++p) {
        PanelesGraficos[static_cast<std::size_t>(p)] = std::make_unique<GraficosPanel>(Paneles[static_cast<std::size_t>(p)]);
        if (vp_ != nullptr) PanelesGraficos[static_cast<std::size_t>(p)]->MenuEmergente = vp_->PopupMenuChart;
        PanelesGraficos[static_cast<std::size_t>(p)]->Enlace = EnlacePaneles.get();
    }
    // The channels of one profile have series of their own length: each chart reads its own times.
    Panel(kPanelPerfiles).EtiquetasAbajo = lumetra::charts::EtiquetasTiempo::BajoCadaGrafico;
}

QWidget* TVen1::Hoja(int indice) const { return HojaPestanyas->widget(indice); }

bool TVen1::HojaVisible(int indice) const { return paginas_->PaginaVisible(indice); }

// ---- presentation ------------------------------------------------------------------------------

void TVen1::MuestraDocumento() {
    if (vp_ != nullptr) {
        vp_->HayTHD = false;
        vp_->AnadeVentanaAMenu(TextoDeMenu(Titulo()), this);
    }
    LlenaSelectoresDia();
    Summary->Cliente->setText(DesdeTextoFichero(Configuracion.Cliente));
    Summary->LugarMedida->setText(DesdeTextoFichero(Configuracion.LugarMedida));
    NombraBotonesCanal();
    for (const std::string& nota : Configuracion.Notas) Summary->MemoNotas->appendPlainText(DesdeTextoFichero(nota));
    connect(Summary->MemoNotas, &QPlainTextEdit::textChanged, this, &TVen1::MemoNotasExit, Qt::UniqueConnection);
    NumBitmaps = static_cast<std::int32_t>(Bitmaps.size());
    if (vp_ != nullptr) textos_ = TextosGraficosDe(*vp_);
    if (!recorrido_) Recorre({});
    const ResultadoRecorrido recorrido = *std::exchange(recorrido_, std::nullopt);
    if (vp_ != nullptr) {
        if (recorrido.HayTHD) vp_->HayTHD = true;
        if (recorrido.Identidad.Presente) {
            vp_->Version = recorrido.Identidad.Version;
            vp_->Modelo = DesdeTextoFichero(recorrido.Identidad.Modelo);
            vp_->NumeroSerie = DesdeTextoFichero(recorrido.Identidad.NumeroSerie);
            vp_->Firmware = DesdeTextoFichero(recorrido.Identidad.Firmware);
        }
    }

    CreaGraficos();
    SelMedia->setChecked(true);
    EventoActual = -1;
    RangoCompleto();
    if (NumTransitorio > 0) TransitorioActual = PrimerTransitorio;
    if (NumBitmaps > 0) BitmapActual = 0;
    if (NumPerfilRMS > 0) {
        PerfilActual = PrimerPerfil;
        EstadoPanel& perfiles = Paneles[kPanelPerfiles];
        const auto* perfil = dynamic_cast<const PerfilRMS*>(Registros[static_cast<std::size_t>(PerfilActual)].get());
        for (int j = 0; j < kNumCanales; ++j) {
            perfiles.ConDatos[j] = perfil != nullptr && perfil->Canal[j];
            perfiles.Visible[j] = perfiles.ConDatos[j];
            if (perfiles.ConDatos[j]) Panel(kPanelPerfiles).CreaGrafico(j, HojaPerfiles);
        }
        AplicaFormatos();
    }
    for (int j = 0; j < kNumCanales; ++j) {
        for (int panel : {kPanelTension, kPanelDistorsion, kPanelArmonicos, kPanelFlicker}) {
            if (Paneles[panel].ConDatos[j]) DipsCanales[j] = true;
        }
        if (j < 4 && (Paneles[kPanelPotencia].ConDatos[j] || Paneles[kPanelEnergia].ConDatos[j])) DipsCanales[j] = true;
    }
    if (NumFrecuencia || NumDesequilibrio || NumDesequilibrioAneg) {
        Paneles[kPanelFrecuencia].MarcaSlot(0);
        Panel(kPanelFrecuencia).CreaGrafico(0, HojaFrecuencia);
    }
    if (NumSequencePosVolt || NumSequenceNegVolt || NumSequenceZeroVolt || NumSequencePosAmp || NumSequenceNegAmp ||
        NumSequenceZeroAmp) {
        Paneles[kPanelFrecuencia].MarcaSlot(1);
        Panel(kPanelFrecuencia).CreaGrafico(1, HojaFrecuencia);
    }
    AplicaFormatos();
    RellenaSumario();
    presentada_ = true;
    if (vp_ != nullptr) {
        vp_->ControlesListos = false;
        VentanaActivada();
        vp_->ControlesListos = true;
        vp_->BarraCanales->show();
        vp_->BarraGraphicControl->hide();
    }
    SincronizaSelectoresDia();
    if (HayTensionCorriente(*this)) {
        for (int j = 0; j < kNumCanales; ++j) {
            if (Paneles[kPanelTension].ConDatos[j]) {
                CanalEstadistica = j;
                break;
            }
        }
    }
    MuestraHojas();
    if (vp_ != nullptr) vp_->ActualizaMenuPaginas();
    PresentaRejilla();
    RedibujaGraficos();
    QuitaCursores();
}

namespace {

// The stretch [desde, hasta) (in thousandths) of `avance` that a part of a work takes.
Avance Tramo(const Avance& avance, std::size_t desde, std::size_t hasta) {
    if (!avance) return {};
    return [&avance, desde, hasta](std::size_t hecho, std::size_t total) {
        const std::size_t parte = total == 0 ? 0 : (hasta - desde) * std::min(hecho, total) / total;
        return avance(desde + parte, 1000);
    };
}

// Any list but a sorted one: every record may be a point of each channel's three lines (floats)
// with its time.
constexpr std::size_t kMemoriaPorPunto = 3 * sizeof(float) + sizeof(TDateTime);

}  // namespace

bool TVen1::Recorre(const Avance& avance) {
    CacheRegistros = {};
    // The walk and the index of kinds take most of the progress, the memory for the pages the rest.
    ResultadoRecorrido recorrido = RecorreRegistros(Registros, Configuracion, *this, Tramo(avance, 0, 450));
    if (recorrido.Cancelado) return false;
    ListaOrdenada = recorrido.Ordenada;  // found by the walk, inside its progress
    // The pages of a sorted recording find their kinds through this index: made with the file,
    // inside its progress, the first page shown does not wait for it.
    if (ListaOrdenada && !CacheRegistros.Prepara(Registros, Tramo(avance, 450, 820))) return false;
    // The Energy page's counters and the Frequency page's kinds, read side by side from the index,
    // so that their drawings walk arrays.
    if (ListaOrdenada && !PreparaContadoresEnergia(CacheRegistros, Registros, Configuracion.Tipo,
                                                   Tramo(avance, 820, 860))) {
        return false;
    }
    if (ListaOrdenada &&
        !PreparaDesequilibrios(CacheRegistros, Registros, ClasesFrecuencia(), Tramo(avance, 860, 900))) {
        return false;
    }
    // Nor do the pages wait for the faults of fresh memory for their lines. Any other list: every
    // record may be a point of each channel.
    const std::size_t memoria =
        ListaOrdenada ? MemoriaDeLasLineas(Registros, CacheRegistros.De(Registros), Configuracion.PeriodoIntegracion)
                      : kMemoriaPorPunto * kNumCanales * Registros.size();
    if (!PreparaMemoriaLiberada(memoria, Tramo(avance, 900, 1000))) return false;
    recorrido_ = std::move(recorrido);
    return true;
}

void TVen1::CreaGraficos() {
    // Slot by slot, in the order of the panels the pages show them on.
    const std::pair<int, QWidget*> todos[] = {{kPanelTension, HojaTension},       {kPanelArmonicos, HojaArmonicos},
                                              {kPanelArmonicosW, HojaArmonicosW}, {kPanelFlicker, HojaFlicker},
                                              {kPanelDistorsion, HojaDistorsion}};
    const std::pair<int, QWidget*> cuatro[] = {
        {kPanelPotencia, HojaPotencia}, {kPanelEnergia, HojaEnergia}, {kPanelMains, HojaMainsSignaling}};
    for (int j = 0; j < kNumCanales; ++j) {
        for (const auto& [panel, hoja] : todos) {
            if (Paneles[panel].ConDatos[j]) Panel(panel).CreaGrafico(j, hoja);
        }
    }
    for (int j = 0; j < 4; ++j) {
        for (const auto& [panel, hoja] : cuatro) {
            if (Paneles[panel].ConDatos[j]) Panel(panel).CreaGrafico(j, hoja);
        }
    }
    AplicaFormatos();
}

// The charts, those of the panels and those of their own pages, write their numbers and times with
// the user's separators and formats.
void TVen1::AplicaFormatos() {
    if (vp_ == nullptr) return;
    const auto aplica = [this](plot::Chart* grafico) {
        if (grafico == nullptr) return;
        plot::ChartLook& look = grafico->editLook();
        look.decimalSeparator = QString::fromStdString(vp_->Formatos.decimalSeparator);
        look.dateTimeSettings = vp_->Formatos.dateTime;
    };
    for (plot::Chart* grafico : {Histograma, GrTrans, GrWaveform, GrDips, GraficoVRT}) aplica(grafico);
    for (const auto& panel : PanelesGraficos) std::ranges::for_each(panel->Graficos, aplica);
}

void TVen1::MuestraHojas() {
    const std::array<bool, kNumHojas> visibles = HojasVisibles(*this, Registros.size());
    for (int hoja = 0; hoja < kNumHojas; ++hoja) paginas_->MuestraPagina(hoja, visibles[hoja]);
    if (visibles[kHojaPotencia] || visibles[kHojaEnergia]) PresentaPaginasMedidas();
}

// Every page is marked stale; the active one is drawn now, the others when they are shown (or
// read by a print).
void TVen1::RedibujaGraficos() {
    if (Registros.empty()) return;
    MarcaPaginasObsoletas();
    AseguraPaginaDibujada(PaginaActiva());
}

void TVen1::RangoCompleto() {
    if (!Registros.empty()) {
        Inicio = Registros.front()->Tiempo;
        Fin = Registros.back()->Tiempo;
    } else if (!Bitmaps.empty()) {
        Inicio = Bitmaps.front()->Tiempo;
        Fin = Bitmaps.back()->Tiempo;
    }
    Intervalo = Fin - Inicio;
}

void TVen1::RellenaSumario() {
    DatosSumario datos;
    datos.cfg = Configuracion;
    datos.contadores = *this;
    datos.hayRegistros = !Registros.empty();
    if (datos.hayRegistros) {
        datos.primero = Registros.front()->Tiempo;
        datos.ultimo = Registros.back()->Tiempo;
    }
    if (vp_ != nullptr) {
        datos.Version = vp_->Version;
        datos.Modelo = vp_->Modelo;
        datos.NumeroSerie = vp_->NumeroSerie;
        datos.Firmware = vp_->Firmware;
    }
    Summary->RellenaSumario(datos, TextosDe(vp_), vp_ != nullptr ? vp_->Formatos : FormatSettings{});
}

void TVen1::LlenaSelectoresDia() {
    if (vp_ == nullptr) return;
    QComboBox* selectores[] = {vp_->SelectorDiaInic, vp_->SelectorDiaFin};
    for (QComboBox* s : selectores) s->clear();
    if (Registros.empty()) {
        if (!Bitmaps.empty()) {
            Inicio = Bitmaps.front()->Tiempo;
            Fin = Bitmaps.back()->Tiempo;
        }
        dias_.clear();
        return;
    }
    dias_ = DiasDeRegistros(Registros, ListaOrdenada);
    for (QComboBox* s : selectores) {
        for (const TDateTime dia : dias_) s->addItem(QString::fromStdString(FormatDateTime("ddddd", dia, vp_->Formatos.dateTime)), dia);
        s->setCurrentIndex(0);
    }
}

void TVen1::SincronizaSelectoresDia() {
    if (vp_ == nullptr) return;
    const std::pair<QComboBox*, TDateTime> pares[] = {{vp_->SelectorDiaInic, Inicio}, {vp_->SelectorDiaFin, Fin}};
    for (const auto& [selector, t] : pares) {
        if (selector->count() == 0) continue;
        std::vector<TDateTime> dias;
        for (int i = 0; i < selector->count(); ++i) dias.push_back(selector->itemData(i).toDouble());
        if (const int indice = IndiceDia(dias, t); indice >= 0) selector->setCurrentIndex(indice);
    }
}

void TVen1::MuestraOpcionesSeries() {
    if (vp_ == nullptr) return;
    vp_->ControlesListos = false;
    vp_->Average->setChecked(VerMedia);
    vp_->Eventos->setChecked(VerEventos);
    if (!(Configuracion.Tipo == 'F' && NumFactorPotencia > 0)) {
        vp_->Maximum->setChecked(VerMaximo);
        vp_->Minimum->setChecked(VerMinimo);
    }
    vp_->ControlesListos = true;
}

void TVen1::MuestraCanalesTransitorio() {
    if (vp_ == nullptr) return;
    vp_->ControlesListos = false;
    for (int c = 0; c < kNumCanales; ++c) {
        vp_->CheckCanal[c]->setChecked(TransitorioCanales[c]);
        vp_->ViewChannel[c]->setChecked(TransitorioCanales[c]);
    }
    vp_->ControlesListos = true;
}

// ---- saving and closing ------------------------------------------------------------------------

bool TVen1::GrabaComo(const QString& fichero) {
    const auto avisa = [this, &fichero](const QString& motivo) {
        MessageRequest aviso;
        aviso.texto = Traduce("The recording could not be saved to %1: %2").arg(fichero, motivo);
        aviso.icono = MessageIcon::Error;
        ShowMessage(this, aviso);
    };
    // Only the names of recordings are saved.
    const QString extension = fichero.right(3).toUpper();
    if (extension != "ZLB" && extension != "KVD") {
        avisa(Traduce("the name must end in .kvd or .zlb"));
        return false;
    }
    std::string error;
    // The save holds the recording it writes, and learns whether the window is still there after it.
    const std::shared_ptr<const DatosGrabacion> datos = Datos;
    const QPointer<TVen1> ventana(this);
    // Saved, the window is changed only by what changed after the save began; not saved, it is
    // still changed as before.
    const bool cambiadaAntes = std::exchange(Modificado, false);
    bool guardada = false;
    const auto marca = qScopeGuard([&] {
        if (ventana != nullptr && !guardada) Modificado = Modificado || cambiadaAntes;
    });
    AvanceTrabajo avance(this, Traduce("Saving %1").arg(QFileInfo(fichero).fileName()));
    const bool grabado = GrabaFicheroKVD(QFile::encodeName(fichero).constData(), datos->Registros, datos->Bitmaps,
                                         &datos->Configuracion, &error, avance.Funcion());
    if (!avance.Termina() && !grabado) return false;  // cancelled: an earlier file is left as it was
    if (ventana == nullptr) return grabado;
    if (!grabado) {
        avisa(TraduceMotivoGrabacion(error));
        return false;
    }
    AvisaNotaGrabacion(this, fichero, error);
    PonTitulo(fichero);
    // The Windows menu names the window by its new file, as it names an opened one.
    itemMenu_->setText(TextoDeMenu(fichero));
    guardada = true;
    return true;
}

void TVen1::PonTitulo(const QString& texto) { setWindowTitle(TituloLiteral(texto)); }

QString TVen1::Titulo() const { return TextoDeTitulo(windowTitle()); }

void TVen1::FormCloseQuery(bool& CanClose) {
    CanClose = true;
    if (!Modificado) return;
    MessageRequest pregunta;
    pregunta.texto = Traduce("Save changes to %1?").arg(Titulo());
    pregunta.icono = MessageIcon::Question;
    pregunta.botones = MessageButtons::YesNoCancel;
    switch (ShowMessage(this, pregunta)) {
        case MessageAnswer::No: return;
        case MessageAnswer::Yes:
            // The chooser and the save come once this close has returned: a close that comes while
            // the save runs finds no close of the window on the stack (which would take it as done)
            // and waits for the save.
            TrabajoEnCurso::EnReposo([ventana = QPointer<TVen1>(this)] {
                if (ventana == nullptr || ventana->vp_ == nullptr) return;
                if (const std::optional<QString> fichero = ChooseFile(ventana, ventana->vp_->SaveDialog1)) {
                    ventana->GrabaComo(*fichero);
                }
            });
            CanClose = false;
            return;
        default: CanClose = false; return;
    }
}

void TVen1::FormClose() {
    if (vp_ != nullptr) vp_->QuitaVentanaDeMenu(itemMenu_);
    // A long recording's records are freed in steps after the window, and every work that reads
    // them, have let them go.
    if (vp_ != nullptr && vp_->Liberador() != nullptr) vp_->Liberador()->Entrega(Datos);
    CacheRegistros = {};
    cerrada_ = true;
}

void TVen1::closeEvent(QCloseEvent* event) {
    // A print job draws from the data windows between its pages: they stay until it ends.
    if (informe::Imprimiendo()) {
        event->ignore();
        return;
    }
    if (cerrada_) {
        event->accept();
        return;
    }
    bool puedeCerrar = true;
    FormCloseQuery(puedeCerrar);
    if (!puedeCerrar) {
        event->ignore();
        return;
    }
    FormClose();
    QMdiSubWindow::closeEvent(event);
}

// ---- the Summary's text fields -----------------------------------------------------------------

void TVen1::LugarMedidaExit() {
    const std::string texto = ATextoFichero(Summary->LugarMedida->text());
    if (texto == Configuracion.LugarMedida) return;
    Configuracion.LugarMedida = texto;
    Modificado = true;
}

void TVen1::ClienteExit() {
    const std::string texto = ATextoFichero(Summary->Cliente->text());
    if (texto == Configuracion.Cliente) return;
    Configuracion.Cliente = texto;
    Modificado = true;
}

void TVen1::MemoNotasExit() {
    const QString contenido = Summary->MemoNotas->toPlainText();
    const QStringList lineas = contenido.isEmpty() ? QStringList() : contenido.split('\n');
    std::vector<std::string>& notas = Configuracion.Notas;
    if (static_cast<std::size_t>(lineas.size()) == notas.size()) {
        for (std::size_t i = 0; i < notas.size(); ++i) {
            std::string linea = ATextoFichero(lineas[static_cast<qsizetype>(i)]);
            if (linea == notas[i]) continue;
            notas[i] = std::move(linea);
            Modificado = true;
        }
        return;
    }
    Modificado = true;
    notas.clear();
    for (const QString& linea : lineas) notas.push_back(ATextoFichero(linea));
}

int TVen1::EditDe(QObject* control) const {
    if (control == Summary->LugarMedida) return 1;
    if (control == Summary->Cliente) return 2;
    if (control == Summary->MemoNotas || control == Summary->MemoNotas->viewport()) return 3;
    return 0;
}

// Double click and mouse press on the three text fields tell the main window's Edit commands
// which field they work on; a double click selects the whole text.
bool TVen1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == contenido_) AjustaTamanoHojaP();
        else if (auto* hoja = qobject_cast<QWidget*>(watched); hoja != nullptr && hoja->parentWidget() != nullptr) {
            AjustaPanelDeHoja(hoja);
        }
    }
    const int edit = EditDe(watched);
    const bool doble = event->type() == QEvent::MouseButtonDblClick;
    if (edit != 0 && (doble || event->type() == QEvent::MouseButtonPress)) {
        if (vp_ != nullptr) vp_->EditActivo = edit;
        if (doble) {
            if (edit == 3) {
                Summary->MemoNotas->selectAll();
            } else {
                static_cast<QLineEdit*>(edit == 1 ? Summary->LugarMedida : Summary->Cliente)->selectAll();
            }
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}
