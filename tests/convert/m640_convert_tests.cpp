// The M640 conversion driver and its measurement and power logs.

#include "M640Conversion.h"
#include "TDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

using Bytes = M640ImageBuilder::Bytes;
using lumetra::test::Convierte;
using Stamp = std::array<std::uint8_t, 6>;

// Volts per raw count for range code 41: 230 / 17600 ≈ 0.01307 V, so a word holding 17600 reads as
// the 230 V nominal.
constexpr double kVoltios = 230.0 / 17600;           // range code 41
// Amperes per raw count: 150 / 1100 ≈ 0.1364 A.
constexpr double kAmperios = 150.0 / (11000 * 0.1);  // the standard clamp
// Watts per raw count with both scales above: 230 × 150 / 1100 ≈ 31.36 W. The power tests multiply
// raw power words by it.
constexpr double kVatios = kVoltios * 17600 * kAmperios;
// A stamp of {two-digit year, month, day, hour, minute, second}. The tests read it back as
// 2024-03-15 10:00:00.
constexpr Stamp kDiez{24, 3, 15, 10, 0, 0};

// Adds the encoded day and the day fraction into one TDateTime. Both results are dereferenced
// without a check, so callers pass only valid dates and times.
TDateTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return *lumetra::EncodeDate(y, mo, d) + *lumetra::EncodeTime(h, mi, s, ms);
}

// A logger set to 230 V, 50 Hz, 10 s, standard clamp, star wiring.
M640ImageBuilder Logger(std::int16_t mode, std::int16_t wiring = 0) {
    // Offset 14 holds code 104, the 10 s interval, as IntervalCodes checks. Offset 6 takes the
    // wiring, and offset 8 takes range code 41, which the scales above assume.
    M640ImageBuilder b;
    b.LogMode(mode).Setup16(6, static_cast<std::uint16_t>(wiring)).Setup16(8, 41).Setup16(12, 53).Setup16(14, 104);
    return b;
}

// Joins each record's class letter in output order. One string comparison then checks both the
// kinds and their sequence, with the info record 'l' always last.
std::string Clases(const ListaRegistros& lista) {
    std::string s;
    for (const auto& r : lista) s += r->Clase;
    return s;
}

// Returns the first record of the given class, or nullptr when there is none. Tests that have
// several records of one class inspect only the earliest.
const BaseEvent* Primero(const ListaRegistros& lista, char clase) {
    for (const auto& r : lista)
        if (r->Clase == clase) return r.get();
    return nullptr;
}

// Turns the per-channel presence flags into the set of flagged indices, from 0 to kNumCanales − 1,
// so it can be compared directly with an expected set.
std::set<int> Canales(const FlagsCanal& f) {
    std::set<int> s;
    for (int c = 0; c < kNumCanales; ++c)
        if (f[static_cast<std::size_t>(c)]) s.insert(c);
    return s;
}

// Copies a fixed-size character field whole, padding included, so the tests see exactly how each
// value was truncated or filled.
std::string Texto(const auto& campo) { return std::string(campo.begin(), campo.end()); }

}  // namespace

TEST(M640Convert, ImageWithNothingLoggedGivesOnlyTheInfoRecord) {
    const auto c = Convierte(Logger(0).Build(), {"M64", "2.10.1234567", "SN00012345678"});
    // Total counts the info record too, so an image with nothing logged still gives 1.
    EXPECT_EQ(c.resultado.Total, 1);
    ASSERT_EQ(Clases(c.registros), "l");
    const auto* info = static_cast<const Info*>(c.registros[0].get());
    EXPECT_EQ(info->Tiempo, Info().Tiempo);
    // The model is padded with spaces to 18 characters. The firmware "2.10.1234567" is cut to its
    // first 10 characters plus one space, and the 13-character serial number is cut to 12.
    EXPECT_EQ(Texto(info->Modelo), "M64" + std::string(15, ' '));
    EXPECT_EQ(Texto(info->Firmware), "2.10.12345 ");
    EXPECT_EQ(Texto(info->NumeroSerie), "SN0001234567");
    EXPECT_FALSE(c.resultado.Informe.Danado());
}

TEST(M640Convert, RejectsAnImageThatIsNotAnM640Image) {
    Bytes otro = Logger(0).Build();
    // Overwrites the first two bytes of a valid image with 101, so the header no longer identifies
    // an M640 image.
    M640ImageBuilder::Poke(otro, 0, 101, 2);
    // A damaged header, an empty buffer and 45 zero bytes must each be refused without producing
    // even the info record.
    for (const Bytes& imagen : {otro, Bytes{}, Bytes(45, 0)}) {
        const auto c = Convierte(imagen);
        EXPECT_EQ(c.resultado.Total, 0);
        EXPECT_TRUE(c.registros.empty());
        EXPECT_TRUE(c.pantallas.empty());
    }
}

