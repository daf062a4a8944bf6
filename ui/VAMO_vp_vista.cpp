// The main window's View and chart commands: the page items, the channel boxes and their View >
// Channels items, the series boxes, Legend and Cursors, the chart popups' first-click flags,
// Preferences, the saving of a chart picture and the vertical-scale items.

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QMenu>
#include <QPainter>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QBuffer>
#include <QFile>

#include <cstdio>
#include <string>

#include "Dialogs.h"
#include "GraficosPagina.h"
#include "Impresora.h"
#include "MotivosGrabacion.h"
#include "SaveFile.h"
#include "Translation.h"
#include "VAMO_dlggraficos.h"
#include "TrabajosEnCurso.h"
#include "VAMO_dlgpreferences.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

namespace {

// The panel of a chart page, as the channel boxes act on it.
struct PaginaCanales {
    // A page index, as PaginaActiva returns it.
    int pagina;
    // That page's panel, as an index for Panel and Paneles.
    int panel;
};
// Pages missing here, such as Frequency and Summary, get no change from the generic path of
// CheckCanalClick. Spreadsheet, Dips, Transients, Waveform and Distortion are handled before that
// path.
constexpr PaginaCanales kPaginasCanales[] = {
    {kHojaTension, kPanelTension},       {kHojaArmonicos, kPanelArmonicos}, {kHojaPotencia, kPanelPotencia},
    {kHojaFlicker, kPanelFlicker},       {kHojaPerfiles, kPanelPerfiles},   {kHojaEnergia, kPanelEnergia},
    {kHojaMainsSignaling, kPanelMains},  {kHojaArmonicosW, kPanelArmonicosW},
};

// Linear search of the table. Returns null when the page has no channel panel.
const PaginaCanales* PaginaCanalesDe(int pagina) {
    for (const PaginaCanales& p : kPaginasCanales) {
        if (p.pagina == pagina) return &p;
    }
    return nullptr;
}

// False both when the box is unchecked and when no button has that object name.
bool Marcada(const TVen1& v, const char* nombre) {
    const auto* caja = v.findChild<QAbstractButton*>(QString::fromLatin1(nombre));
    return caja != nullptr && caja->isChecked();
}

// The Power page draws its fourth (Total) chart only while a quantity that has a total is chosen;
// unknown until the page's boxes exist.
std::optional<bool> TotalPotenciaDibujable(const TVen1& v) {
    // The cos phi box stands for the Power page's boxes as a whole: while it is missing, the
    // answer is unknown.
    if (v.findChild<QAbstractButton*>(QStringLiteral("CheckCosenoPhi")) == nullptr) return std::nullopt;
    // Any of these quantities allows a total. Otherwise the total is drawable only when cos phi is
    // unchecked: with cos phi alone checked the result is false, and with nothing checked it is
    // true.
    for (const char* nombre : {"CheckPActiva", "CheckPReactiva", "CheckPAparente", "CheckDPower", "CheckFactorPotencia",
                               "CheckDFactorPotencia"}) {
        if (Marcada(v, nombre)) return true;
    }
    return !Marcada(v, "CheckCosenoPhi");
}

// The panels that Legend and Cursors act on: the harmonics panels only in their time views.
std::vector<GraficosPanel*> PanelesTemporales(TVen1& v) {
    // These seven panels are always included, whichever page is shown.
    std::vector<GraficosPanel*> paneles;
    for (int numero : {kPanelTension, kPanelFrecuencia, kPanelPotencia, kPanelFlicker, kPanelPerfiles, kPanelEnergia,
                       kPanelMains}) {
        paneles.push_back(&v.Panel(numero));
    }
    // A missing button counts as unchecked, and either of the two views is enough.
    const auto tiempo = [](QAbstractButton* a, QAbstractButton* b) {
        return (a != nullptr && a->isChecked()) || (b != nullptr && b->isChecked());
    };
    if (tiempo(v.ArmTiempo, v.ArmPhaseAngle)) paneles.push_back(&v.Panel(kPanelArmonicos));
    if (tiempo(v.ArmTiempoW, v.ArmPhaseAngleW)) paneles.push_back(&v.Panel(kPanelArmonicosW));
    return paneles;
}

// The single chart of a page that has one, by its name.
plot::Chart* GraficoUnico(TVen1& v, int pagina) {
    // Only these four pages have a single named chart. Every other page gives null, so the caller
    // falls through to the panels.
    const char* nombre = nullptr;
    switch (pagina) {
        case kHojaEstadisticas: nombre = "Histograma"; break;
        case kHojaDips: nombre = "GrDips"; break;
        case kHojaTransitorios: nombre = "GrTrans"; break;
        case kHojaWaveform: nombre = "GrWaveform"; break;
        default: return nullptr;
    }
    return v.findChild<plot::Chart*>(QString::fromLatin1(nombre));
}

}  // namespace

