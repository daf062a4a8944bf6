#pragma once
// A font for exact text placement: every glyph is a solid box as wide as its code's width below, so the pixels
// that text covers follow from the widths alone.

#include <array>
#include <cstdint>
#include <vector>

#include "Graphics.h"

namespace lumetra::testing {

class SyntheticFont {
public:
    static constexpr int kHeight = 8;
    static constexpr std::uint8_t kBoxBits[2] = {0xFF, 0xFF};  // up to 16 pixels wide, every row the same

    // Codes 0x20-0x7F are 5 pixels wide except 'i' (2) and 'W' (9); 0x4E00 and 0x4E2D are 16 wide;
    // 'q' (0x71) has no glyph.
    SyntheticFont() {
        for (int c = 0x20; c <= 0x7F; ++c) latin_[static_cast<std::size_t>(c - 0x20)] = box(width(c));
        ideographs_ = {box(16)};
        wide_ = {box(16)};
        ranges_[0] = {0x20, 0x70, latin_.data(), &ranges_[1]};
        ranges_[1] = {0x72, 0x7F, latin_.data() + (0x72 - 0x20), &ranges_[2]};
        ranges_[2] = {0x4E00, 0x4E00, ideographs_.data(), &ranges_[3]};
        ranges_[3] = {0x4E2D, 0x4E2D, wide_.data(), nullptr};
        font_ = {GR_FontDrawGlyph, GR_FontGlyphWidth, GR_FontFormat, GR_FontHasGlyph, kHeight, 10, 1, 1, &ranges_[0]};
    }
    SyntheticFont(const SyntheticFont&) = delete;
    SyntheticFont& operator=(const SyntheticFont&) = delete;

    static int width(int code) { return code == 'i' ? 2 : code == 'W' ? 9 : code == 'q' ? 0 : 5; }
    const BitmapFont* font() const { return &font_; }

private:
    // Rows use bytes-per-row 0 so that every row reads the same two bytes.
    static Glyph box(int w) {
        return Glyph{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w), 0, 0, kBoxBits};
    }

    std::array<Glyph, 0x60> latin_{};
    std::array<Glyph, 1> ideographs_{};
    std::array<Glyph, 1> wide_{};
    std::array<GlyphRange, 4> ranges_{};
    BitmapFont font_{};
};

}  // namespace lumetra::testing
