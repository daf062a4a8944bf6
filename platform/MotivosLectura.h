#pragma once
// Why a file could not be read, or what its damage is, as the readers give it (a kind and its
// numbers, ReadReason.h), told to the user in their language.

#include <QString>

#include "ReadReason.h"

namespace lumetra {

QString TraduceMotivoLectura(const MotivoLectura& motivo);

}  // namespace lumetra
