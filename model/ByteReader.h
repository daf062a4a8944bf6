#pragma once
// Bounds-checked little-endian reader over a span of bytes from outside the program.
// The first failure is kept (sticky): later reads return zeros and change nothing, so a
// decoder can read a whole structure and check ok() once. Nothing is ever read past the end.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "ReadReason.h"

namespace lumetra {

static_assert(std::endian::native == std::endian::little, "the data formats are little-endian like the host");

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : data_(bytes) {}
    // A window onto a source of known size: `source` bytes from the window's first byte on. A
    // length that runs past the source is damage at once, not a lack of data.
    ByteReader(std::span<const std::uint8_t> bytes, std::size_t source)
        : data_(bytes), source_(std::max(source, bytes.size())) {}

    bool ok() const { return !failed_; }
    // The failure was running out of data (more bytes might have made the read succeed).
    bool endOfData() const { return endOfData_; }
    // What the failure was, with the value read that could not be and the offset where it was.
    const MotivoLectura& error() const { return error_; }
    // Offset of the first byte not yet consumed (where the failure happened, after one).
    std::size_t offset() const { return pos_; }
    std::size_t remaining() const { return ok() ? data_.size() - pos_ : 0; }
    bool atEnd() const { return pos_ >= data_.size(); }

    // Records a failure (the first one wins) of the value `valor` that was read, and makes every
    // later read fail.
    void fail(MotivoLectura::Tipo tipo, std::int64_t valor = 0) {
        if (failed_) return;
        failed_ = true;
        error_ = {.tipo = tipo, .valor = valor, .byte = pos_};
    }

    bool has(std::size_t n) {
        if (!ok()) return false;
        if (n > data_.size() - pos_) {
            fail(MotivoLectura::Tipo::FinDeDatos);
            endOfData_ = true;
            return false;
        }
        return true;
    }

    std::uint8_t u8() {
        if (!has(1)) return 0;
        return data_[pos_++];
    }
    std::uint16_t u16() { return little<std::uint16_t>(); }
    std::uint32_t u32() { return little<std::uint32_t>(); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64() { return little<std::uint64_t>(); }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }

    // The next n bytes as a view into the input (empty after a failure).
    std::span<const std::uint8_t> bytes(std::size_t n) {
        if (!has(n)) return {};
        auto out = data_.subspan(pos_, n);
        pos_ += n;
        return out;
    }
    void copyTo(void* dst, std::size_t n) {
        auto src = bytes(n);
        if (!src.empty()) std::memcpy(dst, src.data(), n);
        else if (n > 0) std::memset(dst, 0, n);
    }
    void skip(std::size_t n) { bytes(n); }

    // An i32 count or length that must lie in [0, limit]; anything else is a failure.
    std::int32_t count(std::int64_t limit) {
        const std::int32_t n = i32();
        if (ok() && (n < 0 || n > limit)) {
            fail(MotivoLectura::Tipo::FueraDeRango, n);
            return 0;
        }
        return ok() ? n : 0;
    }

    // An i32 number of elements of `elementSize` bytes that follow it: a negative number is a
    // failure, more elements than the bytes that remain is the end of the data (or damage, when
    // they do not fit in what is left of a source of known size).
    std::size_t length(std::size_t elementSize = 1) {
        const std::int32_t n = i32();
        if (!ok()) return 0;
        if (n < 0) {
            fail(MotivoLectura::Tipo::FueraDeRango, n);
            return 0;
        }
        const auto wanted = static_cast<std::size_t>(n);
        if (wanted > remaining() / elementSize) {
            fail(MotivoLectura::Tipo::PasaElFin, n);
            endOfData_ = wanted <= (source_ - pos_) / elementSize;  // more data could hold it
            return 0;
        }
        return wanted;
    }

private:
    template <class T>
    T little() {
        if (!has(sizeof(T))) return 0;
        T v;
        std::memcpy(&v, data_.data() + pos_, sizeof v);
        pos_ += sizeof v;
        return v;
    }

    std::span<const std::uint8_t> data_;
    std::size_t source_ = SIZE_MAX;  // unknown: more data may always come
    std::size_t pos_ = 0;
    bool failed_ = false;
    bool endOfData_ = false;
    MotivoLectura error_;
};

}  // namespace lumetra
