// The walk over a recording's records: counters, slots, exponents, channel sets, the records the
// walk changes, the sheets shown and the days of the day selectors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "RecordingView.h"
#include "fixtures/RandomCases.h"

using namespace lumetra;

namespace {

// Appends a record of type T at time t, and marks the given channels present when T has a Presente
// array. Returns the raw pointer so that the test can set fields after the list has taken
// ownership.
template <class T>
T* Add(ListaRegistros& lista, TDateTime t, std::initializer_list<int> canales = {}) {
    auto r = std::make_unique<T>();
    r->Tiempo = t;
    if constexpr (requires { r->Presente; }) {
        for (int c : canales) r->Presente[static_cast<std::size_t>(c)] = true;
    }
    T* p = r.get();
    lista.push_back(std::move(r));
    return p;
}

// A day number with no fraction, so kDia + f falls within a single day for any f in [0, 1).
constexpr TDateTime kDia = 46000.0;

// One record kind with its present channels, the counters expected to become 1 (v for channels
// 0-3, a for 4-7), and the panel whose slots should match the channels.
struct CasoCanales {
    char clase;
    std::vector<int> canales;
    std::int32_t ContadoresRegistros::*v;
    std::int32_t ContadoresRegistros::*a;  // null: one counter for any channel
    int panel;
};

using C = ContadoresRegistros;

TEST(RecordingViewTest, CountersAndSlotsKindByKind) {
    const CasoCanales casos[] = {
        {'M', {0}, &C::NumMedidaV, &C::NumMedidaA, kPanelTension},
        {'M', {4}, &C::NumMedidaV, &C::NumMedidaA, kPanelTension},
        {'M', {0, 4}, &C::NumMedidaV, &C::NumMedidaA, kPanelTension},
        {'Q', {1, 5}, &C::NumMedidaPeakV, &C::NumMedidaPeakA, kPanelTension},
        {'A', {2, 6}, &C::NumEspectroV, &C::NumEspectroA, kPanelArmonicos},
        {'H', {0, 4}, &C::NumDistorsionV, &C::NumDistorsionA, kPanelArmonicos},
        {'W', {0, 1, 2}, &C::NumPActiva, nullptr, kPanelPotencia},
        {'w', {3}, &C::NumEActiva, nullptr, kPanelEnergia},
        {'K', {0, 4}, &C::NumPst, nullptr, kPanelFlicker},
        {'h', {1}, &C::NumDistorsionW, nullptr, kPanelArmonicosW},
        {'O', {2}, &C::NumMains1V, nullptr, kPanelMains},
    };
    for (const CasoCanales& caso : casos) {
        ListaRegistros lista;
        std::unique_ptr<BaseEvent> r = CreaRegistro(caso.clase);
        FlagsCanal* presentes = nullptr;
        // Each kind stores its present channels in a Medida, Espectro or Pst base; the assertion
        // below catches any kind that has none of these.
        if (auto* m = dynamic_cast<Medida*>(r.get())) presentes = &m->Presente;
        if (auto* e = dynamic_cast<Espectro*>(r.get())) presentes = &e->Presente;
        if (auto* p = dynamic_cast<Pst*>(r.get())) presentes = &p->Presente;
        ASSERT_NE(presentes, nullptr) << caso.clase;
        for (int c : caso.canales) (*presentes)[static_cast<std::size_t>(c)] = true;
        lista.push_back(std::move(r));

        VistaRegistro vista;
        RecorreRegistros(lista, Configuration{}, vista);
        // A kind with two counters counts once on each side that has a present channel: 0-3 for v
        // and 4 and up for a.
        const bool v = std::any_of(caso.canales.begin(), caso.canales.end(), [](int c) { return c < 4; });
        const bool a = std::any_of(caso.canales.begin(), caso.canales.end(), [](int c) { return c >= 4; });
        if (caso.a == nullptr) {
            EXPECT_EQ(vista.*caso.v, 1) << caso.clase;
        } else {
            EXPECT_EQ(vista.*caso.v, v ? 1 : 0) << caso.clase;
            EXPECT_EQ(vista.*caso.a, a ? 1 : 0) << caso.clase;
        }
        for (int j = 0; j < kNumCanales; ++j) {
            const bool esperado = std::find(caso.canales.begin(), caso.canales.end(), j) != caso.canales.end();
            // The walk marks exactly the present channels of the panel as having data and as
            // visible, and no others.
            EXPECT_EQ(vista.Paneles[caso.panel].ConDatos[j], esperado) << caso.clase << " slot " << j;
            EXPECT_EQ(vista.Paneles[caso.panel].Visible[j], esperado) << caso.clase << " slot " << j;
        }
    }
}

TEST(RecordingViewTest, UnitExponentsRiseOneStepPerRecord) {
    ListaRegistros lista;
    // Two records of 1500 on channel 4 take the exponent to 3 (kilo), and two records of 2e6 take
    // it to 6.
    for (int i = 0; i < 2; ++i) Add<Medida>(lista, kDia + i, {4})->Maximo[4] = 1500.0f;
    for (int i = 0; i < 2; ++i) Add<PActiva>(lista, kDia + i, {0})->Maximo[0] = 2.0e6f;
    Add<MedidaPeak>(lista, kDia, {1})->Maximo[1] = 999.0f;
    // Mega is the largest prefix: a gigawatt stops there.
    for (int i = 0; i < 4; ++i) Add<PReactiva>(lista, kDia + i, {1})->Maximo[1] = 5.0e9f;
    VistaRegistro vista;
    RecorreRegistros(lista, Configuration{}, vista);
    EXPECT_EQ(vista.Paneles[kPanelTension].Exponente[0][4], 3);
    EXPECT_EQ(vista.Paneles[kPanelPotencia].Exponente[0][0], 6);
    // A single record of 999 leaves the exponent at 0.
    EXPECT_EQ(vista.Paneles[kPanelTension].Exponente[1][1], 0);
    // Four records of 5e9 still stop at 6.
    EXPECT_EQ(vista.Paneles[kPanelPotencia].Exponente[0][1], 6);
    // Channel 4 counts on the current side, so the two Medida records give NumMedidaA = 2.
    EXPECT_EQ(vista.NumMedidaA, 2);
}

TEST(RecordingViewTest, M640DeltaWiringDropsChannel7OfSpectra) {
    Configuration cfg;
    // Type 'F' with topology 4 is the case in which the walk clears channel 7 of the spectra;
    // topology 0 keeps it.
    cfg.Tipo = 'F';
    cfg.Topol = 4;
    ListaRegistros lista;
    Espectro* espectro = Add<Espectro>(lista, kDia, {0, 7});
    Medida* rms = Add<Medida>(lista, kDia, {7});
    VistaRegistro vista;
    RecorreRegistros(lista, cfg, vista);
    EXPECT_FALSE(espectro->Presente[7]);
    EXPECT_FALSE(vista.Paneles[kPanelArmonicos].ConDatos[7]);
    EXPECT_TRUE(rms->Presente[7]);  // only spectra and distortion records lose it
    // The only channel-4-to-7 channel of the spectrum was 7, so once it is cleared no current
    // spectrum is counted.
    EXPECT_EQ(vista.NumEspectroA, 0);

    cfg.Topol = 0;
    // The channel is set again by hand, because the first walk had already cleared it on the
    // record.
    espectro->Presente[7] = true;
    VistaRegistro otra;
    RecorreRegistros(lista, cfg, otra);
    EXPECT_TRUE(espectro->Presente[7]);
}

TEST(RecordingViewTest, RQM620DistortionComesFromTheFollowingSpectrum) {
    Configuration cfg;
    // With type '1', each distortion record takes its channels and values from the spectrum after
    // it.
    cfg.Tipo = '1';
    ListaRegistros lista;
    Distorsion* thd = Add<Distorsion>(lista, kDia, {5});
    Espectro* espectro = Add<Espectro>(lista, kDia, {1});
    espectro->Valores[1] = {100.0f, 230.0f, 3.0f, 4.0f};  // orders 0-3: only 2 and 3 count
    Distorsion* ultimo = Add<Distorsion>(lista, kDia, {0});  // nothing follows it
    VistaRegistro vista;
    const ResultadoRecorrido r = RecorreRegistros(lista, cfg, vista);
    EXPECT_TRUE(r.HayTHD);
    EXPECT_TRUE(thd->Presente[1]);
    EXPECT_FALSE(thd->Presente[5]);
    // The distortion's value is the root-sum-square of orders 2 and 3: √(3² + 4²) = 5. The channel
    // comes from the spectrum (1), and the record's own channel 5 is dropped.
    EXPECT_FLOAT_EQ(thd->Medio[1], 5.0f);
    EXPECT_FALSE(ultimo->Presente[0]);
    // Both distortion records are counted on the voltage side, including the one left with no
    // channel.
    EXPECT_EQ(vista.NumDistorsionV, 2);
    EXPECT_EQ(vista.NumDistorsionA, 0);
}

TEST(RecordingViewTest, EventsProfilesWaveformsAndIdentity) {
    // The indices are Medida 0, Dip 1, Pico 2, Transitorio 3, PerfilRMS 4, Waveform 5 and Info 6:
    // the events span 1-4.
    ListaRegistros lista;
    Add<Medida>(lista, kDia, {0});
    Add<Dip>(lista, kDia + 0.1)->Canal = 2;
    Add<Pico>(lista, kDia + 0.2)->Canal = 9;  // a channel outside 0-7 marks nothing
    Add<Transitorio>(lista, kDia + 0.3);
    auto* perfil = Add<PerfilRMS>(lista, kDia + 0.4);
    perfil->Canal[6] = true;
    Add<Waveform>(lista, kDia + 0.5)->PresenteOnda[3] = true;
    auto* info = Add<Info>(lista, kDia + 0.6);
    info->Version = 2920;
    // Nine bytes with a NUL after "M640": the identity's model stops at that NUL.
    std::copy_n("M640\0junk", 9, info->Modelo.begin());

    VistaRegistro vista;
    const ResultadoRecorrido r = RecorreRegistros(lista, Configuration{}, vista);
    EXPECT_EQ(vista.NumDip, 1);
    EXPECT_EQ(vista.NumPico, 1);
    EXPECT_EQ(vista.PrimerEvento, 1);
    EXPECT_EQ(vista.UltimoEvento, 4);
    EXPECT_EQ(vista.PrimerTransitorio, 3);
    EXPECT_EQ(vista.PrimerPerfil, 4);
    EXPECT_EQ(vista.UltimoPerfil, 4);
    EXPECT_TRUE(vista.DipsCanales[2]);
    EXPECT_TRUE(vista.EventosCanales[6]);
    EXPECT_TRUE(vista.Paneles[kPanelPerfiles].ConDatos[6]);
    EXPECT_TRUE(vista.FormaCanales[3]);
    // Only the dip's channel 2 and the profile's channel 6 are marked; the peak's channel 9 adds
    // nothing.
    EXPECT_EQ(std::count(vista.EventosCanales.begin(), vista.EventosCanales.end(), true), 2);
    ASSERT_TRUE(r.Identidad.Presente);
    EXPECT_EQ(r.Identidad.Version, 2920);
    EXPECT_EQ(r.Identidad.Modelo, "M640");
}

TEST(RecordingViewTest, SheetsShownByTheCounters) {
    ContadoresRegistros c;
    // With empty counters and a second argument of 0, only the summary and grid sheets show; with
    // 1 or 5 the grid is hidden.
    auto h = HojasVisibles(c, 0);
    EXPECT_TRUE(h[kHojaSumario]);
    EXPECT_TRUE(h[kHojaRejilla]);
    EXPECT_EQ(std::count(h.begin(), h.end(), true), 2);

    c.NumMedidaDCV = 5;  // DC alone shows no Voltage and Amps
    h = HojasVisibles(c, 5);
    EXPECT_FALSE(h[kHojaTension]);
    EXPECT_FALSE(h[kHojaEstadisticas]);

    // A half-cycle current count is enough to show the voltage and statistics sheets, a waveform
    // count shows the waveform sheet, and a power-factor (cosine phi) count shows the power sheet.
    c.NumMedidaHalfCycleA = 1;
    c.NumWaveform = 1;
    c.NumCosenoPhi = 1;
    h = HojasVisibles(c, 5);
    EXPECT_TRUE(h[kHojaTension]);
    EXPECT_TRUE(h[kHojaEstadisticas]);
    EXPECT_TRUE(h[kHojaWaveform]);
    EXPECT_FALSE(h[kHojaRejilla]);
    EXPECT_TRUE(h[kHojaPotencia]);
    EXPECT_FALSE(h[kHojaDistorsion]);

    EXPECT_FALSE(HojasVisibles(ContadoresRegistros{}, 1)[kHojaRejilla]);
}

TEST(RecordingViewTest, DaysAreListedOncePerRun) {
    ListaRegistros lista;
    Add<Medida>(lista, kDia + 0.25);
    Add<Medida>(lista, kDia + 0.75);
    Add<Medida>(lista, kDia + 1.5);
    Add<Medida>(lista, kDia + 0.9);
    const std::vector<TDateTime> dias = DiasDeRegistros(lista);
    // Each run of records on one day is listed once, by its first record's time, so the return to
    // the first day at 0.9 is listed again.
    EXPECT_EQ(dias, (std::vector<TDateTime>{kDia + 0.25, kDia + 1.5, kDia + 0.9}));
    // IndiceDia finds the first entry on the same day as the time given, or -1 when no entry
    // matches.
    EXPECT_EQ(IndiceDia(dias, kDia + 1.2), 1);
    EXPECT_EQ(IndiceDia(dias, kDia), 0);
    EXPECT_EQ(IndiceDia(dias, kDia + 3), -1);
    EXPECT_TRUE(DiasDeRegistros(ListaRegistros{}).empty());
}

// A list in time order has its days found by search; they must be the days the walk over every
// record finds, on any spacing of records: days of one record, runs of equal times, records on
// and just beside midnight, days with nothing, times before the epoch.
ListaRegistros ListaDeTiempos(const std::vector<TDateTime>& tiempos) {
    ListaRegistros lista;
    for (TDateTime t : tiempos) Add<Medida>(lista, t);
    return lista;
}

TEST(RecordingViewTest, DaysOfAListInTimeOrderAreTheDaysOfTheWalk) {
    const std::pair<std::string, std::vector<TDateTime>> casos[] = {
        {"empty", {}},
        {"one record", {kDia + 0.5}},
        {"one day", {kDia, kDia + 0.1, kDia + 0.9}},
        {"equal times across a day", {kDia + 0.2, kDia + 0.2, kDia + 1, kDia + 1, kDia + 1}},
        {"midnight and just before", {kDia + 1 - 1e-9, kDia + 1, kDia + 2 - 1e-9, kDia + 2}},
        {"empty days between", {kDia, kDia + 5.5, kDia + 40.25}},
        {"one record a day", {kDia, kDia + 1, kDia + 2, kDia + 3}},
        {"before the epoch", {-2.5, -1.5, -0.5, 0.5, 1.5}},
    };
    for (const auto& [nombre, tiempos] : casos) {
        const ListaRegistros lista = ListaDeTiempos(tiempos);
        // The second argument chooses the search used for lists in time order; with false the walk
        // visits every record.
        EXPECT_EQ(DiasDeRegistros(lista, true), DiasDeRegistros(lista, false)) << nombre;
    }
    EXPECT_EQ(DiasDeRegistros(ListaDeTiempos({kDia + 0.5, kDia + 0.7, kDia + 1.2}), true),
              (std::vector<TDateTime>{kDia + 0.5, kDia + 1.2}));
}

// The walk finds whether the list is in time order: every time a number, none earlier than the
// one before it.
bool EnOrden(const std::vector<TDateTime>& tiempos) {
    return std::none_of(tiempos.begin(), tiempos.end(), [](TDateTime t) { return std::isnan(t); }) &&
           std::is_sorted(tiempos.begin(), tiempos.end());
}

bool OrdenadaSegunElRecorrido(const std::vector<TDateTime>& tiempos) {
    ListaRegistros lista = ListaDeTiempos(tiempos);
    VistaRegistro vista;
    return RecorreRegistros(lista, Configuration{}, vista).Ordenada;
}

TEST(RecordingViewTest, TheWalkFindsWhetherTheListIsInTimeOrder) {
    // NaN breaks the order wherever it appears, even as the only element, as EnOrden defines it.
    const double nan = std::nan("");
    const std::pair<std::string, std::vector<TDateTime>> casos[] = {
        {"empty", {}},
        {"one record", {kDia}},
        {"equal times", {kDia, kDia, kDia}},
        {"rising", {kDia, kDia + 0.1, kDia + 3}},
        {"last one earlier", {kDia, kDia + 0.1, kDia + 0.05}},
        {"first one later", {kDia + 1, kDia, kDia + 0.5}},
        {"a time not a number", {kDia, nan, kDia + 1}},
        {"only not a number", {nan}},
    };
    for (const auto& [nombre, tiempos] : casos) EXPECT_EQ(OrdenadaSegunElRecorrido(tiempos), EnOrden(tiempos)) << nombre;
    EXPECT_TRUE(OrdenadaSegunElRecorrido({kDia, kDia + 1}));
    EXPECT_FALSE(OrdenadaSegunElRecorrido({kDia + 1, kDia}));

    // A fixed seed, so a failing case number can be replayed.
    std::mt19937 azar(63);
    const int generados = test::RandomCases(300);
    for (int caso = 0; caso < generados; ++caso) {
        std::vector<TDateTime> tiempos;
        TDateTime t = kDia;
        // A d below cambios breaks the order, so with cambios 0 the list always rises.
        const int cambios = std::uniform_int_distribution<int>(0, 3)(azar);  // how rarely the order breaks
        for (int i = std::uniform_int_distribution<int>(0, 60)(azar); i > 0; --i) {
            const int d = std::uniform_int_distribution<int>(0, 40)(azar);
            if (d < cambios) {
                // d of 0 adds NaN, and any other d adds a time below t; t itself stays the same,
                // so the next rising time is again later than the last good one.
                tiempos.push_back(d == 0 ? nan : t - 0.01 * d);
            } else {
                // One in three rising steps repeats the time, which tests equal neighbours.
                t += d % 3 == 0 ? 0.0 : 0.01 * d;
                tiempos.push_back(t);
            }
        }
        ASSERT_EQ(OrdenadaSegunElRecorrido(tiempos), EnOrden(tiempos)) << "case " << caso;
    }
}

TEST(RecordingViewTest, GeneratedListsInTimeOrderKeepTheDaysOfTheWalk) {
    std::mt19937 azar(63);
    const int casos = test::RandomCases(300);
    for (int caso = 0; caso < casos; ++caso) {
        std::vector<TDateTime> tiempos;
        // One case in four starts at -46 days, before the epoch.
        TDateTime t = kDia * (std::uniform_int_distribution<int>(0, 3)(azar) == 0 ? -0.001 : 1.0);
        const int registros = std::uniform_int_distribution<int>(0, 400)(azar);
        // The rate is 0.5 to 200 per day, so the mean step goes from 2 days down to about 7
        // minutes.
        std::exponential_distribution<double> paso(std::uniform_real_distribution<double>(0.5, 200.0)(azar));
        for (int i = 0; i < registros; ++i) {
            switch (std::uniform_int_distribution<int>(0, 5)(azar)) {
                case 0: break;                        // the same time again
                case 1: t = std::ceil(t); break;      // on midnight
                // std::max keeps t from going back when it is already within 1e-9 of midnight, so
                // the list stays in time order.
                case 2: t = std::max(t, std::ceil(t) - 1e-9); break;  // just before it
                default: t += paso(azar);
            }
            tiempos.push_back(t);
        }
        const ListaRegistros lista = ListaDeTiempos(tiempos);
        ASSERT_EQ(DiasDeRegistros(lista, true), DiasDeRegistros(lista, false)) << "case " << caso;
    }
}

}  // namespace

