#pragma once
// How the program saves a file (recordings and exports alike).
//
// The new contents go to a temporary file beside the target, which replaces the target only when
// everything was written and flushed to disk. Nobody but the saver may open the temporary file or
// give it another name while it is written: it is the saver's, readable and writable by them alone.
// Once written and synced, and before it stands under the target's name, it gets the group and
// mode the saved file keeps (below), so that whoever looks at the name sees the earlier file's mode
// and group throughout, and nobody may do to the temporary file more than the earlier file let them.
// The owner root gives it (with a set-user-ID bit) only once it stands under the name: until then
// nobody else may take it away from the temporary name in a shared folder with the sticky bit, nor
// from the name before the save has looked there.
// The temporary file is named after the target, or has a short name of its own where the target's
// name is too long to take a suffix (or where the folder refuses the longer name, having reported a
// larger limit than it takes). A symbolic link is saved through: its target gets the data. An
// existing file keeps its mode, and its owner and group as far as the system lets the user give
// them (root keeps another user's file theirs); where the group cannot be given, the group the file
// gets instead is granted no more than the earlier group and everyone else both were, and a set-ID
// bit goes with an owner or group not given. A new one is created under the umask, which the save
// reads without setting it (setting it would hold for a moment for every thread of the program). A
// file the user may not write (or marked read-only), or that is not a regular file, is refused. So
// is a name the system makes for an open file (a process's descriptor): it names no place in a
// folder. The system's links to folders (a process's working folder, a descriptor of a folder) are
// followed as the system follows them.
//
// In a folder with the sticky bit that others (or a group) may write, a link is followed only when
// it is the saver's own or the folder owner's: anyone else's is refused, wherever it stands on the
// way to the file. In any folder, a link of another user's (neither the saver's nor root's) is
// followed only to what is that user's: at the name, to a file of theirs (or for a new file, into
// a folder of theirs); on the way, into a folder of theirs. What another user moves or replaces
// while the save walks the path or renames its file is told in the save's own words, and so is a
// path that cannot lead to a file (a folder on the way missing, a file on the way, links that lead
// round); the system's words stay for what the user can act on (permission, room, a read-only
// disk). A temporary file
// that cannot be removed (its folder's owner took the saver's write permission away) is named in
// the reason or the note. While the temporary file exists, a signal that ends the program removes
// it (TerminationCleanup.h). The folder that holds the file is opened when the file is checked, and every
// later step is taken in that folder. Whoever may move that folder, or a folder on the way, can
// make the path lead elsewhere meanwhile: until the new file is in place, the save then fails, and
// the saver's files elsewhere are left as they were. Once it stands under the name, the save is
// done; its last look then says what it finds when the name, or the path, no longer leads to it,
// and where the file stands when another user moved it (or linked it) to another name in its folder.
// A rename or exchange that finds the temporary file already under the target's name (another name
// linked to it) leaves both, and the system answers it as done: the temporary name is then removed.
// So is a rename the system refuses, or one the save no longer needs, where another user linked or
// renamed the finished temporary file to the name: it stands there as the save would have put it;
// and a save that would fail once its file has the earlier file's rights (which may let another
// user link it) looks at the name again once its temporary name is gone: where the file stands
// there, it is saved.
// The save never puts under the name a file other than the one it wrote: whoever may write the
// folder can rename the temporary file away and put a file of theirs at its name, so an existing
// file is exchanged with the temporary one, and a new one renamed only onto a free name, and then
// looked at; a file not the save's is put back at once and the save fails, the earlier file in
// place (where another user linked it at the temporary name too, that second name goes). Where the
// earlier file stands at both names after the exchange, nothing is put back (an exchange between
// two names of one file does nothing): the save's file went under the name and was taken away
// again, or was taken from the temporary name just before, and the two cannot be told apart; the
// save tells that it was saved and another file then put in its place, and the second name goes.
// Where the exchange took the save's file from the name (another user had renamed it there), it goes
// back. Once the save's file stands under the name, the temporary name goes, whatever it holds: what
// the exchange took from the name goes, as a rename would take it, even where another user put it
// there after the save's last look; and what another user may put at the temporary name once the
// exchange is done cannot be told from that. A failed save leaves at its temporary name only what
// another user put there (or, a moment after the exchange, at the name, which the save then put
// back to the temporary name as it would a file of theirs put there before).
// Where the file system cannot exchange two names, a plain rename is checked before and after.
//
// Where the user may write the file but not its folder, no temporary file can be made: the file
// is then written in place, its earlier contents kept in memory until the new ones are written
// and synced. When the write fails, the bytes it overwrote and the earlier length are put back; so
// they are when the close after the sync reports an error. A signal that would end the program
// waits until the file holds the one or the other whole (TerminationCleanup.h).
// A folder that lets the temporary file be made but refuses to let it replace the file (a shared
// folder with the sticky bit, the file another user's), and a file that is a mount point, get the
// same: the finished temporary file is read back and removed, and its contents written over the
// file in place. A save in place writes only the file it checked at its start: when whoever may
// write the folder replaced it meanwhile (with a link, say, to a file of the saver's), the save
// fails and leaves every file as it was. A file is cut to the length written only when it is
// longer: some drivers refuse to set a file to the length it already has.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace lumetra {

// Fills the stream with the file's contents; false gives up (the save then fails).
using EscribeContenido = std::function<bool(std::FILE*)>;

// Saves `ruta`. False, with the reason in `error` (the path is not repeated there), when anything
// failed; an earlier file at the path is then left as it was. A failed write's reason is the one
// the system gave that write, whatever `escribe` did after it (handled events, say). True once the new contents stood
// under the name; `error` is then empty, or says what another user did to the name or its folder
// before the save's last look (the file was saved, then removed, replaced, or its folder moved).
bool GrabaFichero(const std::string& ruta, const EscribeContenido& escribe, std::string* error);

// The same save in its two steps: the target is checked when the save is made, and written by
// Graba (once).
class Grabacion {
public:
    explicit Grabacion(const std::string& ruta);
    ~Grabacion();
    Grabacion(const Grabacion&) = delete;
    Grabacion& operator=(const Grabacion&) = delete;

    bool Graba(const EscribeContenido& escribe, std::string* error);

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

// Makes the temporary file that a save of the file `nombre` in the open folder `carpeta` writes,
// taking `limiteNombre` as the folder's limit on the length of a name (the save passes the one the
// system reports; a test may pass another). Its descriptor, or -1 with errno set; `temporal`
// receives its name in the folder.
int CreaTemporal(int carpeta, const std::string& nombre, long limiteNombre, std::string& temporal);

// A write beyond the process's file-size limit would end the program with SIGXFSZ: ignored, the
// write fails with EFBIG and the save reports it like any other write error. Called at start.
void IgnoraLimiteTamanoFichero();

}  // namespace lumetra
