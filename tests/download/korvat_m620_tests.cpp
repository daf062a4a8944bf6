// The echo-command exchange and the RQM620 download against the simulated recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "KorvatRecorder.h"
#include "ProtocolRig.h"
#include "ProtocoloM620.h"
#include "fixtures/RandomBytes.h"

using lumetra::peers::Faults;
using lumetra::peers::KorvatRecorder;
using lumetra::peers::RecorderState;
using lumetra::testing::ProtocolRig;
using lumetra::test::RandomBytes;

namespace {

// Fields are built in declaration order, so p and peer exist before rig takes them; the state is
// moved into the recorder.
struct Download {
    explicit Download(RecorderState state = {}) : peer(std::move(state)), rig(p, &peer) {}
    void run() {
        p.Comienza();
        rig.run();
    }
    ProtocoloM620 p;
    KorvatRecorder peer;
    ProtocolRig rig;
};

// The data comes from RandomBytes with a fixed second argument. The split-read test compares two
// downloads of the same size and so relies on equal data for equal n.
RecorderState WithData(std::size_t n) {
    RecorderState s;
    s.data = RandomBytes(n, 1);
    return s;
}

// Start of the command log expected from a full download: every command follows a lone "?", and
// the chain runs from "?I" to "?V".
const std::vector<std::string> kChain1{"?", "?I", "?", "?J", "?", "?WQ", "?", "?i1", "?", "?j1", "?",
                                       "?r1", "?", "?CQ", "?", "?R", "?", "?X0", "?", "?V"};

TEST(ProtocoloKORVAT, EchoPacingOfACommandWithAnAnswer) {
    ProtocoloM620 p;
    ProtocolRig rig(p);
    // LeeMinutos first expects one byte, the echo of "?", and waits out a pause before sending it.
    p.LeeMinutos();
    EXPECT_EQ(p.LongitudRespuesta, 1u);
    ASSERT_TRUE(rig.pauseOn);
    rig.endPause();
    ASSERT_EQ(rig.written(), "?");
    const auto sentAt = rig.clock.ms;
    rig.clock.ms += 3;
    rig.feed("?");  // the echo: the length goes to 2, then back to 4 for the last character
    EXPECT_EQ(p.LongitudRespuesta, 4u);
    rig.endPause();
    EXPECT_EQ(rig.written(), "?I");
    // "I" goes out 28 ms after "?", that is 25 ms after the echo that arrived 3 ms in.
    EXPECT_EQ(rig.writes[1].atMs - sentAt, 28);
    // Two of the three reply bytes give nothing yet; the third completes "010", which is read as
    // 10.
    rig.feed("01");
    EXPECT_TRUE(rig.valores.empty());
    rig.feed("0");
    EXPECT_EQ(rig.valores, std::vector<std::int32_t>{10});
}

TEST(ProtocoloKORVAT, BytesArrivingDuringAPauseWaitForThePendingCharacter) {
    ProtocoloM620 p;
    ProtocolRig rig(p);
    p.LeeMinutos();
    rig.endPause();
    rig.feed("?");
    // These bytes are held until the pause ends; handling them earlier would read the reply before
    // "I" is sent.
    rig.feed("010");  // early: the handler must not run before 'I' has gone out
    EXPECT_TRUE(rig.valores.empty());
    EXPECT_EQ(rig.written(), "?");
    rig.endPause();
    EXPECT_EQ(rig.written(), "?I");
    EXPECT_EQ(rig.valores, std::vector<std::int32_t>{10});
}

TEST(ProtocoloKORVAT, ARetryDuringAPauseCancelsThePendingCharacter) {
    ProtocoloM620 p;
    ProtocolRig rig(p);
    p.LeeMinutos();
    rig.endPause();
    rig.feed("?");  // 'I' is now pending
    // Retrying while "I" waits drops it, so ending the pauses sends only a second "?".
    p.Reintenta();  // the settings dialog's timer handler
    rig.endPause();
    rig.endPause();  // nothing else is pending
    EXPECT_EQ(rig.written(), "??");
    // The new echo restarts the pacing, and "I" follows it.
    rig.feed("?");
    rig.endPause();
    EXPECT_EQ(rig.written(), "??I");
}

TEST(ProtocoloKORVAT, WrongEchoStopsTheCommand) {
    Download d;
    Faults corrupt;
    corrupt.corruptByte = 0;
    d.peer.faultEcho("?", corrupt);
    d.p.Comienza();
    // After the wrong echo, the test waits for a time-out or another write; only the first "?"
    // must have gone out.
    d.rig.runUntil([&] { return d.rig.logged("Incorrect response from instrument"); });
    d.rig.runUntil([&] { return d.rig.timeouts > 0 || d.rig.writes.size() > 1; });
    EXPECT_EQ(d.rig.written(), "?");
}

TEST(ProtocoloM620, FullDownloadOfARecorder) {
    Download d(WithData(2500));
    d.run();
    EXPECT_EQ(d.rig.fins, std::vector<char>{'1'});
    EXPECT_FALSE(d.rig.timerOn);  // else its time-out would end the download a second time
    EXPECT_EQ(d.p.Imagen, d.peer.state().data);
    // 2500 bytes fill 3 packets of 1024: two packets hold 2048, too few, while three hold 3072.
    EXPECT_EQ(d.p.TotalPaquetes, 3u);
    EXPECT_EQ(d.p.TotalEsperado, 2500u);
    auto chain = d.peer.commands();
    EXPECT_EQ(std::vector<std::string>(chain.begin(), chain.begin() + static_cast<long>(kChain1.size())), kChain1);

    const Configuration& c = d.p.Config;
    EXPECT_EQ(c.Tipo, '1');
    EXPECT_EQ(c.Me, 2162160);
    EXPECT_EQ(c.Reservado, 32000);
    EXPECT_EQ(c.PC, 1);
    EXPECT_EQ(c.ST, 1000);
    // PeriodoIntegracion is in days, so multiplying by 86400 gives 600 s.
    EXPECT_DOUBLE_EQ(c.PeriodoIntegracion * 86400.0, 600.0);
    EXPECT_EQ(c.Dip[0], 207);
    EXPECT_EQ(c.Pico[0], 253);
    EXPECT_EQ(c.Umbral[0], 132);
    EXPECT_EQ(c.Dip[1], 0);
    EXPECT_EQ(c.CanalOn, (std::array<bool, 8>{true, true, false, false, false, false, false, false}));
    EXPECT_EQ(c.Interrupciones, (std::array<bool, 8>{true, false, false, false, false, false, false, false}));
    EXPECT_EQ(d.rig.identity.firmware, "2.14");
    EXPECT_EQ(d.rig.identity.modelo, "ZAVIK RQM6");

    ASSERT_EQ(d.rig.progress.size(), 3u);
    // Progress is reported after each packet: 1 of 3 is 33 %, 3 of 3 is 100 %.
    EXPECT_EQ(d.rig.progress[0].Porcentaje, 33);
    EXPECT_EQ(d.rig.progress[2].Porcentaje, 100);
    EXPECT_EQ(d.rig.progress[2].Paquetes, 3);
    EXPECT_EQ(d.p.Errores, 0);
    // "C" goes out when the calendar second moves on.
    // (The first "C" is the second character of "?CQ".)
    const auto c1 = std::find_if(d.rig.writes.rbegin(), d.rig.writes.rend(), [](const auto& w) { return w.text == "C"; });
    ASSERT_NE(c1, d.rig.writes.rend());
    EXPECT_EQ(c1->atMs % 1000, 0);
    // Two "C" writes are expected, one from "?CQ" and one sent alone at a calendar second; the
    // very last write is ACK (0x06).
    EXPECT_EQ(std::count_if(d.rig.writes.begin(), d.rig.writes.end(), [](const auto& w) { return w.text == "C"; }), 2);
    EXPECT_EQ(d.rig.writes.back().text, "\x06");
}

TEST(ProtocoloM620, TwoChannelKindReadsTheSecondChannel) {
    RecorderState s = WithData(1024);
    s.twoChannels = true;
    s.minutes = 1;
    s.seconds = 30;
    Download d(s);
    d.run();
    EXPECT_EQ(d.rig.fins, std::vector<char>{'1'});
    // The two-channel recorder gives type 'H', its own memory size and the second channel's
    // thresholds; 1 min 30 s is 90 s.
    EXPECT_EQ(d.p.Config.Tipo, 'H');
    EXPECT_EQ(d.p.Config.Me, 1032234);
    EXPECT_EQ(d.p.Config.Reservado, 6400);
    EXPECT_EQ(d.p.Config.Dip[1], 195);
    EXPECT_EQ(d.p.Config.Pico[1], 250);
    EXPECT_EQ(d.p.Config.Umbral[1], 100);
    EXPECT_DOUBLE_EQ(d.p.Config.PeriodoIntegracion * 86400.0, 90.0);
    const auto& cmds = d.peer.commands();
    // The second channel adds "?i2", "?j2" and "?r2" to the chain.
    for (const std::string extra : {"?i2", "?j2", "?r2"})
        EXPECT_NE(std::find(cmds.begin(), cmds.end(), extra), cmds.end()) << extra;
    EXPECT_EQ(d.p.Imagen, d.peer.state().data);
}

TEST(ProtocoloM620, RepliesSplitIntoSingleBytesGiveTheSameDownload) {
    Download whole(WithData(3000));
    // WithData(3000) yields the same bytes both times, so the split run must match the whole run
    // in image and configuration.
    whole.run();
    Download split(WithData(3000));
    Faults f;
    f.byteByByte = true;
    split.peer.setDefaultFaults(f);
    split.run();
    EXPECT_EQ(split.rig.fins, std::vector<char>{'1'});
    EXPECT_EQ(split.p.Imagen, whole.p.Imagen);
    EXPECT_EQ(split.p.Config, whole.p.Config);
}

TEST(ProtocoloM620, TransferFaultsAreRecovered) {
    struct Case {
        const char* name;
        std::set<std::size_t> corrupt, lose, ackLost;
        const char* logLine;
        int errors;
    };
    // Each case harms the transfer once. A corrupt block 2 counts one error, and a lost block 2 is
    // NAKed. A lost first block logs 1029 expected bytes: the 1024 data bytes plus five framing
    // bytes of an XMODEM-1K packet. A lost ACK makes the recorder repeat the packet, which is
    // ACKed again without counting an error.
    const std::vector<Case> cases{
        {"bad CRC", {2}, {}, {}, "CRC mismatch", 1},
        {"lost packet", {}, {2}, {}, "Sending NAK. ", 0},
        {"lost first packet", {}, {1}, {}, "Expected Bytes=1029 Received Bytes=0", 0},
        {"lost ACK", {}, {}, {1}, "Repeated packet 1; sending ACK", 0},
        {"lost last ACK", {}, {}, {3}, "Repeated packet 3; sending ACK", 0},
    };
    for (const auto& c : cases) {
        Download d(WithData(2500));
        d.peer.corruptBlocksOnce = c.corrupt;
        d.peer.loseBlocksOnce = c.lose;
        d.peer.ackLostOnce = c.ackLost;
        d.run();
        EXPECT_EQ(d.rig.fins, std::vector<char>{'1'}) << c.name;
        EXPECT_EQ(d.p.Imagen, d.peer.state().data) << c.name;
        EXPECT_TRUE(d.rig.logged(c.logLine)) << c.name;
        EXPECT_EQ(d.p.Errores, c.errors) << c.name;
        // The simulated sender must have reached its end, so no packet was left unacknowledged.
        EXPECT_TRUE(d.peer.sender()->finished()) << c.name;
    }
}

// Replies that arrive in pieces or carry type bits still download: a separator byte that the
// clock reply's length does not count comes after its handler ran; the block size answers set
// the top bits of all three bytes.
TEST(ProtocoloM620, LateReplyBytesAndTypeBitsDoNotStopTheDownload) {
    {
        RecorderState s = WithData(2500);
        s.clockText = "012:034:056:014:012:026:";
        Download d(s);
        Faults partes;
        // With the reply cut after 23 bytes, the final ':' of the 24-character clock text arrives
        // in a later read.
        partes.splitAt = {23};
        d.peer.faultCommand("?R", partes);
        d.run();
        EXPECT_EQ(d.rig.fins, std::vector<char>{'1'});
        EXPECT_FALSE(d.rig.logged("Incorrect response from instrument"));
    }
    {
        RecorderState s = WithData(1024);
        // The top bits are set over the digits '0', '1', '0'; with them cleared the answer reads
        // 010, so Minutos is 10.
        s.identBytes = std::array<std::uint8_t, 3>{0x80 | '0', 0x40 | '1', 0x40 | '0'};
        Download d(s);
        d.run();
        EXPECT_EQ(d.p.Minutos, 10);
        EXPECT_EQ(d.rig.fins, std::vector<char>{'1'});
    }
}

TEST(ProtocoloM620, PacketWithWrongNumberIsRefused) {
    Download d(WithData(2048));
    d.p.Comienza();
    // Waits until the transfer has started and no pause is pending, so the next bytes go straight
    // to the packet handler.
    d.rig.runUntil([&] { return d.p.TransferenciaEmpezada && !d.rig.pauseOn; });
    d.rig.writeHook = [](const std::string&) {};  // the program's answers go nowhere now
    auto packet = lumetra::peers::Xmodem1kSender(d.peer.state().data).packet(2);
    // Packet 2 arrives while packet 1 is expected: it is NAKed (0x15), counted as one error and
    // not stored.
    d.rig.feed(packet);
    EXPECT_TRUE(d.rig.logged("Packet number mismatch"));
    EXPECT_TRUE(d.rig.logged("Received:2 Expected:1"));
    EXPECT_EQ(d.rig.writes.back().text, "\x15");
    EXPECT_EQ(d.p.Estadistica.Paquetes, 0);
    EXPECT_EQ(d.p.Errores, 1);
}

TEST(ProtocoloM620, SilenceBeforeTheTransferIsAFailure) {
    for (const std::string command : {"?I", "?WQ", "?R", "?V"}) {
        Download d(WithData(2500));
        Faults silent;
        silent.silent = true;
        d.peer.faultCommand(command, silent, -1);
        d.run();
        // A fin of 0 is the failure result; no ACK was sent, and the image stays empty.
        EXPECT_EQ(d.rig.fins, std::vector<char>{0}) << command;
        EXPECT_TRUE(d.rig.logged("No response from instrument")) << command;
        EXPECT_EQ(d.rig.written().find('\x06'), std::string::npos) << command;
        EXPECT_TRUE(d.p.Imagen.empty()) << command;
    }
}

TEST(ProtocoloM620, TransferThatEndsBeforeTheAnnouncedSizeIsAFailure) {
    RecorderState s = WithData(2500);
    // 5000 bytes are announced but only 2500 are sent; three packets carry 3072 bytes, short of
    // 5000, so the download fails.
    s.announcedSize = 5000;
    s.sendsDespiteAnnouncedSize = true;
    Download d(std::move(s));
    d.run();
    EXPECT_EQ(d.rig.fins, std::vector<char>{0});
    EXPECT_TRUE(d.rig.logged("Transfer ended after 3072 of 5000 bytes"));
    EXPECT_FALSE(d.rig.timerOn);
}

TEST(ProtocoloM620, SilenceDuringTheTransferStopsAfterThreeRetries) {
    Download d(WithData(4096));
    d.peer.loseBlocksOnce = {2};
    d.p.Comienza();
    // After one packet every write is dropped, so the recorder never sees the NAK for the lost
    // block 2.
    d.rig.runUntil([&] { return d.p.Estadistica.Paquetes == 1; });
    d.rig.writeHook = [](const std::string&) {};  // the recorder hears nothing more
    d.rig.run();
    EXPECT_EQ(d.rig.fins, std::vector<char>{0});
    EXPECT_EQ(d.rig.log.end()[-1], "Too many retries");
    EXPECT_FALSE(d.rig.timerOn);
    EXPECT_FALSE(d.rig.pauseOn);
    // One time-out plus three retries give 4; only the first packet's 1024 bytes remain in the
    // image.
    EXPECT_EQ(d.rig.timeouts, 4);
    EXPECT_EQ(d.p.Imagen.size(), 1024u);  // what came before the silence is not passed off as whole
}

TEST(ProtocoloM620, EmptyRecorderIsRestartedAndEndsOneSecondAfterTheE) {
    Download d;
    d.run();
    EXPECT_EQ(d.rig.fins, std::vector<char>{'1'});
    EXPECT_TRUE(d.p.Imagen.empty());
    EXPECT_EQ(d.peer.restarts(), 1);
    ASSERT_EQ(d.rig.writes.back().text, "E");
    // The end comes 1000 ms after the "E" that was written last.
    EXPECT_EQ(d.rig.finTimes.back() - d.rig.writes.back().atMs, 1000);
    EXPECT_FALSE(d.rig.timerOn);
}

// After a complete transfer the end commands ("?E", or "?B" then "?E") have a reply time-out: a
// recorder that never echoes them ends the command as unconfirmed, with the image kept whole.
TEST(ProtocoloM620, EndCommandsThatAreNeverEchoedTimeOutAsUnconfirmed) {
    struct Case {
        // command points at the end method under test; text is its command, and line is the log
        // line expected last.
        void (ProtocoloM620::*command)();
        const char* text;
        const char* line;
    };
    const std::vector<Case> cases{
        {&ProtocoloM620::ReiniciaMedida, "?E", "The recorder did not confirm the restart of the recording"},
        {&ProtocoloM620::BorraMemoria, "?B", "The recorder did not confirm the erase of its memory"},
    };
    for (const auto& c : cases) {
        Download d(WithData(2500));
        d.run();
        ASSERT_EQ(d.rig.fins, std::vector<char>{'1'}) << c.text;
        d.rig.writeHook = [](const std::string&) {};  // the recorder hears nothing more
        const std::size_t logBefore = d.rig.log.size();
        (d.p.*c.command)();
        // The end command arms its own reply timer.
        ASSERT_TRUE(d.rig.timerOn) << c.text;
        d.rig.run();
        EXPECT_EQ(d.rig.fins, (std::vector<char>{'1', ProtocoloM620::kFinSinConfirmar})) << c.text;
        EXPECT_EQ(d.rig.timeouts, 4) << c.text;
        EXPECT_EQ(d.rig.log.back(), c.line) << c.text;
        // No log line written after the call may report a received reply.
        for (std::size_t i = logBefore; i < d.rig.log.size(); ++i)
            EXPECT_EQ(d.rig.log[i].find("received"), std::string::npos) << c.text << ": " << d.rig.log[i];
        EXPECT_FALSE(d.rig.timerOn) << c.text;
        EXPECT_EQ(d.p.Imagen, d.peer.state().data) << c.text;
    }
}

TEST(ProtocoloM620, RestartThatIsEchoedEndsOneSecondAfterTheEDespiteTheShortRetryTimer) {
    Download d(WithData(1024));
    d.run();
    d.p.ReiniciaMedida();
    // timerDue puts the owner's timer 30 ms ahead, inside the one-second wait after 'E'. The
    // download must still end only once for the restart, with one restart made.
    d.rig.timerDue = d.rig.clock.ms + 30;  // the owner's timer fires while the 'E' wait runs
    d.rig.run();
    EXPECT_EQ(d.rig.fins, (std::vector<char>{'1', '1'}));
    EXPECT_EQ(d.peer.restarts(), 1);
}

TEST(ProtocoloM620, EmptyRecorderThatNeverEchoesTheRestartStillEnds) {
    Download d;
    d.p.Comienza();
    // Waits until the restart is the last command sent, then silences every later echo of "?".
    d.rig.runUntil([&] { return d.p.UltimoComando == "?E"; });
    Faults silent;
    silent.silent = true;
    d.peer.faultEcho("?", silent, -1);
    d.rig.run();
    EXPECT_EQ(d.rig.fins, std::vector<char>{'1'});
    EXPECT_TRUE(d.rig.logged("The recorder did not confirm the restart of the recording"));
    EXPECT_TRUE(d.p.Imagen.empty());
}

TEST(ProtocoloM620, SizeBeyondTheMemoryIsRefused) {
    RecorderState s;
    // One byte more than the 2162160-byte memory.
    s.announcedSize = 2162161;
    Download d(s);
    d.run();
    EXPECT_EQ(d.rig.fins, std::vector<char>{0});
    const auto texts = d.rig.writtenTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "C"), 1);  // only the one of "?CQ"
    EXPECT_TRUE(d.p.Imagen.empty());
}

