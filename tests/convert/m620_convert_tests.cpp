// The RQM620 memory image converter.

#include "ConvierteM620.h"
#include "fixtures/m620_image/M620ImageBuilder.h"
#include "ByteWriter.h"
#include "RecordsOfKind.h"
#include "TDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Time = M620ImageBuilder::Time;
using lumetra::DecodeDateTime;
using lumetra::test::DeClase;

// One second as a fraction of a day, since TDateTime counts days.
constexpr double kSegundo = 1.0 / 86400.0;

// Builds an expected instant from its fields; the dereferences assume the date and time are valid.
TDateTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return *lumetra::EncodeDate(y, mo, d) + *lumetra::EncodeTime(h, mi, s, ms);
}

// A ten-second integration period is the default for every conversion here. It spaces successive
// measured records ten seconds apart.
Configuration TenSeconds() {
    Configuration c;
    c.PeriodoIntegracion = 10 * kSegundo;
    return c;
}

struct Convertido {
    Configuration config;
    ListaRegistros registros;
    ResultadoM620 resultado;
};

// Converts the builder's image into a copy of the given configuration, which the converter may
// change, as with FNom below. The last test shows the third identity string does not reach the
// Info record.
Convertido Convierte(const M620ImageBuilder& b, Configuration config = TenSeconds()) {
    Convertido c;
    c.config = config;
    c.resultado = ConvierteDatosM620(c.config, c.registros, b.Build(), {"RQM620", "V1.23", "ignored"});
    return c;
}

std::string Clases(const ListaRegistros& lista) {
    std::string s;
    for (const auto& r : lista) s += r->Clase;
    return s;
}

::testing::AssertionResult MismoInstante(TDateTime esperado, TDateTime real) {
    // Half a millisecond as a day fraction, so instants differing only below the millisecond
    // compare equal.
    if (std::abs(esperado - real) < 0.5 / 86400000.0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << esperado << ", got " << real;
}

// 2024-03-15 10:00:00, the clock mark used by most tests.
const Time kDiez{2024, 3, 15, 10, 0, 0};

}  // namespace

// Full types 9 and then 10 on channel 2 yield one interruption dated by the case's time.
// Hundredths of 50 give 500 ms and 99 give 990 ms; anything from 100 to 127 is held at 999 ms.
TEST(M620Convert, DecodesTheFullTimeOfEveryField) {
    struct Caso {
        const char* nombre;
        Time t;
        TDateTime esperado;
    };
    const Caso casos[] = {
        {"ordinary", {2024, 3, 15, 10, 0, 0, 0}, At(2024, 3, 15, 10, 0, 0)},
        {"year 99 is 1999", {1999, 12, 31, 23, 59, 59, 0}, At(1999, 12, 31, 23, 59, 59)},
        {"every field at its top", {2126, 12, 31, 23, 59, 59, 50}, At(2126, 12, 31, 23, 59, 59, 500)},
        {"hundredths 99", {2024, 8, 1, 0, 0, 1, 99}, At(2024, 8, 1, 0, 0, 1, 990)},
        {"hundredths 100", {2024, 8, 1, 0, 0, 1, 100}, At(2024, 8, 1, 0, 0, 1, 999)},
        {"hundredths 127", {2024, 8, 1, 0, 0, 1, 127}, At(2024, 8, 1, 0, 0, 1, 999)},
    };
    for (const auto& c : casos) {
        M620ImageBuilder b;
        b.Full(9, 2, c.t).Full(10, 2, {2126, 12, 31, 23, 59, 59});
        const auto r = Convierte(b);
        const auto cortes = DeClase<Interrupcion>(r.registros, 'I');
        ASSERT_EQ(cortes.size(), 1u) << c.nombre;
        EXPECT_TRUE(MismoInstante(c.esperado, cortes[0]->Tiempo)) << c.nombre;
        EXPECT_EQ(cortes[0]->Canal, 2) << c.nombre;
        // MarcaVista is set although the image has no Mark, so this full-time record is enough.
        EXPECT_TRUE(r.resultado.MarcaVista) << c.nombre;
    }
}

