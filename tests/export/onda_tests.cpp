// The waveform export of a transient and of the waveform records, compared byte for byte.

#include <gtest/gtest.h>

#include "ExportFixture.h"
#include "ExportaOnda.h"

using namespace lumetra;
using namespace lumetra::exportar;
using namespace lumetra::exportar::test;

namespace {

// Splits the text on CRLF and drops the line ends. Text after the last CRLF fails the test.
std::vector<std::string> Lineas(const std::string& texto) {
    std::vector<std::string> lineas;
    std::size_t inicio = 0;
    for (std::size_t fin = texto.find("\r\n"); fin != std::string::npos; fin = texto.find("\r\n", inicio)) {
        lineas.push_back(texto.substr(inicio, fin - inicio));
        inicio = fin + 2;
    }
    EXPECT_EQ(inicio, texto.size()) << "text after the last line end";
    return lineas;
}

// Every channel is shown.
FlagsCanal Todos() {
    FlagsCanal f;
    f.fill(true);
    return f;
}

TEST(OndaExportarTest, TransientOfFourChannels) {
    Transitorio t;
    for (int c = 0; c < 4; ++c) {
        t.Presente[c] = true;
        // Each channel holds a constant sample. The export writes 45.254833 × (c + 1) as c + 1
        // with four decimals.
        t.Muestras[c].assign(6400, static_cast<float>(45.254833 * (c + 1)));
    }
    Salida salida;
    EscribeOndaTransitorio(salida, t, Todos(), ".");
    const std::vector<std::string> l = Lineas(salida.texto());
    // 6400 samples plus the header line.
    ASSERT_EQ(l.size(), 6401u);
    EXPECT_EQ(l[0], "Time\tChannel 1\tChannel 2\tChannel 3\tChannel 4\t");
    EXPECT_EQ(l[1], ".0000\t1.0000\t2.0000\t3.0000\t4.0000\t");
    // The time of sample k is k / 6400. Sample 1 is .00015625, written .0002; sample 2 is
    // .0003125, written .0003; sample 6399 gives .9998.
    EXPECT_EQ(l[2].substr(0, 6), ".0002\t");
    EXPECT_EQ(l[3].substr(0, 6), ".0003\t");
    EXPECT_EQ(l[6400].substr(0, 6), ".9998\t");
}

TEST(OndaExportarTest, ListedChannelsAreTheShownOnesInTitlesAndCells) {
    Transitorio t;
    for (int c : {0, 1, 5}) t.Presente[c] = true;
    t.Muestras[0] = {45.254833f, 90.509666f};
    t.Muestras[1] = {-45.254833f};  // shorter than the others: an empty cell
    t.Muestras[5] = {0, 0, 0};
    t.Muestras[6] = {7, 7, 7};  // not present
    FlagsCanal mostrados{};
    Marca(mostrados, {1, 5, 6});  // channel 1 present but hidden
    Salida salida;
    EscribeOndaTransitorio(salida, t, mostrados, ",");
    // Only channels that are both present and shown get a column. Rows run to the longest such
    // channel, here channel 5 with 3 samples, and a shorter channel leaves empty cells.
    EXPECT_EQ(salida.texto(), "Time\tChannel 2\tChannel 6\t\r\n"
                              ",0000\t-1,0000\t,0000\t\r\n"
                              ",0002\t\t,0000\t\r\n"
                              ",0003\t\t,0000\t\r\n");

    Salida nada;
    EscribeOndaTransitorio(nada, t, FlagsCanal{}, ".");
    // With no channel shown, only the time column's title is written.
    EXPECT_EQ(nada.texto(), "Time\t\r\n");
}

TEST(OndaExportarTest, WaveformRecordsByTheirIndex) {
    ListaRegistros l;
    Anade<Info>(l, 0);
    for (int k = 0; k < 3; ++k) {
        auto& w = Anade<Waveform>(l, k);
        w.PresenteOnda[0] = true;
        w.PresenteOnda[2] = k != 1;
        w.Maximo[0] = static_cast<float>(k);
        w.Maximo[2] = 100.5f;
        // The Frecuencia record takes a place in the list, so the waveforms fall at positions 1, 2
        // and 4, and those positions are the time cells.
        if (k == 1) Anade<Frecuencia>(l, k);
    }
    FlagsCanal mostrados = Todos();
    Salida salida;
    EscribeOndaWaveform(salida, l, mostrados, ".");
    // Channel 3 gets a column because some records have it. Where a record lacks it, the cell is
    // empty.
    EXPECT_EQ(salida.texto(), "Time\tChannel 1\tChannel 3\t\r\n"
                              "1\t.0000\t100.5000\t\r\n"
                              "2\t1.0000\t\t\r\n"
                              "4\t2.0000\t100.5000\t\r\n");
}

}  // namespace
