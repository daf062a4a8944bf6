// The Frequency/Unbalance, Energy, Power, Flicker and Mains Signaling charts drawn straight from
// small recordings: which boxes the routines enable and check, the axis titles and their grammar,
// the band modes, the series and the axis ranges. Checked on the chart model, not on pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSet>
#include <QWidget>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "AgregacionConjunta.h"
#include "AjusteEjes.h"
#include "DibujaEnergia.h"
#include "DibujaFlicker.h"
#include "DibujaFrecuencia.h"
#include "DibujaMainsSignaling.h"
#include "DibujaPotencia.h"
#include "GraficosPanel.h"
#include "fixtures/RandomCases.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

using lumetra::test::App;

// Day number at which every generated recording starts; times are counted in days, so later
// records are placed by adding fractions of a day to it.
constexpr TDateTime kDia = 46000.0;
// One minute as a fraction of a day (1/1440). For example, minute 30 of a recording is kDia + 30 *
// kMinuto, about kDia + 0.0208.
constexpr TDateTime kMinuto = 1.0 / 1440;

// A recording built record by record, with a chart panel to draw it on.
struct Grabacion {
    // The integration period is set to one minute to match the helpers, which add one record a
    // minute. Tests change Tipo where the instrument matters; in the energy tests 'F' and '4'
    // choose averages and '3' chooses maxima.
    Grabacion() {
        cfg.PeriodoIntegracion = kMinuto;
        cfg.Tipo = 'F';
    }

    // Appends a record of kind T at time t through AgregaRegistro and returns it so the caller can
    // fill its fields. Records may be added out of time order because Presenta sorts them.
    template <class T>
    T& Agrega(TDateTime t) {
        return AgregaRegistro<T>(registros, t);
    }
    // One record a minute for an hour of a one-value kind (frequency, unbalance, sequences).
    template <class T>
    void Escalar(double valor, int minutos = 60) {
        // Each record spans 0.1 on either side of the value. With valor 50.0 that gives a minimum
        // of 49.9, a maximum of 50.1 and an average of 50.
        for (int i = 0; i < minutos; ++i) {
            auto& d = Agrega<T>(kDia + i * kMinuto);
            d.Presente[0] = true;
            d.Minimo = static_cast<float>(valor - 0.1);
            d.Maximo = static_cast<float>(valor + 0.1);
            d.Medio = static_cast<float>(valor);
        }
    }
    // One record a minute of a measured kind on channels 0-3, `valor` plus the minute.
    template <class T>
    void Medidas(double valor, int minutos = 60) {
        // Minimum, maximum and average are equal and rise by one each minute. With valor 100 the
        // records read 100, 101, … 159 over the default hour.
        for (int i = 0; i < minutos; ++i) {
            auto& m = Agrega<T>(kDia + i * kMinuto);
            for (int c = 0; c < 4; ++c) {
                m.Presente[c] = true;
                m.Minimo[c] = m.Maximo[c] = m.Medio[c] = static_cast<float>(valor + i);
            }
        }
    }
    // One record a minute with the same Valor on channels 0-3. The flicker test uses 60 minutes
    // for Pst and 6 for Plt, so the two kinds end up with different point counts.
    template <class T>
    void Severidad(double valor, int minutos = 60) {
        for (int i = 0; i < minutos; ++i) {
            auto& p = Agrega<T>(kDia + i * kMinuto);
            for (int c = 0; c < 4; ++c) {
                p.Presente[c] = true;
                p.Valor[c] = static_cast<float>(valor);
            }
        }
    }

    // Presents the recording: counters, slots and exponents; the panel gets a chart per slot.
    VentanaGraficos Presenta(int numeroPanel) {
        // Tests append extra records such as an interruption at minute 10 after the whole hour, so
        // a sort by time is needed before the walk. The sort is stable, so records that share a
        // time keep the order in which they were added.
        std::stable_sort(registros.begin(), registros.end(),
                         [](const auto& a, const auto& b) { return a->Tiempo < b->Tiempo; });
        // The view is reset because several tests call Dibuja more than once. Without the reset,
        // the counters from an earlier walk would add to the new one.
        vista = VistaRegistro{};
        // Walks the sorted records with the configuration to fill the view; the panel below is
        // then built from the view's entry at numeroPanel.
        RecorreRegistros(registros, cfg, vista);
        // Each call builds a fresh panel, so the charts it holds are new for every drawing made
        // through Dibuja.
        panel = std::make_unique<GraficosPanel>(vista.Paneles[static_cast<std::size_t>(numeroPanel)]);
        // All four slots are marked as having data and being visible before their charts are
        // created on pagina. This lets each chart index 0-3 be drawn whatever the records hold.
        for (int k = 0; k < 4; ++k) {
            panel->ConDatos[k] = panel->Visible[k] = true;
            panel->CreaGrafico(k, &pagina);
        }
        // The span runs from the first to the last record after sorting. front() and back() need
        // at least one record, so every caller adds records first.
        desde = registros.front()->Tiempo;
        hasta = registros.back()->Tiempo;
        // The true flag of the record list marks it as time-ordered, which the stable_sort above
        // has just made hold.
        return {{registros, true}, cfg, vista, OpcionesSeries{}, colores, textos, true};
    }
    // Returns chart k of the panel made by the last Presenta call.
    plot::Chart& Grafico(int k) { return *panel->Graficos[k]; }