// Lists the charts the active page shows: its single chart when it has one, otherwise the visible
// charts of its panel for Frequency, Distortion and the pages in kPaginasCanales. Any other page,
// such as Summary, gives an empty list, which SaveChartAsEMF2Click takes as nothing to save.
QList<plot::Chart*> GraficosDePagina(TVen1& v) {
    const int pagina = v.PaginaActiva();
    if (plot::Chart* unico = GraficoUnico(v, pagina)) return {unico};
    if (pagina == kHojaFrecuencia || pagina == kHojaDistorsion || PaginaCanalesDe(pagina) != nullptr) {
        if (GraficosPanel* panel = v.PanelDePagina(pagina)) return panel->GraficosVisibles();
    }
    return {};
}

// ---- pages -----------------------------------------------------------------------------------------

void TVP::PaginasClick(int hoja) {
    // Out-of-range pages and a missing window are ignored. Picking the page already shown only
    // clears its cursors, because setting a tab to its own index brings no page change.
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr || hoja < 0 || hoja >= kNumHojas) return;
    if (QAction* item = ItemPagina(hoja)) item->setChecked(true);
    if (v->PaginaActiva() == hoja) v->QuitaCursores();
    else v->HojaPestanyas->setCurrentIndex(hoja);  // the page change runs QuitaCursores
}

QAction* TVP::ItemPagina(int hoja) const {
    // One entry at each page's index, in page order. Index 11 has no menu item, and
    // ConectaComandosVista skips its null.
    QAction* const items[kNumHojas] = {SummaryPages, SpreadsheetPages, VoltsAmpsPages, StatisticsPages,
                                       DipsSwellsPages, TransientsPages, HarmonicsPages, FreqUnbalPages,
                                       PowerPages, FlickerPages, ScreensPages, nullptr,
                                       EventProfilesPages, EnergyPages, VRTPages, MainsSignalingPages,
                                       PowerHarmonicsPages, WaveformPages};
    return hoja >= 0 && hoja < kNumHojas ? items[hoja] : nullptr;
}

// ---- channels --------------------------------------------------------------------------------------

void TVP::ViewChannelClick(int n) {
    // Channels are numbered 1 to 8 here and 0 to 7 in the arrays.
    if (n < 1 || n > 8) return;
    // Qt has checked or unchecked the item already: the box follows, and its handler runs on a change.
    const bool marcado = ViewChannel[n - 1]->isChecked();
    // On no change it returns, so CheckCanalClick never runs for a box that did not move.
    if (CheckCanal[n - 1]->isChecked() == marcado) return;
    CheckCanal[n - 1]->setChecked(marcado);
    CheckCanalClick(n);
}

