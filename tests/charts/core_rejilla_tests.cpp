// The spreadsheet rows: what each record kind writes into the grid, the duration texts, the
// headers and group boxes by wiring, and the fill of one screenful. Value cells are checked with
// a point and with a comma as decimal separator.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "FilasRejilla.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

using Celdas = std::map<int, std::string>;

// Builds an empty record of kind T stamped at day count t; the default is noon of day 45000.
template <class T>
std::unique_ptr<T> Nuevo(TDateTime t = 45000.5) {
    auto r = std::make_unique<T>();
    r->Tiempo = t;
    return r;
}

// Every listed channel gets the same minimum, average and maximum. Each expected cell then depends
// only on which group and column the channel maps to.
template <class T>
std::unique_ptr<T> ConCanales(std::initializer_list<int> canales, float min, float med, float max) {
    auto r = Nuevo<T>();
    for (int c : canales) {
        r->Presente[c] = true;
        r->Minimo[c] = min;
        r->Medio[c] = med;
        r->Maximo[c] = max;
    }
    return r;
}

struct CasoFilas {
    const char* nombre;
    // The record comes from a factory so that every parameterized run gets a fresh record. ajusta
    // edits the context before the rows are built.
    std::function<std::unique_ptr<BaseEvent>()> registro;
    std::function<void(ContextoFilas&)> ajusta;
    std::vector<Celdas> filas;  // the non-empty cells of columns 1-17 of each row
};

