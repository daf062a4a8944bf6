// The charts of the data window's own pages (Statistics, Transients, Waveform, Dips and Swells,
// Rapid Voltage Changes) write their numbers with the user's decimal separator, as the chart
// panels do.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTabWidget>

#include "LocaleFormats.h"
#include "MainWindowTest.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);

class ChartNumbersTest : public test::MainWindowTest {};

std::string Textos(plot::Chart& g, plot::AxisSide lado) {
    g.resize(800, 500);
    g.recalcLayout();
    std::string s;
    for (const plot::AxisLabel& l : g.axis(lado).labels()) s += (s.empty() ? "" : " ") + l.text;
    return s;
}

TEST_F(ChartNumbersTest, PageChartsWriteTheUsersDecimalSeparator) {
    for (const char* nombre : {"de_DE", "ru_RU", "en_US"}) {
        SCOPED_TRACE(nombre);
        vp->Formatos = LeeFormatosLocales(QLocale(nombre));
        const std::string sep = vp->Formatos.decimalSeparator;
        TVen1* v = Abre(kSample);
        ASSERT_NE(v, nullptr);

        // The neutral's histogram: the class values of its axis and the mean beside it.
        v->HojaPestanyas->setCurrentIndex(kHojaEstadisticas);
        QApplication::processEvents();
        v->SelCanal[3]->click();
        QApplication::processEvents();
        EXPECT_EQ(Textos(*v->Histograma, plot::AxisSide::Bottom).substr(0, 13),
                  "0" + sep + "9 1 1" + sep + "1 1" + sep + "2");
        EXPECT_EQ(v->MediaMuestral->text().toStdString(), "μ = 1" + sep + "17126");

        const std::pair<int, plot::Chart* TVen1::*> paginas[] = {
            {kHojaEstadisticas, &TVen1::Histograma}, {kHojaTransitorios, &TVen1::GrTrans},
            {kHojaWaveform, &TVen1::GrWaveform},     {kHojaDips, &TVen1::GrDips},
            {kHojaVRT, &TVen1::GraficoVRT}};
        for (const auto& [hoja, campo] : paginas) {
            plot::Chart& g = *(v->*campo);
            SCOPED_TRACE(g.objectName().toStdString());
            v->AseguraPaginaDibujada(hoja);
            g.leftAxis().editStyle().increment = 0.5;
            g.leftAxis().setMinMax(0, 1.5);
            EXPECT_EQ(Textos(g, plot::AxisSide::Left), "0 0" + sep + "5 1 1" + sep + "5");
        }
        v->close();
    }
}

}  // namespace
