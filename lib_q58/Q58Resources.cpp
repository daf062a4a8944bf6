/*
 * Builds the English text table at compile time and defines the screens' sixteen-colour palette.
 * The table is indexed by the meter's text numbers 0-230. Only the titles, a few labels, the key
 * prompts, the units and the recording and marker texts are filled in. TextoQ58 looks a number up
 * in that table and ignores the language byte, so every language gets the same English strings. It
 * returns null for a number outside the table or for a slot left empty, and Q58Screen::text turns
 * that null into an empty string.
 */
#include <array>

#include "Q58Resources.h"

namespace lumetra::q58 {

// The count of 16 matches the sixteen colours listed after it.
const GrPalette kQ58Palette{16,
                            {colour::kWhite, colour::kOrange, colour::kLightGrey, colour::kRed, 0x00FF00,
                             colour::kBlue, 0xB0B0E8, 0xB0E8B0, colour::kLavender, colour::kYellow, colour::kCyan,
                             colour::kMagenta, colour::kDarkRed, colour::kDarkBlue, colour::kBlack, colour::kGreen}};

namespace {

// The table covers text numbers 0 through 230, so kRecording through kToMoveMarker (223-230) are
// its last slots.
constexpr int kNumTextos = 231;

// The English column of the meter's text table. The meter's own menu, message and service texts are never
// drawn by the library and are left out.
constexpr std::array<const char*, kNumTextos> kIngles = [] {
    // Value-initialising the array leaves every slot not set below null, and TextoQ58 passes that
    // null on for numbers the screens never draw.
    std::array<const char*, kNumTextos> t{};
    const char* titulos[] = {"Volts", "Amps", "Waveforms", "V Harmonics", "A Harmonics", "Power 1 phase",
                             "Power 3 Phase", "Inrush Current"};
    // The eight titles fill numbers 4-11, from kTitulo onwards, in the order of the screen types
    // they name.
    for (int i = 0; i < 8; ++i) t[static_cast<std::size_t>(texto::kTitulo + i)] = titulos[i];
    t[44] = "AUTO";
    t[45] = "low";
    t[46] = "high";
    t[47] = "Max peak current:";
    t[78] = "Run Time";
    const char* teclas[] = {"Press <MEAS> to move marker", "T = ", "Trigger Current", "Trigger [A]", "Waiting...",
                            "Capturing...", "Trace", "Press <RUN> to move marker"};
    // These eight fill 132-139, so kPressMeas, kTEquals, kTriggerCurrent, kTrace and kPressRun
    // land on their matching strings.
    for (int i = 0; i < 8; ++i) t[static_cast<std::size_t>(texto::kPressMeas + i)] = teclas[i];
    const char* unidades[] = {
        "Hz",   "Hz[1]", "rms",   "A",      "ac",    "A ac",    "Aac[1]", "A avg", "A dc",      "A pk", "A rms",
        "A/Hz", "AHr",   "avg",   "CF",     "dc",    "DPF",     "DPF\xB0", "min",  "max",       "%RPL", "PF",
        "PF\xB0", "pk",  "RMS",   "RPL",    "THD",   "%THD",    "DF",     "%DF",   "V",         "V ac", "Vac[1]",
        "V avg", "V dc", "V pk",  "V rms",  "V/Hz",  "VA",      "VAHr",   "VAR",   "VARHr",     "W",    "WHr",
        "V/",   "A/",    "\260DEG", "%RMS", "ms/", "div",   "Hr",     "Hour(s)", "hrs",     "mins", "min",
        "secs", "sec",   "d",     "h",      "m",     "ms"};
    // The assertion ties the literal 61 in the loop to the list's length: 162 + 61 - 1 = 222, the
    // last unit slot just before kRecording at 223.
    static_assert(sizeof unidades / sizeof unidades[0] == 61);
    for (int i = 0; i < 61; ++i) t[static_cast<std::size_t>(texto::kUnidades + i)] = unidades[i];
    t[223] = "REC - MIN";
    t[224] = "REC - MAX";
    t[225] = "REC - AVG";
    t[226] = "REC - LIVE";
    t[227] = "Start: ";
    t[228] = "End: ";
    t[229] = "Press ";
    t[230] = " to move marker";
    return t;
}();

}  // namespace

const char* TextoQ58(int numero, std::uint8_t /*idioma*/) {
    // Negative or too-large numbers give null rather than indexing outside the array.
    if (numero < 0 || numero >= kNumTextos) return nullptr;
    return kIngles[static_cast<std::size_t>(numero)];
}

}  // namespace lumetra::q58
