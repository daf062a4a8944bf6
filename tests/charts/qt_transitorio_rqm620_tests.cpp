// A transient downloaded from an RQM620 recorder keeps its true voltage from the conversion to the
// Transients chart and to the waveform export, as the transients of the other families do.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <numbers>
#include <sstream>

#include "ConvierteM620.h"
#include "ContextoGraficos.h"
#include "DibujaFormasOnda.h"
#include "ExportaOnda.h"
#include "RecordingView.h"
#include "fixtures/m620_image/M620ImageBuilder.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

constexpr double kPico = 325.0;  // volts: a 230 V mains wave
constexpr int kMuestras = 1280;

// Two cycles of a 325 V peak sine on channel L1. With PT 1 and ST 2000 a count is 1.25 V, and the
// recorder keeps counts in steps of 4, so the peak of 260 counts is exact.
ListaRegistros ConvierteSeno() {
    M620ImageBuilder b;
    b.Full(21, 0, {2026, 11, 4, 10, 15, 30, 25});
    auto cuenta = [](int i) {
        const double v = kPico / 1.25 * std::sin(2 * std::numbers::pi * i / (kMuestras / 2.0));
        return 4 * static_cast<int>(std::lround(v / 4));
    };
    for (int i = 0; i < kMuestras; i += 3) b.TransientSamples(cuenta(i), cuenta(i + 1), cuenta(i + 2));
    Configuration cfg;
    cfg.ST = 2000;
    ListaRegistros registros;
    ConvierteDatosM620(cfg, registros, b.Build(), {"RQM620", "V1.23", "1"});
    return registros;
}

TEST(TransitorioRQM620, DrawnAndExportedAtItsTrueVoltage) {
    QApplication& app = lumetra::test::App();
    (void)app;
    ListaRegistros registros = ConvierteSeno();
    ASSERT_FALSE(registros.empty());
    const auto* t = dynamic_cast<const Transitorio*>(registros.front().get());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Muestras[0].size(), static_cast<std::size_t>(kMuestras));

    QWidget hoja;
    plot::Chart chart(&hoja);
    chart.resize(800, 400);
    const Configuration cfg;
    const VistaRegistro vista;
    const TablaColores colores;
    const TextosGraficos textos;
    const VentanaGraficos v{{registros, true}, cfg, vista, OpcionesSeries{}, colores, textos, true};
    FlagsCanal canales{};
    canales[0] = true;
    ASSERT_TRUE(DibujaTransitorio(v, TextosFormasOnda{}, chart, 0, 32000, canales));
    ASSERT_EQ(chart.seriesCount(), 1);
    EXPECT_NEAR(chart.series(0)->maxY(), kPico, 1e-3);
    EXPECT_NEAR(chart.series(0)->minY(), -kPico, 1e-3);
    chart.recalcLayout();
    EXPECT_GE(chart.leftAxis().maximum(), kPico - 1e-3) << "the axis spans the wave";
    EXPECT_LT(chart.leftAxis().maximum(), 2 * kPico) << "and not a hundredfold wave";

    exportar::Salida salida;
    exportar::EscribeOndaTransitorio(salida, *t, canales, ".");
    std::istringstream lineas(salida.texto());
    std::string linea;
    double mayor = 0;
    std::getline(lineas, linea);  // titles
    while (std::getline(lineas, linea)) {
        const std::size_t tab = linea.find('\t');
        ASSERT_NE(tab, std::string::npos) << linea;
        mayor = std::max(mayor, std::stod(linea.substr(tab + 1)));
    }
    EXPECT_DOUBLE_EQ(mayor, kPico);
    EXPECT_NE(salida.texto().find("\t325.0000\t"), std::string::npos);
}

}  // namespace
