// The fourteen exports of libZavik_G6x.so over the one link of the process.

#include "CsvConversion.h"
#include "Downloads.h"
#include "Files.h"
#include "G6xApi.h"
#include "InstrumentLink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace g6x {

namespace {

InstrumentLink& Link() {
    static InstrumentLink link;
    return link;
}

// Creates the target of a download: 9 for an empty name, an existing file or a path that does
// not fit; 10 when it cannot be created.
int CreateTarget(const char* folder, const char* fileName, std::FILE*& file) {
    file = nullptr;
    if (fileName == nullptr || fileName[0] == '\0') return ZAVIK_G6X_ILLEGAL_FILENAME;
    const auto path = JoinPath(folder, fileName);
    // The temporary transfer files go into the same folder; their paths must fit too.
    if (!path || !JoinPath(folder, "PrintData.dat")) return ZAVIK_G6X_ILLEGAL_FILENAME;
    return CreateNewFile(*path, file);
}

// Runs a download into a new target file, which is closed afterwards whatever the result.
template <class Download>
int IntoNewFile(const char* folder, const char* fileName, Download download) {
    std::FILE* file = nullptr;
    if (const int r = CreateTarget(folder, fileName, file); r != 0) return r;
    const int result = download(file);
    // A full disk often shows only when the buffered tail is written: a download is whole only
    // when its file was flushed and closed without error.
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (result == ZAVIK_G6X_NO_ERROR && !(flushed && closed)) return ZAVIK_G6X_NO_WRITE_ACCESS;
    return result;
}

// Reads the whole input file of a conversion; false when it is not a regular file that can be
// opened and read (a folder, an empty name, a FIFO). The type is checked before the file is opened,
// and again on what was opened without blocking: opening a FIFO would wait for a writer for good.
bool ReadInput(const char* folder, const char* fileName, std::vector<std::uint8_t>& bytes) {
    const auto path = JoinPath(folder, fileName);
    struct stat info {};
    if (!path || ::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

template <class Convert>
int ConvertFile(const char* folder, const char* fileName, const char* outputFolder, Convert convert) {
    if (fileName == nullptr) return ZAVIK_G6X_NO_VALID_INPUT_FILE;
    std::vector<std::uint8_t> bytes;
    if (!ReadInput(folder, fileName, bytes)) return ZAVIK_G6X_NO_INPUT_FILE;
    DiskCsvFolder output(outputFolder);
    return convert(bytes, output);
}

bool IsActiveScreen(const char* which) {
    return which == nullptr || std::strcmp(which, "ACTIVE") == 0 || std::strcmp(which, "active") == 0;
}

}  // namespace

}  // namespace g6x

using g6x::Link;

extern "C" {

int32_t ZavikG6x_InitCommunication(const char* port, int32_t rate, char* identity) {
    g6x::InstrumentLink& link = Link();
    if (const int r = link.OpenPort(port, rate); r != 0) return r;
    int result = link.FindRate();
    if (result == 0) result = link.ReadIdentity(identity);
    link.ClosePort();
    return result;
}

int32_t ZavikG6x_Connect(const char* port, int32_t rate, int32_t /*unused*/) {
    g6x::InstrumentLink& link = Link();
    if (const int r = link.OpenPort(port, rate); r != 0) return r;
    if (const int r = link.CheckIdentity(); r != 0) return r;
    return link.CheckStatus();
}

int32_t ZavikG6x_GetLogStore(const char* folder, const char* fileName) {
    g6x::InstrumentLink& link = Link();
    if (!link.IsOpen()) return ZAVIK_G6X_COMPORT_NOT_OPEN;
    if (link.CheckRecordingMode() != 0) return ZAVIK_G6X_NOT_IN_LOGGING;
    if (const int r = link.CheckHold(); r != 0) return r;
    return g6x::IntoNewFile(folder, fileName, [&](std::FILE* file) {
        if (const int r = link.CheckStatus(); r != 0) return r;
        return g6x::DownloadLogStore(link, file, folder);
    });
}

int32_t ZavikG6x_QueryBytesReceived(void) {
    return static_cast<int32_t>(Link().bytesReceived.load(std::memory_order_relaxed));
}

int32_t ZavikG6x_QueryStoreSize(void) {
    return static_cast<int32_t>(Link().storeSize.load(std::memory_order_relaxed));
}

int32_t ZavikG6x_ZavikG6x_ConvertToCSV(const char* folder, const char* fileName, const char* outputFolder) {
    return g6x::ConvertFile(folder, fileName, outputFolder, [](const auto& bytes, g6x::CsvFolder& out) {
        return g6x::ConvertTrendsToCsv(bytes, out);
    });
}

int32_t ZavikG6x_ZavikG6x_ConvertEventToCSV(const char* folder, const char* fileName, const char* outputFolder) {
    return g6x::ConvertFile(folder, fileName, outputFolder, [](const auto& bytes, g6x::CsvFolder& out) {
        return g6x::CopyEventsFile(bytes, out);
    });
}

int32_t ZavikG6x_QueryDLLDataRevisionNr(void) { return 2; }

int32_t ZavikG6x_QueryInstrumentDataRevisionNr(void) {
    g6x::InstrumentLink& link = Link();
    if (!link.IsOpen()) return ZAVIK_G6X_COMPORT_NOT_OPEN;
    std::uint32_t revision = 0;
    return link.ReadDataRevision(revision) ? static_cast<int32_t>(revision) : 0;
}

int32_t ZavikG6x_InstrumentHold(void) {
    g6x::InstrumentLink& link = Link();
    if (!link.IsOpen()) return ZAVIK_G6X_COMPORT_NOT_OPEN;
    if (const int r = link.CheckRecordingMode(); r != 0) return r;
    return link.Command("HO") ? ZAVIK_G6X_NO_ERROR : ZAVIK_G6X_COMMUNICATION_ERROR;
}

int32_t ZavikG6x_QueryBMP(const char* folder, const char* fileName) {
    g6x::InstrumentLink& link = Link();
    if (!link.IsOpen()) return ZAVIK_G6X_COMPORT_NOT_OPEN;
    if (const int r = link.CheckHold(); r != 0) return r;
    if (const int r = link.CheckRecordingMode(); r != 0) return r;
    return g6x::IntoNewFile(folder, fileName,
                            [&](std::FILE* file) { return g6x::DownloadScreen(link, file, folder, nullptr); });
}

int32_t ZavikG6x_QueryAllBMP(const char* folder, const char* fileName, const char* which) {
    g6x::InstrumentLink& link = Link();
    if (!link.IsOpen()) return ZAVIK_G6X_COMPORT_NOT_OPEN;
    if (const int r = link.CheckHold(); r != 0) return r;
    const bool active = g6x::IsActiveScreen(which);
    if (active) {
        if (const int r = link.CheckRecordingMode(); r != 0) return r;
    }
    return g6x::IntoNewFile(folder, fileName, [&](std::FILE* file) {
        return g6x::DownloadScreen(link, file, folder, active ? nullptr : which);
    });
}

int32_t ZavikG6x_QueryAvailableBMPInfo(const char* folder, const char* fileName) {
    g6x::InstrumentLink& link = Link();
    if (!link.IsOpen()) return ZAVIK_G6X_COMPORT_NOT_OPEN;
    if (const int r = link.CheckHold(); r != 0) return r;
    return g6x::IntoNewFile(folder, fileName,
                            [&](std::FILE* file) { return g6x::WriteScreenList(link, file); });
}

int32_t ZavikG6x_Disconnect(void) { return Link().ClosePort(); }

}  // extern "C"
