// The harmonics, profile, transient and waveform charts and the screen picture, drawn straight
// from small recordings: the series each view builds, their titles, colours and points, the
// scales of the transient's current axis, and what a damaged picture shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QRadioButton>
#include <QWidget>

#include <cmath>

#include "DibujaArmonicos.h"
#include "DibujaFormasOnda.h"
#include "DibujaPerfilRMS.h"
#include "FormasOnda.h"
#include "GraficosPanel.h"
#include "PantallaInstrumento.h"
#include "QtColor.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

using lumetra::test::App;

// Times are in days, so a minute is 1/1440.
constexpr TDateTime kDia = 46000.0;
constexpr TDateTime kMinuto = 1.0 / 1440;

// Looks up a series by its title, returning the first match, or nullptr if none has that title.
const plot::ChartSeries* Serie(const plot::Chart& chart, const QString& titulo) {
    for (int i = 0; i < chart.seriesCount(); ++i) {
        if (chart.series(i)->title() == titulo) return chart.series(i);
    }
    return nullptr;
}

// A recording and the boxes of a harmonics page as the form leaves them.
struct Pagina {
    // Every control is made a child of hoja, which deletes them along with itself. Orders 3, 5 and
    // 7 and the THD box start ticked, and the histogram view starts selected.
    Pagina() {
        c.Histograma = histograma = new QRadioButton(&hoja);
        c.Tiempo = tiempo = new QRadioButton(&hoja);
        c.Fase = fase = new QRadioButton(&hoja);
        c.KFactor = new QCheckBox(&hoja);
        c.Distorsion = new QCheckBox(&hoja);
        c.Distorsion->setChecked(true);
        // Box h stands for order h, so these ticks produce the "Order 3", "Order 5" and "Order 7"
        // series.
        for (int h = 0; h < kCajasOrden; ++h) {
            c.Ordenes[h] = new QCheckBox(&hoja);
            c.Ordenes[h]->setChecked(h == 3 || h == 5 || h == 7);
        }
        c.Resto = new QCheckBox(&hoja);
        c.InterArmonicos = new QCheckBox(&hoja);
        histograma->setChecked(true);
        cfg.Tipo = 'F';
        cfg.NomFa = 'E';
    }

    // Appends a record of type T at time t to registros and returns it for filling in.
    template <class T>
    T& Agrega(TDateTime t) {
        return AgregaRegistro<T>(registros, t);
    }
    // Marks the channel present and stores n values base, base + 1, and so on, so index h holds
    // base + h. Base 100 with n = 6 puts 105 at index 5.
    template <class T = Espectro>
    T& AgregaEspectro(TDateTime t, int canal, int n, float base) {
        auto& e = Agrega<T>(t);
        e.Presente[canal] = true;
        for (int h = 0; h < n; ++h) e.Valores[canal].push_back(base + static_cast<float>(h));
        return e;
    }

    // Selects the radio button for the view, rebuilds vistaRegistro from the records, and draws a
    // new chart from the first record's time to the last's, so registros must not be empty. The
    // drawn channel is added to the stack channels taken from pila.
    plot::Chart& Dibuja(int canal, VistaArmonicos vista, bool potencia = false) {
        (vista == VistaArmonicos::Histograma ? histograma : vista == VistaArmonicos::Tiempo ? tiempo : fase)
            ->setChecked(true);
        // vistaRegistro is reset before the records are walked, so each call starts from a clean
        // view.
        vistaRegistro = VistaRegistro{};
        RecorreRegistros(registros, cfg, vistaRegistro);
        EntornoArmonicos e;
        e.potencia = potencia;
        e.controles = c;
        e.conDatos = pila;
        e.conDatos[canal] = true;
        // When the unique_ptr takes the new chart, the previous chart, if any, is deleted.
        chart = std::make_unique<plot::Chart>(&hoja);
        const VentanaGraficos v{{registros, true}, cfg, vistaRegistro, series, colores, textos, true};
        DibujaArmonicos(v, e, *chart, canal, registros.front()->Tiempo, registros.back()->Tiempo, true);
        return *chart;
    }

    // Members are built in declaration order, so the QApplication exists before the hoja widget is
    // made, as Qt requires.
    QApplication& app = App();
    QWidget hoja;
    QRadioButton *histograma, *tiempo, *fase;
    ControlesArmonicos c;
    Configuration cfg;
    ListaRegistros registros;
    VistaRegistro vistaRegistro;
    OpcionesSeries series;
    TablaColores colores;
    TextosGraficos textos;
    std::unique_ptr<plot::Chart> chart;
    FlagsCanal pila{};  // the other charts of the page's stack
};

