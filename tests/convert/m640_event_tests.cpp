// The event logs of the M640 image: the per-phase state machine, RMS profiles from the curve
// points, event values and times.

#include "M640Conversion.h"
#include "M640Logs.h"
#include "fixtures/m640_image/M640ImageBuilder.h"
#include "TDateTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = M640ImageBuilder::Bytes;
using lumetra::test::Convierte;

// Per-count scale of the event values; the expected dip and swell values below are counts times
// this.
constexpr double kEscala = 230.0 / 2200;  // event volts per count at range code 41, star wiring
// Curve position of curve point 0: the records count positions downward from here by one point
// size per point, so point k sits at kP0 - k * size.
constexpr std::int32_t kP0 = 1000000;
// One second as a fraction of a TDateTime day, so durations and Diez offsets compare directly with
// the converted times.
constexpr double kSegundo = 1.0 / 86400;

// One event log record: phase, transition code, second after 10:00:00, and the curve point at
// which it stands.
struct Paso {
    std::int16_t fase;
    std::int16_t codigo;
    std::uint8_t segundo;
    // Index of the curve point; Eventos turns it into the record's curve position kP0 - punto *
    // point size.
    int punto;
};

// Date 2024-03-15 at 10:00:00 plus whole seconds and milliseconds as day fractions, so Diez(0,
// 224) is 10:00:00.224; the Encode results are dereferenced unchecked, so the fixed date and time
// must stay valid.
TDateTime Diez(int segundos, int ms = 0) {
    return *lumetra::EncodeDate(2024, 3, 15) + *lumetra::EncodeTime(10, 0, 0) + segundos * kSegundo +
           ms / 86400000.0;
}

// Phase count by log mode: 3 gives three phases, 4 gives two, and any other mode one, which the
// one-phase tests using mode 5 rely on.
int Fases(int modo) { return modo == 3 ? 3 : modo == 4 ? 2 : 1; }

// An event log with `puntos` curve points: minima 2000 - k, maxima 3000 + k for point k on every phase.
M640ImageBuilder Eventos(int modo, const std::vector<Paso>& pasos, int puntos = 100, std::int16_t wiring = 0) {
    M640ImageBuilder b;
    // Wiring goes to set-up word 6 and range code 41 to word 8, the range for which kEscala holds.
    b.LogMode(static_cast<std::int16_t>(modo)).Setup16(6, static_cast<std::uint16_t>(wiring)).Setup16(8, 41);
    b.Setup16(12, 53).Setup16(14, 104);
    const int fases = Fases(modo);
    // Bytes per curve point: 4 plus two 16-bit values per phase, so 16 for three phases, the same
    // 16 the hand-built tests below use.
    const int tamano = 4 + 4 * fases;
    for (const auto& p : pasos)
        b.Record(M640ImageBuilder::EventRecord({24, 3, 15, 10, 0, p.segundo}, 0, 0, p.codigo, p.fase, kP0 - p.punto * tamano));
    // Minima fall and maxima rise by one count per point, so an expected value names the point it
    // came from: 1975 is the minimum at point 25 and 3022 the maximum at point 22.
    for (int k = 0; k < puntos; ++k) {
        const std::vector<std::int16_t> minimos(static_cast<std::size_t>(fases), static_cast<std::int16_t>(2000 - k));
        const std::vector<std::int16_t> maximos(static_cast<std::size_t>(fases), static_cast<std::int16_t>(3000 + k));
        b.CurvePoint(M640ImageBuilder::CurvePointOf(fases, minimos, maximos));
    }
    return b;
}

// The kind codes of the records before the Info record.
std::string Clases(const ListaRegistros& lista) {
    std::string s;
    // Skips 'l' wherever it stands, so an empty string means only the closing record was written.
    for (const auto& r : lista)
        if (r->Clase != 'l') s += r->Clase;
    return s;
}

}  // namespace

