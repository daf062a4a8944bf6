/*
 * Keeps the program's settings in one INI file through QSettings. Each SettingsKey opens its own
 * QSettings on that file, inside the group of the program key or of a subkey. A key counts as
 * existing when its group holds any entry. Create writes a marker entry so that an empty key
 * exists, and the writers remove that marker once a real value is written. ReadProgramSettings and
 * WriteProgramSettings use the program key with three fixed value names.
 */
#include "Settings.h"

#include <QDir>

namespace lumetra {
namespace {

const QString kProgramKey = QStringLiteral("2.9.2");
// Marks a key that exists without values (the INI format keeps no empty groups).
const QString kKeyMarker = QStringLiteral(".key");

// An empty subkey is the program key itself; "Color" becomes the program group followed by
// "/Color".
QString GroupOf(const QString& subkey) {
    return subkey.isEmpty() ? kProgramKey : kProgramKey + '/' + subkey;
}

}  // namespace

QString SettingsFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/ZAVIK/Lumetra.conf");
}

SettingsKey::SettingsKey(const QString& subkey)
    : settings_(std::make_unique<QSettings>(SettingsFilePath(), QSettings::IniFormat)) {
    // Every read and write through this key is relative to this group.
    settings_->beginGroup(GroupOf(subkey));
}

std::optional<SettingsKey> SettingsKey::Open(const QString& subkey) {
    SettingsKey key(subkey);
    // allKeys inside the group also counts the entries of its subgroups, so a key that holds only
    // subkeys still exists.
    if (key.settings_->allKeys().isEmpty()) return std::nullopt;
    return key;
}

std::optional<SettingsKey> SettingsKey::Create(const QString& subkey) {
    SettingsKey key(subkey);
    // The key is written and checked at once, so a key that could not be saved is not returned.
    if (key.settings_->allKeys().isEmpty()) key.settings_->setValue(kKeyMarker, 1);
    if (!key.Flush()) return std::nullopt;
    return key;
}

std::optional<std::uint32_t> SettingsKey::ReadDword(const QString& name) const {
    const QVariant value = settings_->value(name);
    bool ok = false;
    const qulonglong number = value.toULongLong(&ok);
    // The value must be present, read as an unsigned number and fit in 32 bits; "4294967296" is
    // refused.
    if (!value.isValid() || !ok || number > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::optional<QString> SettingsKey::ReadString(const QString& name) const {
    const QVariant value = settings_->value(name);
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

void SettingsKey::WriteDword(const QString& name, std::uint32_t value) {
    // The key now holds a real value, so the marker is no longer needed.
    settings_->remove(kKeyMarker);
    settings_->setValue(name, static_cast<qulonglong>(value));
}

void SettingsKey::WriteString(const QString& name, const QString& value) {
    settings_->remove(kKeyMarker);
    settings_->setValue(name, value);
}

bool SettingsKey::Flush() {
    // sync writes the pending changes; status then reports whether that failed.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

ProgramSettings ReadProgramSettings() {
    ProgramSettings values;
    // An existing key keeps the default for every value that is missing or unreadable.
    if (auto key = SettingsKey::Open()) {
        if (auto v = key->ReadDword("Puerto Serie")) values.PuertoSerie = *v;
        if (auto v = key->ReadString("Directorio para grabar")) values.DirectorioGrabar = *v;
        if (auto v = key->ReadString("Tipo de Instrumento")) values.TipoInstrumento = *v;
        return values;
    }
    // With no key, the defaults are written so that a later WriteProgramSettings finds one. The
    // defaults are returned even if this write fails.
    if (auto key = SettingsKey::Create()) {
        key->WriteDword("Puerto Serie", values.PuertoSerie);
        key->WriteString("Directorio para grabar", values.DirectorioGrabar);
        key->WriteString("Tipo de Instrumento", values.TipoInstrumento);
        key->Flush();
    }
    return values;
}

bool WriteProgramSettings(const ProgramSettings& values) {
    // Open, not Create: this fails when the key was never created.
    auto key = SettingsKey::Open();
    if (!key) return false;
    key->WriteDword("Puerto Serie", values.PuertoSerie);
    key->WriteString("Directorio para grabar", values.DirectorioGrabar);
    key->WriteString("Tipo de Instrumento", values.TipoInstrumento);
    return key->Flush();
}

}  // namespace lumetra
