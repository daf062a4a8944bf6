/*
 * Builds, styles, lays out and tears down one panel's stack of Chart widgets, one per channel
 * slot. Visible, ConDatos and Exponente are references into a shared EstadoPanel, so the panel and
 * the state see the same flags. CreaGrafico makes and styles a slot's chart. AjustaTamano places
 * the charts that exist and have data through ApilaGraficos. GraficosVisibles feeds the clipboard
 * copy. The three statics are shared by every panel.
 */
#include "GraficosPanel.h"

#include <QMenu>

#include "VistaTemporal.h"

using lumetra::plot::AxisStyle;
using lumetra::plot::Chart;

// Shared by all panels; any panel's destructor resets it and FormaZoom to null.
Chart* GraficosPanel::GraficoActual = nullptr;
lumetra::plot::ChartSeries* GraficosPanel::FormaZoom = nullptr;
int GraficosPanel::SerieCursor = -1;

namespace {

// Starting the maxima at -kSinLimite and the minima at +kSinLimite lets the first real value
// replace each one.
constexpr double kSinLimite = 1e100;

// The look both vertical axes share; `visible` and the grid differ.
void PreparaEjeVertical(AxisStyle& eje, bool visible, bool rejilla) {
    eje.visible = visible;
    eje.lineWidth = 1;
    // The label area is as wide as the text "200,00" in the axis's label font.
    eje.labelsSize = Chart::textWidth(QStringLiteral("200,00"), eje.labelFont);
    eje.valueFormat = QStringLiteral("0.###");
    eje.gridVisible = rejilla;
    eje.gridColor = Qt::gray;
    eje.gridStyle = Qt::DotLine;
    eje.increment = 0;
}

}  // namespace

// The flags are bound by reference, so estado must outlive the panel.
GraficosPanel::GraficosPanel(lumetra::EstadoPanel& estado)
    : Visible(estado.Visible), ConDatos(estado.ConDatos), Exponente(estado.Exponente) {
    MaxIzq.fill(-kSinLimite);
    MinIzq.fill(kSinLimite);
    MaxDer.fill(-kSinLimite);
    MinDer.fill(kSinLimite);
}

// Deletes the chart of each slot marked with data and clears that slot's Visible and ConDatos
// flags in the shared state.
GraficosPanel::~GraficosPanel() {
    for (int i = 0; i < kNumCanales; ++i) {
        if (!ConDatos[i]) continue;
        Visible[i] = ConDatos[i] = false;
        delete Graficos[i];
        Graficos[i] = nullptr;
    }
    GraficoActual = nullptr;
    FormaZoom = nullptr;
}

void GraficosPanel::CreaGrafico(int slot, QWidget* hoja) {
    // An out-of-range slot, or one that already has a chart, is left untouched, so a repeated call
    // keeps the first chart.
    if (slot < 0 || slot >= kNumCanales || Graficos[slot] != nullptr) return;
    auto* grafico = new Chart(hoja);
    grafico->setObjectName(QStringLiteral("Grafico%1").arg(slot));
    Graficos[slot] = grafico;

    lumetra::plot::ChartLook& look = grafico->editLook();
    look.view3D = false;
    look.background = Qt::white;
    look.titleColor = Qt::black;
    look.frameVisible = true;
    look.marginLeft = 1;
    look.marginRight = 1;
    look.marginTop = 6;
    look.marginBottom = 1;
    grafico->editLegend().visible = false;

    PreparaEjeVertical(grafico->leftAxis().editStyle(), true, true);
    PreparaEjeVertical(grafico->rightAxis().editStyle(), false, false);
    AxisStyle& abajo = grafico->bottomAxis().editStyle();
    abajo.labelStyle = lumetra::plot::LabelStyle::Value;
    abajo.gridColor = Qt::gray;
    abajo.gridStyle = Qt::DotLine;
    abajo.lineVisible = false;
    abajo.labelsVisible = false;
    abajo.minorTicks = true;

    lumetra::plot::CursorTool& cursor = grafico->cursorTool();
    cursor.setSnap(true);
    cursor.setPen(QPen(QColor(Qt::black), 2));
    cursor.setFollowMouse(true);
    cursor.setActive(false);

    grafico->setContextMenuPolicy(Qt::CustomContextMenu);
    // The chart is the connection's context, so the handler goes away when the chart is deleted.
    QObject::connect(grafico, &QWidget::customContextMenuRequested, grafico, [this, grafico](const QPoint& p) {
        if (MenuEmergente != nullptr) MenuEmergente->popup(grafico->mapToGlobal(p));
    });
    ConectaManejadores(grafico);
    // The chart first shows or hides according to the shared Visible flag of its slot.
    grafico->setVisible(Visible[slot]);
}

void GraficosPanel::AjustaTamano(int width, int bottom, int top) {
    bool hayTitulo = false;
    for (int i = 0; i < kNumCanales; ++i) {
        if (!ConDatos[i] || Graficos[i] == nullptr) continue;
        Graficos[i]->setVisible(Visible[i]);
        // If any stacked chart still has a bottom-axis title, ApilaGraficos is told that a title
        // is present.
        if (!Graficos[i]->bottomAxis().style().title.isEmpty()) hayTitulo = true;
    }
    FlagsCanal conGrafico{};
    // Only slots that have both data and a chart take part in the stack.
    for (int i = 0; i < kNumCanales; ++i) conGrafico[i] = ConDatos[i] && Graficos[i] != nullptr;
    const auto pila = lumetra::charts::ApilaGraficos(conGrafico, Visible, hayTitulo, bottom, top, EtiquetasAbajo);
    for (const lumetra::charts::RectGrafico& r : pila) {
        Chart* grafico = Graficos[r.slot];
        grafico->setGeometry(0, r.top, width, r.height);
        AxisStyle& abajo = grafico->bottomAxis().editStyle();
        abajo.labelsVisible = r.etiquetasAbajo;
        // A title cleared here is not brought back when that chart later shows its labels again.
        if (!r.etiquetasAbajo) abajo.title.clear();
    }
}

QList<Chart*> GraficosPanel::GraficosVisibles() const {
    QList<Chart*> lista;
    for (int i = 0; i < kNumCanales; ++i) {
        if (Visible[i] && Graficos[i] != nullptr) lista.append(Graficos[i]);
    }
    return lista;
}

// Copies the panel's visible charts in slot order.
void GraficosPanel::CopiaPortapapeles(GraficosPanel& panel) { Chart::copyStackToClipboard(panel.GraficosVisibles()); }

int GraficosPanel::SlotDe(const Chart* grafico) const {
    for (int i = 0; i < kNumCanales; ++i) {
        // A null chart matches no slot and gives -1.
        if (grafico != nullptr && Graficos[i] == grafico) return i;
    }
    return -1;
}
