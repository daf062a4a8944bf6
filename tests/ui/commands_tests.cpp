// The main window's navigation, zoom, view, chart and edit commands on real data windows,
// offscreen: a three-day recording built here and the bundled sample recording.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <fstream>

#include "Dialogs.h"
#include "KvdFile.h"
#include "MainWindowTest.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "VistaTemporal.h"

using namespace lumetra;

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);
// Base time of the built recordings; times are counted in days, so kDia + 1 is the same moment one
// day later.
constexpr double kDia = 46000.0;
// An hour and a minute as fractions of a day, e.g. kDia + 5.5 * kHora is 05:30 on the first day.
constexpr double kHora = 1.0 / 24;
constexpr double kMinuto = 1.0 / 1440;

template <typename T>
std::unique_ptr<BaseEvent> En(double t) {
    auto r = std::make_unique<T>();
    r->Tiempo = t;
    return r;
}

// Three days of hourly voltages with a dip and a transient on day 1, two RMS profiles on day 2
// and a transient on day 3.
std::string TresDias() {
    // 72 hourly measurements, so the last record of all is the 23:00 measurement of day 3 at kDia
    // + 2 + 23 * kHora, later than every event; the tests take this as "ultimo".
    ListaRegistros registros;
    for (int d = 0; d < 3; ++d) {
        for (int h = 0; h < 24; ++h) {
            auto m = std::make_unique<Medida>();
            m->Tiempo = kDia + d + h * kHora;
            // Only channel 0 carries values; every measurement has minimum 220, average 230 and
            // maximum 240.
            m->Presente[0] = true;
            m->Minimo[0] = 220;
            m->Medio[0] = 230;
            m->Maximo[0] = 240;
            registros.push_back(std::move(m));
        }
    }
    // The dip at 05:30 falls between two hourly measurements, so stepping to it moves the start
    // off the hour grid.
    registros.push_back(En<Dip>(kDia + 5.5 * kHora));
    for (double t : {kDia + 8.5 * kHora, kDia + 2 + 6.5 * kHora}) {
        auto tr = std::make_unique<Transitorio>();
        tr->Tiempo = t;
        tr->Presente[0] = true;
        registros.push_back(std::move(tr));
    }
    for (double t : {kDia + 1 + 3.5 * kHora, kDia + 1 + 10.5 * kHora}) {
        auto p = std::make_unique<PerfilRMS>();
        p->Tiempo = t;
        p->Canal[0] = true;
        registros.push_back(std::move(p));
    }
    // Records were pushed grouped by kind; sorting by time puts each event between the
    // measurements around it, and a stable sort keeps the pushed order for equal times.
    std::stable_sort(registros.begin(), registros.end(), [](const auto& a, const auto& b) { return a->Tiempo < b->Tiempo; });
    Configuration cfg;
    cfg.Tipo = 'F';
    // The integration period of one hour matches the spacing of the measurements.
    cfg.PeriodoIntegracion = kHora;
    return DatosKVD(registros, {}, cfg);
}

// Two dips at 0.2 and 0.7 of a day and no measurements, so the first and last record are both
// events.
std::string SoloEventos() {
    ListaRegistros registros;
    registros.push_back(En<Dip>(kDia + 0.2));
    registros.push_back(En<Dip>(kDia + 0.7));
    Configuration cfg;
    cfg.Tipo = 'F';
    return DatosKVD(registros, {}, cfg);
}

// Index in the window's records of the record of class clase at time t, or -1 if there is none;
// times are compared within 1e-9 day because the window may hold them after a round trip through
// the file.
int IndiceEn(const TVen1& v, double t, char clase) {
    for (std::size_t i = 0; i < v.Registros.size(); ++i) {
        if (v.Registros[i]->Clase == clase && std::abs(v.Registros[i]->Tiempo - t) < 1e-9) return static_cast<int>(i);
    }
    return -1;
}