TEST(Armonicos, TimeEvolutionLines) {
    Pagina p;
    for (int i = 0; i < 3; ++i) {
        p.AgregaEspectro(kDia + i * kMinuto, 0, 51, 1.0f);
        auto& thd = p.Agrega<Distorsion>(kDia + i * kMinuto);
        thd.Presente[0] = true;
        thd.Medio[0] = 2.5f;
    }
    p.AgregaEspectro(kDia + 3 * kMinuto, 0, 6, 100.0f);  // orders 0-5: no order 7
    plot::Chart& chart = p.Dibuja(0, VistaArmonicos::Tiempo);
    // Orders 3 and 5 appear in all four spectra, giving four points each. Order 7 lies beyond the
    // six values of the fourth spectrum, so it has three points, as does THD with its three
    // records. Every line is drawn as stairs.
    const struct {
        const char* titulo;
        TColor color;
        int ancho, puntos;
    } lineas[] = {{"THD %", kNegro, 2, 3}, {"Order 3", kAzul, 2, 4}, {"Order 5", kRojo, 2, 4}, {"Order 7", kVerde, 2, 3}};
    for (const auto& l : lineas) {
        const plot::ChartSeries* s = Serie(chart, l.titulo);
        ASSERT_NE(s, nullptr) << l.titulo;
        EXPECT_EQ(s->color(), QColorDe(l.color)) << l.titulo;
        EXPECT_EQ(s->penWidth(), l.ancho) << l.titulo;
        EXPECT_EQ(s->count(), l.puntos) << l.titulo;
        EXPECT_TRUE(s->stairs()) << l.titulo;
    }
    // The fourth spectrum starts at 100, so order 5 reads 100 + 5.
    EXPECT_DOUBLE_EQ(Serie(chart, "Order 5")->y(3), 105.0);
    EXPECT_EQ(chart.leftAxis().style().title, "%H1L1 (V)");
}

// With Resto ticked under this configuration, the time view stops at Order 40 even though 51
// values are stored. Channel 4's axis is in amperes, where channel 0's is in volts.
TEST(Armonicos, Q58ReadsNoTickBeyondItsOrders) {
    Pagina p;
    p.cfg.Tipo = '3';
    p.c.Resto->setChecked(true);
    p.AgregaEspectro(kDia, 4, 51, 0.0f);  // more values than a Q58 table holds
    p.AgregaEspectro(kDia + kMinuto, 4, 51, 0.0f);
    plot::Chart& chart = p.Dibuja(4, VistaArmonicos::Tiempo);
    EXPECT_NE(Serie(chart, "Order 40"), nullptr);
    EXPECT_EQ(Serie(chart, "Order 41"), nullptr);
    EXPECT_EQ(chart.leftAxis().style().title, "%H1L1 (A)");
}

// With a base of 0 the value at index i is i, so each plotted value shows which element an order
// reads. On channel 0 order n reads element n + 1 (order 3 gives 4); on channel 4 it reads element
// n (order 3 gives 3).
TEST(Armonicos, PhaseAngleElements) {
    struct Caso {
        int canal;
        double orden3, orden5;  // the values plotted
    };
    for (const Caso& k : {Caso{0, 4, 6}, Caso{4, 3, 5}}) {
        Pagina p;
        p.c.Resto->setChecked(true);
        p.AgregaEspectro<EspectroF>(kDia, k.canal, 51, 0.0f);
        p.AgregaEspectro<EspectroF>(kDia + kMinuto, k.canal, 51, 0.0f);
        plot::Chart& chart = p.Dibuja(k.canal, VistaArmonicos::Fase);
        EXPECT_DOUBLE_EQ(Serie(chart, "Order 3")->y(0), k.orden3) << "channel " << k.canal;
        EXPECT_DOUBLE_EQ(Serie(chart, "Order 5")->y(0), k.orden5) << "channel " << k.canal;
        // Order 50 of a voltage needs element 51 of a 51-value vector: no point.
        const int ultimos = k.canal < 4 ? 0 : 2;
        EXPECT_EQ(Serie(chart, "Order 50")->count(), ultimos) << "channel " << k.canal;
        // Order 12 is drawn in kOliva at width 2, and order 3 at width 1.
        EXPECT_EQ(Serie(chart, "Order 12")->color(), QColorDe(kOliva));
        EXPECT_EQ(Serie(chart, "Order 12")->penWidth(), 2) << "even orders thick";
        EXPECT_EQ(Serie(chart, "Order 3")->penWidth(), 1);
        EXPECT_FALSE(p.c.Distorsion->isChecked()) << "the phase view clears the THD box";
        EXPECT_TRUE(chart.leftAxis().style().title.endsWith(" (\u00ba)"));
    }
}

