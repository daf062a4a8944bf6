#include "SaveFile.h"

#include "TerminationCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace lumetra {
namespace {

std::string Sistema() { return std::strerror(errno); }

constexpr char kSustituido[] = "the file was replaced while it was being saved";
constexpr char kCarpetaSustituida[] = "the folder was moved or replaced while the file was being saved";
constexpr char kEnlaceAjeno[] = "it is another user's link in a shared folder";
constexpr char kNombreOcupado[] = "something else was put at the file's name while it was being saved";
constexpr char kFicheroAbierto[] = "it is the system's name for an open file, not a file in a folder";
constexpr char kEnlaceFuera[] = "it is another user's link to something that is not theirs";
constexpr char kTemporalQuitado[] = "the temporary file was removed while the file was being saved";
constexpr char kTemporalSustituido[] = "the temporary file was replaced while the file was being saved";
constexpr char kFaltaCarpeta[] = "a folder on the way to the file does not exist";
constexpr char kNoEsCarpeta[] = "a name on the way to the file is a file, not a folder";
constexpr char kEnlacesEnBucle[] = "the links on the way to the file lead round in a loop";
constexpr char kRenombreNegado[] = "the folder does not let the saved file be put under its name";
// Told with a save that succeeded: what another user did once the recording stood under the name.
// The folder may have moved before the rename as well as after it: the file is in it all the same.
constexpr char kGrabadoCarpeta[] = "the file was saved in its folder, which was moved or replaced meanwhile";
constexpr char kGrabadoQuitado[] = "the file was saved, then it was removed or renamed";
constexpr char kGrabadoFichero[] = "the file was saved, then another file was put in its place";
constexpr char kGrabadoEnlace[] = "the file was saved, then a link was put in its place";
constexpr char kGrabadoCarpetaEnSuSitio[] = "the file was saved, then a folder was put in its place";
constexpr char kGrabadoOtraCosa[] = "the file was saved, then something other than a file was put in its place";
constexpr char kGrabadoMovido[] = "the file was saved, then it was moved to ";  // and where

// An open file or folder, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& otro) noexcept : fd_(std::exchange(otro.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& otro) noexcept {
        if (this != &otro) {
            Cierra();
            fd_ = std::exchange(otro.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { (void)Cierra(); }

    int fd() const { return fd_; }
    bool Abierto() const { return fd_ >= 0; }
    // Closes it now; false, with errno, when the system reports an error (a write it had kept back).
    bool Cierra() { return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

// Which file or folder a stat describes.
struct Identidad {
    dev_t dispositivo = 0;
    ino_t inodo = 0;
    bool operator==(const Identidad&) const = default;
};

Identidad IdentidadDe(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// A folder, open for walking and for working in it, and a name in it.
struct Ubicacion {
    Descriptor carpeta;
    std::string nombre;
};

Descriptor AbreCarpeta(int desde, const char* nombre) {
    return Descriptor(::openat(desde, nombre, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The names of a path, the last first, to be taken from the back. A path that ends in a slash
// names a folder: its last name is ".".
std::vector<std::string> Nombres(const std::string& ruta) {
    std::vector<std::string> nombres;
    if (ruta.ends_with('/')) nombres.push_back(".");
    std::size_t fin = ruta.size();
    while (fin > 0) {
        const std::size_t barra = ruta.rfind('/', fin - 1);
        const std::size_t inicio = barra == std::string::npos ? 0 : barra + 1;
        if (fin > inicio) nombres.push_back(ruta.substr(inicio, fin - inicio));
        if (barra == std::string::npos) break;
        fin = barra;
    }
    return nombres;
}

// Whether a link may be followed, by the rule the system applies when its protection of links is
// on: in a folder with the sticky bit that others may write, only the links of the follower and
// of the folder's owner; anyone else's may have been planted there to lead the follower's writes
// to a file of theirs. The save applies it always, and to folders that a group may write too.
bool SePuedeSeguir(const struct stat& enlace, const struct stat& carpeta) {
    const bool compartida = (carpeta.st_mode & S_ISVTX) != 0 && (carpeta.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !compartida || enlace.st_uid == ::geteuid() || enlace.st_uid == carpeta.st_uid;
}

// Whether a link is another user's: neither the saver's own nor the system's (root's). Such a link
// is followed only to what is that user's (LlevaASuyo), in any folder.
bool EsDeOtro(const struct stat& enlace) { return enlace.st_uid != ::geteuid() && enlace.st_uid != 0; }

// Whether the walk, led by a link of another user's, reached what is that user's: at the end a file
// of theirs, or for a new file a folder of theirs; on the way a folder of theirs. Whoever may put
// a link somewhere may otherwise lead the save to a file of the saver's that they may not write.
bool LlevaASuyo(int carpeta, const std::string& nombre, uid_t dueno) {
    struct stat st {};
    if (::fstatat(carpeta, nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return st.st_uid == dueno;
    return errno == ENOENT && ::fstat(carpeta, &st) == 0 && st.st_uid == dueno;
}

// The walk's names still to take hold marks too, put under the names a link of another user's led
// to: "/" and the user's number (a name never holds "/"). Taking a mark means that link's path was
// walked.
std::string Marca(uid_t dueno) { return "/" + std::to_string(dueno); }
bool EsMarca(const std::string& nombre) { return nombre.starts_with('/'); }
uid_t DuenoDeMarca(const std::string& marca) { return static_cast<uid_t>(std::stoul(marca.substr(1))); }
bool SoloMarcas(const std::vector<std::string>& pendientes) {
    return std::all_of(pendientes.begin(), pendientes.end(), EsMarca);
}

constexpr int kEnlacesComoMucho = 40;  // as many as the system follows in one path

// Why the walk could not go on past a name on the way, in the save's words where it is the path
// itself (a folder missing, moved away meanwhile or named by a link; a file where a folder should
// be; links that lead round): the system's words stay for the rest (permission, say).
std::string MotivoDelCamino(int error) {
    switch (error) {
        case ENOENT: return kFaltaCarpeta;
        case ENOTDIR: return kNoEsCarpeta;
        case ELOOP: return kEnlacesEnBucle;
        default: return std::strerror(error);
    }
}

// Whether the folder belongs to the system's file system of processes, whose links stand for open
// files and folders (a process's descriptors, its working folder) and may read as a path that
// names something else, or nothing ("... (deleted)"): they are followed as the system follows them.
bool EnSistemaDeProcesos(int carpeta) {
    struct statfs sistema {};
    return ::fstatfs(carpeta, &sistema) == 0 && sistema.f_type == PROC_SUPER_MAGIC;
}

// What the link `nombre` in the folder holds; false, with errno, when it cannot be read or holds
// nothing.
bool LeeEnlace(int carpeta, const std::string& nombre, std::string& destino) {
    char leido[PATH_MAX];
    const ssize_t largo = ::readlinkat(carpeta, nombre.c_str(), leido, sizeof leido);
    if (largo < 0) return false;
    if (largo == 0 || largo >= static_cast<ssize_t>(sizeof leido)) {
        errno = largo == 0 ? ENOENT : ENAMETOOLONG;
        return false;
    }
    destino.assign(leido, static_cast<std::size_t>(largo));
    return true;
}

// Walks the path a name at a time, the way the system would, to the folder and name of the file
// that a save of it writes: links are followed on the way and at the end, so that a link stays a
// link and its target gets the data. True when the walk reached that file (or a name free for a
// new one); else false with the reason, `sitio` holding the folder and name where it stopped. A
// folder or link that another user moves or replaces while the walk passes, and a path that
// cannot lead to a file, are told in the save's words; the system's are kept for what the user can
// act on otherwise (a folder they may not enter).
bool Ubica(const std::string& ruta, Ubicacion& sitio, std::string& motivo) {
    sitio = {AbreCarpeta(AT_FDCWD, ruta.starts_with('/') ? "/" : "."), {}};
    std::vector<std::string> pendientes = Nombres(ruta);
    if (ruta.empty()) errno = ENOENT;
    if (!sitio.carpeta.Abierto() || pendientes.empty()) {
        motivo = Sistema();
        return false;
    }
    // At the end: every link of another user's that led here must have led to what is theirs.
    const auto llega = [&] {
        for (const std::string& marca : pendientes) {
            if (!LlevaASuyo(sitio.carpeta.fd(), sitio.nombre, DuenoDeMarca(marca))) {
                motivo = kEnlaceFuera;
                return false;
            }
        }
        return true;
    };
    for (int enlaces = 0; !pendientes.empty();) {
        std::string nombre = std::move(pendientes.back());
        pendientes.pop_back();
        const int carpeta = sitio.carpeta.fd();
        struct stat st {};
        if (EsMarca(nombre)) {
            if (::fstat(carpeta, &st) != 0 || st.st_uid != DuenoDeMarca(nombre)) {
                motivo = kEnlaceFuera;
                return false;
            }
            continue;
        }
        sitio.nombre = std::move(nombre);
        const bool alFinal = SoloMarcas(pendientes);
        if (::fstatat(carpeta, sitio.nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (alFinal && errno == ENOENT) return llega();
            motivo = MotivoDelCamino(errno);
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            struct stat enCarpeta {};
            if (::fstat(carpeta, &enCarpeta) != 0) {
                motivo = Sistema();
                return false;
            }
            if (!SePuedeSeguir(st, enCarpeta)) {
                motivo = kEnlaceAjeno;
                return false;
            }
            if (EsDeOtro(st)) pendientes.push_back(Marca(st.st_uid));
            if (EnSistemaDeProcesos(carpeta)) {
                // A folder is walked on from; an open file has no folder that a save could work in.
                Descriptor destino(::openat(carpeta, sitio.nombre.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!destino.Abierto()) {
                    motivo = errno == ENOTDIR ? kFicheroAbierto : Sistema();
                    return false;
                }
                sitio.carpeta = std::move(destino);
                if (alFinal) pendientes.push_back(".");
                continue;
            }
            std::string siguiente;
            if (++enlaces > kEnlacesComoMucho) errno = ELOOP;
            if (enlaces > kEnlacesComoMucho || !LeeEnlace(carpeta, sitio.nombre, siguiente)) {
                // A link that is no longer one (EINVAL), or no longer there, was swapped meanwhile.
                const bool cambiado = errno == EINVAL || errno == ENOENT;
                motivo = !cambiado ? MotivoDelCamino(errno) : alFinal ? kSustituido : kCarpetaSustituida;
                return false;
            }
            if (siguiente.starts_with('/')) sitio.carpeta = AbreCarpeta(AT_FDCWD, "/");
            const std::vector<std::string> suyos = Nombres(siguiente);
            pendientes.insert(pendientes.end(), suyos.begin(), suyos.end());
            continue;
        }
        if (alFinal) return llega();
        if (!S_ISDIR(st.st_mode)) {
            motivo = kNoEsCarpeta;
            return false;
        }
        Descriptor dentro = AbreCarpeta(carpeta, sitio.nombre.c_str());
        if (!dentro.Abierto()) {
            // The folder seen a moment ago is gone or is something else now: moved or replaced.
            motivo = errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? kCarpetaSustituida : Sistema();
            return false;
        }
        sitio.carpeta = std::move(dentro);
    }
    return true;
}

// The process's file-creation mask, as the system tells it in the process's status. Asking umask()
// would mean setting it for a moment, for every thread: a file another thread creates then would
// get that mask. Where the status does not tell it, the strictest mask stands in: a new file is
// then the saver's alone.
mode_t MascaraDeCreacion() {
    constexpr mode_t kSinSaber = 077;
    const Descriptor estado(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    std::string texto;
    char trozo[1024];
    for (ssize_t n; estado.Abierto() && (n = ::read(estado.fd(), trozo, sizeof trozo)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return kSinSaber;
        texto.append(trozo, static_cast<std::size_t>(n));
    }
    constexpr char kLinea[] = "\nUmask:\t";
    const std::size_t linea = texto.find(kLinea);
    if (linea == std::string::npos) return kSinSaber;
    const char* inicio = texto.c_str() + linea + sizeof kLinea - 1;
    char* fin = nullptr;
    const unsigned long mascara = std::strtoul(inicio, &fin, 8);
    const bool leida = fin != inicio && (*fin == '\n' || *fin == '\0') && mascara <= 0777;
    return leida ? static_cast<mode_t>(mascara) : kSinSaber;
}

struct Destino {
    std::string ruta;       // as the user named it
    Ubicacion sitio;        // the file that gets the data: its folder, open since the check, and its name
    Identidad carpeta;      // which folder that is
    bool existe = false;
    mode_t modo = 0;        // the mode the saved file gets
    uid_t dueno = 0;        // the owner and group of an existing file
    gid_t grupo = 0;
    Identidad fichero;      // which file an existing one is: a save in place writes no other
    Descriptor comprobado;  // holds it, so that its number is not given to another file meanwhile
};

// Whether the name, in the folder the save checked, still holds what the check found there: the
// file it found, or nothing.
bool SigueComoSeComprobo(const Destino& d) {
    struct stat st {};
    if (::fstatat(d.sitio.carpeta.fd(), d.sitio.nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return !d.existe && errno == ENOENT;
    }
    return d.existe && IdentidadDe(st) == d.fichero;
}

// The file to write and its mode: an existing file keeps its own, a new one follows the umask.
// Refuses (nothing, with the reason) what is not a regular file and a file the user may not write:
// one the system would not let them write, or one marked read-only by having no write permission.
// The file is looked at more than once; where it is gone or replaced between two looks (another
// user removed or moved it), the check starts again and takes what stands there then: a free name
// is saved as a new file.
std::optional<Destino> CompruebaDestino(const std::string& ruta, std::string& motivo) {
    constexpr int kVueltas = 8;
    for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
        Destino d;
        d.ruta = ruta;
        struct stat st {};
        motivo.clear();
        if (!Ubica(ruta, d.sitio, motivo) || ::fstat(d.sitio.carpeta.fd(), &st) != 0) {
            if (motivo.empty()) motivo = Sistema();
            return std::nullopt;
        }
        d.carpeta = IdentidadDe(st);
        const int carpeta = d.sitio.carpeta.fd();
        const char* nombre = d.sitio.nombre.c_str();
        if (::fstatat(carpeta, nombre, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                motivo = Sistema();
                return std::nullopt;
            }
            d.modo = 0666 & ~MascaraDeCreacion();
            return d;
        }
        if (!S_ISREG(st.st_mode)) {
            motivo = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
            return std::nullopt;
        }
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            motivo = "the file is read-only";
            return std::nullopt;
        }
        d.existe = true;
        d.modo = st.st_mode & 07777;
        d.dueno = st.st_uid;
        d.grupo = st.st_gid;
        d.fichero = IdentidadDe(st);
        d.comprobado = Descriptor(::openat(carpeta, nombre, O_PATH | O_NOFOLLOW | O_CLOEXEC));
        const bool esElMismo = d.comprobado.Abierto() && ::fstat(d.comprobado.fd(), &st) == 0 &&
                               IdentidadDe(st) == d.fichero;
        const bool puede = esElMismo && ::faccessat(carpeta, nombre, W_OK, 0) == 0;
        const int error = errno;
        if (esElMismo && SigueComoSeComprobo(d)) {
            if (puede) return d;
            if (error != ENOENT) {
                motivo = std::strerror(error);
                return std::nullopt;
            }
        }
    }
    motivo = kSustituido;
    return std::nullopt;
}

// Whether the file `escrito` (the file the save wrote), when one is given, still stands under the
// name in the folder the save checked, and the path, walked again, still leads to that folder and
// name. Whoever may write the folder can replace the file meanwhile; whoever may move the folder,
// or a folder on the way, can make the path lead elsewhere.
bool SigueAhi(const Destino& d, const Identidad* escrito, std::string& motivo) {
    struct stat st {};
    if (escrito != nullptr &&
        (::fstatat(d.sitio.carpeta.fd(), d.sitio.nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
         IdentidadDe(st) != *escrito)) {
        motivo = kSustituido;
        return false;
    }
    Ubicacion ahora;
    std::string sinUso;
    (void)Ubica(d.ruta, ahora, sinUso);
    const bool mismaCarpeta =
        ahora.carpeta.Abierto() && ::fstat(ahora.carpeta.fd(), &st) == 0 && IdentidadDe(st) == d.carpeta;
    if (mismaCarpeta && ahora.nombre == d.sitio.nombre) return true;
    // The walk leads elsewhere: through a link put at the name itself, or past a folder moved.
    const bool enlaceEnElNombre =
        ::fstatat(d.sitio.carpeta.fd(), d.sitio.nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    if (mismaCarpeta || enlaceEnElNombre) {
        motivo = d.existe ? kSustituido : kNombreOcupado;
    } else {
        motivo = kCarpetaSustituida;
    }
    return false;
}

// A stream's view of the file it writes: where it stands, and how far into the file the save may
// have changed the earlier contents (a failed save in place has only that much to put back).
struct Escritura {
    int fd = -1;
    off_t posicion = 0;
    off_t alcance = 0;
    off_t enviado = 0;   // bytes up to here are on their way to the disk
    off_t esperado = 0;  // and up to here they are on it
    int error = 0;       // why the first refused write failed, taken as it failed
};

// Bytes between two hand-overs to the disk: a long save sends its file as it goes, so the
// closing fsync finds little left; few enough that waiting for one stretch stays short on a slow
// drive too.
constexpr off_t kTramoAlDisco = off_t{8} << 20;

// Starts writing the newest stretch to the disk and waits for the stretch before it, which has had
// the time of a whole stretch to get there. Only a hint: the closing fsync is what makes sure.
void EnviaAlDisco(Escritura& e) {
    if (e.alcance - e.enviado < kTramoAlDisco) return;
    ::sync_file_range(e.fd, e.enviado, e.alcance - e.enviado, SYNC_FILE_RANGE_WRITE);
    if (e.enviado > e.esperado) {
        ::sync_file_range(e.fd, e.esperado, e.enviado - e.esperado,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    }
    e.esperado = e.enviado;
    e.enviado = e.alcance;
}

// Writes at the stream's position until all is written or the system refuses; the count written.
// A write the system refuses changes nothing, so only what it took counts towards the reach.
ssize_t EscribeEnFichero(void* cookie, const char* datos, std::size_t largo) {
    auto& e = *static_cast<Escritura*>(cookie);
    std::size_t hecho = 0;
    while (hecho < largo) {
        const ssize_t n = ::pwrite(e.fd, datos + hecho, largo - hecho, e.posicion);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (e.error == 0) e.error = n < 0 ? errno : ENOSPC;
            break;
        }
        hecho += static_cast<std::size_t>(n);
        e.posicion += n;
        e.alcance = std::max(e.alcance, e.posicion);
    }
    EnviaAlDisco(e);
    return static_cast<ssize_t>(hecho);
}

// Moves the stream's position as fseek asks; refuses a position before the start or past the largest.
int SituaEnFichero(void* cookie, off64_t* desplazamiento, int desde) {
    auto& e = *static_cast<Escritura*>(cookie);
    off_t base = 0;
    if (desde == SEEK_CUR) base = e.posicion;
    if (desde == SEEK_END) {
        struct stat st {};
        if (::fstat(e.fd, &st) != 0) return -1;
        base = st.st_size;
    }
    if (*desplazamiento < -base || *desplazamiento > std::numeric_limits<off_t>::max() - base) {
        errno = EINVAL;
        return -1;
    }
    e.posicion = base + *desplazamiento;
    *desplazamiento = e.posicion;
    return 0;
}

// Cuts the file to `largo` when it is longer. Only then: a driver may refuse to set a file to the
// length it already has.
bool CortaSiSobra(int fd, off_t largo) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (st.st_size <= largo || ::ftruncate(fd, largo) == 0);
}

// Writes the contents from the start of `fd`, cuts the file to their length and syncs it.
// `alcance` receives how far into the file the earlier contents may have changed. A failed write's
// reason is the one the system gave that write: the writer may handle events before it gives up,
// and whatever runs then leaves errno as it likes.
bool EscribeYSincroniza(int fd, const EscribeContenido& escribe, std::string& motivo, off_t& alcance) {
    Escritura escritura{fd};
    const cookie_io_functions_t funciones{nullptr, EscribeEnFichero, SituaEnFichero, nullptr};
    std::FILE* f = ::fopencookie(&escritura, "wb", funciones);
    if (f == nullptr) {
        motivo = Sistema();
        alcance = 0;
        return false;
    }
    // Unbuffered: the writers hand over large pieces, and a failed write leaves nothing buffered
    // that closing the stream would write after all.
    std::setvbuf(f, nullptr, _IONBF, 0);
    const bool completo = escribe(f);
    const int errorDelFlujo = errno;  // only where the stream failed before it reached the file
    bool ok = std::ferror(f) == 0 && completo;
    if (std::ferror(f) != 0) {
        motivo = std::string("write failed: ") + std::strerror(escritura.error != 0 ? escritura.error : errorDelFlujo);
    } else if (!ok) {
        motivo = "cancelled";
    }
    std::fclose(f);
    alcance = escritura.alcance;
    if (ok) {
        // Cutting the file may take away earlier contents anywhere beyond the new length.
        alcance = std::numeric_limits<off_t>::max();
        if (!CortaSiSobra(fd, escritura.posicion) || ::fsync(fd) != 0) {
            ok = false;
            motivo = "write failed: " + Sistema();
        }
    }
    return ok;
}

// Reads the whole of an open file from its start.
bool LeeTodo(int fd, std::vector<char>& contenido, std::string& motivo) {
    char trozo[1 << 16];
    for (;;) {
        const ssize_t n = ::pread(fd, trozo, sizeof trozo, static_cast<off_t>(contenido.size()));
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            motivo = Sistema();
            return false;
        }
        contenido.insert(contenido.end(), trozo, trozo + n);
    }
}

// Puts the earlier contents back after a failed write in place: the bytes up to `alcance`, the
// furthest the failed save may have changed them, and the earlier length. Says so in `motivo` when
// even that fails. Rewriting only those bytes keeps within a file-size limit that the save ran into.
void Restaura(int fd, const std::vector<char>& anterior, off_t alcance, std::string& motivo) {
    const std::size_t hasta = std::min(anterior.size(), static_cast<std::size_t>(alcance));
    std::size_t hecho = 0;
    bool ok = true;
    while (ok && hecho < hasta) {
        const ssize_t n = ::pwrite(fd, anterior.data() + hecho, hasta - hecho, static_cast<off_t>(hecho));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) hecho += static_cast<std::size_t>(n);
    }
    ok = ok && CortaSiSobra(fd, static_cast<off_t>(anterior.size())) && ::fsync(fd) == 0;
    if (!ok) motivo += "; the earlier contents could not be put back either (" + Sistema() + ")";
}

// Opens the file the save checked at its start, to write it in place. Whoever may write its folder
// can replace it meanwhile, with a link to a file of the saver's or with any other file: the name
// is opened in the folder the save checked, without following a link, and only that same file is
// taken.
Descriptor AbreElComprobado(const Destino& d, std::string& motivo) {
    Descriptor fd(::openat(d.sitio.carpeta.fd(), d.sitio.nombre.c_str(),
                           O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    const int error = errno;
    struct stat st {};
    if (!fd.Abierto()) {
        motivo = SigueComoSeComprobo(d) ? std::strerror(error) : kSustituido;
    } else if (::fstat(fd.fd(), &st) != 0) {
        motivo = Sistema();
    } else if (!S_ISREG(st.st_mode) || IdentidadDe(st) != d.fichero) {
        motivo = kSustituido;
    } else if (::fcntl(fd.fd(), F_SETFL, ::fcntl(fd.fd(), F_GETFL) & ~O_NONBLOCK) != 0) {
        motivo = Sistema();
    } else {
        return fd;
    }
    return Descriptor();
}

// The user may write the file but not its folder: the new contents overwrite the old ones in place.
// A signal that would end the program meanwhile waits until the file holds the new contents, or
// the earlier ones again: ended half-way, the file would hold neither. The close may report a write
// the system had kept back: the earlier contents then go back through a second descriptor.
bool GrabaEnSuSitio(const Destino& d, const EscribeContenido& escribe, std::string& motivo) {
    Descriptor fd = AbreElComprobado(d, motivo);
    std::vector<char> anterior;
    if (!fd.Abierto() || !LeeTodo(fd.fd(), anterior, motivo)) return false;
    const AplazaTerminacion aplazada;
    off_t alcance = 0;
    bool ok = EscribeYSincroniza(fd.fd(), escribe, motivo, alcance) && SigueAhi(d, &d.fichero, motivo);
    Descriptor segundo;
    if (ok) {
        segundo = Descriptor(::fcntl(fd.fd(), F_DUPFD_CLOEXEC, 0));
        if (!segundo.Abierto() || !fd.Cierra()) {
            motivo = "close failed: " + Sistema();
            ok = false;
        }
    }
    if (!ok) Restaura(segundo.Abierto() ? segundo.fd() : fd.fd(), anterior, alcance, motivo);
    return ok;
}

constexpr char kSufijo[] = ".XXXXXX";
constexpr char kNombreCorto[] = "lumetra.XXXXXX";

// The template of the temporary file's name: the target's name with ".XXXXXX", or a short name of
// its own where that would pass the folder's limit on the length of a name.
std::string PlantillaTemporal(const std::string& nombre, long limiteNombre) {
    if (nombre.size() + sizeof kSufijo - 1 <= static_cast<std::size_t>(limiteNombre)) return nombre + kSufijo;
    return kNombreCorto;
}

// Makes a new file in the folder with the template's name, its "XXXXXX" replaced by letters chosen
// at random until the name is free; never through a link of that name.
int CreaDePlantilla(int carpeta, std::string& nombre) {
    static constexpr char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::size_t kAzar = 6;
    for (int intento = 0; intento < 1000; ++intento) {
        unsigned char azar[kAzar] {};
        if (::getrandom(azar, sizeof azar, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof azar)) {
            const auto reloj = static_cast<unsigned long>(std::clock()) + static_cast<unsigned long>(intento) * 7919u;
            for (std::size_t i = 0; i < kAzar; ++i) azar[i] = static_cast<unsigned char>(reloj >> (i * 5));
        }
        for (std::size_t i = 0; i < kAzar; ++i) nombre[nombre.size() - kAzar + i] = kLetras[azar[i] % (sizeof kLetras - 1)];
        const int fd = ::openat(carpeta, nombre.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The folder's limit on the length of a name, as the system reports it.
long LimiteDeNombre(int carpeta) {
    const long limite = ::fpathconf(carpeta, _PC_NAME_MAX);
    return limite > 0 ? limite : NAME_MAX;
}

// The mode of a saved file that got the owner and group in `st`, for an earlier file of mode
// `d.modo`: that mode, but where the earlier file's owner or group could not be given, its set-ID
// bit goes, and the group the file has instead gets no more than both the earlier group and
// everyone else had: its members had the one or the other.
mode_t ModoSinMasDerechos(const Destino& d, const struct stat& st) {
    mode_t modo = d.modo;
    if (st.st_uid != d.dueno) modo &= ~static_cast<mode_t>(S_ISUID);
    if (st.st_gid != d.grupo) modo &= ~(static_cast<mode_t>(S_ISGID | S_IRWXG) & ~((modo & S_IRWXO) << 3));
    return modo;
}

// The saved file takes an existing target's group, as far as the system lets the user give it,
// and its mode (without a set-user-ID bit while the owner is not yet given); a new file the mode the
// umask gives. Once it is written and synced, before it stands under the target's name: whoever
// looks at the name sees the earlier file's mode and group throughout, and the rights the file has
// meanwhile at its temporary name let nobody do more than the earlier file let them.
void TomaGrupoYModo(int fd, const Destino& d) {
    mode_t modo = d.modo;
    if (d.existe) {
        (void)::fchown(fd, static_cast<uid_t>(-1), d.grupo);
        struct stat st {};
        modo = ::fstat(fd, &st) == 0 ? ModoSinMasDerechos(d, st) : modo & S_IRWXU;
    }
    ::fchmod(fd, modo);
}

// The saved file takes an existing target's owner where the user may give it (root), and then the
// mode again, since a change of owner clears the set-ID bits. Only once it stands under the name:
// the owner of a file may rename it away in a shared folder with the sticky bit, and the file the
// save put under the name, taken away at once, could not be told from one taken from the temporary
// name before the exchange.
void TomaDueno(int fd, const Destino& d) {
    struct stat st {};
    if (!d.existe || ::fstat(fd, &st) != 0 || st.st_uid == d.dueno || ::fchown(fd, d.dueno, d.grupo) != 0) return;
    if (::fstat(fd, &st) == 0) ::fchmod(fd, ModoSinMasDerechos(d, st));
}

// A name in the folder as the user may find it: the folder's path as the system knows it now (the
// folder may have moved since the check), and the name in that folder.
std::string RutaEnLaCarpeta(int carpeta, const std::string& nombre) {
    std::string ruta;
    if (!LeeEnlace(AT_FDCWD, "/proc/self/fd/" + std::to_string(carpeta), ruta) || !ruta.starts_with('/')) return nombre;
    return ruta == "/" ? ruta + nombre : ruta + "/" + nombre;
}

// A name in the folder that holds the file `fichero`, or nothing.
std::optional<std::string> NombreEnLaCarpeta(int carpeta, const Identidad& fichero) {
    const int leida = ::openat(carpeta, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (leida < 0) return std::nullopt;
    DIR* lista = ::fdopendir(leida);
    if (lista == nullptr) {
        ::close(leida);
        return std::nullopt;
    }
    std::optional<std::string> hallado;
    while (const dirent* entrada = ::readdir(lista)) {
        struct stat st {};
        // Every name is looked at: some file systems list other numbers than they give the files.
        if (::fstatat(carpeta, entrada->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && IdentidadDe(st) == fichero) {
            hallado = entrada->d_name;
            break;
        }
    }
    ::closedir(lista);
    return hallado;
}

// What the name in the folder holds (a link itself, not its target); nothing, with errno, where it
// holds nothing.
std::optional<Identidad> EnElNombre(int carpeta, const std::string& nombre) {
    struct stat st {};
    if (::fstatat(carpeta, nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return IdentidadDe(st);
}

// Whether the name in the folder holds the file `fichero`; false, with errno, where it holds nothing.
bool Nombra(int carpeta, const std::string& nombre, const Identidad& fichero) {
    const std::optional<Identidad> hay = EnElNombre(carpeta, nombre);
    if (hay) errno = 0;
    return hay == fichero;
}

// Removes the temporary name, only while it names the file `fichero` (whoever may write the folder
// may have put a file of theirs there). Where it stays (the folder's owner took the saver's right
// to remove names in it meanwhile), its name is added to a failure's reason or told with a success.
void QuitaTemporal(int carpeta, const std::string& temporal, const Identidad& fichero, bool grabado,
                   std::string& motivo) {
    if (!Nombra(carpeta, temporal, fichero)) return;
    if (::unlinkat(carpeta, temporal.c_str(), 0) == 0 || errno == ENOENT) return;
    const std::string ruta = RutaEnLaCarpeta(carpeta, temporal);
    if (!grabado) {
        motivo += "; the temporary file " + ruta + " could not be removed";
    } else if (motivo.empty()) {
        motivo = "the file was saved, but its temporary file " + ruta + " could not be removed";
    }
}

// The finished temporary file's contents written over the target in place, for a folder that lets
// the user make files but not replace another user's (a shared folder with the sticky bit). The
// temporary file is removed, and closed, once read: on a nearly full disk the copy may need its room.
bool CopiaEnSuSitio(const Destino& d, Descriptor temporal, const std::string& nombre, const Identidad& escrito,
                    std::string& motivo) {
    std::vector<char> contenido;
    const bool leido = LeeTodo(temporal.fd(), contenido, motivo);
    const bool quitado = ::unlinkat(d.sitio.carpeta.fd(), nombre.c_str(), 0) == 0 || errno == ENOENT;
    if (!quitado) (void)::ftruncate(temporal.fd(), 0);  // it stays: at least not with a second copy
    temporal = Descriptor();
    const bool ok = leido && GrabaEnSuSitio(d, [&contenido](std::FILE* f) {
        return std::fwrite(contenido.data(), 1, contenido.size(), f) == contenido.size();
    }, motivo);
    if (!quitado) QuitaTemporal(d.sitio.carpeta.fd(), nombre, escrito, ok, motivo);
    return ok;
}

// Writes the temporary file, syncs it and closes it (the close reports a write the system had kept
// back), while `abierto` keeps it open to the end of the save, so that it stays the same file to
// the system: some volumes number a file anew once nothing holds it.
bool EscribeTemporal(Descriptor fd, const EscribeContenido& escribe, Descriptor& abierto, std::string& motivo) {
    off_t alcance = 0;
    if (!EscribeYSincroniza(fd.fd(), escribe, motivo, alcance)) return false;
    abierto = Descriptor(::fcntl(fd.fd(), F_DUPFD_CLOEXEC, 0));
    if (abierto.Abierto() && fd.Cierra()) return true;
    motivo = "close failed: " + Sistema();
    return false;
}

// What the last look finds once the recording was put under the name: nothing to tell when the
// name still holds it and the path still leads there; else where the recording stands, where another
// user moved it to another name in its folder, or else what stands at the name now. Another user
// may change either meanwhile; the recording was saved all the same.
std::string UltimaMirada(const Destino& d, const Identidad& escrito) {
    const auto enElNombre = [&]() -> std::string {
        struct stat st {};
        if (::fstatat(d.sitio.carpeta.fd(), d.sitio.nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return kGrabadoQuitado;
        if (IdentidadDe(st) == escrito) return {};
        if (S_ISLNK(st.st_mode)) return kGrabadoEnlace;
        if (S_ISDIR(st.st_mode)) return kGrabadoCarpetaEnSuSitio;
        return S_ISREG(st.st_mode) ? kGrabadoFichero : kGrabadoOtraCosa;
    };
    const auto donde = [&](std::string nota) {
        // Moved, or linked, to another name in its folder: the user is told where it stands.
        const std::optional<std::string> otro = NombreEnLaCarpeta(d.sitio.carpeta.fd(), escrito);
        return otro ? kGrabadoMovido + RutaEnLaCarpeta(d.sitio.carpeta.fd(), *otro) : nota;
    };
    std::string nota = enElNombre();
    if (!nota.empty()) return donde(nota);
    std::string motivo;
    if (SigueAhi(d, nullptr, motivo)) return {};
    // The walk found the name changed after the first look: that is what happened to it.
    nota = enElNombre();
    if (!nota.empty()) return donde(nota);
    return motivo == kCarpetaSustituida ? kGrabadoCarpeta : kGrabadoFichero;
}

// Whether a refused rename is told in the system's words: what the user can act on (permission,
// room, a read-only or failing disk). Every other refusal comes from what stood at a name.
bool ErrorDelUsuario(int error) {
    return error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT || error == EROFS || error == EIO;
}

// The rename refused with `error`. Where the folder refuses to let the file replace an existing one
// the user may write (a shared folder with the sticky bit, another user's file), or the target is
// a mount point, it is copied over that. Else the temporary file goes, and the reason is told: in
// the save's words when another user put something at the name (even where they took it away
// again before the save's look) or took the temporary file.
bool NoSeRenombro(const Destino& d, Descriptor abierto, const std::string& temporal, const Identidad& escrito,
                  int error, std::string& motivo) {
    const bool enSuSitio = error == EACCES || error == EPERM || error == EBUSY;
    if (d.existe && enSuSitio && SigueComoSeComprobo(d)) {
        return CopiaEnSuSitio(d, std::move(abierto), temporal, escrito, motivo);
    }
    struct stat st {};
    const bool sinTemporal = error == ENOENT &&
                             ::fstatat(d.sitio.carpeta.fd(), temporal.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
    if (sinTemporal) {
        motivo = kTemporalQuitado;
    } else if (ErrorDelUsuario(error) && SigueComoSeComprobo(d)) {
        const bool negado = error == EACCES || error == EPERM;
        motivo = negado ? kRenombreNegado : std::string("rename failed: ") + std::strerror(error);
    } else {
        motivo = d.existe ? kSustituido : kNombreOcupado;
    }
    QuitaTemporal(d.sitio.carpeta.fd(), temporal, escrito, false, motivo);
    return false;
}

// How the temporary file went under the name: `yaEstaba` where the rename was refused because
// another user had already put it there (linked it, or renamed it there).
enum class Renombre { intercambio, nuevo, sinComprobar, yaEstaba };

// Puts the temporary file `escrito` under the name: an existing file in exchange for it, so that the
// earlier file can be put back when what went under the name was not the saver's; a new one only
// where the name is still free. A file system that knows neither way gets a plain rename. A refused
// rename leaves the name as it stands where that already holds the file: a rename onto it would
// have left it so. 0, or the error.
int Renombra(int carpeta, const std::string& temporal, const std::string& nombre, bool existe,
             const Identidad& escrito, Renombre& como) {
    const auto renombra2 = [&](unsigned modo) {
        return ::renameat2(carpeta, temporal.c_str(), carpeta, nombre.c_str(), modo);
    };
    como = existe ? Renombre::intercambio : Renombre::nuevo;
    int hecho = renombra2(existe ? RENAME_EXCHANGE : RENAME_NOREPLACE);
    struct stat st {};
    if (hecho != 0 && existe && errno == ENOENT &&
        ::fstatat(carpeta, temporal.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // The earlier file was removed meanwhile: the name is saved as a new file.
        como = Renombre::nuevo;
        hecho = renombra2(RENAME_NOREPLACE);
    }
    if (hecho != 0 && (errno == EINVAL || errno == ENOSYS)) {
        como = Renombre::sinComprobar;
        hecho = ::renameat(carpeta, temporal.c_str(), carpeta, nombre.c_str());
    }
    if (hecho == 0) return 0;
    const int error = errno;
    if (!Nombra(carpeta, nombre, escrito)) return error;
    como = Renombre::yaEstaba;
    return 0;
}

// After the rename: false, with the reason, where the name took a file not the save's: whoever may
// write the folder renamed the temporary file away and put a file of theirs at its name. That file
// is put back, and with it the earlier file, where the temporary name holds that. Where the name
// holds the save's file, or nothing (it was moved away at once), or a file that cannot be told from
// one put there after the save's file (the earlier file is not at the temporary name to go back),
// the save's file went under the name: the last look tells the rest. So it did where both names
// hold one file (the earlier one, say): an exchange between two names of one file does nothing (the
// system answers it as done), so nothing would go back; the save's file went under the name and was
// taken away again, or it was taken from the temporary name just before the exchange, and the
// earlier file linked there: the names left are the same, and the last look tells that another file
// stands at the name. Where the exchange took the save's file from the name, it goes back there.
bool EsElRenombrado(const Destino& d, const std::string& temporal, const Identidad& escrito, Renombre como,
                    std::string& motivo) {
    const int carpeta = d.sitio.carpeta.fd();
    const char* viejo = temporal.c_str();
    const char* nuevo = d.sitio.nombre.c_str();
    if (como == Renombre::yaEstaba) return true;  // nothing was moved by the save
    struct stat st {};
    const bool carpetaCambiada = como == Renombre::intercambio &&
                                 ::fstatat(carpeta, viejo, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    if (Nombra(carpeta, nuevo, escrito) || errno == ENOENT) {
        // A folder put at the name, which a rename would have refused to replace, goes back.
        if (!carpetaCambiada || ::renameat2(carpeta, viejo, carpeta, nuevo, RENAME_EXCHANGE) != 0) return true;
        motivo = kSustituido;
        return false;
    }
    bool devuelto = como == Renombre::sinComprobar;
    const std::optional<Identidad> enElNombre = EnElNombre(carpeta, nuevo);
    if (como == Renombre::intercambio && enElNombre && enElNombre == EnElNombre(carpeta, temporal)) return true;
    if (como == Renombre::intercambio && Nombra(carpeta, temporal, escrito)) {
        // The saved file stood at the name already (another user renamed it there from the temporary
        // name, and put something else at that): the exchange took it out again. It goes back.
        if (::renameat2(carpeta, viejo, carpeta, nuevo, RENAME_EXCHANGE) == 0) return true;
        motivo = kSustituido;
        return false;
    }
    if (como == Renombre::intercambio && Nombra(carpeta, temporal, d.fichero)) {
        devuelto = ::renameat2(carpeta, viejo, carpeta, nuevo, RENAME_EXCHANGE) == 0;
    } else if (como == Renombre::nuevo) {
        devuelto = ::renameat2(carpeta, nuevo, carpeta, viejo, RENAME_NOREPLACE) == 0;
    }
    if (devuelto) motivo = kTemporalSustituido;
    return !devuelto;
}

// Puts the finished temporary file, with its group and mode, under the name (or its contents into
// the file there, where the folder refuses the rename), and removes the temporary name: true once
// the recording stands there, `motivo` telling what the last look found. False, with the reason,
// where the save failed.
bool PonEnElNombre(const Destino& d, Descriptor& abierto, const std::string& temporal, const Identidad& escrito,
                   std::optional<AnotacionParaBorrar>& nota, std::string& motivo) {
    const int carpeta = d.sitio.carpeta.fd();
    // Another user may have renamed the finished file from the temporary name onto the name itself:
    // it stands there as the save would have put it.
    const bool enElTemporal = Nombra(carpeta, temporal, escrito);
    const int error = errno;
    if (!enElTemporal && !Nombra(carpeta, d.sitio.nombre, escrito)) {
        motivo = error == ENOENT ? kTemporalQuitado : kTemporalSustituido;
        // The earlier file, linked at the temporary name while it stays at the name, loses that
        // second name: the temporary name is the save's.
        if (d.existe && Nombra(carpeta, d.sitio.nombre, d.fichero)) {
            QuitaTemporal(carpeta, temporal, d.fichero, false, motivo);
        }
        return false;
    }
    {
        // Until the earlier file is gone or back, an ending signal would take it with the temporary
        // name; and until the new file has its owner, it would leave it the saver's at the name.
        const AplazaTerminacion aplazada;
        Renombre como = Renombre::yaEstaba;
        if (enElTemporal) {
            const int error = Renombra(carpeta, temporal, d.sitio.nombre, d.existe, escrito, como);
            if (error != 0) return NoSeRenombro(d, std::move(abierto), temporal, escrito, error, motivo);
        }
        if (!EsElRenombrado(d, temporal, escrito, como, motivo)) {
            // The earlier file back at the name may stand at the temporary name too (linked from
            // there to the name): that second name of it goes.
            const bool aDosNombres = como == Renombre::intercambio && Nombra(carpeta, d.sitio.nombre, d.fichero);
            QuitaTemporal(carpeta, temporal, aDosNombres ? d.fichero : escrito, false, motivo);
            return false;
        }
        TomaDueno(abierto.fd(), d);
        // The saved file stands at the name: the temporary name goes, whatever it holds. After an
        // exchange it holds what that took from the name, which goes as a rename would take it: the
        // earlier file, or whatever another user put at the name after the save's last look, or the
        // saved file itself where the name already was a second name of it (the exchange then did
        // nothing). Anything else there was put there by another user once the save's own file or
        // what the exchange took had left it, and cannot be told from what the exchange took.
        // Removing a name loses only what that name alone holds: nothing of anyone's but what the
        // save took from the name or what whoever put it there put there.
        if (const std::optional<Identidad> queda = EnElNombre(carpeta, temporal)) {
            QuitaTemporal(carpeta, temporal, *queda, true, motivo);
        }
    }
    nota.reset();
    if (std::string mirada = UltimaMirada(d, escrito); !mirada.empty()) motivo = std::move(mirada);
    return true;
}

// A new temporary file beside the target, renamed over it when everything was written and the path
// still leads to the folder checked. Every step is taken in the folder the save checked. True once
// the recording stands under the name; `motivo` then tells what another user did afterwards, if
// anything. A signal that ends the program meanwhile takes the temporary file with it: it is noted
// by the name the system gives it through the folder's descriptor, which holds wherever the folder
// moves.
bool GrabaConTemporal(const Destino& d, const EscribeContenido& escribe, std::string& motivo) {
    const int carpeta = d.sitio.carpeta.fd();
    std::string temporal;
    Descriptor fd;
    std::optional<AnotacionParaBorrar> nota;
    int errorAlCrear = 0;
    {
        // An ending signal between making the file and noting it would leave the file behind.
        const AplazaTerminacion aplazada;
        fd = Descriptor(CreaTemporal(carpeta, d.sitio.nombre, LimiteDeNombre(carpeta), temporal));
        errorAlCrear = errno;
        if (fd.Abierto()) nota.emplace("/proc/self/fd/" + std::to_string(carpeta) + "/" + temporal);
    }
    if (!fd.Abierto()) {
        if (d.existe && (errorAlCrear == EACCES || errorAlCrear == EPERM)) return GrabaEnSuSitio(d, escribe, motivo);
        // A folder removed since the check takes no file.
        motivo = errorAlCrear == ENOENT ? kCarpetaSustituida : std::strerror(errorAlCrear);
        return false;
    }
    struct stat st {};
    const Identidad escrito = ::fstat(fd.fd(), &st) == 0 ? IdentidadDe(st) : Identidad{};
    Descriptor abierto;
    if (!EscribeTemporal(std::move(fd), escribe, abierto, motivo) || !SigueAhi(d, nullptr, motivo)) {
        QuitaTemporal(carpeta, temporal, escrito, false, motivo);
        return false;
    }
    TomaGrupoYModo(abierto.fd(), d);
    if (!PonEnElNombre(d, abierto, temporal, escrito, nota, motivo)) {
        // The rights it has now may let another user link the file to the name meanwhile: it then
        // stands there as saved. Looked at once its temporary name is gone, from which such a link
        // is made.
        if (Nombra(carpeta, temporal, escrito) || !Nombra(carpeta, d.sitio.nombre, escrito)) return false;
        {
            const AplazaTerminacion aplazada;
            if (abierto.Abierto()) TomaDueno(abierto.fd(), d);
            nota.reset();
        }
        motivo = UltimaMirada(d, escrito);
    }
    return true;
}

}  // namespace

int CreaTemporal(int carpeta, const std::string& nombre, long limiteNombre, std::string& temporal) {
    temporal = PlantillaTemporal(nombre, limiteNombre);
    const bool larga = temporal != kNombreCorto;
    int fd = CreaDePlantilla(carpeta, temporal);
    // FAT and exFAT volumes report a limit of 1530 bytes and take names of 255 characters.
    if (fd < 0 && errno == ENAMETOOLONG && larga) {
        temporal = kNombreCorto;
        fd = CreaDePlantilla(carpeta, temporal);
    }
    return fd;
}

struct Grabacion::Estado {
    std::string motivo;  // why the check refused the target
    std::optional<Destino> destino;
};

Grabacion::Grabacion(const std::string& ruta) : estado_(std::make_unique<Estado>()) {
    estado_->destino = CompruebaDestino(ruta, estado_->motivo);
}

Grabacion::~Grabacion() = default;

bool Grabacion::Graba(const EscribeContenido& escribe, std::string* error) {
    std::string motivo = estado_->motivo;
    const bool grabado = estado_->destino && GrabaConTemporal(*estado_->destino, escribe, motivo);
    if (error != nullptr) *error = std::move(motivo);
    return grabado;
}

bool GrabaFichero(const std::string& ruta, const EscribeContenido& escribe, std::string* error) {
    return Grabacion(ruta).Graba(escribe, error);
}

void IgnoraLimiteTamanoFichero() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace lumetra