class CommandsTest : public test::MainWindowTest {
protected:
    // The ofstream is a temporary, so it is flushed and closed at the end of its statement, before
    // Abre reads the file; callers assert on a null result.
    TVen1* AbreBytes(const char* nombre, const std::string& bytes) {
        const QString ruta = dir.filePath(nombre);
        std::ofstream(ruta.toStdString(), std::ios::binary) << bytes;
        return Abre(ruta);
    }
    // Processing events lets the handlers of the page change run before the test reads the buttons
    // or the current event.
    void Pagina(TVen1* v, int hoja) {
        v->HojaPestanyas->setCurrentIndex(hoja);
        QApplication::processEvents();
    }
    // Sets the span directly, with no handler run, so buttons and scroll bars keep their old state
    // until a command refreshes them; Fin is kept equal to Inicio + Intervalo as the commands keep
    // it.
    void Span(TVen1* v, double inicio, double intervalo) {
        v->Inicio = inicio;
        v->Intervalo = intervalo;
        v->Fin = inicio + intervalo;
    }
    // Enabled state of First, Previous, Next and Last, in that order, for comparison with literal
    // arrays.
    std::array<bool, 4> Botones() const {
        return {vp->BotonPrimerEvento->isEnabled(), vp->BotonEventoPrevio->isEnabled(),
                vp->BotonSiguienteEvento->isEnabled(), vp->BotonUltimoEvento->isEnabled()};
    }