    // Members are built in declaration order, so the application object exists before pagina, the
    // first widget.
    QApplication& app = App();
    QWidget pagina;
    Configuration cfg;
    ListaRegistros registros;
    VistaRegistro vista;
    TablaColores colores;
    TextosGraficos textos;
    std::unique_ptr<GraficosPanel> panel;
    // Both stay zero until Presenta sets them from the records.
    TDateTime desde = 0, hasta = 0;
};

// The box is created with the page as its parent, so Qt destroys it along with the page; the
// caller only sets the starting tick.
QCheckBox* NuevaCaja(QWidget* padre, const char* texto, bool marcada) {
    auto* c = new QCheckBox(texto, padre);
    c->setChecked(marcada);
    return c;
}

// Linear search by exact title that returns the first match or nullptr. Several tests dereference
// the result directly, so they depend on the series existing.
const plot::ChartSeries* Serie(const plot::Chart& chart, const QString& titulo) {
    for (int i = 0; i < chart.seriesCount(); ++i) {
        if (chart.series(i)->title() == titulo) return chart.series(i);
    }
    return nullptr;
}

// Keeps the chart's own order of series, so comparing the result with a QStringList also checks
// the order in which the drawing routine adds lines.
QStringList Titulos(const plot::Chart& chart, plot::SeriesKind clase) {
    QStringList t;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        if (chart.series(i)->kind() == clase) t << chart.series(i)->title();
    }
    return t;
}

// Any Shape series counts as bands. If there is none, the check falls back to the trailing point
// series that has no pointers shown.
bool TieneBandas(const plot::Chart& chart) {
    for (int i = 0; i < chart.seriesCount(); ++i) {
        if (chart.series(i)->kind() == plot::SeriesKind::Shape) return true;
    }
    // The label series of the bands comes last, a point series without pointers.
    return chart.seriesCount() > 0 && chart.series(chart.seriesCount() - 1)->kind() == plot::SeriesKind::Point &&
           !chart.series(chart.seriesCount() - 1)->pointerVisible();
}

// ---- Frequency/Unbalance -------------------------------------------------------------------------

struct PaginaFrecuencia : Grabacion {
    // Brace initialization fills ControlesFrecuencia in the order of its fields, so the list must
    // follow that declaration. The true and false values are the starting ticks the tests later
    // check or overwrite.
    PaginaFrecuencia() {
        c = {NuevaCaja(&pagina, "Frequency", true),        NuevaCaja(&pagina, "Unbalance V neg %", true),
             NuevaCaja(&pagina, "Unbalance A neg %", false), NuevaCaja(&pagina, "Unbalance V pos", true),
             NuevaCaja(&pagina, "Unbalance V neg", false),   NuevaCaja(&pagina, "Unbalance V zero", false),
             NuevaCaja(&pagina, "Unbalance A pos", true),    NuevaCaja(&pagina, "Unbalance A neg", false),
             NuevaCaja(&pagina, "Unbalance A zero", false)};
    }
    // Presents the recording on the frequency panel and draws chart cual into that panel's own
    // chart of the same index.
    plot::Chart& Dibuja(int cual) {
        const VentanaGraficos v = Presenta(kPanelFrecuencia);
        DibujaFrecuencia(v, c, *panel, Grafico(cual), cual, desde, hasta);
        return Grafico(cual);
    }
    ControlesFrecuencia c;
};

// Only frequency records exist here, so nothing is plotted against the right axis.
TEST(Frecuencia, FrequencyOnlyDrawsThreeLinesOnTheLeftAndCopiesTheRangeRight) {
    PaginaFrecuencia p;
    p.Escalar<Frecuencia>(50.0);
    plot::Chart& chart = p.Dibuja(0);
    EXPECT_EQ(Titulos(chart, plot::SeriesKind::Line),
              QStringList({"Frequency Min", "Frequency Max", "Frequency Avg"}));
    // With nothing on the right, the right axis gets a blank title and no labels but keeps the
    // left range, as the next checks show.
    EXPECT_EQ(chart.leftAxis().style().title, "Frequency (Hz)");
    EXPECT_EQ(chart.rightAxis().style().title, " ");
    EXPECT_EQ(chart.rightAxis().style().labelStyle, plot::LabelStyle::None);
    // Mode 2: the right axis takes the left range.
    EXPECT_EQ(chart.rightAxis().minimum(), chart.leftAxis().minimum());
    EXPECT_EQ(chart.rightAxis().maximum(), chart.leftAxis().maximum());
    // The missing kinds force their default boxes off and disable every box without records.
    EXPECT_FALSE(p.c.CheckDesequilibrio->isChecked());
    EXPECT_FALSE(p.c.CheckDesequilibrio->isEnabled());
    EXPECT_FALSE(p.c.CheckUnbVpos->isChecked());
    EXPECT_FALSE(p.c.CheckUnbApos->isChecked());
    EXPECT_TRUE(p.c.CheckFrecuencia->isEnabled());
    // Frequency has records and a ticked box; no sequence kind was recorded, so the sequence check
    // is false.
    EXPECT_TRUE(FrecuenciaConDatos(p.vista, p.c));
    EXPECT_FALSE(SecuenciasConDatos(p.vista, p.c));
}

