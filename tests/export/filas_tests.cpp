// The rows and event lines of the text export, compared byte for byte.

#include <gtest/gtest.h>

#include <functional>

#include "ExportFixture.h"
#include "ExportaTexto.h"

using namespace lumetra;
using namespace lumetra::exportar;
using namespace lumetra::exportar::test;

namespace {

// Adds a frequency record with channel 0 present. For example, v = 50 gives the cells 50.000,
// 50.500 and 51.000.
void Frec(ListaRegistros& l, double s, float v) {
    auto& f = Anade<Frecuencia>(l, s);
    f.Presente[0] = true;
    f.Minimo = v;
    f.Medio = v + 0.5f;
    f.Maximo = v + 1;
}

template <class R>
R& Evento(ListaRegistros& l, double s, int canal, double segundos) {
    R& r = Anade<R>(l, s);
    r.Canal = static_cast<char>(canal);
    r.Duracion = segundos / 86400.0;
    return r;
}

// Writes the whole export into a buffer and returns its text. The default span of ±1e6 includes
// every record of these tests.
std::string Exporta(const ListaRegistros& lista, const Exportacion& e, double desde = -1e6, double hasta = 1e6) {
    Salida salida;
    EscribeExportacion(salida, lista, T(desde), T(hasta), e);
    return salida.texto();
}

const std::string kCabeceraVF =
    "Date\tTime\tVoltage L1 Min\tVoltage L1 Avg\tVoltage L1 Max\tFrequency Min\tFrequency Avg\tFrequency Max\t";
// Each row starts with the CRLF that closes the line before it. These three texts are the rows of
// records added at 0, 10 and 20.
const std::string kFila0 = "\r\n07/11/2026\t00:00:00 0ms\t";
const std::string kFila10 = "\r\n07/11/2026\t00:00:10 0ms\t";
const std::string kFila20 = "\r\n07/11/2026\t00:00:20 0ms\t";

Exportacion VoltajeYFrecuencia() {
    // Selects boxes 0 and 12 and marks channel 0 on the voltage panel, which gives the columns of
    // kCabeceraVF.
    Exportacion e = Con({0, 12});
    Marca(e.paneles[kPanelTension], {0});
    return e;
}

// One row of the table: a name, the records to build, the export choice, the span and the exact
// expected text.
struct Caso {
    const char* nombre;
    std::function<void(ListaRegistros&)> registros;
    Exportacion exportacion;
    double desde, hasta;
    std::string esperado;
};

TEST(FilasExportarTest, RowsByTheClosingRules) {
    const std::vector<Caso> casos = {
        {"records of one time stamp share a row",
         [](ListaRegistros& l) {
             Medidas(l, 0, {0});
             Frec(l, 0, 50);
             // The last argument shifts the triple, so the cells read 2.000, 2.500 and 3.000
             // instead of .000, .500 and 1.000.
             Medidas(l, 10, {0}, 2);
             Frec(l, 10, 60);
         },
         VoltajeYFrecuencia(), -1e6, 1e6,
         kCabeceraVF + kFila0 + ".000\t.500\t1.000\t50.000\t50.500\t51.000\t" + kFila10 +
             "2.000\t2.500\t3.000\t60.000\t60.500\t61.000\t"},
        {"a box without a record at a time stamp writes empty cells",
         [](ListaRegistros& l) {
             // The frequency record comes first at time 0, yet both records still land in one row.
             Frec(l, 0, 50);
             Medidas(l, 0, {0});
             Medidas(l, 10, {0}, 2);
         },
         VoltajeYFrecuencia(), -1e6, 1e6,
         kCabeceraVF + kFila0 + ".000\t.500\t1.000\t50.000\t50.500\t51.000\t" + kFila10 + "2.000\t2.500\t3.000\t\t\t\t"},
        {"a successor with an earlier time stamp joins the row and gives its time",
         [](ListaRegistros& l) {
             // The frequency at 10 is followed by the measurement at 0, so they make one row timed
             // 0 whose frequency cells read 60.
             Frec(l, 10, 60);
             Medidas(l, 0, {0});
         },
         VoltajeYFrecuencia(), -1e6, 1e6, kCabeceraVF + kFila0 + ".000\t.500\t1.000\t60.000\t60.500\t61.000\t"},
        {"the span's last row is written when an event after the span follows it",
         [](ListaRegistros& l) {
             Frec(l, 0, 50);
             Frec(l, 10, 60);
             // The dip at 20 lies after the span 0 to 15, and it closes the row at 10. The
             // frequency at 30 adds nothing.
             Evento<Dip>(l, 20, 0, 1);
             Frec(l, 30, 70);
         },
         Con({12}), 0, 15,
         "Date\tTime\tFrequency Min\tFrequency Avg\tFrequency Max\t" + kFila0 + "50.000\t50.500\t51.000\t" + kFila10 +
             "60.000\t60.500\t61.000\t"},
        {"records outside the span add nothing",
         [](ListaRegistros& l) {
             Frec(l, 0, 50);
             Frec(l, 10, 60);
             // The span runs from 5 to 15, so only the record at 10 gives a row.
             Frec(l, 20, 70);
         },
         Con({12}), 5, 15,
         "Date\tTime\tFrequency Min\tFrequency Avg\tFrequency Max\t" + kFila10 + "60.000\t60.500\t61.000\t"},
        {"records no box exports give no row",
         [](ListaRegistros& l) {
             Frec(l, 0, 50);
             // An Info record is exported by no box, so the time 10 gets no row.
             Anade<Info>(l, 10);
         },
         Con({12}), -1e6, 1e6, "Date\tTime\tFrequency Min\tFrequency Avg\tFrequency Max\t" + kFila0 + "50.000\t50.500\t51.000\t"},
        {"a span without records gives the header only", [](ListaRegistros& l) { Frec(l, 0, 50); }, Con({12}), 5, 15,
         "Date\tTime\tFrequency Min\tFrequency Avg\tFrequency Max\t"},
        {"a flicker selection writes the time stamps of its records only",
         [](ListaRegistros& l) {
             // Pst records at 0 and 20, and measurements at 10 and 20. With only the flicker box
             // chosen, the rows are 0 and 20, and 0.25 is written as .250.
             auto& a = Anade<Pst>(l, 0);
             a.Presente[0] = true;
             a.Valor[0] = 1;
             Medidas(l, 10, {0});
             Medidas(l, 20, {0});
             auto& b = Anade<Pst>(l, 20);
             b.Presente[0] = true;
             b.Valor[0] = 0.25f;
         },
         [] {
             Exportacion e = Con({28});
             Marca(e.paneles[kPanelFlicker], {0});
             return e;
         }(),
         -1e6, 1e6, "Date\tTime\tPst  L1\t" + kFila0 + "1.000\t" + kFila20 + ".250\t"},
        {"a single-phase THD selection writes the time stamps of its records only",
         [](ListaRegistros& l) {
             Medidas<Distorsion>(l, 0, {0});
             Frec(l, 10, 50);
             Medidas<Distorsion>(l, 20, {0}, 1);
         },
         [] {
             Exportacion e = Con({35});
             // Type '1' is single phase. The frequency at 10 belongs to no chosen box, so it gives
             // no row.
             e.cfg.Tipo = '1';
             Marca(e.paneles[kPanelDistorsion], {0});
             return e;
         }(),
         -1e6, 1e6,
         "Date\tTime\tTHD V L1 Min\tTHD V L1 Avg\tTHD V L1 Max\t" + kFila0 + ".000\t.500\t1.000\t" + kFila20 +
             "1.000\t1.500\t2.000\t"},
    };
    // Every case builds its records in a fresh list.
    for (const Caso& c : casos) {
        ListaRegistros lista;
        c.registros(lista);
        EXPECT_EQ(Exporta(lista, c.exportacion, c.desde, c.hasta), c.esperado) << c.nombre;
    }
}

TEST(FilasExportarTest, ShortSpectraAndAbsentChannelsGiveEmptyCells) {
    ListaRegistros l;
    auto& a = Anade<Espectro>(l, 0);
    a.Presente[0] = true;
    a.Valores[0] = {9, 9, 2, 3.5f};  // orders 0 to 3 only
    a.Valores[1] = {1, 1, 1, 1};      // channel 1 is not present
    Exportacion e = Con({38});
    // Marking channels 0 and 1 gives two cells per order. The cells start at order 2, so orders 0
    // and 1 are not written.
    Marca(e.paneles[kPanelArmonicos], {0, 1});
    const std::string texto = Exporta(l, e);
    ASSERT_NE(texto.find(kFila0), std::string::npos);
    // Order 2 gives 2.000 for channel 0 and an empty cell for the absent channel 1. Order 3 gives
    // 3.500 and an empty cell. Orders 4 to 50, which the spectrum lacks, give 47 × 2 empty cells.
    EXPECT_EQ(texto.substr(texto.find(kFila0) + kFila0.size()), "2.000\t\t3.500\t\t" + std::string(47 * 2, '\t'));
}

TEST(FilasExportarTest, EventLines) {
    ListaRegistros l;
    // A dip on channel 1 lasting 2.5 s: its value fills the L2 cell, the other cells get "#", and
    // the duration reads 0m.2s.500ms.
    Evento<Dip>(l, 5, 1, 2.5).Valor = 180.25f;
    // Channel 5 writes its value in none of the four columns. A duration of 3723.4 s reads
    // 1h.2m.3s.
    Evento<Pico>(l, 6, 5, 3723.4).Valor = 12.5f;
    // A duration of 26 h reads 1d.2h.0m.0s. An interruption writes 0 in L1 and leaves the other
    // cells empty.
    Evento<Interrupcion>(l, 7, 0, 26 * 3600.0);
    auto& s = Anade<VRT>(l, 8);
    s.Canal = 2;
    s.Valor = 5.5f;
    Anade<VRT>(l, 9).Canal = 4;  // current channels write no rapid voltage change
    auto& t = Anade<Transitorio>(l, 10);
    t.Presente[0] = t.Presente[1] = true;
    // A PerfilRMS record writes no line.
    Anade<PerfilRMS>(l, 11);
    Evento<SinMedidas>(l, 12, 0, 1);
    Medidas(l, 13, {0});
    Exportacion e = Con({50});
    // Marking channels 0 to 3 gives the event columns L1, L2, L3 and N.
    Marca(e.eventosCanales, {0, 1, 2, 3});
    const std::string d = "07/11/2026\t00:00:";
    EXPECT_EQ(Exporta(l, e),
              "Date\tTime\tType\tDuration\tL1\tL2\tL3\tN\t\r\n" +
                  d + "05 0ms\tDip\t0m.2s.500ms.\t#\t180.250\t#\t#\t\r\n" +
                  d + "06 0ms\tHigh Current\t1h.2m.3s.\t#\t#\t#\t#\t\r\n" +
                  d + "07 0ms\tInterruption\t1d.2h.0m.0s.\t0\t\t\t\t\r\n" +
                  d + "08 0ms\tRapid Voltage Change\t\t#\t#\t5.500\t#\t\r\n" +
                  d + "10 0ms\tTransient\t\tTransient\tTransient\t\t\t\r\n" +
                  d + "12 0ms\tNo Measurements\t0m.1s.0ms.\t0\t\t\t\t\r\n" +
                  "\t");  // the last record of the span closes a row of no cells

    // The RQM620 writes an interruption's cell for L1 and N.
    ListaRegistros m;
    Evento<Interrupcion>(m, 7, 0, 1);
    e.cfg.Tipo = '1';
    // The earlier marks are cleared first, so only L1 is marked.
    e.eventosCanales = {};
    Marca(e.eventosCanales, {0});
    EXPECT_EQ(Exporta(m, e), "Date\tTime\tType\tDuration\tL1\tN\t\r\n" + d + "07 0ms\tInterruption\t0m.1s.0ms.\t0\t0\t\r\n\t");
}

TEST(FilasExportarTest, DcBoxesWriteOneTripleOfTheirChannel) {
    ListaRegistros l;
    // DC records on channels 0 and 4. At time 10 only channel 4 is present, so the voltage cells
    // are empty and the current cells carry channel 4's triple.
    Medidas<MedidaDC>(l, 0, {0, 4});
    Medidas<MedidaDC>(l, 10, {4});
    Exportacion e = Con({3, 9});
    Marca(e.paneles[kPanelTension], {0, 1, 2, 4, 5});  // the panel's flags do not matter
    EXPECT_EQ(Exporta(l, e),
              "Date\tTime\tVoltage DC L1 Min\tVoltage DC L1 Avg\tVoltage DC L1 Max\tCurrent DC L1 Min\tCurrent DC L1 "
              "Avg\tCurrent DC L1 Max\t" +
                  kFila0 + ".000\t.500\t1.000\t4.000\t4.500\t5.000\t" + kFila10 + "\t\t\t4.000\t4.500\t5.000\t");
}

}  // namespace
