#pragma once
// Files that the program removes when a signal ends it: a draft in the temporary folder, a save's
// temporary file, an empty folder of the program's own, which the program removes itself on every
// other path, would else stay behind. A noted folder is removed where it is empty.
//
// Every signal whose default action ends the program is caught: the asynchronous ones (SIGHUP,
// SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
// SIGXFSZ) and the ones a fault raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP),
// on a stack of their own for the thread that installs the handler, so that an overflow of its
// stack still removes the files. The handler unlinks the files noted at that moment and then takes
// the signal's default action, so that the program still ends by that signal: its exit status
// tells it, and a core is written where the signal makes one. A signal the process was started
// ignoring (SIGHUP under nohup; SIGXFSZ, which the program ignores itself) stays ignored; a fault's
// handler that was there before (a sanitizer's) gets the fault once the files are gone.
//
// While a save writes a file in place (SaveFile.h), an ending signal waits (AplazaTerminacion):
// the program ends once the file holds either its new or its earlier contents, not a mix. A
// fault's signal waits only when another process sent it; one the program raised ends it at once.

#include <csignal>
#include <string>

namespace lumetra {

// Installs the handler; once, first thing in main() (ProcessStart.h).
void BorraAnotadosAlTerminar();

// Holds the asynchronous ending signals back from the calling thread while it lives, so that a
// file made and then noted meanwhile is found noted by the handler. Whole-process only before a
// second thread starts: a signal sent to the process goes to a thread that does not hold it back.
class SenalesRetenidas {
public:
    SenalesRetenidas();
    ~SenalesRetenidas();
    SenalesRetenidas(const SenalesRetenidas&) = delete;
    SenalesRetenidas& operator=(const SenalesRetenidas&) = delete;

private:
    sigset_t antes_;
};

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
