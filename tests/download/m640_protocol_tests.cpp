// The M640 logger download against the simulated logger: the assembled image, the layout the
// directory gives, and the faults of the line (bad CRC, short and oversized replies, garbage,
// time-outs, late replies).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "M640Image.h"
#include "M640Logger.h"
#include "LineFaults.h"
#include "ProtocolRig.h"
#include "ProtocoloM640.h"
#include "ProtocoloQ58.h"
#include "fixtures/m640_image/M640ImageBuilder.h"
#include "fixtures/RandomBytes.h"

using lumetra::peers::Bytes;
using lumetra::peers::Faults;
using lumetra::peers::M640Frame;
using lumetra::peers::M640Logger;
using lumetra::testing::ProtocolRig;
using namespace lumetra::testing;
using lumetra::test::RandomBytes;

namespace {

M640ImageBuilder::ScreenRecord Screen(unsigned seed) {
    M640ImageBuilder::ScreenRecord r{};
    const auto bytes = RandomBytes(r.size(), seed);
    std::copy(bytes.begin(), bytes.end(), r.begin());
    return r;
}

// The example layout: 1 thumbnail, 2 screens, log mode 4 (22-byte records, 12-byte points),
// 3 records, 2 curve points.
std::vector<std::uint8_t> ExampleImage(int curves = 2, int records = 3) {
    M640ImageBuilder b;
    b.LogMode(4).Setup16(8, 41).Setup16(14, 105).Thumbnail(Screen(1)).Screen(Screen(2)).Screen(Screen(3));
    for (int i = 0; i < records; ++i) b.Record(RandomBytes(22, 10 + static_cast<unsigned>(i)));
    for (int i = 0; i < curves; ++i) b.CurvePoint(RandomBytes(12, 20 + static_cast<unsigned>(i)));
    auto image = b.Build();
    M640ImageBuilder::Poke(image, 38, 0xA1B2C3D4, 4);  // a field the program keeps as sent
    return image;
}

std::int32_t I32(const std::vector<std::uint8_t>& image, std::size_t at) {
    return static_cast<std::int32_t>(image.at(at) | image.at(at + 1) << 8 | image.at(at + 2) << 16 |
                                     static_cast<std::uint32_t>(image.at(at + 3)) << 24);
}

struct Download {
    explicit Download(std::vector<std::uint8_t> image = ExampleImage()) : peer(std::move(image)), rig(p, &peer) {}
    void run() {
        p.Comienza();
        rig.run();
    }
    int requests(const std::string& command) const { return peer.count(command); }
    ProtocoloM640 p;
    M640Logger peer;
    ProtocolRig rig;
};

const std::vector<std::string> kExampleCommands{
    "\r",  "{100,dir,}\r", "{102,rec,hdr1}\r", "{102,rec,rec0}\r", "{102,rec,rec1}\r", "{102,rec,rec2}\r",
    "{102,rec,scr0}\r", "{102,rec,scr1}\r", "{102,rec,thu0}\r", "{102,rec,crv0}\r", "{102,rec,crv1}\r"};

}  // namespace

// The same download with the replies whole, byte by byte and cut inside the frame head.
class M640Splits : public ::testing::TestWithParam<Faults> {};

TEST_P(M640Splits, FullDownloadAssemblesTheLoggersImage) {
    Download d;
    d.peer.setDefaultFaults(GetParam());
    d.run();

    ASSERT_EQ(d.rig.fins, std::vector<char>{'F'});
    EXPECT_EQ(d.peer.commands(), kExampleCommands);
    const auto& image = d.p.Imagen;
    EXPECT_EQ(I32(image, 6), 46);
    EXPECT_EQ(I32(image, 12), 758);
    EXPECT_EQ(I32(image, 18), 2182);
    EXPECT_EQ(I32(image, 26), 2274);
    EXPECT_EQ(I32(image, 34), 2340);
    EXPECT_EQ(image.size(), 2372u);  // 16 bytes of room per curve point
    EXPECT_EQ(image, d.peer.expectedDownload());
    EXPECT_EQ(d.p.TotalPaquetes, 8u);
    EXPECT_EQ(d.p.Errores, 0);
    EXPECT_EQ(d.rig.timeouts, 0);
    ASSERT_FALSE(d.rig.progress.empty());
    EXPECT_EQ(d.rig.progress.back().Porcentaje, 100);

    // The image reads back through the image helpers.
    M640ImageHeader h;
    ASSERT_EQ(LeeCabeceraM640(image, h), 46);
    M640SetupBlock setup;
    EXPECT_EQ(LeeConfiguracionM640(image, h.setupOffset, setup), 2274);
    EXPECT_EQ(setup.logMode, 4);
    EXPECT_EQ(setup.voltageRange, 41);
    EXPECT_EQ(ItemsDentroM640(image, h.recordOffset, h.recordCount, 22), 3u);
}

