// Draws every screen of the fixture gallery and writes, per screen, NAME.bmp (the screen picture), NAME.frame
// (the frame buffer, top row first) and NAME.rec (the record) into the folder given as the argument.
// Used by check_screen_bmp.py, which decodes the pictures with an independent decoder.

#include <cstdio>
#include <string>
#include <vector>

#include "M640ScreenBuilder.h"
#include "draw.h"

namespace {

bool writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    lumetra::M640ScreenRenderer renderer;
    std::vector<std::uint8_t> picture(lumetra::kScreenBmpBytes);
    for (const auto& [name, record] : lumetra::fixtures::m640ScreenGallery()) {
        lumetra::DrawScreen(renderer, record);
        if (lumetra::ScreenToBmp(renderer, picture) != 0) return 1;
        const auto frame = renderer.frameBuffer();
        const std::string stem = folder + "/" + name;
        if (!writeFile(stem + ".bmp", picture.data(), picture.size()) ||
            !writeFile(stem + ".frame", frame.data(), frame.size()) ||
            !writeFile(stem + ".rec", record.data(), record.size())) {
            std::fprintf(stderr, "cannot write %s\n", stem.c_str());
            return 1;
        }
    }
    return 0;
}
