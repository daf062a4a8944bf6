#pragma once
// The palette, fonts, icons and texts with which the clamp-meter screen library draws.

#include <cstdint>

#include "Graphics.h"

namespace lumetra::q58 {

struct Q58Icons {
    const IconBitmap* title;          // 30 x 18
    const IconBitmap* status[5];      // 16 x 16: status selectors 1-5
    const IconBitmap* statusDefault;  // 16 x 16: any selector other than 1-6
    const IconBitmap* badgeArrow;     // 7 x 7
    const IconBitmap* loadLead;       // 23 x 7
    const IconBitmap* loadLag;        // 23 x 7
    const IconBitmap* marker;         // 5 x 4, centred on its column
};

// White, orange, light grey, red, green, blue, pink, light green, lavender, yellow, cyan, magenta,
// dark red, dark blue, black, green (as 0x00BBGGRR values).
extern const GrPalette kQ58Palette;
extern const BitmapFont kQ58Font16;
extern const BitmapFont kQ58Font24;
extern const BitmapFont kQ58Font42;
extern const BitmapFont kQ58Font88;
extern const Q58Icons kQ58Icons;

// The colours of the screens, named by their RGB values in the meter's documentation.
namespace colour {
inline constexpr GrColour kWhite = 0xFFFFFF;
inline constexpr GrColour kOrange = 0x60C0FF;       // ffc060
inline constexpr GrColour kLightGrey = 0xF0F0F0;    // f0f0f0
inline constexpr GrColour kRed = 0x0000FF;          // ff0000
inline constexpr GrColour kBlue = 0xFF0000;         // 0000ff
inline constexpr GrColour kLavender = 0xE8B0B0;     // b0b0e8
inline constexpr GrColour kYellow = 0x00FFFF;       // ffff00
inline constexpr GrColour kCyan = 0xE8E800;         // 00e8e8
inline constexpr GrColour kMagenta = 0xD000D0;      // d000d0
inline constexpr GrColour kDarkRed = 0x3030C0;      // c03030
inline constexpr GrColour kDarkBlue = 0xC03030;     // 3030c0
inline constexpr GrColour kBlack = 0x000000;
inline constexpr GrColour kGreen = 0x30C030;        // 30c030
}  // namespace colour

// The language texts of the screens, by their number in the meter's text table (0-230). Only the English
// texts are known; every language byte draws them. Null for a number the screens never draw.
const char* TextoQ58(int numero, std::uint8_t idioma);

// Numbers of the texts used by the renderers.
namespace texto {
inline constexpr int kTitulo = 4;  // 4-11: the screen titles
inline constexpr int kAuto = 44;
inline constexpr int kMaxPeak = 47;
inline constexpr int kRunTime = 78;
inline constexpr int kPressMeas = 132;
inline constexpr int kTEquals = 133;
inline constexpr int kTriggerCurrent = 134;
inline constexpr int kTrace = 138;
inline constexpr int kPressRun = 139;
inline constexpr int kUnidades = 162;  // 162-222: units and labels
inline constexpr int kRecording = 223;  // 223-226: "REC - MIN" ... "REC - LIVE"
inline constexpr int kStart = 227;
inline constexpr int kEnd = 228;
inline constexpr int kPress = 229;
inline constexpr int kToMoveMarker = 230;
}  // namespace texto

}  // namespace lumetra::q58
