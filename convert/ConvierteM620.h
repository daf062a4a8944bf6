#pragma once
// The converter of the RQM620 voltage event recorder's memory image.
//
// The image is a run of 6-byte records b0..b5 (a trailing part shorter than 6 bytes is not
// decoded); the record type is b0 & 0x1F and b0 >> 5 names a channel. Measured records (types 3,
// 5, 7, 8, 18) carry their channel in b1 >> 4 and three 12-bit fields: maximum A = b1 low nibble
// and b2, mean B = b3 and the high nibble of b4, minimum C = the low nibble of b4 and b5. A full
// time packs year-2000 (7 bits, 99 = 1999), month, day, hour, minute, second and hundredths
// into b1..b5; a time mark (type 6) at 2024-03-15 10:00:00 reads 06 30 6F 50 00 00.
// Event records (types 2, 4, 16) carry minute and second only and take the rest from the clock
// of their channel, which the measured records advance by the recording interval.

#include <cstdint>
#include <span>

#include "Configuration.h"
#include "InstrumentConversion.h"
#include "Records.h"

struct ResultadoM620 {
    bool MarcaVista = false;  // a time mark or a completed interruption was decoded
    InformeConversion Informe;
};

// Decodes the image into records appended to `registros` (closed by an Info record) and sets the
// nominal frequency of `config`. Every conversion starts from a fresh state.
ResultadoM620 ConvierteDatosM620(Configuration& config, ListaRegistros& registros,
                                 std::span<const std::uint8_t> datos, const IdentidadInstrumento& identidad);

// The clamp factor of a clamp code; 0 for a code outside the table.
double FactorPinzaM620(std::int32_t codigo);
