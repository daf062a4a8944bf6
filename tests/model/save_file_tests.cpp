// Saving a file: the file-size limit ends a save with its error, a file the user may write in a
// folder they may not write (or in a shared folder that refuses the rename) is saved in place and
// only while it is still the file the save found, a FIFO is refused, names up to the folder's limit
// are saved, a file root saves keeps its owner, another user's link in a shared folder is not
// followed, a folder moved away during the save leaves the saver's files alone, a FAT driver
// that refuses to cut a file to its own length takes a save, the temporary file is the saver's
// alone until it is in place, a name the system makes for an open file is refused, a file that is
// a mount point is written in place, and a save raced by another user at random moments tells
// what happened. Saves run in a child process: under a
// small file-size limit, as an ordinary user (a process running as root drops to "nobody"), or
// under an alarm that ends a save that would wait for good. Another user's doings run in a child
// process of their own.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "SaveFile.h"
#include "TerminationCleanup.h"
#include "fixtures/RandomCases.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNadie = 65534;
constexpr uid_t kOtro = 4242;   // a user of no name, owner of other people's files
constexpr gid_t kOtroGrupo = 4243;

std::string Lee(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Hijo {
    bool terminado = false;  // ended by itself, not by a signal
    bool grabado = false;
    std::string error;
    int senal = 0;
};

// Runs `graba` (a save, which gives its reason when it fails) in a child process set up by
// `prepara`, which returns false when the child cannot be set up (the save is then not tried).
template <class Prepara>
Hijo EnHijo(Prepara prepara, const std::function<bool(std::string&)>& graba) {
    int tubo[2];
    if (::pipe(tubo) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tubo[0]);
        std::string error;
        const bool preparado = prepara();
        if (!preparado) error = "the child could not be set up";
        const bool ok = preparado && graba(error);
        // A save that succeeded may still have a note: what another user did once it was in place.
        if (!error.empty() && ::write(tubo[1], error.data(), error.size()) < 0) ::_exit(3);
        ::_exit(ok ? 0 : 1);
    }
    ::close(tubo[1]);
    Hijo hijo;
    char trozo[256];
    for (ssize_t n; (n = ::read(tubo[0], trozo, sizeof trozo)) > 0;) hijo.error.append(trozo, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    hijo.terminado = WIFEXITED(estado);
    hijo.grabado = hijo.terminado && WEXITSTATUS(estado) == 0;
    hijo.senal = WIFSIGNALED(estado) ? WTERMSIG(estado) : 0;
    return hijo;
}

// Saves `ruta` with `escribe` in a child process set up by `prepara`.
template <class Prepara>
Hijo GrabaEnHijo(const fs::path& ruta, const lumetra::EscribeContenido& escribe, Prepara prepara) {
    return EnHijo(prepara, [&](std::string& error) { return lumetra::GrabaFichero(ruta, escribe, &error); });
}

template <class Prepara>
Hijo GrabaEnHijo(const fs::path& ruta, const std::string& contenido, Prepara prepara) {
    return GrabaEnHijo(ruta, [&](std::FILE* f) {
        return std::fwrite(contenido.data(), 1, contenido.size(), f) == contenido.size();
    }, prepara);
}

// Makes the child an ordinary user: as root, "nobody".
bool SinPrivilegios() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNadie) == 0 && ::setuid(kNadie) == 0;
}

// Makes the child "nobody" with the other user's group besides its own: the member of a shared
// folder's group who saves into it.
bool SinPrivilegiosEnElGrupo() {
    const gid_t grupo = kOtroGrupo;
    return ::setgroups(1, &grupo) == 0 && ::setgid(kNadie) == 0 && ::setuid(kNadie) == 0;
}

// The other user, who replaces a file while someone else saves it: a child process of that user
// that runs `cambia` when a save asks it to, and answers when it is done.
class OtroUsuario {
public:
    explicit OtroUsuario(const std::function<bool()>& cambia) {
        if (::pipe(orden_) != 0 || ::pipe(hecho_) != 0) return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(orden_[1]);
            ::close(hecho_[0]);
            char c = 0;
            const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(kOtroGrupo) == 0 && ::setuid(kOtro) == 0 &&
                            ::read(orden_[0], &c, 1) == 1 && cambia();
            ::_exit(::write(hecho_[1], ok ? "y" : "n", 1) == 1 ? 0 : 1);
        }
        ::close(orden_[0]);
        ::close(hecho_[1]);
    }
    ~OtroUsuario() {
        ::close(orden_[1]);
        ::close(hecho_[0]);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // Called by the saving process: the file is replaced when this returns true.
    bool Cambia() const {
        char c = 0;
        return ::write(orden_[1], "x", 1) == 1 && ::read(hecho_[0], &c, 1) == 1 && c == 'y';
    }

private:
    int orden_[2] = {-1, -1};
    int hecho_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// Runs `prueba` in a child process with a mount namespace of its own, in which `monta` mounts a
// file system at `punto` (unmounted again at the end). The child's report: empty when all held, or
// what did not. Nothing where mounting is not allowed.
std::optional<std::string> EnMontajePropio(const fs::path& punto, const std::function<bool()>& monta,
                                           const std::function<std::string()>& prueba) {
    constexpr int kSinMontaje = 77;
    int tubo[2];
    if (::pipe(tubo) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tubo[0]);
        const bool montado =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 && monta();
        if (!montado) ::_exit(kSinMontaje);
        const std::string informe = prueba();
        // A file system served by a process of its own ends that process when it is unmounted.
        if (::umount2(punto.c_str(), 0) != 0) ::umount2(punto.c_str(), MNT_DETACH);
        ::_exit(::write(tubo[1], informe.data(), informe.size()) == static_cast<ssize_t>(informe.size()) ? 0 : 1);
    }
    ::close(tubo[1]);
    std::string informe;
    char trozo[256];
    for (ssize_t n; (n = ::read(tubo[0], trozo, sizeof trozo)) > 0;) informe.append(trozo, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    if (WIFEXITED(estado) && WEXITSTATUS(estado) == kSinMontaje) return std::nullopt;
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return informe + " (the child did not finish)";
    return informe;
}

// The same with a tmpfs of `tamano` (its size= option) at `punto`.
std::optional<std::string> EnSistemaPequeno(const fs::path& punto, const std::string& tamano,
                                            const std::function<std::string()>& prueba) {
    return EnMontajePropio(punto, [&] {
        return ::mount("tmpfs", punto.c_str(), "tmpfs", 0, ("size=" + tamano).c_str()) == 0;
    }, prueba);
}

bool LimiteTamano(rlim_t bytes) {
    const rlimit limite{bytes, bytes};
    return ::setrlimit(RLIMIT_FSIZE, &limite) == 0;
}

class SaveFileTest : public testing::Test {
public:  // the in-place cases prepare their file through it
    void SetUp() override {
        carpeta = fs::temp_directory_path() /
                  ("lumetra-save-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(carpeta);
        fs::create_directories(carpeta);
        ::chmod(carpeta.c_str(), 0755);
    }
    void TearDown() override {
        ::chmod(carpeta.c_str(), 0755);
        fs::remove_all(carpeta);
    }
    std::size_t Ficheros() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(carpeta), {})); }

    // A file the ordinary user of the child may write, in a folder that user may not write.
    fs::path FicheroEnCarpetaCerrada(const std::string& contenido) {
        const fs::path fichero = carpeta / "shared.kvd";
        { std::ofstream(fichero, std::ios::binary) << contenido; }
        ::chmod(fichero.c_str(), 0640);
        if (::geteuid() == 0 && ::chown(fichero.c_str(), kNadie, kNadie) != 0) ADD_FAILURE() << "chown";
        ::chmod(carpeta.c_str(), 0555);
        return fichero;
    }

    fs::path carpeta;
};

// Writes `contenido` once: a second call fails, so a save that ran the writing twice fails too.
lumetra::EscribeContenido EscribeUnaVez(std::string contenido) {
    return [contenido = std::move(contenido), llamadas = 0](std::FILE* f) mutable {
        return ++llamadas == 1 && std::fwrite(contenido.data(), 1, contenido.size(), f) == contenido.size();
    };
}