TEST(M640Convert, ThumbnailsThenScreensBecomeDatedPictures) {
    auto b = Logger(6);
    // Two thumbnails dated 1 and 2 March at 08:00, then three screens dated 3 to 5 March at
    // 09:30:15. Picture i is read back as day i + 1 of March 2024.
    for (std::uint8_t i = 1; i <= 2; ++i) b.Thumbnail(M640ImageBuilder::ScreenAt({24, 3, i, 8, 0, 0}));
    for (std::uint8_t i = 3; i <= 5; ++i) b.Screen(M640ImageBuilder::ScreenAt({24, 3, i, 9, 30, 15}));
    const auto c = Convierte(b.Build());
    // Five pictures plus the info record.
    EXPECT_EQ(c.resultado.Total, 6);
    ASSERT_EQ(c.pantallas.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& p = *c.pantallas[i];
        const int dia = static_cast<int>(i) + 1;
        EXPECT_EQ(p.Tiempo, i < 2 ? At(2024, 3, dia, 8, 0, 0) : At(2024, 3, dia, 9, 30, 15)) << i;
        // Each picture is a bitmap. Its header size field, read little-endian from bytes 2 to 4,
        // is 38518, one less than Tamano, and its last byte is 0.
        ASSERT_EQ(p.Tamano(), 38519) << i;
        EXPECT_EQ(p.Datos[0], 'B');
        EXPECT_EQ(p.Datos[1], 'M');
        EXPECT_EQ(p.Datos[2] | p.Datos[3] << 8 | p.Datos[4] << 16, 38518);
        EXPECT_EQ(p.Datos.back(), 0);
    }
}

TEST(M640Convert, ScreensBeyondTheImageAreCountedAndScreensWithoutADateKeepTheDefaultTime) {
    auto b = Logger(6);
    // Month 13 makes the thumbnail's stamp invalid, while the screen keeps the valid kDiez stamp.
    b.Thumbnail(M640ImageBuilder::ScreenAt({24, 13, 1, 8, 0, 0})).Screen(M640ImageBuilder::ScreenAt(kDiez));
    Bytes imagen = b.Build();
    M640ImageBuilder::Poke(imagen, 10, 60000, 2);  // far more screens than the image holds
    const auto c = Convierte(imagen);
    ASSERT_EQ(c.pantallas.size(), 2u);
    EXPECT_EQ(c.pantallas[0]->Tiempo, MapaDeBits().Tiempo) << "month 13: the picture keeps its default time";
    EXPECT_EQ(c.pantallas[1]->Tiempo, At(2024, 3, 15, 10, 0, 0));
    // The screens the image lacks, and the set-up block that now lies inside them.
    EXPECT_GE(c.resultado.Informe.FueraDeImagen, 59999u);
    // An undated picture keeps the default time and is not counted as an invalid date.
    EXPECT_EQ(c.resultado.Informe.FechasInvalidas, 0u);
    // Mode 6 writes no measurement records, so only the info record remains.
    EXPECT_EQ(Clases(c.registros), "l");
}

TEST(M640Convert, SetUpBlockBeyondTheImageLeavesTheConfigurationAndCountsTheDamage) {
    // Code 111 takes the interval from the seconds word. The block therefore holds a non-default
    // value that would show if it were applied.
    Bytes imagen = Logger(0).Setup16(14, 111).Build();
    // 0xFFFFFFF0 plus the block length overflows 32 bits, and 0x7FFFFFF0 lies far past the end.
    // Size − 91 starts inside the image but leaves only 91 bytes, while the block uses byte 91
    // (Setup8(91, …) below), so it runs one byte past the end.
    for (std::uint32_t offset : {0xFFFFFFF0u, 0x7FFFFFF0u, static_cast<std::uint32_t>(imagen.size() - 91)}) {
        // Image bytes 18 to 21 hold where the set-up block starts.
        M640ImageBuilder::Poke(imagen, 18, offset, 4);
        const auto c = Convierte(imagen);
        EXPECT_EQ(c.resultado.Total, 1);
        // In each case the configuration stays default and exactly one out-of-image region is
        // counted.
        EXPECT_EQ(c.config, Configuration());
        EXPECT_EQ(c.resultado.Informe.FueraDeImagen, 1u);
    }
}