// Both default kinds have records but every box starts unticked. Drawing ticks them again, and the
// checks confirm that no series is added twice.
TEST(Frecuencia, DefaultBoxesAreCheckedOnceWithoutDuplicatedSeries) {
    PaginaFrecuencia p;
    p.Escalar<Frecuencia>(50.0);
    p.Escalar<Desequilibrio>(0.8);
    for (QCheckBox* caja : {p.c.CheckFrecuencia, p.c.CheckDesequilibrio, p.c.CheckUnbVpos, p.c.CheckUnbApos})
        caja->setChecked(false);
    plot::Chart& chart = p.Dibuja(0);
    EXPECT_TRUE(p.c.CheckFrecuencia->isChecked());
    EXPECT_TRUE(p.c.CheckDesequilibrio->isChecked());
    const QStringList lineas = Titulos(chart, plot::SeriesKind::Line);
    // Six lines means Min, Max and Avg for frequency and for unbalance. The set size catches a
    // title that appears twice.
    EXPECT_EQ(lineas.size(), 6);
    EXPECT_EQ(QSet<QString>(lineas.begin(), lineas.end()).size(), 6) << lineas.join(", ").toStdString();
    EXPECT_NE(Serie(chart, "Unbalance Vn Avg"), nullptr);
    EXPECT_EQ(chart.rightAxis().style().title, "Unbalance (%)");
    // Unbalance is plotted on the right axis, so that axis gets a title and value labels.
    EXPECT_EQ(chart.rightAxis().style().labelStyle, plot::LabelStyle::Value);
}

// Chart 1 carries sequence components, with volts on the right axis and amps on the left. With no
// frequency records, the frequency box is disabled.
TEST(Frecuencia, SequenceComponentsTitleBothAxes) {
    PaginaFrecuencia p;
    p.Escalar<SequencePosVolt>(230.0);
    p.Escalar<SequencePosAmp>(12.0);
    plot::Chart& chart = p.Dibuja(1);
    EXPECT_EQ(chart.leftAxis().style().title, "Unbalance (A)");
    EXPECT_EQ(chart.rightAxis().style().title, "Unbalance (V)");
    EXPECT_EQ(Serie(chart, "Unbalance Vpos Max")->verticalAxis(), plot::VerticalAxis::Right);
    EXPECT_EQ(Serie(chart, "Unbalance Apos Max")->verticalAxis(), plot::VerticalAxis::Left);
    EXPECT_FALSE(p.c.CheckFrecuencia->isEnabled());
}

// The two mode functions agree when both sides are ticked but differ otherwise. For the first box
// only, frequency gives 2 (the mode where the right axis copies the left) while sequences give 1;
// with nothing ticked, frequency gives -1 and sequences give 2.
TEST(Frecuencia, BandModesFollowTheTickedBoxes) {
    struct Caso {
        const char* nombre;
        bool a, b;
        int frecuencia, secuencias;
    };
    const Caso casos[] = {{"both sides", true, true, 0, 0},
                          {"first only", true, false, 2, 1},
                          {"second only", false, true, 1, 2},
                          {"nothing", false, false, -1, 2}};
    for (const Caso& k : casos) {
        EXPECT_EQ(ModoBandasFrecuencia(k.a, k.b), k.frecuencia) << k.nombre;
        EXPECT_EQ(ModoBandasSecuencias(k.a, k.b), k.secuencias) << k.nombre;
    }
}

// Only negative-sequence volts are recorded, so none of the four default boxes has records. An
// interruption is added to test whether bands appear.
TEST(Frecuencia, NoRecordsOfTheDefaultKindsChecksNothingAndLeavesChartZeroWithoutBands) {
    PaginaFrecuencia p;
    p.Escalar<SequenceNegVolt>(2.0);
    for (QCheckBox* caja : {p.c.CheckFrecuencia, p.c.CheckDesequilibrio, p.c.CheckUnbVpos, p.c.CheckUnbApos})
        caja->setChecked(false);
    // A one-minute interruption at minute 10 is appended after the hour of records; Presenta sorts
    // it into place.
    auto& corte = p.Agrega<Interrupcion>(kDia + 10 * kMinuto);
    corte.Duracion = kMinuto;
    // Chart 0 has no ticked quantity with data, so the interruption is expected to leave it
    // without bands.
    plot::Chart& cero = p.Dibuja(0);
    EXPECT_FALSE(TieneBandas(cero));
    for (QCheckBox* caja : {p.c.CheckFrecuencia, p.c.CheckDesequilibrio, p.c.CheckUnbVpos, p.c.CheckUnbApos})
        EXPECT_FALSE(caja->isChecked());
    // DibujaFrecuencia is called directly with the existing view and panel rather than through
    // Dibuja. Dibuja would run Presenta again and replace the panel, discarding chart 0.
    DibujaFrecuencia({{p.registros, true}, p.cfg, p.vista, OpcionesSeries{}, p.colores, p.textos, true}, p.c,
                     *p.panel, p.Grafico(1), 1, p.desde, p.hasta);
    EXPECT_TRUE(TieneBandas(p.Grafico(1)));
}