std::vector<CasoFilas> Casos() {
    // Cases that need no change keep the default context.
    const auto nada = [](ContextoFilas&) {};
    return {
        {"two-row M, voltages 0-2 and currents 4-6",
         [] { return ConCanales<Medida>({0, 1, 2, 4, 5, 6}, 220, 230.5f, 240); }, nada,
         {{{1, "Voltage"}, {3, "220 V"}, {4, "230.5 V"}, {5, "240 V"}, {6, "220 V"}, {7, "230.5 V"}, {8, "240 V"},
           {9, "220 V"}, {10, "230.5 V"}, {11, "240 V"}},
          {{1, "Current"}, {3, "220 A"}, {4, "230.5 A"}, {5, "240 A"}, {6, "220 A"}, {7, "230.5 A"}, {8, "240 A"},
           {9, "220 A"}, {10, "230.5 A"}, {11, "240 A"}}}},
        {"M current with exponent 3",
         [] { return ConCanales<Medida>({4}, 500, 1000, 1500); },
         [](ContextoFilas& c) { c.exponentesTension[0][4] = 3; },
         {{{1, "Current"}, {3, "0.5 kA"}, {4, "1 kA"}, {5, "1.5 kA"}}}},
        {"M with only currents gives the current row alone",
         [] { return ConCanales<Medida>({7}, 1, 2, 3); }, nada, {{{1, "Current"}, {12, "1 A"}, {13, "2 A"}, {14, "3 A"}}}},
        {"RQM620 M: channel 1 in the neutral group",
         [] { return ConCanales<Medida>({0, 1}, 1, 2, 3); }, [](ContextoFilas& c) { c.tipo = '1'; },
         {{{1, "Voltage"}, {3, "1 V"}, {4, "2 V"}, {5, "3 V"}, {12, "1 V"}, {13, "2 V"}, {14, "3 V"}}}},
        {"half cycle takes the half-cycle exponent",
         [] { return ConCanales<MedidaHalfCycle>({0}, 1000, 2000, 3000); },
         [](ContextoFilas& c) { c.exponentesTension[2][0] = 3; },
         {{{1, "Half Cycle Voltage"}, {3, "1 kV"}, {4, "2 kV"}, {5, "3 kV"}}}},
        {"DC voltage and current both in group 0",
         [] { return ConCanales<MedidaDC>({0, 1, 4}, 1.5f, 2, 2.25f); }, nada,
         {{{1, "DC Voltage"}, {3, "1.5 V"}, {4, "2 V"}, {5, "2.25 V"}},
          {{1, "DC Current"}, {3, "1.5 A"}, {4, "2 A"}, {5, "2.25 A"}}}},
        {"crest factor labels and the RMS exponent",
         [] { return ConCanales<MedidaCrestFactor>({0, 4}, 1.41f, 1.41f, 1.41f); },
         [](ContextoFilas& c) { c.exponentesTension[0][4] = 3; },
         {{{1, "V Crest Factor"}, {3, "1.41 "}, {4, "1.41 "}, {5, "1.41 "}},
          {{1, "A Crest Factor"}, {3, "0.001 k"}, {4, "0.001 k"}, {5, "0.001 k"}}}},
        {"RQM620 THD: voltage row only the averages",
         [] { return ConCanales<Distorsion>({0, 4}, 1.234f, 2.345f, 3.456f); }, [](ContextoFilas& c) { c.tipo = '1'; },
         {{{1, "THD V"}, {4, "2.35%"}}, {{1, "THD A"}, {3, "1.23%"}, {4, "2.35%"}, {5, "3.46%"}}}},
        {"active power: channel 3 in the total group",
         [] { return ConCanales<PActiva>({0, 3}, 1000, 2000, 3000); },
         [](ContextoFilas& c) { c.exponentesPotencia[3] = 3; },
         {{{1, "Active Power"}, {3, "1000 W"}, {4, "2000 W"}, {5, "3000 W"}, {15, "1 kW"}, {16, "2 kW"}, {17, "3 kW"}}}},
        {"M640 active energy: averages only",
         [] { return ConCanales<EActiva>({0}, 1, 2, 3); }, [](ContextoFilas& c) { c.tipo = 'F'; },
         {{{1, "Active Energy"}, {4, "2.00  Wh"}}}},
        {"Q58 active energy: maxima only",
         [] { return ConCanales<EActiva>({0}, 1, 2, 3); }, [](ContextoFilas& c) { c.tipo = '3'; },
         {{{1, "Active Energy"}, {5, "3.00  Wh"}}}},
        {"apparent energy: averages for every letter",
         [] { return ConCanales<EAparente>({3}, 1, 2500, 3); }, nada, {{{1, "Apparent Energy"}, {16, "2.50 kVAh"}}}},
        {"mains signalling label", [] { return ConCanales<Mains1V>({0}, 1, 2, 3); }, nada,
         {{{1, "M Signaling 1V3s"}, {3, "1 V"}, {4, "2 V"}, {5, "3 V"}}}},
        {"power harmonic phase needs two values",
         [] {
             // Channel 1 holds a single value and yields no cell. Channel 0's second value,
             // 12.345, fills group 0's average as "12.35".
             auto e = Nuevo<EspectroFW>();
             e->Presente[0] = e->Presente[1] = true;
             e->Valores[0] = {0, 12.345f};
             e->Valores[1] = {7};
             return e;
         },
         nada, {{{1, "Power Harm Phase Angle"}, {4, "12.35"}}}},
        {"Pst in the average cell, channel 5 dropped",
         [] {
             // Channel 0 goes to column 4 and channel 4 to the total average, 16. Channel 5 writes
             // nothing even though it is present.
             auto p = Nuevo<Pst>();
             p->Presente[0] = p->Presente[4] = p->Presente[5] = true;
             p->Valor[0] = 0.5f;
             p->Valor[4] = 0.25f;
             p->Valor[5] = 9;
             return p;
         },
         nada, {{{1, "Pst"}, {4, "0.5"}, {16, "0.25"}}}},
        {"PF5 in the maximum cell",
         [] {
             // Channel 1 maps to group 1, whose maximum cell is column 8.
             auto p = Nuevo<PF5>();
             p->Presente[1] = true;
             p->Valor[1] = 2;
             return p;
         },
         nada, {{{1, "PF5"}, {8, "2"}}}},
        {"unbalance in the total group",
         [] {
             // The unbalance record has one scalar minimum, average and maximum, written into the
             // total group 15-17.
             auto d = Nuevo<Desequilibrio>();
             d->Presente[0] = true;
             d->Minimo = 0.5f;
             d->Medio = 1;
             d->Maximo = 1.5f;
             return d;
         },
         nada, {{{1, "Unbalance Vn"}, {15, "0.5%"}, {16, "1%"}, {17, "1.5%"}}}},
        {"sequence row takes the whole label the texts hold for its kind",
         [] { return Nuevo<SequencePosVolt>(); },
         [](ContextoFilas& c) {
             // The whole label is looked up at the position of the record's kind letter in
             // kClasesDesequilibrio.
             c.textos.Desequilibrio = "Asymmetry";
             c.textos.EtiquetasDesequilibrio[kClasesDesequilibrio.find('Y')] = "Positive-sequence voltage Vpos";
             c.textos.EtiquetasDesequilibrio[kClasesDesequilibrio.find('Z')] = "Negative-sequence voltage Vneg";
         },
         {{{1, "Positive-sequence voltage Vpos"}}}},
        {"without a whole label the row joins the captions",
         [] { return Nuevo<SequenceZeroAmp>(); },
         [](ContextoFilas& c) {
             // Only another kind's slot holds a whole label, so this row joins Desequilibrio and
             // Azero with a space.
             c.textos.Desequilibrio = "Asymmetry";
             c.textos.Azero = "I0";
             c.textos.EtiquetasDesequilibrio[kClasesDesequilibrio.find('y')] = "Positive-sequence current Apos";
         },
         {{{1, "Asymmetry I0"}}}},
        {"frequency without its channel: time and label only", [] { return Nuevo<Frecuencia>(); }, nada,
         {{{1, "Frequency"}}}},
        {"dip of 1.5 s on channel 2",
         [] {
             // 1.5/86400 of a day is 1.5 s, giving "0m. 1s. 500ms. ". Channel 2 puts the value in
             // group 2's minimum, column 9.
             auto d = Nuevo<Dip>();
             d->Duracion = 1.5 / 86400;
             d->Valor = 150.25f;
             d->Canal = 2;
             return d;
         },
         nada, {{{1, "Dip"}, {2, "0m. 1s. 500ms. "}, {9, "150.25 V"}}}},
        {"swell in the maximum cell, dip channel outside the groups skipped",
         [] {
             // A zero duration still writes its text. The value lands in the total maximum, column
             // 17.
             auto p = Nuevo<Pico>();
             p->Valor = 260;
             p->Canal = 4;
             return p;
         },
         nada, {{{1, "Swell"}, {2, "0m. 0s. 0ms. "}, {17, "260 V"}}}},
        {"dip on a negative channel",
         [] {
             // A negative channel writes no value cell; only the label and the duration remain.
             auto d = Nuevo<Dip>();
             d->Canal = -3;
             return d;
         },
         nada, {{{1, "Dip"}, {2, "0m. 0s. 0ms. "}}}},
        {"interruption of 2 d 3 h",
         [] {
             // 2 + 3/24 days is 2 days 3 hours, shown in day form. Group 0's three cells hold "0".
             auto i = Nuevo<Interrupcion>();
             i->Duracion = 2 + 3.0 / 24;
             return i;
         },
         nada, {{{1, "Interruption"}, {2, "2d.3h.0m.0s."}, {3, "0"}, {4, "0"}, {5, "0"}}}},
        {"RQM620 interruption also in the neutral group",
         [] {
             // With type letter '1', channel 1 fills group 1 and also the neutral group 12-14.
             auto i = Nuevo<Interrupcion>();
             i->Canal = 1;
             return i;
         },
         [](ContextoFilas& c) { c.tipo = '1'; },
         {{{1, "Interruption"}, {2, "0m. 0s. 0ms. "}, {6, "0"}, {7, "0"}, {8, "0"}, {12, "0"}, {13, "0"}, {14, "0"}}}},
        {"gap without measurements",
         [] {
             // 90/1440 of a day is 90 minutes, written "1h.30m.0s.".
             auto j = Nuevo<SinMedidas>();
             j->Duracion = 90.0 / 1440;
             return j;
         },
         nada, {{{1, "No Measurements"}, {2, "1h.30m.0s."}}}},
        {"transient only where a panel has data",
         [] {
             // Channels 0 and 4 are both present, but only channel 0 has a panel with data, so
             // only column 4 is written.
             auto t = Nuevo<Transitorio>();
             t->Presente[0] = t->Presente[4] = true;
             return t;
         },
         [](ContextoFilas& c) { c.transitorioConDatos[0] = true; }, {{{1, "Transient"}, {4, "Transient"}}}},
        {"RQM620 transient on channel 0 also in the neutral group",
         [] {
             // Type letter '1' also copies channel 0's mark into the neutral average, column 13.
             auto t = Nuevo<Transitorio>();
             t->Presente[0] = true;
             return t;
         },
         [](ContextoFilas& c) {
             c.tipo = '1';
             c.transitorioConDatos[0] = true;
         },
         {{{1, "Transient"}, {4, "Transient"}, {13, "Transient"}}}},
        {"rapid voltage change in the minimum cell",
         [] {
             // Channel 1's value goes into group 1's minimum, column 6.
             auto v = Nuevo<VRT>();
             v->Valor = 5.5f;
             v->Canal = 1;
             return v;
         },
         nada, {{{1, "Rapid Voltage Change"}, {6, "5.5 V"}}}},
        {"M without any channel takes no row", [] { return Nuevo<Medida>(); }, nada, {}},
        {"info record takes no row", [] { return Nuevo<Info>(); }, nada, {}},
    };
}

