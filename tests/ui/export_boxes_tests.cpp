// The start states of the export dialog's boxes and the rule that keeps quantities and events apart.

#include <gtest/gtest.h>

#include "ExportBoxes.h"

using namespace lumetra;

namespace {

TEST(ExportBoxesTest, BoxesFollowTheKindsOfRecords) {
    ContadoresRegistros c;
    c.NumMedidaA = 3;
    c.NumEspectroA = 2;
    c.NumMains2 = 1;
    c.NumDip = 1;
    auto cajas = CajasExportar(c, 'F');
    for (int i = 0; i < kNumCajasExportar; ++i) {
        const bool esperado = i == 6 || i == 39 || i == 49 || i == kCajaEventos;
        EXPECT_EQ(cajas[i].habilitada, esperado) << kNombresCajasExportar[i];
        EXPECT_EQ(cajas[i].marcada, esperado && i != kCajaEventos) << kNombresCajasExportar[i];
    }
    EXPECT_STREQ(kNombresCajasExportar[39], "Amps Harmonics");

    // "Amps Harmonics" is never offered for the RQM620.
    cajas = CajasExportar(c, '1');
    EXPECT_FALSE(cajas[39].habilitada);
    EXPECT_FALSE(cajas[39].marcada);
}

TEST(ExportBoxesTest, EventsAloneStartChecked) {
    ContadoresRegistros c;
    c.NumEspectroFW = 4;  // power harmonic phase angles only
    c.NumPerfilRMS = 1;
    auto cajas = CajasExportar(c, 'F');
    EXPECT_TRUE(cajas[45].marcada);
    EXPECT_TRUE(cajas[kCajaEventos].habilitada);
    EXPECT_FALSE(cajas[kCajaEventos].marcada);

    c.NumEspectroFW = 0;
    cajas = CajasExportar(c, 'F');
    EXPECT_TRUE(cajas[kCajaEventos].marcada);
    EXPECT_FALSE(CajasExportar(ContadoresRegistros{}, 'F')[kCajaEventos].habilitada);

    // Amps harmonics are not offered for an RQM620, but they still keep Events unchecked.
    c.NumEspectroA = 2;
    cajas = CajasExportar(c, '1');
    EXPECT_FALSE(cajas[39].habilitada);
    EXPECT_FALSE(cajas[kCajaEventos].marcada);
}

TEST(ExportBoxesTest, QuantitiesAndEventsExcludeEachOther) {
    std::array<bool, kNumCajasExportar> marcadas{};
    marcadas[kCajaEventos] = true;
    marcadas[3] = true;
    AjustaCajasTrasClic(marcadas, 3);
    EXPECT_FALSE(marcadas[kCajaEventos]);
    EXPECT_TRUE(marcadas[3]);

    marcadas[kCajaEventos] = true;
    AjustaCajasTrasClic(marcadas, kCajaEventos);
    EXPECT_TRUE(marcadas[kCajaEventos]);
    EXPECT_EQ(std::count(marcadas.begin(), marcadas.end(), true), 1);

    // Unchecking a quantity leaves an unchecked "Events" alone.
    marcadas = {};
    AjustaCajasTrasClic(marcadas, 7);
    EXPECT_FALSE(marcadas[kCajaEventos]);
}

}  // namespace
