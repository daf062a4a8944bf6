// Random log-store files into the CSV conversion of the handheld-analyser link library.

#include "CsvConversion.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

// A folder in memory: each name can be created once, and its file only counts the bytes written,
// so nothing reaches the disk.
class MemoryFolder final : public g6x::CsvFolder {
public:
    int create(const std::string& name, std::unique_ptr<g6x::CsvFile>& file) override {
        // A repeated name returns 9, a nonzero result that both converters hand back as their own.
        if (!names_.insert({name, 0}).second) return 9;
        file = std::make_unique<Sink>();
        return 0;
    }

private:
    struct Sink final : g6x::CsvFile {
        void write(std::string_view text) override { size += text.size(); }
        std::size_t size = 0;
    };
    std::map<std::string, int> names_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFolder folder;
    g6x::ConvertTrendsToCsv({data, size}, folder);
    // A fresh folder for the events copy, so the names the trend conversion created don't affect
    // it.
    MemoryFolder events;
    g6x::CopyEventsFile({data, size}, events);
    return 0;
}
