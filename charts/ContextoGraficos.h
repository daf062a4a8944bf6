#pragma once
// What the page chart routines read of the data window whose charts they draw and of the main
// window: the records, the set-up record, the per-kind counters, the show flags and captions of
// the series, the trace colours, the phase names and the legend item. The data window builds one
// for its own charts; the report builds one for the charts it prints.

#include <QString>
#include <QStringList>

#include "Agregacion.h"
#include "Configuration.h"
#include "RecordingView.h"
#include "SeriesGraficos.h"
#include "TraceColours.h"

namespace lumetra::charts {

// Captions of the main window's string table that the charts compose their titles from.
struct TextosGraficos {
    QStringList FasesEuro{"L1", "L2", "L3", "N", "Total"};
    QStringList FasesUS{"A", "B", "C", "N", "Total"};
    QStringList FasesEuroDelta{"L12", "L23", "L31", "N", "Total"};
    QStringList FasesUSDelta{"A-B", "B-C", "C-A", "N", "Total"};
    QString CadenaFactorCresta = QStringLiteral("CF");
    QString CadenaCrestFactor = QStringLiteral("Crest Factor");
    QString CadenaDC = QStringLiteral("DC");
    QString CadenaFundamental = QStringLiteral("Fundamental");
    // Frequency/Unbalance, Flicker and Mains Signaling series.
    QString CadenaFrecuencia = QStringLiteral("Frequency");
    QString CadenaDesequilibrio = QStringLiteral("Unbalance");
    QString CadenaVn = QStringLiteral("Vn"), CadenaAn = QStringLiteral("An");
    QString CadenaVpos = QStringLiteral("Vpos"), CadenaVneg = QStringLiteral("Vneg"),
            CadenaVzero = QStringLiteral("Vzero");
    QString CadenaApos = QStringLiteral("Apos"), CadenaAneg = QStringLiteral("Aneg"),
            CadenaAzero = QStringLiteral("Azero");
    QString CadenaPst = QStringLiteral("Pst"), CadenaPlt = QStringLiteral("Plt"),
            CadenaPst1min = QStringLiteral("Pst1min");
    QString CadenaMainsS1V3s = QStringLiteral("Mains1V3s"), CadenaMainsS2V3s = QStringLiteral("Mains2V3s"),
            CadenaMainsS1 = QStringLiteral("Mains1%"), CadenaMainsS2 = QStringLiteral("Mains2%");
};

struct VentanaGraficos {
    ListaTemporal registros;
    const Configuration& cfg;
    const ContadoresRegistros& contadores;
    OpcionesSeries series;
    const TablaColores& colores;
    const TextosGraficos& textos;
    bool verLeyenda = false;  // the main window's View > Legend item
    DateTimeFormatSettings fechas{};  // the user's date and time formats
};

// The wirings whose voltages are named between two phases.
inline bool EsConexionDelta(const Configuration& cfg) { return cfg.Topol == 1 || cfg.Topol == 4 || cfg.Topol == 6; }

// Line `indice` mod 4 of the phase-name memo for the naming of the recording; the delta memo when
// `delta` is set.
QString NombreFase(const TextosGraficos& textos, const Configuration& cfg, int indice, bool delta);

}  // namespace lumetra::charts
