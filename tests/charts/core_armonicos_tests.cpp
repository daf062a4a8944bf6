// The harmonics pages' rules without widgets: which boxes a recording allows and which one is
// ticked by default, the order colours, and the histogram's entries over a span.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ReglasArmonicos.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

// The boxes as the form leaves them: histogram, THD and orders 3, 5, 7 checked, all enabled.
CajasArmonicos CajasDelFormulario() {
    CajasArmonicos c;
    c.Histograma.marcada = true;
    c.Distorsion.marcada = true;
    for (int h : {3, 5, 7}) c.Ordenes[h].marcada = true;
    return c;
}

// Each case starts from the form's boxes and applies the rules with the case's record counters and
// analyser type. It then checks the returned view and the checked and enabled flags of five boxes.
// Each expected Caja is written as {checked, enabled}, which matches the case comments above.
TEST(ReglasArmonicos, BoxStatesFollowTheRecording) {
    struct Caso {
        const char* nombre;
        ContadoresRegistros c;
        char tipo;
        bool fase;  // the phase-angle view is checked
        Caja distorsion, kFactor, orden0, orden3, inter;
    };
    // No voltage spectra and no THD records, only interharmonic spectra and K-factor counters, so
    // the THD box is expected to be cleared and disabled.
    ContadoresRegistros soloInterK;
    soloInterK.NumInterEspectro = 4;
    soloInterK.NumKFactorA = 4;
    // Only voltage spectra, read with analyser type '1'; the expected THD box stays checked and
    // enabled although NumDistorsionV is zero.
    ContadoresRegistros rqm620;
    rqm620.NumEspectroV = 4;
    ContadoresRegistros conFases;
    // The chained assignment sets all four counters to 4, so this recording has spectra, THD,
    // K-factor and the records counted by NumEspectroFV.
    conFases.NumEspectroV = conFases.NumDistorsionV = conFases.NumKFactorA = conFases.NumEspectroFV = 4;
    ContadoresRegistros soloTHD;
    soloTHD.NumDistorsionA = 3;
    const Caso casos[] = {
        // Only interharmonics and K-factor: the interharmonics box is ticked, THD goes, orders stay.
        {"inter and K-factor only", soloInterK, 'F', false, {false, false}, {false, true}, {false, true},
         {true, true}, {true, true}},
        // RQM620: orders 0 and 1 go; THD stays enabled without THD records.
        {"RQM620", rqm620, '1', false, {true, true}, {false, false}, {false, false}, {true, true}, {false, false}},
        // Phase angle view with angle records: THD and K-factor cleared and disabled.
        {"phase view", conFases, 'F', true, {false, false}, {false, false}, {false, true}, {true, true},
         {false, false}},
        // Histogram again on the same recording: THD and K-factor enabled again.
        {"histogram after phase", conFases, 'F', false, {true, true}, {false, true}, {false, true}, {true, true},
         {false, false}},
        // No spectra at all: every order box cleared and disabled.
        {"THD only", soloTHD, 'F', false, {true, true}, {false, false}, {false, false}, {false, false},
         {false, false}},
    };
    // Fresh boxes for every case, because AplicaReglasArmonicos changes the boxes it is given, and
    // the checks read them back afterwards.
    for (const Caso& k : casos) {
        CajasArmonicos cajas = CajasDelFormulario();
        // The phase view is chosen by moving the tick from the histogram box to the phase box
        // before the rules run.
        if (k.fase) {
            cajas.Histograma.marcada = false;
            cajas.Fase.marcada = true;
        }
        const VistaArmonicos vista = AplicaReglasArmonicos(cajas, k.c, k.tipo);
        // The returned view must follow whichever view box was ticked on entry.
        EXPECT_EQ(vista, k.fase ? VistaArmonicos::Fase : VistaArmonicos::Histograma) << k.nombre;
        // Reports the case and the box by name, so a failing row shows which pair differs.
        const auto igual = [&](const Caja& real, const Caja& esperada, const char* caja) {
            EXPECT_EQ(real.marcada, esperada.marcada) << k.nombre << ": " << caja << " checked";
            EXPECT_EQ(real.habilitada, esperada.habilitada) << k.nombre << ": " << caja << " enabled";
        };
        igual(cajas.Distorsion, k.distorsion, "THD");
        igual(cajas.KFactor, k.kFactor, "K-factor");
        igual(cajas.Ordenes[0], k.orden0, "order 0");
        igual(cajas.Ordenes[3], k.orden3, "order 3");
        igual(cajas.InterArmonicos, k.inter, "interharmonics");
    }
}