// The expected texts with the decimal separator of the run.
std::string ConSeparador(std::string s, const std::string& sep) {
    // A point is replaced only between two digits, so "230.5 V" becomes "230,5 V" while the points
    // after letters in "0m. 1s." stay.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == '.' && std::isdigit(static_cast<unsigned char>(s[i + 1])) && i > 0 &&
            std::isdigit(static_cast<unsigned char>(s[i - 1]))) {
            s.replace(i, 1, sep);
        }
    }
    return s;
}

// Each case runs once with "." and once with "," as decimal separator.
class FilasPorSeparador : public testing::TestWithParam<std::string> {};

TEST_P(FilasPorSeparador, EachKindWritesItsLabelAndCells) {
    const std::string sep = GetParam();
    for (const CasoFilas& caso : Casos()) {
        ContextoFilas ctx;
        ctx.formatos.decimalSeparator = sep;
        caso.ajusta(ctx);
        const auto registro = caso.registro();
        const FilasRegistro f = FilasDeRegistro(*registro, ctx);
        ASSERT_EQ(f.numero, static_cast<int>(caso.filas.size())) << caso.nombre;
        EXPECT_FALSE(f.saltada) << caso.nombre;
        for (int k = 0; k < f.numero; ++k) {
            const FilaRejilla& fila = f.filas[static_cast<std::size_t>(k)];
            const Celdas& esperadas = caso.filas[static_cast<std::size_t>(k)];
            // FilasDeRegistro leaves column 0 empty; the fill writes the time there.
            EXPECT_EQ(fila[0], "") << caso.nombre;
            for (int c = 1; c < kColumnasRejilla; ++c) {
                const auto it = esperadas.find(c);
                const std::string esperada = it == esperadas.end() ? "" : it->second;
                // The duration column keeps its own points whatever the separator.
                const std::string texto = c == 2 ? esperada : ConSeparador(esperada, sep);
                EXPECT_EQ(fila[static_cast<std::size_t>(c)], texto) << caso.nombre << ", row " << k << ", column " << c;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Separadores, FilasPorSeparador, testing::Values(".", ","));

TEST(FilasRejilla, SpectraPicturesAndProfilesAreSkipped) {
    // Kinds 'A', 'B' and 'R' are marked skipped rather than giving zero rows.
    for (char clase : {'A', 'B', 'R'}) {
        const auto r = CreaRegistro(clase);
        EXPECT_TRUE(FilasDeRegistro(*r, {}).saltada) << clase;
    }
}

TEST(FilasRejilla, DurationForms) {
    // Durations are day counts, so s is one second.
    const double s = 1.0 / 86400;
    const struct {
        double dias;
        FormaDuracion forma;
        const char* texto;
    } casos[] = {
        {1.5 * s, FormaDuracion::A, "0m. 1s. 500ms. "},
        {0.9996 * s, FormaDuracion::A, "0m. 1s. 0ms. "},
        {59.9996 * s, FormaDuracion::A, "1m. 0s. 0ms. "},
        {3725.25 * s, FormaDuracion::A, "1h. 2m. 5s. 250ms."},
        {2 + 3.0 / 24, FormaDuracion::B, "2d.3h.0m.0s."},
        {1 - 0.0004 * s, FormaDuracion::B, "1d.0h.0m.0s."},
        {0.5 * s, FormaDuracion::B, "0m. 0s. 500ms. "},
        {90 * 60 * s, FormaDuracion::C, "1h.30m.0s."},
        {20 * s, FormaDuracion::C, "0m.20s.0ms."},
        {1.25, FormaDuracion::C, "1d.6h.0m.0s."},
        {-1.5 * s, FormaDuracion::A, "-0m. 1s. 500ms. "},
        {-2.0, FormaDuracion::B, "-2d.0h.0m.0s."},
        {std::nan(""), FormaDuracion::C, "NAN"},
        {-1e300, FormaDuracion::B, "-INF"},
    };
    for (const auto& c : casos) EXPECT_EQ(TextoDuracion(c.dias, c.forma), c.texto) << c.texto;
}

TEST(FilasRejilla, TimeColumnWritesDateLongTimeAndMilliseconds) {
    FormatSettings f;
    const TDateTime t = *EncodeDateTime({{2024, 3, 5}, {14, 7, 9, 45}});
    // Milliseconds follow the long time unpadded, as "45ms" and "0ms".
    EXPECT_EQ(TextoTiempoRejilla(t, f), "05/03/2024 14:07:09 45ms");
    // Changing the date separator and short date format changes the date part.
    f.dateTime.dateSeparator = '.';
    f.dateTime.shortDateFormat = "dd/mm/yyyy";
    EXPECT_EQ(TextoTiempoRejilla(*EncodeDateTime({{2024, 3, 5}, {0, 0, 0, 0}}), f), "05.03.2024 00:00:00 0ms");
}

TEST(FilasRejilla, HeadersAndGroupBoxesByWiringNamingAndLetter) {
    Configuration cfg;
    const struct {
        int topol;
        char nomFa;
        char tipo;
        MemoFases memo;
        std::array<bool, 5> desactivado;
        bool neutro;
    } casos[] = {
        {0, 'E', '?', MemoFases::Euro, {false, false, false, false, false}, false},
        {2, 'E', '?', MemoFases::Euro, {false, true, true, false, true}, false},
        {3, 'U', '?', MemoFases::US, {false, false, true, false, true}, false},
        {4, 'U', '?', MemoFases::USDelta, {false, false, false, true, false}, false},
        {1, 'E', '?', MemoFases::EuroDelta, {false, false, false, false, false}, false},
        {6, 'E', '?', MemoFases::EuroDelta, {false, false, false, true, false}, false},
        {5, 'E', '?', MemoFases::Euro, {false, true, true, true, true}, false},
        {5, 'E', '1', MemoFases::Euro, {false, true, true, false, true}, true},
        {9, 'E', '?', MemoFases::Euro, {false, false, false, false, false}, false},
    };
    for (const auto& c : casos) {
        cfg.Topol = c.topol;
        cfg.NomFa = c.nomFa;
        cfg.Tipo = c.tipo;
        EXPECT_EQ(MemoFasesDe(cfg), c.memo) << "wiring " << c.topol << " naming " << c.nomFa;
        const GruposRejilla g = GruposDesactivados(cfg);
        EXPECT_EQ(g.desactivado, c.desactivado) << "wiring " << c.topol << " letter " << c.tipo;
        EXPECT_EQ(g.neutroForzado, c.neutro) << "wiring " << c.topol << " letter " << c.tipo;
    }
    // After the three leading titles, each group name is joined to Min, Avg and Max in turn.
    // Column 3+3g+m gives "C-A Avg" at 3+6+1 = 10.
    const FilaRejilla h = CabecerasColumnas({"Date", "Function", "Duration"}, {"A-B", "B-C", "C-A", "N", "Total"}, "Min",
                                            "Avg", "Max");
    EXPECT_EQ(h[0], "Date");
    EXPECT_EQ(h[2], "Duration");
    EXPECT_EQ(h[3], "A-B Min");
    EXPECT_EQ(h[10], "C-A Avg");
    EXPECT_EQ(h[14], "N Max");
    EXPECT_EQ(h[17], "Total Max");
}

// A list of one-row records ('F') with records of other kinds at the given indices.
ListaRegistros Lista(int n, const std::map<int, char>& otros = {}) {
    // Records are spaced one minute apart, 1/1440 of a day.
    ListaRegistros l;
    for (int i = 0; i < n; ++i) {
        const auto it = otros.find(i);
        auto r = CreaRegistro(it == otros.end() ? 'F' : it->second);
        r->Tiempo = 45000 + i / 1440.0;
        l.push_back(std::move(r));
    }
    return l;
}

TEST(FilasRejilla, FillTakesOneScreenful) {
    ContextoFilas ctx;
    {
        // Profiles cost no rows: 10 records with 3 profiles fill 7 rows with V = 8.
        const ListaRegistros l = Lista(10, {{1, 'R'}, {4, 'R'}, {8, 'R'}});
        // leidos counts the records read: all 10, three of which give no row.
        const LlenadoRejilla ll = LlenaRejilla(l, 0, 8, ctx);
        EXPECT_EQ(ll.filas.size(), 7u);
        EXPECT_EQ(ll.leidos, 10);
    }
    {
        // Kinds without a row use up a visible row each.
        const ListaRegistros l = Lista(6, {{0, 'a'}, {1, 'l'}});
        // With 4 visible rows, the two rowless kinds use two of them, so only two rows are filled.
        EXPECT_EQ(LlenaRejilla(l, 0, 4, ctx).filas.size(), 2u);
        EXPECT_TRUE(LlenaRejilla(Lista(5, {{0, 'a'}, {1, 'l'}, {2, 'a'}, {3, 'a'}, {4, 'l'}}), 0, 8, ctx).filas.empty());
    }
    {
        // Fewer records than rows, a position past the end, and the rows of a later position.
        const ListaRegistros l = Lista(5);
        EXPECT_EQ(LlenaRejilla(l, 0, 20, ctx).filas.size(), 5u);
        // Position 9 lies past the five records, so nothing is filled.
        EXPECT_TRUE(LlenaRejilla(l, 9, 20, ctx).filas.empty());
        const LlenadoRejilla ll = LlenaRejilla(l, 3, 20, ctx);
        ASSERT_EQ(ll.filas.size(), 2u);
        // The first filled row belongs to record 3, so its time text is record 3's.
        EXPECT_EQ(ll.filas[0][0], TextoTiempoRejilla(l[3]->Tiempo, ctx.formatos));
    }
    {
        // Two-row records spill past the visible rows.
        ListaRegistros l;
        for (int i = 0; i < 3; ++i) {
            auto m = ConCanales<Medida>({0, 4}, 1, 2, 3);
            l.push_back(std::move(m));
        }
        // Each record adds both its rows even past the 3 visible, giving 6. The second row repeats
        // the record's time.
        const LlenadoRejilla ll = LlenaRejilla(l, 0, 3, ctx);
        EXPECT_EQ(ll.filas.size(), 6u);
        EXPECT_EQ(ll.filas[0][1], "Voltage");
        EXPECT_EQ(ll.filas[1][1], "Current");
        EXPECT_EQ(ll.filas[1][0], ll.filas[0][0]);
    }
}

// The last position: one fill from it shows every later row within V rows, one from the record
// before it does not.
TEST(FilasRejilla, LastPositionShowsTheLastRowsWithinTheVisibleRows) {
    // Replaces the first unaFilaDesde records with two-row measurements.
    const auto dosFilas = [](int n, int unaFilaDesde) {
        ListaRegistros l = Lista(n);
        for (int i = 0; i < unaFilaDesde; ++i) l[static_cast<std::size_t>(i)] = ConCanales<Medida>({0, 4}, 1, 2, 3);
        return l;
    };
    const struct {
        const char* nombre;
        ListaRegistros lista;
        int visibles;
        int ultima;
    } casos[] = {
        {"one-row records", Lista(10), 8, 2},
        {"fewer records than rows", Lista(5), 8, 0},
        {"an empty list", Lista(0), 8, 0},
        {"no whole row", Lista(3), 0, 3},
        {"profiles at the end cost nothing", Lista(10, {{8, 'R'}, {9, 'R'}}), 8, 0},
        {"kinds without a row cost one", Lista(10, {{5, 'a'}}), 8, 2},
        {"kinds without a row at the end cost nothing", Lista(10, {{9, 'a'}}), 8, 1},
        {"two-row records", dosFilas(10, 10), 8, 6},
        {"fewer two-row records than rows, more rows", dosFilas(6, 6), 8, 2},
        {"two-row records before one-row ones", dosFilas(10, 7), 8, 5},
        {"an odd row count", dosFilas(10, 10), 7, 7},
    };
    ContextoFilas ctx;
    for (const auto& c : casos) {
        // The expected position is the smallest one whose fill within V rows already reaches the
        // end. For ten two-row records and V = 8, position 6 leaves four records, 8 rows, while
        // position 5 would need 10. With V = 0, only the end itself fits.
        const int p = UltimaPosicionRejilla(c.lista, c.visibles, ctx);
        EXPECT_EQ(p, c.ultima) << c.nombre;
        const auto alcanzaElFinal = [&](int desde) {
            const std::size_t filas = LlenaRejilla(c.lista, desde, c.visibles, ctx).filas.size();
            // 1 << 20 visible rows stands for a fill with no limit, which shows every remaining
            // row.
            return filas == LlenaRejilla(c.lista, desde, 1 << 20, ctx).filas.size() &&
                   filas <= static_cast<std::size_t>(c.visibles);
        };
        EXPECT_TRUE(alcanzaElFinal(p)) << c.nombre;
        // Position 0 has no earlier record to check.
        if (p > 0) {
            EXPECT_FALSE(alcanzaElFinal(p - 1)) << c.nombre;
        }
    }
}

TEST(FilasRejilla, FillReadsOnlyTheScreenfulOfALongList) {
    // The profile and the 'B' record cost no rows, so 30 rows take 32 records read from index
    // 100000. The rest of the 200000 are never read.
    const ListaRegistros l = Lista(200000, {{100001, 'R'}, {100002, 'B'}});
    const LlenadoRejilla ll = LlenaRejilla(l, 100000, 30, ContextoFilas{});
    EXPECT_EQ(ll.filas.size(), 30u);
    EXPECT_EQ(ll.leidos, 32);
}

TEST(FilasRejilla, ContextTakesExponentsAndTransientCharts) {
    VistaRegistro v;
    Configuration cfg;
    cfg.Tipo = 'F';
    // Voltage panel exponents are copied by the same two indices.
    v.Paneles[kPanelTension].Exponente[1][5] = 3;
    // Row 0 of the power panel's exponents fills exponentesPotencia.
    v.Paneles[kPanelPotencia].Exponente[0][2] = 6;
    v.Paneles[kPanelFlicker].ConDatos[2] = true;
    v.Paneles[kPanelDistorsion].ConDatos[6] = true;
    v.Paneles[kPanelArmonicos].ConDatos[1] = true;  // not one of the four
    const ContextoFilas c = ContextoFilasDe(v, cfg);
    EXPECT_EQ(c.tipo, 'F');
    EXPECT_EQ(c.exponentesTension[1][5], 3);
    EXPECT_EQ(c.exponentesPotencia[2], 6);
    // The flicker flag on channel 2 and the distortion flag on channel 6 merge into one channel
    // set; the harmonics flag does not appear.
    EXPECT_EQ(c.transitorioConDatos, (FlagsCanal{false, false, true, false, false, false, true, false}));
}

}  // namespace
