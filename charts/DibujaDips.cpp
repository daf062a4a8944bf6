/*
 * Counts the span's dips, swells and interruptions into a grid of ten voltage rows by seven
 * duration columns and draws it as seven three-dimensional bar series, one per duration class.
 * Class limits are the fixed voltages scaled by the recording's ratio, so the same limits serve
 * both for counting and for the bottom-axis labels. PreparaGraficoDips sets the chart's look once,
 * and DibujaDips rebuilds its series and the left axis's range on each draw.
 */
#include "DibujaDips.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "QtColor.h"
#include "RecorridoClases.h"
#include "Translation.h"
#include "VistaTemporal.h"

namespace lumetra::charts {

namespace {

// One second in TDateTime units, which are days.
constexpr double kSegundo = 1.0 / 86400;
// Upper limits of the first six duration classes; anything at or above the last falls into class
// 6.
constexpr std::array<double, kClasesDuracion - 1> kLimitesDuracion{0.1 * kSegundo, 0.5 * kSegundo, 1 * kSegundo,
                                                                  3 * kSegundo,   20 * kSegundo,  60 * kSegundo};
constexpr std::array<const char*, kClasesDuracion> kTitulosDuracion{
    PorTraducir("t < 100 ms"),  PorTraducir("100ms < t < 0.5s"), PorTraducir("0.5s < t < 1s"), PorTraducir("1s < t < 3s"),
    PorTraducir("3s < t < 20s"), PorTraducir("20s < t < 60s"),   PorTraducir("60s < t")};
// Eleven limits bound ten rows, so row i spans kVoltios[i] down to kVoltios[i+1].
constexpr std::array<double, kClasesTension + 1> kVoltios{1000, 460, 345, 276, 253, 207, 195, 161, 92, 2, 0};

// A limit in the general format: the shortest text that reads back as the same single-precision
// value (so 0.46 V stays "0.46", not the float's long binary expansion).
QString NumeroGeneral(float valor, const QString& separador) {
    std::array<char, 32> texto{};
    const auto fin = std::to_chars(texto.data(), texto.data() + texto.size(), valor, std::chars_format::general);
    // A failed conversion gives an empty text rather than garbage from the buffer.
    QString t = QString::fromLatin1(texto.data(), fin.ec == std::errc() ? fin.ptr - texto.data() : 0);
    t.replace(QLatin1Char('.'), separador);
    return t;
}

QFont Estrecha(int puntos) {
    QFont f(QStringLiteral("Arial Narrow"));
    f.setStretch(QFont::Condensed);
    f.setPointSize(puntos);
    return f;
}

}  // namespace

double RelacionTension(const Configuration& cfg) {
    // A zero or negative ST would divide by zero, so the limits stay unscaled.
    if (cfg.ST <= 0) return 1.0;
    // For example cfg.PT 20 and cfg.ST 100 give 200, which also switches the labels to kilovolts.
    return static_cast<double>(cfg.PT) * 1000.0 / static_cast<double>(cfg.ST);
}

LimitesTension LimitesDeTension(double relacion) {
    LimitesTension l{};
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = static_cast<float>(kVoltios[i] * relacion);
    return l;
}

// With ratio 1, a value of 300 is not above 460 or 345 but is above 276, so it lands in row 2,
// labelled [345,276].
int FilaTension(float valor, const LimitesTension& limites) {
    for (int i = 0; i < kClasesTension - 1; ++i) {
        if (valor > limites[static_cast<std::size_t>(i) + 1]) return i;
    }
    return kClasesTension - 1;
}

// For example 0.7 s is not below 0.1 s or 0.5 s but is below 1 s, giving column 2.
int ColumnaDuracion(TDateTime duracion) {
    for (std::size_t j = 0; j < kLimitesDuracion.size(); ++j) {
        if (duracion < kLimitesDuracion[j]) return static_cast<int>(j);
    }
    return kClasesDuracion - 1;
}

QStringList EtiquetasTension(const LimitesTension& limites, double relacion, const QString& separador) {
    // At a ratio of 100 or more the limits are shown divided by 1000, matching the " (kV)" that
    // DibujaDips adds to the axis title.
    const double escala = relacion >= 100 ? 0.001 : 1.0;
    QStringList etiquetas;
    for (std::size_t i = 0; i < kClasesTension; ++i) {
        const float a = static_cast<float>(limites[i] * escala), b = static_cast<float>(limites[i + 1] * escala);
        etiquetas << QStringLiteral("[%1,%2]").arg(NumeroGeneral(a, separador), NumeroGeneral(b, separador));
    }
    return etiquetas;
}

const QStringList& TitulosDuracion() {
    static const QStringList titulos(std::begin(kTitulosDuracion), std::end(kTitulosDuracion));
    return titulos;
}

QString TituloDuracionTraducido(int j) {
    return j >= 0 && j < kClasesDuracion ? Traduce(kTitulosDuracion[static_cast<std::size_t>(j)]) : QString();
}

// Green falls linearly with j while red stays full: j 0 gives 0xFFFF (yellow), j 3 gives 0x7FFF,
// and j 6 gives 0x00FF (red).
TColor ColorDuracion(int j) { return static_cast<TColor>((6 - j) * 65280 / 6) | 255u; }

CuentasDips CuentaDips(const ListaTemporal& l, TDateTime desde, TDateTime hasta, const LimitesTension& limites,
                       const FlagsCanal& canales) {
    CuentasDips cuentas{};
    const auto cuenta = [&](const BaseEvent& r) {
        if (r.Clase == 'I') {
            // An 'I' record that is not an Interrupcion is not counted.
            if (const auto* corte = dynamic_cast<const Interrupcion*>(&r)) {
                ++cuentas[kClasesTension - 1][static_cast<std::size_t>(ColumnaDuracion(corte->Duracion))];
            }
        } else if (r.Clase == 'D' || r.Clase == 'P') {
            // A 'D' or 'P' record that is not a Dip gets channel -1 and is skipped by the check
            // below.
            const auto* dip = dynamic_cast<const Dip*>(&r);
            const int canal = dip != nullptr ? dip->Canal : -1;
            if (canal < 0 || canal >= kNumCanales || !canales[static_cast<std::size_t>(canal)]) return;
            ++cuentas[static_cast<std::size_t>(FilaTension(dip->Valor, limites))]
                     [static_cast<std::size_t>(ColumnaDuracion(dip->Duracion))];
        }
    };
    // A sorted list hands only the span's dips, swells and interruptions: a year of trend records
    // holds a few hundred events among millions of records.
    RecorreClasesDelTramo(l, desde, hasta, "IDP", cuenta);
    return cuentas;
}

void PreparaGraficoDips(plot::Chart& chart) {
    plot::ChartLook& look = chart.editLook();
    look.view3D = true;
    look.depthPercent = 60;
    look.elevation3D = 338;
    look.rotation3D = 330;
    look.titleVisible = false;
    look.background = Qt::white;
    plot::LegendStyle& leyenda = chart.editLegend();
    leyenda.visible = true;
    leyenda.dividingLines = true;
    leyenda.font = Estrecha(7);
    leyenda.alignment = Qt::AlignRight;
    plot::AxisStyle& abajo = chart.bottomAxis().editStyle();
    abajo.title = Traduce("Voltage range");
    abajo.titleFont = Estrecha(8);
    abajo.labelFont = Estrecha(7);
    abajo.labelStyle = plot::LabelStyle::Text;
    abajo.labelsMultiLine = true;
    abajo.roundFirstLabel = false;
    abajo.gridVisible = false;
    plot::AxisStyle& izquierda = chart.leftAxis().editStyle();
    izquierda.title = Traduce("Number of events");
    izquierda.labelFont = Estrecha(7);
    izquierda.roundFirstLabel = false;
    izquierda.increment = 1;  // counts: whole numbers only
    izquierda.gridVisible = true;
    chart.leftAxis().setAutomatic(false);
    chart.rightAxis().editStyle().visible = false;
}

void DibujaDips(const VentanaGraficos& v, const FlagsCanal& canales, plot::Chart& chart, TDateTime desde,
                TDateTime hasta) {
    const double relacion = RelacionTension(v.cfg);
    const LimitesTension limites = LimitesDeTension(relacion);
    const QStringList etiquetas = EtiquetasTension(limites, relacion, chart.look().decimalSeparator);
    // The title lives in the chart and survives redraws, so the unit is appended only once.
    QString& titulo = chart.bottomAxis().editStyle().title;
    if (relacion >= 100 && !titulo.contains(QStringLiteral("(kV)"))) titulo += QStringLiteral(" (kV)");

    const CuentasDips cuentas = CuentaDips(v.registros, desde, hasta, limites, canales);
    // Series are rebuilt from scratch on every draw, one per duration class, in column order.
    chart.clearSeries();
    int mayor = 0;
    for (int j = 0; j < kClasesDuracion; ++j) {
        plot::ChartSeries* s = chart.addSeries(plot::SeriesKind::Bar);
        s->setTitle(TituloDuracionTraducido(j));
        s->setColor(QColorDe(ColorDuracion(j)));
        plot::MarksLook marcas = s->marks();
        marcas.visible = true;
        marcas.style = plot::MarkStyle::Value;
        marcas.font = Estrecha(7);
        marcas.background = Qt::white;
        s->setMarks(marcas);
        for (int i = 0; i < kClasesTension; ++i) {
            const int n = cuentas[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            s->add(i, n, etiquetas[i]);
            mayor = std::max(mayor, n);
        }
    }
    // The left axis is manual and runs from zero to one above the highest count, so a highest
    // count of 4 gives 0 to 5.
    chart.leftAxis().setMinMax(0, mayor + 1);
}

}  // namespace lumetra::charts
