#pragma once
// The format settings of the program: the separators, date and time patterns and names with which
// numbers, dates and times are written for the user. The program reads them once from the user's
// locale and passes the value to every formatter; nothing changes a program-wide format.
// Default-constructed they are the program's fixed formats (a point, "dd/mm/yyyy", "hh:nn:ss").
// Texts are UTF-8, as the widgets show them.

#include <string>
#include <string_view>

#include "DateTimeFormat.h"
#include "TDateTime.h"

namespace lumetra {

struct FormatSettings {
    std::string decimalSeparator = ".";
    std::string thousandsSeparator = ",";
    // The short date format always writes the month as a number (see FechaCortaNumerica).
    DateTimeFormatSettings dateTime;
    // Significant digits of the general float format.
    int generalFloatDigits = 15;
};

// A short date pattern with its month as a number: the first run of three or more month letters
// ("MMM", "mmmm") becomes two ("MM", "mm"), so that day texts written with "ddddd" read back as
// dates. Quoted literals are left alone.
std::string FechaCortaNumerica(std::string_view patron);

// The number with a picture pattern ("0.###", "#,##0") and the separators of the settings.
std::string FormatoNumero(std::string_view patron, double valor, const FormatSettings& formatos);
// The time stamp with a date-time pattern ("ddddd", "tt", "c") and the settings; "" for a time
// outside the years 1 to 9999.
std::string FormatoFecha(std::string_view patron, TDateTime t, const FormatSettings& formatos);

// The general float format: fixed notation with at most `precision` significant digits and no
// trailing zeros when the integer part has at most `precision` digits and |valor| is at least
// 0.00001, else scientific notation ("1.5E-7", "1E20") whose exponent has at least
// `digitosExponente` digits. Zero is "0"; "NAN", "INF", "-INF" for values that are not numbers.
std::string TextoGeneral(double valor, int precision, int digitosExponente, std::string_view separadorDecimal);
// The general float format with the settings' significant digits and decimal separator, as the
// class library's float-to-text conversion writes it.
std::string TextoFlotante(double valor, const FormatSettings& formatos);

}  // namespace lumetra
