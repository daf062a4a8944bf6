#pragma once
// Starting the program's translation for a test as the program does at start-up, with the
// environment naming a language; and the languages of the program's own catalogues.

#include <QByteArray>

#include <array>
#include <clocale>

#include "Translation.h"

namespace lumetra::test {

inline void StartTranslation(const char* lang, const QString& folder, const char* language = nullptr) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) qunsetenv(name);
    if (language != nullptr) qputenv("LANGUAGE", language);
    qputenv("LANG", lang);
    std::setlocale(LC_ALL, "C");  // as a new process starts
    InicializaTraduccion(folder);
}

inline constexpr std::array<const char*, 15> kCatalogueLanguages = {
    "cs", "de", "es", "fr", "it", "pl", "pt_BR", "pt_PT", "ro", "ru", "sk", "sv", "tr", "zh_CN", "zh_TW"};

}  // namespace lumetra::test
