#pragma once
// What the converters of downloaded memory images share: the identity of the instrument that
// made the download, and the account of a conversion (what it made, what damage it skipped).

#include <cstddef>
#include <string>

#include "Records.h"

// The identification texts of the instrument, as the download read them.
struct IdentidadInstrumento {
    std::string Modelo;       // up to 18 characters are kept
    std::string Firmware;     // up to 10 characters are kept
    std::string NumeroSerie;  // up to 12 characters are kept (M640 only)
};

// The account of one conversion, for the caller's message.
struct InformeConversion {
    std::size_t Registros = 0;         // records appended to the record list (the Info record included)
    std::size_t Pantallas = 0;         // pictures appended to the picture list
    std::size_t FechasInvalidas = 0;   // records skipped: date or time fields that form no valid time
    std::size_t CanalesInvalidos = 0;  // records skipped: channel, phase or clamp number out of range
    std::size_t FueraDeImagen = 0;     // records, screens or blocks that the image counts but does not hold
    bool EscalaInvalida = false;       // the set-up gives no scale factor: the log was not converted

    std::size_t Omitidos() const { return FechasInvalidas + CanalesInvalidos + FueraDeImagen; }
    bool Danado() const { return Omitidos() > 0 || EscalaInvalida; }
};

// Appends the closing Info record: the time of the last record of the list (the constructor's
// when the list is empty) and the first characters of the identity texts; with the serial number
// only when `conSerie`.
void AnadeInfoInstrumento(ListaRegistros& registros, const IdentidadInstrumento& identidad, bool conSerie);