// The drawing ends at the last record's time, so only the spectra with bases 1 and 3 enter the
// figures. Order 3 holds 4 and 6, which average to 5, and series 2 reads 6, the larger of the two.
TEST(Armonicos, HistogramBarsAndMarkers) {
    Pagina p;
    p.series.VerMinimo = false;
    p.AgregaEspectro(kDia, 0, 51, 1.0f);
    p.AgregaEspectro(kDia + kMinuto, 0, 51, 3.0f);
    p.AgregaEspectro(kDia + 2 * kMinuto, 0, 51, 1000.0f);  // at the span's end: not counted
    plot::Chart& chart = p.Dibuja(0, VistaArmonicos::Histograma);
    ASSERT_EQ(chart.seriesCount(), 3);
    const plot::ChartSeries* barras = chart.series(0);
    EXPECT_EQ(barras->kind(), plot::SeriesKind::Bar);
    ASSERT_EQ(barras->count(), 3) << "no THD records: only orders 3, 5, 7";
    // Each bar stands at x = order + 2, so order 3 sits at 5 and carries the order number as its
    // text label.
    EXPECT_DOUBLE_EQ(barras->x(0), 5);
    EXPECT_EQ(barras->label(0), "3");
    EXPECT_DOUBLE_EQ(barras->y(0), 5.0);
    EXPECT_EQ(barras->color(), QColorDe(kAzul));
    // VerMinimo false hides the minimum series but keeps it, so the series indices do not shift.
    EXPECT_FALSE(chart.series(1)->isActive()) << "minimum markers hidden, not missing";
    EXPECT_EQ(chart.series(1)->count(), 3);
    EXPECT_DOUBLE_EQ(chart.series(2)->y(0), 6.0);
    EXPECT_EQ(chart.bottomAxis().style().labelStyle, plot::LabelStyle::Text);
    EXPECT_FALSE(p.c.Distorsion->isChecked()) << "THD box cleared: no THD records";
}

// The bottom axis of a channel's histogram: its range and its labels.
struct EjeHistograma {
    double minimo, maximo;
    std::vector<std::string> etiquetas;
};

// Draws one channel's histogram, then sizes the chart to 600 by 200 and lays it out, so the bottom
// axis has a range and labels to read.
EjeHistograma DibujaEjeHistograma(Pagina& p, int canal) {
    plot::Chart& chart = p.Dibuja(canal, VistaArmonicos::Histograma);
    chart.resize(600, 200);
    chart.recalcLayout();
    EjeHistograma e{chart.bottomAxis().minimum(), chart.bottomAxis().maximum(), {}};
    for (const auto& l : chart.bottomAxis().labels()) e.etiquetas.push_back(l.text);
    return e;
}

// Spectra of L1 only, THD of every channel: the L2 chart holds a THD bar alone, yet it spans the
// same slots as the L1 chart and its labels (the stack's only row) name every ticked entry.
TEST(Armonicos, HistogramChartsOfAStackShareTheirSlots) {
    Pagina p;
    for (int i = 0; i < 2; ++i) {
        p.AgregaEspectro(kDia + i * kMinuto, 0, 51, 1.0f);
        auto& thd = p.Agrega<Distorsion>(kDia + i * kMinuto);
        // A THD of 3.0 on channels 0 and 1, but spectra on channel 0 only.
        for (int c : {0, 1}) {
            thd.Presente[c] = true;
            thd.Medio[c] = 3.0f;
        }
    }
    const EjeHistograma l1 = DibujaEjeHistograma(p, 0);
    const EjeHistograma l2 = DibujaEjeHistograma(p, 1);
    EXPECT_DOUBLE_EQ(l2.minimo, l1.minimo);
    EXPECT_DOUBLE_EQ(l2.maximo, l1.maximo);
    EXPECT_EQ(l2.etiquetas, (std::vector<std::string>{"THD", "3", "5", "7"}));
    EXPECT_EQ(l2.etiquetas, l1.etiquetas);
    // p.chart is the L2 chart, since it was drawn last; its bar in the order 3 slot holds NaN.
    EXPECT_TRUE(std::isnan(p.chart->series(0)->y(1))) << "no order 3 on L2: an empty slot";
}

