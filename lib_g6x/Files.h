#pragma once
// Paths and files of the library: a folder joined to a file name with "/", bounded in length;
// target files created exclusively (an existing file is never touched); temporary files that
// stay in the folder.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace g6x {

// The longest joined path accepted (the original path buffer held 200 bytes).
inline constexpr std::size_t kMaxPath = 199;

// Folder and name joined with "/" (nothing added after an empty folder or one ending in "/");
// nothing when the result is longer than kMaxPath.
std::optional<std::string> JoinPath(const char* folder, const char* name);

// Creates a new file for writing: 0 with the file, 9 when the file exists, 10 when it cannot be created.
int CreateNewFile(const std::string& path, std::FILE*& file);

// A temporary transfer file in the folder: recreated empty, its content also kept in memory.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool create(const char* folder, const char* name);
    bool append(std::span<const std::uint8_t> bytes);
    void close();
    const std::vector<std::uint8_t>& content() const { return content_; }

private:
    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> content_;
};

}  // namespace g6x
