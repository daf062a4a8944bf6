#pragma once
// The graphics layer: a small integer-only raster library over one 320 x 240 surface of 4-bit palette
// indices, with a clip rectangle, a pen/fill colour pair, draw modes, lines, shapes, bitmaps and bitmap fonts.
//
// All drawing state lives in a GrContext, and the frame buffer is memory that the caller owns, so the program
// and the clamp-meter library each keep their own surface, palette, fonts and state.
//
// Frame buffer: 240 rows of 160 bytes, top row first, two pixels a byte; pixel (x, y) is byte y * 160 + x / 2,
// an even x in the high nibble, an odd x in the low nibble (the row layout of a 4-bit BMP).
// Colours are 0x00BBGGRR values matched to the nearest palette entry; coordinates are pixels from the top left.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumetra {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 240;
inline constexpr int kFrameRowBytes = kScreenWidth / 2;
inline constexpr std::size_t kFrameBufferBytes = std::size_t{kFrameRowBytes} * kScreenHeight;

using GrColour = std::uint32_t;  // 0x00BBGGRR

// Draw-mode flags.
inline constexpr std::uint8_t kDrawXor = 1;          // points and spans combine with what is there
inline constexpr std::uint8_t kDrawTransparent = 2;  // bitmaps and glyphs leave their 0 pixels undrawn
inline constexpr std::uint8_t kDrawSwap = 4;         // the two slots of the colour pair are exchanged

// Text alignment (bits 0-1).
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignRight = 1;
inline constexpr int kAlignCentre = 2;

struct GrPalette {
    int count = 16;
    std::array<GrColour, 16> colours{};
};

struct IconPalette {
    std::int32_t count;        // at most 16; more makes the bitmap invisible
    std::uint8_t transparent;  // non-zero: pixels of value 0 are not drawn
    std::uint8_t reserved;
    const GrColour* colours;   // count colours, or null: pixel values are palette indices
};

struct IconBitmap {
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t bytesPerRow;
    std::uint16_t bitsPerPixel;  // 1, 2 or 4; leftmost pixel in the most significant bits
    const std::uint8_t* bits;    // height rows of bytesPerRow bytes, top row first
    const IconPalette* palette;  // or null
};

struct GrContext;

struct Glyph {
    std::uint8_t width;
    std::uint8_t advance;
    std::uint8_t bytesPerRow;
    std::uint8_t reserved;
    const std::uint8_t* bits;  // font height rows, 1 bit per pixel, leftmost pixel in bit 7
};

struct GlyphRange {
    std::uint16_t first;
    std::uint16_t last;  // inclusive
    const Glyph* glyphs;
    const GlyphRange* next;
};

struct BitmapFont {
    void (*drawGlyph)(GrContext&, std::uint16_t code);
    int (*glyphWidth)(const GrContext&, std::uint16_t code);
    void (*format)(const BitmapFont&, int* out);
    bool (*hasGlyph)(const BitmapFont&, std::uint16_t code);
    std::uint8_t height;
    std::uint8_t lineAdvance;
    std::uint8_t scaleX;
    std::uint8_t scaleY;
    const GlyphRange* ranges;
};

// The drawing-state record.
struct GrDrawingState {
    int fillIndex = 0;
    int penIndex = 0;
    std::uint8_t lineWidth = 0;
    std::uint8_t lineEnds = 0;   // 0: wide lines get round dots on their ends
    std::uint8_t dashStyle = 0;  // 0 to 4
    std::uint8_t spare = 0;
    const BitmapFont* font = nullptr;
    int leftMargin = 0;
    int textX = 0;
    int textY = 0;
    int reserved1 = 0;
    int reserved2 = 0;
    int textMode = 0;   // draw-mode flags used while glyphs are drawn
    int textAlign = 0;  // bits 0-1 horizontal: 0 left, 1 right, 2 centre
    std::uint8_t decimalPoint = 0;
    int lineX = 0;
    int lineY = 0;
};

struct GrClip {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// One surface with its state. The frame buffer, palette and default font belong to the build that draws.
struct GrContext {
    GrContext(std::span<std::uint8_t, kFrameBufferBytes> frameBuffer, const GrPalette& palette,
              const BitmapFont* defaultFont)
        : frame(frameBuffer.data()), palette(&palette), defaultFont(defaultFont) {}

