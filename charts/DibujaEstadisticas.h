#pragma once
// The chart and the labels of the Statistics page: the histogram of one channel's RMS values over
// a span, with their extremes, mean, deviation, percentiles and the shares inside the bands around
// the nominal voltage. The data window calls it for its own chart; the report for charts of its
// own, and the labels of the window it passes are written in both cases.

#include <QString>

#include "Chart.h"
#include "ContextoGraficos.h"
#include "FormatSettings.h"

class QLabel;
class QRadioButton;

namespace lumetra::charts {

struct ControlesEstadisticas {
    // Which value of the records is the sample; the mean when none is checked.
    QRadioButton *SelMaximo = nullptr, *SelMedia = nullptr, *SelMinimo = nullptr;
    QLabel *MediaMuestral = nullptr, *DesviacionTipica = nullptr, *Percentil5 = nullptr, *Percentil95 = nullptr,
           *de85a110 = nullptr, *de90a110 = nullptr, *Minimo = nullptr, *Maximo = nullptr,
           *LabelFechaInicial = nullptr, *LabelFechaFinal = nullptr;
    // Captions of the main window's string table (the bottom axis title; the unit after the
    // percentiles is a text of its own).
    QString CadenaVolts = QStringLiteral("Volts"), CadenaAmps = QStringLiteral("Amps");
    QString CadenaMax = QStringLiteral("Max"), CadenaMin = QStringLiteral("Min");
    FormatSettings formatos;
};

// The label texts of a computation (empty texts for labels that are hidden or left alone).
struct TextosEstadisticas {
    bool hayMuestras = false;
    QString maximo, minimo, media, desviacion, percentil5, percentil95, banda85, banda90;
};

// Draws the histogram of channel `canal` (0-7) from `desde` to `hasta` into `chart` and writes
// the labels of `c`. Without samples the chart is left empty with its titles, the six statistics
// labels are hidden and Max and Min keep their texts.
TextosEstadisticas DibujaEstadisticas(const VentanaGraficos& v, const ControlesEstadisticas& c, plot::Chart& chart,
                                      int canal, TDateTime desde, TDateTime hasta);

}  // namespace lumetra::charts