    // Holds the files the tests write; QTemporaryDir removes the directory when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

TEST_F(CommandsTest, EventButtonsStepThroughTheEvents) {
    TVen1* v = AbreBytes("tres.kvd", TresDias());
    ASSERT_NE(v, nullptr);
    Pagina(v, kHojaTension);
    const int dip = IndiceEn(*v, kDia + 5.5 * kHora, 'D');
    const int t3 = IndiceEn(*v, kDia + 2 + 6.5 * kHora, 'T');
    const double ultimo = v->Registros.back()->Tiempo;
    Span(v, kDia, 0.25);
    // A quarter-day span at the very start: nothing lies before it, and later events exist.
    EXPECT_EQ(Botones(), (std::array<bool, 4>{false, false, true, true}));

    vp->BotonSiguienteEvento->click();
    // Next from the start reaches the dip at 05:30, the first event, and the start moves onto it
    // while the span keeps its 0.25 day.
    EXPECT_EQ(v->EventoActual, dip);
    EXPECT_DOUBLE_EQ(v->Inicio, kDia + 5.5 * kHora);
    EXPECT_DOUBLE_EQ(v->Fin, v->Inicio + 0.25);
    // First and Previous stay disabled because the dip is the first event.
    EXPECT_EQ(Botones(), (std::array<bool, 4>{false, false, true, true}));
    // The spreadsheet scroll bar follows the event's record index, clamped to the bar's maximum.
    EXPECT_EQ(v->BarraRejilla->value(), std::min(dip, v->BarraRejilla->maximum()));

    // Last with a one-day span would pass the last record: the span ends there and keeps its length.
    v->Intervalo = 1.0;
    // Worked case: the last event t3 is at day 3 06:30, and a one-day span from there would end at
    // day 4 06:30, past the last record at day 3 23:00, so the end is clamped there and the start
    // becomes day 2 23:00.
    vp->ToolsLastEvent->trigger();
    EXPECT_EQ(v->EventoActual, t3);
    EXPECT_DOUBLE_EQ(v->Fin, ultimo);
    EXPECT_DOUBLE_EQ(v->Inicio, ultimo - 1.0);
    EXPECT_EQ(Botones(), (std::array<bool, 4>{true, true, false, false}));
    // The menu commands are enabled along with the buttons.
    EXPECT_EQ(vp->ToolsNextEvent->isEnabled(), false);
    EXPECT_EQ(vp->ToolsPreviousEvent->isEnabled(), true);

    vp->BotonEventoPrevio->click();
    // The event before t3 is the second RMS profile at day 2 10:30, so profiles count as events on
    // this page.
    EXPECT_EQ(v->EventoActual, IndiceEn(*v, kDia + 1 + 10.5 * kHora, 'R'));
    vp->BotonPrimerEvento->click();
    EXPECT_EQ(v->EventoActual, dip);

    // The Spreadsheet page at the last event, and chart pages that step through nothing.
    v->EventoActual = v->UltimoEvento;
    Pagina(v, kHojaRejilla);
    EXPECT_EQ(Botones(), (std::array<bool, 4>{true, true, false, false}));
}

TEST_F(CommandsTest, TransientsPageStepsThroughTransientsWithinTheDays) {
    TVen1* v = AbreBytes("tres.kvd", TresDias());
    ASSERT_NE(v, nullptr);
    const int t1 = IndiceEn(*v, kDia + 8.5 * kHora, 'T');
    const int t3 = IndiceEn(*v, kDia + 2 + 6.5 * kHora, 'T');
    Pagina(v, kHojaTransitorios);
    // Opening the transients page selects the first transient.
    EXPECT_EQ(v->TransitorioActual, t1);
    Span(v, kDia, 0.25);
    const double inicio = v->Inicio;
    // Next shows the next transient and leaves the span alone.
    vp->BotonSiguienteEvento->click();
    EXPECT_EQ(v->TransitorioActual, t3);
    EXPECT_DOUBLE_EQ(v->Inicio, inicio);
    // t3 is the last transient, so Next and Last are disabled.
    EXPECT_EQ(Botones(), (std::array<bool, 4>{true, true, false, false}));
    // Previous moves the start to it.
    vp->BotonEventoPrevio->click();
    EXPECT_EQ(v->TransitorioActual, t1);
    EXPECT_DOUBLE_EQ(v->Inicio, kDia + 8.5 * kHora);
    // Last on the "To" day does not move the start.
    vp->SelectorDiaFin->setCurrentIndex(2);
    vp->BotonUltimoEvento->click();
    EXPECT_EQ(v->TransitorioActual, t3);
    EXPECT_DOUBLE_EQ(v->Inicio, kDia + 8.5 * kHora);
    // With "To" on day 2 the last transient on or before it is the first one, and the start moves.
    v->TransitorioActual = t1;
    Span(v, kDia + 1, 0.25);
    // Index 1 is the second day, which has no transient, so the search falls back to the transient
    // of the first day.
    vp->SelectorDiaFin->setCurrentIndex(1);
    vp->BotonUltimoEventoClick();
    EXPECT_EQ(v->TransitorioActual, t1);
    EXPECT_DOUBLE_EQ(v->Inicio, kDia + 8.5 * kHora);
    // "From" on day 3: First finds the transient of day 3.
    vp->SelectorDiaInic->setCurrentIndex(2);
    vp->BotonPrimerEventoClick();
    EXPECT_EQ(v->TransitorioActual, t3);
    EXPECT_DOUBLE_EQ(v->Inicio, kDia + 2 + 6.5 * kHora);
}

TEST_F(CommandsTest, DaySelectorsMoveTheSpan) {
    TVen1* v = AbreBytes("tres.kvd", TresDias());
    ASSERT_NE(v, nullptr);
    Pagina(v, kHojaTension);
    Span(v, kDia, 0.5);
    v->SincronizaSelectoresDia();  // from code: no handler runs
    EXPECT_DOUBLE_EQ(v->Inicio, kDia);
    EXPECT_DOUBLE_EQ(v->Fin, kDia + 0.5);
    // A start day later than the end: the span runs from the first to the last record of that day.
    vp->SelectorDiaInic->setCurrentIndex(2);
    // The index is set from code first, then the handler is called by hand, as it would run on a
    // user's choice.
    vp->SelectorDiaInicChange();
    EXPECT_DOUBLE_EQ(v->Inicio, kDia + 2);
    // The third day's records run from 00:00 to 23:00, so the span becomes 23 hours.
    EXPECT_DOUBLE_EQ(v->Fin, kDia + 2 + 23 * kHora);
    EXPECT_DOUBLE_EQ(v->Intervalo, v->Fin - v->Inicio);
    // An end day earlier than the start: the start moves to the first record of that day.
    vp->SelectorDiaFin->setCurrentIndex(0);
    // The "To" day is now the first day, earlier than the start on the third day.
    vp->SelectorDiaFinChange();
    EXPECT_DOUBLE_EQ(v->Fin, kDia + 23 * kHora);
    EXPECT_DOUBLE_EQ(v->Inicio, kDia);
    // The "From" selector is moved back to match the new start.
    EXPECT_EQ(vp->SelectorDiaInic->currentIndex(), 0);
}

TEST_F(CommandsTest, ZoomStepsTheSpan) {
    TVen1* v = AbreBytes("tres.kvd", TresDias());
    ASSERT_NE(v, nullptr);
    Pagina(v, kHojaTension);
    struct Caso {
        const char* nombre;
        double intervalo;
        bool mas;
        double resultado;
        bool masPosible;
    };
    // Each row: span before, zoom in or out, span after, and whether a further zoom in is
    // possible; e.g. 2 minutes halves to 1 minute, the floor, after which zoom in is disabled, and
    // zoom in from 2.5 or 1.7 days lands on 1 day.
    const Caso casos[] = {
        {"12 h in", 720 * kMinuto, true, 360 * kMinuto, true},
        {"2.5 d in", 2.5, true, 1.0, true},
        {"1.7 d in", 1.7, true, 1.0, true},
        {"2 min in", 2 * kMinuto, true, 1 * kMinuto, false},
        {"1 min in", 1 * kMinuto, true, 1 * kMinuto, false},
        {"30 min out", 30 * kMinuto, false, 60 * kMinuto, true},
        {"1 d out", 1.0, false, 2.0, true},
        {"1439.9 min out", 1439.9 * kMinuto, false, 1439.9 * kMinuto, true},
    };
    for (const Caso& c : casos) {
        Span(v, kDia, c.intervalo);
        // Reset before each row because the row before may have turned zoom in off.
        v->ZoomMasPosible = true;
        vp->BotonZoomMas->setEnabled(true);
        if (c.mas) vp->BotonZoomMasClick();
        else vp->BotonZoomMenosClick();
        EXPECT_NEAR(v->Intervalo, c.resultado, 1e-9) << c.nombre;
        EXPECT_NEAR(v->Fin, v->Inicio + v->Intervalo, 1e-9) << c.nombre;
        EXPECT_EQ(v->ZoomMasPosible, c.masPosible) << c.nombre;
        EXPECT_EQ(vp->BotonZoomMas->isEnabled(), c.masPosible) << c.nombre;
        EXPECT_TRUE(vp->BotonZoomMenos->isEnabled()) << c.nombre;
    }
    const double ultimo = v->Registros.back()->Tiempo;
    // Zoom out past the last measurement moves back to end there; reaching the first too shows all.
    Span(v, kDia + 2, 0.5);
    vp->BotonZoomMenosClick();
    EXPECT_DOUBLE_EQ(v->Fin, ultimo);
    EXPECT_DOUBLE_EQ(v->Inicio, ultimo - 1.0);
    EXPECT_TRUE(vp->ToolsRestoreZoom->isEnabled());
    // Doubling a two-day span from day 2 would run past both ends, so the whole recording is shown
    // and neither zoom out nor Restore has anything left to do.
    Span(v, kDia + 1, 2.0);
    vp->ZoomOut2Click();
    EXPECT_DOUBLE_EQ(v->Inicio, kDia);
    EXPECT_DOUBLE_EQ(v->Fin, ultimo);
    EXPECT_FALSE(vp->BotonZoomMenos->isEnabled());
    EXPECT_FALSE(vp->ToolsRestoreZoom->isEnabled());
    // Zoom in near the end leaves the end where start + span puts it.
    Span(v, ultimo - 0.1, 0.5);
    vp->BotonZoomMasClick();
    EXPECT_DOUBLE_EQ(v->Fin, ultimo - 0.1 + 0.25);
    // Restore shows the whole recording and makes zoom in possible again.
    vp->RestoreZoom1Click();
    EXPECT_DOUBLE_EQ(v->Inicio, kDia);
    EXPECT_DOUBLE_EQ(v->Fin, ultimo);
    EXPECT_TRUE(vp->BotonZoomMas->isEnabled());
}

// Where a part of the graph scroll bar lies, as the style draws it.
QRect ParteDeBarra(const QScrollBar& barra, QStyle::SubControl parte) {
    // The option is filled from the bar's own state so the style computes the same geometry it
    // draws, and the clicks land on its arrows, page areas and thumb.
    QStyleOptionSlider opcion;
    opcion.initFrom(&barra);
    opcion.subControls = QStyle::SC_All;
    opcion.orientation = barra.orientation();
    // The bar is taken to be horizontal; the flag is set along with the orientation for the
    // style's layout.
    opcion.state |= QStyle::State_Horizontal;
    opcion.minimum = barra.minimum();
    opcion.maximum = barra.maximum();
    // The slider position and page step place and size the thumb, which decides where the page
    // areas begin.
    opcion.sliderPosition = barra.sliderPosition();
    opcion.sliderValue = barra.value();
    opcion.singleStep = barra.singleStep();
    opcion.pageStep = barra.pageStep();
    return barra.style()->subControlRect(QStyle::CC_ScrollBar, &opcion, parte, &barra);
}

// Each click on an arrow or beside the thumb moves the span by one step, whether or not the
// mouse moved between clicks, and the span's start always matches the thumb.
TEST_F(CommandsTest, GraphScrollBarClicksStepTheSpanWithTheThumb) {
    TVen1* v = AbreBytes("tres.kvd", TresDias());
    ASSERT_NE(v, nullptr);
    Pagina(v, kHojaTension);
    // A three-hour span from 01:00 on the first day; PositionaBarraDespl then puts the thumb where
    // that start belongs.
    Span(v, kDia + kHora, 3 * kHora);
    v->PosicionaBarraDespl();
    QScrollBar& barra = *v->BarraDesplGrafico;
    ASSERT_TRUE(barra.isVisible());
    const int inicial = barra.value();
    const double primero = v->Registros.front()->Tiempo;
    const double ultimo = v->Registros.back()->Tiempo;
    // The steps expected in bar units: 250 for each arrow click and 5000 for each click beside the
    // thumb, in the direction of the click.
    const struct {
        QStyle::SubControl parte;
        bool mueveRaton;
        int paso;
    } clics[] = {
        {QStyle::SC_ScrollBarAddLine, false, 250},  {QStyle::SC_ScrollBarAddLine, false, 250},
        {QStyle::SC_ScrollBarAddLine, false, 250},  {QStyle::SC_ScrollBarAddLine, true, 250},
        {QStyle::SC_ScrollBarSubLine, true, -250},  {QStyle::SC_ScrollBarAddPage, false, 5000},
        {QStyle::SC_ScrollBarAddPage, false, 5000}, {QStyle::SC_ScrollBarSubPage, true, -5000},
    };
    int esperado = inicial;
    for (std::size_t i = 0; i < std::size(clics); ++i) {
        SCOPED_TRACE(i);
        const QPoint punto = ParteDeBarra(barra, clics[i].parte).center();
        // A move before the click checks that a hover over the bar does not change the step a
        // click makes.
        if (clics[i].mueveRaton) {
            QMouseEvent mueve(QEvent::MouseMove, QPointF(punto), barra.mapToGlobal(QPointF(punto)), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&barra, &mueve);
        }
        test::LeftClick(&barra, punto);
        QApplication::processEvents();
        esperado += clics[i].paso;
        EXPECT_EQ(barra.value(), esperado);
        EXPECT_EQ(barra.sliderPosition(), esperado);
        // The start is derived from the bar value through charts::InicioDesdeBarra, using the
        // first and last record times and the span, so span and thumb cannot drift apart.
        EXPECT_NEAR(v->Inicio, charts::InicioDesdeBarra(primero, ultimo, v->Intervalo, esperado), 1e-9);
        EXPECT_NEAR(v->Fin - v->Inicio, 3 * kHora, 1e-9);
    }

    // A drag of the thumb: the span follows every move.
    const QPoint agarre = ParteDeBarra(barra, QStyle::SC_ScrollBarSlider).center();
    // Sends a mouse event with the left button as the event's button and botones as the buttons
    // held during it.
    const auto envia = [&](QEvent::Type tipo, QPoint punto, Qt::MouseButtons botones) {
        QMouseEvent e(tipo, QPointF(punto), barra.mapToGlobal(QPointF(punto)), Qt::LeftButton, botones, Qt::NoModifier);
        QApplication::sendEvent(&barra, &e);
    };
    envia(QEvent::MouseButtonPress, agarre, Qt::LeftButton);
    // Dragging 40 and then 90 pixels to the right must raise the value past where the clicks left
    // it, with the start following on each move.
    for (int dx : {40, 90}) {
        envia(QEvent::MouseMove, agarre + QPoint(dx, 0), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_GT(barra.value(), esperado);
        EXPECT_NEAR(v->Inicio, charts::InicioDesdeBarra(primero, ultimo, v->Intervalo, barra.value()), 1e-9);
    }
    // The release carries no held button, which ends the drag.
    envia(QEvent::MouseButtonRelease, agarre + QPoint(90, 0), Qt::NoButton);
}

TEST_F(CommandsTest, RestoreZoomOfEventsOnlyIsNeverNegative) {
    TVen1* v = AbreBytes("eventos.kvd", SoloEventos());
    ASSERT_NE(v, nullptr);
    // With only events, Restore spans from the first dip to the last.
    vp->RestoreZoom1Click();
    EXPECT_DOUBLE_EQ(v->Inicio, kDia + 0.2);
    EXPECT_DOUBLE_EQ(v->Fin, kDia + 0.7);
    // The span is changed without moving the start; zooming out must then keep the span
    // non-negative and the start no earlier than the first record.
    v->Intervalo = 0.25;
    vp->BotonZoomMenosClick();
    EXPECT_GE(v->Intervalo, 0.0);
    EXPECT_GE(v->Inicio, kDia + 0.2);
}

TEST_F(CommandsTest, ChannelItemsAndSeriesBoxes) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    Pagina(v, kHojaTension);
    GraficosPanel& panel = v->Panel(kPanelTension);
    // The sample's third channel is shown at the start, so hiding it is a change.
    ASSERT_TRUE(panel.Visible[2]);
    // View > Channels 3 does what a click on the third box does.
    vp->ViewChannel[2]->trigger();
    EXPECT_FALSE(vp->CheckCanal[2]->isChecked());
    EXPECT_FALSE(panel.Visible[2]);
    EXPECT_FALSE(panel.Graficos[2]->isVisible());
    vp->CheckCanal[2]->click();
    EXPECT_TRUE(vp->ViewChannel[2]->isChecked());
    EXPECT_TRUE(panel.Visible[2]);
    EXPECT_TRUE(panel.Graficos[2]->isVisible());

    // One of Maximum, Average and Minimum always stays ticked: Average.
    vp->Minimum->click();
    vp->Maximum->click();
    EXPECT_FALSE(v->VerMinimo || v->VerMaximo);
    // Clicking the only ticked series leaves it ticked.
    vp->Average->click();
    EXPECT_TRUE(vp->Average->isChecked());
    EXPECT_TRUE(v->VerMedia);
    // Ticking and unticking Maximum returns to Average alone, which stays ticked.
    vp->Maximum->click();
    vp->Maximum->click();
    EXPECT_TRUE(vp->Average->isChecked());
    EXPECT_FALSE(v->VerMaximo);
}

TEST_F(CommandsTest, LegendCursorsAndFirstClickFlags) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    Pagina(v, kHojaTension);
    GraficosPanel& panel = v->Panel(kPanelTension);
    vp->VerLeyenda1->trigger();
    // The two legend commands stay in step, and every visible chart shows its legend.
    EXPECT_TRUE(vp->VerLeyenda2->isChecked());
    for (plot::Chart* g : panel.GraficosVisibles()) EXPECT_TRUE(g->legend().visible);

