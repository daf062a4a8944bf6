#pragma once
// Files that the program removes when a signal ends it: a draft in the temporary folder, a save's
// temporary file, an empty folder of the program's own, which the program removes itself on every
// other path, would else stay behind. A noted folder is removed where it is empty.
//
// The signals caught are derived from the system at start: every signal up to SIGRTMAX whose
// default action ends the process (signal(7): Term or Core, the real-time signals included) and
// whose disposition is still the default, so that whatever the program or its starter chose to
// ignore stays ignored (SIGHUP under nohup; SIGXFSZ, which the program ignores itself); SIGKILL,
// which nothing can catch, and the numbers the C library keeps for itself are left out. They are
// caught on a stack of their own for the thread that installs the handler, so that an overflow of
// its stack still removes the files. The handler unlinks the files noted at that moment and then
// takes the signal's default action, so that the program still ends by that signal: its exit
// status tells it, and a core is written where the signal makes one. A fault's handler that was
// there before (a sanitizer's) gets the fault once the files are gone.
//
// Signals the program leaves to its libraries: the print system ignores SIGPIPE for the rest of
// the program's life once it has been asked for its printers (its own socket writes rely on that),
// so from then on a SIGPIPE sent from outside does nothing, and a write to a closed pipe fails
// with its error instead.
//
// While a save writes a file in place (SaveFile.h), an ending signal waits (AplazaTerminacion):
// the program ends once the file holds either its new or its earlier contents, not a mix. A
// fault's signal waits only when another process sent it; one the program raised ends it at once.

#include <csignal>
#include <string>
#include <vector>

namespace lumetra {

// Installs the handler; once, first thing in main() (ProcessStart.h).
void BorraAnotadosAlTerminar();

// The signals whose default action ends the process and that a handler may take, as the system
// tables them, whatever their disposition now; in increasing order.
std::vector<int> SenalesQueTerminan();

// Those of them that BorraAnotadosAlTerminar() found at their default action, and caught.
std::vector<int> SenalesAtendidas();

// While any of these lives, in any thread, a signal that would end the program is kept for later;
// when the last one ends, the first signal kept ends the program (its files removed as always).
class AplazaTerminacion {
public:
    AplazaTerminacion();
    ~AplazaTerminacion();
    AplazaTerminacion(const AplazaTerminacion&) = delete;
    AplazaTerminacion& operator=(const AplazaTerminacion&) = delete;
};

// Notes `ruta` for removal while the object lives. The owner removes the file itself before the
// object ends, so that a signal meanwhile finds the note of a file that is gone rather than a file
// without its note. A path is noted whole or not at all (a path too long, or more files than the
// notes hold, is not noted); relative paths are taken from the current folder at the signal.
class AnotacionParaBorrar {
public:
    explicit AnotacionParaBorrar(const std::string& ruta);
    ~AnotacionParaBorrar();
    AnotacionParaBorrar(const AnotacionParaBorrar&) = delete;
    AnotacionParaBorrar& operator=(const AnotacionParaBorrar&) = delete;

    // False when the path could not be noted.
    bool Anotada() const { return plaza_ >= 0; }

private:
    int plaza_;
};

}  // namespace lumetra
