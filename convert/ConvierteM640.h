#pragma once
// The converter of the M640 three-phase logger's memory image (layout in model/M640Image.h):
// the saved screens become screen pictures, the set-up block sets the recording's
// Configuration, the log records of the set-up's log mode become records, and an Info record
// with the instrument's identity closes the record list.

#include <cstdint>
#include <span>

#include "Configuration.h"
#include "InstrumentConversion.h"
#include "M640Image.h"
#include "Records.h"

inline constexpr std::size_t kTamanoPantallaM640 = 38519;  // the 38,518-byte picture and one byte 0

struct ResultadoM640 {
    int Total = 0;  // records plus pictures in the two lists; 0 when the header is not an M640 header
    InformeConversion Informe;
};

ResultadoM640 ConvierteDatosM640(Configuration& config, ListaRegistros& registros, std::span<const std::uint8_t> datos,
                                 ListaPantallas& pantallas, const IdentidadInstrumento& identidad);

// Copies the logger's set-up into the recording's Configuration.
void AplicaConfiguracionM640(const M640SetupBlock& bloque, Configuration& config);

// Appends a picture of every thumbnail and then every screen record that the image holds;
// 0 when the header is rejected, else 1. Records beyond the image are counted in `informe` and
// skipped; a record whose date bytes form no time is drawn and keeps the picture's default time.
int ConviertePantallasM640(std::span<const std::uint8_t> datos, ListaPantallas& pantallas, InformeConversion& informe);