// As the case names show, code 0 starts a dip, 1 a swell, 2 an interruption and 3 returns to
// normal; the event's channel is its phase minus one.
TEST(M640Events, StateMachineTurnsTransitionsIntoEventsWithTheirProfiles) {
    struct Evento {
        char clase;
        int canal;
        int inicio;    // seconds after 10:00:00
        int duracion;  // seconds
        float valor;   // dips and swells only
    };
    struct Caso {
        const char* nombre;
        std::vector<Paso> pasos;
        std::string clases;
        std::vector<Evento> eventos;
    };
    // Each expected value is the extreme twenty points past the event's end: a dip ending at point
    // 5 reads 2000 - 25 = 1975, and the long overlapping dip ending at point 10 reads 1970. In the
    // third case the dip before the interruption leaves no event of its own.
    const Caso casos[] = {
        {"dip, then normal", {{1, 0, 0, 0}, {1, 3, 5, 5}}, "RD", {{'D', 0, 0, 5, 1975 * kEscala}}},
        {"swell, then normal", {{2, 1, 0, 0}, {2, 3, 2, 2}}, "RP", {{'P', 1, 0, 2, 3022 * kEscala}}},
        {"dip into interruption", {{1, 0, 0, 0}, {1, 2, 2, 2}, {1, 3, 6, 6}}, "RI", {{'I', 0, 2, 4, 0}}},
        {"dip ends into a swell, which ends into a dip",
         {{1, 0, 0, 0}, {1, 1, 3, 3}, {1, 0, 7, 7}},
         "RDRP",
         {{'D', 0, 0, 3, 1977 * kEscala}, {'P', 0, 3, 4, 3027 * kEscala}}},
        {"interruption ends into a swell",
         {{3, 2, 0, 0}, {3, 1, 3, 3}, {3, 3, 5, 5}},
         "RIRP",
         {{'I', 2, 0, 3, 0}, {'P', 2, 3, 2, 3025 * kEscala}}},
        {"two phases from the same curve point share a profile",
         {{1, 0, 0, 0}, {2, 0, 0, 0}, {1, 3, 4, 4}, {2, 3, 5, 5}},
         "RDD",
         {{'D', 0, 0, 4, 1976 * kEscala}, {'D', 1, 0, 5, 1975 * kEscala}}},
        {"phases 0 and 4 are passed over", {{0, 0, 0, 0}, {4, 0, 1, 1}, {0, 3, 2, 2}}, "", {}},
        {"an event still open at the end makes nothing", {{1, 0, 0, 0}, {1, 2, 1, 1}}, "", {}},
        {"overlapping dips: each stands where it ended, its profile just before it",
         {{1, 0, 0, 0}, {2, 0, 2, 2}, {2, 3, 4, 4}, {1, 3, 10, 10}},
         "RDRD",
         {{'D', 1, 2, 2, 1976 * kEscala}, {'D', 0, 0, 10, 1970 * kEscala}}},
    };
    for (const auto& c : casos) {
        const auto r = Convierte(Eventos(3, c.pasos).Build());
        ASSERT_EQ(Clases(r.registros), c.clases) << c.nombre;
        std::size_t e = 0;
        for (const auto& reg : r.registros) {
            if (reg->Clase == 'R') {
                const auto* p = static_cast<const PerfilRMS*>(reg.get());
                // Every profile carries maximum and minimum series without a mean, on channels 0
                // to 2 of the three phases, one sample per second.
                EXPECT_TRUE(p->HayMax && p->HayMin && !p->HayMedia) << c.nombre;
                EXPECT_TRUE(p->Canal[0] && p->Canal[1] && p->Canal[2] && !p->Canal[3]) << c.nombre;
                EXPECT_DOUBLE_EQ(p->Intervalo, kSegundo);
                continue;
            }
            if (reg->Clase == 'l') continue;
            // Checks the index before reading the table, so an extra event fails the case instead
            // of reading past it.
            ASSERT_LT(e, c.eventos.size()) << c.nombre;
            const Evento& x = c.eventos[e++];
            EXPECT_EQ(reg->Clase, x.clase) << c.nombre;
            EXPECT_DOUBLE_EQ(reg->Tiempo, Diez(x.inicio)) << c.nombre;
            // Interruptions are checked for channel and duration only; swells are read through the
            // Dip type, which holds their value too.
            if (x.clase == 'I') {
                const auto* i = static_cast<const Interrupcion*>(reg.get());
                EXPECT_EQ(i->Canal, x.canal) << c.nombre;
                // A tolerance of 1e-9 day is about 86 microseconds.
                EXPECT_NEAR(i->Duracion, x.duracion * kSegundo, 1e-9) << c.nombre;
            } else {
                const auto* d = static_cast<const Dip*>(reg.get());
                EXPECT_EQ(d->Canal, x.canal) << c.nombre;
                EXPECT_NEAR(d->Duracion, x.duracion * kSegundo, 1e-9) << c.nombre;
                EXPECT_FLOAT_EQ(d->Valor, x.valor) << c.nombre;
            }
        }
        // Also fails when fewer events came out than the case lists.
        EXPECT_EQ(e, c.eventos.size()) << c.nombre;
    }
}

