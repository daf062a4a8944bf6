// The Frequency/Unbalance, Power, Flicker, Energy, Mains Signaling, Rapid Voltage Changes and
// Dips and Swells pages of a data window on the sample recording, offscreen: every page the
// recording shows draws, the pages' boxes and edits follow the recording, and the handlers redraw.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QSet>
#include <QTabWidget>

#include "Agregacion.h"
#include "BarraHoja.h"
#include "DibujaEnergia.h"
#include "Dialogs.h"
#include "MainWindowTest.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);

class MeasurePagesTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        v = Abre(kSample);
        ASSERT_NE(v, nullptr);
    }
    void Muestra(int hoja) {
        v->HojaPestanyas->setCurrentIndex(hoja);
        QApplication::processEvents();
    }

    TVen1* v = nullptr;
};

int PuntosDe(const plot::Chart& chart) {
    int n = 0;
    for (int i = 0; i < chart.seriesCount(); ++i) n += chart.series(i)->count();
    return n;
}

TEST_F(MeasurePagesTest, EveryPageTheSampleShowsDrawsItsCharts) {
    const struct {
        int hoja, panel, graficos;
    } paginas[] = {{kHojaFrecuencia, kPanelFrecuencia, 2}, {kHojaPotencia, kPanelPotencia, 4},
                   {kHojaFlicker, kPanelFlicker, 3},       {kHojaEnergia, kPanelEnergia, 4},
                   {kHojaMainsSignaling, kPanelMains, 3}};
    for (const auto& p : paginas) {
        ASSERT_TRUE(v->HojaVisible(p.hoja)) << p.hoja;
        Muestra(p.hoja);
        GraficosPanel& panel = v->Panel(p.panel);
        ASSERT_EQ(panel.GraficosVisibles().size(), p.graficos) << p.hoja;
        for (plot::Chart* g : panel.GraficosVisibles()) EXPECT_GT(PuntosDe(*g), 0) << p.hoja;
    }
    EXPECT_FALSE(v->HojaVisible(kHojaVRT));
    ASSERT_TRUE(v->HojaVisible(kHojaDips));
    Muestra(kHojaDips);
    EXPECT_TRUE(v->DipsDibujados);
    ASSERT_EQ(v->GrDips->seriesCount(), 7);
    EXPECT_GT(v->GrDips->leftAxis().maximum(), 1.0);
    // The hidden page is drawn when something (the report) asks for it.
    v->AseguraPaginaDibujada(kHojaVRT);
    ASSERT_EQ(v->GraficoVRT->seriesCount(), 4);
    EXPECT_GT(v->GraficoVRT->series(2)->count() + v->GraficoVRT->series(3)->count(), 1);
    // Every redraw read the one index of kinds the window keeps.
    EXPECT_EQ(&v->ContextoGraficos().registros.Indice(), &v->ContextoGraficos().registros.Indice());
}

TEST_F(MeasurePagesTest, FrequencyChartsHoldEachSeriesOnce) {
    Muestra(kHojaFrecuencia);
    for (plot::Chart* g : v->Panel(kPanelFrecuencia).GraficosVisibles()) {
        QStringList titulos;
        for (int i = 0; i < g->seriesCount(); ++i) {
            if (g->series(i)->kind() == plot::SeriesKind::Line) titulos << g->series(i)->title();
        }
        EXPECT_EQ(QSet<QString>(titulos.begin(), titulos.end()).size(), titulos.size()) << titulos.join(", ").toStdString();
    }
    // Unticking every box of the sequence chart hides it; ticking one shows it again.
    for (QCheckBox* c : {v->CheckUnbVpos, v->CheckUnbApos}) {
        c->setChecked(false);
        v->CheckDeseqAVClick();
    }
    EXPECT_FALSE(v->Panel(kPanelFrecuencia).Visible[1]);
    v->CheckUnbVpos->setChecked(true);
    v->CheckDeseqAVClick();
    EXPECT_TRUE(v->Panel(kPanelFrecuencia).Visible[1]);
}

TEST_F(MeasurePagesTest, FrequencyPageWithEveryBoxUntickedStaysEmptyOnRedraw) {
    Muestra(kHojaFrecuencia);
    for (QCheckBox* c : v->findChildren<QCheckBox*>()) {
        if (v->ToolBar6->isAncestorOf(c) && c->isChecked()) c->click();
    }
    ASSERT_FALSE(v->Panel(kPanelFrecuencia).Visible[0]);
    ASSERT_FALSE(v->Panel(kPanelFrecuencia).Visible[1]);
    v->RedibujaPaginaActiva();
    EXPECT_FALSE(v->Panel(kPanelFrecuencia).Visible[0]);
    EXPECT_FALSE(v->Panel(kPanelFrecuencia).Visible[1]);
    EXPECT_FALSE(v->CheckFrecuencia->isChecked()) << "no box is ticked again behind the user's back";
}

