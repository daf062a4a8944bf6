/*
 * Builds the port selector's list. The present ports come from a replaceable source, held by
 * CurrentSource and consulted by PresentPorts, or from QSerialPortInfo. EnumeraPuertosSerie sorts
 * them by path, drops those without a path and Bluetooth ones, and names each by its family or its
 * path.
 */
#include "SerialPorts.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace lumetra {
namespace {

PortSource& CurrentSource() {
    // Made on first use and empty until SetPortSource stores a function, so the system is asked by
    // default.
    static PortSource source;
    return source;
}

struct Family {
    const char* contains;  // case-sensitive, tested in table order
    const char* shown;
};

constexpr Family kFamilies[] = {
    {"ZAVIK M620", "ZAVIK RQM620"},
    {"Zavik Q58", "ZAVIK Q58"},
    {"Zavik M640", "ZAVIK M640"},
};

}  // namespace

std::vector<PortInfo> SystemPorts() {
    std::vector<PortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.push_back({info.systemLocation(), info.manufacturer(), info.description()});
    }
    return ports;
}

void SetPortSource(PortSource source) { CurrentSource() = std::move(source); }

std::vector<PortInfo> PresentPorts() {
    // An empty function, the default or the one that was set again, falls back to the system's
    // ports.
    return CurrentSource() ? CurrentSource()() : SystemPorts();
}

QString FriendlyName(const PortInfo& port) {
    const QString joined =
        QStringList{port.fabricante.trimmed(), port.producto.trimmed()}.join(' ').trimmed();
    // When both strings are blank, the device name is the last part of the path: "/dev/ttyUSB0"
    // gives "ttyUSB0".
    return joined.isEmpty() ? QFileInfo(port.ruta).fileName() : joined;
}

std::optional<QString> FamilyOf(const QString& friendlyName) {
    for (const Family& family : kFamilies) {
        if (friendlyName.contains(QLatin1String(family.contains), Qt::CaseSensitive)) {
            return QString::fromLatin1(family.shown);
        }
    }
    return std::nullopt;
}

bool IsBluetooth(const PortInfo& port) {
    const QString friendly = FriendlyName(port);
    // "BT" is a case-sensitive substring test anywhere in the friendly name.
    return QFileInfo(port.ruta).fileName().startsWith(QLatin1String("rfcomm")) ||
           friendly.contains(QLatin1String("BT")) || friendly.contains(QLatin1String("Bluetooth"));
}

PortList EnumeraPuertosSerie(std::vector<PortInfo> ports) {
    std::sort(ports.begin(), ports.end(),
              [](const PortInfo& a, const PortInfo& b) { return a.ruta < b.ruta; });
    PortList list;
    for (const PortInfo& port : ports) {
        // Items and names are appended together, so item i and name i stay paired after any
        // skipped port.
        if (port.ruta.isEmpty() || IsBluetooth(port)) continue;
        // Two ports of the same family show the same text; only their entries in nombres tell them
        // apart.
        list.items.append(FamilyOf(FriendlyName(port)).value_or(port.ruta));
        list.nombres.append(port.ruta);
    }
    return list;
}

std::optional<int> ValidPortIndex(std::uint32_t stored, int count) {
    // Zero or negative counts are refused first, so the cast to unsigned never sees a negative.
    // For example, stored 3 with a count of 3 is out of range.
    if (count <= 0 || stored >= static_cast<std::uint32_t>(count)) return std::nullopt;
    return static_cast<int>(stored);
}

}  // namespace lumetra
