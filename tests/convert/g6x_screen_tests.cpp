// Loading the handheld analysers' screen pictures.

#include "G6xScreen.h"

#include "ByteWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// An 8-bit BMP of w x h stored top row first (like the library's); pixel (x, y) = 10 * y + x.
std::vector<std::uint8_t> TopDownBmp(int w, int h) {
    const int stride = (w + 3) & ~3;
    lumetra::ByteWriter out;
    out.u8('B');
    out.u8('M');
    out.u32(static_cast<std::uint32_t>(1078 + stride * h));
    out.u32(0);
    out.u32(1078);
    out.u32(40);
    out.i32(w);
    out.i32(-h);
    out.u16(1);
    out.u16(8);
    for (int i = 0; i < 4; ++i) out.u32(0);
    out.u32(256);
    out.u32(64);
    for (int i = 0; i < 256; ++i) out.u32(static_cast<std::uint32_t>(i * 0x010203));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < stride; ++x) out.u8(x < w ? static_cast<std::uint8_t>(10 * y + x) : 0);
    return {out.buffer().begin(), out.buffer().end()};
}

// Named after this process, so that test runs side by side never share a file.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + std::to_string(::getpid()) + "-" + name;
}

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// The pixel rows of a BMP file as an image decoder sees them, top row first.
std::string DecodeWithPillow(const std::string& path) {
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                "print(list(im.getdata()))\" " + path + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe)) text += buf;
    pclose(pipe);
    return text;
}

}  // namespace

TEST(G6xScreen, StoresTheScreenUprightAsABottomUpBmp) {
    const auto input = TopDownBmp(5, 3);
    const auto stored = PantallaG6xNormalizada(input);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1078u + 8u * 3u);
    EXPECT_EQ((*stored)[22], 3);  // positive height: bottom row first
    // The first stored row is the bottom row of the picture.
    EXPECT_EQ((*stored)[1078], 20);
    EXPECT_EQ((*stored)[1078 + 8 * 2 + 4], 4);

    const std::string in = TempPath("g6x_screen_in.bmp");
    const std::string out = TempPath("g6x_screen_out.bmp");
    Write(in, input);
    Write(out, *stored);
    const std::string expected = DecodeWithPillow(in);
    if (expected.empty()) GTEST_SKIP() << "python3-pil is not installed";
    EXPECT_EQ(DecodeWithPillow(out), expected);
    std::remove(in.c_str());
    std::remove(out.c_str());
}

TEST(G6xScreen, RefusesWhatIsNotAnEightBitBmp) {
    auto truncated = TopDownBmp(320, 240);
    truncated.resize(truncated.size() - 1);
    auto fourBit = TopDownBmp(4, 4);
    fourBit[28] = 4;
    auto huge = TopDownBmp(4, 4);
    huge[18] = 0xFF;
    huge[19] = 0xFF;
    for (const auto& bytes : {truncated, fourBit, huge, std::vector<std::uint8_t>{'B', 'M'}})
        EXPECT_FALSE(PantallaG6xNormalizada(bytes));
    ListaPantallas pantallas;
    EXPECT_FALSE(CargaPantallaG6x("/nonexistent/G6xscreen.bmp", pantallas));
    const std::string path = TempPath("g6x_screen_load.bmp");
    Write(path, TopDownBmp(320, 240));
    EXPECT_TRUE(CargaPantallaG6x(path, pantallas));
    ASSERT_EQ(pantallas.size(), 1u);
    EXPECT_EQ(pantallas[0]->Tamano(), 77878);
    std::remove(path.c_str());
}
