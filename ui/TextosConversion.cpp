/*
 * Turns the results of a memory-image conversion into translated warnings: a count of skipped
 * records, a list of refused screens, or a library warning code. Every sentence is composed
 * through the translation functions.
 */
#include "TextosConversion.h"

#include "Translation.h"

namespace lumetra {

QString TextoDanos(const InformeConversion& informe) {
    const std::size_t n = informe.Omitidos();
    QString detalle;
    if (n == 1) {
        detalle = Traduce("1 record was skipped.");
    } else if (n > 1) {
        detalle = Traduce("%1 records were skipped.").arg(n);
    } else {
        detalle = Traduce("the set-up gives no scale for the log, whose records were not converted.");
    }
    return Traduce("The downloaded data are damaged: %1").arg(detalle);
}

QString TextoRechazosQ58(const std::vector<RechazoQ58>& rechazos) {
    if (rechazos.empty()) return {};
    QString lista;
    for (std::size_t i = 0; i < rechazos.size(); ++i) {
        const QString pantalla = Traduce("%1 (code %2)")
                                    .arg(QString::number(rechazos[i].Pantalla), QString::number(rechazos[i].Codigo));
        if (i == 0) {
            lista = pantalla;
        } else {
            // Each language joins a list in its own way ("1, 4 and 9", "1、4 和 9").
            lista = (i + 1 == rechazos.size() ? TraduceEnContexto("the last item of a list", "%1 and %2")
                                              : TraduceEnContexto("an item of a list", "%1, %2"))
                        .arg(lista, pantalla);
        }
    }
    return rechazos.size() == 1
               ? Traduce("The clamp meter's screen %1 could not be drawn and was left out.").arg(lista)
               : Traduce("The clamp meter's screens %1 could not be drawn and were left out.").arg(lista);
}

QString TextoAvisoQ58(const std::string& aviso) {
    // The two known codes get translated messages. Any other warning is shown as it came.
    if (aviso == kAvisoSinBibliotecaQ58) return Traduce("DLLQ58 ERROR: Unable to open libZavik_Q58.so");
    if (aviso == kAvisoSinFuncionQ58) return Traduce("DLLQ58 ERROR: Unable to get function address from libZavik_Q58.so");
    return QString::fromStdString(aviso);
}

}  // namespace lumetra