// Power page with only K-factor power records: THD is cleared and disabled, and the orders and
// Rest are disabled because there are no power spectra, while K-factor stays enabled.
TEST(ReglasArmonicos, PowerPageBoxes) {
    ContadoresRegistros c;
    c.NumKFactorW = 2;
    CajasArmonicos cajas = CajasDelFormulario();
    AplicaReglasArmonicosW(cajas, c);
    EXPECT_FALSE(cajas.Distorsion.marcada);
    EXPECT_FALSE(cajas.Distorsion.habilitada);
    EXPECT_FALSE(cajas.Ordenes[3].habilitada) << "no power spectra: orders go";
    EXPECT_FALSE(cajas.Resto.habilitada);
    EXPECT_TRUE(cajas.KFactor.habilitada);
}

// Traced through the cases, AplicaMarcaPorDefecto ticks order 3 when orders are enabled and THD is
// not ticked. Otherwise it ticks THD when THD is already ticked or THD records exist, otherwise
// K-factor when present, and otherwise nothing.
TEST(ReglasArmonicos, DefaultTick) {
    struct Caso {
        const char* nombre;
        bool ordenesHabilitadas;
        bool distorsionMarcada;
        bool hayDistorsion, hayKFactor;
        bool orden3, distorsion, kFactor;  // ticked afterwards
    };
    const Caso casos[] = {
        {"orders enabled, nothing ticked", true, false, true, true, true, false, false},
        {"orders enabled, THD ticked", true, true, true, true, false, true, false},
        {"no order enabled, THD records", false, false, true, true, false, true, false},
        {"no order enabled, K-factor only", false, false, false, true, false, false, true},
        {"nothing at all", false, false, false, false, false, false, false},
    };
    for (const Caso& k : casos) {
        // The boxes start unticked here, so only the case's THD flag and order availability decide
        // the outcome.
        CajasArmonicos cajas;
        for (Caja& o : cajas.Ordenes) o.habilitada = k.ordenesHabilitadas;
        cajas.Resto.habilitada = k.ordenesHabilitadas;
        cajas.Distorsion.marcada = k.distorsionMarcada;
        // A table of 51 entries covers orders 0 to 50. It is read before the rule, so it records
        // the ticks as they stood then.
        const TablaOrdenes tabla = LeeTablaOrdenes(cajas, 51);
        AplicaMarcaPorDefecto(cajas, tabla, k.hayDistorsion, k.hayKFactor);
        EXPECT_EQ(cajas.Ordenes[3].marcada, k.orden3) << k.nombre;
        EXPECT_EQ(cajas.Distorsion.marcada, k.distorsion) << k.nombre;
        EXPECT_EQ(cajas.KFactor.marcada, k.kFactor) << k.nombre;
        // AplicaMarcaPorDefecto changes only the boxes, not the table read earlier, even when it
        // ticks order 3.
        EXPECT_FALSE(tabla.marcada[3]) << k.nombre << ": the table keeps the state read before the rule";
    }
}

// Only order 1 and Rest are ticked, so any other ticked entry in these tables must come from Rest.
TEST(ReglasArmonicos, TickTables) {
    CajasArmonicos cajas;
    cajas.Ordenes[1].marcada = true;
    cajas.Resto.marcada = true;
    // Analyser type '3' gives 41 orders (0 to 40), so entry 40 is the last one and is ticked
    // through Rest.
    const TablaOrdenes q58 = LeeTablaOrdenes(cajas, NumeroOrdenes('3'));
    EXPECT_EQ(q58.n, 41);
    EXPECT_TRUE(q58.marcada[40]);
    EXPECT_FALSE(q58.marcada[41]) << "a Q58 table ends at order 40";
    // The phase table is shifted by one: entry i holds order i + 1, so order 1 ticked gives entry
    // 0 and order 2 unticked gives entry 1.
    const TablaOrdenes fases = LeeTablaFases(cajas);
    EXPECT_TRUE(fases.marcada[0]) << "entry 0 is order 1";
    EXPECT_FALSE(fases.marcada[1]);
    EXPECT_TRUE(fases.marcada[49]) << "entry 49 is order 50, from Rest";
}

