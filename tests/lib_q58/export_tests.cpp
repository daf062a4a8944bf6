// The library through its one export, bound with dlopen and dlsym like the program binds it.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Q58Api.h"
#include "Q58ScreenBuilder.h"

namespace {

using q58fixture::ScreenRecord;

// The library is opened once per suite; every test calls the export through the shared draw_,
// which takes a record index, the record bytes and a 38518-byte picture buffer.
class Q58Export : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library_ = dlopen(Q58_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        // kScreenBmpExport names the export; a failed lookup leaves draw_ null.
        draw_ = reinterpret_cast<lumetra::q58::ScreenBmpFunction>(dlsym(library_, lumetra::q58::kScreenBmpExport));
        ASSERT_NE(draw_, nullptr);
    }
    static void TearDownTestSuite() {
        // library_ stays null when dlopen failed, so there is nothing to close.
        if (library_) dlclose(library_);
    }
    static inline void* library_ = nullptr;
    static inline lumetra::q58::ScreenBmpFunction draw_ = nullptr;
};

TEST_F(Q58Export, OnlyTheScreenFunctionIsExported) {
    // Neither the plain init name nor the two C++-mangled internal names may resolve.
    EXPECT_EQ(dlsym(library_, "GR_Init"), nullptr);
    EXPECT_EQ(dlsym(library_, "_ZN7lumetra7GR_InitERNS_9GrContextE"), nullptr);
    EXPECT_EQ(dlsym(library_, "_ZN7lumetra3q5813DrawQ58ScreenENSt3__14spanIKhLm1680EEENS2_IhLm38518EEE"), nullptr);
}

TEST_F(Q58Export, ValidationTable) {
    struct Case {
        int state, type, subMode, dateFormat;
        int code;
    };
    // In the expected codes the hundreds follow the type: 2xx for type 0, 3xx for type 2, 4xx for
    // type 3, 5xx for types 4 and 5, 6xx for type 6; 100 marks an unknown state, 101 an unknown
    // type, and 811 the date format 3.
    const Case cases[] = {
        {3, 0, 0, 0, 100},  {255, 6, 0, 0, 100}, {0, 7, 0, 0, 101},
        {0, 0, 0, 0, 0},    {0, 1, 1, 0, 0},     {0, 0, 2, 0, 200},  {2, 0, 1, 0, 201},  {1, 0, 0, 0, 203},
        {2, 1, 2, 0, 0},    {2, 0, 6, 0, 0},     {2, 0, 7, 0, 201},
        {0, 2, 3, 0, 0},    {0, 2, 4, 0, 300},   {1, 2, 0, 0, 301},  {2, 2, 2, 0, 301},
        {0, 3, 2, 0, 0},    {0, 3, 3, 0, 400},   {2, 3, 2, 0, 401},  {2, 3, 7, 0, 401},  {1, 3, 0, 0, 403},
        {0, 4, 1, 0, 0},    {0, 5, 2, 0, 500},   {2, 4, 8, 0, 501},  {2, 5, 7, 0, 0},    {1, 5, 0, 0, 503},
        {1, 6, 0, 0, 0},    {1, 6, 1, 0, 602},   {0, 6, 0, 0, 603},  {2, 6, 0, 0, 603},
        {0, 0, 0, 3, 811},  {1, 6, 0, 2, 0},
    };
    for (const auto& c : cases) {
        ScreenRecord r(c.state, c.type, c.subMode);
        r.dateFormat(c.dateFormat);
        // Prefilling with 0xA5 makes every byte the call writes visible.
        std::vector<std::uint8_t> out(38518, 0xA5);
        // Index 0 selects the one record passed.
        const int code = draw_(0, r.bytes().data(), out.data());
        EXPECT_EQ(code, c.code) << "state " << c.state << " type " << c.type << " sub-mode " << c.subMode
                                << " date format " << c.dateFormat;
        if (code != 0) {
            // On any error the 'B' 'M' signature bytes must stay unwritten.
            EXPECT_EQ(out[0], 0xA5) << "no header is written on error " << code;
            EXPECT_EQ(out[1], 0xA5);
        }
        if (c.code == 100) {
            // An unknown state must leave all 38518 bytes untouched.
            EXPECT_EQ(out, std::vector<std::uint8_t>(38518, 0xA5)) << "nothing is drawn for an unknown state";
        }
    }
}

