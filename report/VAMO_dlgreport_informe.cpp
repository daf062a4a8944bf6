// The report writer: one print job with the summary page, the charts of every group of the chosen
// span drawn on a scratch chart styled for paper, three to a page, and the charts of the whole
// printed span after the last group.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <optional>

#include "BusyCursor.h"
#include "Chart.h"
#include "DibujaArmonicos.h"
#include "DibujaDips.h"
#include "DibujaFormasOnda.h"
#include "DibujaPerfilRMS.h"
#include "DibujaTension.h"
#include "GraficosPanel.h"
#include "Impresora.h"
#include "Translation.h"
#include "VAMO_dlgreport.h"

using namespace lumetra;
using namespace lumetra::informe;

namespace {

// Draws one chart of a family into the scratch chart.
using RutinaFamilia = void (*)(VentanaInforme& v, const GraficosPanel& panel, plot::Chart& grafico, int slot,
                               TDateTime desde, TDateTime hasta, bool leyenda);

void DibujaFamiliaTension(VentanaInforme& v, const GraficosPanel& panel, plot::Chart& grafico, int slot,
                          TDateTime desde, TDateTime hasta, bool leyenda) {
    charts::ControlesTension controles = v.ControlesPaginaTension();
    charts::DibujaTension(v.ContextoGraficos(), controles, panel, grafico, slot, desde, hasta, leyenda);
}

void DibujaFamiliaFrecuencia(VentanaInforme& v, const GraficosPanel& panel, plot::Chart& grafico, int slot,
                             TDateTime desde, TDateTime hasta, bool) {
    charts::ControlesFrecuencia controles = v.ControlesPaginaFrecuencia();
    charts::DibujaFrecuencia(v.ContextoGraficos(), controles, panel, grafico, slot, desde, hasta);
}

void DibujaFamiliaFlicker(VentanaInforme& v, const GraficosPanel& panel, plot::Chart& grafico, int slot,
                          TDateTime desde, TDateTime hasta, bool leyenda) {
    charts::ControlesFlicker controles = v.ControlesPaginaFlicker();
    charts::DibujaFlicker(v.ContextoGraficos(), controles, panel, grafico, slot, desde, hasta, leyenda);
}

void DibujaFamiliaPotencia(VentanaInforme& v, const GraficosPanel& panel, plot::Chart& grafico, int slot,
                           TDateTime desde, TDateTime hasta, bool leyenda) {
    charts::ControlesPotencia controles = v.ControlesPaginaPotencia();
    charts::DibujaPotencia(v.ContextoGraficos(), controles, panel, grafico, slot, desde, hasta, leyenda);
}

void DibujaFamiliaEnergia(VentanaInforme& v, const GraficosPanel& panel, plot::Chart& grafico, int slot,
                          TDateTime desde, TDateTime hasta, bool leyenda) {
    charts::ControlesEnergia controles = v.ControlesPaginaEnergia();
    charts::DibujaEnergia(v.ContextoGraficos(), controles, panel, grafico, slot, desde, hasta, leyenda);
}

void DibujaFamiliaMains(VentanaInforme& v, const GraficosPanel& panel, plot::Chart& grafico, int slot,
                        TDateTime desde, TDateTime hasta, bool leyenda) {
    charts::ControlesMains controles = v.ControlesPaginaMains();
    charts::DibujaMainsSignaling(v.ContextoGraficos(), controles, panel, grafico, slot, desde, hasta, leyenda);
}

// A chart of the Harmonics or Power Harmonics page in the view the dialog chose for it.
void DibujaFamiliaArmonicos(VentanaInforme& v, bool potencia, charts::VistaArmonicos vista, plot::Chart& grafico,
                            int slot, TDateTime desde, TDateTime hasta, bool leyenda) {
    charts::EntornoArmonicos e = v.EntornoPaginaArmonicos(potencia);
    const charts::VentanaGraficos contexto = v.ContextoGraficos();
    switch (vista) {
        case charts::VistaArmonicos::Histograma:
            charts::DibujaArmonicosHistograma(contexto, e, grafico, slot, desde, hasta, false);
            break;
        case charts::VistaArmonicos::Tiempo:
            charts::DibujaArmonicosTiempo(contexto, e, grafico, slot, desde, hasta, leyenda);
            break;
        case charts::VistaArmonicos::Fase:
            charts::DibujaArmonicosFase(contexto, e, grafico, slot, desde, hasta, leyenda);
            break;
    }
}

bool Marcada(const QAbstractButton* caja) { return caja != nullptr && caja->isChecked(); }

// The Power page's Total chart is left out when only Cos Phi is ticked there.
bool OmiteTotalPotencia(VentanaInforme& v, int slot) {
    if (slot != 3) return false;
    const charts::ControlesPotencia c = v.ControlesPaginaPotencia();
    return !Marcada(c.CheckPActiva) && !Marcada(c.CheckPReactiva) && !Marcada(c.CheckPAparente) &&
           !Marcada(c.CheckDPower) && !Marcada(c.CheckFactorPotencia) && !Marcada(c.CheckDFactorPotencia) &&
           Marcada(c.CheckCosenoPhi);
}

// The Energy charts name their aggregation interval when the page aggregates.
QString LineaAgregacion(VentanaInforme& v) {
    const charts::ControlesEnergia c = v.ControlesPaginaEnergia();
    if (!Marcada(c.CheckAcum) || c.MinAgregarE == nullptr || c.SecAgregarE == nullptr) return {};
    return Traduce("Aggregation interval:") + c.MinAgregarE->text() + TraduceEnContexto("minutes", "m.") + ' ' +
           c.SecAgregarE->text() + TraduceEnContexto("seconds", "s.");
}

// The title prefix of a family: its caption (the page's, or the string table's) and its suffix
// ("%. ", " V/A. "). Where the family names the caption's English, the joined words read as the
// dialog's check box ("Frequency/Unbalance%", "Unbalance V/A") when the catalogue has them whole;
// the closing ". " follows.
QString PrefijoTitulo(const char* ingles, const QString& caption, const char* prefijo) {
    const QString sufijo = QString::fromLatin1(prefijo);
    if (ingles == nullptr) return caption + sufijo;
    const QString cierre = sufijo.endsWith(QStringLiteral(". ")) ? QStringLiteral(". ") : QString();
    const QString medio = sufijo.chopped(cierre.size());
    return TraduceCompuesto(QString::fromLatin1(ingles) + medio, caption + medio) + cierre;
}

// The chart families in printing order. The two harmonics families draw in the view their list
// in the dialog names, in place of a routine.
struct Familia {
    QCheckBox* TDlgInforme::*caja;
    int hoja;    // the page whose panel and caption the family uses
    int panel;
    int primerSlot, ultimoSlot;
    const char* prefijo;  // the title prefix after the sheet caption
    const char* cadena;   // a string-table caption in place of the sheet caption, or none
    const char* ingles;   // the caption's English where the joined prefix is one message, or none
    bool leyendaSiempre;
    RutinaFamilia rutina;
    bool (*omite)(VentanaInforme& v, int slot) = nullptr;      // a chart the family leaves out
    QString (*segundaLinea)(VentanaInforme& v) = nullptr;      // a second title line
    QComboBox* TDlgInforme::*vista = nullptr;                   // the view list of a harmonics family
    bool Dibujable() const { return rutina != nullptr || vista != nullptr; }
};

const Familia kFamilias[] = {
    {&TDlgInforme::CBVoltsAmps, kHojaTension, kPanelTension, 0, 7, ". ", nullptr, nullptr, false,
     DibujaFamiliaTension},
    {&TDlgInforme::CBArmonicos, kHojaArmonicos, kPanelArmonicos, 0, 7, ". ", nullptr, nullptr, false, nullptr, nullptr,
     nullptr, &TDlgInforme::ComboArmonicos},
    {&TDlgInforme::CBFreqUnb, kHojaFrecuencia, kPanelFrecuencia, 0, 0, "%. ", nullptr, "Frequency/Unbalance", false,
     DibujaFamiliaFrecuencia},
    {&TDlgInforme::CBUnbalance, kHojaFrecuencia, kPanelFrecuencia, 1, 1, " V/A. ", "CadenaDesequilibrio", "Unbalance",
     false, DibujaFamiliaFrecuencia},
    {&TDlgInforme::CBFlicker, kHojaFlicker, kPanelFlicker, 0, 3, ". ", nullptr, nullptr, false, DibujaFamiliaFlicker},
    {&TDlgInforme::CBPotencia, kHojaPotencia, kPanelPotencia, 0, 3, ". ", nullptr, nullptr, false, DibujaFamiliaPotencia,
     OmiteTotalPotencia},
    {&TDlgInforme::CBEnergia, kHojaEnergia, kPanelEnergia, 0, 3, ". ", nullptr, nullptr, false, DibujaFamiliaEnergia,
     nullptr, LineaAgregacion},
    {&TDlgInforme::CBMainsSign, kHojaMainsSignaling, kPanelMains, 0, 7, ". ", nullptr, nullptr, false,
     DibujaFamiliaMains},
    {&TDlgInforme::CBArmPotencia, kHojaArmonicosW, kPanelArmonicosW, 0, 7, ". ", nullptr, nullptr, false, nullptr, nullptr,
     nullptr, &TDlgInforme::ComboArmPotencia},
};

constexpr double kSinLimite = 9999999;

void PreparaEjes(plot::Chart& grafico, const plot::Chart* enPantalla) {
    for (const plot::AxisSide lado : {plot::AxisSide::Left, plot::AxisSide::Right}) {
        grafico.axis(lado).setMinMax(-kSinLimite, kSinLimite);
        if (enPantalla == nullptr) continue;
        const plot::ChartAxis& eje = enPantalla->axis(lado);
        if (eje.minimum() <= eje.maximum()) grafico.axis(lado).setMinMax(eje.minimum(), eje.maximum());
    }
}

void FuenteDe(QFont& fuente, int puntos) { fuente.setPointSize(puntos); }

}  // namespace