TEST(M640Convert, SetUpBlockSetsTheConfiguration) {
    // Wiring code 4, which the delta tests below treat as a delta connection.
    auto b = Logger(6, 4);
    b.Setup16(8, 43).Setup16(10, 51).Setup16(12, 54).Setup16(14, 111).Setup16(18, 3725);
    b.Setup16(28, 30).Setup16(30, 10).Setup32(84, 300).Setup8(88, 1).Setup8(91, 1).Setup16(50, 3);
    b.Setup16(32, 13).Setup16(40, 110).Setup16(34, 17).Setup16(42, 87);
    const auto c = Convierte(b.Build());
    const Configuration& k = c.config;
    EXPECT_EQ(k.PT, 10);
    EXPECT_EQ(k.ST, 1000);
    EXPECT_EQ(k.PC, 300);
    EXPECT_EQ(k.SC, 1000);
    // Range code 43 reads as 260 V nominal. Frequency code 54 reads as 60 Hz with letter 'U',
    // against 53 giving 50 Hz and 'E'.
    EXPECT_FLOAT_EQ(k.VNom, 260.0f);
    EXPECT_FLOAT_EQ(k.CNom, 51.0f);
    EXPECT_FLOAT_EQ(k.FNom, 60.0f);
    EXPECT_EQ(k.Topol, 4);
    EXPECT_EQ(k.Idiom, 3);
    EXPECT_EQ(k.NomFa, 'U');
    // 3725 s is 1 h 2 min 5 s. TDateTime day 0 is 1899-12-30, so At returns just that day
    // fraction, 3725 / 86400 ≈ 0.0431.
    EXPECT_DOUBLE_EQ(k.PeriodoIntegracion, At(1899, 12, 30, 1, 2, 5));
    // Only channels 0 to 2 get swell and dip limits; the others stay 0.
    for (std::size_t ch = 0; ch < 8; ++ch) {
        EXPECT_EQ(k.Pico[ch], ch < 3 ? 286 : 0) << ch;  // 260 x 110 / 100
        EXPECT_EQ(k.Dip[ch], ch < 3 ? 226 : 0) << ch;   // 260 x 87 / 100 = 226.2
    }
}

TEST(M640Convert, LimitsAreWholeVoltsComputedExactly) {
    struct Caso {
        std::int16_t rango, codigo;
        std::int32_t limite;
    };
    // In binary floating point 220 x 1.15 is 252.99999999999997: the limits are computed in integers.
    const Caso casos[] = {{41, 10, 241}, {41, 14, 218}, {41, 11, 253}, {40, 12, 253}, {46, 12, 437}, {47, 12, 460},
                          {35, 16, 48},  {49, 15, 432}, {41, 18, 0},   {41, 9, 0}};
    // With range 41 at 230 V, code 11 gives 253 = 230 × 1.1 and code 10 gives the whole-volt limit
    // 241. Codes 18 and 9 lie outside the table and leave the limit at 0.
    for (const auto& c : casos) {
        M640SetupBlock bloque;
        bloque.voltageRange = c.rango;
        bloque.swellCode = c.codigo;
        bloque.dipCode = c.codigo;
        Configuration config;
        AplicaConfiguracionM640(bloque, config);
        // Both codes are set to the same value. Codes below 14 are checked as the swell limit in
        // Pico and the others as the dip limit in Dip, always on channel 1.
        const std::int32_t limite = c.codigo < 14 ? config.Pico[1] : config.Dip[1];
        EXPECT_EQ(limite, c.limite) << "range " << c.rango << " code " << c.codigo;
    }
    M640SetupBlock sinRango;
    sinRango.voltageRange = 7;
    sinRango.frequencyCode = 53;
    Configuration config;
    AplicaConfiguracionM640(sinRango, config);
    EXPECT_FLOAT_EQ(config.VNom, 230.0f);  // an unknown range leaves the nominal voltage
    EXPECT_FLOAT_EQ(config.FNom, 50.0f);
    // The frequency code still applies, so 53 gives 50 Hz and letter 'E', and PT and PC stay 1.
    EXPECT_EQ(config.NomFa, 'E');
    EXPECT_EQ(config.PT, 1);
    EXPECT_EQ(config.PC, 1);
}

TEST(M640Convert, IntervalCodes) {
    struct Caso {
        std::int16_t codigo;
        std::uint16_t segundos;
        double esperado;
    };
    // Codes 100, 104 and 110 are fixed intervals of 0.5 s, 10 s and 1200 s, and 111 takes the
    // seconds word. Codes 99 and 112 lie outside the table and keep the default, even with a
    // seconds word of 5.
    const Caso casos[] = {{100, 0, 0.5}, {104, 0, 10}, {110, 0, 1200}, {111, 3725, 3725}, {99, 0, -1}, {112, 5, -1}};
    for (const auto& c : casos) {
        const auto r = Convierte(Logger(6).Setup16(14, static_cast<std::uint16_t>(c.codigo)).Setup16(18, c.segundos).Build());
        // PeriodoIntegracion is a fraction of a day, so 10 s gives 10 / 86400 ≈ 0.000116.
        const double esperado = c.esperado < 0 ? Configuration().PeriodoIntegracion : c.esperado / 86400.0;
        EXPECT_DOUBLE_EQ(r.config.PeriodoIntegracion, esperado) << c.codigo;
    }
}

