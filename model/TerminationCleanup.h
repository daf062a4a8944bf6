#pragma once
// Files that the program removes when SIGTERM, SIGINT or SIGHUP ends it: a draft in the temporary
// folder, a save's temporary file, an empty folder of the program's own, which the program removes
// itself on every other path, would else stay behind. A noted folder is removed where it is empty. The
// signal's handler unlinks the files noted at that moment and then takes the signal's default
// action, so that the program still ends by that signal (its exit status tells it). A signal the
// process was started ignoring (SIGHUP under nohup) stays ignored.

#include <csignal>
#include <string>

namespace lumetra {

// Installs the handler; once, first thing in main() (ProcessStart.h).
void BorraAnotadosAlTerminar();

// Holds SIGTERM, SIGINT and SIGHUP back from the calling thread while it lives, so that a file made
// and then noted meanwhile is found noted by the handler. Whole-process only before a second thread
// starts: a signal sent to the process goes to a thread that does not hold it back.
class SenalesRetenidas {
public:
    SenalesRetenidas();
    ~SenalesRetenidas();
    SenalesRetenidas(const SenalesRetenidas&) = delete;
    SenalesRetenidas& operator=(const SenalesRetenidas&) = delete;

private:
    sigset_t antes_;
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
