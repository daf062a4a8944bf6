// The data window's Harmonics and Power Harmonics pages: their tool bars, the drawing of their
// chart panels and the handlers of their boxes.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

#include "BarraHoja.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

bool Marcado(const QAbstractButton* boton) { return boton != nullptr && boton->isChecked(); }

QRadioButton* Radio(BarraHoja* barra, const char* nombre, const char* texto) {
    auto* boton = new QRadioButton(texto, barra);
    boton->setObjectName(nombre);
    barra->Anyade(boton);
    return boton;
}

QCheckBox* Casilla(BarraHoja* barra, const QString& nombre, const QString& texto, bool marcada = false) {
    auto* caja = new QCheckBox(texto, barra);
    caja->setObjectName(nombre);
    caja->setChecked(marcada);
    barra->Anyade(caja);
    return caja;
}

// The counters that give a page something to draw.
bool HayArmonicos(const ContadoresRegistros& c) {
    return c.NumInterEspectro || c.NumEspectroV || c.NumEspectroA || c.NumDistorsionV || c.NumDistorsionA ||
           c.NumKFactorA || c.NumEspectroFV || c.NumEspectroFA;
}

bool HayArmonicosW(const ContadoresRegistros& c) {
    return c.NumEspectroW || c.NumDistorsionW || c.NumKFactorW || c.NumEspectroFW;
}

}  // namespace

void TVen1::CreaPaginasArmonicos() {
    for (const bool potencia : {false, true}) {
        QWidget* hoja = potencia ? HojaArmonicosW : HojaArmonicos;
        auto* barra = new BarraHoja(hoja, potencia ? "ToolBar10" : "ToolBar3");
        const QString w = potencia ? QStringLiteral("W") : QString();
        QRadioButton* histograma = Radio(barra, potencia ? "ArmHistogramaW" : "ArmHistograma", "Histogram");
        QRadioButton* tiempo = Radio(barra, potencia ? "ArmTiempoW" : "ArmTiempo", "Time evolution");
        QRadioButton* fase = Radio(barra, potencia ? "ArmPhaseAngleW" : "ArmPhaseAngle", "Phase Angle");
        histograma->setChecked(true);
        barra->Separa();
        QCheckBox* kFactor = Casilla(barra, potencia ? "CheckKFactorW" : "CheckKFactorA",
                                     potencia ? "K-Factor W" : "K-Factor A");
        QCheckBox* distorsion = Casilla(barra, "Armdistorsion" + w, "THD", true);
        std::array<QCheckBox*, 12>& ordenes = potencia ? ArmW : Arm;
        for (int h = 0; h < kCajasOrden; ++h) {
            ordenes[static_cast<std::size_t>(h)] =
                Casilla(barra, QStringLiteral("Arm%1").arg(h) + w, QString::number(h), h == 3 || h == 5 || h == 7);
        }
        QCheckBox* resto = Casilla(barra, "Armresto" + w, "Rest");
        const auto manejador = potencia ? &TVen1::Arm0WClick : &TVen1::Arm2Click;
        std::vector<QAbstractButton*> botones{histograma, tiempo, kFactor, distorsion, resto};
        // The Power Harmonics page's Phase Angle button has no handler of its own.
        if (!potencia) botones.push_back(fase);
        botones.insert(botones.end(), ordenes.begin(), ordenes.end());
        if (potencia) {
            ToolBar10 = barra;
            ArmHistogramaW = histograma;
            ArmTiempoW = tiempo;
            ArmPhaseAngleW = fase;
            CheckKFactorW = kFactor;
            ArmdistorsionW = distorsion;
            ArmrestoW = resto;
            Arm1W = ArmW[1];
        } else {
            CheckInterArmonicos = Casilla(barra, "CheckInterArmonicos", "Interharmonics");
            botones.push_back(CheckInterArmonicos);
            ToolBar3 = barra;
            ArmHistograma = histograma;
            ArmTiempo = tiempo;
            ArmPhaseAngle = fase;
            CheckKFactorA = kFactor;
            Armdistorsion = distorsion;
            Armresto = resto;
        }
        for (QAbstractButton* boton : botones) connect(boton, &QAbstractButton::clicked, this, manejador);
    }
}

