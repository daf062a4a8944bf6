// The Q58 clamp-meter download against the simulated meter: batches and single records, the
// area question, screens, the assembled image, and the faults of the line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "LineFaults.h"
#include "ProtocolRig.h"
#include "ProtocoloQ58.h"
#include "Q58Meter.h"
#include "fixtures/RandomBytes.h"

using lumetra::peers::Bytes;
using lumetra::peers::Faults;
using lumetra::peers::Q58Frame;
using lumetra::peers::Q58Meter;
using lumetra::testing::ProtocolRig;
using namespace lumetra::testing;
using lumetra::test::RandomBytes;

namespace {

// Voltage records (72-byte blocks: 66-byte payloads) and screens (1704-byte blocks).
void Fill(Q58Meter& m, int area, int records, int screens = 2) {
    // Fills one area with function 0, a fixed setting, a 60-second interval and 66-byte records
    // whose seeds depend on area and index, so no two areas share records. It also replaces the
    // meter's screens with 1698-byte ones.
    auto& a = m.areas.at(static_cast<std::size_t>(area));
    a.function = 0;
    a.setting = {1, 2, 3, 4};
    a.averagingSeconds = 60;
    for (int i = 0; i < records; ++i) a.records.push_back(RandomBytes(66, 100 * static_cast<unsigned>(area) + static_cast<unsigned>(i)));
    m.screens.clear();
    for (int i = 0; i < screens; ++i) m.screens.push_back(RandomBytes(1698, 7 + static_cast<unsigned>(i)));
}

struct Download {
    Download() : rig(p, &peer) {
        // Records each area question instead of showing it, so tests can check which areas were
        // offered.
        p.AvisoAreas = [this](bool a1, bool a2, bool a3) { asked.emplace_back(a1, a2, a3); };
    }
    void run() {
        p.Comienza();
        rig.run();
    }
    // The commands sent from index first onwards, skipping those whose order a test does not
    // check.
    std::vector<std::string> requestsFrom(std::size_t first) const {
        return {peer.commands().begin() + static_cast<std::ptrdiff_t>(first), peer.commands().end()};
    }
    ProtocoloQ58 p;
    Q58Meter peer;
    ProtocolRig rig;
    std::vector<std::tuple<bool, bool, bool>> asked;
};

// Twelve records go as two batches of five, then the last two one at a time, then both screens and
// the end command.
const std::vector<std::string> kTwelveRecords{
    "{100,dir,}\r",        "{250,hdr,recC,hdr1}\r", "{250,rec,rec0,rec4}\r", "{250,rec,rec5,rec9}\r", "{250,rec,rec10}\r",
    "{250,rec,rec11}\r",   "{250,rec,scr1}\r",      "{250,rec,scr2}\r",      "{250,end,}\r"};

}  // namespace

class Q58Splits : public ::testing::TestWithParam<Faults> {};

TEST_P(Q58Splits, TwelveRecordsInTwoBatchesAndTwoSingles) {
    Download d;
    Fill(d.peer, Q58Meter::kConcatenated, 12);
    d.peer.setDefaultFaults(GetParam());
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'3'});
    EXPECT_EQ(d.peer.commands(), kTwelveRecords);
    EXPECT_EQ(d.p.Imagen, d.peer.expectedImage(Q58Meter::kConcatenated));
    // 26 + 12 * 72 + 2 * 1704 = 4298: the long header, twelve 72-byte record blocks and two
    // 1704-byte screen blocks.
    EXPECT_EQ(d.p.Imagen.size(), 26u + 12 * 72 + 2 * 1704);
    // 14 packets: twelve records and two screens; the directory and the header are not counted.
    EXPECT_EQ(d.p.TotalPaquetes, 14u);
    EXPECT_EQ(d.rig.timeouts, 0);
    EXPECT_FALSE(d.rig.timerOn);
    EXPECT_TRUE(d.rig.logged("u32RecordCount=12"));
    EXPECT_TRUE(d.rig.logged("Avg. Interval=60"));
    EXPECT_EQ(d.rig.identity.firmware, "1.4");
    EXPECT_EQ(d.rig.identity.modelo, "Zavik Q58");
}

// Split points fall inside the start of a frame and around the 83rd and 84th bytes, where one
// batch frame ends and the next begins.
INSTANTIATE_TEST_SUITE_P(Reads, Q58Splits,
                         ::testing::Values(Faults{}, ByteByByte(), SplitAt({5, 11, 12, 13, 83, 84, 95, 96})));

