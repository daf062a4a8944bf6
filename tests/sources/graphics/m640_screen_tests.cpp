// The M640 screen renderer: composition, title bar, page elements, mends of record faults and the picture.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "M640Screen.h"
#include "M640ScreenBuilder.h"
#include "SyntheticFont.h"
#include "draw.h"

namespace lumetra {
namespace {

using fixtures::M640ScreenBuilder;

// A fresh renderer is used for every call. The frame buffer is copied out so it outlives the
// renderer and two results can be compared.
std::vector<std::uint8_t> drawn(const std::vector<std::uint8_t>& record,
                                const M640Resources& resources = M640DefaultResources()) {
    M640ScreenRenderer renderer(resources);
    DrawScreen(renderer, record);
    const auto frame = renderer.frameBuffer();
    return {frame.begin(), frame.end()};
}

// This uses the same packing as the graphics layer: 160 bytes per row, even x in the high nibble
// and odd x in the low nibble.
int pixelOf(const std::vector<std::uint8_t>& frame, int x, int y) {
    const std::uint8_t b = frame[static_cast<std::size_t>(y) * 160 + static_cast<std::size_t>(x / 2)];
    return (x & 1) ? (b & 15) : (b >> 4);
}

// First and last column of row y with the given index, or {-1, -1}.
std::pair<int, int> columnsOf(const std::vector<std::uint8_t>& frame, int y, int index, int from = 0, int to = 319) {
    // The search covers from..to inclusive, so a test can look at one half of the title bar alone.
    int first = -1, last = -1;
    for (int x = from; x <= to; ++x)
        if (pixelOf(frame, x, y) == index) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

// These indices are the nearest M640 palette entries, as in the graphics layer tests: white 0,
// black 15, red 11.
constexpr int kWhiteIndex = 0, kYellowIndex = 1, kLightBlueIndex = 6, kBlackIndex = 15, kBlueIndex = 14,
              kRedIndex = 11;

// Resources whose 16-pixel font is the synthetic box font.
struct SyntheticResources {
    // font is declared before resources, so the initialiser lambda reads a font that is already
    // built. All four font slots point at it, so every text width follows SyntheticFont::width.
    testing::SyntheticFont font;
    M640Resources resources = [this] {
        M640Resources r = M640DefaultResources();
        r.fonts = {font.font(), font.font(), font.font(), font.font()};
        return r;
    }();
};

TEST(M640Picture, HeaderRowsAndMissingBuffer) {
    M640ScreenRenderer renderer;
    M640ScreenBuilder record;
    record.pageKind(0);
    DrawScreen(renderer, record.bytes());
    GR_PutPixel(renderer.graphics(), 0, 239, 13);  // a mark on the last row

    // The buffer is one byte longer than needed and filled with 0xEE. The spare byte must keep
    // 0xEE, which shows the writer stops at kScreenBmpBytes.
    std::vector<std::uint8_t> picture(kScreenBmpBytes + 1, 0xEE);
    ASSERT_EQ(ScreenToBmp(renderer, picture), 0);
    // File size 0x9676 is 118 + 240·160 and image size 0x9600 is 240·160. Width 0x140 is 320 and
    // height 240 is positive, so the file is stored bottom-up at 4 bits per pixel.
    const std::uint8_t expectedStart[54] = {
        'B', 'M', 0x76, 0x96, 0, 0, 0, 0, 0, 0, 118, 0, 0, 0,  // file header
        40, 0, 0, 0, 0x40, 1, 0, 0, 240, 0, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0x96, 0, 0,
        0x23, 0x2E, 0, 0, 0x23, 0x2E, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(expectedStart), std::end(expectedStart), picture.begin()));
    // Palette entries 0 (white), 9 (brown) and 15 (black), blue-green-red-0.
    EXPECT_EQ(std::vector<std::uint8_t>(picture.begin() + 54, picture.begin() + 58),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0}));
    // Entry n starts at 54 + 4n, so entry 9 is at 90 and entry 15 is at 114.
    EXPECT_EQ(std::vector<std::uint8_t>(picture.begin() + 90, picture.begin() + 94),
              (std::vector<std::uint8_t>{0x2A, 0x2A, 0xA5, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(picture.begin() + 114, picture.begin() + 118),
              (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // The first row of the file is the frame buffer's last row; the byte after the picture is untouched.
    EXPECT_EQ(picture[118], 0xD0);
    const auto frame = renderer.frameBuffer();
    // The whole last frame row must equal the first row of the file, not just its first byte,
    // which carries the mark 13 as 0xD0.
    EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + 160, picture.begin() + 118 + 239 * 160));
    EXPECT_EQ(picture[kScreenBmpBytes], 0xEE);

    // A buffer one byte short, and an empty one, are both refused before any byte is written.
    std::vector<std::uint8_t> tooShort(kScreenBmpBytes - 1, 0xEE);
    EXPECT_EQ(ScreenToBmp(renderer, tooShort), kScreenToBmpNoBuffer);
    EXPECT_EQ(tooShort[0], 0xEE);
    EXPECT_EQ(ScreenToBmp(renderer, {}), kScreenToBmpNoBuffer);
}

// With page kind 0 the title bar covers rows 0..18 and every row from 19 down is white across its
// full width. A set title flag or view 3 turns the bar light blue at (150,17).
TEST(M640Screen, UnknownPageKindDrawsTheTitleBarOnWhite) {
    M640ScreenBuilder b;
    b.pageKind(0).view(0).titleFlag(0);
    const auto frame = drawn(b.bytes());
    EXPECT_EQ(pixelOf(frame, 2, 2), kYellowIndex);  // no title icon
    for (int y = 19; y < 240; ++y) ASSERT_EQ(columnsOf(frame, y, kWhiteIndex), std::make_pair(0, 319)) << y;
    b.titleFlag(1);
    EXPECT_EQ(pixelOf(drawn(b.bytes()), 150, 17), kLightBlueIndex);
    b.titleFlag(0).view(3);
    EXPECT_EQ(pixelOf(drawn(b.bytes()), 150, 17), kLightBlueIndex);
}

TEST(M640Screen, DateEndsAtPixel313AndTitleTextDecodesTheEscape) {
    SyntheticResources synthetic;
    M640ScreenBuilder b;
    b.pageKind(0).date(6, 1, 2, 3, 4).title("");
    // In the synthetic font every character here is 5 wide. Right-aligned at 314, the 85-pixel
    // date spans 229..313.
    auto frame = drawn(b.bytes(), synthetic.resources);
    // "2006-01-02, 03:04" is 17 boxes of 5 pixels, right-aligned at 314.
    EXPECT_EQ(columnsOf(frame, 3, kBlackIndex, 187, 319), std::make_pair(229, 313));

    b.title("\x1A\xE1\x4E\xE2");  // U+4E00, whose low byte cannot be stored
    frame = drawn(b.bytes(), synthetic.resources);
    // The escape is decoded to U+4E00, one 16-wide box from x = 35, which ends at 50.
    EXPECT_EQ(columnsOf(frame, 3, kBlackIndex, 0, 159), std::make_pair(35, 50));

    b.title("0123456789012345678");  // 19 characters fill the field; the status area follows at 160
    b.set8(33, 'Z');                 // no zero byte inside the 20-byte field
    frame = drawn(b.bytes(), synthetic.resources);
    // The field is read to its end, 20 characters of 5 pixels, which is 100 pixels: 35..134.
    EXPECT_EQ(columnsOf(frame, 3, kBlackIndex, 0, 159), std::make_pair(35, 134));
}

// Each icon is one pixel whose value is its number, and the slots hold icons 2 upward. The pixel
// at (0,0) therefore names the slot that was drawn. For example, view 4 with selectors (1,0) gives
// 5, which is title[3], and (1,1) gives 6, which is title[4].
TEST(M640Screen, TitleAndStatusIconsAreChosenByFlagViewAndSelectors) {
    // One-pixel icons whose colour is their number.
    static const std::uint8_t values[16] = {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70,
                                            0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0};
    static const IconPalette indices{16, 0, 0, nullptr};
    std::vector<IconBitmap> icons;
    for (int i = 0; i < 16; ++i) icons.push_back(IconBitmap{1, 1, 1, 4, &values[i], &indices});
    M640Resources r = M640DefaultResources();
    for (int i = 0; i < 7; ++i) r.icons.title[i] = &icons[static_cast<std::size_t>(2 + i)];
    for (int i = 0; i < 6; ++i) {
        r.icons.statusYellow[i] = &icons[static_cast<std::size_t>(2 + i)];
        r.icons.statusBlue[i] = &icons[static_cast<std::size_t>(8 + i)];
    }
    struct Case {
        int flag, view, a, b, titleIcon;  // index 2 + icon number (1, 2, 3, 4a, 4b, 5a, 5b), or -1
    };
    const Case cases[] = {{0, 0, 1, 1, -1}, {1, 5, 0, 0, 4}, {0, 1, 1, 1, 2}, {0, 2, 0, 0, 3}, {0, 3, 0, 0, 4},
                          {0, 4, 1, 0, 5},  {0, 4, 1, 1, 6}, {0, 5, 0, 0, 7}, {0, 5, 0, 1, 8}};
    for (const Case& c : cases) {
        M640ScreenBuilder b;
        b.pageKind(0).titleFlag(c.flag).view(c.view).titleIcons(c.a, c.b);
        const auto frame = drawn(b.bytes(), r);
        // Where no icon is drawn, (0,0) shows the bar colour: light blue with the flag set or view
        // 3, yellow otherwise.
        const int title = (c.flag || c.view == 3) ? kLightBlueIndex : kYellowIndex;
        EXPECT_EQ(pixelOf(frame, 0, 0), c.titleIcon < 0 ? title : c.titleIcon) << c.flag << c.view << c.a << c.b;
    }
    struct Status {
        int flag, value, icon;
    };
    // Flag 0 picks from statusYellow (pixels 2..7) and flag 1 from statusBlue (8..13). In these
    // cases -1 and 5 both give the last yellow icon, and 9 gives the last blue one, 13.
    const Status statuses[] = {{0, 0, 2}, {0, 4, 6}, {0, 5, 7}, {0, -1, 7}, {1, 0, 8}, {1, 3, 11}, {1, 9, 13}};
    for (const Status& s : statuses) {
        M640ScreenBuilder b;
        b.pageKind(0).titleFlag(s.flag).statusIcon(s.value);
        EXPECT_EQ(pixelOf(drawn(b.bytes(), r), 160, 1), s.icon) << s.flag << "/" << s.value;
    }
}

TEST(M640PageElements, ValueCellsFormatAndClampTheirDecimals) {
    using m640::ScreenPainter;
    struct Case {
        std::int32_t value;
        bool overload;
        int dec;
        const char* text;
    };
    const Case cases[] = {{12345, false, 2, "123.45"}, {12345, false, 0, "12345"}, {-51, false, 1, "-5.1"},
                          {12345, false, 4, "1.2345"}, {12345, false, 200, "1.2345"}, {0x7FFF, true, 1, "OL"}};
    // dec 200 gives the same text as dec 4. With the overload flag set the text is "OL", whatever
    // the value.
    for (const Case& c : cases) EXPECT_EQ(ScreenPainter::cellText(c.value, c.overload, c.dec), c.text) << c.value;
}

TEST(M640PageElements, TraceJoinsSamplesHalfwayAndStopsAtItsArray) {
    std::array<std::uint8_t, kFrameBufferBytes> frame{};
    GrContext gc(frame, kM640Palette, nullptr);
    GR_Init(gc);
    M640ScreenBuilder b;
    // These are the two samples, 10 and 20, read by the trace.
    b.set8(300, 10).set8(301, 20);
    const m640::ScreenRecord rec(b.bytes());
    m640::ScreenPainter p(gc, M640DefaultResources(), rec);
    p.pen(m640::kBlack);
    p.trace(300, 240, 2, 50, 100);
    for (int y = 100; y < 130; ++y) {
        // The jump from 10 to 20 is split at its midpoint. One column covers rows 111..115 and the
        // next covers 116..120, with no overlap and no gap.
        EXPECT_EQ(GR_GetPixel(gc, 51, y), (y >= 111 && y <= 115) ? 15 : 0) << y;
        EXPECT_EQ(GR_GetPixel(gc, 52, y), (y >= 116 && y <= 120) ? 15 : 0) << y;
    }
    // A count beyond the array is limited to it (the last sample at the record's end stays inside).
    p.trace(702, 10, 30000, 0, 0);
    // The count is cut to what the record holds, so nothing is read past its end.
    EXPECT_EQ(GR_GetPixel(gc, 11, 0), 0);
}

std::vector<std::uint8_t> galleryRecord(const std::string& name) {
    for (auto& [n, record] : fixtures::m640ScreenGallery())
        if (n == name) return record;
    // An unknown name is reported and yields an empty record, so a test fails instead of crashing.
    ADD_FAILURE() << "no gallery screen " << name;
    return {};
}

TEST(M640EventsPage, ThresholdLineEndsAt318AndTheTriggerNeedsAPositionInsideTheTrace) {
    SyntheticResources synthetic;
    M640ScreenBuilder b;
    b.pageKind(4).view(4).set16(64, 100).set16(66, 100).set8(68, 1).set16(202, 100);
    b.setSamples(204, std::vector<int>(240, 60));
    // " A=+10.0% / B=-10.0%  " is 22 boxes.
    EXPECT_EQ(columnsOf(drawn(b.bytes(), synthetic.resources), 20, kBlackIndex, 160, 319),
              std::make_pair(209, 318));

    b.set16(684, 0);
    const auto without = drawn(b.bytes());
    b.set16(684, 50);
    EXPECT_NE(drawn(b.bytes()), without);
    // Positions 101, 241, -3 and 30000 all draw exactly like position 0. Only 50 changes the
    // picture.
    for (int t : {101, 241, -3, 30000}) {
        b.set16(684, t);
        EXPECT_EQ(drawn(b.bytes()), without) << "trigger at " << t;
    }
}

TEST(M640HarmonicsPage, BarsRiseFromTheAxis) {
    M640ScreenBuilder b;
    b.pageKind(5).view(5).selection(1).setText(176, "A").set16(120, 3).set8(122, 120).set8(123, 0).set8(124, 1);
    const auto frame = drawn(b.bytes());
    for (int y = 88; y <= 208; ++y) {
        // Rows 109 and 159 are skipped because the dashed grid lines may cross the bar there.
        if (y == 109 || y == 159) continue;  // dashed grid lines
        // The bar in columns 34..36 is red from row 89 to 208. Columns 39..41 hold no red. Column
        // 44 is red only on row 208.
        for (int x = 34; x <= 36; ++x) EXPECT_EQ(pixelOf(frame, x, y), y >= 89 ? kRedIndex : kWhiteIndex) << x;
        EXPECT_EQ(columnsOf(frame, y, kRedIndex, 39, 41).first, -1) << y;
        EXPECT_EQ(pixelOf(frame, 44, y), y == 208 ? kRedIndex : kWhiteIndex) << y;
    }
}

TEST(M640ScopePage, WiringThreeLeavesTheThirdCellEmptyAndOtherViewsShowTheScope) {
    auto b = M640ScreenBuilder::from(galleryRecord("scope_three_phases"));
    auto inked = [](const std::vector<std::uint8_t>& frame, int x1, int x2) {
        int n = 0;
        for (int y = 69; y <= 227; ++y)
            for (int x = x1; x <= x2; ++x) n += pixelOf(frame, x, y) == kBlueIndex || pixelOf(frame, x, y) == kRedIndex;
        return n;
    };
    const int ox = 37;
    b.wiring(3);
    const auto frame = drawn(b.bytes());
    // ox is the left edge of the first cell. The second cell, ox+81..ox+159, must hold ink, while
    // the third, ox+161..ox+239, stays empty.
    EXPECT_GT(inked(frame, ox + 81, ox + 159), 100);
    EXPECT_EQ(inked(frame, ox + 161, ox + 239), 0);

    b.pageKind(3).view(1);
    const auto power = drawn(b.bytes());
    // Page kinds 3 and 6 with view 1 must give identical frames.
    b.pageKind(6);
    EXPECT_EQ(power, drawn(b.bytes()));
}

TEST(M640ScopePage, PhaseAngleHasAPhiMarkAndADegreeRing) {
    SyntheticResources synthetic;
    M640ScreenBuilder b;
    b.pageKind(6).selection(2).set8(554, 0).set16(60, 312).set8(62, 1);
    const auto frame = drawn(b.bytes(), synthetic.resources);
    // "31.2" is 4 boxes from x 162; the ring is centred at (182 + 3, 19 + 4).
    EXPECT_EQ(columnsOf(frame, 20, kBlackIndex, 159, 200), std::make_pair(162, 181));
    for (auto [x, y] : {std::pair{184, 22}, {186, 24}, {185, 22}})
        EXPECT_EQ(pixelOf(frame, x, y), kBlackIndex) << x << "," << y;
    // The ring's centre at (185,23) stays white.
    EXPECT_EQ(pixelOf(frame, 185, 23), kWhiteIndex);
}

TEST(M640Screen, MarksOutsideTheSampleArraysAreSkipped) {
    auto b = M640ScreenBuilder::from(galleryRecord("volts_trend"));
    b.set8(606, 0);
    for (int i = 0; i < 4; ++i) b.set16(598 + 2 * i, -1);
    const auto none = drawn(b.bytes());
    for (int p : {240, 1000, -32768}) {
        for (int i = 0; i < 4; ++i) b.set16(598 + 2 * i, p);
        // Positions 240, 1000 and -32768 draw nothing more than -1 does.
        EXPECT_EQ(drawn(b.bytes()), none) << p;
    }
}

TEST(M640Screen, CursorLinesOutsideTheSamplesDrawWhereTheyFallInsideTheScreen) {
    constexpr int kDarkMagentaIndex = 10;
    auto trend = M640ScreenBuilder::from(galleryRecord("volts_trend"));
    trend.set8(606, 1).set8(607, 0).set16(610, 241).set16(608, -2);
    M640ScreenBuilder scope;
    scope.pageKind(6).selection(1).set8(554, 1).set16(556, 260);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> record;
        std::vector<int> columns;
        int top;
        int gap;  // the row between the two runs
        int bottom;
    };
    // The values in both records lie outside the sample range, yet each line is drawn in the
    // listed columns on every row from top to bottom, except the one gap row.
    const Case cases[] = {{"trend", trend.bytes(), {276, 33}, 69, 144, 219},
                          {"scope", scope.bytes(), {298}, 59, 138, 217}};
    for (const Case& c : cases) {
        const auto frame = drawn(c.record);
        for (int x : c.columns) {
            for (int y = c.top; y <= c.bottom; ++y) {
                if (y == c.gap) continue;
                EXPECT_EQ(pixelOf(frame, x, y), kDarkMagentaIndex) << c.name << " " << x << "," << y;
            }
        }
    }
}

TEST(M640HarmonicsPage, TrendArrowsFollowTheSelectionAndTheWiring) {
    struct Case {
        int selection;
        int wiring;
        bool arrows;
    };
    const Case cases[] = {{1, 0, true}, {1, 2, false}, {4, 0, false}};
    for (const Case& c : cases) {
        M640ScreenBuilder b;
        b.pageKind(5).view(4).selection(c.selection).wiring(c.wiring);
        const auto frame = drawn(b.bytes());
        int inked = 0;
        for (int y = 24; y <= 38; ++y)
            for (int x = 2; x <= 16; ++x) inked += pixelOf(frame, x, y) != kWhiteIndex;
        // In these cases arrows appear only for selection 1 with wiring 0.
        EXPECT_EQ(inked > 0, c.arrows) << c.selection << " " << c.wiring;
    }
}

TEST(M640Screen, EveryScreenStartsCleanAndShortRecordsReadAsZeroPadded) {
    const auto title = galleryRecord("title_only");
    M640ScreenRenderer renderer;
    DrawScreen(renderer, galleryRecord("events_graph"));
    DrawScreen(renderer, title);
    const auto frame = renderer.frameBuffer();
    // Drawing events_graph first must leave no trace once title_only is drawn over it.
    EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.end()), drawn(title));

    std::vector<std::uint8_t> shortRecord(title.begin(), title.begin() + 50);
    // Bytes past a short record read as zero, so the record cut to its first 50 bytes must give
    // the same frame as the full title_only record.
    EXPECT_EQ(drawn(shortRecord), drawn(title));
}

}  // namespace
}  // namespace lumetra
