#pragma once
// The memory image of the M640 three-phase logger as the download assembles it and the
// conversion reads it. All numbers are little-endian.
//
//   offset 0           header, 46 bytes (command 102, format 5, counts and offsets)
//   thumbnail offset   712-byte screen records
//   screen offset      712-byte screen records
//   set-up offset      set-up block, 92 bytes
//   record offset      log records, size by log mode
//   curve offset       curve points, 16, 12 or 8 bytes (0 when there are none)
//
// The header's counts and offsets come from the instrument: every region is checked against
// the image's length before it is read, in 64-bit arithmetic.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "TDateTime.h"

inline constexpr std::size_t kM640HeaderSize = 46;
inline constexpr std::size_t kM640SetupSize = 92;
inline constexpr std::size_t kM640ScreenRecordSize = 712;
inline constexpr std::size_t kM640LogHeadSize = 10;

struct M640ImageHeader {
    std::uint16_t command = 0;         // 0: must be 102
    std::uint16_t format = 0;          // 2: must be 5
    std::uint16_t thumbnailCount = 0;  // 4
    std::int32_t thumbnailOffset = 0;  // 6
    std::uint16_t screenCount = 0;     // 10
    std::int32_t screenOffset = 0;     // 12
    std::int16_t logMode = 0;          // 16
    std::int32_t setupOffset = 0;      // 18
    std::uint32_t recordCount = 0;     // 22
    std::int32_t recordOffset = 0;     // 26
    std::int32_t curveCount = 0;       // 30
    std::int32_t curveOffset = 0;      // 34
    std::int32_t reserved1 = 0;        // 38
    std::int32_t reserved2 = 0;        // 42
};

struct M640SetupBlock {
    std::int16_t logMode = 0;               // 2: 0-13
    std::int16_t wiring = 0;                // 6: 0-4; 1 and 4 are delta
    std::int16_t voltageRange = 0;          // 8: 35-49
    std::int16_t currentRange = 0;          // 10: 50 and 51 scale the clamp range
    std::int16_t frequencyCode = 0;         // 12: 53 is 50 Hz, else 60 Hz
    std::int16_t intervalCode = 0;          // 14: 100-111
    std::uint16_t intervalSeconds = 0;      // 18: for interval code 111
    std::int16_t clampType = 0;             // 20: 19 has a settable sensitivity
    std::int16_t clampSubtype = 0;          // 22
    std::uint16_t clampSensitivity = 0;     // 26: hundredths, for clamp type 19
    std::int16_t vtSwitch = 0;              // 28: 30 means the ratio at 30 is in use
    std::uint16_t vtRatio = 0;              // 30
    std::int16_t swellCode = 0;             // 32: 10-13
    std::int16_t dipCode = 0;               // 34: 14-17
    std::uint16_t swellPercent = 0;         // 40: for swell code 13
    std::uint16_t dipPercent = 0;           // 42: for dip code 17
    std::int16_t language = 0;              // 50
    std::uint32_t ctRatio = 0;              // 84
    std::uint8_t ctSwitch = 0;              // 88: non-zero means the ratio at 84 is in use
    std::uint8_t phaseNaming = 0;           // 91: non-zero is North American
};

// The header's fields as they stand, checked or not.
M640ImageHeader DecodificaCabeceraM640(std::span<const std::uint8_t, kM640HeaderSize> bytes);
// Reads the header; 46, or -1 when the image is shorter or the command is not 102 or the
// format word not 5.
int LeeCabeceraM640(std::span<const std::uint8_t> imagen, M640ImageHeader& cabecera);
// Reads the set-up block at `offset`; offset + 92, or -1 when the block is not inside the image.
std::int64_t LeeConfiguracionM640(std::span<const std::uint8_t> imagen, std::int64_t offset, M640SetupBlock& bloque);

// The size of one log record of a log mode; nothing for an unknown mode.
std::optional<std::size_t> TamanoRegistroM640(int modo);
// The size of one curve point of a log mode.
std::size_t TamanoPuntoCurvaM640(int modo);

// The nominal phase voltage of a voltage range code 35-49.
std::optional<double> TensionNominalM640(int codigo);
// The recording interval of the set-up block; nothing for an unknown interval code.
std::optional<TDateTime> IntervaloM640(const M640SetupBlock& bloque);
// The date and time of six bytes: year - 2000, month, day, hour, minute, second.
std::optional<TDateTime> FechaM640(std::span<const std::uint8_t, 6> bytes);

// Scale factors (value = raw count x factor); nothing when the set-up block gives no valid
// factor (an unknown voltage range, a clamp sensitivity of 0).
std::optional<double> EscalaTensionM640(const M640SetupBlock& bloque);
std::optional<double> EscalaTensionEventosM640(const M640SetupBlock& bloque);
std::optional<double> EscalaCorrienteM640(const M640SetupBlock& bloque);
std::optional<double> EscalaPotenciaM640(const M640SetupBlock& bloque);
inline constexpr double EscalaFactorM640 = 0.001;

// A region of `count` items of `size` bytes at `offset`: how many whole items lie inside the
// image (0 for a negative offset).
std::size_t ItemsDentroM640(std::span<const std::uint8_t> imagen, std::int64_t offset, std::uint64_t count,
                            std::size_t size);
// Item `index` of such a region; empty when it is not wholly inside the image.
std::span<const std::uint8_t> ItemM640(std::span<const std::uint8_t> imagen, std::int64_t offset, std::uint64_t index,
                                       std::size_t size);