// Each bad time breaks one field range, or names February 30. Five records are written, four of
// them carrying the time, and FechasInvalidas comes to 4 while only Info remains.
TEST(M620Convert, SkipsAndCountsRecordsWhoseTimeDoesNotExist) {
    const Time malos[] = {{2024, 0, 15, 10, 0, 0}, {2024, 13, 15, 10, 0, 0}, {2024, 3, 0, 10, 0, 0},
                          {2024, 2, 30, 10, 0, 0}, {2024, 3, 15, 24, 0, 0},  {2024, 3, 15, 31, 0, 0},
                          {2024, 3, 15, 10, 60, 0}, {2024, 3, 15, 10, 63, 63}};
    for (const auto& t : malos) {
        M620ImageBuilder b;
        b.Mark(t).Full(9, 0, t).Full(21, 0, t).Full(12, 0, t).Measured(18, 0, 1, 1, 1);
        const auto r = Convierte(b);
        EXPECT_FALSE(r.resultado.MarcaVista);
        EXPECT_EQ(Clases(r.registros), "l") << t.month << "/" << t.day << " " << t.hour << ":" << t.minute;
        EXPECT_EQ(r.resultado.Informe.FechasInvalidas, 4u);
    }
}

TEST(M620Convert, TimeMarkDropsItsHundredthsAndHalfCycleValuesFollowTheInterval) {
    M620ImageBuilder b;
    b.Mark({2024, 3, 15, 10, 0, 0, 55}).Measured(18, 0, 1840, 1800, 1760);
    b.Measured(18, 4, 80, 40, 8);  // the current channel joins the last record
    // This second channel-0 measurement opens a second record ten seconds later, in which channel
    // 4 is absent.
    b.Measured(18, 0, 8, 8, 8);
    Configuration c = TenSeconds();
    c.Pinza[0] = 28;  // clamp factor 1: 0.125 A per count
    const auto r = Convierte(b, c);
    const auto h = DeClase<Medida>(r.registros, 'G');
    ASSERT_EQ(h.size(), 2u);
    EXPECT_TRUE(MismoInstante(At(2024, 3, 15, 10, 0, 0), h[0]->Tiempo));
    EXPECT_TRUE(MismoInstante(At(2024, 3, 15, 10, 0, 10), h[1]->Tiempo));
    EXPECT_FLOAT_EQ(h[0]->Maximo[0], 230.0f);  // PT 1, ST 1000: 0.125 V per count, not 0
    EXPECT_FLOAT_EQ(h[0]->Medio[0], 225.0f);
    EXPECT_FLOAT_EQ(h[0]->Minimo[0], 220.0f);
    EXPECT_TRUE(h[0]->Presente[4]);
    EXPECT_FLOAT_EQ(h[0]->Maximo[4], 10.0f);
    EXPECT_FLOAT_EQ(h[0]->Minimo[4], 1.0f);
    EXPECT_FALSE(h[1]->Presente[4]);
}

// Marks at 10:00 and 12:00 with one ten-second measurement after the first make the gap a 'j'
// record from 10:00:00. It lasts 12:00:00 − 10:00:10 = 1:59:50, written as a TDateTime whose date
// part is the zero date 1899-12-30.
TEST(M620Convert, GapBetweenMarksBecomesAPeriodWithoutMeasurementsUnlessAnInterruptionEndedIt) {
    M620ImageBuilder b;
    b.Mark(kDiez).Measured(18, 0, 1, 1, 1).Mark({2024, 3, 15, 12, 0, 0}).Measured(18, 0, 1, 1, 1);
    auto r = Convierte(b);
    EXPECT_EQ(Clases(r.registros), "GjGl");
    const auto sin = DeClase<SinMedidas>(r.registros, 'j');
    ASSERT_EQ(sin.size(), 1u);
    EXPECT_TRUE(MismoInstante(At(2024, 3, 15, 10, 0, 0), sin[0]->Tiempo));
    EXPECT_TRUE(MismoInstante(At(1899, 12, 30, 1, 59, 50), sin[0]->Duracion));
    EXPECT_EQ(sin[0]->Canal, 'c');

    // Here an interruption ending at 11:59, before the 12:00 mark, covers the gap, so no 'j'
    // record appears.
    M620ImageBuilder tras;
    tras.Mark(kDiez).Measured(18, 0, 1, 1, 1);
    tras.Full(9, 0, {2024, 3, 15, 10, 5, 0}).Full(10, 0, {2024, 3, 15, 11, 59, 0});
    tras.Mark({2024, 3, 15, 12, 0, 0});
    r = Convierte(tras);
    EXPECT_EQ(Clases(r.registros), "GIl");
}

