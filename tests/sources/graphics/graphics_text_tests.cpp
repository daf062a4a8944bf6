// Fonts and text of the graphics layer, measured with a font whose glyphs are solid boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "Graphics.h"
#include "M640Resources.h"
#include "SyntheticFont.h"

namespace lumetra {
namespace {

class GraphicsText : public ::testing::Test {
protected:
    GraphicsText() {
        GR_Init(gc);
        GR_SetPenColor(gc, 0x000000);   // 15
        GR_SetFillColor(gc, 0x0000FF);  // 11
        GR_SetTextMode(gc, kDrawTransparent);
    }

    // The first and last column that holds pen pixels in row y, or {-1, -1}.
    std::pair<int, int> inkedColumns(int y) const {
        int first = -1, last = -1;
        for (int x = 0; x < kScreenWidth; ++x)
            if (GR_GetPixel(gc, x, y) == 15) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }

    std::array<std::uint8_t, kFrameBufferBytes> frame{};
    testing::SyntheticFont synthetic;
    GrContext gc{frame, kM640Palette, synthetic.font()};
};

TEST_F(GraphicsText, RunsOfSixteenBitCodesAreDrawnAndMeasured) {
    const char s[] = "A\x1A\x4E\x2D\xE2" "B";
    EXPECT_EQ(GR_StringWidth(gc, s), 5 + 16 + 5);
    GR_DrawText(gc, s, 10, 20);
    EXPECT_EQ(inkedColumns(20), std::make_pair(10, 35));
    EXPECT_EQ(GR_GetTextX(gc), 36);

    // A run that never ends is read as pairs up to the end; a lone byte at the end ends the text.
    EXPECT_EQ(GR_StringWidth(gc, "A\x1A\x4E\x2D\x4E\x2D"), 5 + 16 + 16);
    EXPECT_EQ(GR_StringWidth(gc, "A\x1A\x4E\x2D\x4E"), 5 + 16);
    EXPECT_EQ(GR_StringWidth(gc, nullptr), 0);
}

TEST_F(GraphicsText, AlignmentPlacesTheTextAgainstItsAnchor) {
    struct Case {
        int align;
        const char* text;
        int x;
        int first, last;
    };
    // "WWWii" is 9 + 9 + 9 + 2 + 2 = 31 pixels wide.
    const Case cases[] = {{kAlignLeft, "WWWii", 160, 160, 190},
                          {kAlignRight, "abc", 314, 299, 313},
                          {kAlignCentre, "WWWii", 160, 145, 175},
                          {3, "ab", 50, 50, 59}};
    for (const Case& c : cases) {
        GR_Init(gc);
        GR_SetPenColor(gc, 0x000000);
        GR_SetTextAlign(gc, c.align);
        GR_DrawText(gc, c.text, c.x, 30);
        EXPECT_EQ(inkedColumns(30), std::make_pair(c.first, c.last)) << "alignment " << c.align;
    }
}

TEST_F(GraphicsText, NewLineReturnsToTheMarginOneLineDown) {
    GR_DrawText(gc, "ab\ncd", 40, 10);
    EXPECT_EQ(inkedColumns(10), std::make_pair(40, 49));
    EXPECT_EQ(inkedColumns(20), std::make_pair(0, 9));
    EXPECT_EQ(GR_StringWidth(gc, "ab\ncd"), 20);
}

TEST_F(GraphicsText, ACodeWithoutGlyphLeavesNoGapAndDoesNotMove) {
    EXPECT_FALSE(GR_FontHasGlyph(*synthetic.font(), 'q'));
    EXPECT_EQ(GR_FontGlyphWidth(gc, 'q'), 0);
    GR_DrawText(gc, "aqb", 0, 0);
    EXPECT_EQ(inkedColumns(0), std::make_pair(0, 9));
    int format = 0;
    GR_FontFormat(*synthetic.font(), &format);
    EXPECT_EQ(format, 1);
}

TEST_F(GraphicsText, OpaqueTextModePaintsTheCellInTheFillColour) {
    // An 'l'-like glyph of width 3 whose middle column only is set.
    static const std::uint8_t bits[] = {0x40};
    const Glyph glyph{3, 3, 0, 0, bits};
    const GlyphRange range{'l', 'l', &glyph, nullptr};
    const BitmapFont font{GR_FontDrawGlyph, GR_FontGlyphWidth, GR_FontFormat, GR_FontHasGlyph, 4, 4, 1, 1, &range};
    GR_SetFont(gc, &font);
    GR_SetTextMode(gc, 0);
    GR_DrawText(gc, "l", 0, 0);
    GR_SetTextMode(gc, kDrawTransparent);
    GR_DrawText(gc, "l", 0, 10);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(GR_GetPixel(gc, 0, y), 11);
        EXPECT_EQ(GR_GetPixel(gc, 1, y), 15);
        EXPECT_EQ(GR_GetPixel(gc, 0, 10 + y), 0);
        EXPECT_EQ(GR_GetPixel(gc, 1, 10 + y), 15);
    }
}

TEST(GraphicsTextDecoding, FieldsAreBoundedAndTheLowZeroEscapeIsDecoded) {
    struct Case {
        std::string bytes;
        bool e1;
        std::u16string codes;
    };
    const Case cases[] = {
        {std::string("AB\0CD", 5), false, u"AB"},
        {"ABCDEFGH", false, u"ABCDEFGH"},                        // no zero byte: the field's end stops it
        {"A\x1A\xE1\x4E\xE2" "B", true, u"A\u4E00B"},            // the escape of a code whose low byte is 0
        {"A\x1A\xE1\x4E\xE2" "B", false, u"A\uE14E" "B"},       // without the escape: a plain pair
        {"\x1A\x4E\x2D\x4E", true, u"\u4E2D"},                   // half a pair at the end is dropped
        {std::string("\x1A\x4E\0\x41", 4), false, u""},         // a zero byte in a pair ends the text
    };
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(GR_DecodeText({p, c.bytes.size()}, c.e1), c.codes) << c.bytes;
    }
}

