#include "ProcessStart.h"

#include "ProcessMemory.h"
#include "SaveFile.h"

namespace lumetra {

void PreparaProceso() {
    IgnoraLimiteTamanoFichero();
    ConservaMemoriaLiberada();
}

}  // namespace lumetra