TEST(ProtocoloM620, MemoryUseIsThePercentOfTheInstrumentMemory) {
    // 1081080 / 2162160 = 0.5, reported as 50.0 %; below, 5406 / 2162160 = 0.0025, reported as
    // 0.25 %.
    Download d(WithData(1081080));  // half of 2162160
    d.run();
    EXPECT_EQ(d.rig.fins, std::vector<char>{'1'});
    EXPECT_EQ(d.p.Estadistica.Memoria, 50.0);
    EXPECT_EQ(d.p.Imagen.size(), 1081080u);

    Download small(WithData(5406));  // 0.25 % of 2162160
    small.run();
    EXPECT_NEAR(small.p.Estadistica.Memoria, 0.25, 1e-4);
}

TEST(ProtocoloM620, ClockOffsetIsComputerMinusInstrument) {
    struct Case {
        const char* name;
        // clock holds hour, minute, second, day, month and two-digit year, as the cases show:
        // 07:56:56 on the 13th against 10:00:00.250 on the 14th is 1 day 2 h 3 min 4.25 s.
        std::array<int, 6> clock;
        std::string text;
        double expectedSeconds;  // at the start of the download
    };
    // The computer's clock starts at 2026-12-14 10:00:00.250.
    const std::vector<Case> cases{
        {"behind by one day and a bit", {7, 56, 56, 13, 12, 26}, "", 86400 + 2 * 3600 + 3 * 60 + 4.25},
        {"ahead by five seconds", {10, 0, 5, 14, 12, 26}, "", -4.75},
        {"not a date", {}, "099:000:000:014:012:026", 0},
        {"not digits", {}, "0a0:000:000:014:012:026", 0},
    };
    for (const auto& c : cases) {
        RecorderState s;
        s.clock = c.clock;
        s.clockText = c.text;
        Download d(s);
        d.p.Comienza();
        d.rig.runUntil([&] { return d.p.ModoDescarga; });
        const double elapsed = static_cast<double>(d.rig.clock.ms - d.rig.clock.startMs) / 1000.0;
        // Zero marks an unreadable clock; otherwise the offset grows by the time the rig's clock
        // has run since its start.
        const double expected = c.expectedSeconds == 0 ? 0 : c.expectedSeconds + elapsed;
        // DesfaseReloj is in days, so it is scaled to seconds before comparing.
        EXPECT_NEAR(d.p.DesfaseReloj * 86400.0, expected, 0.01) << c.name;
        EXPECT_EQ(d.rig.logged("Instrument clock not readable; no clock correction"), c.expectedSeconds == 0) << c.name;
    }
}