TEST(M640Events, ProfileRunsFromTheStartTo240PointsAfterTheEnd) {
    // The first record of the log stands at the first curve point.
    const auto r = Convierte(Eventos(4, {{0, 0, 0, 0}, {1, 0, 0, 10}, {2, 1, 1, 11}, {1, 3, 5, 15}}, 300).Build());
    // The phase 2 swell never ends and makes no event, so the only event is the phase 1 dip from
    // point 10 to 15, yet channel 1 is still in its profile.
    ASSERT_EQ(Clases(r.registros), "RD");
    const auto* p = static_cast<const PerfilRMS*>(r.registros[0].get());
    EXPECT_TRUE(p->Canal[0] && p->Canal[1] && !p->Canal[2]);
    ASSERT_EQ(p->SerieMin[0].size(), 245u);  // points 10 to 254
    // 245 points run from the dip's start at point 10 up to point 254, so the first minimum is
    // 2000 - 10 = 1990 and the last maximum 3000 + 254.
    EXPECT_FLOAT_EQ(p->SerieMin[0].front(), static_cast<float>(1990 * kEscala));
    EXPECT_FLOAT_EQ(p->SerieMax[1].back(), static_cast<float>(3254 * kEscala));
}

TEST(M640Events, PhasesWithoutCurvesStillMakeEventsWithoutValue) {
    // A one-phase log: phase 3 runs its own state machine; its profile holds phase 1 only.
    const auto r = Convierte(Eventos(5, {{3, 0, 0, 0}, {1, 0, 1, 1}, {3, 3, 2, 2}, {1, 3, 3, 3}}).Build());
    // Phase 3 ends at point 2, before phase 1 ends at point 3, so its profile and dip come first
    // and records 1 and 3 are the two dips.
    ASSERT_EQ(Clases(r.registros), "RDRD");
    EXPECT_EQ(r.resultado.Informe.CanalesInvalidos, 0u);
    const auto* p = static_cast<const PerfilRMS*>(r.registros[0].get());
    EXPECT_TRUE(p->Canal[0]);
    EXPECT_FALSE(p->Canal[2]);
    const auto* tercera = static_cast<const Dip*>(r.registros[1].get());
    EXPECT_EQ(tercera->Canal, 2);
    // -1 stands for no value: phase 3 has no curve in a one-phase log, and still CanalesInvalidos
    // stays 0.
    EXPECT_FLOAT_EQ(tercera->Valor, -1.0f);
    EXPECT_EQ(static_cast<const Dip*>(r.registros[3].get())->Canal, 0);
}

TEST(M640Events, AnUndatedRecordEndsItsPhasesEventInsteadOfMergingItWithTheNext) {
    M640ImageBuilder b;
    b.LogMode(3).Setup16(6, 0).Setup16(8, 41).Setup16(12, 53).Setup16(14, 104);
    // Each record is a phase 1 record with the given month and second after 10:00:00, at curve
    // position kP0 - punto * 16 for three phases.
    const auto paso = [&](std::uint8_t mes, std::uint8_t segundo, std::int16_t codigo, int punto) {
        b.Record(M640ImageBuilder::EventRecord({24, mes, 15, 10, 0, segundo}, 0, 0, codigo, 1, kP0 - punto * 16));
    };
    paso(3, 0, 0, 0);
    paso(0, 5, 3, 5);  // the end of that dip carries month 0
    paso(3, 30, 0, 30);
    paso(3, 35, 3, 35);
    for (int k = 0; k < 100; ++k) {
        const std::vector<std::int16_t> minimos(3, static_cast<std::int16_t>(2000 - k));
        const std::vector<std::int16_t> maximos(3, static_cast<std::int16_t>(3000 + k));
        b.CurvePoint(M640ImageBuilder::CurvePointOf(3, minimos, maximos));
    }
    const auto r = Convierte(b.Build());
    // Only the month-0 record counts as an invalid date; the first dip yields no event, so the dip
    // from 30 to 35 is the only one, 5 seconds long.
    EXPECT_EQ(r.resultado.Informe.FechasInvalidas, 1u);
    std::vector<const Dip*> huecos;
    for (const auto& x : r.registros)
        if (x->Clase == 'D') huecos.push_back(static_cast<const Dip*>(x.get()));
    ASSERT_EQ(huecos.size(), 1u) << "the second dip alone, not one dip over both";
    EXPECT_DOUBLE_EQ(huecos[0]->Tiempo, Diez(30));
    EXPECT_NEAR(huecos[0]->Duracion, 5 * kSegundo, 1e-9);
}

