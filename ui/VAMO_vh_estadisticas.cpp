// The data window's Statistics page: the histogram of one channel over the visible span, its
// labels, and the radio buttons that choose the value kind and the channel.

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "BarraHoja.h"
#include "DibujaEstadisticas.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

// Fixed width of the right-hand column that holds the From/To dates and the statistic labels; the
// histogram gets the rest of the row through its stretch of 1.
constexpr int kAnchoEtiquetas = 160;

// Puts a radio button on the bar and registers it in the group under id, so the group's signals
// report that id and not the button.
QRadioButton* Radio(BarraHoja* barra, QButtonGroup* grupo, const char* nombre, const QString& texto, int id) {
    auto* boton = new QRadioButton(texto, barra);
    boton->setObjectName(nombre);
    barra->Anyade(boton);
    grupo->addButton(boton, id);
    return boton;
}

}  // namespace

// The value kind buttons get group ids 0, 1 and 2, and the channel buttons get ids 1 to 8. The
// starting checks are set before either group is connected, so building the page runs no handler.
void TVen1::CreaPaginaEstadisticas() {
    ToolBar1 = new BarraHoja(Statistics, "ToolBar1");
    auto* valores = new QButtonGroup(this);
    SelMaximo = Radio(ToolBar1, valores, "SelMaximo", "Maximum", 0);
    SelMedia = Radio(ToolBar1, valores, "SelMedia", "Average", 1);
    SelMinimo = Radio(ToolBar1, valores, "SelMinimo", "Minimum", 2);
    SelMedia->setChecked(true);
    ToolBar1->Separa();
    Panel1 = new QWidget(ToolBar1);
    Panel1->setObjectName("Panel1");
    auto* fila = new QHBoxLayout(Panel1);
    fila->setContentsMargins(0, 0, 0, 0);
    StaticText1 = new QLabel("Selected channel:", Panel1);
    StaticText1->setObjectName("StaticText1");
    fila->addWidget(StaticText1);
    auto* canales = new QButtonGroup(this);
    const char* const textos[kNumCanales] = {"L1", "L2", "L3", "N", "5", "6", "7", "8"};
    for (int c = 0; c < kNumCanales; ++c) {
        auto* boton = new QRadioButton(textos[c], Panel1);
        boton->setObjectName(QStringLiteral("SelCanal%1").arg(c + 1));
        // Only the first four channel buttons (L1, L2, L3, N) start visible; buttons 5 to 8 stay
        // hidden.
        boton->setVisible(c < 4);
        // The id is the channel index plus one, so SelCanal1Click receives 1 to 8. For example,
        // the "N" button sends 4.
        canales->addButton(boton, c + 1);
        fila->addWidget(boton);
        SelCanal[static_cast<std::size_t>(c)] = boton;
    }
    SelCanal[0]->setChecked(true);
    ToolBar1->Anyade(Panel1);
    // A click that changes the choice runs the handler once.
    connect(valores, &QButtonGroup::idToggled, this, [this](int, bool on) {
        // idToggled fires twice per change, once for the button losing its check and once for the
        // one gaining it; only the second passes. Nothing runs until presentada_ is set.
        if (on && presentada_) SelMaximoClick();
    });
    connect(canales, &QButtonGroup::idClicked, this, [this](int numero) {
        // idClicked also fires when the checked button is clicked again; comparing with the last
        // number handled skips that redraw.
        if (numero != canalPulsado_) SelCanal1Click(numero);
    });

    // The histogram chart is plain 2D and has no legend.
    Histograma = new plot::Chart(Statistics);
    Histograma->setObjectName("Histograma");
    Histograma->editLegend().visible = false;
    Histograma->editLook().view3D = false;

    auto* etiquetas = new QVBoxLayout;
    // Each entry pairs a label member with its object name and starting text. The loop below
    // creates the labels top to bottom in this order and stores each one in its member through the
    // pointer-to-member.
    const struct {
        QLabel* TVen1::*campo;
        const char* nombre;
        const char* texto;
    } labels[] = {
        {&TVen1::LabelFrom, "LabelFrom", "From"},
        {&TVen1::LabelFechaInicial, "LabelFechaInicial", ""},
        {&TVen1::LabelTo, "LabelTo", "To"},
        {&TVen1::LabelFechaFinal, "LabelFechaFinal", ""},
        {&TVen1::Maximo, "Maximo", ""},
        {&TVen1::Minimo, "Minimo", ""},
        {&TVen1::MediaMuestral, "MediaMuestral", ""},
        {&TVen1::DesviacionTipica, "DesviacionTipica", ""},
        {&TVen1::Percentil5, "Percentil5", ""},
        {&TVen1::Percentil95, "Percentil95", ""},
        {&TVen1::de85a110, "de85a110", ""},
        {&TVen1::de90a110, "de90a110", ""},
    };
    for (const auto& l : labels) {
        auto* label = new QLabel(l.texto, Statistics);
        label->setObjectName(l.nombre);
        label->setWordWrap(true);
        etiquetas->addWidget(label);
        this->*l.campo = label;
    }
    // The stretch keeps the labels packed at the top of the column.
    etiquetas->addStretch(1);
    auto* derecha = new QWidget(Statistics);
    derecha->setFixedWidth(kAnchoEtiquetas);
    derecha->setLayout(etiquetas);
    auto* cuerpo = new QHBoxLayout;
    cuerpo->setContentsMargins(0, 0, 0, 0);
    cuerpo->addWidget(Histograma, 1);
    cuerpo->addWidget(derecha);
    // The tool bar sits on top, and the histogram and label column take all the spare height.
    auto* hoja = new QVBoxLayout(Statistics);
    hoja->setContentsMargins(0, 0, 0, 0);
    hoja->setSpacing(0);
    hoja->addWidget(ToolBar1);
    hoja->addLayout(cuerpo, 1);
}