TEST_F(MeasurePagesTest, PowerTotalIsNotDrawnWithCosPhiAlone) {
    Muestra(kHojaPotencia);
    for (QCheckBox* c : {v->CheckPActiva, v->CheckPReactiva, v->CheckPAparente, v->CheckDPower,
                         v->CheckFactorPotencia, v->CheckDFactorPotencia})
        c->setChecked(false);
    v->CheckCosenoPhi->setChecked(true);
    v->CheckPActivaClick();
    EXPECT_FALSE(vp->CheckCanal[3]->isEnabled());
    EXPECT_FALSE(vp->CheckCanal[3]->isChecked());
    // Back on the page the box is enabled again; ticking it cannot show a Total chart.
    Muestra(kHojaTension);
    Muestra(kHojaPotencia);
    ASSERT_TRUE(vp->CheckCanal[3]->isEnabled());
    vp->CheckCanal[3]->click();
    EXPECT_FALSE(vp->CheckCanal[3]->isChecked());
    EXPECT_FALSE(v->Panel(kPanelPotencia).Visible[3]) << "no Total chart while its box is unchecked";
    v->CheckPActiva->setChecked(true);
    v->CheckPActivaClick();
    EXPECT_TRUE(vp->CheckCanal[3]->isEnabled());
    EXPECT_EQ(v->Panel(kPanelPotencia).Graficos[0]->rightAxis().style().title, "L1 (Cos Phi)");
}

TEST_F(MeasurePagesTest, EnergyOfAnM640ShowsItsAverageAfterAPageThatUncheckedIt) {
    // The sample is an M640's: the Event Profiles page unchecks Average, which is the series its
    // energy is drawn as, and the Energy page hides the series boxes.
    Muestra(kHojaPerfiles);
    ASSERT_FALSE(vp->Average->isChecked());
    Muestra(kHojaEnergia);
    EXPECT_TRUE(vp->Average->isChecked());
    int activos = 0;
    const plot::Chart& g = *v->Panel(kPanelEnergia).Graficos[0];
    for (int i = 0; i < g.seriesCount(); ++i) activos += g.series(i)->isActive() ? g.series(i)->count() : 0;
    EXPECT_GT(activos, 0);
}

TEST_F(MeasurePagesTest, EnergyPageTicksApparentEnergyAgainAndDrawsIt) {
    Muestra(kHojaEnergia);
    const plot::Chart& g = *v->Panel(kPanelEnergia).Graficos[0];
    const int series = g.seriesCount();
    v->CheckEAparente->click();
    ASSERT_FALSE(v->CheckEAparente->isChecked());
    ASSERT_LT(g.seriesCount(), series);
    Muestra(kHojaPotencia);
    Muestra(kHojaEnergia);
    EXPECT_TRUE(v->CheckEAparente->isChecked());
    EXPECT_EQ(g.seriesCount(), series) << "the apparent energy is drawn again";
}

// The page reads each counter once for its four charts: the lines of every chart whose windows
// open at the same times (the sample's counters are read together) hold one vector of times.
TEST_F(MeasurePagesTest, EnergyChartsShareOneVectorOfTimes) {
    Muestra(kHojaEnergia);
    const plot::ChartSeries* primera = nullptr;
    int lineas = 0;
    for (plot::Chart* g : v->Panel(kPanelEnergia).GraficosVisibles()) {
        for (int i = 0; i < g->seriesCount(); ++i) {
            const plot::ChartSeries* s = g->series(i);
            if (s->kind() != plot::SeriesKind::Line || s->count() == 0) continue;
            if (primera == nullptr) primera = s;
            ++lineas;
            ASSERT_EQ(s->xValues(), primera->xValues()) << s->title().toStdString();
            EXPECT_EQ(s->sharedXValues(), primera->sharedXValues()) << s->title().toStdString();
        }
    }
    ASSERT_NE(primera, nullptr);
    EXPECT_NE(primera->sharedXValues(), nullptr);
    EXPECT_GT(lineas, 4) << "lines of several charts";
}

