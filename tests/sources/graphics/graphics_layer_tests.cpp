// The graphics layer: palette, pixels, clip, spans, trigonometry, lines, circles, icons and blits.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <tuple>
#include <vector>

#include "Graphics.h"
#include "M640Resources.h"
#include "ScreenPicture.h"

namespace lumetra {
namespace {

// Each test gets a zeroed frame and a context over it with the M640 palette and no font. GR_Init
// runs in the constructor body, after the member initialisers have built gc, so every test starts
// from the state that InitClearsTheSurface checks.
class GraphicsSurface : public ::testing::Test {
protected:
    GraphicsSurface() { GR_Init(gc); }

    int pixel(int x, int y) const { return GR_GetPixel(gc, x, y); }
    // Coordinates of every pixel that is not 0.
    std::vector<std::pair<int, int>> inked() const {
        // Rows are scanned top to bottom and columns left to right, so the result is ordered by
        // (y, x). Expected lists must follow that order, which is why the line test sorts them.
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (pixel(x, y) != 0) out.emplace_back(x, y);
        return out;
    }

    // First and last inked column of row y, or {-1, -1}.
    std::pair<int, int> columns(int y) const {
        // Only the first and last inked columns are kept, so gaps inside the row are not seen.
        // Ellipse tests use this to compare the extent of a row.
        int first = -1, last = -1;
        for (int x = 0; x < kScreenWidth; ++x)
            if (pixel(x, y) != 0) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }

    // frame must be declared before gc. Members are built in declaration order and gc takes frame
    // as its buffer.
    std::array<std::uint8_t, kFrameBufferBytes> frame{};
    GrContext gc{frame, kM640Palette, nullptr};
};

TEST_F(GraphicsSurface, NearestColourPrefersExactEntriesThenLeastDistanceThenLowestIndex) {
    struct Case {
        GrColour colour;
        int index;
    };
    const Case cases[] = {
        {0x000000, 15}, {0xFFFFFF, 0},  // exact entries
        {0x808080, 7},                  // dim grey (3 x 23^2) beats light grey (3 x 83^2)
        {0x0000FE, 11},                 // almost red
    };
    for (const Case& c : cases) EXPECT_EQ(GR_NearestColor(gc, c.colour), c.index) << std::hex << c.colour;

    // A colour exactly between two entries goes to the lower index.
    GrPalette two{};
    two.count = 2;
    two.colours = {0x000000, 0x000002};
    GrContext small{frame, two, nullptr};
    EXPECT_EQ(GR_NearestColor(small, 0x000001), 0);
}

// A row is 160 bytes for 320 pixels. x = 100 is the high nibble of byte 50 and x = 101 is its low
// nibble, so 9 and 10 pack to 0x9A and 11 and 12 pack to 0xBC. Writing 0 to x = 101 clears only
// the low nibble, which leaves 0x90.
TEST_F(GraphicsSurface, PixelsArePackedTwoPerByteLeftPixelHigh) {
    for (int x = 0; x < 4; ++x) {
        GR_PutPixel(gc, 100 + x, 7, 9 + x);
        EXPECT_EQ(pixel(100 + x, 7), 9 + x);
    }
    EXPECT_EQ(frame[7 * 160 + 50], 0x9A);
    EXPECT_EQ(frame[7 * 160 + 51], 0xBC);
    GR_PutPixel(gc, 101, 7, 0);
    EXPECT_EQ(frame[7 * 160 + 50], 0x90);
}

// The 0x55 fill and the narrow clip set before GR_Init show that Init both blanks every pixel and
// widens the clip back to the full 320 x 240 surface.
TEST_F(GraphicsSurface, InitClearsTheSurfaceAndSetsWhitePenBlackFillFullClip) {
    frame.fill(0x55);
    GR_SetClip(gc, 5, 5, 6, 6);
    GR_Init(gc);
    EXPECT_TRUE(inked().empty());
    EXPECT_EQ(gc.clip.left, 0);
    EXPECT_EQ(gc.clip.top, 0);
    EXPECT_EQ(gc.clip.right, 319);
    EXPECT_EQ(gc.clip.bottom, 239);
    EXPECT_EQ(gc.colourPair[1], 0);   // pen white
    EXPECT_EQ(gc.colourPair[0], 15);  // fill black
    EXPECT_EQ(gc.state.decimalPoint, '.');
}

// Out-of-range edges are clamped to 0..319 and 0..239. An inverted clip is stored as given, not
// swapped, and a full-screen fill and a diagonal line then leave every pixel at 0.
TEST_F(GraphicsSurface, ClipIsLimitedToTheSurfaceAndAnInvertedClipDrawsNothing) {
    GR_SetClip(gc, -5, -5, 500, 500);
    EXPECT_EQ(gc.clip.left, 0);
    EXPECT_EQ(gc.clip.top, 0);
    EXPECT_EQ(gc.clip.right, 319);
    EXPECT_EQ(gc.clip.bottom, 239);
    GR_SetClip(gc, 10, 10, 5, 5);
    EXPECT_EQ(gc.clip.left, 10);
    EXPECT_EQ(gc.clip.right, 5);
    GR_SetPenColor(gc, 0);
    GR_FillRectPen(gc, 0, 0, 319, 239);
    GR_DrawLine(gc, 0, 0, 319, 239);
    EXPECT_TRUE(inked().empty());
}

// Both ends of a span are inclusive: 2..13 paints 12 pixels. In XOR mode the same span drawn twice
// gives back the bytes from before.
TEST_F(GraphicsSurface, HorizontalSpanEqualsSinglePixelsAndTwoXorSpansRestore) {
    GR_SetPenColor(gc, 0x0000FF);  // red, index 11
    GR_DrawHLine(gc, 3, 2, 13);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(pixel(x, 3), (x >= 2 && x <= 13) ? 11 : 0) << x;

    const auto before = frame;
    GR_SetDrawMode(gc, kDrawXor);
    GR_DrawHLine(gc, 3, 1, 17);
    EXPECT_NE(frame, before);
    GR_DrawHLine(gc, 3, 1, 17);
    EXPECT_EQ(frame, before);
}

// Fill starts white (index 0) and pen black (15). In swap mode the rectangle drawn with the pen
// comes out red, the colour just given as fill. Once swap mode ends, slot 0 holds red and slot 1
// still holds black.
TEST_F(GraphicsSurface, FillColourSetWhileSwappedLandsInTheSlotInUse) {
    GR_SetFillColor(gc, 0xFFFFFF);
    GR_SetPenColor(gc, 0x000000);
    GR_SetDrawMode(gc, kDrawSwap);
    GR_SetFillColor(gc, 0x0000FF);  // red
    GR_FillRectPen(gc, 0, 0, 0, 0);
    EXPECT_EQ(pixel(0, 0), 11);
    GR_SetDrawMode(gc, 0);
    EXPECT_EQ(gc.colourPair[0], 11);
    EXPECT_EQ(gc.colourPair[1], 15);
}

// The values show a full turn of 4096 and a unit value of 1024. 3072 gives -1024, and 5120 wraps
// to 1024. Worked case: 32 units is 2π·32/4096 ≈ 0.049 rad, and 1024·sin(0.049) ≈ 50.2, which
// truncates to 50. Atan2 of (0, 0) returns 0, and (5, 5) gives 512, the same as (1, 1).
TEST(GraphicsTrigonometry, SineAndArctangentFollowTheirTables) {
    const std::pair<int, int> sines[] = {{0, 0},     {1024, 1024}, {2048, 0},  {3072, -1024}, {32, 50},
                                         {-1024, -1024}, {4096 + 1024, 1024}, {5120, 1024}};
    for (auto [a, v] : sines) EXPECT_EQ(GR_Sin(a), v) << a;
    EXPECT_EQ(GR_Cos(0), 1024);
    struct Case {
        int dx, dy, angle;
    };
    const Case atans[] = {{1, 0, 0},    {0, 1, 1024},  {-1, 0, 2048}, {0, -1, 3072},
                          {1, 1, 512},  {-1, -1, 2560}, {5, 5, 512},  {0, 0, 0}};
    for (const Case& c : atans) EXPECT_EQ(GR_Atan2(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
    // For the direction (10, 0), a perpendicular of length 4 is (0, 4).
    int ox = 0, oy = 0;
    GR_PerpOffset(10, 0, 4, ox, oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 4);
}

// From (0,0) to (9,3) the line sets exactly one pixel per column, with y stepping
// 0,0,1,1,1,2,2,2,3,3. Drawing from the other end must give the same pixels.
TEST_F(GraphicsSurface, ThinLineStepsAndIsTheSameInBothDirections) {
    GR_SetLineWidth(gc, 1);
    GR_SetPenColor(gc, 0x000000);
    GR_DrawLine(gc, 0, 0, 9, 3);
    const int ys[] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
    std::vector<std::pair<int, int>> expected;
    for (int x = 0; x < 10; ++x) expected.emplace_back(x, ys[x]);
    // This orders the list by (y, x) to match the scan order of inked().
    std::sort(expected.begin(), expected.end(),
              [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
    EXPECT_EQ(inked(), expected);
    GR_Init(gc);
    GR_SetPenColor(gc, 0x000000);
    GR_DrawLine(gc, 9, 3, 0, 0);
    EXPECT_EQ(inked(), expected);
}

// The periods read off the lists are 16 pixels for style 1, 4 for style 2, 20 for style 3 and 24
// for style 4. Style 0, the default, draws solid.
TEST_F(GraphicsSurface, DashStylesLeaveOutTheirPixels) {
    GR_SetLineWidth(gc, 1);
    GR_SetPenColor(gc, 0x000000);
    struct Case {
        int style;
        std::vector<int> drawnIn48;  // drawn x of a line from 0 to 47
    };
    std::vector<Case> cases = {{1, {6, 7, 8, 9, 22, 23, 24, 25, 38, 39, 40, 41}},
                               {2, {2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23, 26, 27, 30, 31, 34, 35, 38, 39, 42, 43, 46, 47}},
                               {3, {12, 13, 14, 15, 18, 19, 32, 33, 34, 35, 38, 39}},
                               {4, {12, 13, 14, 15, 18, 19, 22, 23, 36, 37, 38, 39, 42, 43, 46, 47}}};
    for (const Case& c : cases) {
        GR_Init(gc);
        GR_SetPenColor(gc, 0x000000);
        GR_SetLineStyle(gc, c.style);
        GR_DrawLine(gc, 47, 5, 0, 5);  // drawn backwards: the pattern still starts at x = 0
        std::vector<int> drawn;
        for (auto [x, y] : inked()) drawn.push_back(x);
        EXPECT_EQ(drawn, c.drawnIn48) << "style " << c.style;
    }
}

// A width-1 line between equal points plots that one point. A width-3 line between equal points
// draws nothing. A wide horizontal line inks rows 9 and 11 around y = 10, but not row 13.
TEST_F(GraphicsSurface, SinglePointsAndWideLinesBetweenEqualPoints) {
    GR_SetPenColor(gc, 0x000000);
    GR_SetLineWidth(gc, 1);
    GR_DrawLine(gc, 10, 10, 10, 10);
    EXPECT_EQ(inked(), (std::vector<std::pair<int, int>>{{10, 10}}));
    GR_Init(gc);
    GR_SetPenColor(gc, 0x000000);
    GR_SetLineWidth(gc, 3);
    GR_DrawLine(gc, 10, 10, 10, 10);
    EXPECT_TRUE(inked().empty());
    GR_DrawLine(gc, 10, 10, 30, 10);  // a wide line covers its width
    EXPECT_EQ(pixel(20, 9), 15);
    EXPECT_EQ(pixel(20, 11), 15);
    EXPECT_EQ(pixel(20, 13), 0);
}

// Radius 1 gives the 3 x 3 block without its centre. The filled radius-10 disc reaches (110,100)
// and (100,110) but not (108,108), since 8² + 8² = 128 > 10² = 100.
TEST_F(GraphicsSurface, CircleOfRadiusOneIsTheEightNeighbours) {
    GR_SetPenColor(gc, 0x000000);
    GR_DrawCircle(gc, 50, 50, 1);
    std::vector<std::pair<int, int>> expected;
    for (int y = 49; y <= 51; ++y)
        for (int x = 49; x <= 51; ++x)
            if (x != 50 || y != 50) expected.emplace_back(x, y);
    EXPECT_EQ(inked(), expected);

    GR_Init(gc);
    GR_SetPenColor(gc, 0x000000);
    GR_FillCircle(gc, 100, 100, 10);
    EXPECT_EQ(pixel(100, 100), 15);
    EXPECT_EQ(pixel(110, 100), 15);
    EXPECT_EQ(pixel(100, 110), 15);
    EXPECT_EQ(pixel(108, 108), 0);
}

// With radii 30 and 12 the widest row is 100 ± 30, from 70 to 130. The top row is 88 (100 - 12),
// and row 87 is empty. The fill is symmetric about y = 100.
TEST_F(GraphicsSurface, EllipsesStayInsideTheirRadiiAndReachThem) {
    GR_SetPenColor(gc, 0x000000);
    GR_SetLineWidth(gc, 1);
    GR_FillEllipse(gc, 100, 100, 30, 12);
    EXPECT_EQ(columns(100), std::make_pair(70, 130));
    EXPECT_EQ(columns(88).first, columns(112).first);
    EXPECT_EQ(columns(87).first, -1);

    GR_Init(gc);
    GR_SetPenColor(gc, 0x000000);
    GR_DrawEllipse(gc, 100, 100, 30, 12);
    for (auto [x, y] : inked()) {
        EXPECT_TRUE(x >= 70 && x <= 130 && y >= 88 && y <= 112) << x << "," << y;
        EXPECT_EQ(pixel(x, 200 - y), 15) << x << "," << y;  // the upper and lower halves mirror each other
    }
    for (auto [x, y] : {std::pair{70, 100}, {130, 100}, {100, 88}, {100, 112}}) EXPECT_EQ(pixel(x, y), 15) << x;
    EXPECT_EQ(pixel(100, 100), 0);
}

// The rectangle is solid even though the mode is transparent, and the transparent mode is back in
// place afterwards.
TEST_F(GraphicsSurface, FillRectIsSolidInTransparentModeAndRestoresIt) {
    GR_SetFillColor(gc, 0x0000FF);
    GR_SetDrawMode(gc, kDrawTransparent);
    GR_FillRect(gc, 2, 2, 5, 5);
    EXPECT_EQ(gc.drawMode, kDrawTransparent);
    for (int y = 2; y <= 5; ++y)
        for (int x = 2; x <= 5; ++x) EXPECT_EQ(pixel(x, y), 11);
}

TEST_F(GraphicsSurface, PolygonFillsItsInside) {
    GR_SetPenColor(gc, 0x000000);
    const GrPoint square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    GR_FillPolygon(gc, square, 5, 0);
    EXPECT_EQ(inked().size(), 121u);
    EXPECT_EQ(pixel(15, 10), 15);
    EXPECT_EQ(pixel(25, 20), 15);
    EXPECT_EQ(pixel(14, 15), 0);
}

// A 4 x 2 icon, 4 bits per pixel: values 0 1 2 0 / 3 0 0 1.
const std::uint8_t kIconBits[] = {0x01, 0x20, 0x30, 0x01};
// With the M640 palette these colours match indices 0, 15, 11 and 14.
const GrColour kIconColours[] = {0xFFFFFF, 0x000000, 0x0000FF, 0xFF0000};

// The 0x77 fill makes every pixel 7. Under the palette whose second field is 1, icon value 0
// leaves that 7 showing; under the opaque palette, value 0 paints white (0). Row 1 starts with
// value 3, which is 0xFF0000 and index 14. A palette count of 17 leaves the frame unchanged.
TEST_F(GraphicsSurface, IconPaletteTransparencyAndColours) {
    const IconPalette transparent{4, 1, 0, kIconColours};
    const IconPalette opaque{4, 0, 0, kIconColours};
    frame.fill(0x77);  // dim grey everywhere
    const IconBitmap a{4, 2, 2, 4, kIconBits, &transparent};
    GR_DrawIcon(gc, a, 10, 10);
    const int rowTransparent[] = {7, 15, 11, 7};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(10 + x, 10), rowTransparent[x]) << x;
    const IconBitmap b{4, 2, 2, 4, kIconBits, &opaque};
    GR_DrawIcon(gc, b, 10, 20);
    const int rowOpaque[] = {0, 15, 11, 0};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(10 + x, 20), rowOpaque[x]) << x;
    EXPECT_EQ(pixel(10, 21), 14);

    const IconPalette tooMany{17, 0, 0, kIconColours};
    const IconBitmap invisible{4, 2, 2, 4, kIconBits, &tooMany};
    const auto before = frame;
    GR_DrawIcon(gc, invisible, 30, 30);
    EXPECT_EQ(frame, before);
}

// The clip starts at x = 103, so bits 0..2 are skipped and drawing resumes at bit 3, not bit 0.
// Set bits paint the pen (15) and clear bits paint the fill (11). For bits 3..8 (1 0 0 1 0 1) that
// gives 15 11 11 15 11 15. x = 109 is past the 9-pixel width.
TEST_F(GraphicsSurface, OneBitBitmapUsesTheColourPairAndStartsAtTheRightBitWhenClipped) {
    const std::uint8_t bits[] = {0b10110010, 0b10000000};  // 9 pixels: 1 0 1 1 0 0 1 0 1
    GR_SetPenColor(gc, 0x000000);
    GR_SetFillColor(gc, 0x0000FF);
    GR_SetClip(gc, 103, 0, 319, 239);
    GR_Blit(gc, 100, 5, 9, 1, 1, 1, 1, 2, bits, nullptr);
    const int expected[] = {0, 0, 0, 15, 11, 11, 15, 11, 15};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(pixel(100 + i, 5), expected[i]) << i;
    EXPECT_EQ(pixel(109, 5), 0);
}

// Every drawing operation keeps inside the clip rectangle.
TEST_F(GraphicsSurface, ClippedDrawingNeverTouchesPixelsOutsideTheClip) {
    // A fixed seed makes every run draw the same 200 cases, so a failing round number can be
    // replayed.
    std::mt19937 random(12345);
    auto any = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::array<std::uint8_t, 16 * 8> bits{};  // up to 16 rows of 8 bytes
    for (auto& b : bits) b = static_cast<std::uint8_t>(any(0, 255));
    for (int round = 0; round < 200; ++round) {
        GR_Init(gc);
        // Every pixel now reads 3. The pen (15) and fill (11) both differ from 3, and XOR with
        // either changes 3, so any touched pixel shows up.
        frame.fill(0x33);
        // The clip may start off the surface and may be inverted (by up to 5 pixels) before
        // clamping.
        const int left = any(-20, 330), top = any(-20, 250);
        GR_SetClip(gc, left, top, left + any(-5, 120), top + any(-5, 120));
        // The clip is copied after GR_SetClip has clamped it, so the check uses the rectangle that
        // drawing actually uses.
        const GrClip clip = gc.clip;
        GR_SetPenColor(gc, 0x000000);
        GR_SetFillColor(gc, 0x0000FF);
        GR_SetDrawMode(gc, static_cast<std::uint8_t>(any(0, 7)));
        GR_SetLineWidth(gc, any(0, 2) == 0 ? 4 : 1);
        GR_SetLineStyle(gc, any(0, 4));
        const int x = any(-100, 400), y = any(-100, 300);
        // round % 7 cycles through lines, rectangles, filled and outlined circles, two blit
        // shapes, and horizontal plus vertical spans.
        switch (round % 7) {
        case 0: GR_DrawLine(gc, x, y, any(-100, 400), any(-100, 300)); break;
        case 1: GR_FillRect(gc, x, y, x + any(0, 200), y + any(0, 200)); break;
        case 2: GR_FillCircle(gc, x, y, any(0, 60)); break;
        case 3: GR_DrawCircle(gc, x, y, any(0, 60)); break;
        case 4: GR_Blit(gc, x, y, any(1, 16), any(1, 16), 1, 1, 1 << any(0, 2), 8, bits.data(), nullptr); break;
        case 5: GR_Blit(gc, x, y, any(1, 8), any(1, 8), any(1, 3), any(1, 3), 1, 8, bits.data(), nullptr); break;
        default: GR_DrawHLine(gc, y, x, any(-100, 400)); GR_DrawVLine(gc, x, y, any(-100, 300)); break;
        }
        for (int py = 0; py < kScreenHeight; ++py)
            for (int px = 0; px < kScreenWidth; ++px) {
                const bool inside = px >= clip.left && px <= clip.right && py >= clip.top && py <= clip.bottom;
                if (!inside) {
                    // ASSERT ends the test at the first stray pixel instead of reporting thousands
                    // of them.
                    ASSERT_EQ(pixel(px, py), 3) << "round " << round << " at " << px << "," << py;
                }
            }
    }
}

// The context's frame is the pixel area of the picture itself, starting after the header, so
// GR_WriteScreenBmp must reverse the rows in place.
TEST(GraphicsScreenPicture, AFrameBufferInsideThePictureIsTurnedInPlace) {
    std::vector<std::uint8_t> picture(kScreenBmpBytes, 0);
    GrContext gc(std::span<std::uint8_t, kFrameBufferBytes>(picture.data() + kScreenBmpHeaderBytes, kFrameBufferBytes),
                 kM640Palette, nullptr);
    GR_Init(gc);
    GR_PutPixel(gc, 0, 0, 5);
    GR_PutPixel(gc, 3, 239, 9);
    GR_PutPixel(gc, 0, 120, 7);
    GR_WriteScreenBmp(gc, 0, picture);
    const auto header = GR_ScreenBmpHeader(kM640Palette, 0);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), picture.begin()));
    // 118 is the 54-byte header plus 16 palette entries of 4 bytes. Row 239 holds 9 at x = 3,
    // which is the low nibble of byte 1 of file row 0.
    EXPECT_EQ(picture[118 + 1], 0x09);             // file row 0 is the top-down row 239
    EXPECT_EQ(picture[118 + 239 * 160], 0x50);     // file row 239 is row 0
    // Frame row r goes to file row 239 - r, so row 120 becomes file row 119.
    EXPECT_EQ(picture[118 + 119 * 160], 0x70);     // row 120 of 240 goes to file row 119
}

}  // namespace
}  // namespace lumetra