// The view a harmonics family's list names, by the captions of the main window's string table;
// the phase angle when the list names neither of the others.
charts::VistaArmonicos TDlgInforme::VistaDeLista(const QComboBox* lista) const {
    const QString elegida = lista != nullptr ? lista->currentText() : QString();
    if (elegida == CadenaPrincipal("CadenaHistogram", "Histogram")) return charts::VistaArmonicos::Histograma;
    if (elegida == CadenaPrincipal("CadenaTimeEvolution", "Time evolution")) return charts::VistaArmonicos::Tiempo;
    return charts::VistaArmonicos::Fase;
}

// ---- looks of the scratch chart ------------------------------------------------------------------

void TDlgInforme::FormatoEjes(plot::Chart& grafico) {
    for (const plot::AxisSide lado : {plot::AxisSide::Left, plot::AxisSide::Bottom}) {
        plot::AxisStyle& s = grafico.axis(lado).editStyle();
        s.visible = true;
        s.lineVisible = true;
        s.lineWidth = 1;
        FuenteDe(s.labelFont, 10);
        FuenteDe(s.titleFont, 10);
    }
    plot::AxisStyle& derecho = grafico.rightAxis().editStyle();
    derecho.visible = false;
    derecho.lineVisible = false;
    plot::ChartLook& look = grafico.editLook();
    look.frameVisible = true;
    look.frameWidth = 2;
    look.frameColor = Qt::black;
    // The last time label stands centred on the plot's right end: the picture keeps room for its
    // half and for the white strip over the cell's right edge, so that it prints whole.
    const QFont& etiquetas = grafico.bottomAxis().style().labelFont;
    const double mitad = AnchoMedido(QStringLiteral("00:00.00"), etiquetas) / 2.0;
    look.marginRight = std::max(look.marginRight, (mitad + kAlcanceBordes) / 10.0);
    // The printed labels read as those on the screen, with the user's separators.
    look.decimalSeparator = QString::fromStdString(Formatos.decimalSeparator);
    look.dateTimeSettings = Formatos.dateTime;
}

