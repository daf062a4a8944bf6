/*
 * Turns a log-store file into one CSV file per configured quantity, plus a copy of its event text.
 * ReadConfiguration reads the start date and time and the quantity slots, each with a gain and
 * offset per column, and creates their files; ConvertBlock then reads time-stamped blocks in turn
 * and appends one line per slot with values scaled by gain and offset. Bad input gives the
 * malformed-input code, and a file that could not be written gives the no-write-access code.
 */
#include "CsvConversion.h"

#include "ByteCursor.h"
#include "Files.h"
#include "G6xApi.h"
#include "LogStoreFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace g6x {

namespace {

// More slots or columns per slot than these make the input malformed; slot indexes stay within the
// three-digit file prefix.
constexpr std::size_t kMaxSlots = 200;
constexpr std::size_t kMaxColumns = 4;

// Remembers any failed write; close() flushes and closes once, and later calls only repeat the
// result, so the destructor's close does nothing after an explicit one.
class DiskCsvFile final : public CsvFile {
public:
    explicit DiskCsvFile(std::FILE* file) : file_(file) {}
    ~DiskCsvFile() override { close(); }
    void write(std::string_view text) override {
        if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
    }
    bool close() override {
        if (!file_) return !failed_;
        if (std::fflush(file_) != 0 || std::ferror(file_) != 0) failed_ = true;
        if (std::fclose(file_) != 0) failed_ = true;
        file_ = nullptr;
        return !failed_;
    }

private:
    std::FILE* file_;
    bool failed_ = false;
};

// One configured quantity: its code, the code that followed its columns in the configuration, gain
// and offset per column, and its output file.
struct Slot {
    int code = 0;
    int nextCode = 0;
    std::vector<float> gains, offsets;
    std::unique_ptr<CsvFile> file;
};

bool IsEnergy(int code) { return code >= 726 && code <= 728; }

// Days since 1 January 1970 of a civil date, and back.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

struct BaseTime {
    std::int64_t days = 0;
    std::int64_t msOfDay = 0;
};

// Adds the block's offset to the start's time of day and carries whole days: 23:59:59.500 plus
// 1000 ms gives 00:00:00.500 of the next day.
std::string TimeStamp(const BaseTime& base, std::uint64_t relativeMs) {
    const std::int64_t total = base.msOfDay + static_cast<std::int64_t>(relativeMs);
    const std::int64_t days = base.days + total / 86400000;
    std::int64_t ms = total % 86400000;
    std::int64_t y;
    int m, d;
    CivilFromDays(days, y, m, d);
    const int hour = static_cast<int>(ms / 3600000);
    ms %= 3600000;
    return FormatCsvTime(static_cast<int>(y), m, d, hour, static_cast<int>(ms / 60000),
                         static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
}

std::string TwoDigits(int v, char after) {
    char buf[16];
    std::snprintf(buf, sizeof buf, v > 9 ? "%2d%c" : "0%1d%c", v, after);
    return buf;
}

// The configuration block: header, slots with their output files; 0 or an error code.
int ReadConfiguration(ByteCursor& in, std::vector<Slot>& slots, BaseTime& base, CsvFolder& output) {
    constexpr int kMalformed = ZAVIK_G6X_ERRORS_IN_INPUT_FILE;
    // The wiring, date and time entries must come in this order; the byte after the wiring code is
    // skipped.
    if (CodeOf(in.le16()) != kWiring) return kMalformed;
    in.u8();
    if (CodeOf(in.le16()) != kDate) return kMalformed;
    const int year = in.le16(), month = in.u8(), day = in.u8();
    if (CodeOf(in.le16()) != kTimeOfDay) return kMalformed;
    const int hour = in.u8(), minute = in.u8(), second = in.u8(), ms = in.le16();
    if (!in.ok() || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
        ms > 999)
        return kMalformed;
    base.days = DaysFromCivil(year, month, day);
    base.msOfDay = ((hour * 60 + minute) * 60 + second) * 1000LL + ms;

    int code = CodeOf(in.le16());
    while (in.ok() && code != kEndOfBlock) {
        if (slots.size() == kMaxSlots) return kMalformed;
        Slot& slot = slots.emplace_back();
        slot.code = code;
        // A gain and offset pair repeats while the next code is the slot's own, adding one column
        // each time.
        do {
            if (slot.gains.size() == kMaxColumns) return kMalformed;
            slot.gains.push_back(in.leF32());
            slot.offsets.push_back(in.leF32());
            code = CodeOf(in.le16());
        } while (in.ok() && code == slot.code);
        if (!in.ok() || !HasNameEntry(slot.code)) return kMalformed;
        char prefix[8];
        // Files are numbered by slot order ("000", "001", ...), so a quantity configured twice
        // still gets distinct names.
        std::snprintf(prefix, sizeof prefix, "%03d", static_cast<int>(slots.size() - 1));
        if (const int r = output.create(prefix + QuantityName(slot.code) + ".csv", slot.file); r != 0) return r;
        // The code that ended this slot is the next slot's code or the end of the block, the order
        // each data block is checked against.
        slot.nextCode = code;
    }
    in.skip(6);
    return in.ok() ? ZAVIK_G6X_NO_ERROR : kMalformed;
}

// One trend or scope block; false at the end of the conversion, with `result` set on an error.
bool ConvertBlock(ByteCursor& in, std::vector<Slot>& slots, const BaseTime& base, int& result) {
    constexpr int kMalformed = ZAVIK_G6X_ERRORS_IN_INPUT_FILE;
    // A file that ends inside a block is malformed; one that ends between blocks is complete.
    auto malformed = [&result] {
        result = kMalformed;
        return false;
    };
    if (in.remaining() == 0) return false;
    const int kind = CodeOf(in.le16());
    std::uint64_t relativeMs;
    // Trend times are 48-bit milliseconds from the start, scope times are divided by 1000 to
    // match, and an event entry ends the conversion.
    if (kind == kTrendTime) relativeMs = in.le48();
    else if (kind == kScopeTime) relativeMs = in.le48() / 1000;
    else if (kind == kEventTime) return false;
    else {
        result = kMalformed;
        return false;
    }
    const std::string stamp = TimeStamp(base, relativeMs);
    int code = CodeOf(in.le16());
    if (!in.ok()) return malformed();
    // A block starting with end-of-block writes nothing; otherwise each slot's columns must appear
    // in configuration order, checked against the slot's code and nextCode.
    if (code != kEndOfBlock) {
        if (code < kFirstQuantity) {
            result = kMalformed;
            return false;
        }
        for (Slot& slot : slots) {
            if (code == kEndOfBlock) break;
            std::string line = stamp;
            for (std::size_t col = 0; col < slot.gains.size(); ++col) {
                if (code != slot.code) {
                    result = kMalformed;
                    return false;
                }
                line += std::to_string(in.le16()) + ";";
                const std::uint16_t w1 = in.le16(), w2 = in.le16(), w3 = in.le16();
                const float g = slot.gains[col], o = slot.offsets[col];
                if (IsEnergy(code)) {
                    // Energy columns join w1 (low) and w2 (high) into one signed 32-bit count, so
                    // w1 = w2 = 0xFFFF gives -1 and the cell o - g.
                    const auto e = static_cast<std::int32_t>(static_cast<std::uint32_t>(w2) << 16 | w1);
                    line += FormatCsvNumber(static_cast<float>(e) * g + o);
                } else {
                    for (std::uint16_t w : {w1, w2, w3})
                        line += FormatCsvNumber(static_cast<float>(static_cast<std::int16_t>(w)) * g + o);
                }
                code = CodeOf(in.le16());
                if (!in.ok()) return malformed();
            }
            slot.file->write(line + "\r");
            if (code != slot.nextCode) {
                result = kMalformed;
                return false;
            }
        }
    }
    in.skip(6);
    return in.ok() || malformed();
}

}  // namespace

// A name that cannot be joined to the folder gives the illegal-filename code; CreateNewFile's
// error is passed on unchanged.
int DiskCsvFolder::create(const std::string& name, std::unique_ptr<CsvFile>& file) {
    const auto path = JoinPath(folder_.c_str(), name.c_str());
    if (!path) return ZAVIK_G6X_ILLEGAL_FILENAME;
    std::FILE* f = nullptr;
    if (const int r = CreateNewFile(*path, f); r != 0) return r;
    file = std::make_unique<DiskCsvFile>(f);
    return ZAVIK_G6X_NO_ERROR;
}

std::string FormatCsvNumber(double value) {
    int decimals = 8;
    for (int n = 0; n <= 8; ++n) {
        if (std::fabs(value) * std::pow(10.0, n) >= 10000.0) {
            decimals = n;
            break;
        }
    }
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, decimals);
    *r.ptr = ';';
    return std::string(buf, r.ptr + 1);
}

