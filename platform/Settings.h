#pragma once
// The settings store: the program's key "Software\ZAVIK\Lumetra\2.9.2" and its subkeys, kept in
// the INI file $XDG_CONFIG_HOME/ZAVIK/Lumetra.conf (~/.config when the variable is unset).
// Whole numbers stand for the 32-bit DWORD values, strings for the string values. The location
// is looked up on every open, so a test points XDG_CONFIG_HOME at a temporary folder.

#include <QSettings>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace lumetra {

// The file that holds every key of the program.
QString SettingsFilePath();

// One open key. A key exists once it holds a value; Create() makes an empty one exist.
class SettingsKey {
public:
    // The program's key ("") or one of its subkeys ("Color").
    static std::optional<SettingsKey> Open(const QString& subkey = {});
    static std::optional<SettingsKey> Create(const QString& subkey = {});

    std::optional<std::uint32_t> ReadDword(const QString& name) const;
    std::optional<QString> ReadString(const QString& name) const;
    void WriteDword(const QString& name, std::uint32_t value);
    void WriteString(const QString& name, const QString& value);
    // Writes the file now; false when it cannot be written.
    bool Flush();

private:
    explicit SettingsKey(const QString& subkey);
    std::unique_ptr<QSettings> settings_;
};

// The three values of the program's key that the download dialog keeps, with their defaults.
struct ProgramSettings {
    std::uint32_t PuertoSerie = 0;      // "Puerto Serie"
    QString DirectorioGrabar;           // "Directorio para grabar"
    QString TipoInstrumento = "G6x";    // "Tipo de Instrumento"
};

// Reads the three values; a missing key is created with the defaults, a missing value keeps its
// default.
ProgramSettings ReadProgramSettings();
// Writes the three values into the existing key; false when there is no key.
bool WriteProgramSettings(const ProgramSettings& values);

}  // namespace lumetra