// Event times carry only minute and second. When these are below the mark's, the event falls in
// the next hour, crossing into the next day and month if needed, so 2024-02-29 23:58:10 gives
// 2024-03-01 00:05:07. A later minute, 05:07 after 10:02:10, stays in the same hour.
TEST(M620Convert, EventMinuteBelowTheClockBelongsToTheNextHourAndDay) {
    struct Caso {
        Time marca;
        TDateTime esperado;
    };
    const Caso casos[] = {
        {{2024, 3, 15, 10, 58, 10}, At(2024, 3, 15, 11, 5, 7)},
        {{2024, 3, 15, 23, 58, 10}, At(2024, 3, 16, 0, 5, 7)},
        {{2024, 2, 29, 23, 58, 10}, At(2024, 3, 1, 0, 5, 7)},
        {{2024, 3, 15, 10, 2, 10}, At(2024, 3, 15, 10, 5, 7)},
    };
    for (const auto& c : casos) {
        M620ImageBuilder b;
        // Values scale by 0.125: 1840 gives 230 for type 4, 2000 gives 250 for type 16, and 16
        // gives 2 for type 2. A last argument of 200 comes out as one second of duration for the
        // type 4 event.
        b.Mark(c.marca).Event(4, 1, 5, 7, 1840, 200).Event(16, 1, 5, 7, 2000, 1).Event(2, 1, 5, 7, 16, 0);
        const auto r = Convierte(b);
        ASSERT_EQ(Clases(r.registros), "DPSl");
        const auto* dip = static_cast<const Dip*>(r.registros[0].get());
        EXPECT_TRUE(MismoInstante(c.esperado, dip->Tiempo)) << c.marca.hour << ":" << c.marca.minute;
        EXPECT_EQ(dip->Canal, 1);
        EXPECT_FLOAT_EQ(dip->Valor, 230.0f);
        EXPECT_TRUE(MismoInstante(1 * kSegundo, dip->Duracion));
        EXPECT_FLOAT_EQ(static_cast<const Dip*>(r.registros[1].get())->Valor, 250.0f);
        EXPECT_FLOAT_EQ(static_cast<const VRT*>(r.registros[2].get())->Valor, 2.0f);
    }
    M620ImageBuilder malo;
    // Minute 60 and second 61 do not exist, so both events are skipped and counted.
    malo.Mark(kDiez).Event(4, 0, 60, 7, 1, 1).Event(4, 0, 5, 61, 1, 1);
    const auto r = Convierte(malo);
    EXPECT_EQ(Clases(r.registros), "l");
    EXPECT_EQ(r.resultado.Informe.FechasInvalidas, 2u);
}

// The frequency's nominal is chosen per record and written into config.FNom: 50 for this raw
// record and 60 for the channel-1 measurement below.
TEST(M620Convert, FrequencyFollowsItsNominalAndMendsAMeanAboveTheMaximum) {
    M620ImageBuilder b;
    b.Mark(kDiez).Raw({0x17, 0x00, 0x00, 0xFF, 0xF8, 0x00});
    auto r = Convierte(b);
    auto f = DeClase<Desequilibrio>(r.registros, 'F');
    ASSERT_EQ(f.size(), 1u);
    EXPECT_FLOAT_EQ(f[0]->Maximo, 50.0f);
    EXPECT_FLOAT_EQ(f[0]->Medio, static_cast<float>(50 - 1 / 1080.0));
    EXPECT_FLOAT_EQ(f[0]->Minimo, static_cast<float>(50 - 2048 / 1080.0));
    EXPECT_FLOAT_EQ(r.config.FNom, 50.0f);

    M620ImageBuilder mal;
    // Its mean of 10 counts lies above its maximum of 5. The mean is therefore replaced by the
    // midpoint of maximum and minimum: (60 + 5/900.3516 + 60 − 20/900.3516) / 2.
    mal.Mark(kDiez).Measured(23, 1, 5, 10, -20);
    r = Convierte(mal);
    f = DeClase<Desequilibrio>(r.registros, 'F');
    ASSERT_EQ(f.size(), 1u);
    EXPECT_FLOAT_EQ(f[0]->Maximo, static_cast<float>(60 + 5 / 900.3516));
    EXPECT_FLOAT_EQ(f[0]->Medio, static_cast<float>((60 + 5 / 900.3516 + 60 - 20 / 900.3516) / 2));
    EXPECT_FLOAT_EQ(r.config.FNom, 60.0f);
}