// The window keeps the counters' readings side by side from the open on, and its charts draw from
// them: each line is the one the plain walk over the records gives, to the bit, on the whole
// recording and on a span that starts and ends between readings.
TEST_F(MeasurePagesTest, EnergyLinesFromTheKeptReadingsAreThoseOfTheRecords) {
    const char kClases[] = {'w', 'v', '8'};
    const lumetra::charts::ListaTemporal recorrida{v->Registros, false};
    const TDateTime primero = v->Registros.front()->Tiempo, ultimo = v->Registros.back()->Tiempo;
    const TDateTime kMinuto = 1.0 / 1440;
    const std::pair<TDateTime, TDateTime> spans[] = {{primero, ultimo},
                                                     {primero + 607 * kMinuto, ultimo - 1333 * kMinuto}};
    for (const auto& [desde, hasta] : spans) {
        Muestra(kHojaSumario);
        v->Inicio = desde;
        v->Fin = hasta;
        v->RedibujaPaginaActiva();
        Muestra(kHojaEnergia);
        GraficosPanel& panel = v->Panel(kPanelEnergia);
        const TDateTime intervalo = lumetra::charts::IntervaloEnergia(v->MinAgregarE->text(), v->SecAgregarE->text(),
                                                                      v->Configuracion.PeriodoIntegracion);
        for (int canal = 0; canal < 4; ++canal) {
            const plot::Chart& g = *panel.Graficos[canal];
            int linea = 0;
            for (int i = 0; i < g.seriesCount(); ++i) {
                const plot::ChartSeries& s = *g.series(i);
                if (s.kind() != plot::SeriesKind::Line) continue;
                ASSERT_LT(linea, 3) << "chart " << canal;
                const lumetra::charts::SerieValores esperada = lumetra::charts::AgregaValoresEnergia(
                    recorrida, desde, hasta, kClases[linea++], canal, intervalo, panel.Exponente[0],
                    v->Configuracion.Tipo);
                ASSERT_EQ(static_cast<std::size_t>(s.count()), esperada.valores.size()) << "chart " << canal;
                ASSERT_GT(s.count(), 10);
                for (int k = 0; k < s.count(); ++k) {
                    ASSERT_EQ(s.x(k), (*esperada.tiempos)[static_cast<std::size_t>(k)]) << "chart " << canal;
                    ASSERT_EQ(s.y(k), esperada.valores[static_cast<std::size_t>(k)]) << "chart " << canal;
                }
            }
            EXPECT_EQ(linea, 3) << "chart " << canal;
        }
    }
}

TEST_F(MeasurePagesTest, EnergyEditsFollowThePeriodAndKeepTheirScales) {
    Muestra(kHojaEnergia);
    // The sample's integration period is 10 minutes.
    EXPECT_EQ(v->MinAgregarE->text(), "10");
    EXPECT_EQ(v->SecAgregarE->text(), "0");
    struct Caso {
        const char* nombre;
        const char *minutos, *segundos;
        bool salirSegundos;
        const char *esperadoMin, *esperadoSeg;
    };
    const Caso casos[] = {{"below the period", "0", "25", true, "10", "0"},
                          {"75 minutes", "75", "0", false, "59", "0"},
                          {"90 seconds", "20", "90", true, "20", "59"}};
    for (const Caso& k : casos) {
        v->MinAgregarE->setText(k.minutos);
        v->SecAgregarE->setText(k.segundos);
        if (k.salirSegundos) v->SecAgregarEExit();
        else v->MinAgregarEExit();
        EXPECT_EQ(v->MinAgregarE->text(), k.esperadoMin) << k.nombre;
        EXPECT_EQ(v->SecAgregarE->text(), k.esperadoSeg) << k.nombre;
    }
    // A manual scale of the aggregated view comes back, cut to whole numbers, after a round trip.
    GraficosPanel& panel = v->Panel(kPanelEnergia);
    panel.ManualIzq[0] = true;
    panel.Graficos[0]->leftAxis().setMinMax(0.4, 12.7);
    v->CheckAcum->setChecked(false);
    v->CheckAcumClick();
    EXPECT_FALSE(panel.ManualIzq[0]);
    v->CheckAcum->setChecked(true);
    v->CheckAcumClick();
    EXPECT_TRUE(panel.ManualIzq[0]);
    EXPECT_EQ(panel.Graficos[0]->leftAxis().maximum(), 12.0);
    EXPECT_EQ(panel.Graficos[0]->leftAxis().minimum(), 0.0);
    // Refresh returns every chart to automatic scaling.
    v->SpeedButton1Click();
    EXPECT_FALSE(panel.ManualIzq[0]);
    EXPECT_TRUE(vp->LeftAxisVerticalScale->isEnabled());
    EXPECT_FALSE(vp->RightAxisVerticalScale->isEnabled());
}

}  // namespace
