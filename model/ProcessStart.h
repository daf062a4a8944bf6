#pragma once
// The process-wide settings the program makes first thing in main(), before Qt starts or any file
// is written. They live in one routine so that a test checks what main() really sets.

namespace lumetra {

// Ignores SIGXFSZ, so that a write beyond the file-size limit fails with its error instead of
// ending the program (SaveFile.h), keeps freed memory for reuse (ProcessMemory.h), and removes the
// files noted for it when a signal ends the program (TerminationCleanup.h).
void PreparaProceso();

}  // namespace lumetra
