#pragma once
// The register of the long works that let events in while they run (a recording opened, saved,
// exported or printed, its preview drawn, the Spreadsheet's rows searched, a chart picture saved).
//
// One rule for every close that comes while any of them runs: it waits. A close of the main window
// or of a data window (its own button, Close, Close All, Exit, the window manager) and the
// application's quit (the desktop's logout) are held back here, and carried out as they were asked
// once the last work has ended, the save question of a changed window included. So is the opening
// of a downloaded recording. Nothing a work reads goes while it runs.
//
// While a work's progress dialog shows, the other windows take no input. The dialog is not modal:
// a modal one would have the system drop the window manager's close of the main window, which must
// wait instead.

#include <functional>

class QWidget;

namespace lumetra {

class TrabajoEnCurso {
public:
    TrabajoEnCurso();
    ~TrabajoEnCurso();
    TrabajoEnCurso(const TrabajoEnCurso&) = delete;
    TrabajoEnCurso& operator=(const TrabajoEnCurso&) = delete;

    // The dialog that shows this work's progress: the one window that takes input while it shows.
    void FijaDialogo(QWidget* dialogo);

    static bool HayTrabajos();
    // Something (a close, a quit, a downloaded recording) waits for the works to end.
    static bool HayAplazados();
    // Runs `accion` now when no work runs, or else once the last one has ended, after what waited
    // before it.
    static void CuandoTerminen(std::function<void()> accion);
};

}  // namespace lumetra
