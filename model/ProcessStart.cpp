/*
 * Applies the process-wide start settings, each taken from its own module.
 */
#include "ProcessStart.h"

#include "ProcessMemory.h"
#include "SaveFile.h"
#include "TerminationCleanup.h"

namespace lumetra {

void PreparaProceso() {
    IgnoraLimiteTamanoFichero();
    ConservaMemoriaLiberada();
    BorraAnotadosAlTerminar();
}

}  // namespace lumetra