int TDlgInforme::AnchoMedido(const QString& texto, const QFont& fuente) {
    for (const auto& [t, f, ancho] : AnchosMedidos) {
        if (t == texto && f == fuente) return ancho;
    }
    const int ancho = plot::Chart::textWidth(texto, fuente);
    AnchosMedidos.emplace_back(texto, fuente, ancho);
    return ancho;
}

// Each style starts from a new chart, so nothing of the chart printed before carries over.
void TDlgInforme::FormatoGrafico(plot::Chart& grafico) {
    grafico.reset();
    plot::ChartLook& look = grafico.editLook();
    look.view3D = false;
    look.background = Qt::white;
    look.gradient = false;
    look.titleColor = Qt::black;
    grafico.editLegend().visible = false;
    FormatoEjes(grafico);
    plot::AxisStyle& izquierdo = grafico.leftAxis().editStyle();
    izquierdo.labelsSize = AnchoMedido(QStringLiteral("2000,00"), izquierdo.labelFont);
    for (plot::AxisStyle* s : {&izquierdo, &grafico.bottomAxis().editStyle()}) {
        s->gridVisible = true;
        s->gridColor = Qt::gray;
        s->gridStyle = Qt::DotLine;
    }
    plot::AxisStyle& abajo = grafico.bottomAxis().editStyle();
    abajo.labelStyle = plot::LabelStyle::Value;
    abajo.title.clear();
    grafico.rightAxis().editStyle().gridVisible = false;
}

