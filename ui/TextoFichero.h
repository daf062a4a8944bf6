#pragma once
// Texts of the data files are Windows-1252 bytes in the model; the widgets show Unicode. These two
// functions are the one place where a text crosses between them.

#include <QString>

#include <string>
#include <string_view>

namespace lumetra {

// The bytes of a file text as Unicode.
QString DesdeTextoFichero(std::string_view bytes);
// Unicode as the bytes of a file text; a character that Windows-1252 lacks becomes '?'.
std::string ATextoFichero(const QString& texto);

}  // namespace lumetra