INSTANTIATE_TEST_SUITE_P(Reads, M640Splits,
                         ::testing::Values(Faults{}, ByteByByte(), SplitAt({1, 9, 11, 12, 13, 14, 15, 20})));

TEST(ProtocoloM640, NoCurvesGiveCurveOffsetZeroAndTheImageEndsWithTheLastRecord) {
    Download d(ExampleImage(0));
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'F'});
    EXPECT_EQ(I32(d.p.Imagen, 34), 0);
    EXPECT_EQ(d.p.Imagen.size(), 2340u);
    EXPECT_EQ(d.p.Imagen, d.peer.image());
}

// Faults on the reply to one record: the record ends up stored once, at its place, and the
// download goes on.
struct RecordFault {
    const char* name;
    std::function<void(M640Logger&)> inject;
    int requests;         // times record 1 is requested
    int timeouts;
    const char* logLine;  // a line the fault must log ("" for none)
};

class M640RecordFaults : public ::testing::TestWithParam<RecordFault> {};

TEST_P(M640RecordFaults, RecordIsStoredOnceAtItsPlace) {
    const RecordFault& f = GetParam();
    Download d;
    f.inject(d.peer);
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'F'});
    EXPECT_EQ(d.p.Imagen, d.peer.expectedDownload());
    EXPECT_EQ(d.requests("{102,rec,rec1}\r"), f.requests);
    EXPECT_EQ(d.requests("{102,rec,rec2}\r"), 1);
    EXPECT_EQ(d.rig.timeouts, f.timeouts);
    if (*f.logLine) {
        EXPECT_TRUE(d.rig.logged(f.logLine)) << f.logLine << "\n" << ::testing::PrintToString(d.rig.log);
    }
    EXPECT_EQ(d.rig.progress.back().Paquetes, 8);  // a failed item is not counted twice
}

const std::string kRec1 = "{102,rec,rec1}\r";