// Spot checks of the order colour table: orders 0 and 15 are black, 3 and 16 are blue, and 50 is
// aquamarine. Order 3 is drawn 2 wide and order 4 is drawn 1 wide. The phase colour of order 2
// changes with the flag, from yellow to green.
TEST(ReglasArmonicos, OrderColoursAndWidths) {
    EXPECT_EQ(ColorOrdenArmonico(0), kNegro);
    EXPECT_EQ(ColorOrdenArmonico(1), kAmarillo);
    EXPECT_EQ(ColorOrdenArmonico(3), kAzul);
    EXPECT_EQ(ColorOrdenArmonico(5), kRojo);
    EXPECT_EQ(ColorOrdenArmonico(7), kVerde);
    EXPECT_EQ(ColorOrdenArmonico(15), kNegro);
    EXPECT_EQ(ColorOrdenArmonico(16), kAzul);
    EXPECT_EQ(ColorOrdenArmonico(50), kAguamarina);
    EXPECT_EQ(AnchoOrdenArmonico(3), 2);
    EXPECT_EQ(AnchoOrdenArmonico(4), 1);
    EXPECT_EQ(ColorOrdenFase(2, false), kAmarillo);
    EXPECT_EQ(ColorOrdenFase(2, true), kVerde);
    EXPECT_EQ(ColorOrdenFase(7, true), kAmarillo);
    EXPECT_EQ(ColorOrdenFase(3, false), kAzul);
    EXPECT_EQ(AnchoOrdenFase(2), 2);
    EXPECT_EQ(AnchoOrdenFase(3), 1);
}

// ---- histogram -----------------------------------------------------------------------------------

constexpr TDateTime kDia = 46000.0;
// TDateTime counts days, so one minute is 1/1440 of a day, and kDia + kMinuto lies one minute
// after kDia.
constexpr TDateTime kMinuto = 1.0 / 1440;

// Builds a record list by hand for the histogram tests; each Agrega call appends one record at the
// given time.
struct Grabacion {
    ListaRegistros registros;

    template <class T>
    T& Agrega(TDateTime t) {
        // Returns the new record so that callers can fill its fields in place.
        return AgregaRegistro<T>(registros, t);
    }
    // Fills channel 0 with n values base, base + 1, and so on, so order h holds base + h. With
    // base 1, order 3 holds 4.
    Espectro& AgregaEspectro(TDateTime t, int n, float base) {
        auto& e = Agrega<Espectro>(t);
        e.Presente[0] = true;
        for (int h = 0; h < n; ++h) e.Valores[0].push_back(base + static_cast<float>(h));
        return e;
    }
    // A THD record with only channel 0 present, whose mean is v.
    void Thd(TDateTime t, float v) {
        auto& m = Agrega<Distorsion>(t);
        m.Presente[0] = true;
        m.Medio[0] = v;
    }
    // The second member marks the list as ordered by time, as the statistics tests use it.
    ListaTemporal Lista() const { return {registros, true}; }
};

// THD plus orders 3, 5 and 7, matching the boxes the form leaves ticked.
OpcionesHistograma Opciones357() {
    OpcionesHistograma o;
    o.distorsion = true;
    for (int h : {3, 5, 7}) o.ordenes[h] = true;
    return o;
}

