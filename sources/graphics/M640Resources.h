#pragma once
// The palette, fonts and icons with which the M640 screen renderer draws. Tests may hand the renderer other
// fonts or icons (for instance a font whose glyphs are solid boxes) through M640Resources.

#include "Graphics.h"

namespace lumetra {

struct M640Fonts {
    const BitmapFont* f16;  // the default font
    const BitmapFont* f25;
    const BitmapFont* f37;  // numbers and "OL"
    const BitmapFont* f46;  // numbers and "OL"
};

struct M640Icons {
    const IconBitmap* title[7];         // 30 x 18: icons 1, 2, 3, 4a, 4b, 5a, 5b
    const IconBitmap* statusYellow[6];  // 26 x 16: values 0-4, then the fallback
    const IconBitmap* statusBlue[6];    // 26 x 16: values 0-4, then the fallback
    const IconBitmap* arrowsUpDown;     // 15 x 15
    const IconBitmap* arrowsLeftRight;  // 15 x 15
    const IconBitmap* delta;            // 11 x 11
    const IconBitmap* loadCapacitive;   // 26 x 10
    const IconBitmap* loadInductive;    // 26 x 10
    // Trace marks, 5 x 6, then the narrow variants for the trace columns 1, 2, 239 and 240.
    const IconBitmap* markMax[5];
    const IconBitmap* markMin[5];
    const IconBitmap* trigger;  // 7 x 7
};

struct M640Resources {
    const GrPalette* palette;
    M640Fonts fonts;
    M640Icons icons;
};

// White, yellow, pink, light red, light yellow, light green, light blue, dim grey, light grey, brown,
// dark magenta, red, cyan, green, blue, black.
extern const GrPalette kM640Palette;
extern const BitmapFont kM640Font16;
// The 16-pixel font's CJK ideographs (U+4E00-U+9FFF), generated at build time from a 16 x 16 bitmap
// font of the system; the font's Latin ranges continue with them.
extern const GlyphRange kM640Font16Ideographs;
extern const BitmapFont kM640Font25;
extern const BitmapFont kM640Font37;
extern const BitmapFont kM640Font46;
extern const M640Icons kM640Icons;

const M640Resources& M640DefaultResources();

}  // namespace lumetra
