// The link layer against a simulated analyser on a pseudo-terminal and over bytes in memory.

#include "Crc16.h"
#include "G6xApi.h"
#include "InstrumentLink.h"
#include "SimulatedG6x.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using g6x::InstrumentLink;
using g6x_peer::AnalyserScript;
using g6x_peer::ClockGuard;
using g6x_peer::FastClock;
using g6x_peer::SimulatedG6x;

namespace {

// Members are built in declaration order: the simulated analyser, then the clock from it, the
// guard from the clock, and the link last. Destruction runs in reverse, so the link is destroyed
// first.
struct Bench {
    explicit Bench(AnalyserScript script = {}) : peer(std::move(script)), clock(peer), guard(clock) {}
    // Waits (with a bound) until the analyser has heard `line` `times` times.
    bool heard(const std::string& line, long times) const {
        // Polls in real time with up to 5000 sleeps of about 1 ms, stopping early once the count
        // is reached. The final test is equality, so hearing the line too often also fails.
        for (int i = 0; i < 5000 && count(line) < times; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return count(line) == times;
    }
    long count(const std::string& line) const {
        const auto lines = peer.received();
        // Counts received lines equal to line as a whole; a line that merely contains it does not
        // count.
        return std::count(lines.begin(), lines.end(), line);
    }
    SimulatedG6x peer;
    FastClock clock;
    ClockGuard guard;
    InstrumentLink link;
};

std::vector<std::uint8_t> Pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    // i · 7 + 3 cut to a byte makes neighbouring bytes differ, so a shifted, dropped or repeated
    // byte shows in the comparison.
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}

std::vector<std::uint8_t> Transfer(InstrumentLink& link) {
    std::vector<std::uint8_t> data;
    // Every chunk the link hands over is appended in order, and the callback returns true each
    // time.
    const bool ok = link.ReceiveTransfer([&](std::span<const std::uint8_t> b) {
        data.insert(data.end(), b.begin(), b.end());
        return true;
    });
    // A failed transfer becomes the single byte 0xEE, discarding what had arrived, so tests
    // compare one vector for either outcome.
    if (!ok) data.assign({0xEE});
    return data;
}

}  // namespace