namespace {

// A measurement or harmonics record whose payload word i holds i + 1, except the spectrum
// fundamentals, which hold 1000.
Bytes Identidad(std::size_t tamano, const std::vector<int>& fundamentales) {
    // Payload word w ends at byte 10 + 2w + 2, and the loop stops at the last whole word. A
    // 64-byte record thus gets words 0 to 26, holding 1 to 27.
    Bytes r = M640ImageBuilder::LogRecord(tamano, kDiez);
    for (int w = 0; 10 + 2 * w + 2 <= static_cast<int>(tamano); ++w) M640ImageBuilder::Word(r, w, static_cast<std::uint16_t>(w + 1));
    // Fundamental words get 1000, so each harmonic read as a percentage of its fundamental equals
    // its word value / 10.
    for (int f : fundamentales) M640ImageBuilder::Word(r, f, 1000);
    return r;
}

// dynamic_cast gives nullptr both for a null record and for a kind that is not a Medida, so the
// channel checks skip such records.
const Medida* ComoMedida(const BaseEvent* r) { return dynamic_cast<const Medida*>(r); }

}  // namespace

TEST(M640Convert, MeasurementLogsReadEveryValueFromItsWord) {
    struct Modo {
        std::int16_t modo;
        std::size_t tamano;
        std::vector<int> fundamentales;
        std::string clases;
        std::set<int> canales;
    };
    // Modes 0, 1 and 2 use voltage channels 0–2, 0–1 and 0 with their currents. Modes 7, 8 and 9
    // use the same channels and add '4', 'H' and spectrum 'A' records.
    const Modo modos[] = {
        {0, 64, {}, "MFl", {0, 1, 2, 4, 5, 6, 7}},
        {1, 52, {}, "MFl", {0, 1, 4, 5, 7}},
        {2, 40, {}, "MFl", {0, 4, 7}},
        {7, 484, {54, 79, 104, 129, 154, 179, 204}, "MF4HAl", {0, 1, 2, 4, 5, 6, 7}},
        {8, 354, {39, 64, 89, 114, 139}, "MF4HAl", {0, 1, 4, 5, 7}},
        {9, 224, {24, 49, 74}, "MF4HAl", {0, 4, 7}},
    };
    // (mode, kind, channel, field: a mean, n minimum, x maximum, word, factor)
    struct Valor {
        int modo;
        char clase;
        int canal;
        char campo;
        int palabra;
        double factor;
    };
    // Each expected value is (word + 1) × factor, because Identidad stores w + 1 in word w. For
    // mode 0, the channel 2 maximum reads word 8, giving 9 × 230 / 17600 ≈ 0.1176 V. In mode 1,
    // channel 4 reads word 6 for both its mean and its minimum.
    const Valor valores[] = {
        {0, 'M', 0, 'a', 0, kVoltios},    {0, 'M', 2, 'x', 8, kVoltios},    {0, 'M', 4, 'a', 9, kAmperios},
        {0, 'M', 7, 'n', 16, kAmperios},  {0, 'M', 7, 'x', 20, kAmperios},  {0, 'F', 0, 'a', 21, 0.01},
        {0, 'F', 0, 'x', 23, 0.01},       {1, 'M', 1, 'a', 1, kVoltios},    {1, 'M', 1, 'x', 5, kVoltios},
        {1, 'M', 4, 'a', 6, kAmperios},   {1, 'M', 4, 'n', 6, kAmperios},   {1, 'M', 7, 'x', 8, kAmperios},
        {1, 'F', 0, 'n', 16, 0.01},       {2, 'M', 0, 'n', 1, kVoltios},    {2, 'M', 4, 'a', 3, kAmperios},
        {2, 'M', 7, 'a', 4, kAmperios},   {2, 'M', 7, 'x', 8, kAmperios},   {2, 'F', 0, 'x', 11, 0.01},
        {7, 'M', 2, 'x', 8, kVoltios},    {7, 'M', 7, 'x', 20, kAmperios},  {7, '4', 4, 'a', 21, 0.01},
        {7, '4', 7, 'x', 32, 0.01},       {7, 'H', 0, 'a', 33, 0.1},        {7, 'H', 2, 'x', 41, 0.1},
        {7, 'H', 4, 'a', 42, 0.1},        {7, 'H', 7, 'x', 53, 0.1},        {7, 'F', 0, 'a', 229, 0.01},
        {7, 'F', 0, 'x', 231, 0.01},      {8, 'M', 1, 'x', 5, kVoltios},    {8, 'M', 5, 'x', 7, kAmperios},
        {8, '4', 4, 'a', 15, 0.01},       {8, '4', 7, 'x', 23, 0.01},       {8, 'H', 0, 'a', 24, 0.1},
        {8, 'H', 1, 'x', 29, 0.1},        {8, 'H', 4, 'a', 30, 0.1},        {8, 'H', 7, 'x', 38, 0.1},
        {8, 'F', 0, 'a', 164, 0.01},      {9, 'M', 0, 'x', 2, kVoltios},    {9, 'M', 7, 'x', 8, kAmperios},
        {9, '4', 4, 'a', 9, 0.01},        {9, '4', 7, 'x', 14, 0.01},       {9, 'H', 0, 'a', 15, 0.1},
        {9, 'H', 0, 'x', 17, 0.1},        {9, 'H', 4, 'a', 18, 0.1},        {9, 'H', 7, 'x', 23, 0.1},
        {9, 'F', 0, 'x', 101, 0.01},
    };
    // (mode, channel, first word of its spectrum block)
    const std::array<std::array<int, 3>, 12> espectros{{{7, 4, 54},
                                                        {7, 7, 129},
                                                        {7, 0, 154},
                                                        {7, 2, 204},
                                                        {8, 4, 39},
                                                        {8, 7, 89},
                                                        {8, 0, 114},
                                                        {8, 1, 139},
                                                        {9, 4, 24},
                                                        {9, 7, 49},
                                                        {9, 0, 74},
                                                        {9, 0, 74}}};
    for (const auto& m : modos) {
        const auto c = Convierte(Logger(m.modo).Record(Identidad(m.tamano, m.fundamentales)).Build());
        ASSERT_EQ(Clases(c.registros), m.clases) << "mode " << m.modo;
        // Class '4' records carry only channels 4 and up, so the expected set drops the voltage
        // channels.
        for (char clase : {'M', '4', 'H'})
            if (const auto* r = ComoMedida(Primero(c.registros, clase))) {
                std::set<int> esperados = m.canales;
                if (clase == '4') std::erase_if(esperados, [](int ch) { return ch < 4; });
                EXPECT_EQ(Canales(r->Presente), esperados) << "mode " << m.modo << " kind " << clase;
            }
        for (const auto& v : valores) {
            if (v.modo != m.modo) continue;
            const BaseEvent* r = Primero(c.registros, v.clase);
            ASSERT_NE(r, nullptr);
            float real = 0;
            const auto ch = static_cast<std::size_t>(v.canal);
            // 'F' records are a Desequilibrio with a single mean, minimum and maximum, so the
            // channel is ignored.
            if (v.clase == 'F') {
                const auto* f = static_cast<const Desequilibrio*>(r);
                real = v.campo == 'a' ? f->Medio : v.campo == 'n' ? f->Minimo : f->Maximo;
            } else {
                const auto* md = ComoMedida(r);
                real = v.campo == 'a' ? md->Medio[ch] : v.campo == 'n' ? md->Minimo[ch] : md->Maximo[ch];
            }
            EXPECT_FLOAT_EQ(real, static_cast<float>((v.palabra + 1) * v.factor))
                << "mode " << m.modo << " kind " << v.clase << " channel " << v.canal << " field " << v.campo;
        }
        // Harmonic h is read h − 1 words past its block's fundamental, as a percentage of that
        // fundamental. For mode 9 channel 0, block 74, s[2] is word 75, which holds 76, giving 76
        // × 100 / 1000 = 7.6. Blocks lie 25 words apart, and in mode 7 the current blocks come
        // before the voltage blocks.
        for (const auto& [modo, canal, bloque] : espectros) {
            if (modo != m.modo) continue;
            const auto* e = static_cast<const Espectro*>(Primero(c.registros, 'A'));
            const auto& s = e->Valores[static_cast<std::size_t>(canal)];
            ASSERT_EQ(s.size(), 52u);
            EXPECT_EQ(s[1], 0.0f);
            EXPECT_FLOAT_EQ(s[2], static_cast<float>((bloque + 2) * 100.0 / 1000)) << "mode " << modo << " ch " << canal;
            EXPECT_FLOAT_EQ(s[25], static_cast<float>((bloque + 25) * 100.0 / 1000)) << "mode " << modo << " ch " << canal;
            EXPECT_EQ(s[26], 0.0f);
        }
    }
}

