// The modem dialler.
#include <gtest/gtest.h>

#include "ProtocolRig.h"
#include "ProtocoloMODEM.h"

using lumetra::testing::ProtocolRig;

namespace {

// The connect line arrives in two pieces and is not accepted at its "\r"; only the following "\n"
// ends the dial with 1. Bytes after that give no second result.
TEST(ProtocoloMODEM, DialCompletesOnlyWithConnectAndItsLineEnd) {
    ProtocoloMODEM p;
    ProtocolRig rig(p);
    p.Telefono = "5551234";
    p.Marca();
    EXPECT_EQ(rig.written(), "ATDT5551234\r");
    EXPECT_TRUE(rig.timerOn);
    EXPECT_EQ(rig.timerInterval, 60000);
    rig.feed("CONN");
    rig.feed("ECT 9600\r");
    EXPECT_TRUE(rig.fins.empty());
    rig.feed("\n");
    EXPECT_EQ(rig.fins, std::vector<char>{1});
    EXPECT_FALSE(rig.timerOn);
    rig.feed("more\r\n");
    EXPECT_EQ(rig.fins.size(), 1u);
}

// Each listed word ends the step with 0 and is logged as the response; the timer is stopped so no
// retry follows.
TEST(ProtocoloMODEM, ErrorWordsEndTheStepWithZero) {
    for (const std::string word : {"ERROR", "BUSY", "NO CARRIER", "NO DIALTONE", "NO DIAL TONE"}) {
        ProtocoloMODEM p;
        ProtocolRig rig(p);
        p.Marca();
        rig.feed("\r\n" + word + "\r\n");
        EXPECT_EQ(rig.fins, std::vector<char>{0}) << word;
        EXPECT_TRUE(rig.logged("Response= " + word)) << word;
        EXPECT_FALSE(rig.timerOn) << word;  // a later time-out would dial again
    }
}

// Hang-up writes ATH with a 4000 ms reply time and ends with 1 on "OK".
TEST(ProtocoloMODEM, HangUpAwaitsOk) {
    ProtocoloMODEM p;
    ProtocolRig rig(p);
    p.Cuelga();
    EXPECT_EQ(rig.written(), "ATH\r");
    EXPECT_EQ(rig.timerInterval, 4000);
    rig.feed("OK\r\n");
    EXPECT_EQ(rig.fins, std::vector<char>{1});
}

// rig.timeout() returns true while a retry is sent. The fourth returns false and logs the retry
// limit: four writes in all, the dial plus three retries, and no end code.
TEST(ProtocoloMODEM, FourTimeOutsStopWithoutAResult) {
    ProtocoloMODEM p;
    ProtocolRig rig(p);
    p.Marca();
    EXPECT_TRUE(rig.timeout());
    EXPECT_TRUE(rig.timeout());
    EXPECT_TRUE(rig.timeout());
    EXPECT_FALSE(rig.timeout());
    EXPECT_TRUE(rig.logged("Too many retries"));
    EXPECT_EQ(rig.writes.size(), 4u);
    EXPECT_TRUE(rig.fins.empty());
}

}  // namespace