// Each Pst of 1 enters a ring of twelve, and the Plt is the cube root of the mean of the cubes
// over twelve slots. So the first Plt is cbrt(1/12) ≈ 0.437 and the twelfth is cbrt(12/12) = 1.
TEST(M620Convert, TwelvePstValuesOfOneGiveAPltOfOne) {
    M620ImageBuilder b;
    b.Mark(kDiez);
    for (int i = 0; i < 12; ++i) b.Flicker(0, 1, 0);
    const auto r = Convierte(b);
    const auto plt = DeClase<Pst>(r.registros, 'L');
    ASSERT_EQ(plt.size(), 12u);
    EXPECT_FLOAT_EQ(plt.front()->Valor[0], static_cast<float>(std::cbrt(1.0 / 12)));
    EXPECT_FLOAT_EQ(plt.back()->Valor[0], 1.0f);
    EXPECT_EQ(DeClase<Pst>(r.registros, 'K').size(), 12u);
}

// Two conversions of one image are compared byte for byte through each record's own file writer.
// Any state left over from the first conversion would change the second.
TEST(M620Convert, ConvertingTheSameImageTwiceGivesTheSameRecords) {
    M620ImageBuilder b;
    b.Full(10, 0, kDiez).Flicker(0, 3, 128).Mark(kDiez).Flicker(0, 2, 0).Measured(18, 0, 5, 5, 5);
    auto bytesDe = [](const ListaRegistros& lista) {
        lumetra::ByteWriter out;
        for (const auto& r : lista) r->EscribeFichero(out);
        return out.buffer();
    };
    const auto primera = Convierte(b);
    const auto segunda = Convierte(b);
    EXPECT_EQ(bytesDe(primera.registros), bytesDe(segunda.registros));
    // Only the Pst decoded after the mark enters the ring.
    const auto plt = DeClase<Pst>(segunda.registros, 'L');
    ASSERT_EQ(plt.size(), 1u);
    // A Pst of 2 gives cbrt(2³ / 12) = cbrt(8/12) ≈ 0.874.
    EXPECT_FLOAT_EQ(plt[0]->Valor[0], static_cast<float>(std::cbrt(8.0 / 12)));
}

// A profile or transient with an invalid time is skipped together with its samples, which must not
// be added to the record before it. So channel 2's profile keeps only its own samples and channel
// 3 stays empty; transient channel 1 keeps 3 samples and channel 5 none.
TEST(M620Convert, SamplesOfASkippedProfileOrTransientAreDroppedNotAddedToTheOneBefore) {
    const Time malo{2024, 0, 15, 10, 0, 0};
    M620ImageBuilder b;
    b.Full(12, 2, kDiez).ProfileSamples({100, 0, 0, 0, 0}).Full(12, 3, malo).ProfileSamples({200, 1, 1, 1, 1});
    b.Full(21, 1, kDiez).TransientSamples(4, 4, 4).Full(21, 5, malo).TransientSamples(8, 8, 8);
    const auto r = Convierte(b);
    EXPECT_EQ(r.resultado.Informe.FechasInvalidas, 2u);
    const auto perfiles = DeClase<PerfilRMS>(r.registros, 'R');
    ASSERT_EQ(perfiles.size(), 1u);
    const std::size_t muestrasPerfil = perfiles[0]->SerieMedia[2].size();
    EXPECT_GT(muestrasPerfil, 0u);
    // The first profile's deltas are all zero, so its last value equalling the first shows that
    // the skipped profile's samples were not applied.
    EXPECT_FLOAT_EQ(perfiles[0]->SerieMedia[2].back(), perfiles[0]->SerieMedia[2].front()) << "no foreign deltas";
    EXPECT_TRUE(perfiles[0]->SerieMedia[3].empty());
    const auto t = DeClase<Transitorio>(r.registros, 'T');
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->Muestras[1].size(), 3u);
    EXPECT_TRUE(t[0]->Muestras[5].empty());
}

