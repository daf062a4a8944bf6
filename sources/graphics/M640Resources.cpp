/*
 * Defines the 16-colour M640 palette and returns one default resource set joining it with the four
 * fonts and the icons, built once on first call.
 */
#include "M640Resources.h"

namespace lumetra {

const GrPalette kM640Palette{16,
                             {0xFFFFFF, 0x00FFFF, 0xFF80FF, 0x8080FF, 0x80FFFF, 0x80FF80, 0xFF8080, 0x696969,
                              0xD3D3D3, 0x2A2AA5, 0x8B008B, 0x0000FF, 0xFFFF00, 0x00FF00, 0xFF0000, 0x000000}};

const M640Resources& M640DefaultResources() {
    static const M640Resources resources{&kM640Palette,
                                         {&kM640Font16, &kM640Font25, &kM640Font37, &kM640Font46}, kM640Icons};
    return resources;
}

}  // namespace lumetra
