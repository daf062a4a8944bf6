#pragma once
// What the export commands of the main window and the data window share: writing an export file
// the safe way and telling the user when that failed.

#include <QString>

#include <functional>

#include "SalidaExportar.h"

class QWidget;

namespace lumetra {

// Writes `fichero` with `escribe` (see exportar::EscribeFichero) under the busy cursor; a failure
// is shown in a message box owned by `padre` and leaves an earlier file of that name intact.
bool GuardaExportacion(QWidget* padre, const QString& fichero,
                       const std::function<bool(exportar::Salida&)>& escribe);

}  // namespace lumetra