// ---- Energy --------------------------------------------------------------------------------------

struct PaginaEnergia : Grabacion {
    // The interval edits start at 15 minutes and 0 seconds, and all four boxes start ticked.
    PaginaEnergia() {
        c.CheckEActiva = NuevaCaja(&pagina, "Active Energy", true);
        c.CheckEReactiva = NuevaCaja(&pagina, "Reactive Energy", true);
        c.CheckEAparente = NuevaCaja(&pagina, "Apparent Energy", true);
        c.CheckAcum = NuevaCaja(&pagina, "Aggregate in intervals", true);
        c.MinAgregarE = new QLineEdit("15", &pagina);
        c.SecAgregarE = new QLineEdit("0", &pagina);
    }
    // Draws chart indice of the energy panel; the last argument is passed as true on every call in
    // these tests.
    plot::Chart& Dibuja(int indice) {
        const VentanaGraficos v = Presenta(kPanelEnergia);
        DibujaEnergia(v, c, *panel, Grafico(indice), indice, desde, hasta, true);
        return Grafico(indice);
    }
    ControlesEnergia c;
};

// Traced cases: 10 and 30 give 630 s; text that is not a number gives 900 s; 75 minutes is held to
// 3540 s; 90 seconds with a 1 s period becomes 59 s; negatives or zeros with a 60 s period give
// the period; zeros with no period give 900 s; 25 s below a 600 s period rises to 600 s.
TEST(Energia, IntervalEditsAreHeldToValidMinutesAndSeconds) {
    struct Caso {
        const char* nombre;
        const char *minutos, *segundos;
        double periodoSegundos, esperadoSegundos;
    };
    const Caso casos[] = {
        {"plain", "10", "30", 60, 630},         {"not numbers", "x", "y", 60, 900},
        {"too many minutes", "75", "0", 60, 3540}, {"too many seconds", "0", "90", 1, 59},
        {"negative", "-3", "-5", 60, 60},       {"zero, period 1 min", "0", "0", 60, 60},
        {"zero, no period", "0", "0", 0, 900},  {"below period", "0", "25", 600, 600},
    };
    for (const Caso& k : casos) {
        // The period goes in as a fraction of a day and the result comes back in days, so both are
        // converted with 86400 seconds a day.
        const TDateTime t = IntervaloEnergia(k.minutos, k.segundos, k.periodoSegundos / 86400);
        EXPECT_NEAR(t * 86400, k.esperadoSegundos, 1e-6) << k.nombre;
    }
}

// Each ticked kind adds its unit after the prefix, in the order active, reactive, apparent, joined
// with ", " inside parentheses. With no kind ticked the result is just the channel name.
TEST(Energia, TitleGrammar) {
    struct Caso {
        const char* nombre;
        bool a, r, s;
        const char* prefijo;
        const char* esperado;
    };
    const Caso casos[] = {{"all three, kilo", true, true, true, " k", "L1 ( kWh, kVARh, kVAh)"},
                          {"apparent only", false, false, true, " ", "L1 ( VAh)"},
                          {"active and apparent", true, false, true, " k", "L1 ( kWh, kVAh)"},
                          {"reactive only", false, true, false, " ", "L1 ( VARh)"},
                          {"none", false, false, false, " ", "L1"}};
    for (const Caso& k : casos) {
        EXPECT_EQ(TituloEnergia("L1", k.prefijo, k.a, k.r, k.s), k.esperado) << k.nombre;
    }
}

// Apparent energy is recorded with aggregation off. Types 'F' and '4' plot the Avg line and '3'
// plots the Max line. Chart 3 is titled Total, and the active box is cleared and disabled because
// there are no active records.
TEST(Energia, InstrumentChoosesAverageOrMaximumAndTotalTitle) {
    for (const char tipo : {'F', '4', '3'}) {
        PaginaEnergia p;
        p.cfg.Tipo = tipo;
        p.Medidas<EAparente>(100.0);
        p.c.CheckAcum->setChecked(false);
        plot::Chart& chart = p.Dibuja(3);
        const bool media = tipo == 'F' || tipo == '4';
        EXPECT_EQ(Titulos(chart, plot::SeriesKind::Line),
                  QStringList({media ? "Apparent Energy Avg" : "Apparent Energy Max"}))
            << tipo;
        EXPECT_EQ(chart.leftAxis().style().title, "Total ( VAh)") << tipo;
        EXPECT_FALSE(p.c.CheckEActiva->isChecked()) << tipo;
        EXPECT_FALSE(p.c.CheckEActiva->isEnabled()) << tipo;
    }
}

// Ten minutes of records cannot fill a 15-minute interval, so the active line is expected to stay
// empty.
TEST(Energia, ASpanShorterThanOneIntervalShowsNoPointAndAZeroIntervalIsRefused) {
    PaginaEnergia p;
    p.Medidas<EActiva>(100.0, 10);
    p.c.MinAgregarE->setText("15");
    plot::Chart& chart = p.Dibuja(0);
    EXPECT_EQ(Serie(chart, "Active Energy Avg")->count(), 0);
    // An edit left at zero never makes one window per record: the period holds.
    p.c.MinAgregarE->setText("0");
    p.c.SecAgregarE->setText("0");
    plot::Chart& otro = p.Dibuja(0);
    EXPECT_EQ(Serie(otro, "Active Energy Avg")->count(), 9);
}

