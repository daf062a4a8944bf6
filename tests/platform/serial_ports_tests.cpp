/*
 * Checks how EnumeraPuertosSerie turns PortInfo entries (path, manufacturer, product) into a
 * PortList. Its items hold the shown texts and its nombres hold the paths, kept at the same
 * indexes. A port whose strings name a Zavik family, in the case shown, is shown under that
 * family's name. Ports with Bluetooth, BT or an rfcomm path are left out, and any other port is
 * shown by its path. FriendlyName, ValidPortIndex and the replaceable port source are checked on
 * their own.
 */
#include <gtest/gtest.h>

#include "SerialPorts.h"

using namespace lumetra;

namespace {

struct ClassifyCase {
    const char* name;
    PortInfo port;
    const char* shown;  // nullptr: left out
};

TEST(SerialPorts, ClassifierTable) {
    const ClassifyCase cases[] = {
        {"plain USB adapter", {"/dev/ttyUSB0", "FTDI", "USB Serial Port"}, "/dev/ttyUSB0"},
        {"no strings", {"/dev/ttyS0", "", ""}, "/dev/ttyS0"},
        {"RQM620", {"/dev/ttyACM0", "ZAVIK M620", "Recorder"}, "ZAVIK RQM620"},
        {"Q58", {"/dev/ttyACM1", "Zavik Q58", ""}, "ZAVIK Q58"},
        {"M640 in the product", {"/dev/ttyUSB1", "FTDI", "Zavik M640 link"}, "ZAVIK M640"},
        {"lower case is no family", {"/dev/ttyUSB2", "", "zavik m640"}, "/dev/ttyUSB2"},
        {"first family wins", {"/dev/ttyUSB3", "ZAVIK M620", "Zavik M640"}, "ZAVIK RQM620"},
        {"Bluetooth in the name", {"/dev/ttyUSB4", "", "Serial over Bluetooth link"}, nullptr},
        {"BT anywhere", {"/dev/ttyUSB5", "ACME", "BTH adapter"}, nullptr},
        {"rfcomm device", {"/dev/rfcomm0", "", ""}, nullptr},
        {"bt in lower case stays", {"/dev/ttyUSB6", "", "ubt serial"}, "/dev/ttyUSB6"},
    };
    // Each case is listed alone, so the result holds either nothing or exactly that port.
    for (const ClassifyCase& c : cases) {
        const PortList list = EnumeraPuertosSerie({c.port});
        if (c.shown == nullptr) {
            EXPECT_TRUE(list.items.isEmpty()) << c.name;
            EXPECT_TRUE(list.nombres.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(list.items.size(), 1) << c.name;
            EXPECT_EQ(list.items[0], c.shown) << c.name;
            // nombres runs parallel to items: the same index gives the path behind the shown text.
            EXPECT_EQ(list.nombres[0], c.port.ruta) << c.name;
        }
    }
}

TEST(SerialPorts, ListIsSortedByPathAndStaysParallel) {
    const PortList list = EnumeraPuertosSerie({
        {"/dev/ttyUSB1", "", "Zavik Q58"},
        {"/dev/rfcomm0", "", ""},
        {"/dev/ttyACM0", "", ""},
        {"/dev/ttyUSB0", "ZAVIK M620", ""},
    });
    // The order is by path, not by shown text: ttyUSB0 (ZAVIK RQM620) precedes ttyUSB1 (ZAVIK
    // Q58), although Q58 would sort first by text, and rfcomm0 is dropped without shifting the
    // pairs.
    EXPECT_EQ(list.nombres, (QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    EXPECT_EQ(list.items, (QStringList{"/dev/ttyACM0", "ZAVIK RQM620", "ZAVIK Q58"}));
    EXPECT_TRUE(EnumeraPuertosSerie({}).items.isEmpty());
}

TEST(SerialPorts, FriendlyNameJoinsManufacturerAndProduct) {
    EXPECT_EQ(FriendlyName({"/dev/ttyUSB0", "Zavik", "M640"}), "Zavik M640");
    // Each part is trimmed and an empty part drops out with its joining space. With both parts
    // empty, the name is the last component of the path.
    EXPECT_EQ(FriendlyName({"/dev/ttyUSB0", " ", "M640 "}), "M640");
    EXPECT_EQ(FriendlyName({"/dev/ttyUSB0", "", ""}), "ttyUSB0");
}

TEST(SerialPorts, StoredIndexMustNameAPresentPort) {
    // An index counts only when it is below the number of present ports. With zero ports no index
    // counts, and 0xFFFFFFFF is refused rather than wrapped into range.
    EXPECT_EQ(ValidPortIndex(0, 3), 0);
    EXPECT_EQ(ValidPortIndex(2, 3), 2);
    EXPECT_FALSE(ValidPortIndex(3, 3).has_value());
    EXPECT_FALSE(ValidPortIndex(7, 3).has_value());
    EXPECT_FALSE(ValidPortIndex(0, 0).has_value());
    EXPECT_FALSE(ValidPortIndex(0xFFFFFFFFu, 3).has_value());
}

TEST(SerialPorts, InjectedSourceReplacesTheSystem) {
    SetPortSource([] { return std::vector<PortInfo>{{"/dev/ttyFAKE", "", ""}}; });
    ASSERT_EQ(PresentPorts().size(), 1u);
    EXPECT_EQ(PresentPorts()[0].ruta, "/dev/ttyFAKE");
    // Passing an empty function undoes the injection, so the tests that follow do not see the fake
    // port.
    SetPortSource({});
}

}  // namespace