TEST(M640Convert, DeltaWiringLeavesTheNeutralCurrentOutOfThreePhaseLogs) {
    // Mode 0 with a 64-byte record and mode 7 with a 484-byte record, each under wiring codes 1
    // and 4.
    for (std::int16_t modo : {0, 7}) {
        const std::size_t tamano = modo == 0 ? 64 : 484;
        for (std::int16_t wiring : {1, 4}) {
            // Word 0 holds 1, so the delta mean voltage checked below is kVoltios × √3 ≈ 0.02264
            // V.
            const auto c = Convierte(Logger(modo, wiring).Record(Identidad(tamano, {})).Build());
            for (char clase : {'M', '4', 'H'}) {
                if (const auto* r = ComoMedida(Primero(c.registros, clase))) {
                    EXPECT_FALSE(r->Presente[7]) << modo << clase << wiring;
                }
            }
            if (const auto* e = static_cast<const Espectro*>(Primero(c.registros, 'A'))) {
                EXPECT_FALSE(e->Presente[7]);
                // The spectrum keeps channel 6 even though channel 7 is dropped.
                EXPECT_TRUE(e->Presente[6]);
            }
            // The delta voltages are line voltages.
            EXPECT_FLOAT_EQ(ComoMedida(Primero(c.registros, 'M'))->Medio[0], static_cast<float>(kVoltios * 1.732050808));
        }
    }
}

