// Bitmap fonts, the text cursor and the text walker of the graphics layer.

#include "Graphics.h"

namespace lumetra {

namespace {

// Byte values that steer walkText: kRunStart opens a run of two-byte codes and kRunEnd closes it.
// kLowZeroEscape, when enabled, marks a pair whose code has a zero low byte.
constexpr std::uint8_t kRunStart = 0x1A;
constexpr std::uint8_t kRunEnd = 0xE2;
constexpr std::uint8_t kLowZeroEscape = 0xE1;

// Walks the font's range list in order, and the first range holding the code wins; glyphs are
// indexed from that range's first code. A null font or an uncovered code gives null.
const Glyph* findGlyph(const BitmapFont* font, std::uint16_t code) {
    if (!font) return nullptr;
    for (const GlyphRange* r = font->ranges; r; r = r->next)
        if (code >= r->first && code <= r->last) return &r->glyphs[code - r->first];
    return nullptr;
}

// Walks the bytes [p, end) (end may be null for a zero-ended string) and hands every code to emit. A zero byte
// ends the text, also in the second position of a pair.
template <typename Emit>
void walkText(const std::uint8_t* p, const std::uint8_t* end, bool e1Escape, Emit emit) {
    if (!p) return;
    // Stops at end when one is given, and at a zero byte in any case.
    auto more = [&](const std::uint8_t* q) { return (!end || q < end) && *q != 0; };
    bool inRun = false;
    while (more(p)) {
        const std::uint8_t b = *p;
        // Outside a run every byte is its own code. The start byte switches to pairs and is not
        // emitted itself.
        if (!inRun) {
            ++p;
            if (b == kRunStart)
                inRun = true;
            else
                emit(static_cast<std::uint16_t>(b));
            continue;
        }
        // The end marker is only recognised where a pair would begin.
        if (b == kRunEnd) {
            ++p;
            inRun = false;
            continue;
        }
        // A pair cut short by end or by a zero byte is dropped and the walk stops. A run never has
        // to be closed.
        if (!more(p + 1)) return;
        const std::uint8_t second = p[1];
        p += 2;
        // Example: bytes 41 1A 30 42 E2 43 give codes 0x41, 0x3042, 0x43. With e1Escape, the pair
        // E1 30 gives 0x3000.
        if (e1Escape && b == kLowZeroEscape)
            emit(static_cast<std::uint16_t>(second << 8));
        else
            emit(static_cast<std::uint16_t>((b << 8) | second));
    }
}

const std::uint8_t* bytesOf(const char* s) { return reinterpret_cast<const std::uint8_t*>(s); }

int alignedX(const GrContext& gc, int width, int x) {
    // Only the low two bits choose the alignment. Right starts width to the left of x and centre
    // starts half of it to the left, so width 41 at x 100 starts at 80. Any other value starts at
    // x.
    switch (gc.state.textAlign & 3) {
    case kAlignRight: return x - width;
    case kAlignCentre: return x - width / 2;
    default: return x;
    }
}

}  // namespace

const BitmapFont* GR_SetFont(GrContext& gc, const BitmapFont* font) {
    const BitmapFont* old = gc.state.font;
    gc.state.font = font;
    return old;
}

int GR_SetTextMode(GrContext& gc, int flags) {
    const int old = gc.state.textMode;
    gc.state.textMode = flags;
    return old;
}

int GR_SetTextAlign(GrContext& gc, int flags) {
    const int old = gc.state.textAlign;
    gc.state.textAlign = flags;
    return old;
}

int GR_MoveTextTo(GrContext& gc, int x, int y) {
    gc.state.textX = x;
    gc.state.textY = y;
    return 0;
}

void GR_SetTextX(GrContext& gc, int x) { gc.state.textX = x; }
int GR_GetTextX(const GrContext& gc) { return gc.state.textX; }
int GR_GetTextY(const GrContext& gc) { return gc.state.textY; }

void GR_PutChar(GrContext& gc, std::uint16_t code) {
    const BitmapFont* font = gc.state.font;
    if (!font) return;
    // Code 10 draws nothing; it moves down one lineAdvance and back to leftMargin. With no font
    // set nothing happens at all, not even the newline.
    if (code == 10) {
        gc.state.textY += font->lineAdvance;
        gc.state.textX = gc.state.leftMargin;
        return;
    }
    font->drawGlyph(gc, code);
}

void GR_PutString(GrContext& gc, const char* s) {
    // C strings are walked without the E1 escape.
    walkText(bytesOf(s), nullptr, false, [&gc](std::uint16_t code) { GR_PutChar(gc, code); });
}

int GR_StringWidth(const GrContext& gc, const char* s) {
    int width = 0;
    walkText(bytesOf(s), nullptr, false, [&](std::uint16_t code) {
        // Newlines add nothing, so a multi-line string measures as the sum of all its glyph widths
        // rather than its widest line.
        if (code != 10 && gc.state.font) width += gc.state.font->glyphWidth(gc, code);
    });
    return width;
}

void GR_DrawText(GrContext& gc, const char* s, int x, int y) {
    const int align = gc.state.textAlign & 3;
    // The string is measured only when alignment needs the width. After drawing, the cursor stands
    // after the last glyph.
    const int width = (align == kAlignRight || align == kAlignCentre) ? GR_StringWidth(gc, s) : 0;
    GR_MoveTextTo(gc, alignedX(gc, width, x), y);
    GR_PutString(gc, s);
}

void GR_PutCodes(GrContext& gc, std::u16string_view codes) {
    // Codes are taken as they are, without run decoding.
    for (char16_t c : codes) GR_PutChar(gc, static_cast<std::uint16_t>(c));
}

int GR_CodesWidth(const GrContext& gc, std::u16string_view codes) {
    int width = 0;
    if (!gc.state.font) return 0;
    for (char16_t c : codes)
        if (c != 10) width += gc.state.font->glyphWidth(gc, static_cast<std::uint16_t>(c));
    return width;
}

void GR_DrawCodes(GrContext& gc, std::u16string_view codes, int x, int y) {
    const int align = gc.state.textAlign & 3;
    const int width = (align == kAlignRight || align == kAlignCentre) ? GR_CodesWidth(gc, codes) : 0;
    GR_MoveTextTo(gc, alignedX(gc, width, x), y);
    GR_PutCodes(gc, codes);
}

GrText GR_DecodeText(std::span<const std::uint8_t> field, bool e1Escape) {
    GrText out;
    // Bounded by the field's size, and stops earlier at a zero byte.
    walkText(field.data(), field.data() + field.size(), e1Escape,
             [&out](std::uint16_t code) { out.push_back(static_cast<char16_t>(code)); });
    return out;
}

void GR_FontDrawGlyph(GrContext& gc, std::uint16_t code) {
    const BitmapFont* font = gc.state.font;
    const Glyph* glyph = findGlyph(font, code);
    // A code without a glyph neither draws nor advances the cursor.
    if (!glyph) return;
    // The text mode becomes the draw mode only for this blit, so kDrawTransparent text leaves 0
    // bits untouched. With no palette, the two colours of a 1-bit glyph come from gc.colourPair.
    const std::uint8_t old = GR_SetDrawMode(gc, static_cast<std::uint8_t>(gc.state.textMode));
    GR_Blit(gc, gc.state.textX, gc.state.textY, glyph->width, font->height, font->scaleX, font->scaleY, 1,
            glyph->bytesPerRow, glyph->bits, nullptr);
    GR_SetDrawMode(gc, old);
    // The cursor moves by the glyph's advance, not by the width that was blitted.
    gc.state.textX += glyph->advance;
}

int GR_FontGlyphWidth(const GrContext& gc, std::uint16_t code) {
    const Glyph* glyph = findGlyph(gc.state.font, code);
    return glyph ? glyph->width : 0;
}

void GR_FontFormat(const BitmapFont&, int* out) {
    // Writes 1 whenever out is non-null.
    if (out) *out = 1;
}

bool GR_FontHasGlyph(const BitmapFont& font, std::uint16_t code) { return findGlyph(&font, code) != nullptr; }

}  // namespace lumetra
