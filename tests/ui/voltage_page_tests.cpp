// The Voltage and Amps page of a data window, offscreen: the charts a recording gets, what they
// show for the visible span, and how the page switch sets the main window's controls.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMdiArea>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QKeyEvent>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>

#include "BarraHoja.h"
#include "Dialogs.h"
#include "KvdFile.h"
#include <QImage>
#include <QTemporaryDir>
#include "MainWindowTest.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "VistaTemporal.h"

using namespace lumetra;
using lumetra::test::ProcessEventsUntil;

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);
constexpr int kMaxBarraGraficoPrueba = 500000;

class VoltagePageTest : public test::MainWindowTest {
protected:
    TVen1* OpenFile(const QString& fichero) { return Abre(fichero); }
};

TEST_F(VoltagePageTest, SampleRecordingDrawsItsTrendsMarksAndBands) {
    TVen1* v = OpenFile(kSample);
    ASSERT_NE(v, nullptr);
    v->HojaPestanyas->setCurrentIndex(kHojaTension);
    QApplication::processEvents();
    GraficosPanel& panel = v->Panel(kPanelTension);
    ASSERT_EQ(panel.GraficosVisibles().size(), 8);
    plot::Chart* l1 = panel.Graficos[0];
    EXPECT_EQ(l1->series(0)->title(), "Normal Period Min");
    EXPECT_EQ(l1->leftAxis().style().title, "L1 (V)");
    EXPECT_EQ(panel.Graficos[4]->leftAxis().style().title, "L1 (A)");
    // A week of ten-minute records shown at one-minute windows: one point per record.
    EXPECT_EQ(l1->series(0)->count(), 7 * 24 * 6);
    int bandas = 0, dips = 0;
    for (int i = 0; i < l1->seriesCount(); ++i) {
        const plot::ChartSeries* s = l1->series(i);
        if (s->kind() == plot::SeriesKind::Shape) ++bandas;
        if (s->title() == "Dip") dips += s->count();
    }
    EXPECT_EQ(bandas, 1);
    EXPECT_GE(dips, 1);
    EXPECT_DOUBLE_EQ(l1->leftAxis().minimum(), 0);
    // Only the bottom chart of the stack writes the time labels.
    EXPECT_FALSE(l1->bottomAxis().style().labelsVisible);
    EXPECT_TRUE(panel.Graficos[7]->bottomAxis().style().labelsVisible);
    EXPECT_LT(l1->geometry().bottom(), panel.Graficos[7]->geometry().top());
}

TEST_F(VoltagePageTest, PageSwitchSetsTheMainWindowsControls) {
    TVen1* v = OpenFile(kSample);
    ASSERT_NE(v, nullptr);
    struct Caso {
        int pagina;
        bool barraGrafico, canales, series, cortar, copiar;
        QAction* TVP::*item;
    };
    const Caso casos[] = {
        {kHojaSumario, false, false, false, true, true, &TVP::SummaryPages},
        {kHojaTension, true, true, true, false, true, &TVP::VoltsAmpsPages},
        {kHojaEstadisticas, false, false, false, false, true, &TVP::StatisticsPages},
        {kHojaDips, false, true, false, false, true, &TVP::DipsSwellsPages},
        {kHojaFrecuencia, true, false, true, false, true, &TVP::FreqUnbalPages},
        {kHojaFlicker, true, true, false, false, true, &TVP::FlickerPages},
        {kHojaEnergia, true, true, false, false, true, &TVP::EnergyPages},
    };
    for (const Caso& c : casos) {
        v->HojaPestanyas->setCurrentIndex(c.pagina);
        QApplication::processEvents();
        EXPECT_EQ(v->BarraDesplGrafico->isVisible(), c.barraGrafico) << c.pagina;
        EXPECT_EQ(vp->BarraCanales->isVisible(), c.canales) << c.pagina;
        EXPECT_EQ(vp->ViewChannels->menuAction()->isEnabled(), c.canales) << c.pagina;
        EXPECT_EQ(vp->BarraGraphicControl->isVisible(), c.series) << c.pagina;
        EXPECT_EQ(vp->EditCut->isEnabled(), c.cortar) << c.pagina;
        EXPECT_EQ(vp->EditCopy->isEnabled(), c.copiar) << c.pagina;
        EXPECT_TRUE((vp.get()->*c.item)->isChecked()) << c.pagina;
        // Events lie ahead of the current one (none yet) on the pages that step through them.
        EXPECT_EQ(vp->BotonSiguienteEvento->isEnabled(), c.pagina == kHojaTension) << c.pagina;
        EXPECT_FALSE(vp->BotonPrimerEvento->isEnabled()) << c.pagina;
        EXPECT_EQ(vp->ToolsNextEvent->isEnabled(), vp->BotonSiguienteEvento->isEnabled()) << c.pagina;
        // The whole week is visible: zoom in is possible, zoom out is not.
        EXPECT_EQ(vp->BotonZoomMas->isEnabled(), c.barraGrafico) << c.pagina;
        EXPECT_FALSE(vp->BotonZoomMenos->isEnabled()) << c.pagina;
    }
}