// Spectra of 16 orders on L1 and 20 on L2 with "Rest" ticked: both charts end at order 19, the
// stack's longest, instead of running empty up to order 50.
TEST(Armonicos, HistogramRestEndsAtTheLongestSpectrumOfTheStack) {
    Pagina p;
    p.c.Resto->setChecked(true);
    // Puts channels 0 and 1 in the stack, so the longest spectrum is taken over both.
    p.pila = {true, true};
    for (int i = 0; i < 2; ++i) {
        // Channel 0 gets 16 values, and channel 1's values are replaced by 20, so its highest
        // order is 19, at index 19.
        p.AgregaEspectro(kDia + i * kMinuto, 0, 16, 1.0f).Valores[1].assign(20, 2.0f);
    }
    const EjeHistograma l1 = DibujaEjeHistograma(p, 0);
    const EjeHistograma l2 = DibujaEjeHistograma(p, 1);
    EXPECT_DOUBLE_EQ(l2.minimo, l1.minimo);
    EXPECT_DOUBLE_EQ(l2.maximo, l1.maximo);
    EXPECT_GE(l1.maximo, 19 + 2) << "order 19 stands at x = 21";
    EXPECT_LT(l1.maximo, 20 + 2) << "no slot for order 20 or beyond";
    EXPECT_EQ(p.chart->series(0)->label(0), "19");
    EXPECT_FALSE(std::isnan(p.chart->series(0)->y(0))) << "L2 has a value at its own highest order";
}

// ---- profiles --------------------------------------------------------------------------------------

struct Ventana {
    // Builds the drawing context from the members on each call, so changes to them show in the
    // next drawing.
    VentanaGraficos V() { return {{registros, true}, cfg, vista, series, colores, textos, true}; }
    template <class T>
    T& Agrega(TDateTime t) {
        return AgregaRegistro<T>(registros, t);
    }
    QApplication& app = App();
    QWidget hoja;
    // chart is declared after hoja, so its parent already exists when the chart is built.
    plot::Chart chart{&hoja};
    Configuration cfg;
    ListaRegistros registros;
    VistaRegistro vista;
    OpcionesSeries series;
    TablaColores colores;
    TextosGraficos textos;
};

// The profile holds three means on channel 5, spaced by an Intervalo of 0.01 s expressed in days,
// so point 2 stands at 0.02 s.
TEST(PerfilRMS, SeriesOfTheProfile) {
    Ventana w;
    w.cfg.NomFa = 'E';
    auto& r = w.Agrega<PerfilRMS>(kDia);
    r.Intervalo = 0.01 / 86400;
    r.HayMedia = true;
    r.Canal[5] = true;
    r.SerieMedia[5] = {230, 231, 229};
    w.series.VerMedia = true;
    ASSERT_TRUE(DibujaPerfilRMS(w.V(), w.chart, 5, 0, true, nullptr));
    ASSERT_EQ(w.chart.seriesCount(), 1);
    EXPECT_EQ(w.chart.series(0)->title(), "Avg");
    EXPECT_NEAR(w.chart.series(0)->x(2) * 86400, 0.02, 1e-9);
    EXPECT_EQ(w.chart.leftAxis().style().title, "L2 (V)");
    EXPECT_EQ(w.chart.bottomAxis().style().dateTimeFormat, "n:ss");

    // Called with -1 in place of 0, the drawing fails and leaves the chart with no series and no
    // title lines, not the ones from before.
    EXPECT_FALSE(DibujaPerfilRMS(w.V(), w.chart, 5, -1, true, nullptr));
    EXPECT_EQ(w.chart.seriesCount(), 0);
    EXPECT_TRUE(w.chart.look().titleLines.isEmpty());
}

// ---- transients and waveforms -------------------------------------------------------------------------