// The year is padded to four places, then two-digit fields with their separators, then the
// milliseconds as three digits: 5 ms gives "005;".
std::string FormatCsvTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4d/", year);
    std::string s = buf;
    s += TwoDigits(month, '/');
    s += TwoDigits(day, ' ');
    s += TwoDigits(hour, ':');
    s += TwoDigits(minute, ':');
    s += TwoDigits(second, ':');
    std::snprintf(buf, sizeof buf, millisecond < 10 ? "00%1d;" : millisecond < 100 ? "0%2d;" : "%3d; ", millisecond);
    return s + buf;
}

// Nothing is converted when the configuration fails; otherwise blocks are read until ConvertBlock
// stops, every file is closed, and a failed close replaces the result.
int ConvertTrendsToCsv(std::span<const std::uint8_t> logStore, CsvFolder& output) {
    ByteCursor in(logStore);
    std::vector<Slot> slots;
    BaseTime base;
    if (const int r = ReadConfiguration(in, slots, base, output); r != 0) return r;
    int result = ZAVIK_G6X_NO_ERROR;
    while (ConvertBlock(in, slots, base, result)) {
    }
    bool written = true;
    for (Slot& slot : slots)
        if (slot.file && !slot.file->close()) written = false;
    return written ? result : ZAVIK_G6X_NO_WRITE_ACCESS;
}

// Copies the log store unchanged except for a carriage return before each line feed: "a\nb"
// becomes "a\r\nb"; the reserve allows one added byte per 16.
int CopyEventsFile(std::span<const std::uint8_t> logStore, CsvFolder& output) {
    std::unique_ptr<CsvFile> file;
    if (const int r = output.create("events.csv", file); r != 0) return r;
    std::string text;
    text.reserve(logStore.size() + logStore.size() / 16);
    for (std::uint8_t b : logStore) {
        if (b == '\n') text.push_back('\r');
        text.push_back(static_cast<char>(b));
    }
    file->write(text);
    return file->close() ? ZAVIK_G6X_NO_ERROR : ZAVIK_G6X_NO_WRITE_ACCESS;
}

}  // namespace g6x