namespace {

TEST(RecordingViewTest, ChannelButtonNamesByNamingAndWiring) {
    struct Caso {
        char nomFa;
        int topol;
        NombresCanales esperado;
    } casos[] = {
        {'E', 0, NombresCanales::SinCambio}, {'E', 4, NombresCanales::EuroDelta}, {'E', 6, NombresCanales::EuroDelta},
        {'U', 0, NombresCanales::US},        {'U', 1, NombresCanales::USDelta},   {'U', 2, NombresCanales::US},
    };
    for (const Caso& caso : casos) {
        Configuration cfg;
        cfg.NomFa = caso.nomFa;
        cfg.Topol = caso.topol;
        EXPECT_EQ(NombresBotonesCanal(cfg), caso.esperado) << caso.nomFa << caso.topol;
    }
}

TEST(RecordingViewTest, EnergyEditsAndPowerFactorBoxes) {
    // 10/1440 of a day is 10 minutes and 0 seconds, and 0.5/86400 is 0 minutes and 0.5 seconds.
    const EdicionesEnergia diez = EdicionesAgregacionEnergia(10.0 / 1440);
    EXPECT_EQ(diez.minutos, 10);
    EXPECT_EQ(diez.segundos, "0");
    const EdicionesEnergia medio = EdicionesAgregacionEnergia(0.5 / 86400);
    EXPECT_EQ(medio.minutos, 0);
    EXPECT_EQ(medio.segundos, "0.5");
    EXPECT_EQ(EdicionesAgregacionEnergia(0.5 / 86400, ",").segundos, "0,5") << "the user's decimal separator";
    EXPECT_EQ(EdicionesAgregacionEnergia(1.0 / 24).minutos, 0);  // the hours are dropped

    ContadoresRegistros c;
    // With active power present and one displacement power-factor record, the first and third
    // boxes are marked and the second is not.
    c.NumSPower = 3;  // apparent power alone does not touch the factor boxes
    EXPECT_EQ(CajasFactorSinDatos(c), (std::array<bool, 3>{false, false, false}));
    c.NumPActiva = 3;
    c.NumDFactorPotencia = 1;
    EXPECT_EQ(CajasFactorSinDatos(c), (std::array<bool, 3>{true, false, true}));
}

}  // namespace
