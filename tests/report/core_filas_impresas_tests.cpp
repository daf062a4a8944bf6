// The printed spreadsheet rows by record kind, as "x:text" lists, at a column width of 100: the
// label stands at 250; measured values start at 550 with the Duration box and at 400 without;
// an event prints its duration at 400.

#include <gtest/gtest.h>

#include <functional>

#include "FilasImpresas.h"

using namespace lumetra;
using namespace lumetra::informe;

namespace {

// Every one of the five column-group boxes ticked, passed as `grupos` by the cases that leave the
// whole layout on.
constexpr std::array<bool, 5> kTodos{true, true, true, true, true};

// Each printed row becomes one string of "x:text" pairs joined by single spaces, so a whole row is
// compared at once. A row without texts still gives an entry (an empty string), so the expected
// lists also check how many rows there are.
std::vector<std::string> Texto(const std::vector<FilaImpresa>& filas) {
    std::vector<std::string> r;
    for (const FilaImpresa& fila : filas) {
        std::string s;
        // The position comes first, so "550:12.7 kV" reads as the text "12.7 kV" starting at x =
        // 550.
        for (const TextoImpreso& t : fila) s += (s.empty() ? "" : " ") + std::to_string(t.x) + ":" + t.texto;
        r.push_back(s);
    }
    return r;
}

// Makes a record of kind `clase` and fills it as type T. The reference dynamic_cast throws
// std::bad_cast when the letter makes a record of another type, so a wrong pairing fails the test
// instead of writing into the wrong object.
template <class T>
std::unique_ptr<BaseEvent> Registro(char clase, const std::function<void(T&)>& rellena) {
    std::unique_ptr<BaseEvent> r = CreaRegistro(clase);
    rellena(dynamic_cast<T&>(*r));
    return r;
}

// Channel c of a measured record with every value v.
void Pon(Medida& m, int c, float v) {
    m.Presente[static_cast<std::size_t>(c)] = true;
    m.Minimo[static_cast<std::size_t>(c)] = m.Medio[static_cast<std::size_t>(c)] = m.Maximo[static_cast<std::size_t>(c)] = v;
}

// Ticks channels of one chart panel as visible. Several cases rely on this to decide which
// channels take columns.
void Muestra(ContextoImpreso& ctx, int panel, std::initializer_list<int> canales) {
    for (int c : canales) ctx.vista.Paneles[static_cast<std::size_t>(panel)].Visible[static_cast<std::size_t>(c)] = true;
}

// Sets the event flag of each listed channel. The event rows print only for flagged channels, and
// the flags also set the column where a later channel lands.
void Eventos(ContextoImpreso& ctx, std::initializer_list<int> canales) {
    for (int c : canales) ctx.vista.EventosCanales[static_cast<std::size_t>(c)] = true;
}

// One row kind's setup and expectation: the record is built anew for each case, `prepara` adjusts
// a fresh context, and `duracion` and `grupos` are the Duration box and the five group boxes.
struct Caso {
    const char* nombre;
    std::function<std::unique_ptr<BaseEvent>()> registro;
    std::function<void(ContextoImpreso&)> prepara;
    bool duracion;
    std::array<bool, 5> grupos;
    std::vector<std::string> filas;
};

}  // namespace