// The 16-pixel logger font as built: its Latin ranges go on into the CJK ideographs, every one
// 16 pixels wide, and Chinese texts draw and measure with them.
TEST(LoggerFont16, HoldsTheIdeographsOfTheCjkBlock) {
    std::size_t ideogramas = 0;
    std::uint16_t primero = 0xFFFF, ultimo = 0;
    for (const GlyphRange* r = kM640Font16.ranges; r; r = r->next) {
        if (r->first < 0x4E00) continue;
        EXPECT_LE(r->last, 0x9FFF) << "range from " << r->first;
        primero = std::min(primero, r->first);
        ultimo = std::max(ultimo, r->last);
        for (int c = r->first; c <= r->last; ++c, ++ideogramas) {
            const Glyph& g = r->glyphs[c - r->first];
            ASSERT_EQ(g.width, 16) << "U+" << std::hex << c;
            ASSERT_EQ(g.advance, 16) << "U+" << std::hex << c;
            ASSERT_EQ(g.bytesPerRow, 2) << "U+" << std::hex << c;
        }
    }
    EXPECT_EQ(primero, 0x4E00);
    EXPECT_GE(ultimo, 0x9ED8);
    EXPECT_GE(ideogramas, 20000u) << "the whole block, not a few hundred";
    for (const std::uint16_t c : {0x4E00, 0x4E2D, 0x6587, 0x9ED8}) EXPECT_TRUE(GR_FontHasGlyph(kM640Font16, c)) << c;
    EXPECT_FALSE(GR_FontHasGlyph(kM640Font16, 0x4DFF));
    EXPECT_FALSE(GR_FontHasGlyph(kM640Font16, 0xA000));
}

TEST(LoggerFont16, ChineseTextsDrawAndMeasure) {
    std::array<std::uint8_t, kFrameBufferBytes> frame{};
    GrContext gc{frame, kM640Palette, &kM640Font16};
    GR_Init(gc);
    GR_SetPenColor(gc, 0x000000);
    GR_SetTextMode(gc, kDrawTransparent);
    EXPECT_EQ(GR_StringWidth(gc, "A\x1A\x4E\x2D\xE2" "B") - GR_StringWidth(gc, "AB"), 16);

    // U+4E00, whose low byte the logger stores as the escape 0xE1: a horizontal stroke.
    const GrText codes = GR_DecodeText(std::span(reinterpret_cast<const std::uint8_t*>("\x1A\xE1\x4E\xE2"), 4), true);
    ASSERT_EQ(codes, u"\u4E00");
    GR_DrawCodes(gc, codes, 40, 100);
    int tinta = 0;
    for (int y = 100; y < 116; ++y)
        for (int x = 40; x < 56; ++x) tinta += GR_GetPixel(gc, x, y) == 15;
    EXPECT_GE(tinta, 10) << "the ideograph is drawn";
    EXPECT_EQ(GR_GetTextX(gc), 56);
}

}  // namespace
}  // namespace lumetra