// The three counters on channels 0-3, one reading a minute, rising; with `faltan`, a channel's
// reading is missing now and then, so that the charts' windows open at times of their own.
void Contadores(PaginaEnergia& p, std::mt19937& azar, int minutos, bool faltan) {
    // Each channel keeps a running counter that rises by 0 to 499 per reading, so the stored
    // readings never decrease.
    std::array<double, 4> contador{};
    for (int i = 0; i < minutos; ++i) {
        for (const char clase : {'w', 'v', '8'}) {
            auto r = CreaRegistro(clase);
            auto& m = static_cast<Medida&>(*r);
            m.Tiempo = kDia + i * kMinuto;
            for (int k = 0; k < 4; ++k) {
                contador[k] += azar() % 500;
                // The counter still advances when a reading is skipped, so with faltan (about one
                // reading in seven missing) the next present reading jumps. Windows on different
                // channels then open at different times.
                if (faltan && azar() % 7 == 0) continue;
                m.Presente[k] = true;
                m.Maximo[k] = m.Medio[k] = static_cast<float>(contador[k]);
            }
            p.registros.push_back(std::move(r));
        }
    }
}

// The lines of a chart that hold points.
std::vector<const plot::ChartSeries*> Lineas(const plot::Chart& chart) {
    // Empty lines are left out, so charts with unticked or absent kinds are compared only on the
    // lines they actually drew.
    std::vector<const plot::ChartSeries*> lineas;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        if (chart.series(i)->kind() == plot::SeriesKind::Line && chart.series(i)->count() > 0)
            lineas.push_back(chart.series(i));
    }
    return lineas;
}

// The four charts drawn as the page draws them, each counter read once for all of them: every
// line holds the points of the line its chart draws alone, to the digit, and the lines of all
// four charts whose windows open at the same times hold one vector of times between them.
// Generated recordings, intervals and spans from a fixed seed.
TEST(Energia, ChartsDrawnTogetherHoldTheLinesEachDrawsAloneAndShareTheirTimes) {
    // The fixed seed makes every recording, interval and span the same from run to run.
    std::mt19937 azar(6053);
    const int casos = lumetra::test::RandomCases(8);
    for (int caso = 0; caso < casos; ++caso) {
        SCOPED_TRACE("case " + std::to_string(caso));
        PaginaEnergia p;
        // Odd cases have missing readings and even cases are complete, which the shared-times
        // check at the end relies on.
        const bool faltan = caso % 2 == 1;
        // Recordings run from 20 to 319 minutes.
        const int minutos = 20 + static_cast<int>(azar() % 300);
        Contadores(p, azar, minutos, faltan);
        p.cfg.Tipo = azar() % 2 == 0 ? 'F' : '3';
        // Minutes 0-3 and seconds 0-59 can give a zero interval, which falls back to the period as
        // the previous test showed.
        p.c.MinAgregarE->setText(QString::number(azar() % 4));
        p.c.SecAgregarE->setText(QString::number(azar() % 60));
        p.c.CheckEReactiva->setChecked(azar() % 3 != 0);
        const VentanaGraficos v = p.Presenta(kPanelEnergia);
        // The span is trimmed by 0 to 9 minutes at each end, so windows do not always start at the
        // first record.
        const int inicio = static_cast<int>(azar() % 10), fin = minutos - static_cast<int>(azar() % 10);
        const TDateTime desde = kDia + inicio * kMinuto, hasta = kDia + fin * kMinuto;
        // The same LineasEnergiaPagina is passed to all four joint drawings so that each counter
        // is read once for all of them. The solo drawings get none and work alone.
        LineasEnergiaPagina lineas;
        std::array<plot::Chart, 4> juntos, solos;
        const plot::ChartSeries* primera = nullptr;
        for (int k = 0; k < 4; ++k) {
            DibujaEnergia(v, p.c, *p.panel, juntos[k], k, desde, hasta, true, &lineas);
            DibujaEnergia(v, p.c, *p.panel, solos[k], k, desde, hasta, true);
            const auto a = Lineas(juntos[k]), b = Lineas(solos[k]);
            ASSERT_EQ(a.size(), b.size()) << "chart " << k;
            ASSERT_FALSE(a.empty()) << "chart " << k;
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i]->title(), b[i]->title()) << "chart " << k;
                EXPECT_EQ(a[i]->xValues(), b[i]->xValues()) << "chart " << k << ", line " << i;
                EXPECT_EQ(a[i]->yValues(), b[i]->yValues()) << "chart " << k << ", line " << i;
                if (primera == nullptr) primera = a[i];
                ASSERT_NE(a[i]->sharedXValues(), nullptr) << "chart " << k << ", line " << i;
                // Two lines share the same time vector exactly when their times are equal: equal
                // values without sharing, or sharing without equal values, both fail.
                EXPECT_EQ(a[i]->sharedXValues() == primera->sharedXValues(), a[i]->xValues() == primera->xValues())
                    << "chart " << k << ", line " << i;
                // Without missing readings every window opens at the same times, so every line of
                // all four charts must share the first line's vector.
                if (!faltan) {
                    EXPECT_EQ(a[i]->sharedXValues(), primera->sharedXValues()) << "chart " << k;
                }
            }
        }
    }
}

