#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>

namespace lumetra {
namespace {

using Tipo = MotivoLectura::Tipo;

// Why a file of this type is not read; none for a regular file.
MotivoLectura MotivoDelTipo(mode_t modo) {
    if (S_ISREG(modo)) return {};
    return {.tipo = S_ISDIR(modo) ? Tipo::Carpeta : Tipo::NoRegular};
}

MotivoLectura DelSistema(Tipo tipo = Tipo::Sistema) { return {.tipo = tipo, .error = errno}; }

}  // namespace

Fichero AbreFicheroRegular(const std::string& ruta, MotivoLectura& motivo) {
    struct stat st {};
    if (::stat(ruta.c_str(), &st) != 0) {
        motivo = DelSistema();
        return nullptr;
    }
    motivo = MotivoDelTipo(st.st_mode);
    if (motivo) return nullptr;
    // Opened without blocking and checked again: the path may have been replaced meanwhile.
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        motivo = DelSistema();
        return nullptr;
    }
    std::FILE* f = nullptr;
    if (::fstat(fd, &st) != 0) {
        motivo = DelSistema();
    } else if (motivo = MotivoDelTipo(st.st_mode); !motivo) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        f = ::fdopen(fd, "rb");
        if (f == nullptr) motivo = DelSistema();
    }
    if (f == nullptr) ::close(fd);
    return Fichero(f);
}

bool LeeFicheroRegular(const std::string& ruta, std::vector<std::uint8_t>& datos, MotivoLectura& motivo,
                       const Avance& avance) {
    datos.clear();
    const Fichero f = AbreFicheroRegular(ruta, motivo);
    if (!f) return false;
    // Room for the whole file at once: a long file is not copied again and again as it grows.
    struct stat st {};
    const std::size_t previsto = ::fstat(::fileno(f.get()), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    try {
        datos.reserve(previsto);
    } catch (const std::exception&) {  // larger than the memory can hold
        motivo = {.tipo = Tipo::SinMemoria, .total = previsto};
        return false;
    }
    std::uint8_t trozo[1 << 16];
    while (const std::size_t n = std::fread(trozo, 1, sizeof trozo, f.get())) {
        datos.insert(datos.end(), trozo, trozo + n);
        if (avance && !avance(datos.size(), std::max(previsto, datos.size()))) {
            motivo = {.tipo = Tipo::Cancelado};
            return false;
        }
    }
    if (std::ferror(f.get()) != 0) {
        motivo = DelSistema(Tipo::ErrorDeLectura);
        motivo.byte = datos.size();
        return false;
    }
    return true;
}

}  // namespace lumetra