void TDlgInforme::FormatoGraficoTransitorio(plot::Chart& grafico) {
    grafico.reset();
    charts::PreparaGraficoFormaOnda(grafico, false);
    plot::ChartLook& look = grafico.editLook();
    look.view3D = false;
    look.background = Qt::white;
    look.titleColor = Qt::black;
    plot::LegendStyle& leyenda = grafico.editLegend();
    leyenda.visible = true;
    FuenteDe(leyenda.font, 10);
    FormatoEjes(grafico);
    plot::AxisStyle& derecho = grafico.rightAxis().editStyle();
    derecho.gridVisible = false;
    derecho.title = CadenaPrincipal("CadenaAmps", "Amps");
    FuenteDe(derecho.titleFont, 8);
    FuenteDe(derecho.labelFont, 10);
    grafico.rightAxis().setAutomatic(true);
    plot::AxisStyle& izquierdo = grafico.leftAxis().editStyle();
    izquierdo.labelsSize = AnchoMedido(QStringLiteral("200,0"), izquierdo.labelFont);
    izquierdo.gridColor = Qt::gray;
    izquierdo.gridStyle = Qt::DotLine;
    izquierdo.title = CadenaPrincipal("CadenaVolts", "Volts");
    izquierdo.startPercent = 1;
    izquierdo.endPercent = 99;
    grafico.leftAxis().setAutomatic(true);
    plot::AxisStyle& abajo = grafico.bottomAxis().editStyle();
    abajo.increment = 0;
    abajo.gridColor = Qt::gray;
    abajo.gridStyle = Qt::DotLine;
    abajo.title = CadenaPrincipal("CadenaMsec", "msec");
    grafico.bottomAxis().setAutomatic(true);
}

void TDlgInforme::FormatoGraficoEstadistica(plot::Chart& grafico) {
    grafico.reset();
    plot::ChartLook& look = grafico.editLook();
    look.view3D = false;
    look.background = Qt::white;
    look.titleColor = Qt::black;
    grafico.editLegend().visible = false;
    FormatoEjes(grafico);
    plot::AxisStyle& izquierdo = grafico.leftAxis().editStyle();
    izquierdo.labelsSize = AnchoMedido(QStringLiteral("200,0"), izquierdo.labelFont);
    izquierdo.gridColor = Qt::black;
    izquierdo.gridStyle = Qt::DotLine;
    if (ventana_ != nullptr && ventana_->Widget() != nullptr) {
        if (const auto* h = ventana_->Widget()->findChild<plot::Chart*>("Histograma")) {
            izquierdo.title = h->axis(plot::AxisSide::Left).style().title;
        }
    }
    plot::AxisStyle& abajo = grafico.bottomAxis().editStyle();
    abajo.increment = 0;
    abajo.gridStyle = Qt::DotLine;
    abajo.title = CadenaPrincipal("CadenaMsec", "msec");
    grafico.bottomAxis().setAutomatic(true);
}

// The page's classes, titles and count axis, then the paper's looks.
void TDlgInforme::FormatoGraficoDips(plot::Chart& grafico) {
    grafico.reset();
    charts::PreparaGraficoDips(grafico);
    plot::ChartLook& look = grafico.editLook();
    look.background = Qt::white;
    look.view3D = true;
    look.depthPercent = 50;
    look.frameVisible = true;
    look.frameWidth = 1;
    look.frameColor = Qt::black;
    look.titleVisible = true;
    look.titleAlignment = Qt::AlignRight;
    grafico.editLegend().visible = true;
    for (const plot::AxisSide lado : {plot::AxisSide::Left, plot::AxisSide::Bottom}) {
        plot::AxisStyle& s = grafico.axis(lado).editStyle();
        FuenteDe(s.labelFont, 8);
        FuenteDe(s.titleFont, 8);
        s.gridColor = Qt::gray;
        s.gridStyle = Qt::DotLine;
    }
    plot::AxisStyle& izquierdo = grafico.leftAxis().editStyle();
    izquierdo.labelsSize = AnchoMedido(QStringLiteral("200,0"), izquierdo.labelFont);
    if (ventana_ != nullptr && ventana_->Widget() != nullptr) {
        if (const auto* d = ventana_->Widget()->findChild<plot::Chart*>("GrDips")) {
            izquierdo.title = d->axis(plot::AxisSide::Left).style().title;
        }
    }
    grafico.bottomAxis().editStyle().increment = 0;
    grafico.bottomAxis().setAutomatic(true);
}