TEST(ProtocoloM620, ShortVersionReplyIsAskedForAgain) {
    RecorderState s = WithData(1024);
    // The explicit length of 19 keeps the zero byte in; without it the literal would stop at
    // "ZAVIK".
    s.versionAnswer = std::string("ZAVIK\0RQM620 V2.14 ", 19);  // a zero byte cuts the text short
    Download d(s);
    d.p.Comienza();
    // The second argument bounds the run; the version command must have been sent twice before the
    // answer is fixed.
    d.rig.runUntil([&] { return std::count(d.peer.commands().begin(), d.peer.commands().end(), "?X0") == 2; }, 5000);
    EXPECT_EQ(std::count(d.peer.commands().begin(), d.peer.commands().end(), "?X0"), 2);
    // While no version reply has been read, the identity's firmware stays "X".
    EXPECT_EQ(d.rig.identity.firmware, "X");
    d.peer.state().versionAnswer = "ZAVIK RQM620 V2.14 ";
    d.rig.run();
    EXPECT_EQ(d.rig.fins, std::vector<char>{'1'});
    EXPECT_EQ(d.rig.identity.firmware, "2.14");
}

// Every version reply unreadable: each one is a failed attempt, so the download ends like a
// silent recorder instead of asking again for ever (each answer used to restart the timer).
TEST(ProtocoloM620, VersionRepliesThatAreNeverReadableEndTheDownload) {
    RecorderState s = WithData(1024);
    s.versionAnswer = std::string("ZAVIK\0RQM620 V2.14 ", 19);
    Download d(s);
    d.p.Comienza();
    d.rig.run(20000);
    EXPECT_EQ(d.rig.fins, std::vector<char>{0});
    // Four "?X0" requests are made before the failure; run(20000) caps the run, so a download that
    // kept asking would still stop and fail these checks.
    EXPECT_EQ(std::count(d.peer.commands().begin(), d.peer.commands().end(), "?X0"), 4);
    EXPECT_FALSE(d.rig.timerOn);
}

}  // namespace
