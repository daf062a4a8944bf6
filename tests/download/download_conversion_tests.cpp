// Downloads convert: the images the protocols assemble from the simulated instruments place every
// record and every screen where the image readers look for them.
#include <gtest/gtest.h>

#include <cstring>

#include "ConvierteM640.h"
#include "ConvierteQ58.h"
#include "M640Logger.h"
#include "ProtocoloM640.h"
#include "ProtocolRig.h"
#include "ProtocoloQ58.h"
#include "Q58Meter.h"
#include "fixtures/m640_image/M640ImageBuilder.h"

using lumetra::peers::M640Logger;
using lumetra::peers::Q58Frame;
using lumetra::peers::Q58Meter;
using lumetra::testing::ProtocolRig;

namespace {

// Counts calls of DrawScreen. It is a plain global because the converter gets a bare function
// pointer with no context; Convert resets it before each run.
int screensDrawn = 0;

// Only counts the call and returns 0; its buffers are left untouched.
std::int16_t DrawScreen(std::uint16_t, const std::uint8_t*, std::uint8_t*) {
    ++screensDrawn;
    return 0;
}

// A voltage record (type 0, a 72-byte block) of day `day` of March 2026, 12:30 and `second` s.
std::vector<std::uint8_t> VoltageRecord(std::uint8_t day, std::uint8_t second) {
    // Payload byte n is block byte n + 4, so 66 payload bytes make the 72-byte block; the type
    // bytes 0-1 stay 0 for a voltage record.
    std::vector<std::uint8_t> payload(66, 0);
    // Year, month, day, hour, minute, second, in the order the comment above gives them.
    const std::uint8_t time[] = {26, 3, day, 12, 30, second};
    std::memcpy(payload.data() + 2, time, sizeof time);  // block bytes 6-11
    return payload;
}

// A screen block (1704 bytes) of type 10 (block bytes 4-5).
std::vector<std::uint8_t> ScreenPayload() {
    // Same offset rule: payload[0] is block byte 4, the type, and payload offset 16 is block byte
    // 20.
    std::vector<std::uint8_t> payload(1698, 0);
    payload[0] = 10;
    const std::uint8_t time[] = {26, 3, 1, 8, 0, 0};
    std::memcpy(payload.data() + 16, time, sizeof time);  // block bytes 20-25
    return payload;
}

struct Converted {
    ResultadoQ58 result;
    ListaRegistros records;
};

Converted Convert(const std::vector<std::uint8_t>& image) {
    Converted c;
    Configuration config;
    ListaPantallas pictures;
    screensDrawn = 0;
    // The drawer is passed in so the test can count the screens the converter finds.
    c.result = ConvierteImagenQ58(config, c.records, pictures, image, IdentidadInstrumento{"Q58", "1.4", ""}, &DrawScreen);
    return c;
}

}  // namespace

TEST(Q58DownloadConversion, RecordsAndScreensOfADownloadAreAllPlaced) {
    ProtocoloQ58 p;
    Q58Meter peer;
    ProtocolRig rig(p, &peer);
    // Seven records on days 1-7 with seconds 0-6, so no record repeats another.
    for (std::uint8_t i = 0; i < 7; ++i) peer.areas[Q58Meter::kConcatenated].records.push_back(VoltageRecord(1 + i, i));
    peer.screens = {ScreenPayload(), ScreenPayload()};
    p.Comienza();
    rig.run();
    // ASSERT, so a download that ended with another letter stops before its image is converted.
    ASSERT_EQ(rig.fins, std::vector<char>{'3'});

    const Converted c = Convert(p.Imagen);
    EXPECT_TRUE(c.result.Valida);
    EXPECT_FALSE(c.result.Informe.Danado());
    EXPECT_EQ(screensDrawn, 2);
    EXPECT_EQ(c.result.Informe.Pantallas, 2u);
    // Seven records give 7 × 3 + 1 = 22 entries.
    EXPECT_EQ(c.records.size(), 7u * 3 + 1);  // voltage, frequency and DC per record, then Info
}

TEST(Q58DownloadConversion, ScreensAreFoundWhenTheHeaderCountsNoRecords) {
    ProtocoloQ58 p;
    Q58Meter peer;
    ProtocolRig rig(p, &peer);
    peer.areas[Q58Meter::kConcatenated].records = {VoltageRecord(1, 0)};
    peer.screens = {ScreenPayload()};
    auto header = peer.headerFrame(Q58Meter::kConcatenated);
    // The reply frame's payload lies between 13 leading and 4 trailing bytes. Byte 2 is zeroed and
    // the payload is rebuilt into a new frame that replaces the header reply for the concatenated
    // area.
    std::vector<std::uint8_t> payload(header.begin() + 13, header.end() - 4);
    payload[2] = 0;
    peer.replaceReply("{250,hdr,recC,hdr1}\r", Q58Frame(payload));
    p.Comienza();
    rig.run();
    ASSERT_EQ(rig.fins, std::vector<char>{'3'});

    const Converted c = Convert(p.Imagen);
    EXPECT_FALSE(c.result.Informe.Danado());
    // The one screen is still drawn even though the header counts no records.
    EXPECT_EQ(screensDrawn, 1);
}

TEST(M640DownloadConversion, LogRecordsOfADownloadAreAllConverted) {
    M640ImageBuilder b;
    b.LogMode(0).Setup16(8, 41).Setup16(12, 53).Setup16(14, 105);
    // Five log records whose times differ only in the second.
    for (std::uint8_t i = 0; i < 5; ++i) b.Record(M640ImageBuilder::LogRecord(64, {26, 3, 1, 12, 30, static_cast<std::uint8_t>(i)}));
    ProtocoloM640 p;
    M640Logger peer(b.Build());
    ProtocolRig rig(p, &peer);
    p.Comienza();
    rig.run();
    ASSERT_EQ(rig.fins, std::vector<char>{'F'});

    Configuration config;
    ListaRegistros records;
    ListaPantallas pictures;
    const ResultadoM640 r = ConvierteDatosM640(config, records, p.Imagen, pictures, IdentidadInstrumento{"M640", "01.06", "1"});
    // Only a lower bound is checked: the total exceeds the five records put in.
    EXPECT_GT(r.Total, 5);
    EXPECT_FALSE(r.Informe.Danado());
    EXPECT_FLOAT_EQ(config.VNom, 230.0f);  // the set-up block sits where the reader looks
}
