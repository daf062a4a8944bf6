// The header line of the text export: titles by family, wiring, phase naming and instrument.

#include <gtest/gtest.h>

#include "ExportFixture.h"

using namespace lumetra;
using namespace lumetra::exportar;
using namespace lumetra::exportar::test;

namespace {

// Builds the whole header line, Date and Time included, into a fresh string, so each check sees
// exactly what EscribeCabecera wrote and nothing from an earlier call.
std::string Cabecera(const Exportacion& e) {
    std::string s;
    EscribeCabecera(s, e);
    return s;
}

// Every title of the header after Date and Time, without the tabs.
std::vector<std::string> Titulos(const Exportacion& e) {
    std::vector<std::string> titulos;
    const std::string s = Cabecera(e);
    std::size_t inicio = 0;
    // Each title is the text before a tab, and whatever follows the last tab (a closing "\r\n", or
    // nothing) is dropped. For "Date\tTime\tFrequency Min\t" this yields Date, Time and Frequency
    // Min.
    for (std::size_t tab = s.find('\t'); tab != std::string::npos; tab = s.find('\t', inicio)) {
        titulos.push_back(s.substr(inicio, tab - inicio));
        inicio = tab + 1;
    }
    // Skipping the first two entries relies on every header starting with Date and Time, which the
    // expected lines below always do.
    return std::vector<std::string>(titulos.begin() + 2, titulos.end());
}

// Each case marks the listed boxes and sets the wiring (Topol), the phase naming (NomFa) and the
// instrument (Tipo). The expected titles are the exact, ordered list that follows Date and Time.
TEST(CabeceraExportarTest, TitlesByFamilyWiringAndNaming) {
    struct Caso {
        const char* nombre;
        std::vector<int> cajas;
        int topol;
        char nomFa;
        char tipo;
        std::vector<std::string> titulos;
    };
    const std::vector<Caso> casos = {
        {"delta, European", {0}, 1, 'E', 'F',
         {"Voltage L12 Min", "Voltage L12 Avg", "Voltage L12 Max", "Voltage L23 Min", "Voltage L23 Avg",
          "Voltage L23 Max", "Voltage L31 Min", "Voltage L31 Avg", "Voltage L31 Max", "Voltage N Min",
          "Voltage N Avg", "Voltage N Max"}},
        {"star, North American power", {21}, 0, 'U', 'F',
         {"Active Power A Min", "Active Power A Avg", "Active Power A Max", "Active Power B Min",
          "Active Power B Avg", "Active Power B Max", "Active Power C Min", "Active Power C Avg",
          "Active Power C Max", "Active Power Total Min", "Active Power Total Avg", "Active Power Total Max"}},
        {"delta, North American current", {7}, 4, 'U', 'F',
         {"Half Cycle A RMS A-B Min", "Half Cycle A RMS A-B Avg", "Half Cycle A RMS A-B Max",
          "Half Cycle A RMS B-C Min", "Half Cycle A RMS B-C Avg", "Half Cycle A RMS B-C Max",
          "Half Cycle A RMS C-A Min", "Half Cycle A RMS C-A Avg", "Half Cycle A RMS C-A Max",
          "Half Cycle A RMS N Min", "Half Cycle A RMS N Avg", "Half Cycle A RMS N Max"}},
        {"fixed family", {12, 13}, 0, 'E', 'F',
         {"Frequency Min", "Frequency Avg", "Frequency Max", "Unbalance Vn Min", "Unbalance Vn Avg",
          "Unbalance Vn Max"}},
        {"flicker keeps two blanks, cos phi three phases", {28, 27}, 0, 'E', 'F',
         {"Cos Phi L1 Min", "Cos Phi L1 Avg", "Cos Phi L1 Max", "Cos Phi L2 Min", "Cos Phi L2 Avg", "Cos Phi L2 Max",
          "Cos Phi L3 Min", "Cos Phi L3 Avg", "Cos Phi L3 Max", "Pst  L1", "Pst  L2", "Pst  L3", "Pst  N"}},
        {"RQM620 names channel 1 N", {35}, 0, 'E', '1',
         {"THD V L1 Min", "THD V L1 Avg", "THD V L1 Max", "THD V N Min", "THD V N Avg", "THD V N Max",
          "THD V L3 Min", "THD V L3 Avg", "THD V L3 Max", "THD V N Min", "THD V N Avg", "THD V N Max"}},
        {"RQM620 single titles keep the phase names", {28}, 0, 'E', '1', {"Pst  L1", "Pst  L2", "Pst  L3", "Pst  N"}},
        {"DC boxes title their one triple", {3, 9}, 1, 'E', 'F',
         {"Voltage DC L12 Min", "Voltage DC L12 Avg", "Voltage DC L12 Max", "Current DC L12 Min",
          "Current DC L12 Avg", "Current DC L12 Max"}},
        {"percent written verbatim", {48}, 0, 'E', 'F',
         {"M Signaling1% L1 Min", "M Signaling1% L1 Avg", "M Signaling1% L1 Max", "M Signaling1% L2 Min",
          "M Signaling1% L2 Avg", "M Signaling1% L2 Max", "M Signaling1% L3 Min", "M Signaling1% L3 Avg",
          "M Signaling1% L3 Max"}},
    };
    for (const Caso& c : casos) {
        Exportacion e = Con(c.cajas);
        e.cfg.Topol = c.topol;
        e.cfg.NomFa = c.nomFa;
        e.cfg.Tipo = c.tipo;
        // Every channel of every panel is flagged so that no box loses titles for lack of data,
        // which leaves the titles depending only on the boxes and the three settings.
        for (FlagsCanal& panel : e.paneles) panel.fill(true);
        EXPECT_EQ(Titulos(e), c.titulos) << c.nombre;
    }
}

TEST(CabeceraExportarTest, WholeLinesOfTheSmallSelections) {
    Exportacion e = Con({12});
    EXPECT_EQ(Cabecera(e), "Date\tTime\tFrequency Min\tFrequency Avg\tFrequency Max\t");
    // A box whose channels have no data writes no title.
    e = Con({0, 28, 50});
    // Only flicker channel 1 is flagged. Box 0 has no flagged channel and writes nothing, box 28
    // writes only "Pst  L2", and box 50 adds Type and Duration.
    Marca(e.paneles[kPanelFlicker], {1});
    EXPECT_EQ(Cabecera(e), "Date\tTime\tPst  L2\tType\tDuration\t\r\n");
    e = Con({50});
    Marca(e.eventosCanales, {0, 2, 5});  // current channels get no title
    // Event channels 0 and 2 give L1 and L3, while channel 5 adds nothing.
    EXPECT_EQ(Cabecera(e), "Date\tTime\tType\tDuration\tL1\tL3\t\r\n");
    e.cfg.Tipo = '1';
    // With instrument '1' the same three channels give L1, N and N, so channel 5 now has a title
    // too.
    EXPECT_EQ(Cabecera(e), "Date\tTime\tType\tDuration\tL1\tN\tN\t\r\n");
}

// A box's whole title, where the program has one in the user's language, stands for the joined one;
// the other boxes keep joining their captions.
TEST(CabeceraExportarTest, WholeTitlesStandForTheJoinedOnes) {
    Exportacion e = Con({15, 16});
    e.textos.CadenaDesequilibrio = "Asymmetry";
    // Only box 15 has a whole title; box 16 still joins CadenaDesequilibrio with its own caption,
    // giving "Asymmetry Vneg".
    e.textos.TitulosEnteros[15] = "Positive-sequence voltage Vpos";
    EXPECT_EQ(Titulos(e), (std::vector<std::string>{"Positive-sequence voltage Vpos Min",
                                                    "Positive-sequence voltage Vpos Avg",
                                                    "Positive-sequence voltage Vpos Max", "Asymmetry Vneg Min",
                                                    "Asymmetry Vneg Avg", "Asymmetry Vneg Max"}));
    // Even with a whole title set, the joined title for box 15 is still built from the captions.
    EXPECT_EQ(TituloCajaUnido(15, e.textos), "Asymmetry Vpos");
}

TEST(CabeceraExportarTest, HarmonicOrdersByInstrumentAndBoxes) {
    // Returns the count of titles and the first and last of them, with channel 0 flagged in both
    // harmonic panels.
    const auto ordenes = [](char tipo, std::initializer_list<int> cajas) {
        Exportacion e = Con(cajas);
        e.cfg.Tipo = tipo;
        Marca(e.paneles[kPanelArmonicos], {0});
        Marca(e.paneles[kPanelArmonicosW], {0});
        const std::vector<std::string> t = Titulos(e);
        return std::make_tuple(t.size(), t.front(), t.back());
    };
    // Instrument '3' runs from order 0 to 40, so 41 titles. With 'F' it runs from 2 to 50, giving
    // 49, and box 40 under '3' runs from 0 to 50, giving 51.
    EXPECT_EQ(ordenes('3', {38}), std::make_tuple(41u, std::string("Volts Harmonics0 L1"), std::string("Volts Harmonics40 L1")));
    EXPECT_EQ(ordenes('F', {38}), std::make_tuple(49u, std::string("Volts Harmonics2 L1"), std::string("Volts Harmonics50 L1")));
    EXPECT_EQ(ordenes('3', {40}), std::make_tuple(51u, std::string("Power Harmonics0 L1"), std::string("Power Harmonics50 L1")));
    // With boxes 45 and 39 marked there are still 41 titles, and both ends are power phase-angle
    // titles.
    EXPECT_EQ(ordenes('3', {45, 39}), std::make_tuple(41u, std::string("Power Harmonic Phase Angle0 L1"),
                                                      std::string("Power Harmonic Phase Angle40 L1")));

    // Order outer, channel inner.
    Exportacion e = Con({43});
    // Channels 0, 1 and 5 are flagged, but only L1 and L2 show up between orders 2 and 3.
    Marca(e.paneles[kPanelArmonicos], {0, 1, 5});
    const std::vector<std::string> t = Titulos(e);
    // Makes sure there are at least three titles before the first three are sliced off.
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 3),
              (std::vector<std::string>{"Voltage Harmonic Phase Angle2 L1", "Voltage Harmonic Phase Angle2 L2",
                                        "Voltage Harmonic Phase Angle3 L1"}));
}

}  // namespace