TEST(M640Convert, SpectrumWithoutFundamentalIsAllZeros) {
    // A mode 9 record whose channel 4 and 7 fundamentals hold 1000 while the channel 0
    // fundamental, word 74, is set to 0.
    Bytes r = Identidad(224, {24, 49});
    M640ImageBuilder::Word(r, 74, 0);
    const auto c = Convierte(Logger(9).Record(r).Build());
    const auto* e = static_cast<const Espectro*>(Primero(c.registros, 'A'));
    ASSERT_TRUE(e->Presente[0]);
    // With a zero fundamental the channel stays present, but all 52 of its values are 0.
    EXPECT_EQ(e->Valores[0], std::vector<float>(52, 0.0f));
}

TEST(M640Convert, HalfSecondIntervalPlacesRecordsOnTheHalfSecond) {
    struct Caso {
        std::vector<std::uint8_t> segundos;
        std::vector<int> ms;
    };
    // Each case lists the stamped seconds of successive records and the milliseconds expected for
    // them. Two records stamped 0 and 1 become 10:00:00.500 and 10:00:01.000, while a lone record
    // stays on the whole second.
    const Caso casos[] = {{{0, 0, 1, 1}, {0, 500, 0, 500}}, {{0, 1}, {500, 0}}, {{0}, {0}}};
    for (const auto& caso : casos) {
        // Code 100 is the 0.5 s interval. Mode 2 gives an 'M' and an 'F' per record, and only the
        // 'M' times are checked.
        auto b = Logger(2).Setup16(14, 100);
        for (auto s : caso.segundos) b.Record(M640ImageBuilder::LogRecord(40, {24, 3, 15, 10, 0, s}));
        const auto c = Convierte(b.Build());
        std::size_t n = 0;
        for (const auto& r : c.registros) {
            if (r->Clase != 'M') continue;
            EXPECT_DOUBLE_EQ(r->Tiempo, At(2024, 3, 15, 10, 0, caso.segundos[n], caso.ms[n])) << n;
            ++n;
        }
        EXPECT_EQ(n, caso.segundos.size());
    }
}

TEST(M640Convert, LogRecordsBeyondTheImageOrWithoutADateAreSkippedAndCounted) {
    auto b = Logger(2);
    // Of the four stamps, 30 February and hour 24 are invalid; the first and last are kDiez.
    b.Record(M640ImageBuilder::LogRecord(40, kDiez)).Record(M640ImageBuilder::LogRecord(40, {24, 2, 30, 10, 0, 0}));
    b.Record(M640ImageBuilder::LogRecord(40, {24, 3, 15, 24, 0, 0})).Record(M640ImageBuilder::LogRecord(40, kDiez));
    Bytes imagen = b.Build();
    // Image bytes 22 to 25 hold the record count. Declaring 0xFFFFFFFF records when only four
    // exist counts the rest, 0xFFFFFFFF − 4, as outside the image.
    M640ImageBuilder::Poke(imagen, 22, 0xFFFFFFFF, 4);
    const auto c = Convierte(imagen);
    // The two valid records each give an 'M' and an 'F', while the two invalid ones are dropped
    // and counted.
    EXPECT_EQ(Clases(c.registros), "MFMFl");
    EXPECT_EQ(c.resultado.Informe.FechasInvalidas, 2u);
    EXPECT_EQ(c.resultado.Informe.FueraDeImagen, 0xFFFFFFFFu - 4);
    EXPECT_TRUE(c.resultado.Informe.Danado());
}

