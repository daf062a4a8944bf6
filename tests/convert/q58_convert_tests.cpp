// The Q58 clamp meter's memory image: log records into records, screen blocks into pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ConvierteQ58.h"
#include "Q58ImageBuilder.h"

namespace {

using q58fixture::Image;
using q58fixture::LogRecord;
using q58fixture::ScreenRecord;

// A stand-in for the screen library: remembers the records it was given and answers with a chosen code.
struct FakeLibrary {
    // Copies of the 1680 bytes handed to each draw call, shared by all tests; convert() clears
    // them first.
    static inline std::vector<std::vector<std::uint8_t>> seen;
    // Code that every draw returns; convert() keeps it, so a test sets it before converting and
    // puts 0 back afterwards.
    static inline std::int16_t answer = 0;
    // Writes only the first and the second-to-last output byte, so tests can check the 38519-byte
    // picture size and that the last byte stays 0.
    static std::int16_t draw(std::uint16_t index, const std::uint8_t* records, std::uint8_t* out) {
        EXPECT_EQ(index, 0);
        seen.emplace_back(records, records + 1680);
        out[0] = 'B';
        out[38517] = 0x5A;
        return answer;
    }
    static void reset(std::int16_t code = 0) {
        seen.clear();
        answer = code;
    }
};

struct Converted {
    Configuration config;
    ListaRegistros records;
    ListaPantallas pictures;
    ResultadoQ58 result;
    // Kind codes of all records in order, the closing 'l' included.
    std::vector<char> kinds() const {
        std::vector<char> k;
        for (const auto& r : records) k.push_back(r->Clase);
        return k;
    }
    template <class R>
    const R& at(std::size_t i) const {
        // records.at and a dynamic_cast to a reference throw on a missing index or a wrong type,
        // which fails the test instead of reading a wrong record.
        return dynamic_cast<const R&>(*records.at(i));
    }
};

// Strings longer than the Info fields, so the first test can check that they are cut to 18, 10 and
// 12 characters.
IdentidadInstrumento identity() { return {"ZAVIK Q58 CLAMP METER", "FW 01.02.03", "SN0123456789AB"}; }

Converted convert(const std::vector<std::uint8_t>& image, FuncionPantallaQ58 screen = &FakeLibrary::draw) {
    // Clears the seen blocks but keeps the chosen answer.
    FakeLibrary::reset(FakeLibrary::answer);
    Converted c;
    // A marker: tests without records check that conversion leaves this 0.5 day alone.
    c.config.PeriodoIntegracion = 0.5;
    c.result = ConvierteImagenQ58(c.config, c.records, c.pictures, image, identity(), screen);
    return c;
}

TEST(Q58Conversion, VoltageRecordsWithExponentsAndFrequencyCodes) {
    LogRecord r(72);
    // Exponent byte 14 is 2, so counts scale by 0.1: 2290 reads 229.0 and -5 reads -0.5; the
    // frequency triple reads 500 as 50.0, while 32767 and -32768 take the special values 99.99 and
    // 0.
    r.u8(14, 2).triple(16, 2290, 2345, 2301).triple(22, -5, 12, 3).triple(64, 500, 32767, -32768);
    const Converted c = convert(Image().records(0, 60).add(r).build());
    ASSERT_TRUE(c.result.Valida);
    EXPECT_EQ(c.config.Tipo, '3');
    EXPECT_EQ(c.config.Topol, 5);
    // PeriodoIntegracion is in days, so one minute times 1440 is 1.
    EXPECT_NEAR(c.config.PeriodoIntegracion * 1440, 1.0, 1e-12);  // 60 s
    EXPECT_EQ(c.kinds(), (std::vector<char>{'M', 'F', 'm', 'l'}));
    const auto& rms = c.at<Medida>(0);
    EXPECT_TRUE(rms.Presente[0]);
    EXPECT_FALSE(rms.Presente[4]);
    EXPECT_FLOAT_EQ(rms.Medio[0], 230.1f);
    EXPECT_FLOAT_EQ(rms.Minimo[0], 229.0f);
    const auto& f = c.at<Frecuencia>(1);
    EXPECT_FLOAT_EQ(f.Minimo, 50.0f);
    EXPECT_FLOAT_EQ(f.Maximo, 99.99f);
    EXPECT_FLOAT_EQ(f.Medio, 0.0f);
    EXPECT_FLOAT_EQ(c.at<MedidaDC>(2).Minimo[0], -0.5f);
    const auto when = lumetra::EncodeDateTime({{2024, 3, 15}, {10, 20, 0, 0}});
    EXPECT_DOUBLE_EQ(rms.Tiempo, *when);
    const auto& info = c.at<Info>(3);
    EXPECT_EQ(std::string(info.Modelo.data(), 18), "ZAVIK Q58 CLAMP ME");
    EXPECT_EQ(std::string(info.Firmware.data(), 10), "FW 01.02.0");
    EXPECT_EQ(std::string(info.NumeroSerie.data(), 12), "SN0123456789");
    // Info takes the same time as the only log record.
    EXPECT_DOUBLE_EQ(info.Tiempo, *when);
    // The count includes the Info record.
    EXPECT_EQ(c.result.Informe.Registros, 4u);
}

TEST(Q58Conversion, ExponentsBeyondTheFloatRangeGiveInfinitiesOfTheirSign) {
    LogRecord r(72);
    // Exponent 100 overflows the float scale: nonzero counts become infinities of their sign, and
    // 0 stays 0.
    r.u8(14, 100).triple(16, 2290, -2345, 0).triple(22, 1, 1, 1);
    const Converted c = convert(Image().records(0, 60).add(r).build());
    const auto& rms = c.at<Medida>(0);
    EXPECT_EQ(rms.Minimo[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(rms.Maximo[0], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(rms.Medio[0], 0.0f);
}

TEST(Q58Conversion, CurrentRecordsUseChannelFour) {
    LogRecord r(72);
    // Exponent 0 scales by 0.001, so the mean 200 reads 0.2 on channel 4; the second record makes
    // a second M F m group.
    r.u8(14, 0).triple(16, 100, 300, 200);
    const Converted c = convert(Image().records(1).add(r).add(LogRecord(72, 1)).build());
    EXPECT_EQ(c.kinds(), (std::vector<char>{'M', 'F', 'm', 'M', 'F', 'm', 'l'}));
    EXPECT_TRUE(c.at<Medida>(0).Presente[4]);
    EXPECT_FLOAT_EQ(c.at<Medida>(0).Medio[4], 0.2f);
}

TEST(Q58Conversion, HarmonicsWithThdAndOrderCodes) {
    struct Case {
        int thdMax;
        float min, max, mean;
    };
    // A special THD maximum decides the whole triple: 32767 gives 100 throughout, -32768 and
    // -32767 give 0; with a plain maximum of 50 the triple reads 1.2, 5 and the mean's limit
    // 999.9.
    for (const Case& t : {Case{32767, 100, 100, 100}, Case{-32768, 0, 0, 0}, Case{-32767, 0, 0, 0}, Case{50, 1.2f, 5, 999.9f}}) {
        LogRecord r(224);
        // Exponent 1 scales by 0.01, so the mean 1100 reads 11.0 on channel 4.
        r.u8(14, 1).triple(198, 12, t.thdMax, 32767).triple(210, 1000, 1200, 1100).triple(216, 600, 600, 600);
        // Order 1 sits at 84, order 3 at 84 + 12, order 9 at 84 + 48, order 10 at 136 and order 40
        // at 136 + 60; plain counts scale by 0.1, 32767 reads 100, and both low codes read 0.
        r.i16(84, 1000).i16(84 + 6 * 2, 32767).i16(84 + 6 * 8, -32767).i16(136, 125).i16(136 + 2 * 30, -32768);
        const Converted c = convert(Image().records(3, 60, 1).add(r).build());
        ASSERT_EQ(c.kinds(), (std::vector<char>{'M', 'H', 'F', 'A', 'l'}));
        EXPECT_TRUE(c.at<Medida>(0).Presente[4]);
        EXPECT_FLOAT_EQ(c.at<Medida>(0).Medio[4], 11.0f);
        const auto& thd = c.at<Distorsion>(1);
        EXPECT_FLOAT_EQ(thd.Minimo[4], t.min) << t.thdMax;
        EXPECT_FLOAT_EQ(thd.Maximo[4], t.max) << t.thdMax;
        EXPECT_FLOAT_EQ(thd.Medio[4], t.mean) << t.thdMax;
        const auto& spectrum = c.at<Espectro>(3).Valores[4];
        ASSERT_EQ(spectrum.size(), 41u);
        EXPECT_FLOAT_EQ(spectrum[0], 0.0f);
        EXPECT_FLOAT_EQ(spectrum[1], 100.0f);
        EXPECT_FLOAT_EQ(spectrum[3], 100.0f);   // 32767
        EXPECT_FLOAT_EQ(spectrum[9], 0.0f);     // -32767
        EXPECT_FLOAT_EQ(spectrum[10], 12.5f);
        EXPECT_FLOAT_EQ(spectrum[40], 0.0f);    // -32768
        EXPECT_TRUE(c.at<Espectro>(3).Presente[4]);
    }
}

TEST(Q58Conversion, PowerRecordsAndTheFactorKind) {
    LogRecord r(78);
    // Voltage reads 2300 as 230.0 and current reads 100 as 1.0, while the power triples read as
    // plain counts.
    r.u8(14, 2).u8(15, 1).u8(16, 3).u8(17, 4).triple(20, 2300, 2300, 2300).triple(26, 100, 100, 100)
        .triple(38, 1500, 1600, 1550).triple(44, 1700, 1800, 1750).triple(50, 300, 400, 350)
        .triple(56, 987, 32767, -32768).i16(68, 1234).i16(72, 56).triple(32, 500, 500, 500);
    // Types 4 and 5, with the last header argument 0 and 1, differ in the factor record's kind
    // code, '1' or '2'.
    const Converted pf = convert(Image().records(4, 60, 0, 0).add(r).build());
    EXPECT_EQ(pf.kinds(), (std::vector<char>{'M', 'W', 'V', 'C', '1', 'w', 'v', 'F', 'l'}));
    const Converted dpf = convert(Image().records(5, 60, 0, 1).add(r).build());
    EXPECT_EQ(dpf.kinds(), (std::vector<char>{'M', 'W', 'V', 'C', '2', 'w', 'v', 'F', 'l'}));
    EXPECT_FLOAT_EQ(pf.at<Medida>(0).Medio[0], 230.0f);
    EXPECT_FLOAT_EQ(pf.at<Medida>(0).Medio[4], 1.0f);
    EXPECT_FLOAT_EQ(pf.at<PActiva>(1).Medio[0], 1550.0f);
    EXPECT_FLOAT_EQ(pf.at<PReactiva>(2).Maximo[0], 400.0f);
    EXPECT_FLOAT_EQ(pf.at<SPower>(3).Minimo[0], 1700.0f);
    const auto& factor = pf.at<FactorPotencia>(4);
    // The factor reads 987 as 0.987, 32767 as its limit 1 and -32768 as 0; energy counts 1234 and
    // 56 read ten times larger, with minimum and mean left at 0.
    EXPECT_FLOAT_EQ(factor.Minimo[0], 0.987f);
    EXPECT_FLOAT_EQ(factor.Maximo[0], 1.0f);
    EXPECT_FLOAT_EQ(factor.Medio[0], 0.0f);
    const auto& energy = pf.at<EActiva>(5);
    EXPECT_FLOAT_EQ(energy.Maximo[0], 12340.0f);
    EXPECT_FLOAT_EQ(energy.Minimo[0], 0.0f);
    EXPECT_FLOAT_EQ(energy.Medio[0], 0.0f);
    EXPECT_FLOAT_EQ(pf.at<EReactiva>(6).Maximo[0], 560.0f);
}

TEST(Q58Conversion, ProfilesAddNothingAndScreensFollowThem) {
    // The 994-byte profile records add no record, yet the screen after them is still drawn.
    const Converted c = convert(Image().records(6).add(LogRecord(994)).add(LogRecord(994, 1)).screen(ScreenRecord(1, 6, 0)).build());
    EXPECT_EQ(c.kinds(), (std::vector<char>{'l'}));
    EXPECT_EQ(c.pictures.size(), 1u);
}

TEST(Q58Conversion, ScreensWithoutRecordsStartAtTwentyAndOtherBlocksAreSkipped) {
    // The middle block is passed over, so only the first and third blocks reach the library.
    ScreenRecord first(0, 0, 0), second(0, 1, 0), third(1, 6, 0);
    first.date(24, 1, 2, 3, 4, 5);
    third.date(25, 12, 31, 23, 59, 58);
    const auto image = Image().screen(first).screen(second, 9).screen(third).build();
    FakeLibrary::answer = 0;
    const Converted c = convert(image);
    ASSERT_EQ(FakeLibrary::seen.size(), 2u);
    // With no records the header is 20 bytes; each block takes 1704 bytes, and the library
    // receives its 1680 bytes from offset 8.
    EXPECT_EQ(0, std::memcmp(FakeLibrary::seen[0].data(), image.data() + 20 + 8, 1680));
    EXPECT_EQ(0, std::memcmp(FakeLibrary::seen[1].data(), image.data() + 20 + 2 * 1704 + 8, 1680));
    ASSERT_EQ(c.pictures.size(), 2u);
    EXPECT_EQ(c.pictures[0]->Datos.size(), 38519u);
    EXPECT_EQ(c.pictures[0]->Datos[0], 'B');
    EXPECT_EQ(c.pictures[0]->Datos[38517], 0x5A);
    // The fake never writes the last of the 38519 bytes, so it must stay 0.
    EXPECT_EQ(c.pictures[0]->Datos[38518], 0);
    EXPECT_DOUBLE_EQ(c.pictures[0]->Tiempo, *lumetra::EncodeDateTime({{2024, 1, 2}, {3, 4, 5, 0}}));
    EXPECT_DOUBLE_EQ(c.pictures[1]->Tiempo, *lumetra::EncodeDateTime({{2025, 12, 31}, {23, 59, 58, 0}}));
    EXPECT_DOUBLE_EQ(c.config.PeriodoIntegracion, 0.5);  // left as the download set it
    EXPECT_EQ(c.kinds(), (std::vector<char>{'l'}));
    EXPECT_EQ(c.result.Informe.Pantallas, 2u);
}

TEST(Q58Conversion, ScreensFollowTheLongHeaderWhenAnAreaHoldsRecords) {
    // The meter reports records in area 1, but the header's record count is 0: the download wrote the
    // 26-byte header, and the screens begin after it.
    const auto image = Image().areaCount(3).recordCount(0).screen(ScreenRecord(1, 6, 0)).build();
    ASSERT_EQ(image.size(), 26u + 1704u);
    const Converted c = convert(image);
    ASSERT_EQ(FakeLibrary::seen.size(), 1u);
    // Block data again starts 8 bytes in, now after the 26-byte header.
    EXPECT_EQ(0, std::memcmp(FakeLibrary::seen[0].data(), image.data() + 26 + 8, 1680));
    EXPECT_EQ(c.pictures.size(), 1u);
    EXPECT_DOUBLE_EQ(c.config.PeriodoIntegracion, 0.5);  // no records: the interval is not taken
}

TEST(Q58Conversion, RefusedScreensAreNotAppendedAndAreNamed) {
    // Every draw refuses with 203; the answer is reset to 0 afterwards because it is shared with
    // later tests.
    FakeLibrary::answer = 203;
    const Converted c = convert(Image().screen(ScreenRecord(1, 0, 0)).screen(ScreenRecord(1, 0, 0)).build());
    FakeLibrary::answer = 0;
    EXPECT_TRUE(c.pictures.empty());
    // Each refusal names the screen by its 1-based position and the library's code.
    EXPECT_EQ(c.result.Rechazos, (std::vector<RechazoQ58>{{1, 203}, {2, 203}}));
}

TEST(Q58Conversion, ScreenWithAnInvalidDateIsKeptWithTheDefaultTime) {
    ScreenRecord sinFecha(1, 6, 0);
    sinFecha.date(24, 13, 40, 25, 0, 0);
    const Converted c = convert(Image().screen(sinFecha).build());
    ASSERT_EQ(c.pictures.size(), 1u);
    // An impossible date keeps the default MapaDeBits time and, unlike a log record's date, is not
    // counted.
    EXPECT_EQ(c.pictures[0]->Tiempo, MapaDeBits().Tiempo);
    EXPECT_EQ(c.result.Informe.FechasInvalidas, 0u);
}

TEST(Q58Conversion, DamagedImagesConvertWhatFitsAndReportTheRest) {
    const auto full = Image().records(0).add(LogRecord(72)).add(LogRecord(72, 1)).screen(ScreenRecord(1, 6, 0)).build();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        bool valid;
        std::size_t records;  // Info included
        std::size_t pictures;
        std::size_t missing;
    };
    // Keeps the first n bytes of the whole image.
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<long>(n)); };
    // The whole image is a 26-byte header, two 72-byte records and one 1704-byte screen block. A
    // cut in the header still gives Info with both records and the screen missing; a cut after 8 +
    // 1680 block bytes still draws the screen. A claimed 1000000 records with one held gives its M
    // F m plus Info and 999999 missing, while negative counts report nothing missing.
    const Case cases[] = {
        {"whole", full, true, 7, 1, 0},
        {"14 bytes", cut(14), false, 0, 0, 0},
        {"header cut before the interval", cut(22), true, 1, 0, 3},
        {"second record cut", cut(26 + 72 + 40), true, 4, 0, 2},
        {"screen record cut", cut(26 + 144 + 8 + 1000), true, 7, 0, 1},
        {"screen block tail cut", cut(26 + 144 + 8 + 1680), true, 7, 1, 0},
        {"more records than held", Image().records(0).add(LogRecord(72)).recordCount(1000000).build(), true, 4, 0, 999999},
        {"more screens than held", Image().screen(ScreenRecord(1, 6, 0)).screenCount(32000).build(), true, 1, 1, 31999},
        {"negative counts", Image().records(0).recordCount(-5).screenCount(-1).build(), true, 1, 0, 0},
        {"type without a decoder", Image().records(2).add(LogRecord(72)).build(), true, 1, 0, 0},
        {"invalid date", Image().records(0).add(LogRecord(72).time(24, 13, 1, 0, 0, 0)).build(), true, 1, 0, 0},
    };
    for (const auto& t : cases) {
        const Converted c = convert(t.image);
        EXPECT_EQ(c.result.Valida, t.valid) << t.what;
        EXPECT_EQ(c.records.size(), t.records) << t.what;
        EXPECT_EQ(c.pictures.size(), t.pictures) << t.what;
        EXPECT_EQ(c.result.Informe.FueraDeImagen, t.missing) << t.what;
    }
    // The record with month 13 is dropped and counted once as an invalid date.
    EXPECT_EQ(convert(Image().records(0).add(LogRecord(72).time(24, 13, 1, 0, 0, 0)).build()).result.Informe.FechasInvalidas, 1u);
    for (std::size_t n = 0; n <= full.size(); n += (n < 40 ? 1 : 97)) convert(cut(n));  // no read outside the image
}

TEST(Q58Conversion, SpecialValueRule) {
    // -32768 reads 0, -32767 the low limit and 32767 the high limit; any other count is scaled, so
    // 125 * 0.1 = 12.5.
    EXPECT_EQ(ValorEspecialQ58(-32768, 0.1, 5, 7), 0.0);
    EXPECT_EQ(ValorEspecialQ58(-32767, 0.1, 5, 7), 5.0);
    EXPECT_EQ(ValorEspecialQ58(32767, 0.1, 5, 7), 7.0);
    EXPECT_DOUBLE_EQ(ValorEspecialQ58(125, 0.1, 5, 7), 12.5);
}

TEST(Q58Conversion, DrawsTheScreensWithTheLibraryFromTheProgramFolder) {
    std::vector<std::string> messages;
    Configuration config;
    ListaRegistros records;
    ListaPantallas pictures;
    ScreenRecord bad(3, 0, 0);
    const auto image = Image().records(0).add(LogRecord(72)).screen(ScreenRecord(1, 6, 0)).screen(bad)
                           .screen(ScreenRecord(0, 3, 2)).build();
    // Real screen library from the program folder: two blocks draw, while the second block is
    // refused with code 100.
    const auto result = ConvierteDatosQ58(config, records, pictures, image, identity(), Q58_PROGRAM_DIR,
                                          [&](const std::string& m) { messages.push_back(m); });
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(pictures.size(), 2u);
    for (const auto& p : pictures) {
        EXPECT_EQ(p->Datos[0], 'B');
        EXPECT_EQ(p->Datos[1], 'M');
        EXPECT_EQ(p->Datos.size(), 38519u);
    }
    EXPECT_EQ(result.Rechazos, (std::vector<RechazoQ58>{{2, 100}}));
    EXPECT_EQ(records.size(), 4u);
}

TEST(Q58Conversion, MissingLibraryGivesBothMessagesAndStillConvertsTheRecords) {
    std::vector<std::string> messages;
    Configuration config;
    ListaRegistros records;
    ListaPantallas pictures;
    const auto image = Image().records(0).add(LogRecord(72)).screen(ScreenRecord(1, 6, 0)).build();
    // The folder does not exist, so both warnings arrive and no picture is made, yet the record
    // still converts into M F m plus Info.
    const auto result = ConvierteDatosQ58(config, records, pictures, image, identity(), "/nonexistent-folder",
                                          [&](const std::string& m) { messages.push_back(m); });
    EXPECT_TRUE(result.Valida);
    EXPECT_EQ(messages, (std::vector<std::string>{kAvisoSinBibliotecaQ58, kAvisoSinFuncionQ58}));
    EXPECT_TRUE(pictures.empty());
    EXPECT_EQ(records.size(), 4u);
    EXPECT_EQ(records.back()->Clase, 'l');
}

}  // namespace
