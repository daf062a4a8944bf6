// The Voltage and Amps charts drawn straight from small recordings: which kind the page's buttons
// choose, the axis titles by wiring and unit, the event markers and bands, and the axis ranges.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QWidget>

#include <cmath>

#include "DibujaTension.h"
#include "GraficosPanel.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

using lumetra::test::App;

constexpr TDateTime kDia = 46000.0;
constexpr TDateTime kMinuto = 1.0 / 1440;

// A recording built record by record, and a Voltage and Amps page to draw it on.
struct PaginaTension {
    PaginaTension() {
        for (auto* b : {&normal, &medio, &pico, &dc, &fund}) *b = new QRadioButton(&pagina);
        cresta = new QCheckBox(&pagina);
        normal->setText("Normal Period");
        medio->setText("Half Cycle");
        pico->setText("Peak");
        cfg.PeriodoIntegracion = kMinuto;
        cfg.Tipo = 'F';
    }

    template <class T>
    T& Agrega(TDateTime t) {
        return AgregaRegistro<T>(registros, t);
    }
    // One record a minute for an hour, channel `canal` around `valor`.
    template <class T = Medida>
    void Tendencia(int canal, double valor, int minutos = 60) {
        for (int i = 0; i < minutos; ++i) {
            auto& m = Agrega<T>(kDia + i * kMinuto);
            m.Presente[canal] = true;
            m.Minimo[canal] = static_cast<float>(valor - 1);
            m.Maximo[canal] = static_cast<float>(valor + 1);
            m.Medio[canal] = static_cast<float>(valor);
        }
    }
    void Ordena() {
        std::stable_sort(registros.begin(), registros.end(),
                         [](const auto& a, const auto& b) { return a->Tiempo < b->Tiempo; });
    }

    // Presents the recording and draws chart `indice` of the panel over the whole recording.
    plot::Chart& Dibuja(int indice) {
        Ordena();
        return Dibuja(indice, registros.front()->Tiempo, registros.back()->Tiempo);
    }
    plot::Chart& Dibuja(int indice, TDateTime desde, TDateTime hasta) {
        Ordena();
        vista = VistaRegistro{};
        RecorreRegistros(registros, cfg, vista);
        panel = std::make_unique<GraficosPanel>(vista.Paneles[kPanelTension]);
        panel->ConDatos[indice] = panel->Visible[indice] = true;
        panel->CreaGrafico(indice, &pagina);
        const VentanaGraficos v{{registros, true}, cfg, vista, OpcionesSeries{}, colores, textos, true};
        ControlesTension c{normal, medio, pico, dc, fund, cresta};
        plot::Chart& chart = *panel->Graficos[indice];
        DibujaTension(v, c, *panel, chart, indice, desde, hasta, true);
        return chart;
    }

    static const plot::ChartSeries* Serie(const plot::Chart& chart, const QString& titulo) {
        for (int i = 0; i < chart.seriesCount(); ++i) {
            if (chart.series(i)->title() == titulo) return chart.series(i);
        }
        return nullptr;
    }

    QApplication& app = App();
    QWidget pagina;
    QRadioButton *normal, *medio, *pico, *dc, *fund;
    QCheckBox* cresta;
    Configuration cfg;
    ListaRegistros registros;
    VistaRegistro vista;
    TablaColores colores;
    TextosGraficos textos;
    std::unique_ptr<GraficosPanel> panel;
};

