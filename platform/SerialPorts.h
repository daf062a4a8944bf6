#pragma once
// The list of serial ports for the port selector. Each present port is shown under an instrument
// family's name when its friendly name (manufacturer and product) names that family, otherwise
// under its device path; Bluetooth ports are left out. The list is sorted by device path so that
// a stored index keeps pointing at the same port from run to run.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lumetra {

// One present port as the system describes it.
struct PortInfo {
    QString ruta;        // device path, such as /dev/ttyUSB0
    QString fabricante;  // manufacturer string, may be empty
    QString producto;    // product string, may be empty
};

// Selector texts and port names, item i of one belonging to item i of the other.
struct PortList {
    QStringList items;   // what the selector shows
    QStringList nombres; // the device path of each item
};

// Where the present ports come from: the system by default, a fixed list in tests.
using PortSource = std::function<std::vector<PortInfo>()>;

std::vector<PortInfo> SystemPorts();
void SetPortSource(PortSource source);  // an empty function restores the system source
std::vector<PortInfo> PresentPorts();

// Manufacturer and product joined with a blank, or the device name when both are empty.
QString FriendlyName(const PortInfo& port);
// The family text ("ZAVIK RQM620", "ZAVIK Q58", "ZAVIK M640") a friendly name stands for.
std::optional<QString> FamilyOf(const QString& friendlyName);
bool IsBluetooth(const PortInfo& port);

// The selector's items and port names for these ports.
PortList EnumeraPuertosSerie(std::vector<PortInfo> ports);

// The index of the stored selection when it names an item of a list of `count` items.
std::optional<int> ValidPortIndex(std::uint32_t stored, int count);

}  // namespace lumetra
