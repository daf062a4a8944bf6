// The Statistics page's histogram and labels drawn straight from a small recording: the titles,
// the bars, the label texts with a point and with a comma, and what stays when there are no samples.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include "DibujaEstadisticas.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
using namespace lumetra::charts;
using lumetra::test::App;

namespace {

// A Statistics page over 21 records of 220 to 240 V on channel 0 and 10 A on channel 4.
struct PaginaEstadisticas {
    PaginaEstadisticas() {
        for (QRadioButton** b : {&c.SelMaximo, &c.SelMedia, &c.SelMinimo}) *b = new QRadioButton(&pagina);
        c.SelMaximo->setText("Maximum");
        c.SelMedia->setText("Average");
        c.SelMinimo->setText("Minimum");
        c.SelMedia->setChecked(true);
        for (QLabel** l : {&c.MediaMuestral, &c.DesviacionTipica, &c.Percentil5, &c.Percentil95, &c.de85a110,
                           &c.de90a110, &c.Minimo, &c.Maximo, &c.LabelFechaInicial, &c.LabelFechaFinal}) {
            *l = new QLabel(&pagina);
        }
        for (int i = 0; i <= 20; ++i) {
            auto m = std::make_unique<Medida>();
            m->Tiempo = 46000 + i / 1440.0;
            m->Presente[0] = m->Presente[4] = true;
            m->Medio[0] = 220.0f + static_cast<float>(i);
            m->Maximo[0] = m->Medio[0] + 1;
            m->Minimo[0] = m->Medio[0] - 1;
            m->Medio[4] = m->Maximo[4] = m->Minimo[4] = 10;
            registros.push_back(std::move(m));
        }
    }
    TextosEstadisticas Dibuja(int canal, TDateTime desde, TDateTime hasta) {
        const VentanaGraficos v{{registros, true}, cfg, contadores, {}, colores, textos, false, {}};
        return DibujaEstadisticas(v, c, chart, canal, desde, hasta);
    }
    bool aplicacion = (App(), true);  // before the first widget
    QWidget pagina;
    ControlesEstadisticas c;
    plot::Chart chart;
    ListaRegistros registros;
    Configuration cfg;
    ContadoresRegistros contadores;
    TablaColores colores;
    TextosGraficos textos;
};

TEST(DibujaEstadisticas, HistogramTitlesAndLabels) {
    for (const char* sep : {".", ","}) {
        PaginaEstadisticas p;
        p.c.formatos.decimalSeparator = sep;
        p.Dibuja(0, 46000, 46000.5);
        ASSERT_EQ(p.chart.seriesCount(), 1) << sep;
        const plot::ChartSeries* barras = p.chart.series(0);
        EXPECT_EQ(barras->count(), 21) << sep;
        EXPECT_DOUBLE_EQ(barras->x(0), 221) << sep;  // each bar stands at the upper edge of its bin
        EXPECT_EQ(barras->pointColor(0), QColor(Qt::yellow)) << sep;
        EXPECT_EQ(p.chart.leftAxis().style().title, "L1") << sep;
        EXPECT_EQ(p.chart.bottomAxis().style().title, "Volts Average") << sep;
        const QString s = QString::fromLatin1(sep);
        EXPECT_EQ(p.c.Maximo->text(), "Max = 240 ") << sep;
        EXPECT_EQ(p.c.Minimo->text(), "Min = 220 ") << sep;
        EXPECT_EQ(p.c.MediaMuestral->text(), QStringLiteral("\u03bc = 230")) << sep;
        EXPECT_EQ(p.c.DesviacionTipica->text(), QStringLiteral("\u03c3 = 6") + s + "20484") << sep;
        EXPECT_EQ(p.c.Percentil5->text(), " 5% percentile = 221 Volts") << sep;
        EXPECT_EQ(p.c.Percentil95->text(), "95% percentile = 239 Volts") << sep;
        EXPECT_EQ(p.c.de85a110->text(), "% [85% - 110%] = 100") << sep;
        // The class library's date-time text leaves out a midnight time.
        EXPECT_EQ(p.c.LabelFechaInicial->text(), "09/12/2025") << sep;
        EXPECT_EQ(p.c.LabelFechaFinal->text(), "09/12/2025 12:00:00") << sep;
    }
}

TEST(DibujaEstadisticas, ValueKindCurrentChannelAndRQM620Neutral) {
    PaginaEstadisticas p;
    p.c.SelMaximo->setChecked(true);
    p.Dibuja(4, 46000, 46001);
    EXPECT_EQ(p.chart.bottomAxis().style().title, "Amps Maximum");
    EXPECT_EQ(p.c.Percentil5->text(), " 5% percentile = 10 Amps");
    // A current is still compared with the nominal voltage.
    EXPECT_EQ(p.c.de90a110->text(), "% [90% - 110%] = 0");
    p.cfg.Tipo = '1';
    p.Dibuja(1, 46000, 46001);
    EXPECT_EQ(p.chart.leftAxis().style().title, "N");
    p.cfg.ST = 0;
    p.Dibuja(0, 46000, 46001);
    EXPECT_EQ(p.c.de85a110->text(), "");
}

TEST(DibujaEstadisticas, NoSamplesHideTheSixLabelsAndKeepMaxAndMin) {
    PaginaEstadisticas p;
    p.Dibuja(0, 46000, 46001);
    p.Dibuja(0, 47000, 47001);
    EXPECT_EQ(p.chart.seriesCount(), 0);
    EXPECT_TRUE(p.c.MediaMuestral->isHidden());
    EXPECT_TRUE(p.c.de90a110->isHidden());
    EXPECT_EQ(p.c.Maximo->text(), "Max = 240 ");
}

}  // namespace