TEST_F(Q58Export, PayloadSelectorsOutsideTheirValues) {
    struct Case {
        const char* what;
        ScreenRecord record;
        int code;
    };
    std::vector<Case> cases;
    // Each case starts from a screen that draws and moves one selector past its values.
    cases.push_back({"inrush time base 6", ScreenRecord(1, 6, 0).u8(32, 6), 604});
    cases.push_back({"inrush range 4", ScreenRecord(1, 6, 0).u8(33, 1).u8(34, 4), 606});
    cases.push_back({"inrush 241 columns", ScreenRecord(1, 6, 0).i16(998, 241), 605});
    cases.push_back({"spectrum scale code 5", ScreenRecord(0, 3, 2).i16(32, 5), 404});
    cases.push_back({"spectrum largest 7500", ScreenRecord(0, 3, 2).i16(68, 500).i16(74, 7500), 405});
    // With 500 at offset 68 the largest value 7000 still draws while 7500 is refused with 405.
    cases.push_back({"spectrum largest 7000", ScreenRecord(0, 3, 2).i16(68, 500).i16(74, 7000), 0});
    cases.push_back({"recording kind 5", ScreenRecord(0, 0, 0).recording(5, 0), 710});
    cases.push_back({"waveform time base 5", ScreenRecord(0, 2, 0).i16(10, 5), 302});
    cases.push_back({"curve of 241 points", ScreenRecord(2, 0, 2).u8(31, 241), 704});
    cases.push_back({"first cursor 240", ScreenRecord(2, 0, 2).u8(31, 10).u8(32 + 726, 240).u8(32 + 727, 255), 708});
    cases.push_back({"second cursor 250", ScreenRecord(2, 0, 2).u8(31, 10).u8(32 + 726, 255).u8(32 + 727, 250), 709});
    cases.push_back({"curve beyond every scale", ScreenRecord(2, 0, 2).u8(31, 2).curve(32, 2, 0, [](int i) { return i * 32000; }), 703});
    for (const auto& c : cases) {
        std::vector<std::uint8_t> out(38518, 0);
        EXPECT_EQ(draw_(0, c.record.bytes().data(), out.data()), c.code) << c.what;
    }
}

TEST_F(Q58Export, PictureHeaderSizeAndRows) {
    ScreenRecord r(1, 6, 0);
    std::vector<std::uint8_t> out(38518, 0);
    ASSERT_EQ(draw_(0, r.bytes().data(), out.data()), 0);
    // The reads use host byte order, matching the file's little-endian fields on a little-endian
    // host.
    auto u32 = [&](std::size_t o) { std::uint32_t v; std::memcpy(&v, out.data() + o, 4); return v; };
    auto u16 = [&](std::size_t o) { std::uint16_t v; std::memcpy(&v, out.data() + o, 2); return v; };
    EXPECT_EQ(out[0], 'B');
    EXPECT_EQ(out[1], 'M');
    // File size 38518 is the 118-byte offset plus 38400 pixel bytes.
    EXPECT_EQ(u32(2), 38518u);
    // 118 is the 14-byte file header, the 40-byte info header and 16 palette entries of 4 bytes.
    EXPECT_EQ(u32(10), 118u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 320u);
    EXPECT_EQ(u32(22), 240u);
    EXPECT_EQ(u16(26), 1);
    EXPECT_EQ(u16(28), 4);
    // 240 rows of 160 bytes, each byte holding two 4-bit pixels of a 320-pixel row.
    EXPECT_EQ(u32(34), 38400u);
    EXPECT_EQ(u32(38), 0u);
    EXPECT_EQ(u32(42), 0u);
    EXPECT_EQ(u32(46), 16u);
    // Palette entry 8 is lavender b0b0e8, stored blue, green, red, 0.
    EXPECT_EQ(out[54 + 32], 0xE8);
    EXPECT_EQ(out[54 + 33], 0xB0);
    EXPECT_EQ(out[54 + 34], 0xB0);
    // The file's first row is the screen's bottom row (white page), its last row the lavender title bar.
    EXPECT_EQ(out[118], 0x00);
    // Byte 80 of the last row holds pixels 160 and 161, both index 8.
    EXPECT_EQ(out[118 + 239 * 160 + 80], 0x88);
}

TEST_F(Q58Export, DrawsTheRecordAtTheIndex) {
    // Records lie back to back, 1680 bytes each, so index n starts at n × 1680.
    std::vector<std::uint8_t> records(3 * 1680, 0);
    const ScreenRecord second(1, 6, 0);
    std::memcpy(records.data() + 1680, second.bytes().data(), 1680);
    records[2 * 1680] = 3;  // the third record has an unknown state
    std::vector<std::uint8_t> out(38518, 0);
    EXPECT_EQ(draw_(1, records.data(), out.data()), 0);
    // The state byte of the third record makes index 2 fail with 100, while index 1 draws the
    // valid second record.
    EXPECT_EQ(draw_(2, records.data(), out.data()), 100);
}

}  // namespace
