/*
 * Checks the program's settings store against a fresh configuration folder per test. SetUp points
 * XDG_CONFIG_HOME at a temporary folder, so SettingsFilePath lands at ZAVIK/Lumetra.conf inside
 * it. ReadProgramSettings creates the key with defaults when it is missing, and
 * WriteProgramSettings fails unless the key exists. SettingsKey reads and writes named DWORD and
 * string values under subkeys. Some tests read the file back through QSettings in INI format to
 * see where values are stored.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "Settings.h"

using namespace lumetra;

namespace {

// Points the settings store at an empty temporary folder for one test.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // This is set before any settings call, so each test starts with no file and sees no other
        // test's values.
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    }
    QTemporaryDir dir;
};

TEST_F(SettingsTest, FileLivesUnderTheConfigFolder) {
    EXPECT_EQ(SettingsFilePath(), dir.path() + "/ZAVIK/Lumetra.conf");
}

TEST_F(SettingsTest, MissingKeyIsCreatedWithTheDefaults) {
    // Opening does not create the key; the read below does.
    EXPECT_FALSE(SettingsKey::Open().has_value());
    const ProgramSettings read = ReadProgramSettings();
    EXPECT_EQ(read.PuertoSerie, 0u);
    EXPECT_EQ(read.DirectorioGrabar, "");
    EXPECT_EQ(read.TipoInstrumento, "G6x");

    ASSERT_TRUE(QFile::exists(SettingsFilePath()));
    QSettings file(SettingsFilePath(), QSettings::IniFormat);
    // Values sit in the INI group 2.9.2 under their spaced display names.
    EXPECT_EQ(file.value("2.9.2/Puerto Serie").toInt(), 0);
    EXPECT_EQ(file.value("2.9.2/Tipo de Instrumento").toString(), "G6x");
    EXPECT_TRUE(file.contains("2.9.2/Directorio para grabar"));
}

TEST_F(SettingsTest, ValuesReadBackAndMissingValuesKeepDefaults) {
    // This first read creates the key that the write needs.
    ReadProgramSettings();
    ASSERT_TRUE(WriteProgramSettings({3, "/home/user/data dir", "M640"}));
    ProgramSettings read = ReadProgramSettings();
    EXPECT_EQ(read.PuertoSerie, 3u);
    EXPECT_EQ(read.DirectorioGrabar, "/home/user/data dir");
    EXPECT_EQ(read.TipoInstrumento, "M640");

    {
        QSettings file(SettingsFilePath(), QSettings::IniFormat);
        // The QSettings object goes out of scope before the next read, so the removal reaches the
        // file first.
        file.remove("2.9.2/Tipo de Instrumento");
    }
    read = ReadProgramSettings();
    EXPECT_EQ(read.PuertoSerie, 3u);
    // Only the removed value falls back to its default; the port written earlier stays 3.
    EXPECT_EQ(read.TipoInstrumento, "G6x");
}

TEST_F(SettingsTest, WritingNeedsAnExistingKey) {
    // With no earlier read no key exists, so the write fails and creates no file.
    EXPECT_FALSE(WriteProgramSettings({}));
    EXPECT_FALSE(QFile::exists(SettingsFilePath()));
}

TEST_F(SettingsTest, SubkeyDwordsKeepAllThirtyTwoBits) {
    EXPECT_FALSE(SettingsKey::Open("Color").has_value());
    auto created = SettingsKey::Create("Color");
    ASSERT_TRUE(created.has_value());
    created->WriteDword("ColorTension1", 0x0000ff);
    // 0xFFFFFFFF checks that the top bit survives the round trip rather than turning negative.
    created->WriteDword("ColorBig", 0xFFFFFFFFu);
    ASSERT_TRUE(created->Flush());

    auto key = SettingsKey::Open("Color");
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->ReadDword("ColorTension1"), 0x0000ffu);
    EXPECT_EQ(key->ReadDword("ColorBig"), 0xFFFFFFFFu);
    EXPECT_FALSE(key->ReadDword("ColorMissing").has_value());
}

TEST_F(SettingsTest, ValueThatIsNoNumberIsNoDword) {
    auto key = SettingsKey::Create("Color");
    ASSERT_TRUE(key.has_value());
    key->WriteString("ColorPF1", "blue");
    // 4294967296 is one past the largest 32-bit value, so it is refused just like text.
    key->WriteString("ColorPF2", "4294967296");
    EXPECT_FALSE(key->ReadDword("ColorPF1").has_value());
    EXPECT_FALSE(key->ReadDword("ColorPF2").has_value());
}

TEST_F(SettingsTest, CreatedEmptyKeyExists) {
    // Create alone, with no value written, is enough for Open to find the key.
    ASSERT_TRUE(SettingsKey::Create("Color").has_value());
    EXPECT_TRUE(SettingsKey::Open("Color").has_value());
}

}  // namespace
