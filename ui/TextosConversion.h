#pragma once
// What a conversion of a downloaded memory image tells the user (the damage it skipped, the
// clamp meter's screens its library refused, a library it could not use), in their language.

#include <QString>

#include <string>
#include <vector>

#include "ConvierteQ58.h"
#include "InstrumentConversion.h"

namespace lumetra {

// The warning after a damaged conversion ("... 1 record was skipped.").
QString TextoDanos(const InformeConversion& informe);

// The warning that names the refused screens; empty for none.
QString TextoRechazosQ58(const std::vector<RechazoQ58>& rechazos);

// A warning of the clamp meter's conversion (kAvisoSinBibliotecaQ58, kAvisoSinFuncionQ58).
QString TextoAvisoQ58(const std::string& aviso);

}  // namespace lumetra