TEST(M640Convert, UnknownVoltageRangeConvertsNoValues) {
    // Range code 50 has no scale, so the mode 0 record yields nothing and only the scale flag is
    // raised.
    const auto c = Convierte(Logger(0).Setup16(8, 50).Record(Identidad(64, {})).Build());
    EXPECT_EQ(Clases(c.registros), "l");
    EXPECT_TRUE(c.resultado.Informe.EscalaInvalida);
}

namespace {

// A power record of mode 11 with per-phase active powers, power factors and energies.
Bytes Potencia3F() {
    Bytes r = M640ImageBuilder::LogRecord(296, kDiez);
    // Words 42 to 50 hold signed phase powers stored as two's complement in unsigned words. The
    // totals checked below show three means, then three minima, then three maxima.
    const std::int16_t activa[9] = {100, 200, -300, 90, 190, -310, 110, 210, -290};
    for (int i = 0; i < 9; ++i) M640ImageBuilder::Word(r, 42 + i, static_cast<std::uint16_t>(activa[i]));
    for (int i = 0; i < 9; ++i) M640ImageBuilder::Word(r, 51 + i, static_cast<std::uint16_t>(10 * (i + 1)));
    const std::int16_t factor[9] = {900, 600, -300, 800, 500, -400, 950, 700, -200};
    for (int i = 0; i < 9; ++i) M640ImageBuilder::Word(r, 60 + i, static_cast<std::uint16_t>(factor[i]));
    // 64-bit counts sit at words 78, 82 and 86, four words apart; the first is negative.
    M640ImageBuilder::Count64(r, 78, -7200000000LL);
    M640ImageBuilder::Count64(r, 82, 3600);
    M640ImageBuilder::Count64(r, 86, 36000);
    // Word 39 holds 5001, which the 'F' record reads as 50.01.
    M640ImageBuilder::Word(r, 39, 5001);
    return r;
}

}  // namespace