    vp->VerCursores1->trigger();
    EXPECT_TRUE(vp->VerCursores2->isChecked());
    for (plot::Chart* g : panel.GraficosVisibles()) EXPECT_TRUE(g->cursorTool().isActive());
    // Snapping the cursor on the first chart at the x of point 10 adds a series titled "Marca" as
    // the last series of the second chart.
    panel.CursorSnapChange(panel.Graficos[0], panel.Graficos[0]->series(0)->x(10));
    EXPECT_EQ(panel.Graficos[1]->series(panel.Graficos[1]->seriesCount() - 1)->title(), "Marca");
    // Turning cursors off from the other command removes every "Marca" series from the visible
    // charts.
    vp->VerCursores2->trigger();
    EXPECT_FALSE(vp->VerCursores1->isChecked());
    for (plot::Chart* g : panel.GraficosVisibles()) {
        EXPECT_FALSE(g->cursorTool().isActive());
        for (int i = 0; i < g->seriesCount(); ++i) EXPECT_NE(g->series(i)->title(), "Marca");
    }

    // The popup clears the page's flag; a popup command sets it again; a dismissed popup does not.
    vp->PopupMenuChartPopup();
    EXPECT_FALSE(panel.PrimerClic);
    // A command run from the popup sets the flag again.
    vp->ZoomIn2Click();
    EXPECT_TRUE(panel.PrimerClic);
    vp->PopupMenuChartPopup();
    Pagina(v, kHojaPotencia);
    // The voltage page's popup was left without a command, so only the power page's flag is set by
    // the Preferences command.
    vp->PopupMenuChartPopup();
    vp->Preferences2Click();
    EXPECT_TRUE(v->Panel(kPanelPotencia).PrimerClic);
    EXPECT_FALSE(panel.PrimerClic);
}

