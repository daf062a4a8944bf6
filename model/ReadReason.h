#pragma once
// Why a file was not read, or where its reading stopped: a kind and its numbers. The readers
// never word it; the window tells it in the user's language.

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace lumetra {

struct MotivoLectura {
    enum class Tipo : std::uint8_t {
        Ninguno,
        Sistema,            // the system refused to open the file: errno in `error`
        Carpeta,            // it is a folder
        NoRegular,          // a device, a pipe or a socket
        SinMemoria,         // larger than the memory can hold: `total` bytes
        Cancelado,          // stopped by the user
        FinDeDatos,         // the data end inside a record, at `byte`
        ErrorDeLectura,     // the system could not read on at `byte`: errno in `error`
        FueraDeRango,       // a count or a length `valor` that cannot be, at `byte`
        PasaElFin,          // a length `valor` that runs past the end of the file, at `byte`
        ClaseDesconocida,   // a record of the unknown kind `valor`, at `byte`
        CanalFueraDeRango,  // the channel number `valor`, at `byte`
        ConfiguracionG6x,   // a log store whose configuration block does not start as one
        FechaG6x,           // a log store whose start date cannot be decoded
        HoraG6x,            // a log store whose start time cannot be decoded
        ConfiguracionCortada,  // a log store whose configuration block ends early
        BloqueCortado,      // a log store that ends in the middle of a block, at `byte` of `total`
        NoEsImagen,         // a screen picture that is not an uncompressed 8-bit BMP
    };
    Tipo tipo = Tipo::Ninguno;
    std::int64_t valor = 0;
    std::size_t byte = 0;
    std::size_t total = 0;
    int error = 0;

    explicit operator bool() const { return tipo != Tipo::Ninguno; }
    bool operator==(const MotivoLectura&) const = default;
};

// For a test's failure message: the kind and the numbers.
inline std::ostream& operator<<(std::ostream& os, const MotivoLectura& m) {
    return os << "reason " << static_cast<int>(m.tipo) << " (value " << m.valor << ", byte " << m.byte << " of "
              << m.total << ", errno " << m.error << ")";
}

}  // namespace lumetra