void TVP::CheckCanalClick(int n) {
    // All eight View items are synced first, so they follow the boxes even with no active window
    // or while printing.
    for (int c = 0; c < 8; ++c) ViewChannel[c]->setChecked(CheckCanal[c]->isChecked());
    TVen1* v = VentanaDatosActiva();
    // While a print runs, a box change reaches the menu only and leaves the window as it is.
    if (n < 1 || n > 8 || v == nullptr || informe::Imprimiendo()) return;
    const int canal = n - 1;
    const bool marcado = CheckCanal[canal]->isChecked();
    const int pagina = v->PaginaActiva();
    switch (pagina) {
        // On the Spreadsheet, only channels with DipsCanales set take part. The tension panel
        // always follows the box, the four others only where they hold data for that channel, and
        // the event flags follow too. Nothing is redrawn.
        case kHojaRejilla:
            if (!v->DipsCanales[canal]) return;
            v->Paneles[kPanelTension].Visible[canal] = marcado;
            for (int panel : {kPanelArmonicos, kPanelFlicker, kPanelPotencia, kPanelDistorsion}) {
                if (v->Paneles[panel].ConDatos[canal]) v->Paneles[panel].Visible[canal] = marcado;
            }
            v->EventosCanales[canal] = marcado;
            return;
        case kHojaDips:
        case kHojaTransitorios:
        case kHojaWaveform: {
            // Each event page keeps its own channel flags, and the page decides which set the box
            // edits.
            FlagsCanal& flags = pagina == kHojaDips ? v->EventosCanales
                                : pagina == kHojaTransitorios ? v->TransitorioCanales
                                                               : v->FormaCanales;
            flags[canal] = marcado;
            // Before ControlesListos is set, only the flags change and nothing is redrawn.
            if (ControlesListos) v->AseguraPaginaActiva();
            return;
        }
        case kHojaDistorsion:
            v->Panel(kPanelDistorsion).Visible[canal] = marcado;
            if (ControlesListos) {
                // The Distortion panel is laid out again to its page's size after a channel is
                // shown or hidden.
                v->Panel(kPanelDistorsion).AjustaTamano(v->HojaDistorsion->width(), v->HojaDistorsion->height(), 0);
            }
            return;
        default: break;
    }
    const PaginaCanales* p = PaginaCanalesDe(pagina);
    if (p == nullptr) return;
    GraficosPanel& panel = v->Panel(p->panel);
    panel.Visible[canal] = marcado;
    const bool armonicos = pagina == kHojaArmonicos || pagina == kHojaArmonicosW;
    // On the harmonics pages, the visibility is stored but nothing is laid out until the controls
    // are ready.
    if (armonicos && !ControlesListos) return;
    // The page is redrawn only while the panel still shows some chart. On the Power page,
    // AplicaTotalPotencia then sets the Total box.
    if (ControlesListos && !panel.GraficosVisibles().isEmpty()) {
        v->AseguraPaginaActiva();
        if (pagina == kHojaPotencia) AplicaTotalPotencia(*v, n);
    }
    v->AjustaPanelDeHoja(v->Hoja(pagina));
}

// Keeps the fourth channel box, which shows the Power page's Total chart, in line with the
// quantities chosen. Nothing happens while the boxes are unknown or when the power panel has no
// data in slot 3.
void TVP::AplicaTotalPotencia(TVen1& v, int n) {
    const std::optional<bool> dibujable = TotalPotenciaDibujable(v);
    if (!dibujable || !v.Panel(kPanelPotencia).ConDatos[3]) return;
    // No total can be drawn, so the fourth box and its View item are unchecked and disabled.
    if (!*dibujable) {
        CheckCanal[3]->setChecked(false);
        CheckCanal[3]->setEnabled(false);
        ViewChannel[3]->setChecked(false);
        ViewChannel[3]->setEnabled(false);
        // Unchecking the box stands for the user's click: the Total chart goes.
        v.MuestraTotalPotencia(false);
        return;
    }
    // A click on box 3 while the Total chart is hidden enables box 4 and runs its handler as a
    // click. That nested call passes n = 4, so it never re-enters this branch.
    if (n == 3 && !v.Panel(kPanelPotencia).Visible[3]) {
        CheckCanal[3]->setEnabled(true);
        ViewChannel[3]->setEnabled(true);
        // Checking the box stands for the user's click on it.
        CheckCanal[3]->setChecked(true);
        CheckCanalClick(4);
    }
}

// ---- series boxes ----------------------------------------------------------------------------------

void TVP::CajaSeriesClick(QCheckBox* caja) {
    TVen1* v = VentanaDatosActiva();
    // The three series boxes never end up all unchecked: when a click would leave none, a
    // substitute is checked first.
    if (!Maximum->isChecked() && !Average->isChecked() && !Minimum->isChecked() && caja != Eventos) {
        // One series always stays: Average, or on the Event Profiles page of an M640 the other extreme.
        QCheckBox* sustituta = Average;
        // Example: with none left on such a recording, unchecking Maximum brings back Minimum and
        // unchecking Minimum brings back Maximum. Everywhere else, Average returns.
        if (caja != Average && v != nullptr && v->PaginaActiva() == kHojaPerfiles && v->Configuracion.Tipo == 'F') {
            sustituta = caja == Maximum ? Minimum : Maximum;
        }
        sustituta->setChecked(true);
        // The recursive call stores the substitute's flag and finds a box checked, so it does not
        // recurse again. When the substitute is the clicked box, nothing is left to store.
        CajaSeriesClick(sustituta);
        if (sustituta == caja) return;
    }
    if (v == nullptr) return;
    // The flag of the clicked box. Any box other than the three series boxes maps to VerEventos.
    bool& flag = caja == Maximum ? v->VerMaximo : caja == Average ? v->VerMedia : caja == Minimum ? v->VerMinimo
                                                                                                : v->VerEventos;
    flag = caja->isChecked();
    // Eventos redraws even before the controls are ready, while the series boxes wait for
    // ControlesListos.
    if (caja == Eventos || ControlesListos) v->AseguraPaginaActiva();
}