// Ctrl+V reaches a Summary box only when the clipboard holds text: with no clipboard owner this
// Qt's text box dies on a paste.
TEST_F(CommandsTest, PasteKeyReachesTheSummaryBoxesOnlyWithTextOnTheClipboard) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    Pagina(v, kHojaSumario);
    // Counts paste keys that reach the box; returning false lets the box still handle each one.
    struct Espia : QObject {
        int pegados = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste)) ++pegados;
            return false;
        }
    };
    const auto pega = [](QWidget* caja) {
        // Ctrl+V with the text "v", as a real key press would carry it.
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "v");
        QApplication::sendEvent(caja, &tecla);
    };
    QWidget* cajas[] = {v->Summary->MemoNotas, v->Summary->Cliente};
    for (QWidget* caja : cajas) {
        SCOPED_TRACE(caja->objectName().toStdString());
        Espia espia;
        caja->installEventFilter(&espia);
        // With an empty clipboard the paste key is stopped before the box's own filter sees it.
        QApplication::clipboard()->clear();
        pega(caja);
        EXPECT_EQ(espia.pegados, 0);
        QApplication::clipboard()->setText("pegado");
        pega(caja);
        EXPECT_EQ(espia.pegados, 1);
        // The two boxes are one line edit and one plain text edit, so the text is read through
        // whichever type the box is.
        const QString texto = qobject_cast<QLineEdit*>(caja) != nullptr ? qobject_cast<QLineEdit*>(caja)->text()
                                                                     : qobject_cast<QPlainTextEdit*>(caja)->toPlainText();
        EXPECT_TRUE(texto.contains("pegado"));
    }
}