// Two spectra with base 1 and base 3 give order 3 the values 4 and 6, and the THD records give 4
// and 6. THD sits at x 1, and each order sits at x = order + 2, so orders 3, 5 and 7 sit at 5, 7
// and 9.
TEST(Histograma, BarsAtTheirPlaces) {
    Grabacion g;
    g.AgregaEspectro(kDia, 51, 1.0f);
    g.Thd(kDia, 4.0f);
    g.AgregaEspectro(kDia + kMinuto, 51, 3.0f);
    g.Thd(kDia + kMinuto, 6.0f);
    // The span ends two minutes after kDia, so it takes both records at kDia and kDia + kMinuto.
    const auto e = CalculaHistograma(g.Lista(), kDia, kDia + 2 * kMinuto, Opciones357());
    ASSERT_EQ(e.size(), 4u);
    const double xs[] = {1, 5, 7, 9};
    const char* etiquetas[] = {"THD", "3", "5", "7"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(e[i].x, xs[i]) << etiquetas[i];
        EXPECT_EQ(e[i].etiqueta, etiquetas[i]);
    }
    EXPECT_DOUBLE_EQ(e[0].media, 5.0);
    EXPECT_DOUBLE_EQ(e[0].minimo, 4.0);
    EXPECT_DOUBLE_EQ(e[0].maximo, 6.0);
    EXPECT_DOUBLE_EQ(e[1].media, 5.0) << "order 3: (4 + 6) / 2";
    EXPECT_DOUBLE_EQ(e[1].minimo, 4.0);
    EXPECT_DOUBLE_EQ(e[1].maximo, 6.0);
}

// The second spectrum (base 100) lies exactly at the span's end. Order 3 must therefore keep only
// the first spectrum's value 1 + 3 = 4.
TEST(Histograma, SpanIsHalfOpen) {
    Grabacion g;
    g.AgregaEspectro(kDia, 51, 1.0f);
    g.AgregaEspectro(kDia + kMinuto, 51, 100.0f);
    OpcionesHistograma o;
    o.ordenes[3] = true;
    const auto e = CalculaHistograma(g.Lista(), kDia, kDia + kMinuto, o);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_DOUBLE_EQ(e[0].maximo, 4.0) << "the record at the span's end is not counted";
}

// A 41-value spectrum holds orders 0 to 40, so Rest gives 29 entries from 40 down to 12, followed
// by the fixed order 3 entry. Order 40 sits at x 42 and order 12 at x 14, both order + 2.
TEST(Histograma, RestFromTheHighestOrderDown) {
    Grabacion g;
    g.AgregaEspectro(kDia, 41, 0.0f);
    OpcionesHistograma o;
    o.resto = true;
    o.ordenes[3] = true;
    const auto e = CalculaHistograma(g.Lista(), kDia, kDia + kMinuto, o);
    ASSERT_EQ(e.size(), 29u + 1u);
    EXPECT_EQ(e.front().x, 42) << "order 40";
    EXPECT_EQ(e.front().etiqueta, "40");
    EXPECT_EQ(e[28].x, 14) << "order 12";
    EXPECT_EQ(e.back().x, 5) << "then the fixed entries";
}

// Every ticked entry keeps its slot and label, so that the charts of a stack share one row of
// labels; an entry without values in the span is an empty slot.
TEST(Histograma, EntriesWithoutValuesKeepAnEmptySlot) {
    // Channel 0 has orders 0 to 3 only, and channel 1 has orders 0 to 13, so with pila[1] set Rest
    // runs from 13 down to 12. Only order 3 has a value on channel 0; 13, 12, K-factor, THD, 5 and
    // 7 stay as empty slots.
    Grabacion g;
    // Orders 0-3 only; another chart of the stack reaches order 13.
    g.AgregaEspectro(kDia, 4, 1.0f).Valores[1].assign(14, 1.0f);
    OpcionesHistograma o = Opciones357();
    o.kFactor = true;
    o.resto = true;
    o.pila[1] = true;
    const auto e = CalculaHistograma(g.Lista(), kDia, kDia + kMinuto, o);
    const std::vector<std::string> etiquetas = {"13", "12", "K-Factor A", "THD", "3", "5", "7"};
    ASSERT_EQ(e.size(), etiquetas.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].etiqueta, etiquetas[i]);
        // NaN in the mean and in the maximum marks an empty slot.
        EXPECT_EQ(std::isnan(e[i].media), etiquetas[i] != "3") << etiquetas[i];
        EXPECT_EQ(std::isnan(e[i].maximo), etiquetas[i] != "3") << etiquetas[i];
    }
}

