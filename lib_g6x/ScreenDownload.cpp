// Screen pictures and the list of stored screens.
//
// Screen data from the instrument: magic "ZBRLE2D\0" (8), 7 unused bytes, 64 palette entries of
// 3 bytes, then run-length coded pixels, 240 rows of 320, top row first. A code byte b below 0x80
// is one pixel of colour b; from 0x80 on, c = b & 0x7F and a count n follow: n + 2 pixels of
// colour c (c < 0x40), or copied from the row 128 - c rows above (c >= 0x40). Runs stop at the
// row's end. The picture is written as an 8-bit top-down BMP of 77,878 bytes.

#include "ByteCursor.h"
#include "Downloads.h"
#include "Files.h"
#include "G6xApi.h"

#include <algorithm>
#include <cstring>

namespace g6x {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr std::size_t kMaxScreenId = 20;
constexpr std::size_t kMaxListLine = 97;
constexpr std::uint8_t kMagic[8] = {'Z', 'B', 'R', 'L', 'E', '2', 'D', 0};

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void WriteBmpHeaders(std::vector<std::uint8_t>& out) {
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(kScreenFileSize));
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 1078);
    Put32(out, 40);
    Put32(out, kWidth);
    Put32(out, static_cast<std::uint32_t>(-kHeight));
    Put16(out, 1);
    Put16(out, 8);
    for (int i = 0; i < 4; ++i) Put32(out, 0);  // compression, image size, resolutions
    Put32(out, 256);
    Put32(out, 64);
}

// The pixel above (row - up, col), or colour 0 when that row lies above the picture.
std::uint8_t Above(const std::vector<std::uint8_t>& pixels, int row, int col, int up) {
    return row - up >= 0 ? pixels[static_cast<std::size_t>((row - up) * kWidth + col)] : 0;
}

void DecodePixels(ByteCursor& in, std::vector<std::uint8_t>& pixels) {
    int row = 0, col = 0;
    while (row < kHeight) {
        std::uint8_t* line = pixels.data() + static_cast<std::size_t>(row * kWidth);
        if (!in.has(1)) {
            // Past the end of the data every code copies one pixel from the row above.
            line[col] = Above(pixels, row, col, 1);
            ++col;
        } else if (const std::uint8_t b = in.u8(); b < 0x80) {
            line[col++] = b;
        } else {
            const int c = b & 0x7F;
            // A count missing at the end of the data reads as -1: a run of one pixel.
            const int run = in.has(1) ? in.u8() + 2 : 1;
            for (int i = 0; i < run && col < kWidth; ++i, ++col)
                line[col] = c < 0x40 ? static_cast<std::uint8_t>(c) : Above(pixels, row, col, 128 - c);
        }
        if (col >= kWidth) {
            ++row;
            col = 0;
        }
    }
}

// A stored screen's identifier goes into the "QP" command: it must fit, and a control byte (a CR
// ends the command early, an ESC cancels it) would make the instrument hear another command.
bool FitsInCommand(const char* screen) {
    const std::size_t length = std::strlen(screen);
    if (length > kMaxScreenId) return false;
    return std::all_of(screen, screen + length, [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DecodeScreen(std::span<const std::uint8_t> data) {
    if (data.size() < 8 || std::memcmp(data.data(), kMagic, 8) != 0) return std::nullopt;
    ByteCursor in(data.subspan(8));
    in.skip(7);
    std::vector<std::uint8_t> out;
    out.reserve(kScreenFileSize);
    WriteBmpHeaders(out);
    for (int i = 0; i < 64; ++i) {
        for (int k = 0; k < 3; ++k) out.push_back(in.u8());
        out.push_back(0);
    }
    out.resize(out.size() + 192 * 4, 0);
    // A short palette leaves the pixel codes with nothing to read.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth * kHeight), 0);
    DecodePixels(in, pixels);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

int DownloadScreen(InstrumentLink& link, std::FILE* target, const char* folder, const char* screen) {
    constexpr int kError = ZAVIK_G6X_COMMUNICATION_ERROR;
    if (screen && !FitsInCommand(screen)) return kError;
    TemporaryFile print;
    if (!print.create(folder, "PrintData.dat")) return kError;
    const std::string command = screen ? std::string("QP ") + screen : std::string("QP");
    std::uint32_t size = 0;
    if (!link.CommandOrError(command) || !link.ReadNumber(size)) return kError;
    link.storeSize = size;
    link.bytesReceived = 0;
    if (!link.ReceiveTransfer([&](std::span<const std::uint8_t> b) { return print.append(b); })) return kError;
    print.close();
    const auto bmp = DecodeScreen(print.content());
    if (!bmp) return kError;
    return std::fwrite(bmp->data(), 1, bmp->size(), target) == bmp->size() ? ZAVIK_G6X_NO_ERROR : kError;
}

int WriteScreenList(InstrumentLink& link, std::FILE* target) {
    constexpr int kError = ZAVIK_G6X_COMMUNICATION_ERROR;
    std::uint32_t count = 0;
    if (!link.CommandOrError("GP") || !link.ReadNumber(count)) return kError;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!link.ReadText()) return kError;
        std::string line = link.Reply() + ",";
        if (!link.ReadText()) return kError;
        line += link.Reply() + ",";
        if (line.size() > kMaxListLine + 2) return kError;
        line += " \r\n";
        if (std::fwrite(line.data(), 1, line.size(), target) != line.size()) return kError;
    }
    return ZAVIK_G6X_NO_ERROR;
}

}  // namespace g6x