TEST_F(SaveFileTest, FileInAFolderTheUserMayNotWriteIsSavedInPlace) {
    struct Caso {
        const char* nombre;
        std::string anterior, nuevo;
        bool porEnlace;  // the user names a link to the file, which is saved through
    } casos[] = {
        {"longer", "an older file", std::string(200000, 'n'), false},
        {"shorter", std::string(200000, 'o'), "new", false},
        {"through a link", "an older file", "new", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path fichero = FicheroEnCarpetaCerrada(c.anterior);
        const fs::path enlace = carpeta / "link.kvd";
        if (c.porEnlace) {
            ::chmod(carpeta.c_str(), 0755);
            fs::create_symlink(fichero.filename(), enlace);
            ::chmod(carpeta.c_str(), 0555);
        }
        struct stat antes {};
        ::stat(fichero.c_str(), &antes);
        const Hijo hijo = GrabaEnHijo(c.porEnlace ? enlace : fichero, c.nuevo, SinPrivilegios);
        EXPECT_TRUE(hijo.grabado) << hijo.error;
        struct stat despues {};
        ::stat(fichero.c_str(), &despues);
        EXPECT_EQ(Lee(fichero), c.nuevo);
        EXPECT_EQ(despues.st_ino, antes.st_ino) << "written in place";
        EXPECT_EQ(despues.st_mode & 07777, 0640u);
        EXPECT_EQ(Ficheros(), c.porEnlace ? 2u : 1u);
        EXPECT_EQ(fs::is_symlink(enlace), c.porEnlace);
        ::chmod(carpeta.c_str(), 0755);
        fs::remove(fichero);
        fs::remove(enlace);
    }
}

TEST_F(SaveFileTest, FifoIsRefusedWithoutWaitingAndStaysAFifo) {
    // Opened for writing, a FIFO would wait for a reader for good; renamed over, it would be gone.
    struct Caso {
        const char* nombre;
        const char* ruta;
        bool carpetaCerrada;  // the in-place route of an ordinary user
    } casos[] = {
        {"the FIFO", "pipe.kvd", false},
        {"a link to it", "link.kvd", false},
        {"in a folder the user may not write", "pipe.kvd", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path fifo = carpeta / "pipe.kvd";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
        fs::create_symlink("pipe.kvd", carpeta / "link.kvd");
        if (c.carpetaCerrada) ::chmod(carpeta.c_str(), 0555);
        const Hijo hijo = GrabaEnHijo(carpeta / c.ruta, "new", [&] {
            ::alarm(20);
            return !c.carpetaCerrada || SinPrivilegios();
        });
        EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
        EXPECT_FALSE(hijo.grabado);
        EXPECT_EQ(hijo.error, "it is not a regular file");
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_EQ(Ficheros(), 2u) << "no temporary file is left";
        ::chmod(carpeta.c_str(), 0755);
        fs::remove(fifo);
        fs::remove(carpeta / "link.kvd");
    }
}

TEST_F(SaveFileTest, FileSizeLimitEndsTheSaveWithItsErrorAndKeepsTheEarlierFile) {
    // 16 KiB allowed, 1 MiB to write: without SIGXFSZ ignored the child dies in the middle of the write.
    const std::string nuevo(1 << 20, 'n');
    struct Caso {
        const char* nombre;
        bool carpetaCerrada;  // written in place by an ordinary user, or through a temporary file
        std::string anterior;
        // After the failed write the writer handles a round of events before it gives up, as a
        // window does: the calls made then leave errno at their own values.
        bool eventos = false;
    } casos[] = {
        {"temporary file", false, "an older file"},
        {"in place", true, "an older file"},
        // Only the first 16 KiB were overwritten: putting them back stays within the limit.
        {"in place, earlier file beyond the limit", true, std::string(100000, 'o') + "end"},
        {"temporary file, events after the failed write", false, "an older file", true},
        {"in place, events after the failed write", true, "an older file", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fs::path fichero = carpeta / "week.kvd";
        if (c.carpetaCerrada) {
            fichero = FicheroEnCarpetaCerrada(c.anterior);
        } else {
            std::ofstream(fichero, std::ios::binary) << c.anterior;
        }
        const Hijo hijo = GrabaEnHijo(fichero, [&](std::FILE* f) {
            if (std::fwrite(nuevo.data(), 1, nuevo.size(), f) == nuevo.size()) return true;
            int vacio[2];
            char uno = 0;
            // A look for events that finds none: EAGAIN.
            if (c.eventos && ::pipe2(vacio, O_NONBLOCK) == 0 && ::read(vacio[0], &uno, 1) < 0) ::close(vacio[0]);
            return false;
        }, [&] {
            lumetra::IgnoraLimiteTamanoFichero();
            return (!c.carpetaCerrada || SinPrivilegios()) && LimiteTamano(16 << 10);
        });
        EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
        EXPECT_FALSE(hijo.grabado);
        EXPECT_EQ(hijo.error, "write failed: File too large");
        EXPECT_EQ(Lee(fichero), c.anterior);
        EXPECT_EQ(Ficheros(), 1u) << "no temporary file is left";
        ::chmod(carpeta.c_str(), 0755);
        fs::remove(fichero);
    }
}

TEST_F(SaveFileTest, InPlaceSaveSaysTheEarlierContentsAreLostOnlyWhenTheyAre) {
    // The save writes 32 KiB, then the limit drops to 16 KiB and the save gives up: the earlier
    // bytes it overwrote reach past the limit and cannot all be put back.
    const std::string anterior(100000, 'o');
    const fs::path fichero = FicheroEnCarpetaCerrada(anterior);
    const std::string escrito(32 << 10, 'n');
    const Hijo hijo = GrabaEnHijo(fichero, [&](std::FILE* f) {
        std::fwrite(escrito.data(), 1, escrito.size(), f);
        LimiteTamano(16 << 10);
        return false;
    }, [] {
        lumetra::IgnoraLimiteTamanoFichero();
        return SinPrivilegios();
    });
    EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
    EXPECT_FALSE(hijo.grabado);
    EXPECT_EQ(hijo.error, "cancelled; the earlier contents could not be put back either (File too large)");
    const std::string ahora = Lee(fichero);
    EXPECT_EQ(ahora.size(), anterior.size());
    EXPECT_EQ(ahora.substr(16 << 10), escrito.substr(16 << 10) + anterior.substr(32 << 10))
        << "the bytes beyond the limit still hold the failed save's";
}

TEST_F(SaveFileTest, FileInAStickyFolderThatRefusesTheRenameIsSavedInPlace) {
    // In a shared folder with the sticky bit, only the owner of a file may replace it; another user
    // may still write it when its mode lets them.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
    const fs::path compartida = carpeta / "shared";
    fs::create_directory(compartida);
    ASSERT_EQ(::chmod(compartida.c_str(), 01777), 0);
    const std::string anterior = "an older file";
    const std::string nuevo(32 << 10, 'n');
    struct Caso {
        const char* nombre;
        bool limite;  // the copy over the file meets a file-size limit below the new length
    } casos[] = {{"saved", false}, {"the copy fails", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path fichero = compartida / "theirs.kvd";
        { std::ofstream(fichero, std::ios::binary) << anterior; }
        ASSERT_EQ(::chown(fichero.c_str(), kOtro, kOtroGrupo), 0);
        ASSERT_EQ(::chmod(fichero.c_str(), 0666), 0);
        struct stat antes {};
        ::stat(fichero.c_str(), &antes);
        lumetra::EscribeContenido escribe = EscribeUnaVez(nuevo);
        const Hijo hijo = GrabaEnHijo(fichero, [&](std::FILE* f) {
            // The limit comes after the temporary file holds it all: only the copy meets it.
            const bool ok = escribe(f);
            return ok && (!c.limite || LimiteTamano(16 << 10));
        }, [] {
            lumetra::IgnoraLimiteTamanoFichero();
            return SinPrivilegios();
        });
        EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
        EXPECT_EQ(hijo.grabado, !c.limite) << hijo.error;
        if (c.limite) {
            EXPECT_EQ(hijo.error, "write failed: File too large");
        }
        EXPECT_TRUE(Lee(fichero) == (c.limite ? anterior : nuevo)) << Lee(fichero).size() << " bytes";
        struct stat despues {};
        ::stat(fichero.c_str(), &despues);
        EXPECT_EQ(despues.st_ino, antes.st_ino) << "written in place";
        EXPECT_EQ(despues.st_uid, kOtro);
        EXPECT_EQ(despues.st_mode & 07777, 0666u);
        EXPECT_EQ(std::distance(fs::directory_iterator(compartida), {}), 1) << "no temporary file is left";
        fs::remove(fichero);
    }
}

TEST_F(SaveFileTest, InPlaceSaveWritesOnlyTheFileItFoundAndFailsWhenItWasReplaced) {
    // While the saver writes, the owner of the file replaces it: with a link to one of the saver's
    // own files, or with another file. The save in place must not write either, and must not call
    // the save done. A folder writable by its group alone (1770) gets no link protection from the
    // kernel.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    const fs::path propio = carpeta / "mine.kvd";  // the saver's own file
    struct Carpeta {
        const char* nombre;
        mode_t modo;
        uid_t dueno;
    } carpetas[] = {
        {"shared folder with the sticky bit", 01770, 0},
        {"folder the saver may not write", 0755, kOtro},
    };
    struct Cambio {
        const char* nombre;
        bool enlace;  // a link to the saver's own file, or another file of the other user
    } cambios[] = {{"link to the saver's file", true}, {"another file", false}};
    for (const Carpeta& c : carpetas) {
        for (const Cambio& cambio : cambios) {
            SCOPED_TRACE(std::string(c.nombre) + ", " + cambio.nombre);
            { std::ofstream(propio, std::ios::binary) << "my own file"; }
            ASSERT_EQ(::chown(propio.c_str(), kNadie, kNadie), 0);
            const fs::path suya = carpeta / "theirs";
            fs::create_directory(suya);
            ASSERT_EQ(::chown(suya.c_str(), c.dueno, kOtroGrupo), 0);
            ASSERT_EQ(::chmod(suya.c_str(), c.modo), 0);
            const fs::path fichero = suya / "theirs.kvd";
            { std::ofstream(fichero, std::ios::binary) << "their file"; }
            ASSERT_EQ(::chown(fichero.c_str(), kOtro, kOtroGrupo), 0);
            ASSERT_EQ(::chmod(fichero.c_str(), 0660), 0);
            const OtroUsuario otro([&] {
                if (cambio.enlace) return ::unlink(fichero.c_str()) == 0 && ::symlink(propio.c_str(), fichero.c_str()) == 0;
                const fs::path nuevo = suya / "theirs.new";
                { std::ofstream(nuevo, std::ios::binary) << "their new file"; }
                return ::chmod(nuevo.c_str(), 0666) == 0 && ::rename(nuevo.c_str(), fichero.c_str()) == 0;
            });
            const std::string grabado(32 << 10, 'n');
            const Hijo hijo = GrabaEnHijo(fichero, [&](std::FILE* f) {
                return otro.Cambia() && std::fwrite(grabado.data(), 1, grabado.size(), f) == grabado.size();
            }, SinPrivilegiosEnElGrupo);
            EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
            EXPECT_FALSE(hijo.grabado);
            EXPECT_EQ(hijo.error, "the file was replaced while it was being saved");
            EXPECT_TRUE(Lee(propio) == "my own file") << "the saver's own file was written";
            EXPECT_EQ(fs::is_symlink(fichero), cambio.enlace);
            if (!cambio.enlace) {
                EXPECT_TRUE(Lee(fichero) == "their new file") << "the other user's new file was written";
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(suya), {}), 1) << "no temporary file is left";
            fs::remove_all(suya);
        }
    }
}

TEST_F(SaveFileTest, LinkInASharedFolderIsFollowedOnlyWhenTheSaverOrTheFolderOwnerMadeIt) {
    // In a shared folder with the sticky bit, another user may replace their own file with a link
    // to one of the saver's files. Such a link is not followed at any step of the way, whether or
    // not the system's own protection of links is on, and in a folder writable by a group alone too.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    const fs::path propia = carpeta / "mine";  // the saver's own folder and file
    const fs::path propio = propia / "mine.kvd";
    const fs::path compartida = carpeta / "shared";
    enum class Autor { otroUsuario, elQueGraba, duenoDeLaCarpeta };
    struct Caso {
        const char* nombre;
        mode_t modo;  // the shared folder's
        Autor autor;  // who made the links "link.kvd" (to the file) and "folder" (to its folder)
        const char* ruta;  // what the saver names in the shared folder ("own.kvd" is the saver's link to "link.kvd")
        bool sigue;
        const char* motivo = "it is another user's link in a shared folder";  // where it is not followed
    } casos[] = {
        {"another user's link, 1777", 01777, Autor::otroUsuario, "link.kvd", false},
        {"another user's link, 1770", 01770, Autor::otroUsuario, "link.kvd", false},
        {"another user's link behind the saver's own", 01777, Autor::otroUsuario, "own.kvd", false},
        {"another user's link to a folder", 01770, Autor::otroUsuario, "folder/mine.kvd", false},
        {"the saver's own link, 1777", 01777, Autor::elQueGraba, "link.kvd", true},
        {"the saver's own links, 1770", 01770, Autor::elQueGraba, "own.kvd", true},
        {"the folder owner's link to a folder", 01770, Autor::duenoDeLaCarpeta, "folder/mine.kvd", true},
        // Not a shared folder's rule: another user's link to what is not theirs is followed nowhere.
        {"another user's link in a folder without the sticky bit", 0777, Autor::otroUsuario, "link.kvd", false,
         "it is another user's link to something that is not theirs"},
        {"another user's link to a folder, without the sticky bit", 0777, Autor::otroUsuario, "folder/mine.kvd", false,
         "it is another user's link to something that is not theirs"},
    };
    const auto enlaza = [&] {
        return ::symlink(propio.c_str(), (compartida / "link.kvd").c_str()) == 0 &&
               ::symlink(propia.c_str(), (compartida / "folder").c_str()) == 0;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fs::create_directory(propia);
        ASSERT_EQ(::chown(propia.c_str(), kNadie, kNadie), 0);
        { std::ofstream(propio, std::ios::binary) << "my own file"; }
        ASSERT_EQ(::chown(propio.c_str(), kNadie, kNadie), 0);
        fs::create_directory(compartida);
        ASSERT_EQ(::chown(compartida.c_str(), 0, kOtroGrupo), 0);
        ASSERT_EQ(::chmod(compartida.c_str(), c.modo), 0);
        std::optional<OtroUsuario> otro;
        if (c.autor == Autor::otroUsuario) {
            otro.emplace(enlaza);
            ASSERT_TRUE(otro->Cambia());
        }
        if (c.autor == Autor::duenoDeLaCarpeta) {
            ASSERT_TRUE(enlaza());
        }
        const Hijo hijo = GrabaEnHijo(compartida / c.ruta, "new", [&] {
            return SinPrivilegiosEnElGrupo() && (c.autor != Autor::elQueGraba || enlaza()) &&
                   ::symlink("link.kvd", (compartida / "own.kvd").c_str()) == 0;
        });
        EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
        EXPECT_EQ(hijo.grabado, c.sigue) << hijo.error;
        if (!c.sigue) {
            EXPECT_EQ(hijo.error, c.motivo);
        }
        EXPECT_TRUE(Lee(propio) == (c.sigue ? "new" : "my own file")) << Lee(propio).size() << " bytes";
        EXPECT_TRUE(fs::is_symlink(compartida / "link.kvd"));
        EXPECT_EQ(std::distance(fs::directory_iterator(compartida), {}), 3) << "no temporary file is left";
        EXPECT_EQ(std::distance(fs::directory_iterator(propia), {}), 1) << "no temporary file is left";
        otro.reset();
        fs::remove_all(compartida);
        fs::remove_all(propia);
    }
}

TEST_F(SaveFileTest, FolderSwappedForALinkDuringTheSaveLeavesTheSaversFilesAlone) {
    // The saver saves over a file in another user's folder inside a shared folder. That user may
    // move their folder away and put a link to one of the saver's folders in its place: right after
    // the save checked the file, or while it writes. Every step stays in the folder it checked, and
    // the save fails, for the name no longer leads to what it wrote.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    const fs::path propia = carpeta / "mine";  // the saver's own folder, with a file of the same name
    const fs::path propio = propia / "report.kvd";
    const fs::path compartida = carpeta / "shared";
    const fs::path suya = compartida / "theirs";
    const fs::path movida = compartida / "moved";
    const fs::path fichero = suya / "report.kvd";
    struct Ruta {
        const char* nombre;
        mode_t modo;  // of the other user's folder
    } rutas[] = {
        {"through a temporary file", 0770},
        {"in place, the folder not the saver's to write", 0755},
        {"copied in place, the folder refusing the rename", 01770},
    };
    for (const mode_t modoCompartida : {01777u, 01770u}) {
        for (const Ruta& r : rutas) {
            for (const bool alEscribir : {false, true}) {
                SCOPED_TRACE(testing::Message() << "shared folder " << std::oct << modoCompartida << ", " << r.nombre
                                                << (alEscribir ? ", swapped while writing" : ", swapped after the check"));
                fs::create_directory(propia);
                ASSERT_EQ(::chown(propia.c_str(), kNadie, kNadie), 0);
                { std::ofstream(propio, std::ios::binary) << "my own file"; }
                ASSERT_EQ(::chown(propio.c_str(), kNadie, kNadie), 0);
                fs::create_directories(suya);
                ASSERT_EQ(::chown(compartida.c_str(), 0, kOtroGrupo), 0);
                ASSERT_EQ(::chmod(compartida.c_str(), modoCompartida), 0);
                ASSERT_EQ(::chown(suya.c_str(), kOtro, kOtroGrupo), 0);
                ASSERT_EQ(::chmod(suya.c_str(), r.modo), 0);
                { std::ofstream(fichero, std::ios::binary) << "their file"; }
                ASSERT_EQ(::chown(fichero.c_str(), kOtro, kOtroGrupo), 0);
                ASSERT_EQ(::chmod(fichero.c_str(), 0666), 0);
                const OtroUsuario otro([&] {
                    return ::rename(suya.c_str(), movida.c_str()) == 0 && ::symlink(propia.c_str(), suya.c_str()) == 0;
                });
                const std::string nuevo(32 << 10, 'n');
                const Hijo hijo = EnHijo(SinPrivilegiosEnElGrupo, [&](std::string& error) {
                    if (alEscribir) {
                        return lumetra::GrabaFichero(fichero, [&](std::FILE* f) {
                            return otro.Cambia() && std::fwrite(nuevo.data(), 1, nuevo.size(), f) == nuevo.size();
                        }, &error);
                    }
                    lumetra::Grabacion grabacion(fichero);
                    return otro.Cambia() && grabacion.Graba(EscribeUnaVez(nuevo), &error);
                });
                EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
                EXPECT_FALSE(hijo.grabado);
                EXPECT_EQ(hijo.error, "the folder was moved or replaced while the file was being saved");
                EXPECT_TRUE(Lee(propio) == "my own file") << "the saver's own file was written";
                EXPECT_TRUE(Lee(movida / "report.kvd") == "their file") << "the other user's file was written";
                EXPECT_EQ(std::distance(fs::directory_iterator(propia), {}), 1) << "no temporary file is left";
                EXPECT_EQ(std::distance(fs::directory_iterator(movida), {}), 1) << "no temporary file is left";
                fs::remove_all(compartida);
                fs::remove_all(propia);
            }
        }
    }
}

TEST_F(SaveFileTest, StickyFolderSaveFitsOnADiskWithRoomForTheNewContentsOnce) {
    // 40 KiB saved over another user's 8 KiB file on a 64 KiB file system: the finished temporary
    // file must be gone before the copy over the file takes the room it needs.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
    const std::string nuevo(40 << 10, 'n');
    const std::optional<std::string> informe = EnSistemaPequeno(carpeta, "64k", [&]() -> std::string {
        const fs::path compartida = carpeta / "shared";
        const fs::path fichero = compartida / "theirs.kvd";
        fs::create_directory(compartida);
        { std::ofstream(fichero, std::ios::binary) << std::string(8 << 10, 'o'); }
        if (::chmod(compartida.c_str(), 01777) != 0 || ::chown(fichero.c_str(), kOtro, kOtroGrupo) != 0 ||
            ::chmod(fichero.c_str(), 0666) != 0) {
            return "could not set up the shared folder";
        }
        const Hijo hijo = GrabaEnHijo(fichero, nuevo, SinPrivilegios);
        if (!hijo.grabado) return "not saved: " + hijo.error;
        if (Lee(fichero) != nuevo) return "the file does not hold the new contents";
        if (std::distance(fs::directory_iterator(compartida), {}) != 1) return "a temporary file is left";
        return {};
    });
    if (!informe) GTEST_SKIP() << "mounting a small file system in a mount namespace of its own is not allowed here";
    EXPECT_EQ(*informe, "");
}

TEST_F(SaveFileTest, SavesOntoAFatDriverThatRefusesToSetTheLengthAFileAlreadyHas) {
    // A user-space FAT driver refuses to cut a file to the length it already has: a save that cut
    // every file it wrote would fail on such a volume although all was written.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a FAT volume";
    const fs::path imagen = carpeta / "fat.img";
    const fs::path volumen = carpeta / "fat";
    fs::create_directory(volumen);
    if (std::system(("mkfs.vfat -C " + imagen.string() + " 2048 >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "mkfs.vfat is not installed";
    }
    const std::optional<std::string> informe = EnMontajePropio(volumen, [&] {
        return std::system(("fusefat -o rw+ " + imagen.string() + " " + volumen.string() + " >/dev/null 2>&1").c_str()) == 0;
    }, [&]() -> std::string {
        struct Caso {
            const char* nombre;
            const char* anterior;  // nothing: a new file
            std::string nuevo;
        } casos[] = {
            {"a new file", nullptr, "new"},
            {"over a longer file", "an older file", "new"},
            {"over a shorter file", "old", std::string(100000, 'n')},
        };
        std::string informe;
        for (const Caso& c : casos) {
            const fs::path fichero = volumen / "week.kvd";
            if (c.anterior != nullptr) std::ofstream(fichero, std::ios::binary) << c.anterior;
            std::string error;
            if (!lumetra::GrabaFichero(fichero, EscribeUnaVez(c.nuevo), &error)) {
                informe += std::string(c.nombre) + ": not saved: " + error + "\n";
            } else if (Lee(fichero) != c.nuevo) {
                informe += std::string(c.nombre) + ": the file does not hold the new contents\n";
            }
            if (std::distance(fs::directory_iterator(volumen), {}) != 1) informe += std::string(c.nombre) + ": a temporary file is left\n";
            std::error_code e;
            fs::remove(fichero, e);
        }
        return informe;
    });
    if (!informe) GTEST_SKIP() << "fusefat is not installed, or mounting is not allowed here";
    EXPECT_EQ(*informe, "");
}

TEST_F(SaveFileTest, NamesUpToTheFolderLimitAreSaved) {
    // The temporary file must not take a name longer than the folder allows.
    for (const std::size_t largo : {248u, 249u, 255u}) {
        for (const bool existe : {false, true}) {
            SCOPED_TRACE(std::to_string(largo) + (existe ? " bytes, existing" : " bytes, new"));
            const fs::path fichero = carpeta / (std::string(largo - 4, 'w') + ".kvd");
            if (existe) std::ofstream(fichero, std::ios::binary) << "an older file";
            std::string error;
            EXPECT_TRUE(lumetra::GrabaFichero(fichero, EscribeUnaVez("new"), &error)) << error;
            EXPECT_EQ(Lee(fichero), "new");
            EXPECT_EQ(Ficheros(), 1u) << "no temporary file is left";
            fs::remove(fichero);
        }
    }
}

TEST_F(SaveFileTest, TemporaryFileTakesTheShortNameWhenTheFolderRefusesTheLongOne) {
    // FAT and exFAT volumes report a limit of 1530 bytes and take names of 255; this folder takes 255.
    struct Caso {
        std::size_t largo;
        long limite;  // the limit the folder reports
        bool corto;
    } casos[] = {
        {248, 255, false}, {249, 255, true},                       // as reported
        {248, 1530, false}, {249, 1530, true}, {255, 1530, true},  // larger than it takes
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.largo << " bytes, limit " << c.limite);
        const fs::path fichero = carpeta / (std::string(c.largo - 4, 'w') + ".kvd");
        std::string temporal;
        const int enCarpeta = ::open(carpeta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(enCarpeta, 0) << std::strerror(errno);
        const int fd = lumetra::CreaTemporal(enCarpeta, fichero.filename(), c.limite, temporal);
        ::close(enCarpeta);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
        const fs::path creado = carpeta / temporal;
        EXPECT_TRUE(fs::is_regular_file(creado));
        EXPECT_EQ(creado.parent_path(), carpeta);
        const std::string prefijo = c.corto ? "lumetra." : fichero.filename().string() + ".";
        EXPECT_TRUE(creado.filename().string().starts_with(prefijo)) << creado.filename();
        EXPECT_EQ(creado.filename().string().size(), prefijo.size() + 6);
        EXPECT_EQ(Ficheros(), 1u) << "one temporary file, nothing else";
        fs::remove(creado);
    }
}

TEST_F(SaveFileTest, FileOfAnotherUserSavedByRootKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to save another user's file";
    // A change of owner clears the set-user-ID bit: the mode must be set after it.
    for (const mode_t modo : {0640u, 04750u}) {
        SCOPED_TRACE(testing::Message() << "mode " << std::oct << modo);
        const fs::path fichero = carpeta / "theirs.kvd";
        { std::ofstream(fichero, std::ios::binary) << "an older file"; }
        ASSERT_EQ(::chown(fichero.c_str(), kOtro, kOtroGrupo), 0);
        ASSERT_EQ(::chmod(fichero.c_str(), modo), 0);
        std::string error;
        EXPECT_TRUE(lumetra::GrabaFichero(fichero, EscribeUnaVez("new"), &error)) << error;
        struct stat st {};
        ::stat(fichero.c_str(), &st);
        EXPECT_EQ(Lee(fichero), "new");
        EXPECT_EQ(st.st_uid, kOtro);
        EXPECT_EQ(st.st_gid, kOtroGrupo);
        EXPECT_EQ(st.st_mode & 07777, modo);
        fs::remove(fichero);
    }
}

// The temporary file in the save's folder while the save writes it, or an empty path.
fs::path TemporalEn(const fs::path& carpeta, const std::string& nombre) {
    for (const auto& entrada : fs::directory_iterator(carpeta)) {
        if (entrada.path().filename().string().starts_with(nombre + ".")) return entrada.path();
    }
    return {};
}

TEST_F(SaveFileTest, TemporaryFileIsTheSaversAloneUntilItStandsUnderTheName) {
    // Given the target's mode (0666) or, when root saves, the target's owner before it is written,
    // another user could open the temporary file, or link it at the target's name.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to save another user's file";
    struct Caso {
        const char* nombre;
        uid_t dueno;  // of the file saved over
        mode_t modo;
    } casos[] = {
        {"another user's file", kOtro, 0666},
        {"root's own file, open to all", 0, 0666},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path fichero = carpeta / "t.kvd";
        { std::ofstream(fichero, std::ios::binary) << "an older file"; }
        ASSERT_EQ(::chown(fichero.c_str(), c.dueno, kOtroGrupo), 0);
        ASSERT_EQ(::chmod(fichero.c_str(), c.modo), 0);
        const OtroUsuario otro([&] {
            const fs::path temporal = TemporalEn(carpeta, "t.kvd");
            return !temporal.empty() && ::open(temporal.c_str(), O_RDONLY) < 0 &&
                   ::link(temporal.c_str(), (carpeta / "stolen").c_str()) != 0;
        });
        struct stat temporal {};
        std::string error;
        EXPECT_TRUE(lumetra::GrabaFichero(fichero, [&](std::FILE* f) {
            ::stat(TemporalEn(carpeta, "t.kvd").c_str(), &temporal);
            return otro.Cambia() && std::fputs("new", f) >= 0;
        }, &error)) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(temporal.st_uid, 0u);
        EXPECT_EQ(temporal.st_mode & 077, 0u) << std::oct << temporal.st_mode;
        struct stat st {};
        ::stat(fichero.c_str(), &st);
        EXPECT_EQ(Lee(fichero), "new");
        EXPECT_EQ(st.st_uid, c.dueno) << "the owner is given once the file stands under the name";
        EXPECT_EQ(st.st_mode & 07777, c.modo);
        EXPECT_EQ(Ficheros(), 1u);
        fs::remove(fichero);
    }
}

TEST_F(SaveFileTest, RenameOntoASecondNameOfTheSameFileLeavesNoTemporaryFile) {
    // Whoever may link the temporary file at the target's name makes the rename a no-op: both names
    // stay, on the one file. The save is done, and the temporary name goes: over an earlier file
    // (removed before the link) and where the name was free.
    const fs::path fichero = carpeta / "t.kvd";
    for (const bool anterior : {true, false}) {
        SCOPED_TRACE(anterior ? "an earlier file" : "a new file");
        if (anterior) std::ofstream(fichero, std::ios::binary) << "an older file";
        std::string error;
        EXPECT_TRUE(lumetra::GrabaFichero(fichero, [&](std::FILE* f) {
            const fs::path temporal = TemporalEn(carpeta, "t.kvd");
            return fs::remove(fichero) == anterior && ::link(temporal.c_str(), fichero.c_str()) == 0 &&
                   std::fputs("new", f) >= 0;
        }, &error)) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(Lee(fichero), "new");
        EXPECT_EQ(Ficheros(), 1u) << "no temporary file is left";
        fs::remove(fichero);
    }
}

TEST_F(SaveFileTest, NameTheSystemMakesForAnOpenFileIsRefusedBeforeAnythingIsWritten) {
    // The link of an open file reads as its path, or as "<path> (deleted)" once it is removed: a
    // save that followed what it reads would write a file of that name, or find the file gone when
    // it looks last. Folders are followed the system's way, and the save goes on from them.
    struct Caso {
        const char* nombre;
        std::string ruta;  // "N" stands for the descriptor of the open "open.kvd"; "cwd" is the folder
        bool quitado;      // "open.kvd" is removed before the save
        const char* guardado;  // the file that gets the data, or nothing when the save is refused
    } casos[] = {
        {"descriptor", "/proc/self/fd/N", false, nullptr},
        {"descriptor, by its other name", "/dev/fd/N", false, nullptr},
        {"descriptor of a removed file", "/proc/self/fd/N", true, nullptr},
        {"a file in the working folder", "/proc/self/cwd/new.kvd", false, "new.kvd"},
        {"a file in the folder of a descriptor", "/proc/self/fd/cwd/new.kvd", false, "new.kvd"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path abierto = carpeta / "open.kvd";
        { std::ofstream(abierto, std::ios::binary) << "an older file"; }
        const Hijo hijo = EnHijo([&] { return ::chdir(carpeta.c_str()) == 0; }, [&](std::string& error) {
            const int fd = ::open(abierto.c_str(), O_RDONLY);
            const int enCarpeta = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY);
            if (c.quitado) ::unlink(abierto.c_str());
            std::string ruta = c.ruta;
            if (const auto n = ruta.find("/N"); n != std::string::npos) ruta.replace(n + 1, 1, std::to_string(fd));
            if (const auto n = ruta.find("fd/cwd"); n != std::string::npos) ruta.replace(n + 3, 3, std::to_string(enCarpeta));
            return lumetra::GrabaFichero(ruta, EscribeUnaVez("new"), &error);
        });
        EXPECT_EQ(hijo.grabado, c.guardado != nullptr) << hijo.error;
        if (c.guardado == nullptr) {
            EXPECT_EQ(hijo.error, "it is the system's name for an open file, not a file in a folder");
            if (!c.quitado) {
                EXPECT_EQ(Lee(abierto), "an older file");
            }
            EXPECT_EQ(Ficheros(), c.quitado ? 0u : 1u) << "nothing is written";
        } else {
            EXPECT_EQ(hijo.error, "");
            EXPECT_EQ(Lee(carpeta / c.guardado), "new");
            EXPECT_EQ(Ficheros(), 2u);
        }
        for (const auto& entrada : fs::directory_iterator(carpeta)) fs::remove(entrada.path());
    }
}

TEST_F(SaveFileTest, FileThatIsAMountPointIsSavedInPlace) {
    // A file mounted over another one cannot be replaced by a rename; it can be written.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a file";
    const fs::path montado = carpeta / "mounted.kvd";
    const fs::path punto = carpeta / "t.kvd";
    { std::ofstream(montado, std::ios::binary) << "an older file"; }
    { std::ofstream(punto, std::ios::binary) << "hidden"; }
    const std::optional<std::string> informe = EnMontajePropio(punto, [&] {
        return ::mount(montado.c_str(), punto.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }, [&]() -> std::string {
        std::string error;
        if (!lumetra::GrabaFichero(punto, EscribeUnaVez(std::string(100000, 'n')), &error)) return "not saved: " + error;
        if (!error.empty()) return "saved with a note: " + error;
        if (Lee(punto) != std::string(100000, 'n')) return "the mounted file does not hold the new contents";
        if (Ficheros() != 2) return "a temporary file is left";
        return {};
    });
    if (!informe) GTEST_SKIP() << "mounting in a mount namespace of its own is not allowed here";
    EXPECT_EQ(*informe, "");
    EXPECT_TRUE(Lee(montado) == std::string(100000, 'n')) << Lee(montado).size() << " bytes";
    EXPECT_EQ(Lee(punto), "hidden");
}

// A save raced by another user: the saver (root, or an ordinary user in the other user's group)
// saves a file in a shared folder with the sticky bit (1777 or 1770), in the other user's folder
// inside it (which the saver may write, or may not: 0755), or in a 0755 folder of the saver's
// inside it. The other user acts once: before the save starts, right after the check of a save in
// two steps, or at a random moment of a save in one: puts a link to one of the saver's files, a file of their own, the
// temporary file, a FIFO or a folder at the file's name, removes the file, moves their folder
// away and links one of the saver's folders in its place, or renames the temporary file away
// ("taken") and puts a file of theirs at its name. Whatever stood at the name is moved
// aside first, and nothing is put there over something else, so that the test finds the saved
// file again. After each save: no other file of the saver's changed; no temporary file is left;
// success only where the recording was put at the name (and a note only where it was put
// somewhere); failure only where the earlier file is as it was and the recording stands nowhere;
// every reason is one of the save's own; the other user's file at the temporary name never goes
// under the name. The races come from a fixed seed; LUMETRA_SAVE_RACES (or
// LUMETRA_RANDOM_CASES) asks for more (or fewer) than the suite's.
enum class Accion { enlace, fichero, temporal, fifo, carpeta, quita, mueveCarpeta, cambiaTemporal };
enum class Lugar { compartida, suya, suyaCerrada, propia };
enum class Anterior { ninguno, delQueGraba, delOtro };
enum class Cuando { antes, trasComprobar, alAzar };

struct Carrera {
    bool root = false;
    mode_t modoCompartida = 01777;
    Lugar lugar = Lugar::compartida;
    Anterior anterior = Anterior::ninguno;
    Accion accion = Accion::quita;
    Cuando cuando = Cuando::alAzar;
    int demora = 0;  // at random: microseconds from the save's start to the other user's doing
    std::size_t largo = 0;  // of the recording, past its first words

    std::string Describe() const {
        static constexpr const char* kLugares[] = {"the shared folder", "their folder", "their 0755 folder",
                                                   "the saver's folder"};
        static constexpr const char* kAnteriores[] = {"new file", "saver's file", "their file"};
        static constexpr const char* kAcciones[] = {"link", "their file", "temporary file", "FIFO", "folder",
                                                    "removed", "folder moved", "temporary file taken"};
        std::ostringstream s;
        s << (root ? "root" : "user") << " saves in " << kLugares[static_cast<int>(lugar)] << " of a "
          << std::oct << modoCompartida << std::dec << " folder, " << kAnteriores[static_cast<int>(anterior)]
          << "; the other user: " << kAcciones[static_cast<int>(accion)]
          << (cuando == Cuando::antes           ? ", before the save"
              : cuando == Cuando::trasComprobar ? ", after the check"
                                                : ", after " + std::to_string(demora) + " us");
        return s.str();
    }
};

Carrera CarreraAlAzar(std::mt19937& azar, int demoraMaxima) {
    Carrera c;
    c.root = azar() % 2 == 0;
    c.modoCompartida = azar() % 2 == 0 ? 01777 : 01770;
    c.lugar = static_cast<Lugar>(azar() % 4);
    c.anterior = static_cast<Anterior>(azar() % (c.lugar == Lugar::propia ? 2 : 3));
    c.accion = static_cast<Accion>(azar() % 8);
    c.cuando = static_cast<Cuando>(azar() % 3);
    c.demora = static_cast<int>(azar() % static_cast<unsigned>(demoraMaxima + 1));
    c.largo = azar() % 8192;
    return c;
}

// The tree of one race: the saver's own folder and file, the shared folder, and the folder that
// holds the file saved.
struct ArbolDeCarrera {
    fs::path base, propia, propio, compartida, carpeta, nombre, aparte, movida;
};

ArbolDeCarrera RutasDeCarrera(const fs::path& base, const Carrera& c) {
    ArbolDeCarrera a;
    a.base = base;
    a.propia = base / "mine";
    a.propio = a.propia / "t.kvd";
    a.compartida = base / "shared";
    a.carpeta = c.lugar == Lugar::compartida ? a.compartida : a.compartida / "f";
    a.nombre = a.carpeta / "t.kvd";
    a.aparte = a.carpeta / "aside";
    a.movida = a.compartida / "moved";
    return a;
}

bool PreparaCarrera(const ArbolDeCarrera& a, const Carrera& c, const std::string& anterior) {
    const uid_t elQueGraba = c.root ? 0 : kNadie;
    const auto crea = [](const fs::path& p, const std::string& contenido, uid_t dueno, gid_t grupo, mode_t modo) {
        { std::ofstream(p, std::ios::binary) << contenido; }
        return ::chown(p.c_str(), dueno, grupo) == 0 && ::chmod(p.c_str(), modo) == 0;
    };
    const auto carpeta = [](const fs::path& p, uid_t dueno, gid_t grupo, mode_t modo) {
        return ::mkdir(p.c_str(), 0700) == 0 && ::chown(p.c_str(), dueno, grupo) == 0 && ::chmod(p.c_str(), modo) == 0;
    };
    bool ok = carpeta(a.base, 0, 0, 0755) && carpeta(a.propia, elQueGraba, elQueGraba, 0755) &&
              crea(a.propio, "my own file", elQueGraba, elQueGraba, 0644) &&
              carpeta(a.compartida, 0, kOtroGrupo, c.modoCompartida);
    if (c.lugar == Lugar::suya || c.lugar == Lugar::suyaCerrada) {
        ok = ok && carpeta(a.carpeta, kOtro, kOtroGrupo, c.lugar == Lugar::suya ? 0770 : 0755);
    } else if (c.lugar == Lugar::propia) {
        ok = ok && carpeta(a.carpeta, elQueGraba, elQueGraba, 0755);
    }
    if (c.anterior == Anterior::delQueGraba) ok = ok && crea(a.nombre, anterior, elQueGraba, elQueGraba, 0644);
    if (c.anterior == Anterior::delOtro) ok = ok && crea(a.nombre, anterior, kOtro, kOtroGrupo, 0666);
    return ok;
}

bool EsTemporal(const std::string& nombre) {
    return (nombre.starts_with("t.kvd.") && nombre.size() == 12) || (nombre.starts_with("lumetra.") && nombre.size() == 14);
}

// The other user's doing: best effort, for the folder may refuse it.
void ActuaEnLaCarrera(const Carrera& c, const ArbolDeCarrera& a) {
    if (c.accion == Accion::cambiaTemporal) {
        // The temporary file lives for a moment only: during a save, they look for it a while.
        for (int vuelta = 0; vuelta < (c.cuando == Cuando::alAzar ? 2000 : 1); ++vuelta) {
            std::error_code e;
            for (const auto& entrada : fs::directory_iterator(a.carpeta, e)) {
                if (!EsTemporal(entrada.path().filename()) ||
                    ::rename(entrada.path().c_str(), (a.carpeta / "taken").c_str()) != 0) {
                    continue;
                }
                const int fd = ::open(entrada.path().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                if (fd >= 0 && ::write(fd, "their own file", 14) == 14) ::close(fd);
                return;
            }
        }
        return;
    }
    if (c.accion == Accion::mueveCarpeta) {
        if (c.lugar != Lugar::compartida && ::rename(a.carpeta.c_str(), a.movida.c_str()) == 0) {
            (void)::symlink(a.propia.c_str(), a.carpeta.c_str());
        }
        return;
    }
    if (::rename(a.nombre.c_str(), a.aparte.c_str()) != 0 && errno != ENOENT) return;
    switch (c.accion) {
        case Accion::enlace: (void)::symlink(a.propio.c_str(), a.nombre.c_str()); break;
        case Accion::fichero: {
            const fs::path nuevo = a.carpeta / "x.new";
            const int fd = ::open(nuevo.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd < 0) break;
            const bool escrito = ::write(fd, "their file", 10) == 10;
            ::close(fd);
            if (escrito) (void)::link(nuevo.c_str(), a.nombre.c_str());
            (void)::unlink(nuevo.c_str());
            break;
        }
        case Accion::temporal: {
            std::error_code e;
            for (const auto& entrada : fs::directory_iterator(a.carpeta, e)) {
                if (EsTemporal(entrada.path().filename())) (void)::link(entrada.path().c_str(), a.nombre.c_str());
            }
            break;
        }
        case Accion::fifo: (void)::mkfifo(a.nombre.c_str(), 0666); break;
        case Accion::carpeta: (void)::mkdir(a.nombre.c_str(), 0777); break;
        default: break;
    }
}

// The contents of the regular file at `p` (links followed), or nothing.
std::optional<std::string> LeeSiEsFichero(const fs::path& p) {
    std::error_code e;
    if (!fs::is_regular_file(p, e)) return std::nullopt;
    return Lee(p);
}

// Whether `nota` tells that the saved file was moved, and names a regular file that holds `nuevo`.
bool DiceAdondeSeMovio(const std::string& nota, const std::string& nuevo) {
    const std::string kMovido = "the file was saved, then it was moved to ";
    std::error_code e;
    const fs::path donde = nota.starts_with(kMovido) ? fs::path(nota.substr(kMovido.size())) : fs::path();
    return !donde.empty() && fs::is_regular_file(fs::symlink_status(donde, e)) && Lee(donde) == nuevo;
}

// The race's tree as it ended: every name, and what each regular file begins with.
std::string Arbol(const fs::path& base) {
    std::string arbol;
    for (auto i = fs::recursive_directory_iterator(base); i != fs::recursive_directory_iterator(); ++i) {
        arbol += "\n  " + i->path().lexically_relative(base).string();
        if (i->is_symlink()) {
            arbol += " -> " + fs::read_symlink(i->path()).string();
        } else if (i->is_regular_file()) {
            arbol += ": " + Lee(i->path()).substr(0, 20);
        }
    }
    return arbol;
}

// What the race broke, or nothing.
std::string Incumple(const ArbolDeCarrera& a, const Hijo& hijo, const std::string& nuevo,
                     const std::string& anterior, int fdAnterior) {
    static const std::set<std::string> kFallos = {
        "the file was replaced while it was being saved",
        "the folder was moved or replaced while the file was being saved",
        "it is another user's link in a shared folder",
        "it is another user's link to something that is not theirs",
        "the temporary file was removed while the file was being saved",
        "something else was put at the file's name while it was being saved",
        "the temporary file was replaced while the file was being saved",
        "it is a folder",
        "it is not a regular file",
        "Permission denied",           // a new file in a folder the saver may not write
        "a folder on the way to the file does not exist",  // the folder was moved away before the check
    };
    static const std::set<std::string> kNotas = {
        "the file was saved in its folder, which was moved or replaced meanwhile",
        "the file was saved, then it was removed or renamed",
        "the file was saved, then another file was put in its place",
        "the file was saved, then a link was put in its place",
        "the file was saved, then a folder was put in its place",
        "the file was saved, then something other than a file was put in its place",
    };
    if (!hijo.terminado) return "the save did not finish: signal " + std::to_string(hijo.senal);
    if (LeeSiEsFichero(a.nombre) == "their own file") return "the file the other user put at the temporary name is at the name";
    if (Lee(a.propio) != "my own file" || std::distance(fs::directory_iterator(a.propia), {}) != 1) {
        return "the saver's own folder changed";
    }
    std::vector<fs::path> conLoNuevo;
    for (auto i = fs::recursive_directory_iterator(a.base); i != fs::recursive_directory_iterator(); ++i) {
        // A temporary name may hold what the other user put there; the saver's data must not stay at
        // one (a FIFO is not read: it would wait for a writer).
        const bool regular = i->is_regular_file() && !i->is_symlink();
        const bool delQueGraba = regular && (Lee(i->path()) == nuevo || Lee(i->path()) == anterior);
        if (EsTemporal(i->path().filename()) && delQueGraba) return "a temporary file is left: " + i->path().string();
        // Where the other user took the temporary file, the recording is where they put it.
        const bool tomado = i->path().filename() == "taken";
        if (i->is_regular_file() && !i->is_symlink() && !tomado && Lee(i->path()) == nuevo) conLoNuevo.push_back(i->path());
    }
    if (!hijo.grabado) {
        if (!kFallos.contains(hijo.error)) return "a failure not told in the save's own words: " + hijo.error;
        // Where the other user took the temporary file, the recording is wherever they moved it.
        const bool tomado = hijo.error == "the temporary file was replaced while the file was being saved";
        if (!conLoNuevo.empty() && !tomado) {
            return "failed (" + hijo.error + "), yet the recording is at " + conLoNuevo[0].string();
        }
        struct stat st {};
        if (fdAnterior >= 0 && (::fstat(fdAnterior, &st) != 0 || st.st_nlink == 0)) {
            return "failed (" + hijo.error + "), yet the earlier file is gone";
        }
        if (fdAnterior >= 0) {
            std::string leido(anterior.size() + 1, '\0');
            if (::pread(fdAnterior, leido.data(), leido.size(), 0) != static_cast<ssize_t>(anterior.size()) ||
                leido.compare(0, anterior.size(), anterior) != 0) {
                return "failed (" + hijo.error + "), yet the earlier file changed";
            }
        }
        return {};
    }
    if (!hijo.error.empty()) {
        if (DiceAdondeSeMovio(hijo.error, nuevo)) return {};
        if (!kNotas.contains(hijo.error)) return "saved with a note not of the save's own: " + hijo.error;
        if (conLoNuevo.empty()) return "saved (" + hijo.error + "), yet the recording stands nowhere";
        return {};
    }
    for (const fs::path& p : {a.nombre, a.aparte, a.movida / "t.kvd", a.movida / "aside"}) {
        if (LeeSiEsFichero(p) == nuevo) return {};
    }
    return "saved, yet the recording is not at the name";
}

// A process that runs as one user for all the races: it reads the number of a race, runs `tarea`
// for it and answers whether it succeeded and what it said. Forking anew for each race would take
// longer than the race.
class Trabajador {
public:
    Trabajador(const std::function<bool()>& prepara, const std::function<bool(int, std::string&)>& tarea) {
        if (::pipe(orden_) != 0 || ::pipe(respuesta_) != 0) return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(orden_[1]);
            ::close(respuesta_[0]);
            const bool preparado = prepara();
            for (int i = 0; ::read(orden_[0], &i, sizeof i) == sizeof i;) {
                std::string texto;
                const char ok = preparado && tarea(i, texto) ? 'y' : 'n';
                if (!preparado) texto = "the worker could not be set up";
                const std::size_t largo = texto.size();
                if (::write(respuesta_[1], &ok, 1) != 1 || ::write(respuesta_[1], &largo, sizeof largo) != sizeof largo ||
                    ::write(respuesta_[1], texto.data(), largo) != static_cast<ssize_t>(largo)) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        ::close(orden_[0]);
        ::close(respuesta_[1]);
    }
    ~Trabajador() {
        ::close(orden_[1]);
        ::close(respuesta_[0]);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // Sends the race's number: the worker starts.
    bool Empieza(int i) const { return ::write(orden_[1], &i, sizeof i) == sizeof i; }
    // Waits for the answer.
    Hijo Termina() const {
        Hijo hijo;
        char ok = 0;
        std::size_t largo = 0;
        if (::read(respuesta_[0], &ok, 1) != 1 || ::read(respuesta_[0], &largo, sizeof largo) != sizeof largo) return hijo;
        hijo.error.resize(largo);
        for (std::size_t hecho = 0; hecho < largo;) {
            const ssize_t n = ::read(respuesta_[0], hijo.error.data() + hecho, largo - hecho);
            if (n <= 0) return hijo;
            hecho += static_cast<std::size_t>(n);
        }
        hijo.terminado = true;
        hijo.grabado = ok == 'y';
        return hijo;
    }
    Hijo Haz(int i) const { return Empieza(i) ? Termina() : Hijo{}; }

private:
    int orden_[2] = {-1, -1};
    int respuesta_[2] = {-1, -1};
    pid_t pid_ = -1;
};

std::string NuevoDeCarrera(int i, const Carrera& c) { return "recording " + std::to_string(i) + std::string(c.largo, 'n'); }

// Writes the recording in small pieces, one write each: the other user's moment falls in the
// writing more often.
lumetra::EscribeContenido EscribeAPedazos(std::string contenido) {
    return [contenido = std::move(contenido)](std::FILE* f) {
        for (std::size_t hecho = 0; hecho < contenido.size(); hecho += 256) {
            const std::size_t pedazo = std::min<std::size_t>(256, contenido.size() - hecho);
            if (std::fwrite(contenido.data() + hecho, 1, pedazo, f) != pedazo) return false;
        }
        return true;
    };
}

// Runs the races from the seed, on a file system in memory (the saves would wait for the disk
// otherwise); the first races that broke anything, with the tree each left.
std::string Carreras(const fs::path& carpeta, int cuantas) {
    constexpr int kDemoraMaxima = 300;
    std::mt19937 azar(57);
    std::vector<Carrera> carreras;
    for (int i = 0; i < cuantas; ++i) carreras.push_back(CarreraAlAzar(azar, kDemoraMaxima));
    const fs::path base = carpeta / "race";
    // The other user acts once in each race: before the save starts, at once when a save in two
    // steps asks after its check, after the race's delay when a save in one step starts.
    const Trabajador otro([] { return ::setgroups(0, nullptr) == 0 && ::setgid(kOtroGrupo) == 0 && ::setuid(kOtro) == 0; },
                          [&](int i, std::string&) {
        const Carrera& c = carreras[static_cast<std::size_t>(i)];
        const auto hasta =
            std::chrono::steady_clock::now() + std::chrono::microseconds(c.cuando == Cuando::alAzar ? c.demora : 0);
        while (std::chrono::steady_clock::now() < hasta) {
        }
        ActuaEnLaCarrera(c, RutasDeCarrera(base, c));
        return true;
    });
    const auto graba = [&](int i, std::string& error) {
        const Carrera& c = carreras[static_cast<std::size_t>(i)];
        const fs::path nombre = RutasDeCarrera(base, c).nombre;
        if (c.cuando == Cuando::antes) {
            return otro.Haz(i).grabado && lumetra::GrabaFichero(nombre, EscribeAPedazos(NuevoDeCarrera(i, c)), &error);
        }
        if (c.cuando == Cuando::trasComprobar) {
            lumetra::Grabacion grabacion(nombre);
            return otro.Haz(i).grabado && grabacion.Graba(EscribeAPedazos(NuevoDeCarrera(i, c)), &error);
        }
        return otro.Empieza(i) && lumetra::GrabaFichero(nombre, EscribeAPedazos(NuevoDeCarrera(i, c)), &error);
    };
    const Trabajador root([] { return true; }, graba);
    const Trabajador usuario(SinPrivilegiosEnElGrupo, graba);
    std::string informe;
    for (int i = 0, fallos = 0; i < cuantas && fallos < 10; ++i) {
        const Carrera& c = carreras[static_cast<std::size_t>(i)];
        const std::string anterior = "earlier " + std::to_string(i);
        fs::remove_all(base);
        const ArbolDeCarrera a = RutasDeCarrera(base, c);
        if (!PreparaCarrera(a, c, anterior)) return "could not set up the race: " + std::string(std::strerror(errno));
        const int fdAnterior = c.anterior == Anterior::ninguno ? -1 : ::open(a.nombre.c_str(), O_RDONLY | O_CLOEXEC);
        const Hijo hijo = (c.root ? root : usuario).Haz(i);
        if (c.cuando == Cuando::alAzar) (void)otro.Termina();
        const std::string fallo = Incumple(a, hijo, NuevoDeCarrera(i, c), anterior, fdAnterior);
        if (fdAnterior >= 0) ::close(fdAnterior);
        if (!fallo.empty()) {
            ++fallos;
            informe += "race " + std::to_string(i) + " (" + c.Describe() + "): " + fallo + Arbol(base) + "\n";
        }
    }
    return informe;
}

TEST_F(SaveFileTest, SaveRacedByAnotherUserTellsWhatHappened) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    const char* veces = std::getenv("LUMETRA_SAVE_RACES");
    const int carreras = veces != nullptr ? std::atoi(veces) : lumetra::test::RandomCases(6000);
    const std::optional<std::string> informe =
        EnSistemaPequeno(carpeta, "64m", [&] { return Carreras(carpeta, carreras); });
    if (!informe) GTEST_SKIP() << "mounting a file system in a mount namespace of its own is not allowed here";
    EXPECT_EQ(*informe, "");
}

// Every file under `base` that holds `contenido`, and every temporary file of a save, by path
// relative to `base`.
std::vector<std::string> ConContenidoOTemporales(const fs::path& base, const std::string& contenido) {
    std::vector<std::string> hallados;
    for (auto i = fs::recursive_directory_iterator(base); i != fs::recursive_directory_iterator(); ++i) {
        const std::string nombre = i->path().filename().string();
        const bool temporal = nombre.size() > 7 && nombre[nombre.size() - 7] == '.' && nombre.find(".kvd.") != std::string::npos;
        if (temporal || (i->is_regular_file() && !i->is_symlink() && Lee(i->path()) == contenido)) {
            hallados.push_back(i->path().lexically_relative(base).string());
        }
    }
    return hallados;
}

TEST_F(SaveFileTest, AnotherUsersLinkLeadsOnlyToWhatIsTheirs) {
    // Another user's link, at the name or on the way, in a folder of theirs (one the saver may
    // write, at the top or inside a shared 1777 folder, or one the saver may not write): the save
    // follows it only to a file of theirs, or for a new file into a folder of theirs, and on the way
    // only into a folder of theirs. Else it is refused in the save's words and nothing is written.
    // A link of root's is the system's: followed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    struct Caso {
        const char* nombre;
        const char* enlace;   // "link" (at the name) or "dir" (on the way), and what it holds
        const char* destino;  // relative to the test's folder
        const char* ruta;     // named, relative to the link's folder
        const char* escrito;  // the file that gets the data, or nothing where the save is refused
        bool deRoot = false;
    } casos[] = {
        {"to the saver's file", "link.kvd", "mine/t.kvd", "link.kvd", nullptr},
        {"to their own file", "link.kvd", "theirs/t.kvd", "link.kvd", "theirs/t.kvd"},
        {"to a new file in the saver's folder", "link.kvd", "mine/new.kvd", "link.kvd", nullptr},
        {"to a new file in their folder", "link.kvd", "theirs/new.kvd", "link.kvd", "theirs/new.kvd"},
        {"on the way to the saver's folder", "dir", "mine", "dir/t.kvd", nullptr},
        {"on the way to their folder", "dir", "theirs", "dir/t.kvd", "theirs/t.kvd"},
        {"root's link to the saver's file", "link.kvd", "mine/t.kvd", "link.kvd", "mine/t.kvd", true},
    };
    struct Lugar {
        const char* nombre;
        const char* carpeta;  // the link's folder, the other user's
        mode_t modo;
    } lugares[] = {
        {"their 0770 folder", "f", 0770},
        {"their 0777 folder in a shared 1777 one", "shared/f", 0777},
        {"their 0755 folder", "g", 0755},
    };
    for (const bool root : {false, true}) {
        const uid_t elQueGraba = root ? 0 : kNadie;
        for (const Lugar& l : lugares) {
            for (const Caso& c : casos) {
                SCOPED_TRACE(std::string(root ? "root" : "user") + " saves; " + l.nombre + ", link " + c.nombre);
                const fs::path base = carpeta / "links";
                const auto haz = [](const fs::path& p, uid_t dueno, gid_t grupo, mode_t modo) {
                    return ::mkdir(p.c_str(), 0700) == 0 && ::chown(p.c_str(), dueno, grupo) == 0 &&
                           ::chmod(p.c_str(), modo) == 0;
                };
                const auto crea = [](const fs::path& p, const char* texto, uid_t dueno, gid_t grupo, mode_t modo) {
                    { std::ofstream(p, std::ios::binary) << texto; }
                    return ::chown(p.c_str(), dueno, grupo) == 0 && ::chmod(p.c_str(), modo) == 0;
                };
                ASSERT_TRUE(haz(base, 0, 0, 0755) && haz(base / "mine", elQueGraba, elQueGraba, 0755) &&
                            crea(base / "mine/t.kvd", "my own file", elQueGraba, elQueGraba, 0644) &&
                            haz(base / "theirs", kOtro, kOtroGrupo, 0777) &&
                            crea(base / "theirs/t.kvd", "their file", kOtro, kOtroGrupo, 0666) &&
                            haz(base / "shared", 0, 0, 01777) && haz(base / l.carpeta, kOtro, kOtroGrupo, l.modo));
                const fs::path enlace = base / l.carpeta / c.enlace;
                const auto enlaza = [&] { return ::symlink((base / c.destino).c_str(), enlace.c_str()) == 0; };
                if (c.deRoot) {
                    ASSERT_TRUE(enlaza());
                } else {
                    const OtroUsuario otro(enlaza);
                    ASSERT_TRUE(otro.Cambia());
                }
                const Hijo hijo = GrabaEnHijo(base / l.carpeta / c.ruta, "new",
                                              [&] { return root || SinPrivilegiosEnElGrupo(); });
                EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
                EXPECT_EQ(hijo.grabado, c.escrito != nullptr) << hijo.error;
                EXPECT_EQ(hijo.error, c.escrito != nullptr ? "" : "it is another user's link to something that is not theirs");
                EXPECT_EQ(ConContenidoOTemporales(base, "new"),
                          c.escrito != nullptr ? std::vector<std::string>{c.escrito} : std::vector<std::string>{})
                    << Arbol(base);
                if (c.escrito == nullptr || std::string(c.escrito) != "mine/t.kvd") {
                    EXPECT_EQ(Lee(base / "mine/t.kvd"), "my own file");
                }
                fs::remove_all(base);
            }
        }
    }
}

}  // namespace

// --- The other user's moment inside a save -----------------------------------------------------
// Moments that a race hits only now and then, each made sure: the test program's own renameat,
// renameat2, readlinkat, faccessat, unlinkat and openat (a folder's, by path) run what the test armed, once,
// just before and just after the C library's, where the call names the armed name. Unarmed, they
// only pass the call on. Its fsync and close, armed, send a signal to the process or fail with EIO
// at a given sync, counted from the arming (the close: the one of the descriptor synced then).

namespace {

enum Llamada { kRenombra, kLeeEnlace, kAcceso, kAbreCarpeta, kQuita, kLlamadas };

struct Momento {
    Llamada llamada = kLlamadas;
    std::string nombre;  // the name the call takes (a rename's new name); ending in ".", any it begins
    std::function<bool()> antes, despues;
};

Momento armados[kLlamadas];

// Armed, a change of the file-creation mask gives another thread its turn (`turnoAjeno`) before it
// returns: whatever that thread creates meanwhile gets the mask changed.
std::function<void()> turnoAjeno;

void Arma(Momento momento) { armados[momento.llamada] = std::move(momento); }

struct FalloEnSincronizacion {
    int vez = 0;       // the sync it falls on, from 1
    int senal = 0;     // sent to the process just before that sync
    bool falla = false;        // the sync fails with EIO
    bool fallaCierre = false;  // the close of the descriptor synced fails with EIO, once it is closed
};

std::vector<FalloEnSincronizacion> fallosArmados;
int sincronizaciones = 0;
int cierreQueFalla = -1;

void ArmaFallos(std::vector<FalloEnSincronizacion> fallos) {
    fallosArmados = std::move(fallos);
    sincronizaciones = 0;
    cierreQueFalla = -1;
}

template <class F>
F Real(const char* simbolo) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, simbolo));
}

// Runs the call between the moment armed for it and `nombre` (taken, so that it runs once),
// keeping the call's errno.
template <class Llamar>
auto EnMomento(Llamada llamada, const char* nombre, Llamar llamar) {
    Momento momento;
    const std::string& armado = armados[llamada].nombre;
    const bool nombrado = nombre != nullptr && !armado.empty() &&
                          (armado == nombre || (armado.ends_with('.') && std::string_view(nombre).starts_with(armado)));
    if (nombrado) momento = std::exchange(armados[llamada], {});
    if (momento.antes) (void)momento.antes();
    const auto resultado = llamar();
    const int error = errno;
    if (momento.despues) (void)momento.despues();
    errno = error;
    return resultado;
}

}  // namespace

extern "C" {

int renameat(int desde, const char* viejo, int hacia, const char* nuevo) noexcept {
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    return EnMomento(kRenombra, nuevo, [&] { return real(desde, viejo, hacia, nuevo); });
}

ssize_t readlinkat(int carpeta, const char* __restrict nombre, char* __restrict leido, size_t largo) noexcept {
    static const auto real = Real<ssize_t (*)(int, const char*, char*, size_t)>("readlinkat");
    return EnMomento(kLeeEnlace, nombre, [&] { return real(carpeta, nombre, leido, largo); });
}

int renameat2(int desde, const char* viejo, int hacia, const char* nuevo, unsigned int banderas) noexcept {
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return EnMomento(kRenombra, nuevo, [&] { return real(desde, viejo, hacia, nuevo, banderas); });
}

int unlinkat(int carpeta, const char* nombre, int banderas) noexcept {
    static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
    return EnMomento(kQuita, nombre, [&] { return real(carpeta, nombre, banderas); });
}

int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    const int vez = ++sincronizaciones;
    bool falla = false;
    for (const FalloEnSincronizacion& f : fallosArmados) {
        if (f.vez != vez) continue;
        if (f.senal != 0) ::kill(::getpid(), f.senal);
        if (f.fallaCierre) cierreQueFalla = fd;
        falla = falla || f.falla;
    }
    if (!falla) return real(fd);
    errno = EIO;
    return -1;
}

int close(int fd) {
    static const auto real = Real<int (*)(int)>("close");
    const int hecho = real(fd);
    if (fd < 0 || fd != cierreQueFalla) return hecho;
    cierreQueFalla = -1;
    errno = EIO;
    return -1;
}

mode_t umask(mode_t mascara) noexcept {
    static const auto real = Real<mode_t (*)(mode_t)>("umask");
    const mode_t anterior = real(mascara);
    if (turnoAjeno) turnoAjeno();
    return anterior;
}

int faccessat(int carpeta, const char* nombre, int modo, int banderas) noexcept {
    static const auto real = Real<int (*)(int, const char*, int, int)>("faccessat");
    return EnMomento(kAcceso, nombre, [&] { return real(carpeta, nombre, modo, banderas); });
}

int openat(int carpeta, const char* nombre, int banderas, ...) {
    static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    mode_t modo = 0;
    if ((banderas & O_CREAT) != 0 || (banderas & O_TMPFILE) == O_TMPFILE) {
        va_list argumentos;
        va_start(argumentos, banderas);
        modo = static_cast<mode_t>(va_arg(argumentos, int));
        va_end(argumentos);
    }
    const bool carpetaPorRuta = (banderas & O_PATH) != 0 && (banderas & O_DIRECTORY) != 0;
    return EnMomento(kAbreCarpeta, carpetaPorRuta ? nombre : nullptr,
                     [&] { return real(carpeta, nombre, banderas, modo); });
}

}  // extern "C"

namespace {

TEST_F(SaveFileTest, RaceMomentsAreToldInTheSavesOwnWords) {
    // The other user acts at the one moment of the save that each case names. What they did is told
    // in the save's own words (the system's only for what the user may act on: here a folder whose
    // owner took the saver's write permission away); an earlier file removed between the check's
    // two looks leaves a free name, saved as a new file; a temporary file that cannot be removed is
    // named; and nothing of the saver's is written. The saver is an ordinary user of the other
    // user's group, or root where the case says so.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    const fs::path base = carpeta / "m";
    const fs::path f = base / "shared/f";  // the other user's 0770 folder, in a shared 1777 one
    const fs::path nombre = f / "t.kvd";
    const fs::path propio = base / "mine/t.kvd";
    const auto quita = [](fs::path p) { return [p] { return ::unlink(p.c_str()) == 0; }; };
    const auto mueve = [](fs::path de, fs::path a) { return [de, a] { return ::rename(de.c_str(), a.c_str()) == 0; }; };
    const auto enlaza = [](fs::path destino, fs::path p) {
        return [destino, p] { return ::symlink(destino.c_str(), p.c_str()) == 0; };
    };
    const auto cambiaCarpeta = [&] {
        return ::rename(f.c_str(), (base / "shared/moved").c_str()) == 0 && ::symlink((base / "mine").c_str(), f.c_str()) == 0;
    };
    const auto sinEscritura = [&] { return ::chmod(f.c_str(), 0550) == 0; };
    const fs::path compartido = base / "shared/t.kvd";  // in the shared folder, whose owner is root
    const auto apartaYEnlaza = [&](std::function<bool()> enlaza) {
        return [&compartido, &base, enlaza] {
            return ::rename(compartido.c_str(), (base / "shared/aside").c_str()) == 0 && enlaza();
        };
    };
    const auto temporalAlNombre = [&] {
        return ::link(TemporalEn(base / "shared", "t.kvd").c_str(), compartido.c_str()) == 0;
    };
    enum class Anterior { ninguno, fichero, enlace, enlaceEnElCamino, ficheroCompartido };
    const std::string kSustituido = "the file was replaced while it was being saved";
    const std::string kOcupado = "something else was put at the file's name while it was being saved";
    const std::string kCarpeta = "the folder was moved or replaced while the file was being saved";
    struct Caso {
        std::string nombre;
        Anterior anterior;
        fs::path ruta;
        Momento momento;        // no call: a save in two steps, the other user acting after the check
        bool grabado;
        std::string error;      // "{tmp}" stands for the temporary file's path
        const char* escrito;    // where the recording stands, relative to the test's folder
        bool root = false;      // the saver
    };
    const std::vector<Caso> casos = {
        {"their link at the name removed as it is read", Anterior::enlace, nombre,
         {kLeeEnlace, "t.kvd", quita(nombre), {}}, false, kSustituido, nullptr},
        {"their link at the name replaced by a file as it is read", Anterior::enlace, nombre,
         {kLeeEnlace, "t.kvd", mueve(f / "theirs.kvd", nombre), {}}, false, kSustituido, nullptr},
        {"their link on the way removed as it is read", Anterior::enlaceEnElCamino, f / "d/t.kvd",
         {kLeeEnlace, "d", quita(f / "d"), {}}, false, kCarpeta, nullptr},
        {"the earlier file removed between the check's two looks", Anterior::fichero, nombre,
         {kAcceso, "t.kvd", quita(nombre), {}}, true, "", "shared/f/t.kvd"},
        {"a folder on the way moved as it is opened", Anterior::ninguno, nombre,
         {kAbreCarpeta, "f", mueve(f, base / "shared/moved"), {}}, false, kCarpeta, nullptr},
        {"a folder on the way swapped for a link as it is opened", Anterior::ninguno, nombre,
         {kAbreCarpeta, "f", cambiaCarpeta, {}}, false, kCarpeta, nullptr},
        {"a folder put at the name for the rename, then taken away", Anterior::ninguno, nombre,
         {kRenombra, "t.kvd", [&] { return ::mkdir(nombre.c_str(), 0777) == 0; },
          [&] { return ::rmdir(nombre.c_str()) == 0; }},
         false, kOcupado, nullptr},
        {"their file put at the name in the shared folder for the rename, then taken away", Anterior::ninguno,
         base / "shared/t.kvd",
         {kRenombra, "t.kvd", [&] { return ::close(::creat((base / "shared/t.kvd").c_str(), 0644)) == 0; },
          quita(base / "shared/t.kvd")},
         false, kOcupado, nullptr},
        {"the folder's owner takes the write permission before the rename", Anterior::ninguno, nombre,
         {kRenombra, "t.kvd", sinEscritura, {}}, false,
         "the folder does not let the saved file be put under its name; the temporary file {tmp} could not be removed",
         nullptr},
        {"the folder's owner takes the write permission before the rename, their file", Anterior::fichero, nombre,
         {kRenombra, "t.kvd", sinEscritura, {}}, true,
         "the file was saved, but its temporary file {tmp} could not be removed", "shared/f/t.kvd"},
        {"their folder swapped for a link to the saver's folder just before the rename", Anterior::ninguno, nombre,
         {kRenombra, "t.kvd", cambiaCarpeta, {}}, true,
         "the file was saved in its folder, which was moved or replaced meanwhile", "shared/moved/t.kvd"},
        {"the name made a link to the saver's file just after the check", Anterior::ninguno, nombre,
         {kLlamadas, "", enlaza(propio, nombre), {}}, false, kOcupado, nullptr},
        {"their file's name made a link to the saver's file just after the check", Anterior::fichero, nombre,
         {kLlamadas, "", [&] { return ::rename(nombre.c_str(), (f / "aside").c_str()) == 0 && enlaza(propio, nombre)(); }, {}},
         false, kSustituido, nullptr},
        // A group's member may link the finished temporary file, which has the earlier file's mode.
        {"their file in the shared folder moved aside and the temporary file linked at the name as the "
         "exchange is refused", Anterior::ficheroCompartido, compartido,
         {kRenombra, "t.kvd", [] { return true; }, apartaYEnlaza(temporalAlNombre)}, true, "", "shared/t.kvd"},
        {"their file in the shared folder moved aside and the temporary file linked at the name as the refused "
         "save removes it", Anterior::ficheroCompartido, compartido,
         {kQuita, "t.kvd.", apartaYEnlaza(temporalAlNombre), {}}, true, "", "shared/t.kvd"},
        // Until it stands at the name, the file root saves is root's: the earlier file's owner may
        // not take it away in the shared folder, nor the saved file, once there, before the save's look.
        {"root saves their file in the shared folder, which they move aside and link as the exchange is done",
         Anterior::ficheroCompartido, compartido,
         {kRenombra, "t.kvd", [] { return true; }, apartaYEnlaza(enlaza(propio, compartido))}, true, "", "shared/t.kvd", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto haz = [](const fs::path& p, uid_t dueno, gid_t grupo, mode_t modo) {
            return ::mkdir(p.c_str(), 0700) == 0 && ::chown(p.c_str(), dueno, grupo) == 0 && ::chmod(p.c_str(), modo) == 0;
        };
        const auto crea = [](const fs::path& p, const char* texto, uid_t dueno, gid_t grupo, mode_t modo) {
            { std::ofstream(p, std::ios::binary) << texto; }
            return ::chown(p.c_str(), dueno, grupo) == 0 && ::chmod(p.c_str(), modo) == 0;
        };
        const auto enlazaSuyo = [](const char* destino, const fs::path& p) {
            return ::symlink(destino, p.c_str()) == 0 && ::lchown(p.c_str(), kOtro, kOtroGrupo) == 0;
        };
        ASSERT_TRUE(haz(base, 0, 0, 0755) && haz(base / "mine", kNadie, kNadie, 0755) &&
                    crea(propio, "my own file", kNadie, kNadie, 0644) && haz(base / "shared", 0, kOtroGrupo, 01777) &&
                    haz(f, kOtro, kOtroGrupo, 0770) && crea(f / "theirs.kvd", "their file", kOtro, kOtroGrupo, 0666));
        const bool anterior = c.anterior == Anterior::fichero      ? crea(nombre, "their earlier file", kOtro, kOtroGrupo, 0666)
                              : c.anterior == Anterior::enlace     ? enlazaSuyo("theirs.kvd", nombre)
                              : c.anterior == Anterior::enlaceEnElCamino ? enlazaSuyo(".", f / "d")
                              : c.anterior == Anterior::ficheroCompartido
                                  ? crea(compartido, "their earlier file", kOtro, kOtroGrupo, 0666)
                                  : true;
        ASSERT_TRUE(anterior);
        const OtroUsuario antes(c.momento.antes);
        const OtroUsuario despues(c.momento.despues ? c.momento.despues : [] { return true; });
        const Hijo hijo = EnHijo([&c] { return c.root || SinPrivilegiosEnElGrupo(); }, [&](std::string& error) {
            if (c.momento.llamada == kLlamadas) {
                lumetra::Grabacion grabacion(c.ruta);
                return antes.Cambia() && grabacion.Graba(EscribeUnaVez("new"), &error);
            }
            Momento momento = c.momento;
            momento.antes = [&] { return antes.Cambia(); };
            if (c.momento.despues) momento.despues = [&] { return despues.Cambia(); };
            Arma(std::move(momento));
            return lumetra::GrabaFichero(c.ruta, EscribeUnaVez("new"), &error);
        });
        EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
        EXPECT_EQ(hijo.grabado, c.grabado) << hijo.error;
        std::vector<std::string> hallados = ConContenidoOTemporales(base, "new");
        std::string error = c.error;
        if (const auto tmp = error.find("{tmp}"); tmp != std::string::npos) {
            const auto temporal = std::find_if(hallados.begin(), hallados.end(),
                                               [](const std::string& h) { return h.starts_with("shared/f/t.kvd."); });
            ASSERT_NE(temporal, hallados.end()) << "the temporary file named stays" << Arbol(base);
            error.replace(tmp, 5, fs::canonical(base / *temporal).string());
            hallados.erase(temporal);
        }
        EXPECT_EQ(hijo.error, error);
        EXPECT_EQ(hallados, c.escrito != nullptr ? std::vector<std::string>{c.escrito} : std::vector<std::string>{})
            << Arbol(base);
        EXPECT_EQ(Lee(propio), "my own file");
        EXPECT_EQ(std::distance(fs::directory_iterator(base / "mine"), {}), 1);
        fs::remove_all(base);
    }
}

// A member of a folder's group who watches a file of the group while another member (or root)
// saves it: a child process of a user of its own in that group. Each look takes the name's mode and
// group, and opens the file for reading; it tells what it saw that the earlier file did not show:
// another mode or group, a failed open, no file at the name.
constexpr uid_t kVigia = 4244;

class Vigia {
public:
    Vigia(fs::path nombre, mode_t modo) {
        if (::pipe(orden_) != 0 || ::pipe(informe_) != 0) return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ != 0) {
            ::close(orden_[0]);
            ::close(informe_[1]);
            return;
        }
        ::close(orden_[1]);
        ::close(informe_[0]);
        const gid_t grupo = kOtroGrupo;
        if (::setgroups(1, &grupo) != 0 || ::setgid(kVigia) != 0 || ::setuid(kVigia) != 0) ::_exit(1);
        for (char c = 0; ::read(orden_[0], &c, 1) == 1;) {
            std::string visto;
            if (c == 'l') visto = Mira(nombre, modo);
            // 'w': looks without pause until the next order, and tells the first thing it saw.
            for (pollfd orden{orden_[0], POLLIN, 0}; c == 'w' && ::poll(&orden, 1, 0) == 0;) {
                if (visto.empty()) visto = Mira(nombre, modo);
            }
            const std::size_t largo = visto.size();
            if (::write(informe_[1], &largo, sizeof largo) != sizeof largo ||
                ::write(informe_[1], visto.data(), largo) != static_cast<ssize_t>(largo)) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    ~Vigia() {
        ::close(orden_[1]);
        ::close(informe_[0]);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    Vigia(const Vigia&) = delete;
    Vigia& operator=(const Vigia&) = delete;

    // One look: what it saw that the earlier file did not show, or nothing.
    std::string UnaMirada() const { return Pide('l') ? Respuesta() : "the watcher did not answer"; }
    // Starts looking without pause; Visto() ends it.
    bool Empieza() const { return Pide('w'); }
    std::string Visto() const { return Pide('.') ? Respuesta() : "the watcher did not answer"; }

private:
    static std::string Mira(const fs::path& nombre, mode_t modo) {
        struct stat st {};
        if (::stat(nombre.c_str(), &st) != 0) return "no file at the name";
        const int fd = ::open(nombre.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return std::string("the open failed: ") + std::strerror(errno);
        ::close(fd);
        if (st.st_gid != kOtroGrupo || (st.st_mode & 07777) != modo) {
            std::ostringstream visto;
            visto << "mode " << std::oct << (st.st_mode & 07777) << std::dec << " in group " << st.st_gid;
            return visto.str();
        }
        return {};
    }
    bool Pide(char c) const { return ::write(orden_[1], &c, 1) == 1; }
    // The first look's answer after a 'w' may still be on its way: a whole answer is read.
    std::string Respuesta() const {
        std::size_t largo = 0;
        if (::read(informe_[0], &largo, sizeof largo) != sizeof largo) return "the watcher did not answer";
        std::string visto(largo, '\0');
        for (std::size_t hecho = 0; hecho < largo;) {
            const ssize_t n = ::read(informe_[0], visto.data() + hecho, largo - hecho);
            if (n <= 0) return "the watcher did not answer";
            hecho += static_cast<std::size_t>(n);
        }
        return visto;
    }

    int orden_[2] = {-1, -1};
    int informe_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// A group's file saved in a folder of the group (0775, or 02775 whose new files take the folder's
// group), by a member of the group or by root: the file of another member, at 0664, 0660, 0644 or
// 0640 (a member saves only the first two). Another member of the group looks at the name while the
// save writes, just before and just after the exchange that puts the new file there, and once the
// save is done: every look sees the earlier file's mode and group, and may open the file. Then the
// same with looks without pause, in generated cases from a fixed seed.
struct CasoDeGrupo {
    mode_t carpeta = 0775;
    bool root = false;
    mode_t modo = 0664;
    std::size_t largo = 3;

    std::string Describe() const {
        std::ostringstream s;
        s << (root ? "root" : "a member") << " saves in a " << std::oct << carpeta << " folder a " << modo << std::dec
          << " file, " << largo << " bytes";
        return s.str();
    }
};

// Prepares the case's folder and earlier file, and runs `graba` as the saver: what went wrong.
std::string GuardaEnGrupo(const fs::path& base, const CasoDeGrupo& c, const std::function<bool(std::string&)>& graba) {
    const fs::path f = base / "group";
    const fs::path nombre = f / "t.kvd";
    fs::remove_all(base);
    if (::mkdir(base.c_str(), 0755) != 0 || ::mkdir(f.c_str(), 0700) != 0 ||
        ::chown(f.c_str(), kOtro, kOtroGrupo) != 0 || ::chmod(f.c_str(), c.carpeta) != 0) {
        return "could not set up the folder";
    }
    { std::ofstream(nombre, std::ios::binary) << "their earlier file"; }
    if (::chown(nombre.c_str(), kOtro, kOtroGrupo) != 0 || ::chmod(nombre.c_str(), c.modo) != 0) {
        return "could not set up the file";
    }
    const Hijo hijo = EnHijo([&] { return c.root || SinPrivilegiosEnElGrupo(); }, graba);
    if (!hijo.terminado) return "the save did not finish: signal " + std::to_string(hijo.senal);
    if (!hijo.grabado) return hijo.error;
    struct stat st {};
    if (::stat(nombre.c_str(), &st) != 0 || Lee(nombre) != std::string(c.largo, 'n')) {
        return "the new file is not at the name";
    }
    if (st.st_gid != kOtroGrupo || (st.st_mode & 07777) != c.modo || st.st_uid != (c.root ? kOtro : kNadie)) {
        std::ostringstream visto;
        visto << "saved as " << st.st_uid << ":" << st.st_gid << " " << std::oct << (st.st_mode & 07777);
        return visto.str();
    }
    if (std::distance(fs::directory_iterator(f), {}) != 1) return "a temporary file is left" + Arbol(base);
    return {};
}

constexpr mode_t kModosDeGrupo[] = {0664, 0660, 0644, 0640};

TEST_F(SaveFileTest, GroupMemberWatchingASaveSeesTheEarlierModeAndGroupAtEveryLook) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as three users";
    const fs::path base = carpeta / "g";
    const fs::path nombre = base / "group/t.kvd";
    std::vector<CasoDeGrupo> casos;
    for (const mode_t enCarpeta : {0775u, 02775u}) {
        for (const bool root : {false, true}) {
            for (const mode_t modo : kModosDeGrupo) {
                // A member may save only a file the group may write.
                if (root || (modo & S_IWGRP) != 0) casos.push_back({enCarpeta, root, modo, 3});
            }
        }
    }
    for (const CasoDeGrupo& c : casos) {
        SCOPED_TRACE(c.Describe());
        const Vigia vigia(nombre, c.modo);
        const std::string fallo = GuardaEnGrupo(base, c, [&](std::string& error) {
            std::string vistos;
            const auto mira = [&](const char* cuando) {
                const std::string visto = vigia.UnaMirada();
                if (!visto.empty()) vistos += std::string(cuando) + ": " + visto + "; ";
                return true;
            };
            Arma({kRenombra, "t.kvd", [&] { return mira("just before the exchange"); },
                  [&] { return mira("just after the exchange"); }});
            const bool ok = lumetra::GrabaFichero(nombre, [&](std::FILE* f) {
                return mira("while the save writes") && std::fputs("nnn", f) >= 0;
            }, &error);
            mira("once saved");
            if (!vistos.empty()) error = vistos;
            return ok && vistos.empty() && error.empty();
        });
        EXPECT_EQ(fallo, "");
    }
    // Generated: the watcher looks without pause through the whole save.
    std::mt19937 azar(86);
    int fallos = 0;
    for (int i = 0, n = lumetra::test::RandomCases(60); i < n && fallos < 5; ++i) {
        CasoDeGrupo c{azar() % 2 == 0 ? 0775u : 02775u, azar() % 2 == 0, kModosDeGrupo[azar() % 4], azar() % 300000};
        if (!c.root) c.modo |= S_IWGRP;
        const Vigia vigia(nombre, c.modo);
        const std::string fallo = GuardaEnGrupo(base, c, [&](std::string& error) {
            if (!vigia.Empieza()) return false;
            const bool ok = lumetra::GrabaFichero(nombre, EscribeAPedazos(std::string(c.largo, 'n')), &error);
            if (const std::string visto = vigia.Visto(); !visto.empty()) error = "a look saw " + visto;
            return ok && error.empty();
        });
        if (!fallo.empty()) {
            ++fallos;
            ADD_FAILURE() << "case " << i << " (" << c.Describe() << "): " << fallo;
        }
    }
}

// A user outside the earlier file's group saves it (everyone may write it): the file becomes theirs,
// in their own group, since they can give neither owner nor group. That group is granted no more
// than both the earlier group and everyone else were (its members were the one or the other), and
// a set-ID bit goes with the owner or group it stood for.
TEST_F(SaveFileTest, FileWhoseGroupCannotBeGivenGrantsThatGroupNoMoreThanTheEarlierFileDid) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    const struct {
        mode_t anterior, guardado;
    } casos[] = {{0666, 0666}, {0672, 0622}, {0676, 0666}, {02666, 0666}, {04666, 0666}};
    ::chmod(carpeta.c_str(), 0777);
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "mode " << std::oct << c.anterior);
        const fs::path fichero = carpeta / "theirs.kvd";
        { std::ofstream(fichero, std::ios::binary) << "their earlier file"; }
        ASSERT_TRUE(::chown(fichero.c_str(), kOtro, kOtroGrupo) == 0 && ::chmod(fichero.c_str(), c.anterior) == 0);
        const Hijo hijo = GrabaEnHijo(fichero, "new", SinPrivilegios);
        EXPECT_TRUE(hijo.grabado) << hijo.error;
        struct stat st {};
        ASSERT_EQ(::stat(fichero.c_str(), &st), 0);
        EXPECT_EQ(Lee(fichero), "new");
        EXPECT_EQ(st.st_uid, kNadie);
        EXPECT_EQ(st.st_gid, kNadie);
        EXPECT_EQ(st.st_mode & 07777, c.guardado) << std::oct << (st.st_mode & 07777);
        fs::remove(fichero);
    }
}

// A second thread of the program creates files while saves of new files run (the printout's thread
// saves beside the window's): every file it creates gets the mode the umask gives, 0644 under 022,
// never a mask a save set for a moment. Where a save changes the mask, the thread gets its turn
// right then.
TEST_F(SaveFileTest, AnotherThreadCreatingFilesDuringASaveKeepsTheUmasksMode) {
    const fs::path ajenos = carpeta / "other";
    fs::create_directory(ajenos);
    const Hijo hijo = EnHijo([] { ::umask(022); return true; }, [&](std::string& error) {
        std::mutex cerrojo;
        std::condition_variable cambio;
        int pedidos = 0, creados = 0;
        bool fin = false;
        std::vector<std::string> modos;
        std::thread otro([&] {
            for (int i = 0;; ++i) {
                {
                    std::unique_lock<std::mutex> espera(cerrojo);
                    // Between two turns asked for, it creates files at its own pace.
                    cambio.wait_for(espera, std::chrono::microseconds(50), [&] { return fin || pedidos > creados; });
                    if (fin) return;
                }
                const fs::path p = ajenos / std::to_string(i);
                const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                struct stat st {};
                if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 07777) != 0644) {
                    std::ostringstream visto;
                    visto << std::oct << (st.st_mode & 07777);
                    std::lock_guard<std::mutex> guarda(cerrojo);
                    modos.push_back(visto.str());
                }
                if (fd >= 0) ::close(fd);
                std::lock_guard<std::mutex> guarda(cerrojo);
                creados = std::max(creados, pedidos);
                cambio.notify_all();
            }
        });
        turnoAjeno = [&] {
            std::unique_lock<std::mutex> espera(cerrojo);
            const int turno = ++pedidos;
            cambio.notify_all();
            cambio.wait(espera, [&] { return creados >= turno; });
        };
        bool ok = true;
        for (int i = 0; i < 200 && ok; ++i) {
            ok = lumetra::GrabaFichero(carpeta / ("new" + std::to_string(i) + ".kvd"), EscribeUnaVez("new"), &error);
        }
        turnoAjeno = nullptr;
        {
            std::lock_guard<std::mutex> guarda(cerrojo);
            fin = true;
            cambio.notify_all();
        }
        otro.join();
        struct stat st {};
        if (ok && (::stat((carpeta / "new0.kvd").c_str(), &st) != 0 || (st.st_mode & 07777) != 0644)) {
            error = "a new file saved does not have the umask's mode";
            return false;
        }
        if (!modos.empty()) {
            error = std::to_string(modos.size()) + " files of the other thread got mode " + modos.front();
            return false;
        }
        return ok;
    });
    EXPECT_TRUE(hijo.grabado) << hijo.error;
}

// The signals a fault raises, and every other signal whose default action ends a program, as the
// program derives them from the system: from outside, at any moment.
constexpr int kSenalesDeFallo[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
const std::vector<int> kSenalesAsincronas = [] {
    std::vector<int> senales = lumetra::SenalesQueTerminan();
    std::erase_if(senales, [](int s) { return std::find(std::begin(kSenalesDeFallo), std::end(kSenalesDeFallo), s) !=
                                              std::end(kSenalesDeFallo); });
    return senales;
}();

// Sends the signal to the calling process from another one, and returns once it was delivered: the
// handler has run when the wait for the sender returns.
bool RecibeDeOtroProceso(int senal) {
    const pid_t yo = ::getpid();
    const pid_t emisor = ::fork();
    if (emisor == 0) ::_exit(::kill(yo, senal) == 0 ? 0 : 1);
    int estado = 0;
    return emisor > 0 && ::waitpid(emisor, &estado, 0) == emisor && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

// Where a save writes in place: a file of the saver's in a folder they may not write, or another
// user's file in a shared folder with the sticky bit, which the finished temporary file is copied
// over (the in-place write's syncs come after the temporary file's).
enum class EnSuSitio { carpetaCerrada, pegajosa };

struct SitioDePrueba {
    fs::path fichero;
    int primeraSincronizacion;  // the in-place write's first sync
};

SitioDePrueba PreparaEnSuSitio(SaveFileTest& t, EnSuSitio sitio, const std::string& anterior) {
    if (sitio == EnSuSitio::carpetaCerrada) return {t.FicheroEnCarpetaCerrada(anterior), 1};
    const fs::path compartida = t.carpeta / "shared";
    fs::create_directory(compartida);
    ::chmod(compartida.c_str(), 01777);
    const fs::path fichero = compartida / "theirs.kvd";
    { std::ofstream(fichero, std::ios::binary) << anterior; }
    if (::chown(fichero.c_str(), kOtro, kOtroGrupo) != 0 || ::chmod(fichero.c_str(), 0666) != 0) ADD_FAILURE() << "chown";
    return {fichero, 2};
}

const char* Nombre(EnSuSitio sitio) {
    return sitio == EnSuSitio::carpetaCerrada ? "in a folder the saver may not write" : "copied over in a sticky folder";
}

// A save in place, and a signal that would end the program: sent by another process in the middle
// of the write, or at the write's sync, or while the earlier contents are put back after a failed
// sync. The program ends by that signal, but only once the file holds the new contents whole, or
// the earlier ones again; no temporary file is left.
TEST_F(SaveFileTest, InPlaceSaveCutBySignalEndsOnlyOnceTheFileIsWhole) {
    enum class Momento { escritura, sincronizacion, restauracion };
    struct Caso {
        EnSuSitio sitio;
        Momento momento;
        int senal;
    };
    std::vector<Caso> casos;
    for (const int senal : kSenalesAsincronas) casos.push_back({EnSuSitio::carpetaCerrada, Momento::escritura, senal});
    for (const int senal : kSenalesDeFallo) casos.push_back({EnSuSitio::carpetaCerrada, Momento::escritura, senal});
    for (const EnSuSitio sitio : {EnSuSitio::carpetaCerrada, EnSuSitio::pegajosa}) {
        if (sitio == EnSuSitio::pegajosa && ::geteuid() != 0) continue;  // another user's file needs root
        for (const Momento momento : {Momento::sincronizacion, Momento::restauracion}) {
            for (const int senal : kSenalesAsincronas) casos.push_back({sitio, momento, senal});
        }
    }
    const std::string anterior(300000, 'o');
    const std::string nuevo(400000, 'n');
    // A child that the signal ended at once closed the pipe the test writes to.
    const auto tuberia = std::signal(SIGPIPE, SIG_IGN);
    for (const Caso& c : casos) {
        static constexpr const char* kMomentos[] = {"in the middle of the write", "at the sync",
                                                    "while the earlier contents are put back"};
        SCOPED_TRACE(std::string(Nombre(c.sitio)) + ", " + kMomentos[static_cast<int>(c.momento)] + ", " +
                     ::strsignal(c.senal));
        const SitioDePrueba sitio = PreparaEnSuSitio(*this, c.sitio, anterior);
        int mitad[2], sigue[2];
        ASSERT_EQ(::pipe(mitad), 0);
        ASSERT_EQ(::pipe(sigue), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit sinCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &sinCore);
            if (!SinPrivilegios()) ::_exit(2);
            std::signal(SIGPIPE, SIG_DFL);  // as the program starts
            lumetra::BorraAnotadosAlTerminar();
            const int primera = sitio.primeraSincronizacion;
            if (c.momento == Momento::sincronizacion) ArmaFallos({{primera, c.senal}});
            if (c.momento == Momento::restauracion) ArmaFallos({{primera, 0, true}, {primera + 1, c.senal}});
            std::string error;
            lumetra::GrabaFichero(sitio.fichero, [&](std::FILE* f) {
                const std::size_t medio = nuevo.size() / 2;
                char uno = 0;
                if (std::fwrite(nuevo.data(), 1, medio, f) != medio) return false;
                // In the middle, the other process sends its signal.
                if (c.momento == Momento::escritura && (::write(mitad[1], "m", 1) != 1 || ::read(sigue[0], &uno, 1) != 1)) {
                    return false;
                }
                return std::fwrite(nuevo.data() + medio, 1, nuevo.size() - medio, f) == nuevo.size() - medio;
            }, &error);
            ::_exit(7);  // the signal did not end it
        }
        ::close(mitad[1]);
        ::close(sigue[0]);
        char m = 0;
        if (c.momento == Momento::escritura && ::read(mitad[0], &m, 1) == 1) {
            EXPECT_EQ(::kill(pid, c.senal), 0);
            EXPECT_EQ(::write(sigue[1], "s", 1), 1);
        }
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        ::close(mitad[0]);
        ::close(sigue[1]);
        EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == c.senal)
            << "ended by " << (WIFSIGNALED(estado) ? WTERMSIG(estado) : 0) << ", exit " << (WIFEXITED(estado) ? WEXITSTATUS(estado) : -1);
        const std::string ahora = Lee(sitio.fichero);
        const std::string& esperado = c.momento == Momento::restauracion ? anterior : nuevo;
        EXPECT_TRUE(ahora == esperado) << ahora.size() << " bytes, " << std::count(ahora.begin(), ahora.end(), 'n')
                                       << " of them new";
        EXPECT_EQ(std::distance(fs::directory_iterator(sitio.fichero.parent_path()), {}), 1) << "no temporary file is left";
        ::chmod(carpeta.c_str(), 0755);
        fs::remove_all(sitio.fichero.parent_path() == carpeta ? sitio.fichero : sitio.fichero.parent_path());
    }
    std::signal(SIGPIPE, tuberia);
}

// A signal that comes as the finished file is renamed under the name waits: the program ends by it
// only once the new file stands there with its final owner, group and mode (an earlier file's, or
// for a new file the umask's), never as the temporary file the saver's alone. Every signal that
// ends the program, each with the next kind of file.
TEST_F(SaveFileTest, SignalAtTheRenameEndsTheProgramOnlyOnceTheFileHasItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    struct Caso {
        const char* nombre;
        bool anterior;  // an earlier file stands at the name
        bool comoRoot;  // root saves (another user's file); else "nobody" of the other user's group
        uid_t dueno;    // the file's owner, group and mode once saved
        gid_t grupo;
        mode_t modo;
    };
    const Caso tipos[] = {
        {"the saver's file of a shared group, 0664", true, false, kNadie, kOtroGrupo, 0664},
        {"a new file, umask 022", false, false, kNadie, kNadie, 0644},
        {"another user's file that root saves, 0640", true, true, kOtro, kOtroGrupo, 0640},
    };
    std::vector<int> senales = kSenalesAsincronas;
    senales.insert(senales.end(), std::begin(kSenalesDeFallo), std::end(kSenalesDeFallo));
    const fs::path dentro = carpeta / "in";
    const fs::path nombre = dentro / "t.kvd";
    for (std::size_t i = 0; i < senales.size(); ++i) {
        const int senal = senales[i];
        const Caso& c = tipos[i % std::size(tipos)];
        SCOPED_TRACE(std::string(c.nombre) + ", " + ::strsignal(senal));
        ASSERT_TRUE(::mkdir(dentro.c_str(), 0755) == 0 && ::chown(dentro.c_str(), kNadie, kNadie) == 0);
        if (c.anterior) {
            { std::ofstream(nombre, std::ios::binary) << "earlier"; }
            ASSERT_TRUE(::chown(nombre.c_str(), c.dueno, c.grupo) == 0 && ::chmod(nombre.c_str(), c.modo) == 0);
        }
        const Hijo hijo = GrabaEnHijo(nombre, "new", [&] {
            const rlimit sinCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &sinCore);
            ::umask(022);
            if (!c.comoRoot && !SinPrivilegiosEnElGrupo()) return false;
            lumetra::BorraAnotadosAlTerminar();
            Arma({kRenombra, "t.kvd", [senal] { return RecibeDeOtroProceso(senal); }, {}});
            return true;
        });
        EXPECT_EQ(hijo.senal, senal) << "the child ended by itself: " << hijo.error;
        struct stat st {};
        ASSERT_EQ(::stat(nombre.c_str(), &st), 0);
        EXPECT_EQ(Lee(nombre), "new");
        EXPECT_EQ(st.st_uid, c.dueno);
        EXPECT_EQ(st.st_gid, c.grupo);
        EXPECT_EQ(st.st_mode & 07777, c.modo) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(std::distance(fs::directory_iterator(dentro), {}), 1) << "no temporary file is left";
        fs::remove_all(dentro);
    }
}

// A save in place whose sync, or whose close after the sync, reports EIO: the save fails with the
// system's words, and the earlier contents are put back.
TEST_F(SaveFileTest, InPlaceSaveThatTheDiskFailsPutsTheEarlierContentsBack) {
    const std::string anterior = "the earlier file";
    for (const EnSuSitio sitio : {EnSuSitio::carpetaCerrada, EnSuSitio::pegajosa}) {
        if (sitio == EnSuSitio::pegajosa && ::geteuid() != 0) continue;
        for (const bool enCierre : {false, true}) {
            SCOPED_TRACE(std::string(Nombre(sitio)) + (enCierre ? ", EIO at the close" : ", EIO at the sync"));
            const SitioDePrueba s = PreparaEnSuSitio(*this, sitio, anterior);
            const Hijo hijo = GrabaEnHijo(s.fichero, std::string(100000, 'n'), [&] {
                ArmaFallos({{s.primeraSincronizacion, 0, !enCierre, enCierre}});
                return SinPrivilegios();
            });
            EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
            EXPECT_FALSE(hijo.grabado);
            EXPECT_EQ(hijo.error, enCierre ? "close failed: Input/output error" : "write failed: Input/output error");
            EXPECT_TRUE(Lee(s.fichero) == anterior) << "the earlier contents are put back";
            EXPECT_EQ(std::distance(fs::directory_iterator(s.fichero.parent_path()), {}), 1) << "no temporary file is left";
            ::chmod(carpeta.c_str(), 0755);
            fs::remove_all(s.fichero.parent_path() == carpeta ? s.fichero : s.fichero.parent_path());
        }
    }
}

// In a folder the other user may write, they rename the save's temporary file away and put a file
// of theirs at its name: while the save writes, or just before its rename. The save never puts
// their file under the name: it fails in its own words, the earlier file stays at the name (or the
// name stays free), and the save's data lies where the other user moved it.
TEST_F(SaveFileTest, TemporaryFileReplacedBeforeTheRenameIsNeverPutUnderTheName) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    const fs::path base = carpeta / "t";
    const fs::path f = base / "f";  // the other user's 0770 folder, the saver in its group
    const fs::path nombre = f / "t.kvd";
    const auto cambiaTemporal = [&] {
        for (const auto& e : fs::directory_iterator(f)) {
            const std::string n = e.path().filename().string();
            if (!n.starts_with("t.kvd.") || n.size() != 12) continue;
            if (::rename(e.path().c_str(), (f / "taken").c_str()) != 0) return false;
            std::ofstream(e.path(), std::ios::binary) << "their file";
            return true;
        }
        return false;
    };
    for (const bool anterior : {true, false}) {
        for (const bool alRenombrar : {false, true}) {
            SCOPED_TRACE(std::string(anterior ? "their earlier file" : "a new file") +
                         (alRenombrar ? ", just before the rename" : ", while the save writes"));
            ASSERT_TRUE(::mkdir(base.c_str(), 0755) == 0 && ::mkdir(f.c_str(), 0700) == 0 &&
                        ::chown(f.c_str(), kOtro, kOtroGrupo) == 0 && ::chmod(f.c_str(), 0770) == 0);
            if (anterior) {
                { std::ofstream(nombre, std::ios::binary) << "their earlier file"; }
                ASSERT_TRUE(::chown(nombre.c_str(), kOtro, kOtroGrupo) == 0 && ::chmod(nombre.c_str(), 0666) == 0);
            }
            struct stat antes {};
            ::stat(nombre.c_str(), &antes);
            const OtroUsuario otro(cambiaTemporal);
            const Hijo hijo = EnHijo(SinPrivilegiosEnElGrupo, [&](std::string& error) {
                if (alRenombrar) Arma({kRenombra, "t.kvd", [&] { return otro.Cambia(); }, {}});
                return lumetra::GrabaFichero(nombre, [&](std::FILE* f) {
                    return std::fputs("new", f) >= 0 && (alRenombrar || otro.Cambia());
                }, &error);
            });
            EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
            EXPECT_FALSE(hijo.grabado);
            EXPECT_EQ(hijo.error, "the temporary file was replaced while the file was being saved");
            struct stat despues {};
            EXPECT_EQ(::stat(nombre.c_str(), &despues) == 0, anterior);
            if (anterior) {
                EXPECT_EQ(Lee(nombre), "their earlier file");
                EXPECT_EQ(despues.st_ino, antes.st_ino) << "the earlier file stays at the name";
            }
            EXPECT_EQ(Lee(f / "taken"), "new");
            fs::remove_all(base);
        }
    }
}

