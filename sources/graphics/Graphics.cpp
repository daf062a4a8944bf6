// Surface, palette, colour pair, draw modes, spans and fixed-point trigonometry of the graphics layer.

#include "Graphics.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace lumetra {

namespace {

// round(1024 sin(k * 90 degrees / 16)), k = 0..16
constexpr std::array<int, 17> kSineTable{0,   100, 200, 297, 392, 483, 569,  650,  724,
                                         792, 851, 903, 946, 980, 1004, 1019, 1024};
// round(atan(k / 16) * 4096 / 2 pi), k = 0..16
constexpr std::array<int, 17> kArctanTable{0,   41,  81,  121, 160, 197, 234, 269, 302,
                                           334, 364, 393, 419, 445, 469, 491, 512};

// The pen normally sits in slot 1 and the fill in slot 0, and kDrawSwap exchanges them. The colour
// setters write through this slot, so they hit the right half of a swapped pair.
int penSlot(const GrContext& gc) { return (gc.drawMode & kDrawSwap) ? 0 : 1; }

// Arctangent of a ratio 0-1024 (1024 = 1), in 4096ths of a turn.
int arctanOfRatio(int r) {
    // r / 64 picks the table entry (the ratio in 16ths), and s, from 0 to 15, is the weight of the
    // next entry in 16ths. Example r = 600: i = 9, s = 6, (334 * 10 + 364 * 6 + 8) / 16 = 345. r
    // must be 0-1024, and r = 1024 returns entry 16.
    const int i = r / 64;
    const int s = (r / 4) % 16;
    if (s == 0) return kArctanTable[static_cast<std::size_t>(i)];  // the next entry would weigh 0
    return (kArctanTable[static_cast<std::size_t>(i)] * (16 - s) +
            kArctanTable[static_cast<std::size_t>(i) + 1] * s + 8) / 16;
}

// Divides by 1024 and rounds halves away from zero, the same for both signs: 1536 gives 2 and
// -1536 gives -2.
int roundedScale(int p) { return p >= 0 ? (p + 512) / 1024 : -((512 - p) / 1024); }

}  // namespace

void GR_Init(GrContext& gc) {
    // Needs the palette and frame set, as the constructor does. Black and white become their
    // nearest palette indices.
    gc.state.fillIndex = GR_NearestColor(gc, 0x000000);
    gc.state.penIndex = GR_NearestColor(gc, 0xffffff);
    gc.state.font = gc.defaultFont;
    const int pen = penSlot(gc);
    // Writes through penSlot, so a swap mode already in effect stays consistent.
    gc.colourPair[static_cast<std::size_t>(pen)] = static_cast<std::uint8_t>(gc.state.penIndex);
    gc.colourPair[static_cast<std::size_t>(1 - pen)] = static_cast<std::uint8_t>(gc.state.fillIndex);
    // GR_SetClip clamps this wide request to the whole screen.
    GR_SetClip(gc, 0, 0, 4095, 4095);
    // Clears the frame to index 0, which need not be the fill colour.
    std::fill_n(gc.frame, kFrameBufferBytes, std::uint8_t{0});
    gc.state.decimalPoint = '.';
}

void GR_SetClip(GrContext& gc, int left, int top, int right, int bottom) {
    // Only clamps to the screen. A rectangle with left > right or top > bottom makes the plotting
    // and span functions draw nothing.
    gc.clip.left = std::max(left, 0);
    gc.clip.top = std::max(top, 0);
    gc.clip.right = std::min(right, kScreenWidth - 1);
    gc.clip.bottom = std::min(bottom, kScreenHeight - 1);
}

std::uint8_t GR_SetDrawMode(GrContext& gc, std::uint8_t flags) {
    const std::uint8_t old = gc.drawMode;
    // Exchanges the pair only when the swap bit changes, so setting the same mode twice does not
    // undo it. Returns the old mode so callers can restore it.
    if ((old ^ flags) & kDrawSwap) std::swap(gc.colourPair[0], gc.colourPair[1]);
    gc.drawMode = flags;
    return old;
}