TEST(Tension, ButtonsFollowTheKindsTheRecordingHolds) {
    struct Caso {
        const char* nombre;
        char clase;  // the kind of the only trend records
        QRadioButton* PaginaTension::*elegido;
    };
    const Caso casos[] = {{"RMS only", 'M', &PaginaTension::normal},
                          {"half cycle only", 'G', &PaginaTension::medio},
                          {"peak only", 'Q', &PaginaTension::pico}};
    for (const Caso& caso : casos) {
        PaginaTension t;
        switch (caso.clase) {
            case 'G': t.Tendencia<MedidaHalfCycle>(0, 230); break;
            case 'Q': t.Tendencia<MedidaPeak>(0, 325); break;
            default: t.Tendencia(0, 230); break;
        }
        t.Dibuja(0);
        QRadioButton* elegido = t.*caso.elegido;
        EXPECT_TRUE(elegido->isChecked()) << caso.nombre;
        EXPECT_TRUE(elegido->isEnabled()) << caso.nombre;
        for (QRadioButton* otro : {t.normal, t.medio, t.pico, t.dc, t.fund}) {
            if (otro == elegido) continue;
            EXPECT_FALSE(otro->isEnabled()) << caso.nombre;
        }
        EXPECT_FALSE(t.cresta->isEnabled()) << caso.nombre;
        EXPECT_FALSE(t.cresta->isChecked()) << caso.nombre;
    }
}

TEST(Tension, TrendIsThreeStairLinesOfTheSpan) {
    PaginaTension t;
    t.Tendencia(0, 230);
    plot::Chart& chart = t.Dibuja(0);
    const plot::ChartSeries* minimo = PaginaTension::Serie(chart, "Normal Period Min");
    ASSERT_NE(minimo, nullptr);
    EXPECT_TRUE(minimo->stairs());
    // A one-hour span is drawn at 500 ms, so every one-minute record is a point of its own.
    EXPECT_EQ(minimo->count(), 60);
    EXPECT_DOUBLE_EQ(PaginaTension::Serie(chart, "Normal Period Max")->maxY(), 231);
    EXPECT_DOUBLE_EQ(PaginaTension::Serie(chart, "Normal Period Avg")->y(0), 230);
    EXPECT_EQ(chart.leftAxis().style().title, "L1 (V)");
    // 229..231: a fifth of the range is 0.4, so the step is 0.5 and the limits stay.
    EXPECT_DOUBLE_EQ(chart.leftAxis().minimum(), 229);
    EXPECT_DOUBLE_EQ(chart.leftAxis().maximum(), 231);
    EXPECT_DOUBLE_EQ(chart.leftAxis().style().increment, 0.4);
}

TEST(Tension, TitlesFollowWiringNamingAndUnit) {
    struct Caso {
        const char* nombre;
        std::int32_t topol;
        char nomFa;
        int indice;
        double valor;
        bool conCresta;
        const char* izquierdo;
        const char* derecho;
    };
    const Caso casos[] = {
        {"delta voltage", 1, 'E', 0, 230, false, "L12 (V)", " "},
        {"delta current", 1, 'E', 4, 50, true, "L1 (A)", "L12 (CF)"},
        {"US wye current neutral", 0, 'U', 7, 20, false, "N (A)", " "},
        {"medium voltage in kV", 0, 'E', 1, 11000, false, "L2 (kV)", " "},
    };
    for (const Caso& caso : casos) {
        PaginaTension t;
        t.cfg.Topol = caso.topol;
        t.cfg.NomFa = caso.nomFa;
        t.Tendencia(caso.indice, caso.valor);
        if (caso.conCresta) {
            t.Tendencia<MedidaCrestFactor>(caso.indice, 1.4);
            t.cresta->setChecked(true);
        }
        plot::Chart& chart = t.Dibuja(caso.indice);
        EXPECT_EQ(chart.leftAxis().style().title, caso.izquierdo) << caso.nombre;
        EXPECT_EQ(chart.rightAxis().style().title, caso.derecho) << caso.nombre;
    }
}

TEST(Tension, ValuesAreDividedAsTheirUnitSays) {
    PaginaTension t;
    // 11 kV moves the RMS exponent of channel 0 to 3; the half-cycle row stays at 0 below 1000 V.
    t.Tendencia(0, 11000);
    t.Tendencia<MedidaHalfCycle>(0, 900);
    plot::Chart& rms = t.Dibuja(0);
    EXPECT_EQ(rms.leftAxis().style().title, "L1 (kV)");
    EXPECT_NEAR(PaginaTension::Serie(rms, "Normal Period Avg")->y(0), 11.0, 1e-6);

    t.medio->setChecked(true);
    plot::Chart& semiciclo = t.Dibuja(0);
    EXPECT_EQ(semiciclo.leftAxis().style().title, "L1 (V)");
    EXPECT_NEAR(PaginaTension::Serie(semiciclo, "Half Cycle Avg")->y(0), 900.0, 1e-6);
}

