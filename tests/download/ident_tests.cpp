// Identification of the instrument, against the simulated instruments and hand-fed replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "BraceIdentPeer.h"
#include "KorvatRecorder.h"
#include "ProtocolRig.h"
#include "ProtocoloIdent.h"

using lumetra::peers::BraceIdentPeer;
using lumetra::peers::BraceKind;
using lumetra::peers::Faults;
using lumetra::peers::KorvatRecorder;
using lumetra::peers::RecorderState;
using lumetra::testing::ProtocolRig;

namespace {

// Number of exact matches of text among the written texts; long because std::count returns a
// difference type.
long Count(const std::vector<std::string>& texts, const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
}

struct WakeUp {
    // Fields are built in declaration order, so p and peer exist before rig takes them; keep rig
    // declared last.
    explicit WakeUp(BraceKind kind, std::string port = "/dev/ttyUSB0") : peer(kind), rig(p, &peer) {
        p.NombrePuerto = std::move(port);
        p.Pasadas = 0;
    }
    char identify() {
        p.Despierta();
        rig.run();
        // '-' marks a run that never reported an end; otherwise this is the last letter reported.
        return rig.fins.empty() ? '-' : rig.fins.back();
    }
    ProtocoloIdent p;
    BraceIdentPeer peer;
    ProtocolRig rig;
};

TEST(ProtocoloIdent, M640GetsElevenReturnsThenDirectoryVersionAndId) {
    WakeUp w(BraceKind::M640);
    EXPECT_EQ(w.identify(), 'F');
    ASSERT_EQ(w.rig.fins.size(), 1u);
    const auto texts = w.rig.writtenTexts();
    const auto dir = std::find(texts.begin(), texts.end(), "{100,dir,}\r");
    ASSERT_NE(dir, texts.end());
    // Exactly eleven returns go out before the directory command, and only VC? then ID? follow it.
    EXPECT_EQ(std::count(texts.begin(), dir, "\r"), 11);
    EXPECT_EQ(std::vector<std::string>(dir, texts.end()), (std::vector<std::string>{"{100,dir,}\r", "VC?\r", "ID?\r"}));
    // The first return goes out when the calendar second changes.
    EXPECT_EQ(w.rig.writes.front().atMs % 1000, 0);
    EXPECT_EQ(w.rig.identity.modelo, "Zavik M640");
    EXPECT_EQ(w.rig.identity.firmware, "V01.06");
    EXPECT_EQ(w.rig.identity.numeroSerie, "123456789012");
    EXPECT_TRUE(w.rig.logged("ZVM640 Detected"));
}

TEST(ProtocoloIdent, LetterOfEachBraceInstrument) {
    struct Case {
        const char* name;
        BraceKind kind;
        std::string firmware;
        std::string tervion;
        char letter;
    };
    const std::vector<Case> cases{
        {"M640 01.06", BraceKind::M640, "V01.06", "", 'F'},
        {"M640 01.05", BraceKind::M640, "V01.05", "", 'X'},
        {"M640 02.00", BraceKind::M640, "V02.00", "", 'F'},
        {"M640 firmware not a number", BraceKind::M640, "V0a.06", "", '?'},
        {"M640 firmware cut short", BraceKind::M640, "V01", "", '?'},
        {"Q58", BraceKind::Q58, "", "", '3'},
        {"busy", BraceKind::Busy, "", "", 'L'},
        {"Tervion R3.x", BraceKind::Tervion, "", ", V3.15", 'a'},
        {"Tervion B7M", BraceKind::Tervion, "", ", V1.15", 'P'},
        {"Tervion B7N", BraceKind::Tervion, "", ", V1.25", 'A'},
        {"Tervion with R marker", BraceKind::Tervion, "", ", R1.12", 'P'},
        {"Tervion marker at the end", BraceKind::Tervion, "", ", V", 'A'},
        {"version reply not understood", BraceKind::Tervion, "", "", '?'},
    };
    for (const auto& c : cases) {
        WakeUp w(c.kind);
        w.peer.firmware = c.firmware;
        w.peer.tervionVersion = c.tervion;
        EXPECT_EQ(w.identify(), c.letter) << c.name;
        EXPECT_EQ(w.rig.fins.size(), 1u) << c.name;
        EXPECT_EQ(w.p.Config.Tipo, c.letter) << c.name;
    }
}

TEST(ProtocoloIdent, DirectoryWithBothMarkersIsAQ58) {
    ProtocoloIdent p;
    ProtocolRig rig(p);
    p.Despierta();
    // endPause lets the first wake-up return go out; with no peer attached, each reply is fed by
    // hand.
    rig.endPause();
    for (int i = 0; i < 11; ++i) rig.feed("{ok}\r\n");
    ASSERT_EQ(rig.writes.back().text, "{100,dir,}\r");
    // A directory reply carrying both 102 and 250 is taken as a Q58 ('3').
    rig.feed("{102,dir,}{250,dir,}\r\n");
    EXPECT_EQ(rig.fins, std::vector<char>{'3'});
}

TEST(ProtocoloIdent, Q58PortAsksForTheIdAfterTwoSecondsThenTheDirectory) {
    WakeUp w(BraceKind::Q58, "ZAVIK Q58");
    EXPECT_EQ(w.identify(), '3');
    const auto& writes = w.rig.writes;
    const auto id = std::find_if(writes.begin(), writes.end(), [](const auto& x) { return x.text == "id?\r"; });
    ASSERT_NE(id, writes.end());
    // The gap before "id?" is measured from the write just before it and must be at least 2000 ms.
    EXPECT_GE(id->atMs - std::prev(id)->atMs, 2000);
    ASSERT_NE(std::next(id), writes.end());
    EXPECT_EQ(std::next(id)->text, "{100,dir,}\r");
    EXPECT_EQ(w.rig.identity.numeroSerie, "123456789012");
    // The Q58 port still gets all eleven wake-up returns.
    EXPECT_EQ(Count(w.rig.writtenTexts(), "\r"), 11);
}

TEST(ProtocoloIdent, SixUnknownDirectoriesEndRightAfterTheSeventhPassSentItsReturn) {
    WakeUp w(BraceKind::Unknown);
    EXPECT_EQ(w.identify(), '?');
    const auto texts = w.rig.writtenTexts();
    EXPECT_EQ(Count(texts, "{100,dir,}\r"), 6);
    // Six full passes of eleven returns plus the one return of the seventh pass make 67 in all,
    // the last being the final write; with the timer off nothing more follows.
    EXPECT_EQ(Count(texts, "\r"), 6 * 11 + 1);
    EXPECT_EQ(texts.back(), "\r");
    EXPECT_FALSE(w.rig.timerOn);
}

TEST(ProtocoloIdent, SilentInstrumentGivesFiveAttemptsThenUnidentified) {
    ProtocoloIdent p;
    ProtocolRig rig(p);
    p.Despierta();
    rig.run();
    EXPECT_EQ(rig.fins, std::vector<char>{'?'});
    // One return per attempt, five in all, each logged with its attempt number, and no sixth.
    EXPECT_EQ(Count(rig.writtenTexts(), "\r"), 5);
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(rig.logged("No response on attempt " + std::to_string(i))) << i;
    EXPECT_FALSE(rig.logged("No response on attempt 6"));
}

// An instrument that stops answering at any step ends in '?', never in a hang.
TEST(ProtocoloIdent, InstrumentFallingSilentAtAnyStepEndsUnidentified) {
    for (const std::string command : {"\r", "{100,dir,}\r", "VC?\r", "ID?\r"}) {
        WakeUp w(BraceKind::M640);
        Faults silent;
        silent.silent = true;
        // The return is only silenced after four have been answered, so Despierta runs before the
        // fault is set; for the other commands the fault is set first.
        if (command == "\r") {
            // Silent after the fourth "{ok}".
            w.p.Despierta();
            w.rig.runUntil([&] { return w.peer.count("\r") == 4; });
        }
        w.peer.faultCommand(command, silent, -1);
        if (command != "\r") w.p.Despierta();
        w.rig.run();
        EXPECT_EQ(w.rig.fins, std::vector<char>{'?'}) << command;
    }
    // Korvat probe: either the echo of "?" or the "?I" command goes unanswered, and both cases
    // must end in '?'.
    for (const std::string echoed : {"?", "?I"}) {
        ProtocoloIdent p;
        KorvatRecorder peer;
        ProtocolRig rig(p, &peer);
        Faults silent;
        silent.silent = true;
        if (echoed == "?") peer.faultEcho("?", silent, -1);
        else peer.faultCommand("?I", silent, -1);
        p.MandaInterrogacion();
        rig.run();
        EXPECT_EQ(rig.fins, std::vector<char>{'?'}) << echoed;
    }
}

TEST(ProtocoloIdent, RepliesSplitAcrossReadsGiveTheSameResult) {
    for (const bool byteByByte : {false, true}) {
        WakeUp w(BraceKind::M640);
        Faults f;
        f.byteByByte = byteByByte;
        // Runs once with replies cut only after byte 5 and once with byte-by-byte delivery as
        // well; both must give 'F' and the full serial number.
        f.splitAt = {5};  // "{ok}\r" and "\n" in separate reads
        w.peer.setDefaultFaults(f);
        EXPECT_EQ(w.identify(), 'F') << byteByByte;
        EXPECT_EQ(w.rig.identity.numeroSerie, "123456789012") << byteByByte;
    }
}

TEST(ProtocoloIdent, KorvatProbeWaitsTwoSecondsBeforeTheQuestionMark) {
    ProtocoloIdent p;
    KorvatRecorder peer;
    ProtocolRig rig(p, &peer);
    p.MandaInterrogacion();
    rig.run();
    EXPECT_EQ(rig.fins, std::vector<char>{'1'});
    EXPECT_FALSE(rig.timerOn);  // else its time-outs would send "I" again and end a second time
    EXPECT_EQ(p.Config.Me, 2162160);
    // The probe " . . " is written first, then "?", then "I", each as a separate write.
    ASSERT_EQ(rig.writtenTexts(), (std::vector<std::string>{" . . ", "?", "I"}));
    const std::int64_t probeSecond = rig.writes[0].atMs / 1000;
    // Integer division by 1000 gives the calendar second, so "?" must go out exactly two seconds
    // after the probe's second, whatever its millisecond.
    EXPECT_EQ(rig.writes[1].atMs / 1000, probeSecond + 2);
    EXPECT_TRUE(rig.logged("Memory size =2162160"));
}

// The waits for the next calendar second(s) keep their calendar rule, but a clock set back
// during a wait never stretches it beyond its length on the monotonic clock.
TEST(ProtocoloIdent, CalendarWaitsSurviveAClockSetBackwards) {
    struct Case {
        const char* name;
        // start points at the method that begins the wait; longest is the upper bound in ms on the
        // monotonic clock.
        void (ProtocoloIdent::*start)();
        std::string sent;  // what goes out once the wait is over
        std::int64_t longest;
    };
    const std::vector<Case> cases{
        {"wake-up return", &ProtocoloIdent::Despierta, "\r", 1000},
        {"question mark", &ProtocoloIdent::MandaInterrogacion, "?", 2000},
    };
    for (const auto& c : cases) {
        ProtocoloIdent p;
        ProtocolRig rig(p);
        (p.*c.start)();
        const std::size_t before = rig.writes.size();
        const std::int64_t start = rig.clock.ms;
        rig.clock.calendarStep = -3'600'000;  // an hour back
        // At most ten pause endings are run while waiting for the awaited write to appear.
        for (int i = 0; i < 10 && rig.writes.size() == before; ++i) rig.endPause();
        ASSERT_GT(rig.writes.size(), before) << c.name;
        EXPECT_EQ(rig.writes[before].text, c.sent) << c.name;
        // Measured on the monotonic clock from before the step back: at most 1000 ms for the
        // return and 2000 ms for "?".
        EXPECT_LE(rig.writes[before].atMs - start, c.longest) << c.name;
    }
}

TEST(ProtocoloIdent, KorvatRecordLetterTable) {
    struct Case {
        std::array<std::uint8_t, 3> b;
        char letter;
        std::int32_t memory;
    };
    // The object first identifies a KORVAT ST, so a row that leaves the letter alone shows no stale 's'.
    const std::vector<Case> cases{
        {{0x30, 0x30, 0x31}, 'N', 130304},  {{0x30, 0x70, 0x31}, 'R', 2162688},  {{0x70, 0x31, 0x32}, 'T', 1032234},
        {{0x70, 0x31, 0x72}, 't', 4324848}, {{0x70, 0x31, 0xF2}, 's', 4324848},  {{0x70, 0x31, 0xB2}, '?', 4324848},
        {{0xB0, 0xFF, 0x00}, '1', 2162160}, {{0xB1, 0x00, 0xC0}, '1', 2162160}, {{0xF0, 0x30, 0x30}, '?', 0},
    };
    for (const auto& c : cases) {
        ProtocoloIdent p;
        // The same ProtocoloIdent is used across both runs, each with a fresh recorder and rig.
        // The first run uses bytes 0x70 0x31 0xF2, which the table lists as 's', and the second
        // uses the row's bytes.
        for (const auto& b : {std::array<std::uint8_t, 3>{0x70, 0x31, 0xF2}, c.b}) {
            RecorderState s;
            s.identBytes = b;
            KorvatRecorder peer(s);
            ProtocolRig rig(p, &peer);
            p.MandaInterrogacion();
            rig.run();
            ASSERT_EQ(rig.fins.size(), 1u);
            // Only the row's run is checked; for the row equal to the first bytes, both runs are
            // checked and both must give 's'.
            if (b == c.b) {
                EXPECT_EQ(rig.fins[0], c.letter) << int(c.b[0]) << " " << int(c.b[2]);
                EXPECT_EQ(p.Config.Me, c.memory) << int(c.b[0]) << " " << int(c.b[2]);
            }
        }
    }
}

TEST(ProtocoloIdent, KorvatRecordWithoutEchoIsRejectedAndEndsAfterTheTimeOuts) {
    ProtocoloIdent p;
    ProtocolRig rig(p);
    p.MandaInterrogacion();
    rig.endPause();
    // "x" arrives where the echo "?" is expected, so the command is refused and "I" is never
    // written.
    rig.feed("x");
    EXPECT_TRUE(rig.logged("MandaI con BufferSerie[0]!='?'"));
    EXPECT_EQ(rig.writtenTexts(), (std::vector<std::string>{" . . ", "?"}));
    // With no further replies, the time-outs run out and the result is '?'.
    rig.run();
    EXPECT_EQ(rig.fins, std::vector<char>{'?'});
}

TEST(ProtocoloIdent, IdReplyWithoutCommaKeepsTheSerialText) {
    ProtocoloIdent p;
    ProtocolRig rig(p);
    p.Despierta();
    rig.endPause();
    for (int i = 0; i < 11; ++i) rig.feed("{ok}\r\n");
    rig.feed("{102,dir,}\r\n");
    // The version reply sets model and firmware and leads to ID? being sent.
    rig.feed("{102,ver,xxxxxxZavik M640,V01.06}\r\n");
    EXPECT_EQ(rig.writes.back().text, "ID?\r");
    // An ID reply with no comma still ends with 'F' and a serial number of "X".
    rig.feed("{x}\r\n");
    EXPECT_EQ(rig.fins, std::vector<char>{'F'});
    EXPECT_EQ(rig.identity.numeroSerie, "X");
}

}  // namespace