void GR_SetPenColor(GrContext& gc, GrColour colour) {
    gc.state.penIndex = GR_NearestColor(gc, colour);
    gc.colourPair[static_cast<std::size_t>(penSlot(gc))] = static_cast<std::uint8_t>(gc.state.penIndex);
}

void GR_SetFillColor(GrContext& gc, GrColour colour) {
    gc.state.fillIndex = GR_NearestColor(gc, colour);
    gc.colourPair[static_cast<std::size_t>(1 - penSlot(gc))] = static_cast<std::uint8_t>(gc.state.fillIndex);
}

int GR_GetFillColor(const GrContext& gc) { return gc.state.fillIndex; }
int GR_GetPenColor(const GrContext& gc) { return gc.state.penIndex; }

// Squared distance over the three colour bytes; the top byte is ignored. Example: 0x0000ff and
// 0x000080 differ by 127 in red, giving 16129.
int GR_ColourDistance(GrColour a, GrColour b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
        sum += d * d;
    }
    return sum;
}

int GR_NearestColor(const GrContext& gc, GrColour colour) {
    // The clamp means a palette count of 0 still uses entry 0. An exact match returns its lowest
    // index; otherwise the strict < keeps the first of equally near entries.
    const int count = std::clamp(gc.palette->count, 1, 16);
    for (int i = 0; i < count; ++i)
        if (gc.palette->colours[static_cast<std::size_t>(i)] == colour) return i;
    int best = 0;
    int bestDistance = GR_ColourDistance(gc.palette->colours[0], colour);
    for (int i = 1; i < count; ++i) {
        const int d = GR_ColourDistance(gc.palette->colours[static_cast<std::size_t>(i)], colour);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

GrColour GR_PaletteColor(const GrContext& gc, int index) {
    // The index is masked, so 17 reads entry 1, even if that lies past count.
    return gc.palette->colours[static_cast<std::size_t>(index & 15)];
}

void GR_PutPixel(GrContext& gc, int x, int y, int index) {
    assert(x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight);
    // Packs two pixels per byte: even x in the high nibble, odd x in the low, and the other nibble
    // is kept.
    std::uint8_t& byte = gc.frame[static_cast<std::size_t>(y) * kFrameRowBytes + static_cast<std::size_t>(x / 2)];
    const auto nibble = static_cast<std::uint8_t>(index & 15);
    byte = (x & 1) ? static_cast<std::uint8_t>((byte & 0xf0) | nibble)
                   : static_cast<std::uint8_t>((byte & 0x0f) | (nibble << 4));
}

int GR_GetPixel(const GrContext& gc, int x, int y) {
    assert(x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight);
    const std::uint8_t byte =
        gc.frame[static_cast<std::size_t>(y) * kFrameRowBytes + static_cast<std::size_t>(x / 2)];
    return (x & 1) ? (byte & 0x0f) : (byte >> 4);
}

// XORs with the pen slot, so XORing the same pixel twice restores it.
void GR_XorPixel(GrContext& gc, int x, int y) { GR_PutPixel(gc, x, y, GR_GetPixel(gc, x, y) ^ gc.colourPair[1]); }

void GR_PlotPoint(GrContext& gc, int x, int y) {
    if (x < gc.clip.left || x > gc.clip.right || y < gc.clip.top || y > gc.clip.bottom) return;
    if (gc.drawMode & kDrawXor)
        GR_XorPixel(gc, x, y);
    else
        GR_PutPixel(gc, x, y, gc.colourPair[1]);
}

// A horizontal span: single pixels up to the first four-pixel word boundary and after the last, whole words
// between (set to the pen in every nibble, or inverted in XOR mode).
void GR_DrawHLine(GrContext& gc, int y, int x1, int x2) {
    if (y < gc.clip.top || y > gc.clip.bottom) return;
    x1 = std::max(x1, gc.clip.left);
    x2 = std::min(x2, gc.clip.right);
    if (x2 < x1) return;
    const bool xorMode = gc.drawMode & kDrawXor;
    auto single = [&](int x) {
        if (xorMode)
            GR_XorPixel(gc, x, y);
        else
            GR_PutPixel(gc, x, y, gc.colourPair[1]);
    };
    // wordStart rounds x1 up to a multiple of 4, and wordEnd is x2 + 1 rounded down to a multiple
    // of 4, minus one. Example x1 = 5, x2 = 18: single pixels 5-7, bytes 4-7 for pixels 8-15, then
    // single pixels 16-18.
    const int wordStart = (x1 + 3) & ~3;
    const int wordEnd = ((x2 + 1) & ~3) - 1;
    if (wordStart > wordEnd) {
        for (int x = x1; x <= x2; ++x) single(x);
        return;
    }
    for (int x = x1; x < wordStart; ++x) single(x);
    std::uint8_t* row = gc.frame + static_cast<std::size_t>(y) * kFrameRowBytes;
    // Multiplying by 0x11 repeats the pen index in both nibbles.
    const auto fill = static_cast<std::uint8_t>(gc.colourPair[1] * 0x11);
    for (int b = wordStart / 2; b <= wordEnd / 2; ++b)
        row[b] = xorMode ? static_cast<std::uint8_t>(row[b] ^ 0xff) : fill;
    for (int x = wordEnd + 1; x <= x2; ++x) single(x);
}

void GR_DrawVLine(GrContext& gc, int x, int y1, int y2) {
    // Clipped like the span, and a range with y2 < y1 after clipping draws nothing.
    if (x < gc.clip.left || x > gc.clip.right) return;
    y1 = std::max(y1, gc.clip.top);
    y2 = std::min(y2, gc.clip.bottom);
    for (int y = y1; y <= y2; ++y) {
        if (gc.drawMode & kDrawXor)
            GR_XorPixel(gc, x, y);
        else
            GR_PutPixel(gc, x, y, gc.colourPair[1]);
    }
}

int GR_Sin(int angle) {
    // % keeps the sign of a negative angle, hence the added 4096. The second half-turn is negated
    // and the second quarter mirrored, which leaves a in 0-1024.
    int a = angle % 4096;
    if (a < 0) a += 4096;
    bool negative = false;
    if (a > 2048) {
        a -= 2048;
        negative = true;
    }
    if (a > 1024) a = 2048 - a;
    // Each table step covers 64 angle units. Example angle 100: i = 1, f = 36, (100 * 28 + 200 *
    // 36 + 32) / 64 = 156.
    const int i = a / 64;
    const int f = a % 64;
    int value = kSineTable[static_cast<std::size_t>(i)];
    if (f != 0)  // the next entry would weigh 0 (and lies past the table for a right angle)
        value = (kSineTable[static_cast<std::size_t>(i)] * (64 - f) + kSineTable[static_cast<std::size_t>(i) + 1] * f +
                 32) / 64;
    return negative ? -value : value;
}

// Cosine is the sine a quarter turn ahead.
int GR_Cos(int angle) { return GR_Sin(angle + 1024); }

// Measures the angle from +x toward +y, from the ratio of the smaller to the larger absolute
// component, then unfolds it from the first octant. Example dx = -10, dy = 10: r = 1024, t = 512,
// angle 2048 - 512 = 1536. A tiny negative dy can give 4096, which GR_Sin and GR_Cos treat as 0.
int GR_Atan2(int dx, int dy) {
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    const int m = std::max(ax, ay);
    if (m == 0) return 0;  // no direction
    const int n = std::min(ax, ay);
    // Multiplies in long long so large components cannot overflow, and adding m / 2 rounds the
    // ratio.
    const int r = static_cast<int>((static_cast<long long>(n) * 1024 + m / 2) / m);
    const int t = arctanOfRatio(r);
    int angle = ax < ay ? 1024 - t : t;
    if (dx < 0) angle = 2048 - angle;
    if (dy < 0) angle = 4096 - angle;
    return angle;
}

void GR_PerpOffset(int dx, int dy, int length, int& ox, int& oy) {
    // Takes a quarter turn from the line's direction, scales by length, and rounds back from the
    // 1024 scale. Example dx = 10, dy = 0, length 3 gives (0, 3).
    const int a = GR_Atan2(dx, dy) + 1024;
    ox = roundedScale(length * GR_Cos(a));
    oy = roundedScale(length * GR_Sin(a));
}

}  // namespace lumetra