// ---- Power ---------------------------------------------------------------------------------------

struct PaginaPotencia : Grabacion {
    // All seven power boxes start unticked; Dibuja ticks only the boxes a test lists, and does so
    // before the recording is presented.
    PaginaPotencia() {
        c.CheckPActiva = NuevaCaja(&pagina, "Active Power", false);
        c.CheckPReactiva = NuevaCaja(&pagina, "Reactive Power", false);
        c.CheckPAparente = NuevaCaja(&pagina, "Apparent Power", false);
        c.CheckDPower = NuevaCaja(&pagina, "Distortion Power", false);
        c.CheckFactorPotencia = NuevaCaja(&pagina, "Power Factor", false);
        c.CheckDFactorPotencia = NuevaCaja(&pagina, "DPF", false);
        c.CheckCosenoPhi = NuevaCaja(&pagina, "Cos Phi", false);
    }
    plot::Chart& Dibuja(int indice, std::initializer_list<QCheckBox*> marcadas) {
        for (QCheckBox* caja : marcadas) caja->setChecked(true);
        const VentanaGraficos v = Presenta(kPanelPotencia);
        DibujaPotencia(v, c, *panel, Grafico(indice), indice, desde, hasta, true);
        return Grafico(indice);
    }
    ControlesPotencia c;
};

// Four kinds are recorded with Tipo '3'. The left title lists the ticked power units with the " k"
// prefix and the right title lists PF and Cos Phi. Reactive power has no records, so its box is
// disabled.
TEST(Potencia, TitlePiecesFollowTheTickedBoxes) {
    PaginaPotencia p;
    p.Medidas<PActiva>(2000.0);
    p.Medidas<SPower>(3000.0);
    p.Medidas<FactorPotencia>(0.9);
    p.Medidas<CosenoPhi>(0.95);
    p.cfg.Tipo = '3';
    plot::Chart& chart =
        p.Dibuja(0, {p.c.CheckPActiva, p.c.CheckPAparente, p.c.CheckFactorPotencia, p.c.CheckCosenoPhi});
    EXPECT_EQ(chart.leftAxis().style().title, "L1 ( kW, kVA)");
    EXPECT_EQ(chart.rightAxis().style().title, "L1 (PF,Cos Phi)");
    EXPECT_EQ(chart.rightAxis().style().labelColor, QColor(Qt::black));
    EXPECT_NE(Serie(chart, "PF Max"), nullptr);
    EXPECT_FALSE(p.c.CheckPReactiva->isEnabled());  // no records of it
}

// Only cos phi is recorded, plus a one-minute interruption on channel 3 at minute 5. On chart 3
// the Total entry is drawn as three "ignorar" series that are kept out of the legend.
TEST(Potencia, M640TotalCosPhiIsAnInvisiblePlaceholderFromZeroToOne) {
    PaginaPotencia p;
    p.Medidas<CosenoPhi>(0.95);
    auto& corte = p.Agrega<Interrupcion>(kDia + 5 * kMinuto);
    corte.Duracion = kMinuto;
    corte.Canal = 3;
    plot::Chart& chart = p.Dibuja(3, {p.c.CheckCosenoPhi});
    const plot::ChartSeries* max = Serie(chart, "ignorar Max");
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(max->color(), QColor(Qt::black));
    EXPECT_FALSE(Serie(chart, "ignorar Min")->color().isValid());
    EXPECT_FALSE(Serie(chart, "ignorar Avg")->color().isValid());
    for (const char* t : {"ignorar Min", "ignorar Max", "ignorar Avg"}) EXPECT_FALSE(Serie(chart, t)->showInLegend());
    // The placeholder's Max sits at 1 and the right axis is fixed from 0 to 1 with white labels.
    // Only right-axis quantities are drawn, so the left axis is blanked.
    EXPECT_EQ(max->minY(), 1.0);
    EXPECT_EQ(chart.rightAxis().minimum(), 0.0);
    EXPECT_EQ(chart.rightAxis().maximum(), 1.0);
    EXPECT_EQ(chart.rightAxis().style().labelColor, QColor(Qt::white));
    EXPECT_EQ(chart.rightAxis().style().title, "Total ()");
    // Right quantities only: the bands follow the right axis and the left loses title and labels.
    EXPECT_EQ(chart.leftAxis().style().title, " ");
    EXPECT_EQ(chart.leftAxis().style().labelStyle, plot::LabelStyle::None);
    EXPECT_TRUE(TieneBandas(chart));
}

// Ticked on both sides gives 0, right only gives 1, left only gives 2 and none gives -1. The mains
// table checked later gives the same three values.
TEST(Potencia, BandModes) {
    EXPECT_EQ(ModoBandasPotencia(true, true), 0);
    EXPECT_EQ(ModoBandasPotencia(false, true), 1);
    EXPECT_EQ(ModoBandasPotencia(true, false), 2);
    EXPECT_EQ(ModoBandasPotencia(false, false), -1);
}