void TVP::MaximumClick() { CajaSeriesClick(Maximum); }
void TVP::AverageClick() { CajaSeriesClick(Average); }
void TVP::MinimumClick() { CajaSeriesClick(Minimum); }
void TVP::EventosClick() { CajaSeriesClick(Eventos); }

// ---- legend and cursors ----------------------------------------------------------------------------

void TVP::VerLeyenda1Click() {
    // The wiring has undone Qt's toggle, so the item still shows the old state and its inverse is
    // the new one. The three legend items are then set alike.
    const bool on = !VerLeyenda1->isChecked();
    for (QAction* item : {VerLeyenda1, VerLeyenda2, VerLeyendaTransit3}) item->setChecked(on);
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return;
    for (GraficosPanel* panel : PanelesTemporales(*v)) {
        for (plot::Chart* grafico : panel->GraficosVisibles()) grafico->editLegend().visible = on;
    }
    // The transient and waveform charts follow on every page, looked up by object name.
    for (const char* nombre : {"GrTrans", "GrWaveform"}) {
        if (auto* grafico = v->findChild<plot::Chart*>(QString::fromLatin1(nombre))) grafico->editLegend().visible = on;
    }
}

void TVP::VerLeyenda2Click() {
    VerLeyenda1Click();
    MarcaPaginaActiva();
}

void TVP::VerLeyendaTransit3Click() {
    VerLeyenda1Click();
    MarcaPaginaActiva();
}

// Both cursor items run the second item's handler.
void TVP::VerCursores1Click() { VerCursores2Click(); }

// ---- first-click flags -----------------------------------------------------------------------------

void TVP::PopupMenuChartPopup() {
    // Clears the first-click flag of the active page's panel, on the eight listed pages only.
    // Event Profiles and Distortion keep theirs.
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return;
    switch (const int pagina = v->PaginaActiva()) {
        case kHojaTension:
        case kHojaArmonicos:
        case kHojaFrecuencia:
        case kHojaPotencia:
        case kHojaFlicker:
        case kHojaEnergia:
        case kHojaMainsSignaling:
        case kHojaArmonicosW: v->PanelDePagina(pagina)->PrimerClic = false; break;
        default: break;
    }
}

void TVP::PopupMenuTransientsPopup() {
    // Both flags are cleared, whichever of the two pages is active.
    if (TVen1* v = VentanaDatosActiva()) v->PrimerClicTransitorio = v->PrimerClicForma = false;
}

// ---- preferences, chart pictures, vertical scales ------------------------------------------------

void TVP::EditPreferencesClick() {
    if (auto* preferencias = findChild<TDialPreferences*>()) preferencias->exec();
    // The page is redrawn even when the dialog was cancelled or is missing.
    if (TVen1* v = VentanaDatosActiva()) v->RedibujaPaginaActiva();
}

void TVP::Preferences2Click() {
    EditPreferencesClick();
    MarcaPaginaActiva();
}

// Renders the charts as one stacked SVG picture, with the stack's bounding rectangle as both its
// size and its view box.
QByteArray SvgDeGraficos(const QList<plot::Chart*>& graficos) {
    const QRect limites = plot::Chart::stackBounds(graficos);
    QBuffer memoria;
    memoria.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&memoria);
        svg.setSize(limites.size());
        svg.setViewBox(limites);
        QPainter pintor(&svg);
        plot::Chart::renderStack(pintor, graficos);
    }
    return memoria.data();
}

bool GrabaGraficosSvg(QWidget* padre, const QList<plot::Chart*>& graficos, const QString& fichero) {
    const QByteArray svg = SvgDeGraficos(graficos);
    std::string error;
    // The writer succeeds only when every byte was written.
    const bool ok = GrabaFichero(QFile::encodeName(fichero).toStdString(), [&svg](std::FILE* f) {
        return std::fwrite(svg.constData(), 1, static_cast<std::size_t>(svg.size()), f) == static_cast<std::size_t>(svg.size());
    }, &error);
    if (ok) {
        // The error text is passed to AvisaNotaGrabacion even on success.
        AvisaNotaGrabacion(padre, fichero, error);
        return true;
    }
    MessageRequest aviso;
    aviso.texto = Traduce("The picture could not be saved to %1: %2").arg(fichero, TraduceMotivoGrabacion(error));
    aviso.icono = MessageIcon::Error;
    ShowMessage(padre, aviso);
    return false;
}

