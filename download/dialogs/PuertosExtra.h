#pragma once
// Serial ports that the system's port list does not show, such as the pseudo-terminals of
// socat or ser2net, added through the environment variable LUMETRA_EXTRA_PORTS: a
// comma-separated list of "device-path=friendly name" entries (the name is optional and goes
// through the same family rules as the name of a present port).

#include <QString>

#include <vector>

#include "SerialPorts.h"

namespace lumetra {

std::vector<PortInfo> PuertosExtra(const QString& lista);
// The present ports followed by those of LUMETRA_EXTRA_PORTS.
std::vector<PortInfo> PuertosPresentesYExtra();

}  // namespace lumetra