// ---- Flicker -------------------------------------------------------------------------------------

TEST(Flicker, DefaultChecksFollowTheKindsAndTheTitleTheWiring) {
    // Pst has an hour of records and Plt six. Topol 4 is the wiring that titles chart 0 "L12".
    Grabacion g;
    g.Severidad<Pst>(0.5);
    g.Severidad<Plt>(0.4, 6);
    g.cfg.Topol = 4;
    ControlesFlicker c{NuevaCaja(&g.pagina, "Pst", false), NuevaCaja(&g.pagina, "Plt", false),
                       NuevaCaja(&g.pagina, "Pst1min", false), NuevaCaja(&g.pagina, "PF5", false)};
    const VentanaGraficos v = g.Presenta(kPanelFlicker);
    // Drawing ticks the boxes whose kinds have records, leaves Pst1min unticked and disables PF5,
    // which has no records.
    DibujaFlicker(v, c, *g.panel, g.Grafico(0), 0, g.desde, g.hasta, true);
    EXPECT_TRUE(c.CheckPst->isChecked());
    EXPECT_TRUE(c.CheckPlt->isChecked());
    EXPECT_FALSE(c.CheckPst1min->isChecked());
    EXPECT_FALSE(c.CheckPF5->isEnabled());
    plot::Chart& chart = g.Grafico(0);
    EXPECT_EQ(chart.leftAxis().style().title, "L12");
    EXPECT_EQ(Serie(chart, "Pst")->count(), 60);
    EXPECT_EQ(Serie(chart, "Plt")->count(), 6);
    EXPECT_FALSE(chart.rightAxis().style().gridVisible);
    // A ticked box without records adds an empty series under its title.
    c.CheckPF5->setChecked(true);
    // Chart 0 is drawn again after PF5 is ticked by hand, giving an empty PF5 series.
    DibujaFlicker(v, c, *g.panel, chart, 0, g.desde, g.hasta, true);
    ASSERT_NE(Serie(chart, "PF5"), nullptr);
    EXPECT_EQ(Serie(chart, "PF5")->count(), 0);
}

// ---- Mains Signaling -----------------------------------------------------------------------------

struct PaginaMains : Grabacion {
    // The boxes fill ControlesMains in field order, all unticked. The recording holds an hour of
    // each of two mains kinds and one transient at minute 30 on channel 0.
    PaginaMains() {
        c = {NuevaCaja(&pagina, "Mains Signaling 1V3s", false), NuevaCaja(&pagina, "Mains Signaling 2V3s", false),
             NuevaCaja(&pagina, "Mains Signaling 1%", false), NuevaCaja(&pagina, "Mains Signaling 2%", false)};
        Medidas<Mains1V>(3.0);
        Medidas<Mains1>(1.5);
        auto& t = Agrega<Transitorio>(kDia + 30 * kMinuto);
        t.Presente[0] = true;
    }
    // Draws chart 0 of the mains panel over the whole recording.
    plot::Chart& Dibuja() {
        const VentanaGraficos v = Presenta(kPanelMains);
        DibujaMainsSignaling(v, c, *panel, Grafico(0), 0, desde, hasta, true);
        return Grafico(0);
    }
    ControlesMains c;
};

// Only the percent box is ticked, so the right axis carries the title and the left axis copies its
// minimum. The single transient shows as one point.
TEST(Mains, PercentOnlyTitlesTheRightAxisAndBandsFollowIt) {
    PaginaMains p;
    p.c.CheckMains1->setChecked(true);
    plot::Chart& chart = p.Dibuja();
    EXPECT_EQ(chart.leftAxis().style().title, " ");
    EXPECT_EQ(chart.leftAxis().style().labelStyle, plot::LabelStyle::None);
    EXPECT_EQ(chart.rightAxis().style().title, "L1 (%)");
    EXPECT_EQ(chart.leftAxis().minimum(), chart.rightAxis().minimum());
    EXPECT_FALSE(p.c.CheckMains2V->isEnabled());
    EXPECT_FALSE(p.c.CheckMains2V->isChecked());
    EXPECT_EQ(Serie(chart, "Trans")->count(), 1);
}

// With nothing ticked, the transient series exists but stays empty, and no bands are drawn.
TEST(Mains, NothingTickedPlacesNoTransientMarkerFarAway) {
    PaginaMains p;
    plot::Chart& chart = p.Dibuja();
    EXPECT_EQ(Serie(chart, "Trans")->count(), 0);
    EXPECT_EQ(chart.rightAxis().style().title, " ");
    EXPECT_FALSE(TieneBandas(chart));
    EXPECT_EQ(ModoBandasMains(true, true), 0);
    EXPECT_EQ(ModoBandasMains(false, true), 1);
    EXPECT_EQ(ModoBandasMains(true, false), 2);
}

}  // namespace

// ---- the shared walk of several kinds ------------------------------------------------------------

