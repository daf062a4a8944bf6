// The library's pure steps: screens, CSV, calendar, event lists, scope and trend layouts.

#include "ByteCursor.h"
#include "CsvConversion.h"
#include "Downloads.h"
#include "G6xApi.h"
#include "LinkClock.h"
#include "MemoryCsvFolder.h"
#include "PeerData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Views the string's characters as bytes without copying, so the span is only valid while s lives
// unchanged; every caller passes it straight into a call.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Pixel (x, y) of a decoded screen file.
int Pixel(const std::vector<std::uint8_t>& bmp, int x, int y) { return bmp[1078 + static_cast<std::size_t>(y * 320 + x)]; }

// Writes blocks into memory through a FILE*.
struct MemoryFile {
    // tmpfile gives an anonymous temporary file that the C library removes when it is closed here;
    // builders write into file directly.
    MemoryFile() : file(tmpfile()) {}
    ~MemoryFile() { std::fclose(file); }
    // Flushes first so that ftell counts every buffered write, then reads everything from the
    // start; afterwards the position is back at the end, so later writes append after what was
    // read.
    std::vector<std::uint8_t> bytes() {
        std::fflush(file);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(std::ftell(file)));
        std::rewind(file);
        // A short read yields an empty vector rather than partial contents.
        if (!out.empty() && std::fread(out.data(), 1, out.size(), file) != out.size()) out.clear();
        return out;
    }
    std::FILE* file;
};

// One block as Blocks splits it: records in file order, where tags[i] and payloads[i] describe the
// same record, ending with its code-265 closing record.
struct Block {
    std::vector<std::pair<int, int>> tags;  // code, channel
    std::vector<std::vector<std::uint8_t>> payloads;
};

// Splits a log store into blocks of records using the payload sizes of the format.
std::vector<Block> Blocks(const std::vector<std::uint8_t>& file) {
    // Starts with one open block; each code-265 record closes it and opens the next.
    std::vector<Block> blocks(1);
    g6x::ByteCursor in(file);
    while (in.remaining() >= 2) {
        // A tag is a little-endian 16-bit word with the code in the upper 11 bits and the channel
        // in the low 5: code 266 on channel 3 is 266 · 32 + 3 = 8515.
        const std::uint16_t tag = in.le16();
        const int code = tag >> 5;
        // Sizes follow what the builders write: 1 byte for 256, 4 for the date (u16 year, u8
        // month, u8 day), 5 for the time (three u8 and a u16 of milliseconds), 6 for a 48-bit time
        // or the closing record, and 8 otherwise, as four 16-bit words or two floats.
        std::size_t size = 8;
        if (code == 256) size = 1;
        else if (code == 257) size = 4;
        else if (code == 258) size = 5;
        else if (code == 259 || code == 260 || code == 768) size = 6;
        else if (code == 265) size = 6;
        else if (code >= 261 && code <= 264) size = 8;
        blocks.back().tags.emplace_back(code, tag & 31);
        const std::string payload = in.text(size);
        blocks.back().payloads.emplace_back(payload.begin(), payload.end());
        if (code == 265) blocks.emplace_back();
    }
    // The block still open after the last 265 record is dropped, together with any records that
    // followed that record.
    blocks.pop_back();
    return blocks;
}

// Reads n bytes from at as a little-endian number, starting with the highest byte and shifting
// each lower one in below it.
std::uint64_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
    std::uint64_t v = 0;
    // Example: bytes {0xE8, 0x03} give 0x03 then 0x03E8 = 1000. An n above 8 would shift bytes out
    // of the 64-bit result; the tests use at most 6.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

}  // namespace

// Every screen starts with the same full first row of colour 9, so each case's codes describe row
// 1, and copy codes have rows above them to read.
TEST(G6xScreenDecoding, RunLengthCodesAndEdges) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> codes;  // after a first row of colour 9
        std::vector<std::pair<int, int>> pixels;  // x of row 1, colour
    };
    // A run code is 0x80 plus the colour, followed by a count byte c that gives c + 2 pixels: 254
    // and 62 make exactly one 320-pixel row.
    std::vector<std::uint8_t> firstRow = {0x80 | 9, 254, 0x80 | 9, 62};  // 256 + 64 pixels of colour 9
    // First case: count 3 gives five pixels of colour 5 at x 0 to 4. The plain byte 0x7F then sets
    // x 5 to 127. A missing count read as -1 gives -1 + 2 = 1 pixel, and a copy code with count 0
    // copies two pixels.
    const Case cases[] = {
        {"run of colour 5", {0x85, 0x03, 0x7F}, {{0, 5}, {4, 5}, {5, 127}}},
        {"copy from the row above", {0xFF, 0x00, 0x01}, {{0, 9}, {1, 9}, {2, 1}}},
        {"copy from 64 rows above the first row gives colour 0", {0xC0, 0x00}, {{0, 0}, {1, 0}}},
        {"data ending: the row above continues", {0x02}, {{0, 2}, {1, 9}, {319, 9}}},
        {"a missing count reads as -1: a run of one pixel", {0x85}, {{0, 5}, {1, 9}}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> codes = firstRow;
        codes.insert(codes.end(), c.codes.begin(), c.codes.end());
        // DecodeScreen gives a value that tests false on refusal, as the wrong-magic check below
        // shows.
        const auto bmp = g6x::DecodeScreen(g6x_peer::ScreenBytes(codes));
        ASSERT_TRUE(bmp) << c.what;
        ASSERT_EQ(bmp->size(), g6x::kScreenFileSize) << c.what;
        for (auto [x, colour] : c.pixels) EXPECT_EQ(Pixel(*bmp, x, 1), colour) << c.what << " x=" << x;
        // Nothing after row 1 is coded, so every later row continues the row above; row 239, the
        // last, must therefore equal row 2.
        EXPECT_EQ(Pixel(*bmp, 5, 239), Pixel(*bmp, 5, 2)) << c.what;
    }
}

