// Draws every screen of the fixture gallery through the built library (dlopen and dlsym) and writes NAME.bmp
// into the folder given, for check_q58_pictures.py.
//
// Usage: lib_q58_screen_dump LIBRARY FOLDER

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "Q58Api.h"
#include "Q58ScreenBuilder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LIBRARY FOLDER\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto draw = reinterpret_cast<lumetra::q58::ScreenBmpFunction>(dlsym(library, lumetra::q58::kScreenBmpExport));
    if (!draw) return 1;
    int failures = 0;
    for (const auto& screen : q58fixture::Gallery()) {
        std::vector<std::uint8_t> picture(38518, 0);
        const int code = draw(0, screen.record.bytes().data(), picture.data());
        if (code != 0) {
            std::fprintf(stderr, "%s: code %d\n", screen.name.c_str(), code);
            ++failures;
            continue;
        }
        std::ofstream out(std::string(argv[2]) + "/" + screen.name + ".bmp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    }
    dlclose(library);
    return failures == 0 ? 0 : 1;
}