EntornoArmonicos TVen1::EntornoPaginaArmonicos(bool potencia) {
    EntornoArmonicos e;
    e.potencia = potencia;
    ControlesArmonicos& c = e.controles;
    c.Histograma = potencia ? ArmHistogramaW : ArmHistograma;
    c.Tiempo = potencia ? ArmTiempoW : ArmTiempo;
    c.Fase = potencia ? ArmPhaseAngleW : ArmPhaseAngle;
    c.KFactor = potencia ? CheckKFactorW : CheckKFactorA;
    c.Distorsion = potencia ? ArmdistorsionW : Armdistorsion;
    const std::array<QCheckBox*, 12>& ordenes = potencia ? ArmW : Arm;
    std::copy(ordenes.begin(), ordenes.end(), c.Ordenes.begin());
    c.Resto = potencia ? ArmrestoW : Armresto;
    c.InterArmonicos = potencia ? nullptr : CheckInterArmonicos;
    const EstadoPanel& principal = Paneles[potencia ? kPanelArmonicosW : kPanelArmonicos];
    const EstadoPanel& distorsion = Paneles[potencia ? kPanelDistorsionW : kPanelDistorsion];
    for (int j = 0; j < kNumCanales; ++j) e.conDatos[j] = principal.ConDatos[j] || distorsion.ConDatos[j];
    e.panel = &Panel(potencia ? kPanelArmonicosW : kPanelArmonicos);
    if (vp_ != nullptr) {
        e.textos.CadenaPorcentaje = vp_->CadenaPorcentaje->text();
        e.textos.CadenaHarmonicOrder = vp_->CadenaHarmonicOrder->text();
        e.textos.CadenaKFactorA = vp_->CadenaKFactorA->text();
        e.textos.CadenaKFactorW = vp_->CadenaKFactorW->text();
        e.hayTHD = vp_->HayTHD;
        e.verCursores = vp_->VerCursores2->isChecked();
    }
    return e;
}

// Every chart of the page's panel with data, the first shown one with the legend. With power
// phase angles the legend starts afresh at chart 4, so each group of four has one.
void TVen1::DibujaPanelArmonicos(bool potencia) {
    GraficosPanel& panel = Panel(potencia ? kPanelArmonicosW : kPanelArmonicos);
    const bool hay = potencia ? HayArmonicosW(*this) : HayArmonicos(*this);
    if (!hay || panel.GraficosVisibles().isEmpty()) return;
    const VentanaGraficos v = ContextoGraficos();
    EntornoArmonicos e = EntornoPaginaArmonicos(potencia);
    const bool porGrupos = potencia && NumEspectroFW != 0;
    bool leyenda = true;
    std::optional<VistaArmonicos> vista;
    for (int j = 0; j < kNumCanales; ++j) {
        if (porGrupos && j == 4) leyenda = true;
        if (!panel.ConDatos[j] || panel.Graficos[j] == nullptr) continue;
        vista = DibujaArmonicos(v, e, *panel.Graficos[j], j, Inicio, Fin, leyenda && panel.Visible[j]);
        if (panel.Visible[j]) leyenda = false;
        if (!PasoDibujo()) return;
    }
    if (vista) AplicaVistaArmonicos(potencia, *vista);
    // The stack shows bottom labels and title on its last chart only.
    AjustaPanelDeHoja(Hoja(potencia ? kHojaArmonicosW : kHojaArmonicos));
}

// On its own page, the view decides the zoom commands, the graph scroll bar and the page height.
void TVen1::AplicaVistaArmonicos(bool potencia, VistaArmonicos vista) {
    if (PaginaActiva() != (potencia ? kHojaArmonicosW : kHojaArmonicos)) return;
    const bool histograma = vista == VistaArmonicos::Histograma;
    if (vp_ != nullptr) {
        const bool mas = !histograma && ZoomMasPosible;
        const bool menos = !histograma && ZoomMenosPosible;
        vp_->BotonZoomMas->setEnabled(mas);
        for (QAction* a : {vp_->ToolsZoomIn, vp_->ZoomIn2}) a->setEnabled(mas);
        vp_->BotonZoomMenos->setEnabled(menos);
        for (QAction* a : {vp_->ToolsZoomOut, vp_->ZoomOut2, vp_->ToolsRestoreZoom, vp_->RestoreZoom2}) a->setEnabled(menos);
    }
    BarraDesplGrafico->setVisible(!histograma);
    AjustaTamanoHojaP();
}

void TVen1::Arm2Click() { ClickArmonicos(false); }

void TVen1::Arm0WClick() { ClickArmonicos(true); }

// A box of a harmonics page: the cursor, legend and series commands follow the view, and the
// page's charts are drawn again and stacked anew.
void TVen1::ClickArmonicos(bool potencia) {
    if (vp_ != nullptr && !vp_->ControlesListos) return;
    const bool tiempo = potencia ? Marcado(ArmTiempoW) || Marcado(ArmPhaseAngleW)
                                 : Marcado(ArmTiempo) || Marcado(ArmPhaseAngle);
    if (vp_ != nullptr) {
        for (QAction* a : {vp_->VerCursores1, vp_->VerLeyenda1, vp_->VerCursores2, vp_->VerLeyenda2}) a->setEnabled(tiempo);
        // Setting the series boxes stands for the user's click on them: the show flags follow (a page
        // drawn with other flags is drawn again when it is next shown).
        const std::pair<QCheckBox*, bool*> cajas[] = {{vp_->Maximum, &VerMaximo}, {vp_->Minimum, &VerMinimo}};
        for (const auto& [caja, flag] : cajas) {
            caja->setEnabled(!tiempo);
            caja->setChecked(!tiempo);
            *flag = !tiempo;
        }
    }
    RedibujaPagina(potencia ? kHojaArmonicosW : kHojaArmonicos);
}