// The other user acts just before or just after the exchange that puts the saved file under the
// name of their earlier file, with the names it touches: the name, whose file they may move aside,
// and the temporary name, which holds the earlier file once the exchange is done. They may make
// both names one file (a link of the one at the other): the system then answers an exchange between
// them as done, doing nothing. Whatever they do, nothing of the saver's or the earlier file stays
// at a temporary name, nor what the exchange took from the name; once saved, no temporary name is
// left at all; a file of theirs put at the temporary name never goes under the name; and the save
// tells what stands at the name. Where the name and the temporary name both hold the earlier file
// once the exchange is done, the other user took the saved file away either just after the exchange
// or just before it (the exchange was then one between two names of one file): the names left are
// the same, the earlier file stands at the name, and the save tells where in the folder the file it
// saved stands now (as it does wherever the saved file was moved to another name). The names are
// the same where, just before the exchange, they put a file or a link of theirs at the name (which
// the exchange takes to the temporary name), and where, just after it, they take the earlier file
// from the temporary name and put a file of theirs there: what the temporary name holds goes, as a
// rename would have taken it from the name. Then generated doings, from a fixed seed, while the
// save writes too.
enum class Hecho {
    aparte, tomaTemporal, temporalAlNombre, nombreAlTemporal, suyoAlNombre, suyoAlTemporal, quita, enlaceAlNombre,
    temporalSobreNombre
};

