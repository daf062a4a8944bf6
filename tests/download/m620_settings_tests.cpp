// The RQM620 settings commands: one-step reads and changes, erase and restart.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KorvatRecorder.h"
#include "ProtocolRig.h"
#include "ProtocoloM620.h"

using lumetra::peers::KorvatRecorder;
using lumetra::testing::ProtocolRig;

namespace {

// Bundles the protocol, a simulated recorder and the rig wired to both; members are built in
// declaration order, so p and peer already exist when rig(p, &peer) runs.
struct Settings {
    Settings() : rig(p, &peer) {}
    // Calls the given member function on p, then drives the rig until any result arrives, so one
    // helper serves reads, step commands, erase and restart.
    void run(void (ProtocoloM620::*operation)()) {
        (p.*operation)();
        // Stops on the first single value, value-and-flag pair or end code; without valores2 a
        // memory read would run on, and without fins erase and restart would.
        rig.runUntil([&] { return !rig.valores.empty() || !rig.valores2.empty() || !rig.fins.empty(); });
    }
    ProtocoloM620 p;
    KorvatRecorder peer;
    ProtocolRig rig;
};

TEST(ProtocoloM620Settings, StepCommandsAreSentAndReportedWithoutAnAnswer) {
    // Each case holds a step command, the text it must write, a projection of one recorder field
    // and that projection before the step. The Baja commands negate their field, so every case can
    // expect before + 1: BajaMinutos takes minutes from 10 to 9, and the projection goes from -10
    // to -9.
    struct Case {
        void (ProtocoloM620::*operation)();
        const char* text;
        std::function<int(lumetra::peers::RecorderState&)> value;
        int before;
    };
    // The before values are the recorder's starting settings. For CambiaCircular the projection is
    // 0 while circular mode is off, so 0 before and 1 after means the toggle switched it on.
    const std::vector<Case> cases{
        {&ProtocoloM620::SubeMinutos, "?T", [](auto& s) { return s.minutes; }, 10},
        {&ProtocoloM620::BajaMinutos, "?t", [](auto& s) { return -s.minutes; }, -10},
        {&ProtocoloM620::SubeSegundos, "?U", [](auto& s) { return s.seconds; }, 0},
        {&ProtocoloM620::BajaSegundos, "?u", [](auto& s) { return -s.seconds; }, 0},
        {&ProtocoloM620::SubeDip, "?P1", [](auto& s) { return s.dip[0]; }, 207},
        {&ProtocoloM620::BajaDip, "?p1", [](auto& s) { return -s.dip[0]; }, -207},
        {&ProtocoloM620::SubePico, "?Q1", [](auto& s) { return s.swell[0]; }, 253},
        {&ProtocoloM620::BajaPico, "?q1", [](auto& s) { return -s.swell[0]; }, -253},
        {&ProtocoloM620::SubeTransitorio, "?K1", [](auto& s) { return s.threshold[0]; }, 132},
        {&ProtocoloM620::BajaTransitorio, "?k1", [](auto& s) { return -s.threshold[0]; }, -132},
        {&ProtocoloM620::CambiaCircular, "?x0", [](auto& s) { return s.circularOff ? 0 : 1; }, 0},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case, so one step cannot carry its change into the next case's
        // recorder.
        Settings s;
        s.run(c.operation);
        EXPECT_EQ(s.rig.written(), c.text) << c.text;
        // A step command reports the single value 0, not the new setting, which can be read only
        // with a separate read.
        EXPECT_EQ(s.rig.valores, std::vector<std::int32_t>{0}) << c.text;
        // The change is checked on the simulated recorder, because the protocol reports none.
        EXPECT_EQ(c.value(s.peer.state()), c.before + 1) << c.text;
        // Reported as soon as the last character is out: nothing came after the echoes.
        EXPECT_EQ(s.rig.writes.back().atMs, s.rig.clock.ms) << c.text;
        // With no answer awaited, the reply timer must already be off; a running timer would later
        // resend the step and change the setting twice.
        EXPECT_FALSE(s.rig.timerOn) << c.text;
    }
}

TEST(ProtocoloM620Settings, ReadsOfTheRecorder) {
    Settings minutes;
    minutes.run(&ProtocoloM620::LeeMinutos);
    EXPECT_EQ(minutes.rig.valores, std::vector<std::int32_t>{10});
    Settings seconds;
    // Seconds start at 0, so 30 is set first; a read that returned nothing useful could not pass
    // as 30.
    seconds.peer.state().seconds = 30;
    seconds.run(&ProtocoloM620::LeeSegundos);
    EXPECT_EQ(seconds.rig.valores, std::vector<std::int32_t>{30});
    Settings dip;
    dip.run(&ProtocoloM620::LeeUmbralDip);
    EXPECT_EQ(dip.rig.valores, std::vector<std::int32_t>{207});
    Settings swell;
    swell.run(&ProtocoloM620::LeeUmbralPico);
    EXPECT_EQ(swell.rig.valores, std::vector<std::int32_t>{253});
    Settings transient;
    transient.run(&ProtocoloM620::LeeTransitorio);
    EXPECT_EQ(transient.rig.valores, std::vector<std::int32_t>{132});
    // The transient read also stores its value in Config.Umbral[0], unlike the other reads checked
    // here.
    EXPECT_EQ(transient.p.Config.Umbral[0], 132);
    Settings memory;  // first byte 0x71: the digit 1 with the flag bit set
    memory.run(&ProtocoloM620::LeeMemoria);
    // A memory read reports a number together with a flag, through valores2 instead of valores.
    EXPECT_EQ(memory.rig.valores2, (std::vector<std::pair<std::int32_t, bool>>{{1234567, true}}));
    Settings version;
    version.run(&ProtocoloM620::LeeVersion);
    // The version read reports 0 as its value; the firmware text goes to the rig's identity.
    EXPECT_EQ(version.rig.valores, std::vector<std::int32_t>{0});
    EXPECT_EQ(version.rig.identity.firmware, "2.14");
    // Every read ends with the reply timer stopped.
    for (auto* s : {&minutes, &seconds, &dip, &swell, &transient, &memory, &version}) EXPECT_FALSE(s->rig.timerOn);
}

// An answer that cannot be read is never reported as a value: the reply timer keeps running and
// its time-out asks again.
TEST(ProtocoloM620Settings, UnreadableAnswersAreAskedAgainAndNeverBecomeAValue) {
    // Each case is a read and the whole buffer it receives; every reply breaks the expected shape
    // in one place, such as a missing echo or a non-digit.
    struct Case {
        void (ProtocoloM620::*operation)();
        std::string reply;  // the whole buffer: echoes and answer
    };
    const std::vector<Case> cases{
        {&ProtocoloM620::LeeMinutos, "x010"},  // no echo
        {&ProtocoloM620::LeeMinutos, "?0a0"},  // not a digit
        {&ProtocoloM620::LeeSegundos, "?0 0"},
        {&ProtocoloM620::LeeUmbralDip, "?i2 7"},
        {&ProtocoloM620::LeeTransitorio, "xi132"},
        {&ProtocoloM620::LeeMemoria, "?12345x7"},
        {&ProtocoloM620::LeeMemoria, "v1234567"},
    };
    // A new protocol for each case, and a rig without a peer, so every byte that arrives is fed by
    // hand.
    for (const auto& c : cases) {
        ProtocoloM620 p;
        ProtocolRig rig(p);
        // 77 is a marker: if a broken transient reply were stored, Umbral[0] would no longer be
        // 77.
        p.Config.Umbral[0] = 77;
        (p.*c.operation)();
        // Echo every character but the last by hand, then the answer.
        auto echoes = [&] {
            // Each endPause lets the next character go. The loop feeds back characters 0 to n-2 of
            // the last command as their echoes, which leaves the last character unechoed.
            rig.endPause();
            for (std::size_t i = 1; i < p.UltimoComando.size(); ++i) {
                rig.feed(std::string(1, p.UltimoComando[i - 1]));
                rig.endPause();
            }
            // Forgets the echoes' count, so the reply fed next starts at the front of the buffer
            // with its own echoes.
            p.LimpiaBuffer();
        };
        echoes();
        // Copied before the retry, so the check below compares the resent text with the first one.
        const std::string command = p.UltimoComando;
        rig.feed(c.reply);
        EXPECT_TRUE(rig.valores.empty()) << c.reply;
        EXPECT_TRUE(rig.valores2.empty()) << c.reply;
        EXPECT_EQ(p.Config.Umbral[0], 77) << c.reply;
        // The timer still running is what leads the owner to call the time-out and ask again.
        EXPECT_TRUE(rig.timerOn) << c.reply;
        // The owner's time-out sends the command again.
        const std::size_t before = rig.writes.size();
        // Calls Reintenta directly, as the owner's time-out would.
        p.Reintenta();
        echoes();
        // The tail of everything written must be exactly the first command, so the retry repeats
        // the same read.
        EXPECT_EQ(rig.written().substr(rig.written().size() - command.size()), command) << c.reply;
        EXPECT_GT(rig.writes.size(), before) << c.reply;
    }
}

TEST(ProtocoloM620Settings, EraseEndsAtOnceAndRestartOneSecondAfterTheE) {
    Settings erase;
    erase.run(&ProtocoloM620::BorraMemoria);
    // Erase ends with code 0 at the moment of the last write, without waiting for any answer.
    EXPECT_EQ(erase.rig.fins, std::vector<char>{0});
    EXPECT_EQ(erase.rig.written(), "?B");
    EXPECT_EQ(erase.rig.finTimes[0], erase.rig.writes.back().atMs);
    EXPECT_EQ(erase.peer.erases(), 1);

    Settings restart;
    restart.run(&ProtocoloM620::ReiniciaMedida);
    EXPECT_EQ(restart.rig.fins, std::vector<char>{'1'});
    EXPECT_EQ(restart.rig.written(), "?E");
    // Restart ends with '1' exactly 1000 ms after the last character of "?E" is out.
    EXPECT_EQ(restart.rig.finTimes[0] - restart.rig.writes.back().atMs, 1000);
    EXPECT_EQ(restart.peer.restarts(), 1);
    EXPECT_FALSE(restart.rig.timerOn);
}

// A version reply that is never readable lets the reply timer fire (the settings dialog counts
// those time-outs to take the recorder for an older one) instead of being asked for ever.
TEST(ProtocoloM620Settings, UnreadableVersionRepliesLetTheTimerRunOut) {
    Settings v;
    // The length 19 is given explicitly so the string keeps its embedded zero byte and the
    // characters after it.
    v.peer.state().versionAnswer = std::string("ZAVIK\0RQM620 V2.14 ", 19);
    v.p.LeeVersion();
    // Runs until the first time-out, with 20000 as the run's limit.
    v.rig.runUntil([&] { return v.rig.timeouts == 1; }, 20000);
    EXPECT_EQ(v.rig.timeouts, 1);
    // "?X0" goes out four times before the time-out is let through, so the read is not repeated
    // for ever.
    EXPECT_EQ(std::count(v.peer.commands().begin(), v.peer.commands().end(), "?X0"), 4);
    EXPECT_TRUE(v.rig.valores.empty());
}

}  // namespace
