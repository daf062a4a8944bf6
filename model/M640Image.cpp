/*
 * Decodes the M640 memory image's fixed header and set-up block, and turns the set-up codes into
 * record sizes, dates, intervals and scale factors. LeeCabeceraM640 checks the header first;
 * LeeConfiguracionM640 then reads the set-up block at an offset the caller gives, such as the
 * header's setupOffset. Every read of a region goes through ItemM640, which uses ItemsDentroM640
 * to return an item only when it lies wholly inside the image. The scale functions work only from
 * a decoded set-up block and share one voltage helper.
 */
#include "M640Image.h"

#include <array>

#include "ByteReader.h"

using lumetra::ByteReader;

namespace {

constexpr std::uint16_t kComando = 102;
constexpr std::uint16_t kFormato = 5;

// A fresh reader skipped to `offset`, so each set-up field is read at its own fixed offset without
// one reader carrying a position between fields.
ByteReader En(std::span<const std::uint8_t> bytes, std::size_t offset) {
    ByteReader in(bytes);
    in.skip(offset);
    return in;
}

}  // namespace

// The fields are read in order, each read moving the reader on. Their widths,
// 2+2+2+4+2+4+2+4+4+4+4+4+4+4, add up to the 46 bytes of the span. The log mode is read unsigned
// and then cast to signed.
M640ImageHeader DecodificaCabeceraM640(std::span<const std::uint8_t, kM640HeaderSize> bytes) {
    ByteReader in(bytes);
    M640ImageHeader h;
    h.command = in.u16();
    h.format = in.u16();
    h.thumbnailCount = in.u16();
    h.thumbnailOffset = in.i32();
    h.screenCount = in.u16();
    h.screenOffset = in.i32();
    h.logMode = static_cast<std::int16_t>(in.u16());
    h.setupOffset = in.i32();
    h.recordCount = in.u32();
    h.recordOffset = in.i32();
    h.curveCount = in.i32();
    h.curveOffset = in.i32();
    h.reserved1 = in.i32();
    h.reserved2 = in.i32();
    return h;
}

int LeeCabeceraM640(std::span<const std::uint8_t> imagen, M640ImageHeader& c) {
    if (imagen.size() < kM640HeaderSize) return -1;
    // The 46 bytes are decoded only after the length check, and `c` is written only when both
    // words match, so a failed read leaves it as it was.
    const M640ImageHeader h = DecodificaCabeceraM640(imagen.first<kM640HeaderSize>());
    if (h.command != kComando || h.format != kFormato) return -1;
    c = h;
    return static_cast<int>(kM640HeaderSize);
}

std::int64_t LeeConfiguracionM640(std::span<const std::uint8_t> imagen, std::int64_t offset, M640SetupBlock& b) {
    // Index 0 of a region of 92-byte items: it is empty for a negative offset or a block cut short
    // by the image's end, and `b` is then left untouched.
    const auto bloque = ItemM640(imagen, offset, 0, kM640SetupSize);
    if (bloque.empty()) return -1;
    // The fields lie at fixed byte offsets inside the block, and the bytes between them are not
    // read.
    auto s16 = [&](std::size_t at) { return static_cast<std::int16_t>(En(bloque, at).u16()); };
    auto u16 = [&](std::size_t at) { return En(bloque, at).u16(); };
    b.logMode = s16(2);
    b.wiring = s16(6);
    b.voltageRange = s16(8);
    b.currentRange = s16(10);
    b.frequencyCode = s16(12);
    b.intervalCode = s16(14);
    b.intervalSeconds = u16(18);
    b.clampType = s16(20);
    b.clampSubtype = s16(22);
    b.clampSensitivity = u16(26);
    b.vtSwitch = s16(28);
    b.vtRatio = u16(30);
    b.swellCode = s16(32);
    b.dipCode = s16(34);
    b.swellPercent = u16(40);
    b.dipPercent = u16(42);
    b.language = s16(50);
    b.ctRatio = En(bloque, 84).u32();
    b.ctSwitch = bloque[88];
    b.phaseNaming = bloque[91];
    return offset + static_cast<std::int64_t>(kM640SetupSize);
}

// Bytes per log record. Mode 16 gives 0, which is a known size, while modes such as 6, 10 or 14
// give nothing.
std::optional<std::size_t> TamanoRegistroM640(int modo) {
    switch (modo) {
        case 0: return 64;
        case 1: return 52;
        case 2: return 40;
        case 3:
        case 4:
        case 5: return 22;
        case 7: return 484;
        case 8: return 354;
        case 9: return 224;
        case 11: return 296;
        case 12: return 210;
        case 13: return 124;
        case 16: return 0;  // a mode whose records hold nothing
        default: return std::nullopt;
    }
}

// Mode 4 gives 12, mode 5 gives 8, and every other mode, unknown ones included, gives 16.
std::size_t TamanoPuntoCurvaM640(int modo) { return modo == 4 ? 12 : modo == 5 ? 8 : 16; }