TEST(ProtocoloQ58, BadThirdFrameOfABatchStoresTwoAndResumesAtTheThird) {
    Download d;
    Fill(d.peer, Q58Meter::kConcatenated, 12);
    // With 13 leading bytes, 66 of payload and 4 trailing, each record frame is 83 bytes, so
    // offset 2 * 83 + 30 is the 31st byte of the third frame.
    d.peer.faultCommand("{250,rec,rec0,rec4}\r", Corrupt(2 * 83 + 30));
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'3'});
    // Records 0 and 1 are kept. The resend starts at record 2 as one batch of five up to record 6,
    // then records 7 to 11 go one at a time.
    EXPECT_EQ(d.requestsFrom(2), (std::vector<std::string>{"{250,rec,rec0,rec4}\r", "{250,rec,rec2,rec6}\r", "{250,rec,rec7}\r",
                                                            "{250,rec,rec8}\r", "{250,rec,rec9}\r", "{250,rec,rec10}\r",
                                                            "{250,rec,rec11}\r", "{250,rec,scr1}\r", "{250,rec,scr2}\r",
                                                            "{250,end,}\r"}));
    EXPECT_EQ(d.p.Imagen, d.peer.expectedImage(Q58Meter::kConcatenated));
    EXPECT_TRUE(d.rig.logged("ERROR; Retrying...."));
}

// With no records, no header is asked for and the image keeps the short 20-byte header: 20 + 2 *
// 1704.
TEST(ProtocoloQ58, NoRecordsGoStraightToTheScreens) {
    Download d;
    Fill(d.peer, Q58Meter::kConcatenated, 0, 2);
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'3'});
    EXPECT_EQ(d.peer.commands(), (std::vector<std::string>{"{100,dir,}\r", "{250,rec,scr1}\r", "{250,rec,scr2}\r", "{250,end,}\r"}));
    ASSERT_EQ(d.p.Imagen.size(), 20u + 2 * 1704);
    EXPECT_EQ(d.p.Imagen, d.peer.expectedImage(Q58Meter::kConcatenated));
    EXPECT_EQ(d.p.Imagen[20 + 3], 10);  // byte 12 of the first screen frame
}

TEST(ProtocoloQ58, AreaQuestionShowsTheAreasWithRecordsAndTheChoiceDownloadsThatArea) {
    Download d;
    Fill(d.peer, 1, 1);
    Fill(d.peer, 2, 1);
    d.run();
    // Two areas holding records are offered; the download then waits with the timer off and no end
    // code.
    ASSERT_EQ(d.asked, (std::vector<std::tuple<bool, bool, bool>>{{true, true, false}}));
    EXPECT_TRUE(d.p.EsperaArea());
    EXPECT_FALSE(d.rig.timerOn);
    EXPECT_TRUE(d.rig.fins.empty());

    // The directory is asked for again after the choice, so requestsFrom(1) starts with a second
    // "{100,dir,}" request.
    d.p.EligeArea(4);  // not an area: ignored
    EXPECT_TRUE(d.p.EsperaArea());
    d.p.EligeArea(2);
    d.rig.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'3'});
    EXPECT_EQ(d.p.Area, 2);
    EXPECT_EQ(d.requestsFrom(1), (std::vector<std::string>{"{100,dir,}\r", "{250,hdr,rec2,hdr1}\r", "{250,rec,rec0}\r",
                                                            "{250,rec,scr1}\r", "{250,rec,scr2}\r", "{250,end,}\r"}));
    EXPECT_EQ(d.p.Imagen, d.peer.expectedImage(2));
    // A choice after the end code is ignored, so it cannot start a second download.
    d.p.EligeArea(1);  // once the download has ended: ignored
    EXPECT_EQ(d.rig.fins.size(), 1u);
}

// Two records in the only area that has any still bring the question; a single record in one area
// is downloaded without it, using that area's header.
TEST(ProtocoloQ58, TwoRecordsInOneAreaStillAskAndASingleRecordDoesNot) {
    Download two;
    Fill(two.peer, 1, 2);
    two.run();
    EXPECT_EQ(two.asked, (std::vector<std::tuple<bool, bool, bool>>{{true, false, false}}));

    Download one;
    Fill(one.peer, 3, 1);
    one.run();
    EXPECT_TRUE(one.asked.empty());
    ASSERT_EQ(one.rig.fins, std::vector<char>{'3'});
    EXPECT_EQ(one.peer.commands().at(1), "{250,hdr,rec3,hdr1}\r");
    EXPECT_EQ(one.p.Imagen, one.peer.expectedImage(3));
}