TEST_F(SaveFileTest, DoingsAroundTheExchangeLeaveNothingOfTheSaverAtATemporaryName) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    const fs::path base = carpeta / "x";
    const fs::path f = base / "f";  // the other user's 0770 folder, the saver in its group
    const fs::path nombre = f / "t.kvd";
    const auto temporal = [f] { return TemporalEn(f, "t.kvd"); };
    const auto suyoEn = [](fs::path p, const std::string& texto) {
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        const auto largo = static_cast<ssize_t>(texto.size());
        return fd >= 0 && ::write(fd, texto.data(), texto.size()) == largo && ::close(fd) == 0;
    };
    // One doing of the other user's, `t` the temporary name: best effort, where the names it needs
    // stand (or are free).
    const auto haz = [&](Hecho h, const fs::path& t) {
        switch (h) {
            case Hecho::aparte: return ::rename(nombre.c_str(), (f / "aside").c_str()) == 0;
            case Hecho::tomaTemporal: return ::rename(t.c_str(), (f / "taken").c_str()) == 0;
            case Hecho::temporalAlNombre: return ::link(t.c_str(), nombre.c_str()) == 0;
            case Hecho::nombreAlTemporal: return ::link(nombre.c_str(), t.c_str()) == 0;
            case Hecho::suyoAlNombre: return suyoEn(nombre, "their file at the name");
            case Hecho::suyoAlTemporal: return suyoEn(t, "their own file");
            case Hecho::quita: return ::unlink(nombre.c_str()) == 0;
            case Hecho::enlaceAlNombre: return ::symlink("aside", nombre.c_str()) == 0;
            case Hecho::temporalSobreNombre: {  // the save's file, not one of their own put there
                struct stat st {};
                return ::lstat(t.c_str(), &st) == 0 && st.st_uid != ::geteuid() && ::rename(t.c_str(), nombre.c_str()) == 0;
            }
        }
        return false;
    };
    const auto hazTodo = [&](std::vector<Hecho> hechos) {
        return [&haz, &temporal, hechos] {
            const fs::path t = temporal();
            bool ok = !t.empty();
            for (const Hecho h : hechos) ok = haz(h, t) && ok;
            return ok;
        };
    };
    const std::string kTemporalSustituido = "the temporary file was replaced while the file was being saved";
    const std::string kOtroEnSuSitio = "the file was saved, then another file was put in its place";
    const std::string kMovido = "the file was saved, then it was moved to ";  // "{dir}": the folder
    struct Caso {
        std::string nombre;
        std::vector<Hecho> antes, despues;  // around the exchange
        bool grabado;
        std::string error;
        std::vector<std::string> queda;  // the folder's names and contents; "{tmp}" for a temporary name
        std::vector<Hecho> escribiendo = {};  // while the save writes
    };
    const std::vector<Caso> casos = {
        {"while the save writes: the temporary file taken, the earlier file linked at its name", {}, {}, false,
         kTemporalSustituido, {"t.kvd: their earlier file", "taken: new"},
         {Hecho::tomaTemporal, Hecho::nombreAlTemporal}},
        {"after: the saved file moved aside, the earlier file linked at the name from the temporary name", {},
         {Hecho::aparte, Hecho::temporalAlNombre}, true, kMovido + "{dir}/aside",
         {"aside: new", "t.kvd: their earlier file"}},
        {"before: the temporary file taken, the earlier file linked at its name",
         {Hecho::tomaTemporal, Hecho::nombreAlTemporal}, {}, true, kMovido + "{dir}/taken",
         {"t.kvd: their earlier file", "taken: new"}},
        {"before: the earlier file moved aside, the temporary file linked at the name",
         {Hecho::aparte, Hecho::temporalAlNombre}, {}, true, "", {"aside: their earlier file", "t.kvd: new"}},
        {"after: the earlier file taken from the temporary name, the saved file linked there", {},
         {Hecho::tomaTemporal, Hecho::nombreAlTemporal}, true, "", {"t.kvd: new", "taken: their earlier file"}},
        {"after: the earlier file taken from the temporary name, a file of theirs put there", {},
         {Hecho::tomaTemporal, Hecho::suyoAlTemporal}, true, "", {"t.kvd: new", "taken: their earlier file"}},
        {"before: the earlier file moved aside, a file of theirs put at the name", {Hecho::aparte, Hecho::suyoAlNombre},
         {}, true, "", {"aside: their earlier file", "t.kvd: new"}},
        {"while the save writes: the temporary file renamed onto the name", {}, {}, true, "", {"t.kvd: new"},
         {Hecho::temporalSobreNombre}},
        {"before: the temporary file renamed onto the name", {Hecho::temporalSobreNombre}, {}, true, "", {"t.kvd: new"}},
        {"before: the earlier file moved aside, a link of theirs put at the name",
         {Hecho::aparte, Hecho::enlaceAlNombre}, {}, true, "", {"aside: their earlier file", "t.kvd: new"}},
        {"after: the saved file moved aside, a file of theirs put at the name", {},
         {Hecho::aparte, Hecho::suyoAlNombre}, false, kTemporalSustituido,
         {"aside: new", "t.kvd: their earlier file", "{tmp}: their file at the name"}},
        {"after: the saved file moved aside", {}, {Hecho::aparte}, true, kMovido + "{dir}/aside", {"aside: new"}},
        {"after: the saved file removed", {}, {Hecho::quita}, true,
         "the file was saved, then it was removed or renamed", {}},
    };
    // Runs the doings around the exchange: the save's answer.
    const auto corre = [&](const std::vector<Hecho>& antes, const std::vector<Hecho>& despues,
                           const std::vector<Hecho>& escribiendo = {}) {
        fs::remove_all(base);
        if (::mkdir(base.c_str(), 0755) != 0 || ::mkdir(f.c_str(), 0700) != 0 ||
            ::chown(f.c_str(), kOtro, kOtroGrupo) != 0 || ::chmod(f.c_str(), 0770) != 0) {
            return Hijo{};
        }
        { std::ofstream(nombre, std::ios::binary) << "their earlier file"; }
        if (::chown(nombre.c_str(), kOtro, kOtroGrupo) != 0 || ::chmod(nombre.c_str(), 0666) != 0) return Hijo{};
        const OtroUsuario otroEscribiendo(hazTodo(escribiendo));
        const OtroUsuario otroAntes(hazTodo(antes));
        const OtroUsuario otroDespues(hazTodo(despues));
        return EnHijo(SinPrivilegiosEnElGrupo, [&](std::string& error) {
            Momento momento{kRenombra, "t.kvd", {}, {}};
            if (!antes.empty()) momento.antes = [&] { return otroAntes.Cambia(); };
            if (!despues.empty()) momento.despues = [&] { return otroDespues.Cambia(); };
            Arma(std::move(momento));
            return lumetra::GrabaFichero(nombre, [&](std::FILE* f) {
                if (!escribiendo.empty()) (void)otroEscribiendo.Cambia();  // best effort, as the others
                return std::fputs("new", f) >= 0;
            }, &error);
        });
    };
    const auto queda = [&] {
        std::vector<std::string> nombres;
        for (const auto& e : fs::directory_iterator(f)) {
            const std::string n = e.path().filename().string();
            const std::string lleva = e.is_symlink() ? " -> " + fs::read_symlink(e.path()).string() : "";
            nombres.push_back((EsTemporal(n) ? "{tmp}" : n) + lleva + ": " + Lee(e.path()));
        }
        std::sort(nombres.begin(), nombres.end());
        return nombres;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const Hijo hijo = corre(c.antes, c.despues, c.escribiendo);
        EXPECT_TRUE(hijo.terminado) << "signal " << hijo.senal;
        EXPECT_EQ(hijo.grabado, c.grabado) << hijo.error;
        std::string error = c.error;
        if (const auto dir = error.find("{dir}"); dir != std::string::npos) {
            error.replace(dir, 5, fs::canonical(f).string());
        }
        EXPECT_EQ(hijo.error, error);
        EXPECT_EQ(queda(), c.queda);
    }
    // Generated: one to three doings while the save writes, just before the exchange or just after it.
    const std::set<std::string> kFallos = {kTemporalSustituido, "the file was replaced while it was being saved",
                                           "the temporary file was removed while the file was being saved",
                                           "something else was put at the file's name while it was being saved"};
    const std::set<std::string> kNotas = {kOtroEnSuSitio, "the file was saved, then it was removed or renamed"};
    std::mt19937 azar(186);
    int fallos = 0;
    for (int i = 0, n = lumetra::test::RandomCases(80); i < n && fallos < 5; ++i) {
        std::vector<Hecho> escribiendo, antes, despues;
        for (int k = 0, cuantos = 1 + static_cast<int>(azar() % 3); k < cuantos; ++k) {
            std::vector<Hecho>* momentos[] = {&escribiendo, &antes, &despues};
            momentos[azar() % 3]->push_back(static_cast<Hecho>(azar() % 9));
        }
        const Hijo hijo = corre(antes, despues, escribiendo);
        const std::vector<std::string> nombres = queda();
        // What the name itself holds: a link of theirs to the recording is not the recording there.
        const std::optional<std::string> enElNombre =
            fs::is_symlink(fs::symlink_status(nombre)) ? std::nullopt : LeeSiEsFichero(nombre);
        std::string fallo;
        if (!hijo.terminado) fallo = "the save did not finish";
        for (const std::string& q : nombres) {
            // A failed save puts back what it took: the file or link of theirs that stood at the
            // temporary name (or, put at the name just after the exchange, cannot be told from one).
            const bool suyo = q == "{tmp}: their own file" || q == "{tmp}: their file at the name" || q.starts_with("{tmp} -> ");
            if (q.starts_with("{tmp}") && (hijo.grabado || !suyo)) fallo = "left at a temporary name: " + q;
        }
        if (enElNombre == "their own file") fallo = "their file at the temporary name went under the name";
        if (hijo.grabado && hijo.error.empty() && enElNombre != "new") fallo = "saved, yet the name does not hold it";
        const bool nota = kNotas.contains(hijo.error) || DiceAdondeSeMovio(hijo.error, "new");
        if (hijo.grabado && !hijo.error.empty() && (!nota || enElNombre == "new")) {
            fallo = "saved with a note that does not match the name: " + hijo.error;
        }
        if (!hijo.grabado && (!kFallos.contains(hijo.error) || enElNombre == "new")) {
            fallo = "failed with a reason that does not match the name: " + hijo.error;
        }
        if (!fallo.empty()) {
            ++fallos;
            std::ostringstream hechos;
            for (const Hecho h : escribiendo) hechos << " writing:" << static_cast<int>(h);
            for (const Hecho h : antes) hechos << " before:" << static_cast<int>(h);
            for (const Hecho h : despues) hechos << " after:" << static_cast<int>(h);
            std::string arbol;
            for (const std::string& q : nombres) arbol += "\n  " + q;
            ADD_FAILURE() << "case " << i << " (" << hechos.str() << "): " << fallo << arbol;
        }
    }
    fs::remove_all(base);
}

