// Export files are written to a temporary file and renamed into place.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "SalidaExportar.h"

using namespace lumetra::exportar;
namespace fs = std::filesystem;

namespace {

class SalidaExportarTest : public testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the process id and emptied before each test.
        carpeta = fs::temp_directory_path() / ("lumetra-export-" + std::to_string(::getpid()));
        fs::remove_all(carpeta);
        fs::create_directories(carpeta);
    }
    void TearDown() override { fs::remove_all(carpeta); }

    static std::string Lee(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void Escribe(const fs::path& p, const std::string& texto) { std::ofstream(p, std::ios::binary) << texto; }
    // Counts the folder's entries, to show that no temporary file is left behind.
    std::size_t Ficheros() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(carpeta), {})); }

    fs::path carpeta;
};

TEST_F(SalidaExportarTest, WritesLargeTextsWholeAndKeepsTheMode) {
    const fs::path destino = carpeta / "a.txt";
    Escribe(destino, "old");
    ::chmod(destino.c_str(), 0640);
    const std::string linea(1000, 'x');
    std::string error;
    ASSERT_TRUE(EscribeFichero(destino.string(), [&](Salida& s) {
        // Writes 3000 pieces of 1000 characters each, and the file must hold all 3,000,000 bytes.
        for (int i = 0; i < 3000; ++i) {  // several pieces
            s.texto() += linea;
            s.Pieza();
        }
        return true;
    }, &error)) << error;
    EXPECT_EQ(Lee(destino).size(), 3000u * 1000u);
    // The replaced file keeps the 0640 mode of the file it replaced.
    EXPECT_EQ(fs::status(destino).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(Ficheros(), 1u);  // no temporary file left
}

TEST_F(SalidaExportarTest, FailuresLeaveTheEarlierFile) {
    const fs::path destino = carpeta / "b.txt";
    Escribe(destino, "earlier export");
    std::string error;
    // A writer that gives up, and a piece that cannot be written.
    EXPECT_FALSE(EscribeFichero(destino.string(), [](Salida& s) {
        s.texto() = "half";
        return false;
    }, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(EscribeFichero((carpeta / "missing" / "c.txt").string(), [](Salida&) { return true; }, &error));
    // A path that names a folder fails as well.
    EXPECT_FALSE(EscribeFichero(carpeta.string(), [](Salida&) { return true; }, &error));  // a folder
    // After all three failures the earlier contents are untouched, and no other file remains.
    EXPECT_EQ(Lee(destino), "earlier export");
    EXPECT_EQ(Ficheros(), 1u);
}

TEST_F(SalidaExportarTest, ALinkIsFollowedToItsTarget) {
    const fs::path destino = carpeta / "target.txt";
    const fs::path enlace = carpeta / "link.txt";
    Escribe(destino, "old");
    // Writing through the link replaces the target's contents, and the link stays a link.
    fs::create_symlink("target.txt", enlace);
    std::string error;
    ASSERT_TRUE(EscribeFichero(enlace.string(), [](Salida& s) {
        s.texto() = "new";
        return true;
    }, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(enlace));
    EXPECT_EQ(Lee(destino), "new");
}

}  // namespace