TEST(G6xScreenDecoding, RunsStopAtTheRowEndAndTheHeaderIsFixed) {
    // The run of colour 4 asks for more pixels than the row has left. It stops at x 319, and the
    // next byte, 6, starts row 1 instead of the surplus spilling into it.
    std::vector<std::uint8_t> codes = {0x80 | 3, 254, 0x80 | 3, 58, 0x84, 10, 0x06};  // 318 pixels, then 12 asked
    const auto bmp = g6x::DecodeScreen(g6x_peer::ScreenBytes(codes));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(Pixel(*bmp, 318, 0), 4);
    EXPECT_EQ(Pixel(*bmp, 319, 0), 4);
    EXPECT_EQ(Pixel(*bmp, 0, 1), 6);
    // These first 30 bytes do not depend on the codes and are compared byte for byte.
    const std::uint8_t header[] = {'B', 'M', 0x36, 0x30, 0x01, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0, 40, 0, 0, 0,
                                   0x40, 0x01, 0, 0, 0x10, 0xFF, 0xFF, 0xFF, 1, 0, 8, 0};
    EXPECT_EQ(std::memcmp(bmp->data(), header, sizeof header), 0);
    // Two further four-byte little-endian header fields are read through Le.
    EXPECT_EQ(Le(*bmp, 46, 4), 256u);
    EXPECT_EQ(Le(*bmp, 50, 4), 64u);
    EXPECT_EQ((*bmp)[54 + 4 * 5 + 1], 10);  // palette entry 5: its three bytes as received, then 0
    EXPECT_EQ((*bmp)[54 + 4 * 5 + 3], 0);
    // Replacing byte 7 of the wrapped input with '!' makes DecodeScreen refuse the whole input
    // before decoding.
    auto wrongMagic = g6x_peer::ScreenBytes(codes);
    wrongMagic[7] = '!';
    EXPECT_FALSE(g6x::DecodeScreen(wrongMagic));
    // An empty code list still decodes into a file of the full fixed size.
    EXPECT_EQ(g6x::DecodeScreen(g6x_peer::ScreenBytes({}))->size(), g6x::kScreenFileSize);
}

TEST(G6xCsv, NumberAndTimeFormats) {
    // 230.456f is a float literal widened to double, so the formatted text comes from the float's
    // rounding. The decimals shrink as the magnitude grows: 0.5 gets five, 1000 one and -12345.6
    // none, while zero gets eight. Each value ends with a semicolon.
    const std::pair<double, const char*> numbers[] = {{230.456f, "230.46;"}, {0.5, "0.50000;"}, {0, "0.00000000;"},
                                                      {-12345.6, "-12346;"}, {1000, "1000.0;"}, {0.00001, "0.00001000;"}};
    for (auto [v, text] : numbers) EXPECT_EQ(g6x::FormatCsvNumber(v), text) << v;
    // Month, day, hour, minute and second are zero-padded to two digits, milliseconds to three.
    EXPECT_EQ(g6x::FormatCsvTime(2005, 3, 4, 9, 5, 7, 42), "2005/03/04 09:05:07:042;");
    EXPECT_EQ(g6x::FormatCsvTime(2005, 11, 14, 19, 35, 17, 5), "2005/11/14 19:35:17:005;");
    // With 250 ms the text ends with a space after the semicolon, unlike the cases with 42 and 5
    // ms.
    EXPECT_EQ(g6x::FormatCsvTime(2005, 11, 14, 19, 35, 17, 250), "2005/11/14 19:35:17:250; ");
}

