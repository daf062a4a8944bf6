#pragma once
// The program's format settings read from a locale: separators, the short date (with a numeric
// month), the time and long date formats, the am/pm strings and the month and day names.

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <string>

#include "FormatSettings.h"

namespace lumetra {

// A QLocale date or time pattern in the letters of the program's pattern formatter: "d/M/yy" ->
// "d/m/yy", "MMM" -> "mmm", "HH:mm:ss" -> "hh:nn:ss", "AP" -> "ampm", the day period "B" ->
// "ampm"; the time zone is left out.
// A '/' or ':' that is not the given date or time separator is kept as a quoted literal.
std::string TraducePatronQt(const QString& patron, char separadorFecha = '/', char separadorHora = ':');

// A QLocale pattern with its day periods that QLocale does not know ("Bh:mm") asking for the
// locale's am/pm text ("Aph:mm"), as the program's own formatter writes them.
QString PatronQtConPeriodo(const QString& patron);

// A date and time in the locale's short format, its day period written as the program writes it.
QString TextoFechaHoraCorta(const QLocale& locale, const QDateTime& momento);

// The format settings of the locale (the user's by default). The "C" locale, which stands for no
// locale at all, gives the default settings.
FormatSettings LeeFormatosLocales(const QLocale& locale = QLocale::system());

// The format settings the program writes with: the user's locale's (QLocale::system()), except
// that where the locale the user named for dates and times (LC_ALL, LC_TIME, LANG) is the C locale
// while the program speaks the language of one of its catalogues (LANG=C.UTF-8 with LANGUAGE=fr),
// dates and times are written as that language writes them. The C locale has no date pattern of a
// language; Qt's system locale then gives its own, whose names are English and whose short date
// has no separators once its month is made a number. Call after InicializaTraduccion().
FormatSettings LeeFormatosDelPrograma();

// The locale whose dates and times the program writes by the rule above (for texts that Qt writes,
// such as the file choosers' dates). Call after InicializaTraduccion().
QLocale LocaleDeFechas();

}  // namespace lumetra
