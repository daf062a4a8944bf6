#pragma once
// The one export of libZavik_Q58.so, as its callers bind it with dlsym.
//
//   std::int16_t _SCRN_GetScreenBmp(std::uint16_t index, const std::uint8_t* records, std::uint8_t* out);
//
// Draws record number `index` of an array of 1,680-byte screen records into `out`, a 38,518-byte screen
// picture, and returns 0; any other result is an error code, and then the picture's header is not written.

#include <cstdint>

namespace lumetra::q58 {

using ScreenBmpFunction = std::int16_t (*)(std::uint16_t index, const std::uint8_t* records, std::uint8_t* out);
inline constexpr const char* kScreenBmpExport = "_SCRN_GetScreenBmp";
inline constexpr const char* kLibraryFileName = "libZavik_Q58.so";

}  // namespace lumetra::q58
