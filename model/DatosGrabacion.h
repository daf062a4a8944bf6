#pragma once
// A recording as a data window holds it: its set-up record, its records and its screen pictures.
// The window and every long work that reads it (a save, an export, a print) share it, so that none
// of them frees it under another: it goes with the last of them.

#include "Configuration.h"
#include "Records.h"

namespace lumetra {

struct DatosGrabacion {
    Configuration Configuracion;
    ListaRegistros Registros;
    ListaPantallas Bitmaps;
};

}  // namespace lumetra