// A log store of the library's format: configuration with `defs`, then `blocks`.
std::vector<std::uint8_t> LogStore(const std::vector<std::tuple<int, int, float, float>>& defs,
                                   const std::vector<std::vector<std::uint8_t>>& blocks, int year = 2005,
                                   int month = 12, int day = 31, int hour = 23, int minute = 59, int second = 59,
                                   int ms = 900) {
    // The configuration is finished into a temporary file as block number 1, so its bytes are
    // exactly what the library's builder writes; data blocks are then appended raw after it.
    MemoryFile f;
    g6x::BlockBuilder b;
    // Records in order: code 256 holding 4, the date, the time, then one record per definition
    // with gain and offset as floats. The default moment of 2005-12-31 23:59:59.900 plus a trend
    // time of 200 ms appears in the CSV as 2006/01/01 00:00:00:100.
    b.start();
    b.tag(256, 0);
    b.u8(4);
    b.tag(257, 0);
    b.u16(static_cast<std::uint16_t>(year));
    b.u8(static_cast<std::uint8_t>(month));
    b.u8(static_cast<std::uint8_t>(day));
    b.tag(258, 0);
    b.u8(static_cast<std::uint8_t>(hour));
    b.u8(static_cast<std::uint8_t>(minute));
    b.u8(static_cast<std::uint8_t>(second));
    b.u16(static_cast<std::uint16_t>(ms));
    for (auto [code, ch, gain, offset] : defs) {
        b.tag(code, ch);
        b.f32(gain);
        b.f32(offset);
    }
    b.finish(f.file, 1);
    std::vector<std::uint8_t> out = f.bytes();
    for (const auto& block : blocks) out.insert(out.end(), block.begin(), block.end());
    return out;
}

// Builds one trend block numbered 2. It holds a code-259 record with ms as a 48-bit time, then one
// record per entry with the word 1 and the values raw, raw + 1 and raw + 2.
std::vector<std::uint8_t> TrendBlock(std::uint64_t ms, const std::vector<std::tuple<int, int, std::int16_t>>& entries) {
    g6x::BlockBuilder b;
    b.start();
    b.tag(259, 0);
    b.u48(ms);
    for (auto [code, ch, raw] : entries) {
        b.tag(code, ch);
        b.u16(1);
        b.u16(static_cast<std::uint16_t>(raw));
        // The additions happen in int before the cast to 16 bits, so raw -1 gives 0xFFFF, 0x0000
        // and 0x0001.
        b.u16(static_cast<std::uint16_t>(raw + 1));
        b.u16(static_cast<std::uint16_t>(raw + 2));
    }
    MemoryFile f;
    b.finish(f.file, 2);
    return f.bytes();
}

TEST(G6xCsv, ConvertsTrendsIntoOneFilePerQuantity) {
    std::vector<std::tuple<int, int, float, float>> defs;
    // The four code-266 definitions on channels 0 to 3 are one quantity and share one output file
    // and one line.
    for (int ch = 0; ch < 4; ++ch) defs.emplace_back(266, ch, 0.1f, 0.0f);
    defs.emplace_back(272, 0, 0.01f, 0.0f);
    defs.emplace_back(726, 3, 1.0f, 0.0f);
    std::vector<std::tuple<int, int, std::int16_t>> entries;
    for (int ch = 0; ch < 4; ++ch) entries.emplace_back(266, ch, 2300);
    entries.emplace_back(272, 0, 5000);
    entries.emplace_back(726, 3, -1);  // words 0xFFFF, 0x0000, 0x0001
    auto block = TrendBlock(200, entries);
    // The closing record fills the block's last 8 bytes (2-byte tag, 6-byte payload). The energy
    // entry ends just before it, so this offset is the middle of its three value words, the one
    // after 0xFFFF.
    const std::size_t energy = block.size() - 8 - 4;  // the energy's second word becomes 0x0001
    // With value words 0xFFFF and 0x0001 the converter reads one 32-bit number, low word first:
    // 0xFFFF + 1 · 65536 = 131071, the number in the Wh file.
    block[energy] = 1;
    block[energy + 1] = 0;
    MemoryCsvFolder out;
    ASSERT_EQ(g6x::ConvertTrendsToCsv(LogStore(defs, {block}), out), 0);
    // One file per quantity, each named with a three-digit order prefix.
    ASSERT_EQ(out.files.size(), 3u);
    // A line is the time, then for each channel the leading word 1 and three values scaled by the
    // gain: 2300 · 0.1 = 230.00, 2301 · 0.1 = 230.10 and 2302 · 0.1 = 230.20. Lines end with a
    // lone CR.
    EXPECT_EQ(out.files["000V_RMS.csv"],
              "2006/01/01 00:00:00:100; 1;230.00;230.10;230.20;1;230.00;230.10;230.20;1;230.00;230.10;230.20;"
              "1;230.00;230.10;230.20;\r");
    // 5000 · 0.01 = 50.000, 5001 · 0.01 = 50.010 and 5002 · 0.01 = 50.020.
    EXPECT_EQ(out.files["001FREQUENCY.csv"], "2006/01/01 00:00:00:100; 1;50.000;50.010;50.020;\r");
    EXPECT_EQ(out.files["002Wh_NEW.csv"], "2006/01/01 00:00:00:100; 1;131071;\r");
}