TEST_F(CommandsTest, EditMenuFollowsTheSummaryFieldAndTheClipboard) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    Pagina(v, kHojaSumario);
    QClipboard* portapapeles = QApplication::clipboard();
    struct Caso {
        const char* cliente;
        bool textoEnPortapapeles;
        bool cortar, pegar;
    };
    // Cut and Copy follow whether the client field holds text; Paste follows whether the clipboard
    // holds text, an image counting as none.
    const Caso casos[] = {{"", true, false, true}, {"ACME", true, true, true}, {"ACME", false, true, false},
                          {"", false, false, false}};
    // EditActivo chooses the summary field the Edit commands act on; 2 is the client field in
    // these cases.
    vp->EditActivo = 2;
    for (const Caso& c : casos) {
        v->Summary->Cliente->setText(c.cliente);
        if (c.textoEnPortapapeles) portapapeles->setText("pegado");
        else portapapeles->setImage(QImage(4, 4, QImage::Format_RGB32));
        // The signal is emitted by hand so the menu's enabling handler runs without the menu being
        // shown.
        vp->Edit1->aboutToShow();
        EXPECT_EQ(vp->EditCut->isEnabled(), c.cortar) << c.cliente << c.textoEnPortapapeles;
        EXPECT_EQ(vp->CopySummary->isEnabled(), c.cortar) << c.cliente << c.textoEnPortapapeles;
        EXPECT_EQ(vp->EditPaste->isEnabled(), c.pegar) << c.cliente << c.textoEnPortapapeles;
        EXPECT_EQ(vp->PasteSummary->isEnabled(), c.pegar) << c.cliente << c.textoEnPortapapeles;
    }
    // Paste with an image on the clipboard says so and changes nothing.
    vp->EditPasteClick();
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(dialogs.Messages().back().texto, "The clipboard does not contain text.");
    EXPECT_EQ(dialogs.Messages().back().titulo, "Lumetra");
    EXPECT_EQ(dialogs.Messages().back().icono, MessageIcon::Error);
    EXPECT_EQ(v->Summary->Cliente->text(), "");
    portapapeles->setText("pegado");
    vp->EditPasteClick();
    EXPECT_EQ(v->Summary->Cliente->text(), "pegado");
    // A right click on a field brings up the program's Cut, Copy and Paste menu for that field.
    vp->EditActivo = 0;
    // The signal is emitted directly in place of a real right click; the field sets EditActivo to
    // its own number, 3 for the notes.
    emit v->Summary->MemoNotas->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(vp->PopupMenuSummary->isVisible());
    EXPECT_EQ(vp->EditActivo, 3);
    vp->PopupMenuSummary->hide();
}

