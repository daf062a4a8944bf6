// Random M640 screen records into the screen renderer and the picture writer.
// Byte 0 of a record is not read by the renderer; unless its top bit is set, a page kind outside 2-6 and a
// view outside 0-5 are steered into those ranges, so that most inputs reach a page.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw.h"

namespace {

void steer(std::vector<std::uint8_t>& record, std::size_t offset, int first, int count) {
    const int value = record[offset] | (record[offset + 1] << 8);
    if (value >= first && value < first + count) return;
    record[offset] = static_cast<std::uint8_t>(first + record[offset] % count);
    record[offset + 1] = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static lumetra::M640ScreenRenderer renderer;
    static std::vector<std::uint8_t> picture(lumetra::kScreenBmpBytes);
    std::vector<std::uint8_t> record(data, data + size);
    if (record.size() > 45 && !(record[0] & 0x80)) {
        steer(record, 44, 2, 5);  // page kind
        steer(record, 6, 0, 6);   // view
    }
    lumetra::DrawScreen(renderer, record);
    lumetra::ScreenToBmp(renderer, picture);
    return 0;
}
