// Random bytes as a handheld analyser's screen file: the picture reader must refuse what is not
// an 8-bit BMP and never read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "G6xScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)PantallaG6xNormalizada(std::span(data, size));
    return 0;
}