TEST_F(CommandsTest, CopyPutsThePagesPictureOnTheClipboard) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    QClipboard* portapapeles = QApplication::clipboard();
    struct Caso {
        int pagina;
        bool imagen;
    };
    // The spreadsheet page copies text; the chart and bitmap pages copy a picture.
    const Caso casos[] = {{kHojaTension, true}, {kHojaRejilla, false}, {kHojaPotencia, true}, {kHojaBitmaps, true}};
    for (const Caso& c : casos) {
        Pagina(v, c.pagina);
        // Text is put on the clipboard first, so an image page that did not replace it would still
        // show text.
        portapapeles->setText("antes");
        vp->EditCopyClick();
        const QMimeData* datos = portapapeles->mimeData();
        EXPECT_EQ(datos->hasImage(), c.imagen) << c.pagina;
        EXPECT_EQ(datos->hasText(), !c.imagen) << c.pagina;
        if (c.pagina == kHojaTension) {
            // The voltage chart is also offered as SVG.
            EXPECT_TRUE(datos->hasFormat("image/svg+xml"));
        }
        if (c.pagina == kHojaBitmaps) {
            // The size of the shown pixmap, not of the whole page, is what must land on the
            // clipboard.
            EXPECT_EQ(portapapeles->image().size(), v->BitmapPantalla->pixmap().size()) << "the picture, not the page";
        }
    }
}