// ---- the report ----------------------------------------------------------------------------------

// The report's cells, three to a page, start below its pages' header.
Rectangulo TDlgInforme::CeldaInforme(Lienzo& c, int n) const {
    return CeldaBajoCabecera(n, 3, c.Ancho(), c.Alto(), cabeceraInforme_);
}

int TDlgInforme::AlturaGraficoInforme(Lienzo& c) const { return AlturaMetafile(DentroDeBordes(CeldaInforme(c, 0))); }

void TDlgInforme::BotonInformeOKClick() {
    if (ventana_ == nullptr || ventana_->Registros().empty()) {
        accept();
        return;
    }
    BusyCursor reloj;
    if (Imprimiendo() || !DialogoImprimir(this)) {
        reject();
        return;
    }
    TrabajoImpresion trabajo(Impresora(), this, PruebaInforme(*ventana_));
    if (!trabajo.Abierto()) {
        reject();
        return;
    }
    const bool impreso = trabajo.Imprime([this](Lienzo& c) {
        c.FijaFuente("Arial");
        EscribeInforme(c, *ventana_);
    });
    if (!impreso && trabajo.PapelRechazado()) {
        reject();
        return;
    }
    accept();
}

// The report is weighed page by page as the job draws it: drawn whole only to be weighed, a long
// recording's report would keep the job from starting.
PruebaPapel TDlgInforme::PruebaInforme(VentanaInforme& v) {
    const PaginasLegibles paginas = [this, &v](QSizeF papel, const PaginasAPesar& cuales) {
        // The logo prints on the job's first page whatever the measuring drew (a Cancel at a step
        // of the drawing too).
        const auto logotipo = qScopeGuard([this, impreso = LogotipoImpreso] { LogotipoImpreso = impreso; });
        const int ilegible = PrimeraIlegible(papel, [this, &v](Lienzo& c) {
            c.FijaFuente("Arial");
            EscribeInforme(c, v);
        }, cuales);
        return ilegible;
    };
    return {[paginas](QSizeF papel) { return paginas(papel, {}) == 0; }, true, paginas};
}

PruebaPapel TDlgInforme::PruebaPagina(VentanaInforme& v, int pagina, int paginas) {
    const auto legible = [this, &v, pagina, paginas](QSizeF papel) {
        const auto comoEstaba = qScopeGuard([this, logotipo = LogotipoImpreso] {
            MuestraRejilla = false;
            LogotipoImpreso = logotipo;
        });
        // The Spreadsheet's rows are weighed on a row of each of their shapes.
        MuestraRejilla = pagina == kHojaRejilla;
        return ImprimeLegible(papel, [this, &v, pagina](Lienzo& c) {
            c.FijaFuente("Arial");
            ImprimePagina(c, v, pagina);
        }, MuestraRejilla ? 0 : paginas);
    };
    return {legible, false};
}

int TDlgInforme::ImprimeEstadisticasInforme(Lienzo& c, VentanaInforme& v, plot::Chart& scratch, TDateTime desde,
                                            TDateTime hasta, int n) {
    const GraficosPanel* tension = v.Panel(kPanelTension);
    if (tension == nullptr) return n;
    for (int canal = 0; canal < 4; ++canal) {
        if (!tension->Visible[canal]) continue;
        n = CompruebaSaltoPagina(c, n, v.Titulo());
        const Rectangulo celda = CeldaInforme(c, n);
        ++n;
        FormatoGraficoEstadistica(scratch);
        v.CalculaEstadisticas(&scratch, canal, desde, hasta);
        scratch.editLook().titleLines = QStringList{v.TituloHoja(kHojaEstadisticas) + ". " + TextoIntervalo(desde, hasta)};
        // The step of the value axis from the histogram's own range.
        double minimo = 0, maximo = 0;
        for (int i = 0; i < scratch.seriesCount(); ++i) {
            const plot::ChartSeries* s = scratch.series(i);
            if (s->count() == 0 || s->verticalAxis() != plot::VerticalAxis::Left) continue;
            minimo = std::min(minimo, s->minY());
            maximo = std::max(maximo, s->maxY());
        }
        scratch.leftAxis().setAutomatic(true);
        scratch.leftAxis().editStyle().increment = PasoEstadistica((maximo - minimo) / 30);
        ColocaGrafico(c, scratch, celda, AlturaGraficoInforme(c));
    }
    return n;
}