// Short replies where a frame belongs: nothing earlier is stored again, the request is repeated.
struct ShortReply {
    const char* name;
    const char* command;
    // Changes the meter's reply to the command under test.
    std::function<void(Q58Meter&, const std::string&)> inject;
    // Includes the first request, so 2 means one repeat.
    int requests;  // times the command is sent
    int timeouts;
};

class Q58ShortReplies : public ::testing::TestWithParam<ShortReply> {};

TEST_P(Q58ShortReplies, NothingIsStoredTwice) {
    const ShortReply& s = GetParam();
    Download d;
    Fill(d.peer, Q58Meter::kConcatenated, 7);
    s.inject(d.peer, s.command);
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'3'});
    EXPECT_EQ(d.p.Imagen, d.peer.expectedImage(Q58Meter::kConcatenated));
    EXPECT_EQ(d.peer.count(s.command), s.requests);
    EXPECT_EQ(d.rig.timeouts, s.timeouts);
}

// Returns an injector that swaps the command's reply for fixed bytes.
auto Replace(const char* reply) {
    return [reply](Q58Meter& m, const std::string& c) { m.replaceReply(c, Bytes(reply)); };
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Q58ShortReplies,
    ::testing::Values(ShortReply{"FailToASingleRecord", "{250,rec,rec5}\r", Replace("{fail}\n"), 2, 0},
                      ShortReply{"BusyToABatch", "{250,rec,rec0,rec4}\r", Replace("{busy}\n"), 2, 0},
                      ShortReply{"FailToAScreen", "{250,rec,scr2}\r", Replace("{fail}\n"), 2, 0},
                      // The counts must not come from stale bytes: the directory is asked again.
                      ShortReply{"BusyToTheDirectory", "{100,dir,}\r", Replace("{busy}\n"), 2, 1},
                      ShortReply{"BusyToTheHeader", "{250,hdr,recC,hdr1}\r", Replace("{busy}\n"), 2, 1},
                      ShortReply{"BadCrcOnTheHeader", "{250,hdr,recC,hdr1}\r",
                                 [](Q58Meter& m, const std::string& c) { m.faultCommand(c, Corrupt(20)); }, 2, 0},
                      ShortReply{"GarbageBeforeAFrame", "{250,rec,rec6}\r",
                                 [](Q58Meter& m, const std::string& c) {
                                     // Loose bytes that look like the ends and starts of replies
                                     // come before a valid record-6 frame, which must still be
                                     // found without asking again.
                                     auto bytes = Bytes("}\n\x01{");
                                     const auto f = m.recordFrame(0, 6);
                                     bytes.insert(bytes.end(), f.begin(), f.end());
                                     m.replaceReply(c, bytes);
                                 },
                                 1, 0},
                      // The late reply is stored; the answer to the resend is drained, not taken for record 6.
                      ShortReply{"LateReply", "{250,rec,rec5}\r",
                                 [](Q58Meter& m, const std::string& c) { m.faultCommand(c, Delay(1800)); }, 2, 1},
                      ShortReply{"LateBatch", "{250,rec,rec0,rec4}\r",
                                 [](Q58Meter& m, const std::string& c) { m.faultCommand(c, Delay(2700)); }, 3, 2}),
    [](const ::testing::TestParamInfo<ShortReply>& i) { return i.param.name; });

TEST(ProtocoloQ58, FrameWhoseLengthLooksLikeAShortReplyIsTakenWhole) {
    // L = 2685 = 0x0A7D puts "}\n" at characters 10 and 11 of the frame.
    Download d;
    // Clears area 0 and its screens, so only the record set below is downloaded.
    Fill(d.peer, Q58Meter::kConcatenated, 0, 0);
    // One 2685-byte record in area 1, so no area question is asked.
    d.peer.areas[1].records = {RandomBytes(2685, 3)};
    // Byte by byte, the reply passes through every partial length, including the one where it ends
    // in "}\n".
    d.peer.setDefaultFaults(ByteByByte());
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'3'});
    // A single request shows the partial frame was never taken for a short reply.
    EXPECT_EQ(d.peer.count("{250,rec,rec0}\r"), 1);
    EXPECT_EQ(d.p.Imagen, d.peer.expectedImage(1));
}

