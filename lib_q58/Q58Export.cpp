// The library's export. Its C name begins with an underscore and a capital letter, which C++ keeps for the
// implementation, so the function has an ordinary name and takes the export's name as its symbol.

#include <cstddef>
#include <span>

#include "Q58Api.h"
#include "Q58Screen.h"

extern "C" __attribute__((visibility("default"))) std::int16_t ScrnGetScreenBmp(std::uint16_t index,
                                                                                 const std::uint8_t* records,
                                                                                 std::uint8_t* out)
    __asm__("_SCRN_GetScreenBmp");

std::int16_t ScrnGetScreenBmp(std::uint16_t index, const std::uint8_t* records, std::uint8_t* out) {
    using namespace lumetra;
    if (!records || !out) return q58::codigo::kEstado;
    const std::span<const std::uint8_t, q58::kRecordBytes> record(records + std::size_t{index} * q58::kRecordBytes,
                                                                 q58::kRecordBytes);
    return static_cast<std::int16_t>(q58::DrawQ58Screen(record, std::span<std::uint8_t, kScreenBmpBytes>(out, kScreenBmpBytes)));
}