int TDlgInforme::ImprimeDipsInforme(Lienzo& c, VentanaInforme& v, plot::Chart& scratch, TDateTime desde,
                                    TDateTime hasta, int n) {
    n = CompruebaSaltoPagina(c, n, v.Titulo());
    const Rectangulo celda = CeldaInforme(c, n);
    ++n;
    FormatoGraficoDips(scratch);
    charts::DibujaDips(v.ContextoGraficos(), v.CanalesEventos(), scratch, desde, hasta);
    // The title is printed on the page above the chart, not in it.
    const auto fechaHora = [this](TDateTime t) { return QString::fromStdString(FormatoFecha("c", t, Formatos)); };
    const QString titulo = v.TituloHoja(kHojaDips) + ". " + CadenaPrincipal("CadenaFrom", "From ") + fechaHora(desde) +
                           CadenaPrincipal("CadenaTo", " to ") + fechaHora(hasta);
    // Half a line above the cell, in the gap under the chart before it, clear of that chart's
    // axis title whatever the printer's resolution.
    c.FijaTamanoFuente(6);
    const int alto = c.AltoTexto(titulo);
    c.Texto(static_cast<int>(0.5 * c.Ancho() - 0.5 * c.AnchoTexto(titulo)), celda.arriba - alto - alto / 2, titulo);
    scratch.editLook().titleLines.clear();
    // In a cell lower than this many of the title's lines the chart is printed smaller than on a
    // full-size paper: its depth, which takes its height from the count axis, shallower with the
    // square of the cell's height, and its legend and count axis title in as much larger a font,
    // so that they keep a legible size.
    constexpr double kLineasCeldaHonda = 22;
    const double baja = std::min(1.0, celda.Alto() / (kLineasCeldaHonda * std::max(alto, 1)));
    scratch.editLook().depthPercent *= baja * baja;
    plot::AxisStyle& cuentas = scratch.leftAxis().editStyle();
    cuentas.titleFont.setPointSizeF(cuentas.titleFont.pointSizeF() / baja);
    plot::LegendStyle& leyenda = scratch.editLegend();
    leyenda.alignment = Qt::AlignRight;
    leyenda.font.setPointSizeF(7 / baja);
    leyenda.fontColor = Qt::black;
    leyenda.frameColor = Qt::black;
    leyenda.symbolPen = true;
    leyenda.visible = true;
    ColocaGrafico(c, scratch, celda, AlturaGraficoInforme(c));
    return n;
}

int TDlgInforme::ImprimeTransitoriosGrupo(Lienzo& c, VentanaInforme& v, plot::Chart& scratch, const GrupoInforme& g,
                                          int n) {
    const ListaRegistros& registros = v.Registros();
    // Read where a transient is drawn: most groups have none, or are passed over.
    std::optional<charts::TextosFormasOnda> textos;
    const plot::Chart* enPantalla = nullptr;
    const int mh = AlturaGraficoInforme(c);
    for (int m = g.primero; m <= g.ultimo && m < static_cast<int>(registros.size()); ++m) {
        if (registros[static_cast<std::size_t>(m)]->Clase != 'T') continue;
        n = CompruebaSaltoPagina(c, n, v.Titulo());
        if (c.PaginaPasada()) {
            ++n;
            continue;
        }
        if (!textos) {
            textos.emplace();
            textos->CadenaCanal = CadenaPrincipal("CadenaCanal", textos->CadenaCanal);
            enPantalla = v.Widget() != nullptr ? v.Widget()->findChild<plot::Chart*>("GrTrans") : nullptr;
        }
        FormatoGraficoTransitorio(scratch);
        PreparaEjes(scratch, enPantalla);
        const FlagsCanal canales = v.CanalesTransitorio(m);
        // Each transient at the sample rate of the mains frequency where it lies.
        const int muestras = charts::FrecuenciaMuestreo(charts::FrecuenciaRed(registros, m));
        charts::DibujaTransitorio(v.ContextoGraficos(), *textos, scratch, m, muestras, canales);
        ColocaGrafico(c, scratch, CeldaInforme(c, n), mh);
        ++n;
    }
    return n;
}