TEST(M640Events, TheClosingRecordTakesTheTimeOfTheLastEventAppended) {
    // The long dip of phase 1 ends last, so it is the last event and gives its start time to the
    // instrument record that closes the list.
    const auto r = Convierte(Eventos(3, {{1, 0, 0, 0}, {2, 0, 2, 2}, {2, 3, 4, 4}, {1, 3, 10, 10}}).Build());
    ASSERT_FALSE(r.registros.empty());
    EXPECT_EQ(r.registros.back()->Clase, 'l');
    // Diez(0) is the start of the long dip, not its end at second 10 nor the start at second 2 of
    // the dip appended before it.
    EXPECT_DOUBLE_EQ(r.registros.back()->Tiempo, Diez(0));
}

TEST(M640Events, EventTimesCarryTheirMillisecondsWithinASecond) {
    struct Caso {
        std::uint16_t a;
        std::int16_t b;
        int codigo;
        int ms;
    };
    // The table expects 0 for a negative second field and 999 at the top of both field ranges, so
    // every checked result lies within 0 to 999.
    const Caso casos[] = {{1, 3, 54, 224}, {5, 0, 54, 999}, {0, 7, 53, 70}, {4, 19, 53, 990}, {0, -3, 54, 0},
                          {0, -32768, 53, 0}, {65535, 32767, 54, 999}};
    for (const auto& c : casos)
        EXPECT_EQ(MilisegundosEventoM640(c.a, c.b, c.codigo), c.ms) << c.a << " " << c.b << " " << c.codigo;

    M640ImageBuilder b;
    // Set-up word 12 is 54 here, so the first record's fields 1 and 3 give the 224 ms of the
    // table's first case, and the end record's 0 and -3 give 0 ms.
    b.LogMode(3).Setup16(8, 41).Setup16(12, 54);
    b.Record(M640ImageBuilder::EventRecord({24, 3, 15, 10, 0, 0}, 1, 3, 0, 1, kP0));
    b.Record(M640ImageBuilder::EventRecord({24, 3, 15, 10, 0, 1}, 0, -3, 3, 1, kP0));
    b.Record(M640ImageBuilder::EventRecord({24, 3, 15, 25, 0, 1}, 0, 0, 0, 1, kP0));  // no such hour
    const auto r = Convierte(b.Build());
    ASSERT_EQ(Clases(r.registros), "RD");
    const auto* d = static_cast<const Dip*>(r.registros[1].get());
    EXPECT_DOUBLE_EQ(d->Tiempo, Diez(0, 224));
    // The dip runs from 10:00:00.224 to 10:00:01.000, so its duration is 776 ms as a day fraction.
    EXPECT_NEAR(d->Duracion, (1000 - 224) / 86400000.0, 1e-10);
    EXPECT_FLOAT_EQ(d->Valor, -1.0f);  // no curve points: no value
    // Only the hour-25 record counts as an invalid date, and it adds no event.
    EXPECT_EQ(r.resultado.Informe.FechasInvalidas, 1u);
}