TEST(FilasImpresas, EachKindPlacesItsTextsAsThePrintoutLaysThemOut) {
    // Durations are fractions of a day, so 2.25 s is 2.25 / 86400. The "No Measurements" case
    // prints it as "0m. 2s. 250ms.".
    const TDateTime dosSegundos = 2.25 / 86400;
    const Caso casos[] = {
        {"voltage row scaled by the panel's exponent; a current row although this record has none",
         [] {
             return Registro<Medida>('M', [](Medida& m) {
                 // Channel 2 starts at 1150 = 550 + 6 × 100: the absent channel 1 still keeps its
                 // three columns.
                 Pon(m, 0, 12700);
                 Pon(m, 2, 229.873f);
             });
         },
         [](ContextoImpreso& ctx) {
             // Exponent 3 on channel 0 divides 12700 by 1000 and adds the k prefix, giving "12.7
             // kV".
             ctx.vista.NumMedidaV = ctx.vista.NumMedidaA = 1;
             ctx.vista.Paneles[kPanelTension].Exponente[0][0] = 3;
         },
         true, kTodos,
         {"250:Voltage 550:12.7 kV 650:12.7 kV 750:12.7 kV 1150:229.873 V 1250:229.873 V 1350:229.873 V",
          "250:Current"}},
        {"no voltage row when the recording holds no voltage of the kind",
         [] { return Registro<Medida>('Q', [](Medida& m) { Pon(m, 4, 2); }); },
         [](ContextoImpreso& ctx) { ctx.vista.NumMedidaPeakA = 1; }, false, {true, false, false, false, false},
         {"250:Peak Current 400:2 A 500:2 A 600:2 A"}},
        {"half-cycle voltage 2 printed under the neutral box: four groups under three headings",
         [] {
             return Registro<Medida>('G', [](Medida& m) {
                 Pon(m, 1, 2);
                 Pon(m, 3, 4);
             });
         },
         [](ContextoImpreso& ctx) { ctx.vista.NumMedidaHalfCycleV = 1; }, false, {true, false, true, true, false},
         {"250:Half Cycle Voltage 700:2 V 800:2 V 900:2 V 1300:4 V 1400:4 V 1500:4 V"}},
        {"an RQM620's half-cycle current 2 moves on by six more columns",
         [] { return Registro<Medida>('G', [](Medida& m) { Pon(m, 5, 5); }); },
         [](ContextoImpreso& ctx) {
             ctx.tipo = '1';
             ctx.vista.NumMedidaHalfCycleA = 1;
         },
         true, kTodos, {"250:Half Cycle Current 1450:5 A 1550:5 A 1650:5 A"}},
        {"crest factors: unit-less, labelled with V and A",
         [] { return Registro<Medida>('J', [](Medida& m) { Pon(m, 0, 1.414f); }); },
         [](ContextoImpreso& ctx) { ctx.vista.NumMedidaCrestFactorV = 1; }, true, {true, false, false, false, false},
         {"250:V Crest Factor 550:1.414  650:1.414  750:1.414 "}},
        {"a THD channel the THD charts do not show takes no columns: later ones move left",
         [] {
             return Registro<Medida>('H', [](Medida& m) {
                 Pon(m, 0, 1);
                 Pon(m, 1, 2);
                 Pon(m, 2, 3);
             });
         },
         [](ContextoImpreso& ctx) {
             ctx.vista.NumDistorsionV = 1;
             // Channel 1 is hidden and takes no columns, so channel 2 follows channel 0 directly
             // at 850.
             Muestra(ctx, kPanelDistorsion, {0, 2});
         },
         true, kTodos, {"250:THD V 550:1% 650:1% 750:1% 850:3% 950:3% 1050:3%"}},
        {"an RQM620's voltage THD: the mean only",
         [] { return Registro<Medida>('H', [](Medida& m) { Pon(m, 0, 1.5f); }); },
         [](ContextoImpreso& ctx) {
             ctx.tipo = '1';
             ctx.vista.NumDistorsionV = 1;
             // For this kind the value goes only in the mean column, 650, the middle of the first
             // group (550 to 750).
             Muestra(ctx, kPanelDistorsion, {0});
         },
         true, kTodos, {"250:THD V 650:1.5%"}},
        {"power: with neutral and total ticked the total stands under the Total headings",
         [] {
             return Registro<Medida>('W', [](Medida& m) {
                 Pon(m, 0, 1500);
                 Pon(m, 3, 4500);
             });
         },
         [](ContextoImpreso& ctx) {
             // Exponent 3 on channels 0 and 3 gives 1500 → 1.5 kW and 4500 → 4.5 kW. The total
             // lands at 1150, two groups after the first.
             Muestra(ctx, kPanelPotencia, {0, 1, 2, 3});
             ctx.vista.Paneles[kPanelPotencia].Exponente[0] = {3, 0, 0, 3};
         },
         true, {true, false, false, true, true},
         {"250:Active Power 550:1.5 kW 650:1.5 kW 750:1.5 kW 1150:4.5 kW 1250:4.5 kW 1350:4.5 kW"}},
        {"power: with only the total ticked it follows the phases directly",
         [] { return Registro<Medida>('1', [](Medida& m) { Pon(m, 3, 0.98f); }); },
         [](ContextoImpreso& ctx) { Muestra(ctx, kPanelPotencia, {3}); }, true, {false, false, false, false, true},
         {"250:Power Factor 550:0.98 650:0.98 750:0.98"}},
        {"energy of an M640: the mean only",
         [] { return Registro<Medida>('w', [](Medida& m) { Pon(m, 0, 2); }); },
         [](ContextoImpreso& ctx) {
             // Same panel and value as the next case, but type 'F' prints the mean column (650)
             // and type '3' prints the maximum column (750).
             ctx.tipo = 'F';
             Muestra(ctx, kPanelEnergia, {0});
         },
         true, kTodos, {"250:Active Energy 650:2 Wh"}},
        {"energy of a Q58: the maximum only",
         [] { return Registro<Medida>('v', [](Medida& m) { Pon(m, 0, 2); }); },
         [](ContextoImpreso& ctx) {
             ctx.tipo = '3';
             Muestra(ctx, kPanelEnergia, {0});
         },
         true, kTodos, {"250:Reactive Energy 750:2 VARh"}},
        {"frequency of a Q58 also under the Total headings",
         [] {
             return Registro<Desequilibrio>('F', [](Desequilibrio& d) {
                 d.Presente[0] = true;
                 d.Minimo = d.Medio = d.Maximo = 50;
             });
         },
         [](ContextoImpreso& ctx) {
             ctx.tipo = '3';
             // Without the Duration box the columns start at 400, so the six frequency columns run
             // from 400 to 900 in steps of 100.
             Muestra(ctx, kPanelTension, {0, 4});
         },
         false, kTodos, {"250:Frequency 400:50 Hz 500:50 Hz 600:50 Hz 700:50 Hz 800:50 Hz 900:50 Hz"}},
        {"unbalance in the Total group's place although that box is not ticked",
         [] {
             return Registro<Desequilibrio>('U', [](Desequilibrio& d) {
                 d.Presente[0] = true;
                 d.Minimo = d.Medio = d.Maximo = 1.25f;
             });
         },
         [](ContextoImpreso& ctx) { Muestra(ctx, kPanelPotencia, {0}); }, true, {true, false, true, false, false},
         {"250:Unbalance Vn 1150:1.25% 1250:1.25% 1350:1.25%"}},
        {"flicker in the mean column; channel 4 under Total",
         [] {
             return Registro<Pst>('K', [](Pst& p) {
                 // Channel 0 goes in the first group's mean column, 650. Channel 4 goes in the
                 // second group's mean column, 950 (the group runs from 850 to 1050).
                 p.Presente[0] = p.Presente[4] = true;
                 p.Valor[0] = 0.5f;
                 p.Valor[4] = 0.8f;
             });
         },
         [](ContextoImpreso& ctx) { Muestra(ctx, kPanelFlicker, {0, 4}); }, true, kTodos,
         {"250:Pst 650:0.5 950:0.8"}},
        {"PF5 one column further right",
         [] {
             return Registro<Pst>('5', [](Pst& p) {
                 p.Presente[0] = true;
                 p.Valor[0] = 3;
             });
         },
         [](ContextoImpreso& ctx) { Muestra(ctx, kPanelFlicker, {0}); }, true, kTodos, {"250:PF5 750:3"}},
        {"mains signalling: a shown channel without a value keeps its columns, group 2 moves on",
         [] {
             return Registro<Medida>('O', [](Medida& m) {
                 Pon(m, 0, 1);
                 // Channel 1 is shown but has no value, so columns 850 to 1050 stay empty. Channel
                 // 3 then lands at 1450.
                 Pon(m, 3, 4);
             });
         },
         [](ContextoImpreso& ctx) { Muestra(ctx, kPanelMains, {0, 1, 3}); }, true, kTodos,
         {"250:M Signaling 1V3s 550:1  V 650:1  V 750:1  V 1450:4  V 1550:4  V 1650:4  V"}},
        {"K-factor W moves on after group 2 whatever it printed",
         [] {
             return Registro<Medida>('6', [](Medida& m) {
                 Pon(m, 0, 1);
                 Pon(m, 3, 2);
             });
         },
         [](ContextoImpreso& ctx) { Muestra(ctx, kPanelArmonicosW, {0, 3}); }, true, kTodos,
         {"250:K-Factor W 550:1  650:1  750:1  1150:2  1250:2  1350:2 "}},
        {"K-factor A shows the currents under the phase groups",
         [] { return Registro<Medida>('4', [](Medida& m) { Pon(m, 5, 1.2f); }); },
         [](ContextoImpreso& ctx) { Muestra(ctx, kPanelArmonicos, {5}); }, true, kTodos,
         {"250:K-Factor A 550:1.2  650:1.2  750:1.2 "}},
        {"power harmonics phase: a series of fewer than two values takes no columns",
         [] {
             return Registro<Espectro>('c', [](Espectro& e) {
                 e.Presente[0] = e.Presente[1] = true;
                 // A one-value series takes no columns, so channel 1 moves up into the first
                 // group. It prints its second value, 12.5, in the mean column.
                 e.Valores[0] = {1};
                 e.Valores[1] = {1, 12.5f};
             });
         },
         [](ContextoImpreso& ctx) { Muestra(ctx, kPanelArmonicosW, {0, 1}); }, true, kTodos,
         {"250:Power Harm Phase Angle 650:12.5"}},
        {"transient markers under the groups with data; a group without keeps its columns",
         [] { return CreaRegistro('T'); },
         [](ContextoImpreso& ctx) {
             // Groups with data print at the mean columns 650 and 1250. The empty middle group
             // keeps 850 to 1050 free between them.
             ctx.vista.Paneles[kPanelTension].ConDatos[0] = ctx.vista.Paneles[kPanelTension].ConDatos[2] = true;
         },
         true, kTodos, {"250:Transient 650:Transient 1250:Transient"}},
        {"a dip on channel 2 after two channels with events",
         [] {
             return Registro<Dip>('D', [](Dip& d) {
                 // Channels 0 and 1 both have events, so channel 2 starts at 550 + 2 × 300 = 1150.
                 // The duration takes the 400 slot.
                 d.Canal = 2;
                 d.Valor = 187.2f;
                 d.Duracion = 2.25 / 86400;
             });
         },
         [](ContextoImpreso& ctx) { Eventos(ctx, {0, 1, 2}); }, true, kTodos,
         {"250:Dip 400:0m. 2s. 250ms. 1150:187.2 V"}},
        {"a dip on channel 2 after one channel with events, without the Duration box",
         [] {
             return Registro<Dip>('D', [](Dip& d) {
                 // Channel 1 has no event flag and takes no columns, and there is no Duration box.
                 // Channel 2 therefore starts at 400 + 300 = 700.
                 d.Canal = 2;
                 d.Valor = 187.2f;
             });
         },
         [](ContextoImpreso& ctx) { Eventos(ctx, {0, 2}); }, false, kTodos, {"250:Dip 700:187.2 V"}},
        {"a swell of a current: the string table's label in the user's language, the value in the maximum column",
         [] {
             return Registro<Dip>('P', [](Dip& d) {
                 // Channel 5 is the only flagged channel, so it takes the first group. The swell's
                 // value goes in its maximum column, 750.
                 d.Canal = 5;
                 d.Valor = 12.5f;
             });
         },
         [](ContextoImpreso& ctx) {
             Eventos(ctx, {5});
             ctx.textos.HighCurrent = "Corriente alta";
         },
         true, kTodos, {"250:Corriente alta 400:0m. 0s. 0ms. 750:12.5 A"}},
        {"a dip of a current",
         [] {
             return Registro<Dip>('D', [](Dip& d) {
                 // A dip's value goes in the minimum column, 550. The label comes from the
                 // context's string table, not from the record.
                 d.Canal = 4;
                 d.Valor = 0.5f;
             });
         },
         [](ContextoImpreso& ctx) {
             Eventos(ctx, {4});
             ctx.textos.LowCurrent = "Corriente baja";
         },
         true, kTodos, {"250:Corriente baja 400:0m. 0s. 0ms. 550:0.5 A"}},
        {"a dip of a channel without the event flag prints nothing",
         [] { return Registro<Dip>('D', [](Dip& d) { d.Canal = 1; }); },
         [](ContextoImpreso& ctx) { Eventos(ctx, {0}); }, true, kTodos, {}},
        {"a dip of a channel a damaged file gave prints nothing",
         [] { return Registro<Dip>('D', [](Dip& d) { d.Canal = 9; }); },
         [](ContextoImpreso& ctx) { ctx.vista.EventosCanales.fill(true); }, true, kTodos, {}},
        {"an RQM620 interruption: six zeros",
         [] { return Registro<Interrupcion>('I', [](Interrupcion& i) { i.Duracion = 1.0 / 86400; }); },
         [](ContextoImpreso& ctx) {
             // Type '1' prints an interruption as six zeros from 550 to 1050, after its 1 s
             // duration at 400.
             ctx.tipo = '1';
             Eventos(ctx, {0});
         },
         true, kTodos, {"250:Interruption 400:0m. 1s. 0ms. 550:0 650:0 750:0 850:0 950:0 1050:0"}},
        {"no measurements: label and duration only",
         [=] { return Registro<Interrupcion>('j', [=](Interrupcion& i) { i.Duracion = dosSegundos; }); },
         [](ContextoImpreso&) {}, true, kTodos, {"250:No Measurements 400:0m. 2s. 250ms."}},
        {"rapid voltage changes have no printed row",
         [] { return CreaRegistro('S'); }, [](ContextoImpreso& ctx) { ctx.vista.EventosCanales.fill(true); }, true,
         kTodos, {}},
        {"spectra have no printed row", [] { return CreaRegistro('A'); }, [](ContextoImpreso&) {}, true, kTodos, {}},
    };
    // Each case gets a fresh context, so the settings of one case never reach the next. The case
    // name goes with each failure to tell the cases apart.
    for (const Caso& caso : casos) {
        ContextoImpreso ctx;
        caso.prepara(ctx);
        // A column width of 100 gives the positions that every expected row uses.
        const ColumnasImpresas col{100, caso.duracion, caso.grupos};
        const auto registro = caso.registro();
        // ASSERT stops the whole test here, because a null record cannot be dereferenced below.
        ASSERT_NE(registro, nullptr) << caso.nombre;
        EXPECT_EQ(Texto(FilasImpresasDe(*registro, ctx, col)), caso.filas) << caso.nombre;
    }
}