int TDlgInforme::ImprimePerfiles(Lienzo& c, VentanaInforme& v, plot::Chart& scratch, const GrupoInforme& g, int n) {
    const GraficosPanel* panel = v.Panel(kPanelPerfiles);
    const ListaRegistros& registros = v.Registros();
    std::optional<QString> prefijo;  // read where a profile is drawn
    const int mh = AlturaGraficoInforme(c);
    for (int m = g.primero; m <= g.ultimo && m < static_cast<int>(registros.size()); ++m) {
        const BaseEvent& registro = *registros[static_cast<std::size_t>(m)];
        if (registro.Clase != 'R') continue;
        const auto* perfil = dynamic_cast<const PerfilRMS*>(&registro);
        if (perfil == nullptr) continue;
        // One chart per channel of the profile.
        for (int ch = 0; ch < kNumCanales; ++ch) {
            if (!perfil->Canal[ch]) continue;
            n = CompruebaSaltoPagina(c, n, v.Titulo());
            if (c.PaginaPasada()) {
                ++n;
                continue;
            }
            if (!prefijo) prefijo = v.TituloHoja(kHojaPerfiles) + ". ";
            FormatoGrafico(scratch);
            PreparaEjes(scratch, panel != nullptr ? panel->Graficos[ch] : nullptr);
            // Each profile's chart of a channel shown on the page carries the legend.
            const bool leyenda = panel != nullptr && panel->Visible[ch];
            charts::DibujaPerfilRMS(v.ContextoGraficos(), scratch, ch, m, leyenda, panel);
            scratch.editLook().titleLines = QStringList{*prefijo + scratch.look().titleLines.join(' ')};
            ColocaGrafico(c, scratch, CeldaInforme(c, n), mh);
            ++n;
        }
    }
    return n;
}

namespace {

// The report's transients set the main window's channel boxes; whatever way the report ends, they
// follow the active page's rule again.
class RestauraCanales {
public:
    explicit RestauraCanales(VentanaInforme& v) : v_(v) {}
    ~RestauraCanales() { v_.RestauraCanalesPagina(); }
    RestauraCanales(const RestauraCanales&) = delete;
    RestauraCanales& operator=(const RestauraCanales&) = delete;

private:
    VentanaInforme& v_;
};

}  // namespace