namespace {

// Mixed kinds at irregular and shared times, some kinds starting late, gaps, values that are not numbers.
ListaRegistros Mezcla(unsigned semilla) {
    // Builds 3000 records of mixed kinds in time order; only channel 1 is filled.
    ListaRegistros l;
    unsigned x = semilla;
    // A linear congruential step; the bits above bit 16 are reduced modulo n to give a value in
    // 0..n-1.
    auto azar = [&x](unsigned n) {
        x = x * 1103515245u + 12345u;
        return (x >> 16) % n;
    };
    TDateTime t = kDia;
    for (int i = 0; i < 3000; ++i) {
        // Two draws in three advance time by 1 to 400 seconds, so consecutive records can be
        // seconds or minutes apart.
        if (azar(3) != 0) t += (1 + azar(400)) / 86400.0;  // a third share the time before
        std::unique_ptr<Medida> m;
        // Five equally likely choices; plain Medida records stand among the measured kinds as
        // records of none of them.
        switch (azar(5)) {
            case 0: m = std::make_unique<PActiva>(); break;
            case 1: m = std::make_unique<PReactiva>(); break;
            // Power-factor records appear only after record 1500, so that kind starts late in the
            // recording.
            case 2: m = i > 1500 ? std::unique_ptr<Medida>(std::make_unique<FactorPotencia>()) : std::make_unique<Medida>(); break;
            case 3: m = std::make_unique<Medida>(); break;
            default: m = std::make_unique<Mains1>(); break;
        }
        m->Tiempo = t;
        // Channel 1 is present in about nine records out of ten; the maximum is 0 to 49 above the
        // minimum.
        m->Presente[1] = azar(10) != 0;
        m->Minimo[1] = static_cast<float>(azar(1000));
        m->Maximo[1] = m->Minimo[1] + static_cast<float>(azar(50));
        // About one average in 97 is NaN, so the walks meet averages that are not numbers.
        m->Medio[1] = azar(97) == 0 ? NAN : m->Minimo[1] + 1;
        l.push_back(std::move(m));
    }
    return l;
}

}  // namespace

// Runs the joint walk over several kinds, then runs the single-kind walk for each letter, and
// requires the two results to match record by record.
TEST(AgregacionConjunta, EachKindGetsWhatItsOwnWalkGives) {
    const ListaRegistros l = Mezcla(7);
    // Only channel 1's exponent is set, as the channel the walks read.
    Exponentes exp{};
    exp[1] = 3;
    const std::string_view clases = "WV1NzMV";  // 'z' is no measured kind; 'V' comes twice
    struct Caso {
        const char* nombre;
        TDateTime desde, hasta, periodo;
    };
    // Mezcla only moves time forward, so the last record holds the latest time.
    const TDateTime fin = l.back()->Tiempo;
    // The cases cover the whole span, an inner span, the late-starting kinds only, hour-long
    // windows, a span after the end and a reversed span.
    const Caso casos[] = {{"whole span", kDia, fin, 1.0 / 86400},
                          {"inside, five hours", kDia + 0.3, kDia + 0.3 + 5.0 / 24, 1.0 / 86400},
                          {"late kinds only", kDia + 0.8 * (fin - kDia), fin, 60.0 / 86400},
                          {"hour windows", kDia + 0.1, fin - 0.1, 3600.0 / 86400},
                          {"empty", fin + 1, fin + 2, 1.0 / 86400},
                          {"reversed", kDia + 0.5, kDia + 0.2, 1.0 / 86400}};
    // The same records are walked with the list marked as ordered and as unordered, and both must
    // give the same results.
    for (const bool ordenada : {true, false}) {
        for (const Caso& k : casos) {
            const ListaTemporal lista{l, ordenada};
            const auto juntas = AgregaMedidasConjuntas(lista, k.desde, k.hasta, clases, 1, k.periodo, exp);
            // The joint walk returns one result per letter, including the duplicated 'V' and 'z',
            // which is not a measured kind.
            ASSERT_EQ(juntas.size(), clases.size());
            for (std::size_t c = 0; c < clases.size(); ++c) {
                const ListaRegistros sola = AgregaMedidas(lista, k.desde, k.hasta, clases[c], 1, k.periodo, exp);
                ASSERT_EQ(juntas[c].size(), sola.size()) << k.nombre << " " << clases[c] << " " << ordenada;
                for (std::size_t i = 0; i < sola.size(); ++i) {
                    const auto& a = static_cast<const Medida&>(*juntas[c][i]);
                    const auto& b = static_cast<const Medida&>(*sola[i]);
                    ASSERT_EQ(a.Tiempo, b.Tiempo) << k.nombre << " " << clases[c] << " " << i;
                    ASSERT_EQ(a.Minimo[1], b.Minimo[1]) << k.nombre << " " << clases[c] << " " << i;
                    ASSERT_EQ(a.Maximo[1], b.Maximo[1]) << k.nombre << " " << clases[c] << " " << i;
                    ASSERT_EQ(a.Medio[1], b.Medio[1]) << k.nombre << " " << clases[c] << " " << i;
                }
            }
        }
    }
    // Channel 8 is asked for with a one-day period. Mezcla only fills channel 1, and the first
    // kind's result is expected to be empty.
    EXPECT_TRUE(AgregaMedidasConjuntas({l, true}, kDia, fin, "WV", 8, 1.0, exp)[0].empty());
}