TEST(M620Convert, TransientSamplesAreScaledAndStopAt1280) {
    M620ImageBuilder b;
    // 427 calls of three samples give 1281 samples, one past the cap of 1280; 32764 counts give
    // 81910.
    b.Full(21, 1, kDiez).TransientSamples(4, -4, 32764);
    for (int i = 1; i < 427; ++i) b.TransientSamples(0, 0, 0);  // 1281 samples in all
    const auto r = Convierte(b);
    const auto t = DeClase<Transitorio>(r.registros, 'T');
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(t[0]->Presente[1]);
    const auto& s = t[0]->Muestras[1];
    ASSERT_EQ(s.size(), 1280u);
    // PT x 2500 / ST = 2.5 raw units per count; the raw unit is the same for every family.
    EXPECT_FLOAT_EQ(s[0], 10.0f);
    EXPECT_FLOAT_EQ(s[1], -10.0f);
    EXPECT_FLOAT_EQ(s[2], 32764 * 2.5f);
    // The transient's full time leaves MarcaVista unset, unlike the interruption's in the first
    // test.
    EXPECT_FALSE(r.resultado.MarcaVista);  // transients need no mark, but make none
}

// In the checks, group 0's first, second and fourth values land at orders 3, 5 and 9, group 1's
// first and fourth at orders 2 and 8, and group 13 reaches only order 50. Counts up to 100 scale
// by 0.09765625 (100 gives 9.765625); above 100 a count becomes (count − 80) × 0.48828125, so 101
// gives 10.25390625.
TEST(M620Convert, HarmonicsFillTheirOrdersUpTo50) {
    M620ImageBuilder b;
    b.Mark(kDiez).Harmonics(0, 0, {100, 101, 0, 255}).Harmonics(0, 1, {1, 2, 3, 4}).Harmonics(0, 13, {10, 11, 12, 13});
    b.Harmonics(0, 12, {20, 20, 20, 20});
    const auto r = Convierte(b);
    EXPECT_EQ(Clases(r.registros), "HAl");
    const auto* e = static_cast<const Espectro*>(r.registros[1].get());
    ASSERT_TRUE(e->Presente[0]);
    const auto& v = e->Valores[0];
    ASSERT_EQ(v.size(), 51u);
    EXPECT_FLOAT_EQ(v[3], 9.765625f);
    EXPECT_FLOAT_EQ(v[5], (101 - 80) * 0.48828125f);
    EXPECT_FLOAT_EQ(v[9], (255 - 80) * 0.48828125f);
    EXPECT_FLOAT_EQ(v[2], 1 * 0.09765625f);
    EXPECT_FLOAT_EQ(v[8], 4 * 0.09765625f);
    EXPECT_FLOAT_EQ(v[50], 10 * 0.09765625f);  // a = 13: order 50 only
    EXPECT_FLOAT_EQ(v[49], 0.0f);
}