TEST(G6xCsv, RefusesMalformedInputAndExistingFiles) {
    const std::vector<std::tuple<int, int, float, float>> defs = {{266, 0, 1, 0}};
    const auto good = LogStore(defs, {TrendBlock(1000, {{266, 0, 1}})});
    MemoryCsvFolder twice;
    // A second conversion into the same folder finds its files present and refuses.
    EXPECT_EQ(g6x::ConvertTrendsToCsv(good, twice), 0);
    EXPECT_EQ(g6x::ConvertTrendsToCsv(good, twice), ZAVIK_G6X_ILLEGAL_FILENAME);
    // CopyEventsFile writes events.csv with each LF turned into CR LF, and it too refuses when the
    // file exists.
    EXPECT_EQ(g6x::CopyEventsFile(Bytes("a\nb"), twice), 0);
    EXPECT_EQ(twice.files["events.csv"], "a\r\nb");
    EXPECT_EQ(g6x::CopyEventsFile(Bytes("x"), twice), ZAVIK_G6X_ILLEGAL_FILENAME);

    // Four definitions of one code in a row convert, as the previous test shows; a fifth makes the
    // input malformed.
    std::vector<std::tuple<int, int, float, float>> fiveColumns(5, {266, 0, 1.0f, 0.0f});
    auto noWiring = good;
    // The store begins with the wiring tag 256 · 32 = 0x2000, stored as bytes 0x00, 0x20; clearing
    // byte 1 leaves a tag of code 0.
    noWiring[1] = 0;  // the first tag becomes code 0
    const std::pair<const char*, std::vector<std::uint8_t>> bad[] = {
        {"unknown code", LogStore({{250, 0, 1, 0}}, {})},
        {"five definitions in a run", LogStore(fiveColumns, {})},
        {"no wiring record", noWiring},
        {"month 13", LogStore(defs, {}, 2005, 13)},
        {"entry of another code", LogStore(defs, {TrendBlock(1000, {{267, 0, 1}})})},
        {"truncated configuration", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
    };
    // Each case gets a fresh folder, so a refusal comes from the input and not from files left by
    // an earlier case.
    for (const auto& [what, bytes] : bad) {
        MemoryCsvFolder out;
        EXPECT_EQ(g6x::ConvertTrendsToCsv(bytes, out), ZAVIK_G6X_ERRORS_IN_INPUT_FILE) << what;
    }
    // A file whose first data block is an event block gives the files without lines.
    g6x::BlockBuilder event;
    event.start();
    // The event block holds only a code-260 record with a 48-bit time and is numbered 2, like a
    // trend block.
    event.tag(260, 0);
    event.u48(5);
    MemoryFile f;
    event.finish(f.file, 2);
    MemoryCsvFolder out;
    EXPECT_EQ(g6x::ConvertTrendsToCsv(LogStore(defs, {f.bytes()}), out), 0);
    EXPECT_EQ(out.files["000V_RMS.csv"], "");
}

// A log store that ends inside a data block is malformed, wherever the cut falls; one that ends
// between blocks is complete.
TEST(G6xCsv, AFileThatEndsInsideABlockIsMalformed) {
    const std::vector<std::tuple<int, int, float, float>> defs = {{266, 0, 1, 0}};
    const auto configuration = LogStore(defs, {});
    const auto whole = LogStore(defs, {TrendBlock(1000, {{266, 0, 1}})});
    MemoryCsvFolder complete;
    EXPECT_EQ(g6x::ConvertTrendsToCsv(configuration, complete), 0);
    // Cuts run from one byte past the configuration to one byte short of the whole store, so each
    // falls inside the trend block. The cut exactly at the configuration's end is the complete
    // case checked before the loop.
    for (std::size_t cut = configuration.size() + 1; cut < whole.size(); ++cut) {
        MemoryCsvFolder out;
        const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_EQ(g6x::ConvertTrendsToCsv(bytes, out), ZAVIK_G6X_ERRORS_IN_INPUT_FILE) << "cut at " << cut;
    }
}

// A duration that is not a number leaves the entry unrecorded and the parse successful, also
// when the data end inside the skipped text.
TEST(G6xEvents, NonNumericDurationIsSkippedEvenAtTheEndOfTheData) {
    // After the non-numeric duration, each text stops at a different point: a CR, before the
    // comma, or before the line end.
    const std::pair<const char*, std::string> cases[] = {
        {"line end", "20050301000000.250,L1,DIP,-,180V\r"},
        {"end of data before the comma", "20050301000000.250,L1,DIP,-"},
        {"end of data before the line end", "20050301000000.250,L1,DIP,n/a,180"},
    };
    for (const auto& [what, text] : cases) {
        g6x::ByteCursor in(Bytes(text));
        g6x::ParsedEvent e;
        EXPECT_TRUE(g6x::ParseEvent(in, e)) << what;
        EXPECT_FALSE(e.recorded) << what;
    }
}

TEST(G6xCalendar, SecondsSince2003AndDifferences) {
    g6x::ParsedTime reference, later, earlier, base;
    ASSERT_TRUE(g6x::ParseTimeText("20050227235959.500", reference));
    ASSERT_TRUE(g6x::ParseTimeText("20050301000000.250", later));
    // 2005 is not a leap year, so from 23:59:59.500 on 27 February to 00:00:00.250 on 1 March is
    // one day and 750 ms: 86400000 + 750 = 86400750.
    EXPECT_EQ(g6x::TimeDifference(g6x::ToSeconds2003(later), g6x::ToSeconds2003(reference)), 86400750u);
    g6x::ParseTimeText("20050131120000.000", earlier);
    g6x::ParseTimeText("20050201000000.000", base);
    // From noon on 31 January to midnight on 1 February is 12 h = 43200000 ms. This pair is passed
    // with the earlier time first and still yields a positive difference.
    EXPECT_EQ(g6x::TimeDifference(g6x::ToSeconds2003(earlier), g6x::ToSeconds2003(base)), 43200000u);
    g6x::ParsedTime t{2003, 1, 1, 0, 0, 1, 0};
    // The count starts at 2003-01-01 00:00:00, so one second past it gives 1.
    EXPECT_EQ(g6x::ToSeconds2003(t).seconds, 1u);
    t = {2003, 13, 1, 0, 0, 0, 0};  // carried into January 2004
    // 2003 has 365 days, so its month 13 becomes 2004-01-01, which is 365 · 86400 seconds after
    // the start.
    EXPECT_EQ(g6x::ToSeconds2003(t).seconds, 365u * 86400u);
    t = {2002, 12, 31, 0, 0, 0, 0};
    // A date before the start gives 0 rather than wrapping round.
    EXPECT_EQ(g6x::ToSeconds2003(t).seconds, 0u);
    g6x::ParsedTime noStop;
    // Only '.' is accepted between the seconds and the milliseconds.
    EXPECT_FALSE(g6x::ParseTimeText("20050301000000x250", noStop));
}

TEST(G6xEvents, ParsesEntriesOfTheEventList) {
    struct Case {
        const char* entry;
        bool parses;
        bool recorded;
        int channel, code;
        std::uint32_t duration;
        float value;
    };
    // Channels L1 and A give 0, L2 gives 1, and L3 and C give 2; N and L1N2 are refused. DIP,
    // SWEEP, INTERRUPTION and RAPIDVOLTCHANGE give codes 261 to 264; HZ and HARMONIC parse
    // unrecorded, SPIKE is refused. Durations are h:m:s:ms, so 1:2:3:4 = 3600000 + 120000 + 3000 +
    // 4 = 3723004. HARMONIC takes an extra field, refused when too long. A dash, empty or
    // oversized duration parses but stays unrecorded.
    const Case cases[] = {
        {"20050301000000.250,L2,SWEEP,0:0:1:500,231.5V\r", true, true, 1, 262, 1500, 231.5f},
        {"20050301000000.250,A,DIP,1:2:3:4,180.0V\r", true, true, 0, 261, 3723004, 180.0f},
        {"20050301000000.250,C,INTERRUPTION,0:0:0:20,0.5V\r", true, true, 2, 263, 20, 0.5f},
        {"20050301000000.250,L1,RAPIDVOLTCHANGE,0:0:0:10,3.5%\r", true, true, 0, 264, 10, 3.5f},
        {"20050301000000.250,L3,HZ,0:0:0:10,50.1Hz\r", true, false, 2, 0, 10, 50.1f},
        {"20050301000000.250,L1,HARMONIC,H5a,0:0:0:1,2.0%\r", true, false, 0, 0, 1, 2.0f},
        {"20050301000000.250,L1,HARMONIC,H5abc,0:0:0:1,2.0%\r", false, false, 0, 0, 0, 0},
        {"20050301000000.250,L1,DIP,-,180V\r", true, false, 0, 261, 0, 0},
        {"20050301000000.250,L1,DIP\r", false, false, 0, 0, 0, 0},
        {"20050301000000.250,L1,DIP,\r", true, false, 0, 261, 0, 0},
        {"20050301000000.250,N,DIP,0:0:0:1,1V\r", false, false, 0, 0, 0, 0},
        {"20050301000000.250,L1,SPIKE,0:0:0:1,1V\r", false, false, 0, 0, 0, 0},
        {"20050301000000.250,L1N2,DIP,0:0:0:1,1V\r", false, false, 0, 0, 0, 0},
        {"20050301000000.250,L1,DIP,1234567890:0:0:1,1V\r", true, false, 0, 261, 0, 0},
        // The list may end right after its last value, with or without the unit.
        {"20050301000000.250,L2,DIP,0:0:1:500,180.5V", true, true, 1, 261, 1500, 180.5f},
        {"20050301000000.250,L2,DIP,0:0:1:500,180.5", true, true, 1, 261, 1500, 180.5f},
    };
    for (const Case& c : cases) {
        const std::string text = c.entry;
        g6x::ByteCursor in(Bytes(text));
        g6x::ParsedEvent e;
        EXPECT_EQ(g6x::ParseEvent(in, e), c.parses) << c.entry;
        // Fields of a refused entry are not checked.
        if (!c.parses) continue;
        EXPECT_EQ(e.recorded, c.recorded) << c.entry;
        EXPECT_EQ(e.channel, c.channel) << c.entry;
        // The channel is compared for every entry that parses; code, duration and value only for
        // recorded ones.
        if (c.recorded) {
            EXPECT_EQ(e.code, c.code) << c.entry;
            EXPECT_EQ(e.durationMs, c.duration) << c.entry;
            EXPECT_FLOAT_EQ(e.value, c.value) << c.entry;
        }
    }
}

TEST(G6xEvents, TheListAfterADashDurationGoesOn) {
    // The first line holds two timestamps, and event times are offsets from the first one. An
    // event at 00:00:00.250 on 1 March is therefore 86400750 ms after it, as in the calendar test.
    const std::string list = "20050227235959.500,20050301000000.000\r"
                             "20050301000000.250,L1,DIP,-,180V\r"
                             "20050301000000.250,L2,SWELL,0:0:1:500,231.5V\r";
    g6x::SteppingClock clock;
    g6x::MemoryPort port({});
    g6x::InstrumentLink link(port);
    MemoryFile f;
    std::uint16_t block = 4;
    // The dash entry adds no record but does not end the list, so the SWELL entry after it is
    // still written; the counter goes from 4 to 5 for the single block.
    g6x::WriteEventBlocks(link, Bytes(list), 2, f.file, block);
    EXPECT_EQ(block, 5);
    const auto blocks = Blocks(f.bytes());
    ASSERT_EQ(blocks.size(), 1u);
    const Block& b = blocks[0];
    ASSERT_EQ(b.tags.size(), 3u);
    EXPECT_EQ(b.tags[0], std::make_pair(260, 1));
    // The code-260 record's 48-bit time is the event's offset from the list's first timestamp.
    EXPECT_EQ(Le(b.payloads[0], 0, 6), 86400750u);
    EXPECT_EQ(b.tags[1], std::make_pair(262, 1));
    // The duration 0:0:1:500 is stored as 1500 in the four bytes after the first four.
    EXPECT_EQ(Le(b.payloads[1], 4, 4), 1500u);
    EXPECT_EQ(b.tags[2], std::make_pair(265, 1));
    // The closing record counts the block's three records, itself included, and carries block
    // number 5.
    EXPECT_EQ(Le(b.payloads[2], 0, 2), 3u);
    EXPECT_EQ(Le(b.payloads[2], 4, 2), 5u);
}

TEST(G6xScope, ChannelListAndStoreLayout) {
    // After the first line comes a count and then that many channels: 2, then 0 and 4.
    EXPECT_EQ(g6x::ParseScopeChannelList("0\r2,0,4\r"), (std::vector<int>{0, 4}));
    // Each refused list differs from a valid one in a single respect: a non-digit, a channel 9, no
    // final CR, a semicolon separator, or a count of nine.
    for (const char* bad : {"0\r2,/\r", "0\r2,9\r", "0\r2,0", "0\r2,0;1\r", "0\r9,0,1,2,3,4,5,6,7,0\r"})
        EXPECT_FALSE(g6x::ParseScopeChannelList(bad)) << bad;

    // The voltage channel holds pairs s · 2 + v per sample and a 2005 timestamp; the current
    // channel holds single values 1000 + s and a 2000 timestamp.
    const auto voltage = g6x_peer::ScopeChannelBytes(0.5f, 0.0002f, "20050304090507.042", true,
                                                     [](int s, int v) { return static_cast<std::uint16_t>(s * 2 + v); });
    const auto current = g6x_peer::ScopeChannelBytes(0.25f, 0.0001220703125f, "20001122000000.000", false,
                                                     [](int s, int) { return static_cast<std::uint16_t>(1000 + s); });
    g6x::MemoryPort port({});
    g6x::InstrumentLink link(port);
    g6x::BlockBuilder config;
    config.start();
    config.addRecords(1);
    MemoryFile f;
    std::uint16_t number = 0;
    // The channel numbers {0, 4} pair up in order with the two byte buffers that follow.
    ASSERT_EQ(g6x::WriteScopeBlocks(link, {0, 4}, {voltage, current}, config, f.file, number), 0);
    // One configuration block plus one block per sample: 301 blocks, so 300 samples.
    EXPECT_EQ(number, 301);
    const auto blocks = Blocks(f.bytes());
    ASSERT_EQ(blocks.size(), 301u);
    // Date and time come from the first listed channel (year 2005, not 2000), followed by codes
    // 769 and 770 and the closing record.
    EXPECT_EQ(blocks[0].tags, (std::vector<std::pair<int, int>>{{257, 0}, {258, 0}, {769, 0}, {770, 0}, {265, 0}}));
    EXPECT_EQ(Le(blocks[0].payloads[0], 0, 2), 2005u);
    EXPECT_EQ(Le(blocks[0].payloads[4], 0, 2), 5u);  // record count 1 + 2 + 2
    const Block& last = blocks[300];
    // Block 300 holds sample 299, and its time grows by 122 per sample.
    EXPECT_EQ(Le(last.payloads[0], 0, 6), 299u * 122u);  // the step of the last listed channel
    EXPECT_EQ(Le(last.payloads[1], 2, 2), 598u);           // pair values of channel 0
    EXPECT_EQ(Le(last.payloads[1], 6, 2), 0u);
    EXPECT_EQ(Le(last.payloads[2], 2, 2), 0u);             // single values of channel 4
    EXPECT_EQ(Le(last.payloads[2], 6, 2), 1299u);
    // A channel shorter than its layout is refused.
    const std::vector<std::uint8_t> shortChannel(voltage.begin(), voltage.end() - 1);
    config.start();
    // One byte short is enough to fail the whole write with a communication error.
    EXPECT_EQ(g6x::WriteScopeBlocks(link, {0}, {shortChannel}, config, f.file, number), ZAVIK_G6X_COMMUNICATION_ERROR);
}

TEST(G6xTrends, DefinitionsIntervalsAndCountsChecked) {
    struct Case {
        const char* what;
        std::uint32_t revision;
        std::uint32_t interval;
        std::uint32_t records;
        std::size_t entries;
        int result;
        std::uint64_t lastTime;
        std::size_t blocks;  // the configuration and one block per complete record
    };
    // The last time is records · interval: 5 · 25 = 125 under revision 2, 5 · 20 = 100 under
    // revision 1, and 5 · 600000 = 3000000. With two definitions each record needs two entries, so
    // nine entries make four complete records, ending at 4 · 1000 = 4000 in five blocks.
    const Case cases[] = {{"revision 2 turns 20 ms into 25", 2, 20, 5, 10, 0, 125, 6},
                          {"revision 1 keeps 20 ms", 1, 20, 5, 10, 0, 100, 6},
                          {"600000 ms", 1, 600000, 5, 10, 0, 3000000, 6},
                          // The four complete records are kept and the shortfall reported.
                          {"fewer entries than announced", 1, 1000, 5, 9, ZAVIK_G6X_COMMUNICATION_ERROR, 4000, 5},
                          {"no entries at all", 1, 1000, 5, 0, ZAVIK_G6X_COMMUNICATION_ERROR, 0, 1}};
    for (const Case& c : cases) {
        g6x_peer::TrendData data;
        data.records = c.records;
        data.intervalMs = c.interval;
        data.definitions = {{1, 0, 0, 0.1f, 0}, {1, 0, 3, 0.1f, 0}};
        // resize copies this one entry into every slot, so all records carry identical values.
        data.entries.resize(c.entries, {1, 2, 3, 0xFFF9});
        g6x::MemoryPort port({});
        g6x::InstrumentLink link(port);
        // The link's dataRevision decides whether an interval of 20 ms is written as 25.
        link.dataRevision = c.revision;
        g6x::BlockBuilder config;
        config.start();
        config.addRecords(1);
        MemoryFile f;
        std::uint16_t number = 0;
        ASSERT_EQ(g6x::WriteTrendBlocks(link, g6x_peer::TrendBytes(data), config, f.file, number), c.result) << c.what;
        const auto blocks = Blocks(f.bytes());
        ASSERT_EQ(blocks.size(), c.blocks) << c.what;
        // The definitions appear after the date and time records, as code 266 on channels 0 and 3.
        EXPECT_EQ(blocks[0].tags[2], std::make_pair(266, 0)) << c.what;
        EXPECT_EQ(blocks[0].tags[3], std::make_pair(266, 3)) << c.what;
        // With only the configuration block there is no trend block to inspect.
        if (c.blocks == 1) continue;
        const auto& last = blocks.back();
        EXPECT_EQ(Le(last.payloads[0], 0, 6), c.lastTime) << c.what;
        EXPECT_EQ(Le(last.payloads[1], 0, 2), 1u) << c.what;  // status AND 7
        EXPECT_EQ(Le(last.payloads[1], 2, 2), 1u) << c.what;
    }
}

// Without definitions a record owes no entries: only the first trend block (it carries the
// interval) is written, whatever the count says.
TEST(G6xTrends, AStoreWithoutDefinitionsWritesAtMostTheFirstTrendBlock) {
    for (const std::uint32_t records : {0u, 1u, 3u}) {
        g6x_peer::TrendData data;
        data.records = records;
        data.intervalMs = 1000;
        g6x::MemoryPort port({});
        g6x::InstrumentLink link(port);
        link.dataRevision = 1;
        g6x::BlockBuilder config;
        config.start();
        config.addRecords(1);
        MemoryFile f;
        std::uint16_t number = 0;
        EXPECT_EQ(g6x::WriteTrendBlocks(link, g6x_peer::TrendBytes(data), config, f.file, number), 0) << records;
        const auto blocks = Blocks(f.bytes());
        // Zero records leave only the configuration block; one or three add just the first trend
        // block.
        ASSERT_EQ(blocks.size(), records == 0 ? 1u : 2u) << records;
        if (records == 0) continue;
        EXPECT_EQ(blocks[1].tags, (std::vector<std::pair<int, int>>{{259, 0}, {265, 0}})) << records;
        // The first trend block's time is one interval, 1000 ms.
        EXPECT_EQ(Le(blocks[1].payloads[0], 0, 6), 1000u) << records;
    }
}

// The wiring record from the "GC" reply: names compared on their first five characters, in
// list order; an empty name is index 0, an unknown one an error; no record unless the first
// field is 1 to 3.
TEST(G6xTrends, WiringRecordFromTheConfigurationReply) {
    struct Case {
        const char* reply;
        int result;
        int index;  // -1: no wiring record
    };
    // Only the first five characters are compared, so IT_NO_NEUTRAL gives 1 while IT gives 3, and
    // "2.5 WATT" and "2 WATT" part at their second character.
    const Case cases[] = {
        {"1,WYE", 0, 4},           {"2,IT_NO_NEUTRAL", 0, 1}, {"3,IT", 0, 3},
        {"1,SPLIT", 0, 2},         {"1,DELTA_X", 0, 5},       {"1,2.5 WATT", 0, 13},
        {"1,2 WATT", 0, 12},       {"1,", 0, 0},              {"1,BOGUS", ZAVIK_G6X_COMMUNICATION_ERROR, -1},
        {"4,WYE", 0, -1},          {"0,WYE", 0, -1},          {"", 0, -1},
    };
    g6x::SteppingClock clock;
    // The link reads through this registered stepping clock for the whole loop; the registration
    // is cleared after the last case so later tests do not inherit it.
    g6x::SetLinkClock(&clock);
    for (const Case& c : cases) {
        // Each reply is "0", a CR, the case's fields and a final CR, queued as the port's only
        // answer.
        const std::string reply = std::string("0\r") + c.reply + "\r";
        g6x::MemoryPort port({std::vector<std::uint8_t>(reply.begin(), reply.end())});
        g6x::InstrumentLink link(port);
        g6x::BlockBuilder block;
        block.start();
        // A failing case finishes no block, so the checks below run only for successes.
        EXPECT_EQ(g6x::WriteConfigRecord(link, block), c.result) << c.reply;
        if (c.result != 0) continue;
        MemoryFile f;
        std::uint16_t number = 0;
        ASSERT_TRUE(block.finish(f.file, ++number)) << c.reply;
        const auto blocks = Blocks(f.bytes());
        ASSERT_EQ(blocks.size(), 1u) << c.reply;
        // A wiring record exists only when the block's first record is code 256 on channel 0; its
        // one-byte payload is the index.
        const bool wiring = !blocks[0].tags.empty() && blocks[0].tags[0] == std::make_pair(256, 0);
        EXPECT_EQ(wiring, c.index >= 0) << c.reply;
        if (wiring && c.index >= 0) {
            EXPECT_EQ(Le(blocks[0].payloads[0], 0, 1), static_cast<unsigned>(c.index)) << c.reply;
        }
    }
    g6x::SetLinkClock(nullptr);
}

TEST(G6xTrends, MonitorModeKeepsOneLongTermFlickerValueInTwelve) {
    g6x_peer::TrendData data;
    data.records = 144;
    data.intervalMs = 600000;
    // Gain 1 and offset 0 make the stored words equal the raw values written here.
    data.definitions = {{36, 0, 0, 1, 0}, {36, 0, 1, 1, 0}, {36, 0, 2, 1, 0}};  // PLT on three channels
    for (std::uint32_t i = 1; i <= data.records; ++i)
        for (int ch = 0; ch < 3; ++ch) data.entries.push_back({static_cast<std::int16_t>(i * 10 + ch), 0, 0, 1});
    g6x::MemoryPort port({});
    g6x::InstrumentLink link(port);
    link.dataRevision = 1;
    link.monitor = true;
    g6x::BlockBuilder config;
    config.start();
    MemoryFile f;
    std::uint16_t number = 0;
    ASSERT_EQ(g6x::WriteTrendBlocks(link, g6x_peer::TrendBytes(data), config, f.file, number), 0);
    const auto blocks = Blocks(f.bytes());
    // The configuration plus one block per record.
    ASSERT_EQ(blocks.size(), 145u);
    // Reads the first value word of channel ch's entry in block record; payload 0 is the trend
    // time.
    auto raw1 = [&](int record, int ch) { return Le(blocks[static_cast<std::size_t>(record)].payloads[1 + static_cast<std::size_t>(ch)], 2, 2); };
    // Blocks 1 to 11 hold 0. From record 12 on, every twelve records advance one position through
    // the entries in order, and all channels of a block show that value. Position p is record p /
    // 3 + 1, channel p % 3: record 144 is position 11, record 4, channel 2, value 42, and record
    // 143 is position 10, value 41.
    EXPECT_EQ(raw1(11, 0), 0u);
    EXPECT_EQ(raw1(12, 0), 10u);  // position 0: record 1, channel 0
    EXPECT_EQ(raw1(23, 2), 10u);
    EXPECT_EQ(raw1(24, 1), 11u);  // position 1: record 1, channel 1
    EXPECT_EQ(raw1(144, 0), 42u);  // position 11: record 4, channel 2
    EXPECT_EQ(raw1(143, 0), 41u);
}
