#pragma once
// The reasons why a file could not be saved, as the saving code words them in English
// (SaveFile.h), told to the user in their language: each known wording is looked up in the
// message catalogue with what the system said kept as it is. A reason the table does not know is
// shown as it stands.

#include <QString>

class QWidget;

#include <string>

namespace lumetra {

QString TraduceMotivoGrabacion(const std::string& motivo);

// After a save that succeeded: when the save says what another user did to the file or its folder
// once it stood there (`nota`), tells the user, naming the file.
void AvisaNotaGrabacion(QWidget* padre, const QString& fichero, const std::string& nota);

}  // namespace lumetra