// The first sample, 200, comes out as 200.5, and each later count moves the series by 0.125, with
// 0xF8 read as −8. So 8 gives 201.5, 0xF8 gives 200.5, 16 gives 202.5, and the next group's 1
// gives 202.625. The second full record has the same time, so it continues this profile to 15
// samples.
TEST(M620Convert, ProfilesSetTheirChannelSoTheyAreShownAndSaved) {
    M620ImageBuilder b;
    b.Full(12, 2, kDiez).ProfileSamples({200, 8, 0xF8, 0, 16}).ProfileSamples({1, 2, 3, 4, 5});
    b.Full(12, 2, kDiez).ProfileSamples({0, 0, 0, 0, 0});  // same time: the same profile
    const auto r = Convierte(b);
    ASSERT_EQ(Clases(r.registros), "Rl");
    const auto* p = static_cast<const PerfilRMS*>(r.registros[0].get());
    EXPECT_TRUE(p->HayMedia);
    EXPECT_TRUE(p->Canal[2]);
    const auto& s = p->SerieMedia[2];
    ASSERT_EQ(s.size(), 15u);
    EXPECT_FLOAT_EQ(s[0], 200.5f);
    EXPECT_FLOAT_EQ(s[1], 201.5f);
    EXPECT_FLOAT_EQ(s[2], 200.5f);
    EXPECT_FLOAT_EQ(s[4], 202.5f);
    EXPECT_FLOAT_EQ(s[5], 202.625f);
    // Profiles, like transients, leave MarcaVista unset.
    EXPECT_FALSE(r.resultado.MarcaVista);
}

// With no Mark, the two measurements and the flicker value have no clock and are not decoded. The
// profile and the interruption carry full times of their own and are kept.
TEST(M620Convert, WithoutATimeMarkMarkedRecordsAreNotDecodedAndNothingIsDated1899) {
    M620ImageBuilder b;
    b.Measured(18, 0, 1, 1, 1).Full(12, 0, kDiez).Full(9, 0, kDiez).Full(10, 0, {2024, 3, 15, 10, 0, 5});
    b.Measured(18, 0, 1, 1, 1).Flicker(0, 1, 0);  // after an interruption end, but no clock yet
    const auto r = Convierte(b);
    EXPECT_TRUE(r.resultado.MarcaVista);
    EXPECT_EQ(Clases(r.registros), "RIl");
    EXPECT_EQ(r.resultado.Informe.FechasInvalidas, 2u);
    // Every kept record has a real date, and none is left at the zero date of 1899.
    for (const auto& reg : r.registros) EXPECT_GT(reg->Tiempo, At(2000, 1, 1, 0, 0, 0)) << reg->Clase;

    const auto nada = Convierte(M620ImageBuilder().Measured(18, 0, 1, 1, 1));
    EXPECT_FALSE(nada.resultado.MarcaVista);
    EXPECT_EQ(Clases(nada.registros), "l");
}

// Channels 8 and 15 lie outside the table for each of the five types, which gives ten invalid
// channels. The two power records on current channels 4 and 7 add two more, 12 in all.
TEST(M620Convert, ChannelsAndClampsOutsideTheirTablesSkipTheRecord) {
    M620ImageBuilder b;
    b.Mark(kDiez);
    for (int tipo : {3, 5, 7, 8, 18}) b.Measured(tipo, 8, 1, 1, 1).Measured(tipo, 15, 1, 1, 1);
    b.Measured(5, 4, 1, 1, 1).Measured(7, 7, 1, 1, 1);  // power of a current channel: no clamp of its own
    // 2047 and −2047 come out as 1 and −1, so the power factor needs no clamp or transformer.
    b.Measured(8, 7, 2047, 0, -2047);                   // the power factor needs no clamp
    const auto r = Convierte(b);
    EXPECT_EQ(Clases(r.registros), "3l");
    EXPECT_EQ(r.resultado.Informe.CanalesInvalidos, 12u);
    const auto* cos = static_cast<const Medida*>(r.registros[0].get());
    EXPECT_FLOAT_EQ(cos->Maximo[7], 1.0f);
    EXPECT_FLOAT_EQ(cos->Minimo[7], -1.0f);
}

