#pragma once
// The register of the long works that let events in while they run (a recording opened, saved,
// exported or printed, its preview drawn, the Spreadsheet's rows searched, a chart picture saved, a
// chart page drawn chart by chart), and of the program's message boxes and choosers, whose own
// loops let events in too.
//
// A close of the main window or of a data window (its own button, Close, Close All, Exit, the
// window manager's close of the main window's system window) and the application's quit (the
// desktop's logout) that comes while any of them runs is held back here. Qt takes a window whose
// own close is still on the stack (its save question, the save that its Yes started) as closed at
// a second close, and takes its system window down: held, the second close reaches nothing. What
// was held is carried out, in the order it came and each once, when the program is back at rest:
// no work, message box or chooser of the program's, and no modal dialog or menu, still on the
// stack. The save question of a changed window is asked then. So is the opening of a downloaded
// recording. Nothing a work reads goes while it runs. (While a modal box shows, the system drops
// the window manager's close of the windows it blocks: the user sees the box it waits for.)
//
// A work that writes a file or sends a print job has the close wait for its end. A work that keeps
// nothing (a preview, the search before it, a page drawing) gives way: a close that comes
// meanwhile has it end at its next step, and is carried out once it has.
//
// The user's input (mouse, keys, wheel, shortcuts, input methods, drops) during a work that refuses
// it (every work but a page's drawing) is refused for the windows the work reads: the main window
// with its data windows and menu bar, and the modal window that stood in front when the work began
// (a preview drawn anew). It is refused from the work's first moment, before its progress shows as
// while it shows, as the system refuses input to a window behind a modal one: nothing of it is kept
// or sent again, so the windows worked on do not change under the work. The pointer is the
// hourglass over them. Every other window takes its input at once, as at rest, with the toolkit's
// own modality, focus and queue deciding: the work's progress dialog, a chooser or message box and
// their lists, an open menu. A page's drawing writes nothing and refuses no input: what the user
// does meanwhile takes effect at once, and the drawing gives way to it.
//
// The progress dialog is not modal: a modal one would have the system drop the window manager's
// close of the main window, which must wait instead.

#include <functional>

class QProgressDialog;
class QWidget;

namespace lumetra {

// What a close that comes during a work does with it.
enum class AnteCierre {
    Espera,  // the work writes a file or sends a print job: the close waits for its end
    Cede,    // the work keeps nothing: the close ends it
};

class TrabajoEnCurso {
public:
    // What the work does with the user's input that comes while it runs.
    enum class Entrada {
        Retenida,  // refused by the windows it reads (the work writes, or reads what they show)
        Libre,     // let through (a page's drawing)
    };
    explicit TrabajoEnCurso(AnteCierre ante = AnteCierre::Espera, Entrada entrada = Entrada::Retenida);
    ~TrabajoEnCurso();
    TrabajoEnCurso(const TrabajoEnCurso&) = delete;
    TrabajoEnCurso& operator=(const TrabajoEnCurso&) = delete;

    // The dialog that shows this work's progress: its Cancel button and Escape cancel the work, no
    // key typed does (the dialog takes the focus when it shows, while the user may still type).
    void FijaDialogo(QProgressDialog* dialogo);
    // A close waits for a work that keeps nothing: it ends at its next step.
    bool Cede() const;
    // How such a work ends when it waits for the user, not for a step (a preview on show).
    void AlCeder(std::function<void()> accion);

    static bool HayTrabajos();
    // Something (a close, a quit, a downloaded recording) waits for the works to end.
    static bool HayAplazados();
    // Runs `accion` now when nothing runs or waits, or else once the program is back at rest,
    // after what waited before it.
    static void CuandoTerminen(std::function<void()> accion);
    // The program's own close commands (Close, Close All, Exit): `ventana` closes now, or is held as
    // a close from outside would be. Qt takes a close of a window whose close is on the stack as
    // done without a close event to hold.
    static void Cierra(QWidget* ventana);
    // Runs `accion`, which continues what the caller does, once the caller has returned and the
    // program is back at rest: before what was held meanwhile, and a close that comes until then
    // waits behind it.
    static void EnReposo(std::function<void()> accion);

private:
    AnteCierre ante_;
    int retencion_ = 0;  // this work's refusal of the input; 0: none
};

// A message box or chooser of the program's while it shows: a close that comes meanwhile waits,
// as during a work.
class PreguntaEnCurso {
public:
    PreguntaEnCurso();
    ~PreguntaEnCurso();
    PreguntaEnCurso(const PreguntaEnCurso&) = delete;
    PreguntaEnCurso& operator=(const PreguntaEnCurso&) = delete;
};

}  // namespace lumetra
