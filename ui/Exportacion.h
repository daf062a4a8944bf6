#pragma once
// What the export commands of the main window and the data window share: writing an export file
// the safe way and telling the user when that failed.

#include <QString>

#include <functional>

#include "SalidaExportar.h"

class QWidget;

namespace lumetra {

class AvanceTrabajo;

// Writes `fichero` with `escribe` (see exportar::EscribeFichero) under the busy cursor; a failure
// is shown in a message box owned by `padre` and leaves an earlier file of that name intact. With
// `avance`, the progress that `escribe` reports to: a cancelled export says nothing and leaves no file.
bool GuardaExportacion(QWidget* padre, const QString& fichero,
                       const std::function<bool(exportar::Salida&)>& escribe, AvanceTrabajo* avance = nullptr);

}  // namespace lumetra
