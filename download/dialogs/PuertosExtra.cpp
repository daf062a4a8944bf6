/*
 * Parses the extra-port list and appends those ports to the present ones, skipping any whose path
 * a present port already has.
 */
#include "PuertosExtra.h"

#include <QtGlobal>

#include <algorithm>

namespace lumetra {

std::vector<PortInfo> PuertosExtra(const QString& lista) {
    std::vector<PortInfo> puertos;
    // For example, "/dev/pts/3=Q58, /dev/pts/4" gives path /dev/pts/3 named Q58 and path
    // /dev/pts/4 with no name. An entry with an empty path is dropped.
    for (const QString& entrada : lista.split(',', Qt::SkipEmptyParts)) {
        const qsizetype igual = entrada.indexOf('=');
        PortInfo puerto;
        puerto.ruta = entrada.left(igual < 0 ? entrada.size() : igual).trimmed();
        if (igual >= 0) puerto.producto = entrada.mid(igual + 1).trimmed();
        if (!puerto.ruta.isEmpty()) puertos.push_back(puerto);
    }
    return puertos;
}

std::vector<PortInfo> PuertosPresentesYExtra() {
    std::vector<PortInfo> puertos = PresentPorts();
    for (const PortInfo& extra : PuertosExtra(qEnvironmentVariable("LUMETRA_EXTRA_PORTS"))) {
        const bool yaEsta = std::any_of(puertos.begin(), puertos.end(),
                                        [&](const PortInfo& p) { return p.ruta == extra.ruta; });
        if (!yaEsta) puertos.push_back(extra);
    }
    return puertos;
}

}  // namespace lumetra
