/*
 * Writes a log-store file as one little-endian byte vector, appending items through chained calls
 * that each return the builder. Every item starts with a 16-bit tag packing a code and a channel.
 * configuration and event each write a group of tagged items and then call end, which closes the
 * block. end numbers the blocks in order and records in blockEnds the offset where each one stops.
 * entry writes no closing record, so its items join whichever block end closes next.
 */
#pragma once
// Builds log-store files of the handheld analysers record by record, for the reader's tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class G6xLogStoreBuilder {
public:
    // The code fills the upper bits and the channel the low five, so a channel above 31 spills
    // into the code; code 265 on channel 2 gives 8482, written as 0x22 then 0x21.
    G6xLogStoreBuilder& tag(int code, int channel = 0) { return u16(static_cast<std::uint16_t>(code * 32 + channel)); }
    G6xLogStoreBuilder& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    G6xLogStoreBuilder& u16(std::uint16_t v) { return u8(v & 0xFF).u8(static_cast<std::uint8_t>(v >> 8)); }
    G6xLogStoreBuilder& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(static_cast<std::uint16_t>(v >> 16)); }
    // Keeps only bits 0 to 47: the low 32 bits, then the next 16.
    G6xLogStoreBuilder& u48(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v)).u16(static_cast<std::uint16_t>(v >> 32)); }
    G6xLogStoreBuilder& f32(float v) {
        std::uint32_t bits;
        // memcpy copies the float's bit pattern without breaking aliasing rules; the bits then go
        // out little-endian like any u32.
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    // 265 with record count, CRC and block number (the reader does not test them).
    G6xLogStoreBuilder& end(int channel = 0) {
        // block is incremented before use, so the first block carries number 1.
        tag(265, channel).u16(0).u16(0).u16(++block);
        // The offset just past this block's closing record.
        blockEnds.push_back(bytes.size());
        return *this;
    }

    // Configuration block: wiring, date, time, then definitions (code, channel, gain, offset).
    struct Definition {
        int code, channel;
        float gain, offset;
    };
    G6xLogStoreBuilder& configuration(int wiring, const std::vector<Definition>& definitions) {
        tag(256).u8(static_cast<std::uint8_t>(wiring));
        // The date and time values are fixed, so configuration blocks differ only in wiring and
        // definitions.
        tag(257).u16(2005).u8(3).u8(4);
        tag(258).u8(9).u8(5).u8(7).u16(42);
        for (const Definition& d : definitions) tag(d.code, d.channel).f32(d.gain).f32(d.offset);
        return end();
    }
    G6xLogStoreBuilder& entry(int code, int channel, std::int16_t raw1, std::int16_t raw2, std::int16_t raw3) {
        // Casting to uint16 keeps the two's-complement bits, so -1 is written as 0xFFFF.
        return tag(code, channel).u16(0).u16(static_cast<std::uint16_t>(raw1)).u16(static_cast<std::uint16_t>(raw2))
            .u16(static_cast<std::uint16_t>(raw3));
    }
    G6xLogStoreBuilder& event(std::uint64_t ms, int code, int channel, float value, std::uint32_t durationMs) {
        tag(260, channel).u48(ms);
        tag(code, channel).f32(value).u32(durationMs);
        // The timestamp, the value and the closing record all use the event's channel.
        return end(channel);
    }

    std::vector<std::uint8_t> bytes;
    std::uint16_t block = 0;
    std::vector<std::size_t> blockEnds;
};
