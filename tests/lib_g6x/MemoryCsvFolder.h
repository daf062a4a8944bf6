/*
 * Keeps CSV output in memory: create makes an empty entry under the name and returns a file whose
 * writes append to it; a name already created is refused with 9 and left as it was.
 */
#pragma once
// A CSV output folder in memory: file name -> content.

#include "CsvConversion.h"

#include <map>
#include <string>

class MemoryCsvFolder final : public g6x::CsvFolder {
public:
    int create(const std::string& name, std::unique_ptr<g6x::CsvFile>& file) override {
        if (files.count(name)) return 9;
        files[name];
        // The File holds a reference into the map's entry; std::map never moves an entry when
        // others are inserted, so the reference stays valid until that entry is erased or the
        // folder is destroyed.
        file = std::make_unique<File>(files[name]);
        return 0;
    }
    std::map<std::string, std::string> files;

private:
    class File final : public g6x::CsvFile {
    public:
        explicit File(std::string& text) : text_(text) {}
        void write(std::string_view text) override { text_ += text; }

    private:
        std::string& text_;
    };
};