TEST(Tension, DipBelowTheTrendWidensTheAxisAndMarkersStayAboveTheBands) {
    PaginaTension t;
    t.Tendencia(0, 230);
    auto& dip = t.Agrega<Dip>(kDia + 10 * kMinuto);
    dip.Canal = 0;
    dip.Valor = 120;
    dip.Duracion = 0.1 / 86400;
    auto& corte = t.Agrega<Interrupcion>(kDia + 30 * kMinuto);
    corte.Canal = 0;
    corte.Duracion = 5 * kMinuto;
    plot::Chart& chart = t.Dibuja(0);
    EXPECT_LE(chart.leftAxis().minimum(), 120);
    // The bands take the left range, the right axis copies it, and the marker series drawn
    // after them (the second pass) hold the dip; the first pass's markers are emptied.
    EXPECT_EQ(chart.rightAxis().minimum(), chart.leftAxis().minimum());
    EXPECT_EQ(chart.rightAxis().maximum(), chart.leftAxis().maximum());
    int dipsConPuntos = 0, ultimaBanda = -1, ultimoDip = -1;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        const plot::ChartSeries* s = chart.series(i);
        if (s->kind() == plot::SeriesKind::Shape) ultimaBanda = i;
        if (s->title() == "Dip" && s->count() > 0) {
            ++dipsConPuntos;
            ultimoDip = i;
        }
    }
    EXPECT_EQ(dipsConPuntos, 1);
    EXPECT_GT(ultimoDip, ultimaBanda);
}

TEST(Tension, CrestFactorKeepsItsRangeWhileBandsUseTheLeftAxis) {
    PaginaTension t;
    t.Tendencia(0, 230);
    t.Tendencia<MedidaCrestFactor>(0, 1.4);
    auto& corte = t.Agrega<Interrupcion>(kDia + 30 * kMinuto);
    corte.Canal = 0;
    corte.Duracion = 5 * kMinuto;
    t.cresta->setChecked(true);
    plot::Chart& chart = t.Dibuja(0);
    EXPECT_LT(chart.rightAxis().maximum(), 10);
    EXPECT_GT(chart.leftAxis().maximum(), 200);
    const plot::ChartSeries* banda = nullptr;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        if (chart.series(i)->kind() == plot::SeriesKind::Shape) banda = chart.series(i);
    }
    ASSERT_NE(banda, nullptr);
    EXPECT_DOUBLE_EQ(banda->maxY(), chart.leftAxis().maximum());
}

