// libZavik_G6x.so as the program loads it: by path with dlopen, exports looked up by name.

#include "G6xApi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fixtures/TimeLimit.h"

namespace {

// The exact set of names the library must export; the nm check below compares all defined dynamic
// symbols against it, so a new export has to be added here too, and the test name's count of
// fourteen goes with it.
constexpr const char* kExports[] = {
    "ZavikG6x_InitCommunication",       "ZavikG6x_Connect",
    "ZavikG6x_GetLogStore",             "ZavikG6x_QueryBytesReceived",
    "ZavikG6x_QueryStoreSize",          "ZavikG6x_ZavikG6x_ConvertToCSV",
    "ZavikG6x_ZavikG6x_ConvertEventToCSV", "ZavikG6x_QueryDLLDataRevisionNr",
    "ZavikG6x_QueryInstrumentDataRevisionNr", "ZavikG6x_InstrumentHold",
    "ZavikG6x_QueryBMP",                "ZavikG6x_QueryAllBMP",
    "ZavikG6x_QueryAvailableBMPInfo",   "ZavikG6x_Disconnect"};

class Library {
public:
    // RTLD_NOW resolves every undefined symbol at load, so a library with an unresolved dependency
    // fails here and not at its first call; on failure the handle is null, which loaded() reports.
    Library() : handle_(dlopen(G6X_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_) dlclose(handle_);
    }
    template <class F>
    F* get(const char* name) const {
        // Yields null for a name the library does not export; the tests call through the result
        // unchecked.
        return reinterpret_cast<F*>(dlsym(handle_, name));
    }
    bool loaded() const { return handle_ != nullptr; }

private:
    void* handle_;
};

}  // namespace

TEST(G6xSharedLibrary, ExportsTheFourteenFunctionsAndNothingElse) {
    Library lib;
    ASSERT_TRUE(lib.loaded()) << dlerror();
    for (const char* name : kExports) EXPECT_NE(lib.get<void>(name), nullptr) << name;
    // This internal symbol must not be reachable by name.
    EXPECT_EQ(lib.get<void>("_ZN3g6x5Crc16EPKhm"), nullptr);

    // stderr is discarded, so a missing nm just yields no lines.
    std::FILE* nm = popen("nm -D --defined-only " G6X_LIBRARY_PATH " 2>/dev/null", "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> defined;
    char line[512];
    while (std::fgets(line, sizeof line, nm)) {
        std::string text(line);
        const auto space = text.find_last_of(' ');
        // The name is the text after the last space, up to the line end: for "0000000000001234 T
        // ZavikG6x_Connect\n" the space is at 18, the last non-newline at 34, so 16 characters are
        // taken.
        defined.insert(text.substr(space + 1, text.find_last_not_of("\r\n") - space));
    }
    pclose(nm);
    // No symbols at all is taken as nm being absent, not as a failure.
    if (defined.empty()) GTEST_SKIP() << "nm is not available";
    // Set equality fails on a missing export and on an extra one alike.
    EXPECT_EQ(defined, std::set<std::string>(std::begin(kExports), std::end(kExports)));
}

TEST(G6xSharedLibrary, WorksWithoutAnInstrument) {
    Library lib;
    ASSERT_TRUE(lib.loaded()) << dlerror();
    using NoArgs = int32_t();
    using Convert = int32_t(const char*, const char*, const char*);
    EXPECT_EQ(lib.get<NoArgs>("ZavikG6x_QueryDLLDataRevisionNr")(), 2);
    EXPECT_EQ(lib.get<NoArgs>("ZavikG6x_Disconnect")(), ZAVIK_G6X_COMPORT_NOT_OPEN);
    EXPECT_EQ(lib.get<NoArgs>("ZavikG6x_InstrumentHold")(), ZAVIK_G6X_COMPORT_NOT_OPEN);

    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / "g6x-shared";
    // Starting from an empty folder keeps an events.csv from an earlier run from making the first
    // successful conversion below fail.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Two LF-separated lines with no final newline.
    std::ofstream(folder / "Data1.DAT", std::ios::binary) << "a\nb";
    auto events = lib.get<Convert>("ZavikG6x_ZavikG6x_ConvertEventToCSV");
    auto trends = lib.get<Convert>("ZavikG6x_ZavikG6x_ConvertToCSV");
    const std::string f = folder.string();
    EXPECT_EQ(events(f.c_str(), "missing.DAT", f.c_str()), ZAVIK_G6X_NO_INPUT_FILE);
    // A null name gets its own code, distinct from a name that is not found.
    EXPECT_EQ(events(f.c_str(), nullptr, f.c_str()), ZAVIK_G6X_NO_VALID_INPUT_FILE);
    // An empty name names the folder itself: no input file, and the caller lives on.
    EXPECT_EQ(events(f.c_str(), "", f.c_str()), ZAVIK_G6X_NO_INPUT_FILE);
    EXPECT_EQ(trends(f.c_str(), "", f.c_str()), ZAVIK_G6X_NO_INPUT_FILE);
    // A FIFO or a folder is no input file, and is refused without waiting for a writer.
    ASSERT_EQ(::mkfifo((folder / "pipe.DAT").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.DAT");
    for (const char* input : {"pipe.DAT", "folder.DAT"}) {
        // The limit object lives only for one input's two calls.
        const lumetra::test::TimeLimit limit(20);
        EXPECT_EQ(events(f.c_str(), input, f.c_str()), ZAVIK_G6X_NO_INPUT_FILE) << input;
        EXPECT_EQ(trends(f.c_str(), input, f.c_str()), ZAVIK_G6X_NO_INPUT_FILE) << input;
    }
    EXPECT_EQ(events(f.c_str(), "Data1.DAT", f.c_str()), 0);
    // Converting the same input again into the same folder must be refused, so this check depends
    // on the success just before it.
    EXPECT_EQ(events(f.c_str(), "Data1.DAT", f.c_str()), ZAVIK_G6X_ILLEGAL_FILENAME);
    std::ifstream csv(folder / "events.csv", std::ios::binary);
    // Each LF becomes CR LF, and no line end is added after the last line.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(csv), {}), "a\r\nb");
    // Plain text lines are not a valid trend input.
    EXPECT_EQ(trends(f.c_str(), "Data1.DAT", f.c_str()), ZAVIK_G6X_ERRORS_IN_INPUT_FILE);
    fs::remove_all(folder);
}