TEST(G6xCrc, MatchesTheXmodemCheckValueAndTheFrameExample) {
    const std::string check = "123456789";
    // 0x31C3 is the standard check value of CRC-16/XMODEM for "123456789".
    EXPECT_EQ(g6x::Crc16(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0x31C3);
    const std::uint8_t block[] = {0x01, 0x00, 0x03, 'A', 'B', 'C'};
    // These are the block bytes carried by the frame in the next test, whose CRC bytes are e7 e8.
    EXPECT_EQ(g6x::Crc16(block, sizeof block), 0xE7E8);
}

TEST(G6xLinkInMemory, ReceivesTheExampleFrameAndAcknowledgesIt) {
    // The frame carries the same six block bytes as the CRC test, then e7 e8 and a closing CR.
    const std::uint8_t frame[] = {0x30, 0x0d, 0x23, 0x30, 0x01, 0x00, 0x03, 0x41, 0x42, 0x43, 0xe7, 0xe8, 0x0d};
    g6x::MemoryPort port({std::vector<std::uint8_t>(std::begin(frame), std::end(frame))});
    g6x::SteppingClock clock;
    ClockGuard guard(clock);
    InstrumentLink link(port);
    const auto data = Transfer(link);
    EXPECT_EQ(std::string(data.begin(), data.end()), "ABC");
    // The link answered by writing "0" and a CR twice.
    EXPECT_EQ(port.written(), "0\r0\r");
    // bytesReceived counts only the three data bytes.
    EXPECT_EQ(link.bytesReceived.load(), 3u);
}

TEST(G6xLinkInMemory, ReadFieldEndsAtCommaOrCrAndStopsAtItsMaximum) {
    g6x::SteppingClock clock;
    ClockGuard guard(clock);
    const std::string reply = "AB,CD\r" + std::string(2000, 'x');
    g6x::MemoryPort port({}, std::span(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()));
    InstrumentLink link(port);
    std::string field;
    // A comma ends the first field and the CR ends the second; neither delimiter is kept.
    EXPECT_TRUE(link.ReadField(field, 100, 1000));
    EXPECT_EQ(field, "AB");
    EXPECT_TRUE(link.ReadField(field, 100, 1000));
    EXPECT_EQ(field, "CD");
    // 2000 characters with no CR: ReadText fails, yet Reply keeps all of them.
    EXPECT_FALSE(link.ReadText());
    EXPECT_EQ(link.Reply(), std::string(2000, 'x'));
    const std::uint64_t before = clock.nowMs();
    // With no input left, ReadText waits out one 1000 ms deadline on the stepping clock before
    // failing.
    EXPECT_FALSE(link.ReadText());  // nothing more arrives: one character's deadline
    EXPECT_GE(clock.nowMs() - before, 1000u);
    // Leading spaces are skipped and the minus sign is accepted, so -12 comes back as its 32-bit
    // unsigned wrap; text without digits gives 0.
    EXPECT_EQ(g6x::LeadingNumber("  -12abc"), static_cast<std::uint32_t>(-12));
    EXPECT_EQ(g6x::LeadingNumber("x"), 0u);
}

TEST(G6xLinkInMemory, FlushingEndsOnContinuousInput) {
    g6x::SteppingClock clock;
    ClockGuard guard(clock);
    // 200000 bytes with no pause between them.
    const std::vector<std::uint8_t> chatter(200000, 'z');
    g6x::MemoryPort port({}, chatter);
    InstrumentLink link(port);
    // FlushInput returns at its bound although the input never goes quiet.
    link.FlushInput();
    std::uint8_t rest[8];
    // Bytes past the bound stay unread, so even a read with deadline 0 gets all eight.
    EXPECT_EQ(link.ReadBytes(rest, sizeof rest, 0), sizeof rest);  // what came after the bound stays
}

TEST(G6xLink, OpenPortChecksRateThenPortThenOpening) {
    Bench b;
    // The rate is checked first, so rate 27 is refused even without a port name; then the name,
    // then the opening itself. A path that cannot be opened returns
    // ZAVIK_G6X_COMPORT_ALREADY_OPEN.
    EXPECT_EQ(b.link.OpenPort(nullptr, 27), ZAVIK_G6X_NO_VALID_BAUDRATE);
    EXPECT_EQ(b.link.OpenPort(b.peer.path().c_str(), 27), ZAVIK_G6X_NO_VALID_BAUDRATE);
    EXPECT_EQ(b.link.OpenPort(nullptr, 19200), ZAVIK_G6X_ILLEGAL_COMPORT);
    EXPECT_EQ(b.link.OpenPort("", 19200), ZAVIK_G6X_ILLEGAL_COMPORT);
    EXPECT_EQ(b.link.OpenPort("/dev/no-such-g6x-port", 19200), ZAVIK_G6X_COMPORT_ALREADY_OPEN);
    // Closing a link that never opened reports not open.
    EXPECT_EQ(b.link.ClosePort(), ZAVIK_G6X_COMPORT_NOT_OPEN);
    ASSERT_EQ(b.link.OpenPort(b.peer.path().c_str(), 19200), 0);
    // A second opening is refused while the first stays usable.
    EXPECT_EQ(b.link.OpenPort(b.peer.path().c_str(), 19200), ZAVIK_G6X_COMPORT_ALREADY_OPEN);
    EXPECT_TRUE(b.link.IsOpen());
    EXPECT_TRUE(b.link.Command("HO"));  // the first opening still works
    EXPECT_EQ(b.link.ClosePort(), 0);
    EXPECT_EQ(b.link.ClosePort(), ZAVIK_G6X_COMPORT_NOT_OPEN);
}

TEST(G6xLink, RateSearchFindsAnInstrumentAt2400AndSwitchesItToTheOpeningRate) {
    AnalyserScript script;
    script.listeningRate = 2400;
    Bench b(script);
    ASSERT_EQ(b.link.OpenPort(b.peer.path().c_str(), 57600), 0);
    // The analyser listens at 2400, so FindRate tries other rates first; once it gets an answer it
    // sends "PC 57600" once to move the analyser to the opening rate.
    EXPECT_EQ(b.link.FindRate(), 0);
    EXPECT_EQ(b.count("PC 57600"), 1);
    EXPECT_EQ(b.peer.listeningRate(), 57600);
    // Six rates were tried first, each costing at least two seconds.
    EXPECT_GE(b.clock.elapsedMs() - 1000000, 6u * 2000u);
    // After the switch, commands get through at 57600.
    EXPECT_TRUE(b.link.Command("HO"));
}

TEST(G6xLink, RateSearchGivesUpOnADeadLine) {
    AnalyserScript script;
    script.dead = true;
    Bench b(script);
    ASSERT_EQ(b.link.OpenPort(b.peer.path().c_str(), 19200), 0);
    // A line that never answers makes FindRate give up with no acknowledge.
    EXPECT_EQ(b.link.FindRate(), ZAVIK_G6X_NO_ACKNOWLEDGE);
}

TEST(G6xLink, CommandsAreResentUpToTenTimes) {
    struct Case {
        int dropped;
        bool succeeds;
        long sendings;
    };
    // A command is resent up to ten times after the first sending, each resend preceded by ESC.
    // Three lost acknowledges cost four sendings and ten cost eleven; an eleventh lost one fails
    // the command after eleven sendings.
    for (const Case c : {Case{0, true, 1}, Case{3, true, 4}, Case{10, true, 11}, Case{11, false, 11}}) {
        AnalyserScript script;
        script.droppedAcks["HO"] = c.dropped;
        Bench b(script);
        ASSERT_EQ(b.link.OpenPort(b.peer.path().c_str(), 19200), 0);
        EXPECT_EQ(b.link.Command("HO"), c.succeeds) << c.dropped;
        EXPECT_EQ(b.count("HO"), c.sendings) << c.dropped;
        EXPECT_EQ(b.count("<ESC>"), c.sendings - 1) << c.dropped;
    }
}

TEST(G6xLink, ARefusalEndsCommandOrErrorAtOnceButCommandKeepsResending) {
    AnalyserScript script;
    script.refusals["QP SCREEN"] = '3';
    Bench b(script);
    ASSERT_EQ(b.link.OpenPort(b.peer.path().c_str(), 19200), 0);
    // CommandOrError stops at the first refusal: one sending and no ESC.
    EXPECT_FALSE(b.link.CommandOrError("QP SCREEN"));
    EXPECT_EQ(b.count("QP SCREEN"), 1);
    EXPECT_EQ(b.count("<ESC>"), 0);
    EXPECT_FALSE(b.link.Command("QP SCREEN"));
    // Command keeps resending through refusals: its eleven sendings plus the one above make
    // twelve.
    EXPECT_EQ(b.count("QP SCREEN"), 12);
}

TEST(G6xLink, AnUnansweredCommandCostsAboutTwentyOneSeconds) {
    AnalyserScript script;
    script.dead = true;
    Bench b(script);
    ASSERT_EQ(b.link.OpenPort(b.peer.path().c_str(), 19200), 0);
    const std::uint64_t start = b.clock.nowMs();
    EXPECT_FALSE(b.link.Command("IS"));
    // Unanswered sendings with their waits come to between 21 and 23 seconds on the FastClock.
    EXPECT_GE(b.clock.nowMs() - start, 21000u);
    EXPECT_LE(b.clock.nowMs() - start, 23000u);
}

TEST(G6xLink, BlockTransfersSurviveNineBadBlocksAndStopAtTheTenth) {
    struct Case {
        const char* what;
        int badCrc;
        bool badLastOnce;
        std::size_t oversized;
        bool succeeds;
    };
    // Nine bad CRCs are survived and the tenth ends the transfer. A bad CRC on the last block,
    // once, is recovered, and a length of 2010 beyond the reply buffer fails.
    const Case cases[] = {{"clean", 0, false, 0, true},
                          {"nine bad CRCs", 9, false, 0, true},
                          {"ten bad CRCs", 10, false, 0, false},
                          {"last block with a bad CRC", 0, true, 0, true},
                          {"length beyond the reply buffer", 0, false, 2010, false}};
    const auto data = Pattern(1300);
    for (const Case& c : cases) {
        AnalyserScript script;
        script.trendData = data;
        script.badCrcBlocks = c.badCrc;
        script.badCrcOnLastOnce = c.badLastOnce;
        script.oversizedLength = c.oversized;
        Bench b(script);
        ASSERT_EQ(b.link.OpenPort(b.peer.path().c_str(), 19200), 0);
        std::uint32_t size = 0;
        // QS 0 reports the size of the data to come, 1300 bytes.
        ASSERT_TRUE(b.link.Command("QS 0") && b.link.ReadNumber(size)) << c.what;
        EXPECT_EQ(size, data.size());
        // Reset so that only bytes of this transfer are counted.
        b.link.bytesReceived = 0;
        const auto got = Transfer(b.link);
        if (c.succeeds) {
            EXPECT_EQ(got, data) << c.what;
            EXPECT_EQ(b.link.bytesReceived.load(), data.size()) << c.what;
        } else {
            EXPECT_EQ(got, std::vector<std::uint8_t>{0xEE}) << c.what;
            // In both failing cases the analyser hears "2" once and "1" nine times.
            EXPECT_TRUE(b.heard("2", 1)) << c.what;
            EXPECT_EQ(b.count("1"), 9) << c.what;
        }
    }
}

TEST(G6xLink, APortThatGoesAwayMidTransferFailsAtOnceWithoutResendsOrWaiting) {
    AnalyserScript script;
    script.trendData = Pattern(1300);
    // The analyser hangs up before sending block 1.
    script.hangUpBeforeBlock = 1;
    Bench b(script);
    ASSERT_EQ(b.link.OpenPort(b.peer.path().c_str(), 19200), 0);
    std::uint32_t size = 0;
    ASSERT_TRUE(b.link.Command("QS 0") && b.link.ReadNumber(size));
    const std::uint64_t start = b.clock.nowMs();
    EXPECT_EQ(Transfer(b.link), std::vector<std::uint8_t>{0xEE});
    // Once the port has gone, later commands fail too.
    EXPECT_FALSE(b.link.Command("HO"));
    // A silent line would have cost a block deadline and a pause per retry; a gone port costs
    // neither, and is not polled again once it is known to be gone.
    EXPECT_LT(b.clock.nowMs() - start, 1000u);
    EXPECT_LE(b.clock.hungUpWaits(), 1);
    // Closing still succeeds after the port has gone away.
    EXPECT_EQ(b.link.ClosePort(), 0);
}