// Ten-minute records with a 26-hour gap and a 3-hour interruption, seen through windows: the band
// of a gap or an interruption covers exactly the part of the window inside it, wherever it began,
// and its duration label stands at the band's middle when that lies in the window.
TEST(Tension, BandsCoverThePartOfTheWindowInsideTheGapOrInterruption) {
    PaginaTension t;
    const TDateTime hora = 1.0 / 24, diezMinutos = 10 * kMinuto;
    const TDateTime inicioHueco = kDia + 1 * hora, finHueco = inicioHueco + 26 * hora;
    const TDateTime inicioCorte = kDia + 30 * hora, finCorte = inicioCorte + 3 * hora;
    for (int i = 0; i <= 40 * 6; ++i) {
        const TDateTime ti = kDia + i * diezMinutos;
        if (ti > inicioHueco + kMinuto && ti < finHueco - kMinuto) continue;
        auto& m = t.Agrega<Medida>(ti);
        m.Presente[0] = true;
        m.Minimo[0] = m.Medio[0] = m.Maximo[0] = 230;
    }
    t.Agrega<SinMedidas>(inicioHueco).Duracion = 26 * hora;
    auto& corte = t.Agrega<Interrupcion>(inicioCorte);
    corte.Canal = 0;
    corte.Duracion = 3 * hora;

    struct Banda {
        double x0, x1;
        bool gris;
    };
    const Banda hueco{inicioHueco, finHueco, false}, interrupcion{inicioCorte, finCorte, true};
    struct Caso {
        const char* nombre;
        TDateTime desde, hasta;
        std::vector<Banda> bandas;
        QStringList etiquetas;
    };
    const Caso casos[] = {
        {"12:00-18:00 inside the gap", kDia + 12 * hora, kDia + 18 * hora,
         {{kDia + 12 * hora, kDia + 18 * hora, false}}, {"1d.2h.0m.0s"}},
        {"inside the gap on past its end", kDia + 20 * hora, kDia + 29 * hora, {{kDia + 20 * hora, finHueco, false}},
         {}},
        {"inside the interruption", kDia + 31 * hora, kDia + 32 * hora, {{kDia + 31 * hora, kDia + 32 * hora, true}},
         {"3h.0m.0s"}},
        {"inside the interruption on past its end", kDia + 32 * hora, kDia + 36 * hora,
         {{kDia + 32 * hora, finCorte, true}}, {}},
        {"before the gap", kDia, kDia + 0.5 * hora, {}, {}},
        {"the whole recording", kDia, kDia + 40 * hora, {hueco, interrupcion}, {"1d.2h.0m.0s", "3h.0m.0s"}},
    };
    for (const Caso& c : casos) {
        const plot::Chart& chart = t.Dibuja(0, c.desde, c.hasta);
        std::vector<Banda> bandas;
        QStringList etiquetas;
        for (int i = 0; i < chart.seriesCount(); ++i) {
            const plot::ChartSeries* s = chart.series(i);
            if (s->kind() == plot::SeriesKind::Shape) {
                bandas.push_back({s->minX(), s->maxX(), s->color() != QColor(Qt::white)});
            } else if (s->kind() == plot::SeriesKind::Point && !s->pointerVisible() && s->marks().visible) {
                for (int k = 0; k < s->count(); ++k) etiquetas << s->label(k);
            }
        }
        ASSERT_EQ(bandas.size(), c.bandas.size()) << c.nombre;
        for (std::size_t k = 0; k < bandas.size(); ++k) {
            EXPECT_NEAR(bandas[k].x0, c.bandas[k].x0, 1e-9) << c.nombre;
            EXPECT_NEAR(bandas[k].x1, c.bandas[k].x1, 1e-9) << c.nombre;
            EXPECT_EQ(bandas[k].gris, c.bandas[k].gris) << c.nombre;
        }
        EXPECT_EQ(etiquetas, c.etiquetas) << c.nombre;
        // The stair line stays under the band: it still holds the value in force at the window's start.
        const plot::ChartSeries* medio = PaginaTension::Serie(chart, "Normal Period Avg");
        ASSERT_NE(medio, nullptr) << c.nombre;
        EXPECT_GT(medio->count(), 0) << c.nombre;
    }
}

TEST(Tension, TransientsWithoutATrendDoNotSetTheAxis) {
    PaginaTension t;
    // DC chosen on a recording whose DC holds only currents: the voltage chart has no trend.
    t.Tendencia<MedidaDC>(4, 2);
    t.Tendencia(0, 230, 1);
    t.Agrega<Transitorio>(kDia + 5 * kMinuto).Presente[0] = true;
    t.dc->setEnabled(true);
    t.dc->setChecked(true);
    plot::Chart& chart = t.Dibuja(0);
    EXPECT_EQ(PaginaTension::Serie(chart, "DC Min"), nullptr);
    ASSERT_NE(PaginaTension::Serie(chart, "Trans"), nullptr);
    EXPECT_EQ(PaginaTension::Serie(chart, "Trans")->count(), 0);
    EXPECT_LT(chart.leftAxis().maximum(), 1e6);
}

}  // namespace