TEST_F(VoltagePageTest, HiddenPagesAreNeitherListedNorReachable) {
    TVen1* v = OpenFile(kSample);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->HojaVisible(kHojaWaveform));
    EXPECT_FALSE(vp->WaveformPages->isVisible());
    EXPECT_TRUE(vp->VoltsAmpsPages->isVisible());
    EXPECT_FALSE(vp->VRTPages->isVisible());
    // The Right arrow on the last shown tab stays there.
    int ultima = 0;
    for (int i = 0; i < kNumHojas; ++i) {
        if (v->HojaVisible(i)) ultima = i;
    }
    v->HojaPestanyas->setCurrentIndex(ultima);
    QKeyEvent derecha(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(v->HojaPestanyas->tabBar(), &derecha);
    EXPECT_EQ(v->HojaPestanyas->currentIndex(), ultima);
}

TEST_F(VoltagePageTest, ScrollBarMovesTheSpanAndRedrawsTheShownPage) {
    TVen1* v = OpenFile(kSample);
    ASSERT_NE(v, nullptr);
    v->HojaPestanyas->setCurrentIndex(kHojaTension);
    QApplication::processEvents();
    const TDateTime primero = v->Registros.front()->Tiempo;
    v->Intervalo = 1.0;
    v->Inicio = primero;
    v->Fin = primero + 1.0;
    v->RedibujaPaginaActiva();
    plot::Chart* l1 = v->Panel(kPanelTension).Graficos[0];
    const double antes = l1->series(0)->x(0);

    v->BarraDesplGrafico->setSliderPosition(kMaxBarraGraficoPrueba);
    v->BarraDesplGrafico->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_NEAR(v->Fin, v->Registros.back()->Tiempo, 1e-9);
    EXPECT_DOUBLE_EQ(v->Fin - v->Inicio, 1.0);
    EXPECT_EQ(v->BarraDesplGrafico->value(), kMaxBarraGraficoPrueba);
    ASSERT_TRUE(ProcessEventsUntil([&] { return l1->series(0)->x(0) != antes; }));
    // The line starts with the value in force at the new start.
    EXPECT_LE(l1->series(0)->x(0), v->Inicio);
    EXPECT_GT(l1->series(0)->x(1), v->Inicio);
}

// Tools > Zoom In from the whole week down to one minute: at every step each chart's time axis spans
// the visible window exactly, the labels name increasing times inside it, and windows shorter than
// the ten-minute records show the value in force across them.
TEST_F(VoltagePageTest, TimeAxisSpansTheWindowAtEveryZoomStep) {
    TVen1* v = OpenFile(kSample);
    ASSERT_NE(v, nullptr);
    v->HojaPestanyas->setCurrentIndex(kHojaTension);
    QApplication::processEvents();
    GraficosPanel& panel = v->Panel(kPanelTension);
    const QList<plot::Chart*> visibles = panel.GraficosVisibles();
    ASSERT_FALSE(visibles.empty());
    plot::Chart* rotulado = visibles.back();
    for (const int minutos : {15, 5, 2, 1}) {
        while (charts::MinutosZoom(v->Intervalo) > minutos && vp->BotonZoomMas->isEnabled()) vp->BotonZoomMasClick();
        ASSERT_EQ(charts::MinutosZoom(v->Intervalo), minutos);
        for (plot::Chart* chart : visibles) {
            chart->recalcLayout();
            EXPECT_DOUBLE_EQ(chart->bottomAxis().minimum(), v->Inicio) << minutos << " min";
            EXPECT_DOUBLE_EQ(chart->bottomAxis().maximum(), v->Fin) << minutos << " min";
        }
        const std::vector<plot::AxisLabel>& etiquetas = rotulado->bottomAxis().labels();
        ASSERT_GE(etiquetas.size(), 2u) << minutos;
        for (std::size_t i = 0; i < etiquetas.size(); ++i) {
            EXPECT_GE(etiquetas[i].value, v->Inicio - 1e-9) << minutos;
            EXPECT_LE(etiquetas[i].value, v->Fin + 1e-9) << minutos;
            if (i > 0) {
                EXPECT_GT(etiquetas[i].value, etiquetas[i - 1].value) << minutos;
                EXPECT_GT(etiquetas[i].text, etiquetas[i - 1].text) << minutos;
            }
        }
        // The RMS line of L1 holds the value in force across the window, on a scale of its own.
        plot::Chart* l1 = panel.Graficos[0];
        const plot::ChartSeries* minimo = l1->series(0);
        ASSERT_GE(minimo->count(), 2) << minutos;
        EXPECT_LE(minimo->x(0), v->Inicio) << minutos;
        EXPECT_GT(minimo->x(minimo->count() - 1), v->Fin) << minutos;
        EXPECT_GT(l1->leftAxis().maximum(), 100) << minutos;
    }
}