INSTANTIATE_TEST_SUITE_P(
    Faults, M640RecordFaults,
    ::testing::Values(
        RecordFault{"BadCrc", [](M640Logger& l) { l.faultCommand(kRec1, Corrupt(20)); }, 2, 0, "CRC Mismatch"},
        // The previous record's frame is still in the buffer behind a short reply: it must not be
        // stored as record 1.
        RecordFault{"Fail", [](M640Logger& l) { l.replaceReply(kRec1, Bytes("{fail}\r\n")); }, 2, 0, ""},
        RecordFault{"FailByteByByte",
                    [](M640Logger& l) {
                        l.replaceReply(kRec1, Bytes("{fail}\r\n"));
                        l.faultCommand(kRec1, ByteByByte());
                    },
                    2, 0, ""},
        RecordFault{"Empty", [](M640Logger& l) { l.replaceReply(kRec1, Bytes("{empty}\r\n")); }, 2, 0, ""},
        RecordFault{"TrailingNewline",
                    [](M640Logger& l) {
                        auto frame = l.frameFor(kRec1);
                        frame.push_back('\n');
                        l.replaceReply(kRec1, frame);
                    },
                    2, 1, "Too Many Bytes received"},
        RecordFault{"GarbageBeforeTheFrame",
                    [](M640Logger& l) {
                        auto bytes = Bytes("\n\x7f}{x");
                        const auto frame = l.frameFor(kRec1);
                        bytes.insert(bytes.end(), frame.begin(), frame.end());
                        l.replaceReply(kRec1, bytes);
                    },
                    1, 0, ""},
        RecordFault{"PayloadShorterThanARecord",
                    [](M640Logger& l) {
                        const std::vector<std::uint8_t> shortPayload(2 + 21, 0x55);
                        l.replaceReply(kRec1, M640Frame(shortPayload));
                    },
                    2, 0, "Frame too short: 23 payload bytes"},
        RecordFault{"LengthBeyondTheBuffer", [](M640Logger& l) { l.replaceReply(kRec1, Bytes("{102,dat,}\r\n")); }, 2, 1,
                    "Frame too long for the receive buffer"},
        RecordFault{"DroppedByte", [](M640Logger& l) { l.faultCommand(kRec1, Drop(30)); }, 2, 1, ""},
        RecordFault{"Silent", [](M640Logger& l) { l.faultCommand(kRec1, Silent(), 4); }, 5, 4, ""},
        // Delayed past the time-out: the late reply is stored, the answer to the resend is drained.
        RecordFault{"LateReply", [](M640Logger& l) { l.faultCommand(kRec1, Delay(2700)); }, 2, 1,
                    "Discarded 41 bytes of a late reply"},
        RecordFault{"LateReplyAfterTwoResends", [](M640Logger& l) { l.faultCommand(kRec1, Delay(4200)); }, 3, 2,
                    "Discarded 82 bytes of a late reply"}),
    [](const ::testing::TestParamInfo<RecordFault>& i) { return i.param.name; });

// Whatever request the logger stops answering, the wake-up and the set-up block included, it
// is sent five times and the download ends with code 0 (2500 ms, then 1000 ms per resend).
TEST(ProtocoloM640, FiveTimeOutsInARowEndWithCodeZeroAtEveryRequest) {
    for (const char* command : {"\r", "{100,dir,}\r", "{102,rec,hdr1}\r", "{102,rec,scr0}\r"}) {
        Download d;
        d.peer.faultCommand(command, Silent(), -1);
        d.run();
        ASSERT_EQ(d.rig.fins, std::vector<char>{0}) << command;
        EXPECT_EQ(d.requests(command), 5) << command;
        EXPECT_EQ(d.peer.commands().back(), command);
        const auto sent = std::find_if(d.rig.writes.begin(), d.rig.writes.end(), [&](auto& w) { return w.text == command; });
        EXPECT_EQ(d.rig.finTimes.back() - sent->atMs, 2500 + 4 * 1000) << command;
        EXPECT_FALSE(d.rig.timerOn) << command;
    }
}

TEST(ProtocoloM640, TimeOutsCountOnlyInARow) {
    Download d;
    for (const char* c : {"{100,dir,}\r", "{102,rec,rec0}\r", "{102,rec,scr1}\r"})
        d.peer.faultCommand(c, Silent(), 4);
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'F'});
    EXPECT_EQ(d.rig.timeouts, 12);
    EXPECT_EQ(d.p.Imagen, d.peer.expectedDownload());
}

TEST(ProtocoloM640, BusyLoggerEndsAsAFailure) {
    Download d;
    d.peer.busy = true;
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{ProtocoloM640::kFinOcupado});
    EXPECT_NE(d.rig.fins.back(), 'F');
    EXPECT_TRUE(d.rig.logged("Instrument busy (Run mode). Please change to Hold mode"));
    EXPECT_TRUE(d.p.Imagen.empty());
    EXPECT_FALSE(d.rig.timerOn);  // the short reply left it running; the result stops it
}

TEST(ProtocoloM640, WakeUpWithoutOkIsAskedAgain) {
    Download d;
    d.peer.replaceReply("\r", Bytes("{fail}\r\n"));
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'F'});
    EXPECT_TRUE(d.rig.logged("Response={fail}\r\n"));
    EXPECT_TRUE(d.rig.logged("{ok} NOT received. Please check connection"));
    EXPECT_EQ(d.requests("\r"), 2);
    EXPECT_EQ(d.p.Imagen, d.peer.expectedDownload());
}

