/*
 * Tests the M640 image readers: the 46-byte header, the 92-byte setup block that follows it, the
 * scale factors derived from that block, the record and curve-point sizes per log mode, the bounds
 * checks on regions and items, and the six-byte dates. Each reader returns the offset just past
 * what it read, or -1 when the bytes do not fit or are not accepted. Each derived factor is an
 * optional that is empty for a code it cannot map, and no test depends on another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "M640Image.h"
#include "fixtures/m640_image/M640ImageBuilder.h"

namespace {

using Bytes = M640ImageBuilder::Bytes;

// With log mode 3 each record is 22 bytes, so two records take 44 bytes and begin after the header
// and the setup block.
TEST(M640Image, HeaderIsAcceptedOnlyForCommand102AndFormat5) {
    const Bytes image = M640ImageBuilder().LogMode(3).Record(Bytes(22, 0)).Record(Bytes(22, 0)).Build();
    M640ImageHeader h;
    // 46 is both the header's length and the offset where the setup block starts.
    ASSERT_EQ(LeeCabeceraM640(image, h), 46);
    EXPECT_EQ(h.logMode, 3);
    EXPECT_EQ(h.recordCount, 2u);
    EXPECT_EQ(h.setupOffset, 46);
    // 46 + 92 = 138: the records follow the 92-byte setup block.
    EXPECT_EQ(h.recordOffset, 46 + 92);
    EXPECT_EQ(h.curveOffset, 0);

    struct Caso {
        std::uint16_t comando, formato;
        int esperado;
    };
    // Only 102/5 passes; the last case swaps the two 16-bit words, so each word is checked at its
    // own position and not just as a set of values.
    for (const Caso c : {Caso{102, 5, 46}, Caso{102, 4, -1}, Caso{101, 5, -1}, Caso{5, 102, -1}}) {
        Bytes otra = image;
        M640ImageBuilder::Poke(otra, 0, c.comando, 2);
        M640ImageBuilder::Poke(otra, 2, c.formato, 2);
        M640ImageBuilder::Poke(otra, 22, 0xFFFFFFFF, 4);  // counts do not matter
        EXPECT_EQ(LeeCabeceraM640(otra, h), c.esperado) << c.comando << "/" << c.formato;
    }
    // 45 bytes, one short of the header, are refused, and so is an empty image.
    EXPECT_EQ(LeeCabeceraM640(Bytes(image.begin(), image.begin() + 45), h), -1);
    EXPECT_EQ(LeeCabeceraM640({}, h), -1);
}

TEST(M640Image, SetupBlockFieldsAndScaleFactors) {
    const Bytes image = M640ImageBuilder()
                            .LogMode(11)
                            .Setup16(6, 1)     // delta wiring
                            .Setup16(8, 41)    // 230 V
                            .Setup16(10, 51)   // current range
                            .Setup16(14, 111)
                            .Setup16(18, 3725)
                            .Setup16(20, 19)   // clamp with sensitivity
                            .Setup16(26, 250)  // 2.5
                            .Setup16(28, 30)
                            .Setup16(30, 10)
                            .Setup32(84, 40)
                            .Setup8(88, 1)
                            .Setup8(91, 1)
                            .Build();
    M640SetupBlock b;
    // The block read from offset 46 ends at 138, the same offset the header gives for the records.
    ASSERT_EQ(LeeConfiguracionM640(image, 46, b), 46 + 92);
    EXPECT_EQ(b.logMode, 11);
    EXPECT_EQ(b.wiring, 1);
    EXPECT_EQ(b.clampSensitivity, 250);
    EXPECT_EQ(b.ctRatio, 40u);
    EXPECT_EQ(b.phaseNaming, 1);
    // The interval comes back as a fraction of a day: 3725 / 86400 days is 3725 seconds.
    EXPECT_DOUBLE_EQ(*IntervaloM640(b) * 86400, 3725.0);

    // Nominal 230 V over 17600 counts, times the ratio 10 and √3 for the delta wiring; the event
    // scale is the same but over 2200 counts.
    EXPECT_DOUBLE_EQ(*EscalaTensionM640(b), 230.0 / 17600 * 10 * 1.732050808);
    EXPECT_DOUBLE_EQ(*EscalaTensionEventosM640(b), 230.0 / 2200 * 10 * 1.732050808);
    // With clamp type 19 the sensitivity 250 is read as 2.5 and the CT ratio 40 multiplies the
    // result: 500 · 0.1 / (11000 · 2.5) · 40.
    EXPECT_DOUBLE_EQ(*EscalaCorrienteM640(b), 500 * 0.1 / (11000 * 2.5) * 40);
    // Power is the voltage scale times 17600 times the current scale, so it changes whenever
    // either of them changes.
    EXPECT_DOUBLE_EQ(*EscalaPotenciaM640(b), *EscalaTensionM640(b) * 17600 * *EscalaCorrienteM640(b));

    b.vtSwitch = 0;
    b.wiring = 0;
    b.clampType = 0;
    b.currentRange = 0;
    b.ctSwitch = 0;
    // With the switches, wiring and clamp cleared, no ratio and no √3 apply: 230/17600 for voltage
    // and 150 / (11000 · 0.1) for current.
    EXPECT_DOUBLE_EQ(*EscalaTensionM640(b), 230.0 / 17600);
    EXPECT_DOUBLE_EQ(*EscalaCorrienteM640(b), 150 / (11000 * 0.1));

    // Starting 91 bytes before the end leaves one byte too few for the 92-byte block, and a
    // negative offset is refused.
    EXPECT_EQ(LeeConfiguracionM640(image, static_cast<std::int64_t>(image.size()) - 91, b), -1);
    EXPECT_EQ(LeeConfiguracionM640(image, -1, b), -1);
}

TEST(M640Image, InvalidCodesGiveNoFactorInsteadOfInfinity) {
    M640SetupBlock b;
    // Voltage range code 50 has no nominal voltage, so neither voltage nor power gets a factor;
    // with 35 the nominal voltage is 57 V.
    b.voltageRange = 50;
    EXPECT_FALSE(EscalaTensionM640(b));
    EXPECT_FALSE(EscalaPotenciaM640(b));
    b.voltageRange = 35;
    EXPECT_DOUBLE_EQ(*EscalaTensionM640(b), 57.0 / 17600);
    b.clampType = 19;
    b.clampSensitivity = 0;
    // A sensitivity of 0 for clamp type 19 gives no current factor, so no division by zero takes
    // place.
    EXPECT_FALSE(EscalaCorrienteM640(b));
    b.intervalCode = 112;
    EXPECT_FALSE(IntervaloM640(b));
    b.intervalCode = 100;
    // Interval code 100 gives half a second, while code 112 gives no interval.
    EXPECT_DOUBLE_EQ(*IntervaloM640(b) * 86400, 0.5);
    // The nominal-voltage table maps 49 to 480 V and has no entry for 34.
    EXPECT_EQ(TensionNominalM640(49), 480.0);
    EXPECT_FALSE(TensionNominalM640(34));
}

TEST(M640Image, RecordSizesByLogMode) {
    // Modes 6, 10 and -1 have no record size, while mode 16 has a size of zero bytes.
    const std::pair<int, std::optional<std::size_t>> casos[] = {
        {0, 64}, {1, 52}, {2, 40}, {3, 22}, {4, 22}, {5, 22}, {6, std::nullopt}, {7, 484}, {8, 354},
        {9, 224}, {10, std::nullopt}, {11, 296}, {12, 210}, {13, 124}, {16, 0}, {-1, std::nullopt},
    };
    for (const auto& [modo, tamano] : casos) EXPECT_EQ(TamanoRegistroM640(modo), tamano) << modo;
    EXPECT_EQ(TamanoPuntoCurvaM640(3), 16u);
    EXPECT_EQ(TamanoPuntoCurvaM640(4), 12u);
    EXPECT_EQ(TamanoPuntoCurvaM640(5), 8u);
}

TEST(M640Image, RegionsNeverReachOutsideTheImage) {
    // Room for three 22-byte records after the header, plus 5 bytes that cannot hold a fourth.
    const Bytes image(46 + 3 * 22 + 5, 0);
    EXPECT_EQ(ItemsDentroM640(image, 46, 3, 22), 3u);
    EXPECT_EQ(ItemsDentroM640(image, 46, 4, 22), 3u) << "the fourth record is cut off";
    // Only 71 bytes follow offset 46, fewer than one 484-byte item, so even the largest 32-bit
    // count yields none.
    EXPECT_EQ(ItemsDentroM640(image, 46, 0xFFFFFFFFull, 484), 0u);
    // Offsets before the image or past its end hold no items at all.
    EXPECT_EQ(ItemsDentroM640(image, -712, 10, 22), 0u);
    EXPECT_EQ(ItemsDentroM640(image, INT32_MAX, 1, 22), 0u);
    EXPECT_EQ(ItemM640(image, 46, 2, 22).size(), 22u);
    // Index 3 is the record cut short, so it gives an empty span instead of a partial one.
    EXPECT_TRUE(ItemM640(image, 46, 3, 22).empty());
    // An index near 2^32 times 712 bytes gives an empty span rather than one that points back into
    // the image.
    EXPECT_TRUE(ItemM640(image, 46, UINT32_MAX, 712).empty());
}

TEST(M640Image, DatesFromSixBytes) {
    // Year as an offset from 2000, then month, day, hour, minute and second: this gives 2026-12-14
    // 09:30:15.
    const std::array<std::uint8_t, 6> bien = {26, 12, 14, 9, 30, 15};
    const auto t = FechaM640(bien);
    ASSERT_TRUE(t);
    EXPECT_EQ(*lumetra::DecodeDateTime(*t), (lumetra::DateAndTime{{2026, 12, 14}, {9, 30, 15, 0}}));
    // Month 13, 30 February and hour 24 are each refused.
    for (const std::array<std::uint8_t, 6> mal : {std::array<std::uint8_t, 6>{26, 13, 1, 0, 0, 0},
                                                  std::array<std::uint8_t, 6>{26, 2, 30, 0, 0, 0},
                                                  std::array<std::uint8_t, 6>{26, 1, 1, 24, 0, 0}}) {
        EXPECT_FALSE(FechaM640(mal));
    }
}

}  // namespace