// A transient of a sine per channel: `amplitudes` in volts or amperes, 0 for an absent channel.
Transitorio& Transitorio8(Ventana& w, const std::array<double, 8>& amplitudes) {
    // The record's time is 10:15:30.25 on kDia, and its 0.25 s appears in the title as 250ms. Each
    // present channel holds 64 samples of amplitude * sin(0.2 i), divided by kEscalaMuestra as
    // stored. Channels with amplitude 0 stay absent.
    auto& t = w.Agrega<Transitorio>(kDia + (10 * 3600 + 15 * 60 + 30.25) / 86400.0);
    for (int c = 0; c < 8; ++c) {
        if (amplitudes[c] == 0) continue;
        t.Presente[c] = true;
        for (int i = 0; i < 64; ++i) {
            t.Muestras[c].push_back(static_cast<float>(amplitudes[c] * std::sin(i * 0.2) / kEscalaMuestra));
        }
    }
    return t;
}

// A 400 V trace on channel 0 and a 5 A trace on channel 4, which is titled "Channel 5". The
// current is drawn against the right axis, whose maximum is the voltage maximum divided by the
// factor FactorEjeDerecho returns from the voltage extremes and the current maximum.
TEST(Transitorio, CurrentAxisScale) {
    FlagsCanal todos;
    todos.fill(true);
    {
        Ventana w;
        Transitorio8(w, {400, 0, 0, 0, 5, 0, 0, 0});
        ASSERT_TRUE(DibujaTransitorio(w.V(), TextosFormasOnda{}, w.chart, 0, 32000, todos));
        // The smaller of the voltage's peak and the size of its trough is above zero only if the
        // trace swings both ways.
        const double v = std::min(w.chart.series(0)->maxY(), std::fabs(w.chart.series(0)->minY()));
        const double k = FactorEjeDerecho(w.chart.series(0)->maxY(), w.chart.series(0)->minY(), w.chart.series(1)->maxY());
        EXPECT_GT(v, 0);
        EXPECT_NEAR(w.chart.rightAxis().maximum(), w.chart.series(0)->maxY() / k, 1e-9);
        EXPECT_EQ(w.chart.series(1)->verticalAxis(), plot::VerticalAxis::Right);
        EXPECT_EQ(w.chart.series(1)->penWidth(), 2);
        EXPECT_EQ(w.chart.series(1)->title(), "Channel 5");
        // With 32000 passed, sample 1 stands at 0.03125, which is 1000 / 32000.
        EXPECT_DOUBLE_EQ(w.chart.series(0)->x(1), 0.03125);
        EXPECT_TRUE(w.chart.look().titleLines.front().endsWith("250ms"));
    }
    {
        Ventana w;
        Transitorio8(w, {0, 0, 0, 0, 20, 0, 0, 0});
        ASSERT_TRUE(DibujaTransitorio(w.V(), TextosFormasOnda{}, w.chart, 0, 32000, todos));
        EXPECT_NEAR(w.chart.rightAxis().maximum(), w.chart.series(0)->maxY(), 1e-9) << "current only: its own range";
    }
    {
        Ventana w;
        // Two voltages, but only channel 0 ticked: channel 1 is not drawn, and the right axis
        // keeps the voltage range.
        Transitorio8(w, {300, 300, 0, 0, 0, 0, 0, 0});
        FlagsCanal uno{};
        uno[0] = true;
        ASSERT_TRUE(DibujaTransitorio(w.V(), TextosFormasOnda{}, w.chart, 0, 38400, uno));
        EXPECT_EQ(w.chart.seriesCount(), 1) << "channel 2 switched off";
        EXPECT_NEAR(w.chart.rightAxis().maximum(), w.chart.series(0)->maxY(), 1e-9) << "voltages only: k = 1";
    }
    Ventana w;
    w.Agrega<Medida>(kDia);
    // A list without a Transitorio record draws nothing and returns false.
    EXPECT_FALSE(DibujaTransitorio(w.V(), TextosFormasOnda{}, w.chart, 0, 32000, todos));
    EXPECT_EQ(w.chart.seriesCount(), 0);
}