TEST(ProtocoloM640, BadDirectoryFrameIsAskedForAgain) {
    Download d;
    d.peer.faultCommand("{100,dir,}\r", Corrupt(30));
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'F'});
    EXPECT_EQ(d.requests("{100,dir,}\r"), 2);
    EXPECT_EQ(d.p.Imagen, d.peer.expectedDownload());
}

// Directories whose layout cannot be the logger's memory end the download; nothing is allocated
// from them.
struct BadDirectory {
    const char* name;
    std::int16_t mode;
    std::uint32_t records;
    std::int32_t curves;
    const char* logLine;
};

class M640BadDirectories : public ::testing::TestWithParam<BadDirectory> {};

TEST_P(M640BadDirectories, AreRefused) {
    const BadDirectory& b = GetParam();
    auto image = ExampleImage();
    M640ImageBuilder::Poke(image, 16, static_cast<std::uint16_t>(b.mode), 2);
    M640ImageBuilder::Poke(image, 22, b.records, 4);
    M640ImageBuilder::Poke(image, 30, static_cast<std::uint32_t>(b.curves), 4);
    Download d(image);
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{ProtocoloLlaves::kFinRechazado});
    EXPECT_TRUE(d.rig.logged(b.logLine)) << b.logLine << "\n" << ::testing::PrintToString(d.rig.log);
    EXPECT_TRUE(d.p.Imagen.empty());
    EXPECT_EQ(d.requests("{102,rec,hdr1}\r"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, M640BadDirectories,
    ::testing::Values(BadDirectory{"UnknownLogMode", 6, 3, 0, "Directory refused: unknown log mode 6"},
                      BadDirectory{"NegativeMode", -1, 1, 0, "Directory refused: unknown log mode -1"},
                      // 2^30 records of 484 bytes wrap to 0 in 32 bits.
                      BadDirectory{"RecordCountBeyondTheMemory", 7, 0x40000000u, 0, "Directory refused: 1073741824 log records"},
                      BadDirectory{"RecordsOfNoSize", 16, 0xFFFFFFFFu, 0, "Directory refused: 4294967295 log records"},
                      BadDirectory{"RecordsBeyondTheMemory", 7, 200000, 0, "Directory refused: the image would take 96802274 bytes"},
                      BadDirectory{"NegativeCurveCount", 4, 3, -2, "Directory refused: curve count -2"},
                      BadDirectory{"CurvesBeyondTheMemory", 4, 3, 0x7FFFFFFF,
                                   "Directory refused: the image would take 34359740692 bytes"}),
    [](const ::testing::TestParamInfo<BadDirectory>& i) { return i.param.name; });

TEST(ProtocoloM640, UnknownLogModeWithoutRecordsStillDownloadsTheScreens) {
    M640ImageBuilder b;
    b.LogMode(10).Thumbnail(Screen(4)).Screen(Screen(5));
    Download d(b.Build());
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'F'});
    EXPECT_EQ(d.p.Imagen, d.peer.image());
}

// Both brace protocols log "Alarma" for every batch once the buffer holds more than their limit
// (here while a long frame is still arriving).
TEST(ProtocolosLlaves, AlarmaAboveTheirBufferedByteLimits) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Protocolo>()> make;
        std::string marker;
        std::uint32_t limit;
    };
    const std::vector<Case> cases{
        {"M640", [] { return std::make_unique<ProtocoloM640>(); }, "{102,dat,", 7000},
        {"Q58", [] { return std::make_unique<ProtocoloQ58>(); }, "{250,dat,", 31000},
    };
    for (const auto& c : cases) {
        auto p = c.make();
        ProtocolRig rig(*p);
        p->LimpiaBuffer();
        const std::uint32_t payload = c.limit + 100;  // the frame is longer than the limit
        std::string start = c.marker;
        for (int shift : {0, 8, 16}) start.push_back(static_cast<char>((payload >> shift) & 0xFF));
        rig.feed(start + std::string(c.limit - start.size(), 'x'));
        EXPECT_FALSE(rig.logged("Alarma")) << c.name;
        rig.feed("x");
        EXPECT_TRUE(rig.logged("Alarma")) << c.name;
    }
}
