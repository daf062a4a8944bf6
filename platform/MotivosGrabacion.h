#pragma once
// The reasons why a file could not be saved, as the saving code words them in English
// (SaveFile.h), told to the user in their language: each known wording is looked up in the
// message catalogue with what the system said kept as it is. A reason the table does not know is
// shown as it stands.

#include <QString>

#include <string>

namespace lumetra {

QString TraduceMotivoGrabacion(const std::string& motivo);

}  // namespace lumetra
