#pragma once
// Loading of the program's shared libraries (libZavik_G6x.so, libZavik_Q58.so) from the folder
// of the program itself: never from the current folder or a search path. Exports are looked up
// by name.

#include <QString>

#include <memory>

namespace lumetra {

// The folder that holds the running program.
QString ProgramDirectory();

class DynamicLibrary {
public:
    // "Zavik_G6x" loads <program folder>/libZavik_G6x.so; null when it cannot be loaded, with the
    // reason in *error when given.
    static std::unique_ptr<DynamicLibrary> Load(const QString& name, QString* error = nullptr);
    // Same, from an explicit folder (tests).
    static std::unique_ptr<DynamicLibrary> LoadFrom(const QString& folder, const QString& name,
                                                    QString* error = nullptr);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The address of an export, null when the library has none of that name.
    void* Export(const char* name) const;
    template <typename Function>
    Function* ExportAs(const char* name) const {
        return reinterpret_cast<Function*>(Export(name));
    }
    QString Path() const { return path_; }

private:
    DynamicLibrary(void* handle, QString path) : handle_(handle), path_(std::move(path)) {}
    void* handle_;
    QString path_;
};

}  // namespace lumetra
