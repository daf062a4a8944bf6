#include "SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace lumetra {
namespace {

std::string Sistema() { return std::strerror(errno); }

// The file a save writes: the path itself, or the file its chain of symbolic links ends at, so the
// link stays a link and its target gets the new data. Empty when the chain does not end.
std::string DestinoDeGrabacion(const std::string& ruta) {
    std::string destino = ruta;
    for (int saltos = 0; saltos < 40; ++saltos) {
        struct stat st {};
        if (::lstat(destino.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return destino;
        std::vector<char> enlace(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(destino.c_str(), enlace.data(), enlace.size());
        if (n < 0 || static_cast<std::size_t>(n) >= enlace.size()) return {};
        std::string siguiente(enlace.data(), static_cast<std::size_t>(n));
        const auto barra = destino.rfind('/');
        if (!siguiente.starts_with('/') && barra != std::string::npos) siguiente = destino.substr(0, barra + 1) + siguiente;
        destino = std::move(siguiente);
    }
    errno = ELOOP;
    return {};
}

// The process's file creation mask. Reading it means setting it: it is put back at once.
mode_t MascaraDeCreacion() {
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    return mascara;
}

struct Destino {
    std::string ruta;  // the file that gets the data
    bool existe = false;
    mode_t modo = 0;   // the mode the saved file gets
    uid_t dueno = 0;   // the owner and group of an existing file
    gid_t grupo = 0;
    dev_t dispositivo = 0;  // which file an existing one is: a save in place writes no other
    ino_t inodo = 0;
};

// The file to write and its mode: an existing file keeps its own, a new one follows the umask.
// Refuses (nothing, with the reason) what is not a regular file and a file the user may not write:
// one the system would not let them write, or one marked read-only by having no write permission.
std::optional<Destino> CompruebaDestino(const std::string& ruta, std::string& motivo) {
    Destino d;
    d.ruta = DestinoDeGrabacion(ruta);
    struct stat st {};
    if (d.ruta.empty() || ::stat(d.ruta.c_str(), &st) != 0) {
        if (d.ruta.empty() || errno != ENOENT) {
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
    if (::access(d.ruta.c_str(), W_OK) != 0) {
        motivo = Sistema();
        return std::nullopt;
    }
    d.existe = true;
    d.modo = st.st_mode & 07777;
    d.dueno = st.st_uid;
    d.grupo = st.st_gid;
    d.dispositivo = st.st_dev;
    d.inodo = st.st_ino;
    return d;
}

// A stream's view of the file it writes: where it stands, and how far into the file the save may
// have changed the earlier contents (a failed save in place has only that much to put back).
struct Escritura {
    int fd = -1;
    off_t posicion = 0;
    off_t alcance = 0;
};

// Writes at the stream's position until all is written or the system refuses; the count written.
// A write the system refuses changes nothing, so only what it took counts towards the reach.
ssize_t EscribeEnFichero(void* cookie, const char* datos, std::size_t largo) {
    auto& e = *static_cast<Escritura*>(cookie);
    std::size_t hecho = 0;
    while (hecho < largo) {
        const ssize_t n = ::pwrite(e.fd, datos + hecho, largo - hecho, e.posicion);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        hecho += static_cast<std::size_t>(n);
        e.posicion += n;
        e.alcance = std::max(e.alcance, e.posicion);
    }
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

// Writes the contents from the start of `fd`, cuts the file to their length and syncs it.
// `alcance` receives how far into the file the earlier contents may have changed.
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
    const int errorEscritura = errno;
    bool ok = std::ferror(f) == 0 && completo;
    if (std::ferror(f) != 0) {
        motivo = std::string("write failed: ") + std::strerror(errorEscritura);
    } else if (!ok) {
        motivo = "cancelled";
    }
    std::fclose(f);
    alcance = escritura.alcance;
    if (ok) {
        // Cutting the file may take away earlier contents anywhere beyond the new length.
        alcance = std::numeric_limits<off_t>::max();
        if (::ftruncate(fd, escritura.posicion) != 0 || ::fsync(fd) != 0) {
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
    ok = ok && ::ftruncate(fd, static_cast<off_t>(anterior.size())) == 0 && ::fsync(fd) == 0;
    if (!ok) motivo += "; the earlier contents could not be put back either (" + Sistema() + ")";
}

constexpr char kSustituido[] = "the file was replaced while it was being saved";

bool EsElComprobado(const Destino& d, const struct stat& st) {
    return st.st_dev == d.dispositivo && st.st_ino == d.inodo;
}

// Opens the file the save checked at its start, to write it in place. Whoever may write its folder
// can replace it meanwhile, with a link to a file of the saver's or with any other file: the path
// is opened without following a link, and only that same file is taken.
int AbreElComprobado(const Destino& d, std::string& motivo) {
    const int fd = ::open(d.ruta.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        motivo = errno == ELOOP ? kSustituido : Sistema();
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        motivo = Sistema();
    } else if (!EsElComprobado(d, st)) {
        motivo = kSustituido;
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

// Whether the path still names the file the save checked: if not, what was written there is not
// what the user will find under that name.
bool SigueEnSuSitio(const Destino& d) {
    struct stat st {};
    return ::lstat(d.ruta.c_str(), &st) == 0 && EsElComprobado(d, st);
}

// The user may write the file but not its folder: the new contents overwrite the old ones in place.
bool GrabaEnSuSitio(const Destino& d, const EscribeContenido& escribe, std::string& motivo) {
    const int fd = AbreElComprobado(d, motivo);
    if (fd < 0) return false;
    std::vector<char> anterior;
    bool ok = LeeTodo(fd, anterior, motivo);
    if (ok) {
        off_t alcance = 0;
        ok = EscribeYSincroniza(fd, escribe, motivo, alcance);
        if (ok && !SigueEnSuSitio(d)) {
            ok = false;
            motivo = kSustituido;
        }
        if (!ok) Restaura(fd, anterior, alcance, motivo);
    }
    ::close(fd);
    return ok;
}

// The folder part of a path, with its slash; empty for a name alone.
std::string CarpetaDe(const std::string& ruta) {
    const auto barra = ruta.rfind('/');
    return barra == std::string::npos ? std::string() : ruta.substr(0, barra + 1);
}

constexpr char kSufijo[] = ".XXXXXX";

std::string PlantillaCorta(const std::string& ruta) { return CarpetaDe(ruta) + "lumetra" + kSufijo; }

// The template of the temporary file beside the target: the target's name with ".XXXXXX", or a
// short name of its own where that would pass the folder's limit on the length of a name.
std::string PlantillaTemporal(const std::string& ruta, long limiteNombre) {
    const std::size_t nombre = ruta.size() - CarpetaDe(ruta).size();
    if (nombre + sizeof kSufijo - 1 <= static_cast<std::size_t>(limiteNombre)) return ruta + kSufijo;
    return PlantillaCorta(ruta);
}

// The folder's limit on the length of a name, as the system reports it.
long LimiteDeNombre(const std::string& ruta) {
    const std::string carpeta = CarpetaDe(ruta);
    const long limite = ::pathconf(carpeta.empty() ? "." : carpeta.c_str(), _PC_NAME_MAX);
    return limite > 0 ? limite : NAME_MAX;
}

// The temporary file takes an existing target's owner and group, or its group alone, as far as the
// system lets the user give them; then the target's mode, since a change of owner clears the
// set-ID bits.
void TomaDuenoYModo(int fd, const Destino& d) {
    if (d.existe && ::fchown(fd, d.dueno, d.grupo) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), d.grupo);
    ::fchmod(fd, d.modo);
}

// The finished temporary file's contents written over the target in place, for a folder that lets
// the user make files but not replace another user's (a shared folder with the sticky bit). The
// temporary file is removed once read: on a nearly full disk the copy may need its room.
bool CopiaEnSuSitio(const Destino& d, const std::string& temporal, std::string& motivo) {
    std::vector<char> contenido;
    bool leido = false;
    const int fd = ::open(temporal.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        motivo = Sistema();
    } else {
        leido = LeeTodo(fd, contenido, motivo);
        ::close(fd);
    }
    ::unlink(temporal.c_str());
    return leido && GrabaEnSuSitio(d, [&contenido](std::FILE* f) {
        return std::fwrite(contenido.data(), 1, contenido.size(), f) == contenido.size();
    }, motivo);
}

// A new temporary file beside the target, renamed over it when everything was written. Where the
// folder refuses to let it replace an existing file the user may write, it is copied over that.
bool GrabaConTemporal(const Destino& d, const EscribeContenido& escribe, std::string& motivo) {
    std::string temporal;
    const int fd = CreaTemporal(d.ruta, LimiteDeNombre(d.ruta), temporal);
    if (fd < 0) {
        if (d.existe && (errno == EACCES || errno == EPERM)) return GrabaEnSuSitio(d, escribe, motivo);
        motivo = Sistema();
        return false;
    }
    TomaDuenoYModo(fd, d);
    off_t alcance = 0;
    bool ok = EscribeYSincroniza(fd, escribe, motivo, alcance);
    if (::close(fd) != 0 && ok) {
        ok = false;
        motivo = "close failed: " + Sistema();
    }
    if (!ok) {
        ::unlink(temporal.c_str());
        return false;
    }
    if (std::rename(temporal.c_str(), d.ruta.c_str()) == 0) return true;
    const int error = errno;
    if (d.existe && (error == EACCES || error == EPERM)) return CopiaEnSuSitio(d, temporal, motivo);
    motivo = std::string("rename failed: ") + std::strerror(error);
    ::unlink(temporal.c_str());
    return false;
}

}  // namespace

int CreaTemporal(const std::string& ruta, long limiteNombre, std::string& temporal) {
    const std::string corta = PlantillaCorta(ruta);
    temporal = PlantillaTemporal(ruta, limiteNombre);
    const bool larga = temporal != corta;
    int fd = ::mkstemp(temporal.data());
    // FAT and exFAT volumes report a limit of 1530 bytes and take names of 255 characters.
    if (fd < 0 && errno == ENAMETOOLONG && larga) {
        temporal = corta;
        fd = ::mkstemp(temporal.data());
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
    if (estado_->destino && GrabaConTemporal(*estado_->destino, escribe, motivo)) return true;
    if (error != nullptr) *error = std::move(motivo);
    return false;
}

bool GrabaFichero(const std::string& ruta, const EscribeContenido& escribe, std::string* error) {
    return Grabacion(ruta).Graba(escribe, error);
}

void IgnoraLimiteTamanoFichero() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace lumetra