TEST_F(VoltagePageTest, CommandLineFileDrawsAfterShow) {
    vp.reset();
    vp = std::make_unique<TVP>(QStringList{kSample});
    vp->AbreFicheroInicial();
    vp->resize(1200, 800);
    vp->show();
    TVen1* v = vp->VentanaDatosActiva();
    ASSERT_NE(v, nullptr);
    v->HojaPestanyas->setCurrentIndex(kHojaTension);
    QApplication::processEvents();
    plot::Chart* chart = v->Panel(kPanelTension).Graficos[0];
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    // The stack fills the sheet below its tool bar.
    EXPECT_EQ(chart->geometry().top(), v->ToolBar8->geometry().bottom() + 1);
    EXPECT_EQ(v->Panel(kPanelTension).Graficos[7]->geometry().bottom() + 1, v->HojaTension->height());
    EXPECT_GT(chart->series(0)->count(), 100);
    EXPECT_TRUE(v->BarraDesplGrafico->isVisible());
    EXPECT_TRUE(vp->CheckCanal[0]->isChecked());
}
// A damaged recording opened up to its damage: every record at one time. The charts show the
// points and the time once.
TEST_F(VoltagePageTest, RecordsAtOneTimeShowTheirPointsAndOneTimeLabel) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ListaRegistros registros;
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_unique<Medida>();
        m->Clase = 'M';
        m->Tiempo = 46000.5;
        m->Presente[0] = m->Presente[4] = true;
        m->Minimo[0] = 228;
        m->Medio[0] = 230;
        m->Maximo[0] = 232;
        m->Minimo[4] = m->Medio[4] = m->Maximo[4] = 5;
        registros.push_back(std::move(m));
    }
    Configuration cfg;
    cfg.Tipo = 'F';
    const QString fichero = dir.filePath("one-time.kvd");
    ASSERT_TRUE(GrabaFicheroKVD(fichero.toStdString().c_str(), registros, {}, &cfg));
    TVen1* v = OpenFile(fichero);
    ASSERT_NE(v, nullptr);
    v->HojaPestanyas->setCurrentIndex(kHojaTension);
    QApplication::processEvents();
    const QList<plot::Chart*> graficos = v->Panel(kPanelTension).GraficosVisibles();
    ASSERT_EQ(graficos.size(), 2);
    for (plot::Chart* g : graficos) {
        const QImage imagen = g->grab().toImage();
        const std::vector<plot::AxisLabel>& tiempos = g->bottomAxis().labels();
        ASSERT_EQ(tiempos.size(), 1u) << g->leftAxis().style().title.toStdString();
        EXPECT_DOUBLE_EQ(tiempos[0].value, 46000.5);
        EXPECT_EQ(tiempos[0].text, "12:00:00");
        // The average value is drawn where its time and value put it.
        const QPoint punto(qRound(g->valueToPixel(plot::AxisSide::Bottom, 46000.5)),
                           qRound(g->valueToPixel(plot::AxisSide::Left, g == graficos[0] ? 230 : 5)));
        EXPECT_EQ(imagen.pixelColor(punto), QColor(Qt::black)) << g->leftAxis().style().title.toStdString();
    }
}

}  // namespace
