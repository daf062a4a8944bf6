#pragma once
// Bounds-checked little-endian reader over a span of bytes from outside the program.
// The first failure is kept (sticky): later reads return zeros and change nothing, so a
// decoder can read a whole structure and check ok() once. Nothing is ever read past the end.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace lumetra {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : data_(bytes) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Offset of the first byte not yet consumed (where the failure happened, after one).
    std::size_t offset() const { return pos_; }
    std::size_t remaining() const { return ok() ? data_.size() - pos_ : 0; }
    bool atEnd() const { return pos_ >= data_.size(); }

    // Records a failure (the first one wins) and makes every later read fail.
    void fail(std::string_view why) {
        if (ok()) error_ = why.empty() ? std::string("damaged data") : std::string(why);
    }

    bool has(std::size_t n) {
        if (!ok()) return false;
        if (n > data_.size() - pos_) {
            fail("unexpected end of data");
            return false;
        }
        return true;
    }

    std::uint8_t u8() {
        if (!has(1)) return 0;
        return data_[pos_++];
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(little(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64() { return little(8); }
    float f32() {
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    double f64() {
        const std::uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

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

    // An i32 count or length that must lie in [0, limit]; anything else is a failure naming `what`.
    std::int32_t count(std::string_view what, std::int64_t limit) {
        const std::int32_t n = i32();
        if (ok() && (n < 0 || n > limit)) {
            fail(std::string(what) + " out of range (" + std::to_string(n) + ")");
            return 0;
        }
        return ok() ? n : 0;
    }

private:
    std::uint64_t little(int n) {
        if (!has(static_cast<std::size_t>(n))) return 0;
        std::uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
        pos_ += static_cast<std::size_t>(n);
        return v;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace lumetra