TEST(M640Events, CurveSamplesOverloadsAndMissingValues) {
    // Lookups by the two codes give a voltage or nothing: 5 with 41 and 1 with 50 find none.
    EXPECT_EQ(TensionSobrecargaM640(1, 41), 400.0);
    EXPECT_EQ(TensionSobrecargaM640(0, 41), 230.0);
    EXPECT_EQ(TensionSobrecargaM640(4, 49), 830.0);
    EXPECT_EQ(TensionSobrecargaM640(5, 41), std::nullopt);
    EXPECT_EQ(TensionSobrecargaM640(1, 50), std::nullopt);
    // A count of 32000 reads 1.34 times the overload, 536 = 1.34 * 400, not 32000 * kEscala;
    // -32768 and -32767 read 0, while -32766 is scaled as it stands, -32766 * 2.
    EXPECT_DOUBLE_EQ(ValorCurvaM640(32000, kEscala, 400), 536.0);
    EXPECT_DOUBLE_EQ(ValorCurvaM640(-32768, kEscala, 400), 0.0);
    EXPECT_DOUBLE_EQ(ValorCurvaM640(-32767, kEscala, 400), 0.0);
    EXPECT_DOUBLE_EQ(ValorCurvaM640(-32766, 2.0, 400), -65532.0);

    // Untagged points are passed over; an overload of a wiring without a table takes the recording's nominal.
    M640ImageBuilder b;
    b.LogMode(5).Setup16(6, 7).Setup16(8, 41).Setup16(12, 53);
    b.Record(M640ImageBuilder::EventRecord({24, 3, 15, 10, 0, 0}, 0, 0, 1, 1, kP0));
    b.Record(M640ImageBuilder::EventRecord({24, 3, 15, 10, 0, 2}, 0, 0, 3, 1, kP0 - 16));
    // The trailing 0 builds this point untagged, so the maximum series keeps only the second
    // point.
    b.CurvePoint(M640ImageBuilder::CurvePointOf(1, {100}, {32000}, 0));
    b.CurvePoint(M640ImageBuilder::CurvePointOf(1, {100}, {32000}));
    const auto r = Convierte(b.Build());
    ASSERT_EQ(Clases(r.registros), "RP");
    const auto* p = static_cast<const PerfilRMS*>(r.registros[0].get());
    EXPECT_EQ(p->SerieMax[0].size(), 1u);
    // 32000 counts read 1.34 times the 230 V nominal, just as they read 1.34 times 400 above.
    EXPECT_FLOAT_EQ(static_cast<const Dip*>(r.registros[1].get())->Valor, static_cast<float>(1.34 * 230));
}

TEST(M640Events, CurvePositionsOutsideTheCurvesReadNothing) {
    struct Caso {
        const char* nombre;
        std::int32_t primera, inicio, fin;
        std::int32_t offsetCurvas;  // -1: as built
    };
    // Positions count down from the first record's, so a start above it lies before the curves and
    // a very negative one past their end; the last two cases keep sane positions but damage the
    // curve offset instead.
    const Caso casos[] = {
        {"before the image", kP0, INT32_MAX, INT32_MAX, -1},
        {"into the header and the set-up block", 0, 10000, 10000, -1},
        {"past the end", kP0, INT32_MIN, INT32_MIN + 16, -1},
        // A start before the curves would otherwise let every damaged event run over the whole region.
        {"from before the curves into them", kP0, kP0 + 16, kP0 - 16, -1},
        {"from far before the image to past its end", kP0, kP0 + (1 << 30), INT32_MIN, -1},
        {"curve offset 0", kP0, kP0, kP0 - 16, 0},
        {"curve offset negative", kP0, kP0, kP0 - 16, INT32_MIN},
    };
    for (const auto& c : casos) {
        M640ImageBuilder b;
        b.LogMode(3).Setup16(8, 41).Setup16(12, 53);
        // Phase 0 record at 09:00 whose position sets the first curve point the later positions
        // count from.
        b.Record(M640ImageBuilder::EventRecord({24, 3, 15, 9, 0, 0}, 0, 0, 5, 0, c.primera));
        b.Record(M640ImageBuilder::EventRecord({24, 3, 15, 10, 0, 0}, 0, 0, 0, 1, c.inicio));
        b.Record(M640ImageBuilder::EventRecord({24, 3, 15, 10, 0, 1}, 0, 0, 3, 1, c.fin));
        b.CurvePoint(M640ImageBuilder::CurvePointOf(3, {1, 1, 1}, {2, 2, 2}));
        Bytes imagen = b.Build();
        // -1 keeps the offset the builder wrote; 0 and INT32_MIN overwrite the 4 bytes at image
        // offset 34.
        if (c.offsetCurvas >= 0 || c.offsetCurvas == INT32_MIN)
            M640ImageBuilder::Poke(imagen, 34, static_cast<std::uint32_t>(c.offsetCurvas), 4);
        const auto r = Convierte(imagen);
        ASSERT_EQ(Clases(r.registros), "RD") << c.nombre;
        const auto* p = static_cast<const PerfilRMS*>(r.registros[0].get());
        // Each case must read no sample and leave the dip without a value, while the dip itself is
        // still made.
        EXPECT_TRUE(p->SerieMin[0].empty()) << c.nombre;
        EXPECT_FLOAT_EQ(static_cast<const Dip*>(r.registros[1].get())->Valor, -1.0f) << c.nombre;
    }
}