// DuracionImpresa takes days. At one hour or more it prints hours, minutes and seconds with a
// trailing space and no milliseconds: 3723.5 s gives "1h. 2m. 3s. ". Days are not split off: 25 h
// prints as "1h.". Below an hour it prints milliseconds: 0.9996 s rounds to 1000 ms, which carries
// into "1s. 0ms.".
TEST(FilasImpresas, DurationAndTimeTexts) {
    const struct {
        double segundos;
        const char* texto;
    } duraciones[] = {{3723.5, "1h. 2m. 3s. "},
                      {2.25, "0m. 2s. 250ms."},
                      {25 * 3600.0, "1h. 0m. 0s. "},
                      {0, "0m. 0s. 0ms."},
                      {0.9996, "0m. 1s. 0ms."}};
    for (const auto& d : duraciones) EXPECT_EQ(DuracionImpresa(d.segundos / 86400.0), d.texto) << d.segundos << " s";

    // EncodeDate and EncodeTime give values that are dereferenced and summed into one day-based
    // time, 14:07:09.250 on 5 March 2024.
    const TDateTime t = *EncodeDate(2024, 3, 5) + *EncodeTime(14, 7, 9, 250);
    FormatSettings formatos;
    formatos.dateTime.dateSeparator = '-';
    EXPECT_EQ(TiempoImpreso(t, formatos), "05-03-2024 14:07:09 250ms");
    // 9.250 s + 0.7496 s = 9.9996 s, which rounds up to 10 s and 0 ms.
    EXPECT_EQ(TiempoImpreso(t + 0.7496 / 86400, FormatSettings{}), "05/03/2024 14:07:10 0ms")
        << "a time just short of the next second prints that second";
}