std::optional<double> TensionNominalM640(int codigo) {
    static constexpr std::array<double, 15> kTensiones = {57,  66,  110, 120, 127, 220, 230, 240,
                                                          260, 277, 347, 380, 400, 417, 480};
    // Code 35 maps to 57 and code 49 to 480. For example, code 41 is index 6, which gives 230.
    if (codigo < 35 || codigo > 49) return std::nullopt;
    return kTensiones[static_cast<std::size_t>(codigo - 35)];
}

std::optional<TDateTime> IntervaloM640(const M640SetupBlock& b) {
    static constexpr std::array<double, 11> kSegundos = {0.5, 1, 2, 5, 10, 30, 60, 300, 600, 900, 1200};
    // Code 111 takes its seconds from the block. Codes 100-110 index the table: code 107 is index
    // 7, which gives 300 s. Both are divided by kSecondsPerDay to give a TDateTime.
    if (b.intervalCode == 111) return b.intervalSeconds / lumetra::kSecondsPerDay;
    if (b.intervalCode < 100 || b.intervalCode > 110) return std::nullopt;
    return kSegundos[static_cast<std::size_t>(b.intervalCode - 100)] / lumetra::kSecondsPerDay;
}

std::optional<TDateTime> FechaM640(std::span<const std::uint8_t, 6> f) {
    // The year byte is added to 2000. If either the date or the time does not encode, the whole
    // result is nothing.
    const auto dia = lumetra::EncodeDate(2000 + f[0], f[1], f[2]);
    const auto hora = lumetra::EncodeTime(f[3], f[4], f[5]);
    if (!dia || !hora) return std::nullopt;
    return *dia + *hora;
}

namespace {

// The nominal voltage is divided by the full count. For example, range 41 (230) over 17600 gives
// about 0.013068. A vtSwitch of 30 multiplies that by vtRatio, and wiring 1 or 4 multiplies it by
// about 1.732.
std::optional<double> EscalaTension(const M640SetupBlock& b, double cuentas) {
    const auto nominal = TensionNominalM640(b.voltageRange);
    if (!nominal) return std::nullopt;
    double factor = *nominal / cuentas;
    if (b.vtSwitch == 30) factor *= b.vtRatio;
    if (b.wiring == 1 || b.wiring == 4) factor *= 1.732050808;
    return factor;
}

}  // namespace

std::optional<double> EscalaTensionM640(const M640SetupBlock& b) { return EscalaTension(b, 17600); }

std::optional<double> EscalaTensionEventosM640(const M640SetupBlock& b) { return EscalaTension(b, 2200); }

// By default the range is 150 and the sensitivity 0.1, so 150 / (11000 x 0.1) gives about 0.13636.
// Clamp type 19 uses a range of 500 and its own sensitivity in hundredths, and a sensitivity of 0
// gives nothing. Current range 50 scales the range by 0.01 and 51 by 0.1.
std::optional<double> EscalaCorrienteM640(const M640SetupBlock& b) {
    double rango = 150;
    double sensibilidad = 0.1;
    if (b.clampType == 19) {
        rango = 500;
        sensibilidad = b.clampSensitivity * 0.01;
        if (sensibilidad <= 0) return std::nullopt;
    }
    if (b.currentRange == 50) rango *= 0.01;
    if (b.currentRange == 51) rango *= 0.1;
    double factor = rango / (11000 * sensibilidad);
    if (b.ctSwitch != 0) factor *= b.ctRatio;
    return factor;
}

std::optional<double> EscalaPotenciaM640(const M640SetupBlock& b) {
    const auto v = EscalaTensionM640(b);
    const auto i = EscalaCorrienteM640(b);
    if (!v || !i) return std::nullopt;
    // The product of the voltage factor, 17600 and the current factor; nothing when either factor
    // is missing.
    return *v * 17600 * *i;
}

std::size_t ItemsDentroM640(std::span<const std::uint8_t> imagen, std::int64_t offset, std::uint64_t count,
                            std::size_t size) {
    // For example, with an image of 1000 bytes, offset 100 and size 92, (1000-100)/92 gives 9
    // items, so a count of 20 is cut to 9.
    if (offset < 0 || size == 0 || static_cast<std::uint64_t>(offset) > imagen.size()) return 0;
    const std::uint64_t caben = (imagen.size() - static_cast<std::uint64_t>(offset)) / size;
    return static_cast<std::size_t>(count < caben ? count : caben);
}

std::span<const std::uint8_t> ItemM640(std::span<const std::uint8_t> imagen, std::int64_t offset, std::uint64_t index,
                                       std::size_t size) {
    // Item `index` lies inside only when index+1 items fit.
    if (ItemsDentroM640(imagen, offset, index + 1, size) <= index) return {};
    return imagen.subspan(static_cast<std::size_t>(offset) + static_cast<std::size_t>(index) * size, size);
}