// Gathers the page's buttons and labels for DibujaEstadisticas. The unit texts, the max/min texts
// and the formats come from the main window only when vp_ exists; otherwise they keep their
// default values.
ControlesEstadisticas TVen1::ControlesPaginaEstadisticas() const {
    ControlesEstadisticas c;
    c.SelMaximo = SelMaximo;
    c.SelMedia = SelMedia;
    c.SelMinimo = SelMinimo;
    c.MediaMuestral = MediaMuestral;
    c.DesviacionTipica = DesviacionTipica;
    c.Percentil5 = Percentil5;
    c.Percentil95 = Percentil95;
    c.de85a110 = de85a110;
    c.de90a110 = de90a110;
    c.Minimo = Minimo;
    c.Maximo = Maximo;
    c.LabelFechaInicial = LabelFechaInicial;
    c.LabelFechaFinal = LabelFechaFinal;
    if (vp_ != nullptr) {
        c.CadenaVolts = vp_->CadenaVolts->text();
        c.CadenaAmps = vp_->CadenaAmps->text();
        c.CadenaMax = vp_->CadenaMax->text();
        c.CadenaMin = vp_->CadenaMin->text();
        c.formatos = vp_->Formatos;
    }
    return c;
}

void TVen1::CalculaEstadisticas(plot::Chart* chart, int channel, TDateTime from, TDateTime to) {
    if (chart == nullptr || channel < 0 || channel >= kNumCanales) return;
    // Draws into the given chart, which need not be Histograma, but always passes this page's
    // labels.
    DibujaEstadisticas(ContextoGraficos(), ControlesPaginaEstadisticas(), *chart, channel, from, to);
    // A print's statistics leave their figures in the page's labels.
    if (chart != Histograma) dibujada_[kHojaEstadisticas].reset();
}

// The captions of the channel buttons follow the wiring and the phase naming of the recording.
void TVen1::NombraBotonesCanal() {
    // Without the main window the captions stay as created.
    if (vp_ == nullptr) return;
    // Sets the first cuantos buttons to the matching line of memo followed by "(V)"; the buttons
    // after them keep their captions.
    const auto nombra = [this](const QPlainTextEdit* memo, int cuantos) {
        for (int c = 0; c < cuantos; ++c) {
            SelCanal[static_cast<std::size_t>(c)]->setText(TVP::Linea(memo, c) + QStringLiteral("(V)"));
        }
    };
    switch (NombresBotonesCanal(Configuracion)) {
        case NombresCanales::US: nombra(vp_->Fases_US, 4); break;
        // The delta namings rename three buttons, and the US naming renames four.
        case NombresCanales::USDelta: nombra(vp_->Fases_US_Delta, 3); break;
        case NombresCanales::EuroDelta: nombra(vp_->Fases_Euro_Delta, 3); break;
        case NombresCanales::SinCambio: break;
    }
}

// Which kind is chosen does not matter here; the redraw reads SelMaximo, SelMedia and SelMinimo
// itself.
void TVen1::SelMaximoClick() { RedibujaPagina(kHojaEstadisticas); }

void TVen1::SelCanal1Click(int numero) {
    canalPulsado_ = numero;
    int canal = numero - 1;
    // With Configuracion.Tipo '1' the fourth button maps to index 1. For example, numero 4 first
    // gives canal 3, which is then replaced by 1.
    if (Configuracion.Tipo == '1' && SelCanal[3]->isChecked()) canal = 1;
    CanalEstadistica = canal;
    RedibujaPagina(kHojaEstadisticas);
}