// "Rest" runs from the longest of the last spectra of the stack's charts down to order 12: short
// spectra get no slots beyond their orders, and every chart of one stack gets the same slots.
TEST(Histograma, RestRunsFromTheLongestSpectrumOfTheStack) {
    // The last spectrum has L1 with 16 values, L2 with 20 and L3 with 18, while the earlier
    // spectrum had L3 with 51. In each case Rest starts one below the longest last spectrum among
    // the stacked channels: 15 for L1 alone, 19 with L2, and 17 for L3.
    Grabacion g;
    g.AgregaEspectro(kDia, 16, 1.0f).Valores[2].assign(51, 1.0f);  // L3 longer at first ...
    Espectro& ultimo = g.AgregaEspectro(kDia + kMinuto, 16, 1.0f);
    ultimo.Valores[1].assign(20, 1.0f);
    ultimo.Valores[2].assign(18, 1.0f);  // ... than in the last spectrum
    struct Caso {
        const char* nombre;
        int canal;
        FlagsCanal pila;
        std::vector<std::string> etiquetas;
        int vacias;  // "Rest" slots without values, from the highest order down
    };
    const Caso casos[] = {
        {"L1 alone", 0, {true}, {"15", "14", "13", "12", "3"}, 0},
        {"L1 in a stack with L2", 0, {true, true}, {"19", "18", "17", "16", "15", "14", "13", "12", "3"}, 4},
        {"L2 in the same stack", 1, {true, true}, {"19", "18", "17", "16", "15", "14", "13", "12", "3"}, 0},
        {"L3 after its long spectrum", 2, {false, false, true}, {"17", "16", "15", "14", "13", "12", "3"}, 0},
    };
    for (const Caso& c : casos) {
        OpcionesHistograma o;
        o.canal = c.canal;
        o.resto = true;
        o.ordenes[3] = true;
        o.pila = c.pila;
        // The span covers both spectra, so L3's earlier 51-value spectrum is inside it yet does
        // not set the top of Rest.
        const auto e = CalculaHistograma(g.Lista(), kDia, kDia + 2 * kMinuto, o);
        std::vector<std::string> etiquetas;
        for (const auto& entrada : e) etiquetas.push_back(entrada.etiqueta);
        EXPECT_EQ(etiquetas, c.etiquetas) << c.nombre;
        for (std::size_t i = 0; i < e.size(); ++i) {
            // Empty slots come first: L1 stacked with L2 has no values for orders 19 to 16, which
            // are the four leading entries.
            EXPECT_EQ(std::isnan(e[i].media), static_cast<int>(i) < c.vacias) << c.nombre << " " << e[i].etiqueta;
        }
    }
}

// A power spectrum of -25000 on every order must reach order 3's minimum and maximum, since values
// beyond ten thousand in magnitude are counted.
TEST(Histograma, ValuesBeyondTenThousandCount) {
    Grabacion g;
    auto& w = g.Agrega<EspectroW>(kDia);
    w.Valores[0].assign(51, -25000.0f);
    OpcionesHistograma o;
    o.potencia = true;
    o.ordenes[3] = true;
    const auto e = CalculaHistograma(g.Lista(), kDia, kDia + kMinuto, o);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_DOUBLE_EQ(e[0].maximo, -25000.0);
    EXPECT_DOUBLE_EQ(e[0].minimo, -25000.0);
}

TEST(Histograma, RQM620ThdFromTheSpectra) {
    Grabacion g;
    auto& s = g.Agrega<Espectro>(kDia);
    s.Valores[0] = {0, 100, 3, 4};  // THD = sqrt(9 + 16) = 5
    OpcionesHistograma o;
    o.distorsion = true;
    // With this flag THD comes from the spectrum's orders instead of from THD records; this
    // recording has none.
    o.distorsionDeEspectro = true;
    const auto e = CalculaHistograma(g.Lista(), kDia, kDia + kMinuto, o);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_DOUBLE_EQ(e[0].media, 5.0);
}

}  // namespace
