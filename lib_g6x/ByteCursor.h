/*
 * Reads integers, floats and fixed-length text from a byte span while advancing a position. Every
 * read first asks has() for its size; after one failure the cursor stays failed, later reads give
 * 0 or an empty string and the position no longer moves. A caller can therefore run a whole record
 * of reads and check ok() once.
 */
#pragma once
// A small bounds-checked reader over bytes from outside: big-endian (instrument data) and
// little-endian (log-store files) getters; the first failure is kept and later reads give 0.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace g6x {

class ByteCursor {
public:
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : data_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t offset() const { return pos_; }
    // Gives 0 after a failure, not the bytes still left.
    std::size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }
    bool atEnd() const { return pos_ >= data_.size(); }
    void fail() { ok_ = false; }

    bool has(std::size_t n) {
        // Compares with what is left rather than pos_ + n, so a huge n cannot wrap around; pos_
        // never passes the end.
        if (ok_ && n > data_.size() - pos_) ok_ = false;
        return ok_;
    }
    std::uint8_t u8() { return has(1) ? data_[pos_++] : 0; }
    std::uint16_t be16() { return static_cast<std::uint16_t>(big(2)); }
    std::uint32_t be32() { return static_cast<std::uint32_t>(big(4)); }
    float beF32() { return asFloat(be32()); }
    std::uint16_t le16() { return static_cast<std::uint16_t>(little(2)); }
    std::uint32_t le32() { return static_cast<std::uint32_t>(little(4)); }
    std::uint64_t le48() { return little(6); }
    float leF32() { return asFloat(le32()); }
    std::string text(std::size_t n) {
        if (!has(n)) return {};
        std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    void skip(std::size_t n) {
        if (has(n)) pos_ += n;
    }

private:
    static float asFloat(std::uint32_t bits) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::uint64_t big(std::size_t n) {
        if (!has(n)) return 0;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | data_[pos_ + i];
        pos_ += n;
        return v;
    }
    std::uint64_t little(std::size_t n) {
        if (!has(n)) return 0;
        std::uint64_t v = 0;
        // Builds the value from the last byte down: bytes 34 12 give 0x1234.
        for (std::size_t i = n; i-- > 0;) v = (v << 8) | data_[pos_ + i];
        pos_ += n;
        return v;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace g6x
