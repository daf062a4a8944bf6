#include "SalidaExportar.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::exportar {
namespace {

std::string Motivo(const std::string& que) { return que + ": " + std::strerror(errno); }

// The file that a write to `ruta` must replace: the final target of a symbolic link.
std::string Destino(const std::string& ruta) {
    struct stat st {};
    if (::lstat(ruta.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return ruta;
    char resuelta[PATH_MAX];
    if (::realpath(ruta.c_str(), resuelta) != nullptr) return resuelta;
    // A dangling link: write the file it names.
    const ssize_t n = ::readlink(ruta.c_str(), resuelta, sizeof resuelta - 1);
    if (n <= 0) return ruta;
    std::string enlace(resuelta, static_cast<std::size_t>(n));
    if (enlace.front() == '/') return enlace;
    const auto barra = ruta.rfind('/');
    return barra == std::string::npos ? enlace : ruta.substr(0, barra + 1) + enlace;
}

mode_t ModoNuevo() {
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    return 0666 & ~mascara;
}

}  // namespace

bool EscribeFichero(const std::string& ruta, const std::function<bool(Salida&)>& escribe, std::string* error) {
    const auto falla = [error](std::string motivo) {
        if (error != nullptr) *error = std::move(motivo);
        return false;
    };
    const std::string destino = Destino(ruta);
    struct stat st {};
    const bool existe = ::stat(destino.c_str(), &st) == 0;
    if (existe && !S_ISREG(st.st_mode)) return falla(destino + ": not a regular file");
    if (existe && ::access(destino.c_str(), W_OK) != 0) return falla(Motivo(destino));

    std::string temporal = destino + ".XXXXXX";
    const int fd = ::mkstemp(temporal.data());
    if (fd < 0) return falla(Motivo(destino));
    ::fchmod(fd, existe ? (st.st_mode & 07777) : ModoNuevo());
    std::FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        const std::string motivo = Motivo(temporal);
        ::close(fd);
        ::unlink(temporal.c_str());
        return falla(motivo);
    }
    Salida salida([f](std::string_view pieza) { return std::fwrite(pieza.data(), 1, pieza.size(), f) == pieza.size(); });
    const bool escrito = escribe(salida);
    bool ok = salida.Termina() && std::fflush(f) == 0 && ::fsync(fd) == 0;
    std::string motivo = ok ? std::string() : Motivo("write failed");
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        motivo = Motivo("close failed");
    }
    if (ok && !escrito) {
        ok = false;
        motivo = "export cancelled";
    }
    if (ok && std::rename(temporal.c_str(), destino.c_str()) != 0) {
        ok = false;
        motivo = Motivo("rename failed");
    }
    if (!ok) {
        ::unlink(temporal.c_str());
        return falla(motivo);
    }
    return true;
}

}  // namespace lumetra::exportar
