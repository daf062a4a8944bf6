#pragma once
// The program's format settings read from a locale: separators, the short date (with a numeric
// month), the time and long date formats, the am/pm strings and the month and day names.

#include <QLocale>
#include <QString>

#include <string>

#include "FormatSettings.h"

namespace lumetra {

// A QLocale date or time pattern in the letters of the program's pattern formatter: "d/M/yy" ->
// "d/m/yy", "MMM" -> "mmm", "HH:mm:ss" -> "hh:nn:ss", "AP" -> "ampm"; the time zone is left out.
// A '/' or ':' that is not the given date or time separator is kept as a quoted literal.
std::string TraducePatronQt(const QString& patron, char separadorFecha = '/', char separadorHora = ':');

// The format settings of the locale (the user's by default). The "C" locale, which stands for no
// locale at all, gives the default settings.
FormatSettings LeeFormatosLocales(const QLocale& locale = QLocale::system());

}  // namespace lumetra
