#pragma once
// The KVD data file: the program's own recording file, and the older ZLB files it reads.
//
//   "Fichero KVD V 2.0"             17 bytes, no terminator
//   text LugarMedida, text Cliente  i32 length + bytes
//   i32 s, s strings                the notes, then the header lines (first byte 0)
//   f64 PeriodoIntegracion
//   i32 r, r records                the record list, then the picture list
//
// A record is its kind byte, f64 Tiempo and the payload of its class. Nothing in the file
// gives a record's length, so reading stops at the first record it cannot decode.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "Avance.h"
#include "Configuration.h"
#include "ReadReason.h"
#include "Records.h"

namespace lumetra {

enum class ReadStatus {
    Ok,
    CannotOpen,      // the file could not be opened or read
    NotADataFile,    // neither "Fichero KVD" nor "Fichero ZLB"
    UnknownVersion,  // a body version other than 1.0 and 2.0
    Damaged,         // read up to the damage: the records before it are kept
    Cancelled,       // stopped when the progress callback said so: the records read are kept
};

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    MotivoLectura motivo;      // why it could not be opened, what the damage is and where
    std::size_t records = 0;   // records and pictures read
    bool ok() const { return status == ReadStatus::Ok; }
};

// Reads a data file held in memory into the lists and the set-up record.
ReadResult LeeDatosKVD(std::span<const std::uint8_t> datos, ListaRegistros& registros, ListaPantallas& pantallas,
                       Configuration* cfg);

// The chunk in which a data file is read from disk, so a large recording is never held twice.
inline constexpr std::size_t kTrozoLecturaKVD = std::size_t{1} << 20;

// Reads a data file of `tamano` bytes (as announced; the stream may differ) from an open stream,
// `trozo` bytes at a time; the window grows when a record is longer than a chunk. Gives what
// LeeDatosKVD gives for the same bytes held in memory. `avance` is told the bytes read of `tamano`.
ReadResult LeeFlujoKVD(std::FILE* fichero, std::size_t tamano, std::size_t trozo, ListaRegistros& registros,
                       ListaPantallas& pantallas, Configuration* cfg, const lumetra::Avance& avance = {});

// The bytes of a KVD file of a recording.
std::string DatosKVD(const ListaRegistros& registros, const ListaPantallas& pantallas, const Configuration& cfg);

}  // namespace lumetra

// Reads a KVD or ZLB file, appending to the (empty) lists; fields the file does not carry keep
// their values. A damaged file keeps the records read before the damage. `avance` is told the
// bytes read of the file's size, and may stop the reading (ReadStatus::Cancelled).
lumetra::ReadResult LeeFicheroKVD(const char* path, ListaRegistros& registros, ListaPantallas& pantallas,
                                  Configuration* cfg, const lumetra::Avance& avance = {});

// Writes a recording as a KVD file, the way every save of the program is made (SaveFile.h). False
// (with the reason in `error`) when anything failed or `avance` (told the records written of all)
// stopped it; an earlier file at the path is then left as it was.
bool GrabaFicheroKVD(const char* path, const ListaRegistros& registros, const ListaPantallas& pantallas,
                     const Configuration* cfg, std::string* error = nullptr, const lumetra::Avance& avance = {});
