#pragma once
// Opening a file the user named for reading. Only a regular file is opened: a FIFO would keep the
// program waiting for a writer for good, and a device or a folder is no data file either.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Avance.h"
#include "ReadReason.h"

namespace lumetra {

struct CierraFichero {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichero = std::unique_ptr<std::FILE, CierraFichero>;

// The file opened for reading in binary mode (`motivo` none), or nothing with the reason in
// `motivo`: the system's error, or that it is a folder or not a regular file. Never blocks.
Fichero AbreFicheroRegular(const std::string& ruta, MotivoLectura& motivo);

// The whole content of a regular file; false with the reason in `motivo`, as above. `avance` is
// told the bytes read of the file's size after every piece; when it says stop, false with the
// reason Cancelado. A file larger than the memory can hold is refused before it is read.
bool LeeFicheroRegular(const std::string& ruta, std::vector<std::uint8_t>& datos, MotivoLectura& motivo,
                       const Avance& avance = {});

}  // namespace lumetra
