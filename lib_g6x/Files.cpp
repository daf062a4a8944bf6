/*
 * Builds bounded paths and opens files only by creating them. CreateNewFile makes result files,
 * and TemporaryFile makes a transfer copy whose appended bytes are also kept in memory.
 */
#include "Files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace g6x {

std::optional<std::string> JoinPath(const char* folder, const char* name) {
    // A null folder or name counts as empty: "logs" and "a.bin" give "logs/a.bin", and a null
    // folder gives just the name.
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path += name ? name : "";
    if (path.size() > kMaxPath) return std::nullopt;
    return path;
}

int CreateNewFile(const std::string& path, std::FILE*& file) {
    file = nullptr;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // 9 and 10 are the ILLEGAL_FILENAME and NO_WRITE_ACCESS codes of G6xApi.h.
    if (fd < 0) return errno == EEXIST ? 9 : 10;
    file = fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        return 10;
    }
    return 0;
}

TemporaryFile::~TemporaryFile() { close(); }

bool TemporaryFile::create(const char* folder, const char* name) {
    close();
    content_.clear();
    const auto path = JoinPath(folder, name);
    if (!path) return false;
    std::remove(path->c_str());
    // Made anew, never opened through whatever another user put at the name since the removal.
    const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    file_ = fdopen(fd, "w+b");
    if (!file_) ::close(fd);
    return file_ != nullptr;
}

bool TemporaryFile::append(std::span<const std::uint8_t> bytes) {
    if (!file_ || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
    // The file is flushed after each write, and content_ grows only after both the write and the
    // flush succeed.
    if (std::fflush(file_) != 0) return false;
    content_.insert(content_.end(), bytes.begin(), bytes.end());
    return true;
}

void TemporaryFile::close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace g6x