// In each faulty case, a zero secondary or an unusable clamp code makes the affected quantity 0,
// and the power with it, rather than an infinity. The transient sample on the current channel
// stays finite in every case.
TEST(M620Convert, ScaleFactorsAreFiniteForEveryTransformerAndClamp) {
    struct Caso {
        const char* nombre;
        std::int32_t pt, st, pc, sc, pinza;
        float voltios, amperios, vatios;
    };
    // The expected power per count in the first case; its ten counts multiply it.
    const double kp = 0.125 * 10004.885197850514 * 1.0 * (1.0 * 1000 / 6) / 1024;
    const Caso casos[] = {
        {"download values", 1, 1000, 1, 1000, 28, 1.25f, 1.25f, static_cast<float>(10 * kp)},
        {"VT secondary 0", 1, 0, 1, 1000, 28, 0, 1.25f, 0},
        {"CT secondary 0", 1, 1000, 1, 0, 28, 1.25f, 0, 0},
        {"clamp code outside the table", 1, 1000, 1, 1000, 77, 1.25f, 0, 0},
        {"negative clamp code", 1, 1000, 1, 1000, -3, 1.25f, 0, 0},
        {"odd clamp code", 1, 1000, 1, 1000, 11, 1.25f, 0, 0},
    };
    for (const auto& c : casos) {
        Configuration config = TenSeconds();
        config.PT = c.pt;
        config.ST = c.st;
        config.PC = c.pc;
        config.SC = c.sc;
        config.Pinza[0] = c.pinza;
        M620ImageBuilder b;
        // Ten counts at 0.125 give 1.25 for both voltage and current.
        b.Mark(kDiez).Measured(18, 0, 10, 10, 10).Measured(18, 4, 10, 10, 10).Measured(5, 0, 10, 10, 10);
        b.Full(21, 4, kDiez).TransientSamples(4, 4, 4);
        const auto r = Convierte(b, config);
        const auto h = DeClase<Medida>(r.registros, 'G');
        const auto p = DeClase<Medida>(r.registros, 'W');
        const auto t = DeClase<Transitorio>(r.registros, 'T');
        ASSERT_EQ(h.size(), 1u);
        ASSERT_EQ(p.size(), 1u);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_FLOAT_EQ(h[0]->Medio[0], c.voltios) << c.nombre;
        EXPECT_FLOAT_EQ(h[0]->Medio[4], c.amperios) << c.nombre;
        EXPECT_FLOAT_EQ(p[0]->Medio[0], c.vatios) << c.nombre;
        EXPECT_TRUE(std::isfinite(t[0]->Muestras[4].at(0))) << c.nombre;
    }
    // Clamp codes in the table give a factor (10 gives 60, 48 gives 0.01), while code 1, code 50
    // and the odd code 11 above give 0.
    EXPECT_DOUBLE_EQ(FactorPinzaM620(10), 60);
    EXPECT_DOUBLE_EQ(FactorPinzaM620(48), 0.01);
    EXPECT_DOUBLE_EQ(FactorPinzaM620(1), 0);
    EXPECT_DOUBLE_EQ(FactorPinzaM620(50), 0);
}

TEST(M620Convert, InfoClosesTheListWithTheIdentity) {
    M620ImageBuilder b;
    // The all-zero record and the type-31 record add nothing, and below a trailing byte shorter
    // than a record is not counted as damage.
    b.Mark(kDiez).Measured(18, 0, 1, 1, 1).Raw({0, 0, 0, 0, 0, 0}).Raw({31, 1, 2, 3, 4, 5});
    Convertido c;
    c.config = TenSeconds();
    auto bytes = b.Build();
    bytes.push_back(6);  // a trailing part shorter than a record
    c.resultado = ConvierteDatosM620(c.config, c.registros, bytes,
                                     {"RQM620 recorder model text", "V1.23.456789", "serial"});
    ASSERT_EQ(Clases(c.registros), "Gl");
    const auto* info = static_cast<const Info*>(c.registros.back().get());
    EXPECT_EQ(info->Tiempo, c.registros[0]->Tiempo);
    // The model is cut to 18 characters and the firmware to 10 followed by a space, while the
    // serial number comes out as 12 spaces whatever string is passed.
    EXPECT_EQ(std::string(info->Modelo.begin(), info->Modelo.end()), "RQM620 recorder mo");
    EXPECT_EQ(std::string(info->Firmware.begin(), info->Firmware.end()), "V1.23.4567 ");
    EXPECT_EQ(std::string(info->NumeroSerie.begin(), info->NumeroSerie.end()), std::string(12, ' '));
    EXPECT_EQ(c.resultado.Informe.Registros, 2u);
    EXPECT_FALSE(c.resultado.Informe.Danado());
}