TEST(M640Convert, PowerLogsMakeElevenRecordsWithTheTotalsOfTheWiring) {
    // Energy per count: 0.2 × kVatios / 3600 × 0.25 ≈ 0.000436.
    const double energia = 0.2 * kVatios / 3600 * 0.25;
    auto c = Convierte(Logger(11, 0).Record(Potencia3F()).Build());
    // Eleven records, then the info record.
    ASSERT_EQ(Clases(c.registros), "MFWVC1e3Hwvl");
    EXPECT_FLOAT_EQ(static_cast<const Desequilibrio*>(Primero(c.registros, 'F'))->Medio, 50.01f);
    const auto* p = ComoMedida(Primero(c.registros, 'W'));
    // With star wiring, total channel 3 joins phases 0 to 2. Its mean is 100 + 200 − 300 = 0, its
    // minimum 90 + 190 − 310 = −30 and its maximum 110 + 210 − 290 = 30 counts.
    EXPECT_EQ(Canales(p->Presente), (std::set<int>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(p->Medio[2], static_cast<float>(-300 * kVatios));
    EXPECT_FLOAT_EQ(p->Medio[3], static_cast<float>(0 * kVatios));
    EXPECT_FLOAT_EQ(p->Minimo[3], static_cast<float>(-30 * kVatios));
    EXPECT_FLOAT_EQ(p->Maximo[3], static_cast<float>(30 * kVatios));
    const auto* pf = ComoMedida(Primero(c.registros, '1'));
    // The total power factor is the phase mean × 0.001: (900 + 600 − 300) / 3000 = 0.4 for the
    // means, and (800 + 500 − 400) / 3000 = 0.3 for the minima.
    EXPECT_FLOAT_EQ(pf->Medio[3], static_cast<float>(1.2 / 3));
    EXPECT_FLOAT_EQ(pf->Minimo[3], static_cast<float>(0.9 / 3));
    // An energy count gives equal mean, minimum and maximum, and the star total adds the three
    // counts.
    const auto* e = ComoMedida(Primero(c.registros, 'w'));
    EXPECT_FLOAT_EQ(e->Medio[0], static_cast<float>(-7200000000.0 * energia));
    EXPECT_EQ(e->Minimo[0], e->Medio[0]);
    EXPECT_EQ(e->Maximo[0], e->Medio[0]);
    EXPECT_FLOAT_EQ(e->Medio[3], static_cast<float>((-7200000000.0 + 3600 + 36000) * energia));
    // '3' has no total channel.
    EXPECT_EQ(Canales(ComoMedida(Primero(c.registros, '3'))->Presente), (std::set<int>{0, 1, 2}));

    // The delta voltages are line voltages, and so are the power factors.
    const double delta = kVatios * 1.732050808;
    // Under wiring 4 only total channel 3 is given. The expected totals use delta, kVatios × √3 ≈
    // 54.32 W per count.
    c = Convierte(Logger(11, 4).Record(Potencia3F()).Build());
    p = ComoMedida(Primero(c.registros, 'W'));
    EXPECT_EQ(Canales(p->Presente), (std::set<int>{3}));
    EXPECT_FLOAT_EQ(p->Medio[3], static_cast<float>(400 * delta));
    EXPECT_FLOAT_EQ(p->Maximo[3], static_cast<float>(400 * delta));
    const auto* q = ComoMedida(Primero(c.registros, 'V'));
    EXPECT_EQ(Canales(q->Presente), (std::set<int>{3}));
    EXPECT_FLOAT_EQ(q->Medio[3], static_cast<float>(10 * delta));
    // The delta energy total uses only the first count.
    EXPECT_FLOAT_EQ(ComoMedida(Primero(c.registros, 'w'))->Medio[3], static_cast<float>(-7200000000.0 * 0.2 * delta / 3600 * 0.25));
    EXPECT_FALSE(ComoMedida(Primero(c.registros, 'M'))->Presente[7]);
    EXPECT_FLOAT_EQ(ComoMedida(Primero(c.registros, 'W'))->Medio[3], static_cast<float>(400 * delta));

    // Wiring 1 gives a total of −200 counts from the same record.
    c = Convierte(Logger(11, 1).Record(Potencia3F()).Build());
    EXPECT_FLOAT_EQ(ComoMedida(Primero(c.registros, 'W'))->Medio[3], static_cast<float>(-200 * delta));

    // Wiring 2 gives the three phases without a total.
    c = Convierte(Logger(11, 2).Record(Potencia3F()).Build());
    EXPECT_EQ(Canales(ComoMedida(Primero(c.registros, 'W'))->Presente), (std::set<int>{0, 1, 2}));
}

TEST(M640Convert, TwoAndOnePhasePowerLogsSwapFactorAndDistortionPower) {
    // A mode 12 record: words 30 to 35 hold 100 to 600, and words 42 to 47 hold 500 to 505.
    Bytes r = M640ImageBuilder::LogRecord(210, kDiez);
    for (int i = 0; i < 6; ++i) M640ImageBuilder::Word(r, 30 + i, static_cast<std::uint16_t>(100 * (i + 1)));
    for (int i = 0; i < 6; ++i) M640ImageBuilder::Word(r, 42 + i, static_cast<std::uint16_t>(500 + i));
    auto c = Convierte(Logger(12).Record(r).Build());
    // 'e' now comes before '1', the reverse of the three-phase order.
    ASSERT_EQ(Clases(c.registros), "MFWVCe13Hwvl");
    const auto* p = ComoMedida(Primero(c.registros, 'W'));
    // Two-phase totals add two words: the mean is 100 + 200 = 300 and the maximum 500 + 600 = 1100
    // counts. The power factor total averages 500 and 501, times 0.001, giving 0.5005.
    EXPECT_FLOAT_EQ(p->Medio[3], static_cast<float>(300 * kVatios));
    EXPECT_FLOAT_EQ(p->Maximo[3], static_cast<float>(1100 * kVatios));
    EXPECT_FLOAT_EQ(ComoMedida(Primero(c.registros, '1'))->Medio[3], static_cast<float>(1001 * 0.5 * 0.001));
    EXPECT_FALSE(ComoMedida(Primero(c.registros, 'e'))->Presente[3]);
    EXPECT_EQ(Canales(ComoMedida(Primero(c.registros, 'M'))->Presente), (std::set<int>{0, 1, 4, 5, 7}));

    // Mode 13 with a 124-byte record still gives all eleven kinds, with only phase 0 in the power
    // record and channels 0, 4 and 7 in the harmonics record.
    c = Convierte(Logger(13).Record(M640ImageBuilder::LogRecord(124, kDiez)).Build());
    ASSERT_EQ(Clases(c.registros), "MFWVCe13Hwvl");
    EXPECT_EQ(Canales(ComoMedida(Primero(c.registros, 'W'))->Presente), (std::set<int>{0}));
    EXPECT_EQ(Canales(ComoMedida(Primero(c.registros, 'H'))->Presente), (std::set<int>{0, 4, 7}));
}