TEST(ProtocoloQ58, ThreeTimeOutsEndTheDownloadAsAFailure) {
    Download d;
    Fill(d.peer, Q58Meter::kConcatenated, 3);
    d.peer.faultCommand("{250,rec,rec1}\r", Silent(), -1);
    d.run();
    // Three time-outs in a row end with code 0; both the reply timer and the pause timer are
    // stopped.
    EXPECT_EQ(d.rig.fins, std::vector<char>{0});
    EXPECT_FALSE(d.rig.timerOn);
    EXPECT_FALSE(d.rig.pauseOn);
    EXPECT_EQ(d.rig.timeouts, 3);
    // Four requests for record 1: the first and three resends.
    EXPECT_EQ(d.peer.count("{250,rec,rec1}\r"), 4);
    EXPECT_TRUE(d.rig.logged("Too many retries"));
    EXPECT_TRUE(d.rig.logged("Number of received bytes =0"));
}

TEST(ProtocoloQ58, TimeOutsThatAreNotInARowDoNotEndTheDownload) {
    Download d;
    Fill(d.peer, Q58Meter::kConcatenated, 1, 0);
    // Each of three requests is silent once, with good replies in between, so the time-out count
    // never reaches the limit.
    for (const char* c : {"{100,dir,}\r", "{250,hdr,recC,hdr1}\r", "{250,rec,rec0}\r"}) d.peer.faultCommand(c, Silent(), 1);
    d.run();
    EXPECT_EQ(d.rig.timeouts, 3);
    ASSERT_EQ(d.rig.fins, std::vector<char>{'3'});
    EXPECT_EQ(d.p.Imagen, d.peer.expectedImage(Q58Meter::kConcatenated));
}

TEST(ProtocoloQ58, RecordCountBeyondTheMemoryEndsTheDownload) {
    Download d;
    Fill(d.peer, Q58Meter::kConcatenated, 1);
    auto header = d.peer.headerFrame(Q58Meter::kConcatenated);
    // The payload is the header frame without its 13 leading and 4 trailing bytes; Q58Frame wraps
    // it again below.
    std::vector<std::uint8_t> payload(header.begin() + 13, header.end() - 4);
    // Bytes 2 to 5 of the payload, all set to 0xFF, make the record count 4294967295, as the log
    // line below shows.
    payload[2] = payload[3] = payload[4] = payload[5] = 0xFF;
    d.peer.replaceReply("{250,hdr,recC,hdr1}\r", Q58Frame(payload));
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{ProtocoloLlaves::kFinRechazado});
    EXPECT_TRUE(d.rig.logged("Header refused: 4294967295 records do not fit into the meter's memory"));
    // The download ends before any record is asked for.
    EXPECT_EQ(d.peer.count("{250,rec,rec0}\r"), 0);
}

TEST(ProtocoloQ58, HeaderWithoutRecordsKeepsTheLongHeaderBeforeTheScreens) {
    // The directory counts records, the header none: the screens follow the 26-byte header, where
    // the image's reader looks for them whenever an area holds records.
    Download d;
    Fill(d.peer, Q58Meter::kConcatenated, 2);
    auto header = d.peer.headerFrame(Q58Meter::kConcatenated);
    std::vector<std::uint8_t> payload(header.begin() + 13, header.end() - 4);
    // Byte 2 of the payload, which holds the record count here, is set to 0 while the directory
    // still counts two records.
    payload[2] = 0;
    d.peer.replaceReply("{250,hdr,recC,hdr1}\r", Q58Frame(payload));
    d.run();
    ASSERT_EQ(d.rig.fins, std::vector<char>{'3'});
    EXPECT_EQ(d.peer.count("{250,rec,rec0}\r"), 0);
    // The long 26-byte header is kept, followed directly by both screens.
    ASSERT_EQ(d.p.Imagen.size(), 26u + 2 * 1704);
    EXPECT_EQ(d.p.Imagen[10], 0);  // the record count
    const auto full = d.peer.expectedImage(Q58Meter::kConcatenated);
    // The screens match the last 2 * 1704 bytes of the full image.
    EXPECT_EQ(std::vector<std::uint8_t>(d.p.Imagen.begin() + 26, d.p.Imagen.end()),
              std::vector<std::uint8_t>(full.end() - 2 * 1704, full.end()));
}