// Four Waveform records one second apart on channels 0 and 4, each with a mean of 10 i + c. The
// first has a maximum of 0 and the others 1000 + i. A Medida after the second record moves the
// later Waveform records to list indices 3 and 4.
TEST(Waveform, ReferenceRecordAndGaps) {
    FlagsCanal canales{};
    canales[0] = canales[4] = true;
    Ventana w;
    for (int i = 0; i < 4; ++i) {
        auto& f = w.Agrega<Waveform>(kDia + i / 86400.0);
        for (int c : {0, 4}) {
            f.PresenteOnda[c] = true;
            f.Medio[c] = static_cast<float>(10 * i + c);
            f.Maximo[c] = i == 0 ? 0.0f : static_cast<float>(1000 + i);
        }
        if (i == 1) w.Agrega<Medida>(kDia + i / 86400.0);
    }
    ASSERT_TRUE(DibujaWaveform(w.V(), TextosFormasOnda{}, w.chart, canales));
    ASSERT_EQ(w.chart.seriesCount(), 2);
    // Point 1 is record 1's mean, 10 + 0.
    EXPECT_DOUBLE_EQ(w.chart.series(0)->y(1), 10) << "reference min and max 0: the means";
    EXPECT_DOUBLE_EQ(w.chart.series(0)->x(2), 3) << "x is the index in the whole list";
    EXPECT_EQ(w.chart.series(0)->color(), QColorDe(kGranate));
    EXPECT_TRUE(w.chart.rightAxis().isAutomatic());
    EXPECT_FALSE(w.chart.look().titleLines.front().startsWith("  ")) << "no blank before the pattern's own";

    // registros holds base pointers, hence the cast. Giving the first record a maximum of 1
    // switches the series to maxima, so point 1 reads 1000 + 1.
    static_cast<Waveform&>(*w.registros.front()).Maximo[0] = 1;
    canales[4] = false;
    ASSERT_TRUE(DibujaWaveform(w.V(), TextosFormasOnda{}, w.chart, canales));
    ASSERT_EQ(w.chart.seriesCount(), 1);
    EXPECT_DOUBLE_EQ(w.chart.series(0)->y(1), 1001) << "otherwise the maxima";

    // With a Medida ahead of the only Waveform, the call returns false.
    Ventana otra;
    otra.Agrega<Medida>(kDia);
    otra.Agrega<Waveform>(kDia).PresenteOnda[0] = true;
    EXPECT_FALSE(DibujaWaveform(otra.V(), TextosFormasOnda{}, otra.chart, canales));
}

// ---- screens -----------------------------------------------------------------------------------------

std::vector<std::uint8_t> Bmp(const QImage& imagen) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "BMP");
    return {bytes.begin(), bytes.end()};
}

TEST(Pantalla, PicturesAndDamagedBytes) {
    App();
    // Palette entry 0 is red and every pixel is 0, so the whole picture is red.
    QImage indexada(320, 240, QImage::Format_Indexed8);
    indexada.setColorCount(256);
    indexada.setColor(0, qRgb(255, 0, 0));
    indexada.setColor(1, qRgb(0, 0, 255));
    indexada.fill(0);
    std::vector<std::uint8_t> ocho = Bmp(indexada);
    // 14 + 40 header bytes, 1024 bytes for 256 palette entries and 320 * 240 pixel bytes add up to
    // 77878.
    EXPECT_EQ(ocho.size(), 77878u) << "an 8-bit picture of the handheld analysers";
    QImage lienzo;
    ASSERT_TRUE(DibujaPantalla(lienzo, ocho));
    EXPECT_EQ(lienzo.size(), QSize(320, 240));
    EXPECT_EQ(lienzo.pixel(10, 10), qRgb(255, 0, 0));

    // A 100 by 50 blue picture drawn onto the same lienzo covers only its top-left corner.
    QImage azul(100, 50, QImage::Format_RGB32);
    azul.fill(Qt::blue);
    std::vector<std::uint8_t> conByteDeMas = Bmp(azul);
    conByteDeMas.push_back(0);
    ASSERT_TRUE(DibujaPantalla(lienzo, conByteDeMas)) << "a byte after the image is not read";
    EXPECT_EQ(lienzo.pixel(0, 0), qRgb(0, 0, 255)) << "the second picture over the first";
    EXPECT_EQ(lienzo.pixel(200, 200), qRgb(255, 0, 0)) << "outside it the first stays";

    // Five bytes beginning "BM" are too short for a BMP header, so the call fails and the canvas
    // is left white.
    EXPECT_FALSE(DibujaPantalla(lienzo, {'B', 'M', 1, 2, 3}));
    EXPECT_EQ(lienzo.pixel(10, 10), qRgb(255, 255, 255)) << "damaged bytes: an empty picture";
}

}  // namespace
