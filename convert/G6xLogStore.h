#pragma once
// The reader of the G62/G66 handheld analysers' log-store file: its blocks become records of a
// recording and its configuration block sets the recording's Configuration.
//
// The file is a sequence of little-endian blocks of tagged records (tag = code * 32 + channel):
// a configuration block (256 wiring, 257 date, 258 time, quantity definitions with gain and
// offset, 265 end), then trend blocks (259 + entries) or scope blocks (768 + entries), then event
// blocks (260 + one of 261-264). Every block ends with 265: record count, CRC and block number.

#include "Avance.h"
#include "Configuration.h"
#include "ReadReason.h"
#include "Records.h"

#include <cstdint>
#include <span>
#include <string>

// The identification texts of the instrument that made the file, copied into the Info record.
struct TextosInstrumentoG6x {
    std::string Modelo;    // up to 18 characters are kept
    std::string Firmware;  // up to 11 characters are kept
};

struct ResultadoG6x {
    int Codigo = 0;        // 1: the file was opened and read; 0: it cannot be opened (why in Motivo)
    lumetra::MotivoLectura Motivo;  // why it cannot be opened, or what is wrong in it; none when sound
    bool Cancelado = false;  // the progress callback stopped the read; the records read so far are kept
};

// `avance` is told the bytes read, then the bytes decoded, of twice the file's size.
ResultadoG6x LeeFicheroG6x(const std::string& ruta, ListaRegistros& registros, Configuration& config,
                           const TextosInstrumentoG6x& textos = {}, const lumetra::Avance& avance = {});
// The same over the bytes of a file.
// `avance` is told the bytes decoded of their number.
ResultadoG6x LeeDatosG6x(std::span<const std::uint8_t> datos, ListaRegistros& registros, Configuration& config,
                         const TextosInstrumentoG6x& textos = {}, const lumetra::Avance& avance = {});
