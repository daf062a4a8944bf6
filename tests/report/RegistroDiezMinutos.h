#pragma once
// A recording of the printing tests' own: many Spreadsheet pages and a report of several chart
// pages a day.

#include <QDir>
#include <QString>

#include <cmath>
#include <string>

#include "KvdFile.h"
#include "Records.h"

namespace lumetra::test {

// Ten-minute records of voltages, currents, powers and energies over `dias` days from midnight,
// the energy counters growing so that later rows print wider values.
inline std::string GrabaRegistroDiezMinutos(const QString& carpeta, int dias) {
    ListaRegistros registros;
    const int intervalos = dias * 144;
    for (int i = 0; i < intervalos; ++i) {
        const TDateTime t = 46000.0 + i * (10.0 / 1440);
        const double carga = 0.5 + 0.4 * std::sin(i * 0.0436);
        auto& m = AgregaRegistro<Medida>(registros, t);
        auto& p = AgregaRegistro<PReactiva>(registros, t);
        auto& e = AgregaRegistro<EActiva>(registros, t);
        for (int c = 0; c < 4; ++c) {
            m.Presente[c] = p.Presente[c] = e.Presente[c] = true;
            m.Minimo[c] = static_cast<float>(225 - 5 * carga);
            m.Medio[c] = static_cast<float>(230 - 5 * carga);
            m.Maximo[c] = static_cast<float>(235 - 5 * carga);
            p.Minimo[c] = p.Medio[c] = p.Maximo[c] = static_cast<float>(9000 * carga + 20.0 * i);
            e.Minimo[c] = e.Medio[c] = e.Maximo[c] = static_cast<float>(5000.0 * i);
        }
    }
    Configuration cfg;
    cfg.PeriodoIntegracion = 10.0 / 1440;
    cfg.Tipo = 'F';
    const std::string ruta = QDir(carpeta).filePath("largo.kvd").toStdString();
    return GrabaFicheroKVD(ruta.c_str(), registros, {}, &cfg) ? ruta : std::string();
}

}  // namespace lumetra::test