// The picture is written to the very name the chooser hands back (the chooser gives it its
// extension, before it asks whether to replace a file), and to no other file.
TEST_F(CommandsTest, SaveChartWritesSvgToTheNameChosenAndLeavesTheClipboard) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    Pagina(v, kHojaTension);
    // Saving must not touch the clipboard, checked against this text at the end.
    QApplication::clipboard()->setText("mine");
    {
        // A file of the user's that a save to "keep.png" must leave untouched.
        QFile keep(dir.filePath("keep.svg"));
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("the user's own");
    }
    for (const char* name : {"UnnamedPicture.svg", "keep.png"}) {
        SCOPED_TRACE(name);
        // The fake chooser hands back this path on the next file request.
        dialogs.QueueFile(dir.filePath(name));
        vp->SaveChartAsEMF2->trigger();
        QFile svg(dir.filePath(name));
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        EXPECT_TRUE(svg.readAll().contains("<svg"));
    }
    QFile keep(dir.filePath("keep.svg"));
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), "the user's own");
    EXPECT_EQ(QApplication::clipboard()->text(), "mine");
    // The chooser was offered the default name with a fixed svg extension.
    EXPECT_EQ(dialogs.FileRequests().back().fichero, "UnnamedPicture.svg");
    EXPECT_EQ(dialogs.FileRequests().back().extension, "svg");
    EXPECT_TRUE(dialogs.FileRequests().back().extensionFija);
}

// Every command on every page the sample shows runs without harm, in a window with and without
// cursors and legends.
TEST_F(CommandsTest, EveryCommandOnEveryPage) {
    TVen1* v = Abre(kSample);
    ASSERT_NE(v, nullptr);
    // Handlers called directly through member pointers, in this order, so each acts on the state
    // the ones before it left.
    const std::vector<void (TVP::*)()> comandos = {
        &TVP::BotonPrimerEventoClick, &TVP::BotonSiguienteEventoClick, &TVP::BotonUltimoEventoClick,
        &TVP::BotonEventoPrevioClick, &TVP::SelectorDiaInicChange,     &TVP::SelectorDiaFinChange,
        &TVP::BotonZoomMasClick,      &TVP::ZoomIn2Click,              &TVP::BotonZoomMenosClick,
        &TVP::ZoomOut2Click,          &TVP::RestoreZoom1Click,         &TVP::RestoreZoom2Click,
        &TVP::RestoreZoomTransient,   &TVP::MaximumClick,              &TVP::AverageClick,
        &TVP::MinimumClick,           &TVP::EventosClick,              &TVP::VerLeyenda1Click,
        &TVP::VerLeyenda2Click,       &TVP::VerLeyendaTransit3Click,   &TVP::VerCursores1Click,
        &TVP::PopupMenuChartPopup,    &TVP::PopupMenuTransientsPopup,  &TVP::EditPreferencesClick,
        &TVP::SaveChartAsEMF2Click,   &TVP::LeftVerticalScaleClick,    &TVP::RightVerticalScaleClick,
        &TVP::Edit1Click,             &TVP::EditCopyClick,             &TVP::EditCutClick,
        &TVP::EditPasteClick,         &TVP::VerCursores2Click};
    for (int hoja = 0; hoja < kNumHojas; ++hoja) {
        // Pages the sample does not show are skipped.
        if (!v->HojaVisible(hoja)) continue;
        vp->PaginasClick(hoja);
        QApplication::processEvents();
        ASSERT_EQ(v->PaginaActiva(), hoja);
        for (auto comando : comandos) {
            (vp.get()->*comando)();
            QApplication::processEvents();
        }
        // Each channel is toggled by its menu command and then by its box, which leaves it as it
        // was.
        for (int n = 1; n <= 8; ++n) {
            vp->ViewChannel[n - 1]->trigger();
            vp->CheckCanal[n - 1]->click();
        }
        // No command may change the active page.
        EXPECT_EQ(v->PaginaActiva(), hoja);
    }
    // After all commands on all pages the span is still non-negative.
    EXPECT_GE(v->Intervalo, 0.0);
}

}  // namespace
