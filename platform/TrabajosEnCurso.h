#pragma once
// The register of the long works that let events in while they run (a recording opened, saved,
// exported or printed, its preview drawn, the Spreadsheet's rows searched, a chart picture saved, a
// chart page drawn chart by chart).
//
// One rule for every close that comes while any of them runs: it waits. A close of the main window
// or of a data window (its own button, Close, Close All, Exit, the window manager) and the
// application's quit (the desktop's logout) are held back here, and carried out as they were asked
// once the last work has ended, the save question of a changed window included. So is the opening
// of a downloaded recording. Nothing a work reads goes while it runs.
//
// The user's input (mouse, keys, wheel, shortcuts of the menus) during a work that holds it (every
// work but a page's drawing) is kept here and handed to its widgets in the order it came once no
// such work runs, whether it came before the work's progress showed or while it showed: the windows
// worked on do not change under the work, and no click or key is lost. The main window's menu bar
// is one of those windows. What stands in front of the work takes its input at once: its progress
// dialog (Cancel), a message box or chooser that showed after the work began, an open menu. A drag
// dropped meanwhile is refused, and the pointer says so. Input that comes while older input still
// waits goes behind it. A page's drawing writes nothing and holds no input back: what the user does
// meanwhile takes effect at once, and the drawing gives way to it.
//
// The progress dialog is not modal: a modal one would have the system drop the window manager's
// close of the main window, which must wait instead.

#include <functional>

class QWidget;

namespace lumetra {

class TrabajoEnCurso {
public:
    // What the work does with the user's input that comes while it runs.
    enum class Entrada {
        Retenida,  // kept until it ends (the work writes, or reads what the windows show)
        Libre,     // let through (a page's drawing)
    };
    explicit TrabajoEnCurso(Entrada entrada = Entrada::Retenida);
    ~TrabajoEnCurso();
    TrabajoEnCurso(const TrabajoEnCurso&) = delete;
    TrabajoEnCurso& operator=(const TrabajoEnCurso&) = delete;

    // The dialog that shows this work's progress: its input is never held.
    void FijaDialogo(QWidget* dialogo);

    static bool HayTrabajos();
    // Something (a close, a quit, a downloaded recording) waits for the works to end.
    static bool HayAplazados();
    // Runs `accion` now when no work runs, or else once the last one has ended, after what waited
    // before it.
    static void CuandoTerminen(std::function<void()> accion);

private:
    int retencion_ = 0;  // this work's hold on the input; 0: none
};

}  // namespace lumetra