// A path that cannot lead to a file is told in the save's own words: a folder on the way missing
// (typed so, or named by a link), a file on the way, links that lead round.
TEST_F(SaveFileTest, PathThatCannotLeadToAFileIsToldInTheSavesWords) {
    const std::string kFalta = "a folder on the way to the file does not exist";
    const std::string kFichero = "a name on the way to the file is a file, not a folder";
    const std::string kBucle = "the links on the way to the file lead round in a loop";
    std::ofstream(carpeta / "file.kvd") << "a file";
    fs::create_symlink("missing/t.kvd", carpeta / "into-missing.kvd");
    fs::create_symlink("file.kvd", carpeta / "to-file");
    fs::create_symlink("loop-b", carpeta / "loop-a");
    fs::create_symlink("loop-a", carpeta / "loop-b");
    const struct {
        const char* ruta;
        const std::string& motivo;
    } casos[] = {
        {"missing/t.kvd", kFalta},     {"into-missing.kvd", kFalta}, {"file.kvd/t.kvd", kFichero},
        {"to-file/t.kvd", kFichero},   {"loop-a", kBucle},           {"loop-a/t.kvd", kBucle},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta);
        std::string error;
        EXPECT_FALSE(lumetra::GrabaFichero(carpeta / c.ruta, EscribeUnaVez("new"), &error));
        EXPECT_EQ(error, c.motivo);
    }
    EXPECT_EQ(Ficheros(), 5u) << "nothing is written";
}

}  // namespace
