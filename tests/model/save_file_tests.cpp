// Saving a file: the file-size limit ends a save with its error, a file the user may write in a
// folder they may not write (or in a shared folder that refuses the rename) is saved in place and
// only while it is still the file the save found, a FIFO is refused, names up to the folder's limit
// are saved, a file root saves keeps its owner, another user's link in a shared folder is not
// followed, a folder moved away during the save leaves the saver's files alone, and a FAT driver
// that refuses to cut a file to its own length takes a save. Saves run in a child process: under a
// small file-size limit, as an ordinary user (a process running as root drops to "nobody"), or
// under an alarm that ends a save that would wait for good. Another user's doings run in a child
// process of their own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "SaveFile.h"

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
        std::string error = "the child could not be set up";
        const bool ok = prepara() && graba(error);
        if (!ok && ::write(tubo[1], error.data(), error.size()) < 0) ::_exit(3);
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
protected:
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
    } casos[] = {
        {"temporary file", false, "an older file"},
        {"in place", true, "an older file"},
        // Only the first 16 KiB were overwritten: putting them back stays within the limit.
        {"in place, earlier file beyond the limit", true, std::string(100000, 'o') + "end"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fs::path fichero = carpeta / "week.kvd";
        if (c.carpetaCerrada) {
            fichero = FicheroEnCarpetaCerrada(c.anterior);
        } else {
            std::ofstream(fichero, std::ios::binary) << c.anterior;
        }
        const Hijo hijo = GrabaEnHijo(fichero, nuevo, [&] {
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
    } casos[] = {
        {"another user's link, 1777", 01777, Autor::otroUsuario, "link.kvd", false},
        {"another user's link, 1770", 01770, Autor::otroUsuario, "link.kvd", false},
        {"another user's link behind the saver's own", 01777, Autor::otroUsuario, "own.kvd", false},
        {"another user's link to a folder", 01770, Autor::otroUsuario, "folder/mine.kvd", false},
        {"the saver's own link, 1777", 01777, Autor::elQueGraba, "link.kvd", true},
        {"the saver's own links, 1770", 01770, Autor::elQueGraba, "own.kvd", true},
        {"the folder owner's link to a folder", 01770, Autor::duenoDeLaCarpeta, "folder/mine.kvd", true},
        {"another user's link in a folder without the sticky bit", 0777, Autor::otroUsuario, "link.kvd", true},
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
            EXPECT_EQ(hijo.error, "it is another user's link in a shared folder");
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

}  // namespace
