#pragma once
// Little-endian writer into a byte buffer. When it is given a file, it hands the buffer to the
// file whenever it grows past a chunk, and remembers the first write error.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace lumetra {

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::FILE* file) : file_(file) { buffer_.reserve(kChunk + 4096); }
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    void u8(std::uint8_t v) { buffer_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) { little(v, 2); }
    void u32(std::uint32_t v) { little(v, 4); }
    void i32(std::int32_t v) { little(static_cast<std::uint32_t>(v), 4); }
    void u64(std::uint64_t v) { little(v, 8); }
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void bytes(const void* p, std::size_t n) {
        buffer_.append(static_cast<const char*>(p), n);
        if (file_ && buffer_.size() >= kChunk) flush();
    }
    void bytes(std::string_view s) { bytes(s.data(), s.size()); }
    // A text as the data file stores it: i32 length, then the bytes.
    void text(std::string_view s) {
        i32(static_cast<std::int32_t>(s.size()));
        bytes(s);
    }

    // Bytes written so far (to memory only; a file writer hands them on).
    const std::string& buffer() const { return buffer_; }
    bool ok() const { return ok_; }

    // Hands the buffered bytes to the file; false once any write has failed.
    bool flush() {
        if (file_ && !buffer_.empty()) {
            if (ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) ok_ = false;
            buffer_.clear();
        }
        return ok_;
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;

    // The host is little-endian (checked in ByteReader.h), so the low bytes come first.
    void little(std::uint64_t v, int n) {
        char out[8];
        std::memcpy(out, &v, sizeof out);
        buffer_.append(out, static_cast<std::size_t>(n));
        if (file_ && buffer_.size() >= kChunk) flush();
    }

    std::FILE* file_ = nullptr;
    std::string buffer_;
    bool ok_ = true;
};

}  // namespace lumetra