// Saves the active page's charts to an SVG file the user picks. A missing window, a page without
// charts or a cancelled chooser saves nothing, and the page is marked in every case.
void TVP::SaveChartAsEMF2Click() {
    const TrabajoEnCurso trabajo;  // a close asked while the chooser shows waits for the picture
    TVen1* v = VentanaDatosActiva();
    if (v != nullptr) {
        const QList<plot::Chart*> graficos = GraficosDePagina(*v);
        if (!graficos.isEmpty()) {
            if (const std::optional<QString> fichero = ChooseFile(this, SavePictureDialog1)) {
                // Drawn anew for the file: the clipboard is the user's. The chooser gave the name its
                // extension before its replace question, so the name confirmed is the name written.
                GrabaGraficosSvg(this, graficos, *fichero);
            }
        }
    }
    MarcaPaginaActiva();
}

void TVP::EscalaVerticalClick(plot::AxisSide eje) {
    TDialogoGraficos* dialogo = TDialogoGraficos::Actual();
    // Acts only while a graphs dialog is open with a chart selected. The page is marked either
    // way.
    if (dialogo != nullptr && dialogo->GraficoSeleccionado) {
        GraficosPanel::MuestraDialogoEscala(dialogo->PanelGraficos, dialogo->GraficoSeleccionado, eje);
    }
    MarcaPaginaActiva();
}

void TVP::LeftVerticalScaleClick() { EscalaVerticalClick(plot::AxisSide::Left); }
void TVP::RightVerticalScaleClick() { EscalaVerticalClick(plot::AxisSide::Right); }

// ---- wiring ----------------------------------------------------------------------------------------

void TVP::ConectaComandosVista() {
    // Each page's item selects its page, and the page without an item gets no connection.
    for (int hoja = 0; hoja < kNumHojas; ++hoja) {
        if (QAction* item = ItemPagina(hoja)) {
            connect(item, &QAction::triggered, this, [this, hoja] { PaginasClick(hoja); });
        }
    }
    for (int n = 1; n <= 8; ++n) {
        // clicked fires only on user clicks, not on setChecked, so the code that checks boxes
        // calls CheckCanalClick itself.
        connect(CheckCanal[n - 1], &QCheckBox::clicked, this, [this, n] { CheckCanalClick(n); });
        connect(ViewChannel[n - 1], &QAction::triggered, this, [this, n] { ViewChannelClick(n); });
    }
    // The same holds for the series boxes: CajaSeriesClick checks its substitute in code and calls
    // itself for it.
    connect(Maximum, &QCheckBox::clicked, this, &TVP::MaximumClick);
    connect(Average, &QCheckBox::clicked, this, &TVP::AverageClick);
    connect(Minimum, &QCheckBox::clicked, this, &TVP::MinimumClick);
    connect(Eventos, &QCheckBox::clicked, this, &TVP::EventosClick);
    // These handlers invert the item's check themselves: undo Qt's own step first.
    const std::pair<QAction*, void (TVP::*)()> alternas[] = {
        {VerLeyenda1, &TVP::VerLeyenda1Click},      {VerLeyenda2, &TVP::VerLeyenda2Click},
        {VerLeyendaTransit3, &TVP::VerLeyendaTransit3Click}, {VerCursores1, &TVP::VerCursores1Click},
        {VerCursores2, &TVP::VerCursores2Click}};
    for (const auto& [item, manejador] : alternas) {
        connect(item, &QAction::triggered, this, [this, item, manejador] {
            item->setChecked(!item->isChecked());
            (this->*manejador)();
        });
    }
    // The first-click flags are cleared as each popup opens, before any of its items can run.
    connect(PopupMenuChart, &QMenu::aboutToShow, this, &TVP::PopupMenuChartPopup);
    connect(PopupMenuTransients, &QMenu::aboutToShow, this, &TVP::PopupMenuTransientsPopup);
    connect(EditPreferences, &QAction::triggered, this, &TVP::EditPreferencesClick);
    connect(Preferences2, &QAction::triggered, this, &TVP::Preferences2Click);
    connect(SaveChartAsEMF2, &QAction::triggered, this, &TVP::SaveChartAsEMF2Click);
    // Both save items share one handler.
    connect(SaveChartAsEMF3, &QAction::triggered, this, &TVP::SaveChartAsEMF2Click);
    connect(LeftAxisVerticalScale, &QAction::triggered, this, &TVP::LeftVerticalScaleClick);
    connect(RightAxisVerticalScale, &QAction::triggered, this, &TVP::RightVerticalScaleClick);
}
