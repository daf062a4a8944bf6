#pragma once
// The CSV conversion of a log-store file: one file per run of definitions with the same code
// ("NNN<name>.csv"), one line per trend or scope block, fields ended by ';', lines by CR; and the
// copy of a log store into "events.csv".

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace g6x {

class CsvFile {
public:
    virtual ~CsvFile() = default;
    virtual void write(std::string_view text) = 0;
    // Ends the file; false when any of it could not be written.
    virtual bool close() { return true; }
};

// Where the output files are made.
class CsvFolder {
public:
    virtual ~CsvFolder() = default;
    // 0 with a new file; 9 when the file exists (or its path does not fit), 10 when it cannot be created.
    virtual int create(const std::string& name, std::unique_ptr<CsvFile>& file) = 0;
};

// A folder on disk; new files only.
class DiskCsvFolder final : public CsvFolder {
public:
    explicit DiskCsvFolder(const char* folder) : folder_(folder ? folder : "") {}
    int create(const std::string& name, std::unique_ptr<CsvFile>& file) override;

private:
    std::string folder_;
};

// "%.0f;" to "%.8f;": the fewest decimals that give |v| * 10^N at least 10000, 8 at most.
std::string FormatCsvNumber(double value);
// "yyyy/mm/dd hh:mm:ss:mmm;" (a blank follows the ';' when the milliseconds are 100 or more).
std::string FormatCsvTime(int year, int month, int day, int hour, int minute, int second, int millisecond);

// Error codes 0, 9, 10 or 15.
int ConvertTrendsToCsv(std::span<const std::uint8_t> logStore, CsvFolder& output);
// Error codes 0, 9 or 10; every LF becomes CR LF.
int CopyEventsFile(std::span<const std::uint8_t> logStore, CsvFolder& output);

}  // namespace g6x