void TDlgInforme::EscribeInforme(Lienzo& c, VentanaInforme& v) {
    ventana_ = &v;
    LogotipoImpreso = false;
    FechaImpresa.reset();
    AnchosMedidos.clear();
    const ListaRegistros& registros = v.Registros();
    if (registros.empty()) return;
    const RestauraCanales canales(v);
    const QString fichero = v.Titulo();
    cabeceraInforme_ = AlturaCabecera(c);
    const SpanInforme span = CalculaSpan(EleccionActual(), registros.front()->Tiempo, registros.back()->Tiempo);
    if (ImprimirTitulo->isChecked()) {
        PasoDeDibujo();
        ImprimeSumario(c, v, span.inicio, span.fin);
        c.NuevaPagina();
    }

    auto scratch = std::make_unique<plot::Chart>();
    const int mh = AlturaGraficoInforme(c);
    int n = 0;
    // The data window's pages are drawn for the report, each a step of the drawing (on a long
    // recording each takes a while).
    const auto dibuja = [&v](int hoja) {
        PasoDeDibujo();
        v.AseguraPaginaDibujada(hoja);
    };
    for (const Familia& f : kFamilias) {
        if ((this->*f.caja)->isChecked() && f.Dibujable()) dibuja(f.hoja);
    }
    if (CBEventProf->isChecked()) dibuja(kHojaPerfiles);

    const int cuantos = static_cast<int>(SelIntervalo->currentIndex());
    const TDateTime L = cuantos >= 0 && cuantos < static_cast<int>(DuracionIntervalo.size())
                            ? DuracionIntervalo[static_cast<std::size_t>(cuantos)]
                            : 0.0;
    const std::vector<GrupoInforme> grupos = CortaGrupos(registros, span, L);
    // What each family prints alike in every group, read once for the printout.
    struct FamiliaImpresa {
        const Familia* familia;
        const GraficosPanel* panel;
        charts::VistaArmonicos vista;
        bool leyendaSiempre;
        QString prefijo;
    };
    std::vector<FamiliaImpresa> familias;
    for (const Familia& f : kFamilias) {
        const GraficosPanel* panel = v.Panel(f.panel);
        if (!(this->*f.caja)->isChecked() || !f.Dibujable() || panel == nullptr) continue;
        const charts::VistaArmonicos vista = f.vista != nullptr ? VistaDeLista(this->*f.vista)
                                                                : charts::VistaArmonicos::Tiempo;
        // A histogram has no time axis to share: each one keeps its legend.
        const bool leyendaSiempre = f.leyendaSiempre || (f.vista != nullptr && vista == charts::VistaArmonicos::Histograma);
        const QString caption = f.cadena != nullptr ? CadenaPrincipal(f.cadena, QString::fromLatin1(f.ingles))
                                                    : v.TituloHoja(f.hoja);
        familias.push_back({&f, panel, vista, leyendaSiempre, PrefijoTitulo(f.ingles, caption, f.prefijo)});
    }
    for (const GrupoInforme& g : grupos) {
        // Written where a chart of the group is drawn, not for a group passed over.
        std::optional<QString> intervalo;
        for (const auto& [familia, panel, vista, leyendaSiempre, prefijo] : familias) {
            const Familia& f = *familia;
            bool leyenda = true;
            for (int slot = f.primerSlot; slot <= f.ultimoSlot; ++slot) {
                if (!panel->Visible[slot] || panel->Graficos[slot] == nullptr) continue;
                if (f.omite != nullptr && f.omite(v, slot)) continue;
                n = CompruebaSaltoPagina(c, n, fichero);
                if (c.PaginaPasada()) {
                    // A page passed over takes its cell, not the chart's records.
                    leyenda = leyendaSiempre;
                    ++n;
                    continue;
                }
                FormatoGrafico(*scratch);
                PreparaEjes(*scratch, panel->Graficos[slot]);
                if (f.vista != nullptr) {
                    DibujaFamiliaArmonicos(v, f.panel == kPanelArmonicosW, vista, *scratch, slot, g.desde, g.hasta,
                                           leyenda);
                } else {
                    f.rutina(v, *panel, *scratch, slot, g.desde, g.hasta, leyenda);
                }
                leyenda = leyendaSiempre;
                if (!intervalo) intervalo = TextoIntervalo(g.tituloDesde, g.tituloHasta);
                QStringList titulo{prefijo + *intervalo};
                if (f.segundaLinea != nullptr) {
                    if (const QString linea = f.segundaLinea(v); !linea.isEmpty()) titulo << linea;
                }
                scratch->editLook().titleLines = titulo;
                ColocaGrafico(c, *scratch, CeldaInforme(c, n), mh);
                ++n;
            }
        }
        if (CBTransit->isChecked()) n = ImprimeTransitoriosGrupo(c, v, *scratch, g, n);
        if (CBEventProf->isChecked()) n = ImprimePerfiles(c, v, *scratch, g, n);
    }

    // The waveform chart prints as the page shows it.
    if (CBWaveform->isChecked() && v.Widget() != nullptr) {
        if (auto* forma = v.Widget()->findChild<plot::Chart*>("GrWaveform")) {
            n = CompruebaSaltoPagina(c, n, fichero);
            const Rectangulo celda = CeldaInforme(c, n);
            ColocaGrafico(c, *forma, celda, AlturaMetafile(DentroDeBordes(celda)));
            ++n;
        }
    }
    // An empty span prints no statistics and no dips.
    if (!grupos.empty()) {
        const TDateTime P1 = grupos.front().desde;
        const TDateTime C = grupos.back().tituloHasta;
        if (CBStatistics->isChecked()) n = ImprimeEstadisticasInforme(c, v, *scratch, P1, C, n);
        if (CBDipsSwells->isChecked()) n = ImprimeDipsInforme(c, v, *scratch, P1, C, n);
    }
    ImprimeCabecera(c, QString(), fichero);
}