    std::uint8_t* frame;
    const GrPalette* palette;
    const BitmapFont* defaultFont;
    GrClip clip;
    std::uint8_t drawMode = 0;
    std::array<std::uint8_t, 2> colourPair{0, 1};  // slot 0 fill, slot 1 pen
    GrDrawingState state;
    const IconPalette* iconMapPalette = nullptr;  // the palette the icon colour map was last built from
    std::array<std::uint8_t, 16> iconMap{};
};

// --- Surface, palette and drawing state -------------------------------------------------------------
void GR_Init(GrContext& gc);
void GR_SetClip(GrContext& gc, int left, int top, int right, int bottom);
std::uint8_t GR_SetDrawMode(GrContext& gc, std::uint8_t flags);
void GR_SetPenColor(GrContext& gc, GrColour colour);
void GR_SetFillColor(GrContext& gc, GrColour colour);
int GR_GetFillColor(const GrContext& gc);
int GR_GetPenColor(const GrContext& gc);
int GR_NearestColor(const GrContext& gc, GrColour colour);
GrColour GR_PaletteColor(const GrContext& gc, int index);
int GR_ColourDistance(GrColour a, GrColour b);

// Raw pixel access: no clipping; only coordinates inside the surface may reach it.
void GR_PutPixel(GrContext& gc, int x, int y, int index);
int GR_GetPixel(const GrContext& gc, int x, int y);
void GR_XorPixel(GrContext& gc, int x, int y);
void GR_PlotPoint(GrContext& gc, int x, int y);

// Fixed-point trigonometry: angles in 4096ths of a turn, results scaled by 1024.
int GR_Sin(int angle);
int GR_Cos(int angle);
int GR_Atan2(int dx, int dy);
void GR_PerpOffset(int dx, int dy, int length, int& ox, int& oy);

// --- Lines, shapes and bitmaps ---------------------------------------------------------------------
void GR_DrawPoint(GrContext& gc, int x, int y);
void GR_DrawHLine(GrContext& gc, int y, int x1, int x2);
void GR_DrawVLine(GrContext& gc, int x, int y1, int y2);
void GR_DrawLine(GrContext& gc, int x1, int y1, int x2, int y2);
int GR_SetLineWidth(GrContext& gc, int width);
int GR_SetLineEnds(GrContext& gc, int value);
int GR_SetLineStyle(GrContext& gc, int style);
void GR_FillRectPen(GrContext& gc, int x1, int y1, int x2, int y2);
void GR_FillRect(GrContext& gc, int x1, int y1, int x2, int y2);
void GR_DrawCircle(GrContext& gc, int cx, int cy, int r);
void GR_FillCircle(GrContext& gc, int cx, int cy, int r);
struct GrPoint {
    std::int16_t x;
    std::int16_t y;
};
void GR_FillPolygon(GrContext& gc, std::span<const GrPoint> points, int dx, int dy);
void GR_DrawIcon(GrContext& gc, const IconBitmap& icon, int x, int y);
void GR_Blit(GrContext& gc, int x, int y, int width, int height, int scaleX, int scaleY, int bitsPerPixel,
             int bytesPerRow, const std::uint8_t* bits, const IconPalette* palette);

// Operations the screen renderers do not call.
void GR_DrawScaledIcon(GrContext& gc, const IconBitmap& icon, int x, int y, int scaleX, int scaleY);
void GR_FillEllipse(GrContext& gc, int cx, int cy, int rx, int ry);
void GR_DrawEllipse(GrContext& gc, int cx, int cy, int rx, int ry);
void GR_MoveTo(GrContext& gc, int x, int y);
void GR_MoveBy(GrContext& gc, int dx, int dy);
void GR_LineTo(GrContext& gc, int x, int y);   // and the line cursor moves to (x, y)
void GR_LineBy(GrContext& gc, int dx, int dy);  // and the line cursor moves by (dx, dy)
void GR_LineToKeep(GrContext& gc, int x, int y);   // the line cursor stays
void GR_LineByKeep(GrContext& gc, int dx, int dy);  // the line cursor stays
void GR_Polyline(GrContext& gc, std::span<const GrPoint> points, int dx, int dy);
void GR_ClosedOutline(GrContext& gc, std::span<const GrPoint> points, int dx, int dy);
void GR_DrawRect(GrContext& gc, int x1, int y1, int x2, int y2);
void GR_XorRect(GrContext& gc, int x1, int y1, int x2, int y2);
void GR_ClearScreen(GrContext& gc);
void GR_CopyRect(GrContext& gc, int x1, int y1, int x2, int y2, int dx, int dy);
int GR_SurfaceQuery(const GrContext& gc, int what);
GrColour GR_PixelColor(const GrContext& gc, int x, int y);

// --- Fonts and text --------------------------------------------------------------------------------
const BitmapFont* GR_SetFont(GrContext& gc, const BitmapFont* font);
int GR_SetTextMode(GrContext& gc, int flags);
int GR_SetTextAlign(GrContext& gc, int flags);
int GR_MoveTextTo(GrContext& gc, int x, int y);
void GR_SetTextX(GrContext& gc, int x);
int GR_GetTextX(const GrContext& gc);
int GR_GetTextY(const GrContext& gc);
void GR_PutChar(GrContext& gc, std::uint16_t code);

// Zero-ended byte strings: Latin-1 bytes; 0x1A opens a run of big-endian 16-bit code points, 0xE2 closes it.
void GR_PutString(GrContext& gc, const char* s);
int GR_StringWidth(const GrContext& gc, const char* s);
void GR_DrawText(GrContext& gc, const char* s, int x, int y);

// Texts already decoded into 16-bit codes.
using GrText = std::u16string;
void GR_PutCodes(GrContext& gc, std::u16string_view codes);
int GR_CodesWidth(const GrContext& gc, std::u16string_view codes);
void GR_DrawCodes(GrContext& gc, std::u16string_view codes, int x, int y);

// Decodes a text field of at most field.size() bytes (it ends earlier at a zero byte) into codes. With
// e1Escape, a pair (0xE1, h) inside a 16-bit run stands for the code point h * 256, whose low byte could not
// be stored because a zero byte would end the text.
GrText GR_DecodeText(std::span<const std::uint8_t> field, bool e1Escape);

void GR_FontDrawGlyph(GrContext& gc, std::uint16_t code);
int GR_FontGlyphWidth(const GrContext& gc, std::uint16_t code);
void GR_FontFormat(const BitmapFont& font, int* out);
bool GR_FontHasGlyph(const BitmapFont& font, std::uint16_t code);

}  // namespace lumetra
