#pragma once
// The patterns with which the program writes durations for the user, from the message catalogue,
// so that every language writes its own units ("3m:20s", "3 min 20 s"). Their numbered
// placeholders are filled by FormatDuration. Times that other programs read (the text export) or
// that are written with milliseconds in rows keep their fixed English letters and do not come here.

#include <string>

namespace lumetra {

enum class Duracion {
    MinutosSegundos,           // an interruption band below one hour: minutes, seconds
    HorasMinutosSegundos,      // a band below one day: hours, minutes, seconds
    DiasHorasMinutosSegundos,  // a longer band: whole days, hours, minutes, seconds
    Intervalo,                 // the recording interval: hours, minutes, seconds, milliseconds
};

// The pattern of the duration in the user's language (UTF-8).
std::string PatronDuracion(Duracion duracion);

}  // namespace lumetra
