// Gathers the texts of the forms that the program looks up in its message catalogue: creates the
// forms of the start and a data window off screen, records every lookup that their translation
// makes, and writes the texts as a catalogue template (PO format, header included).
//
//   gather_texts <output.pot>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "SerialPorts.h"
#include "Startup.h"
#include "Translation.h"
#include "VAMO_vh.h"

namespace {

const char kHeader[] = R"(# Message catalogue template of Lumetra.
msgid ""
msgstr ""
"Project-Id-Version: Lumetra 2.9.2\n"
"Language: \n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
)";

// A text as a PO string literal, split after each line end.
QByteArray PoString(const QString& text) {
    QByteArray escaped;
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '"': escaped += "\\\""; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        case '\n': escaped += "\\n\"\n\""; break;
        default: escaped += c;
        }
    }
    if (escaped.endsWith("\"\n\"")) escaped.chop(3);
    if (escaped.contains('\n')) escaped.prepend("\"\n\"");
    return '"' + escaped + '"';
}

// The library load messages stay English: they name the library's functions for whoever maintains
// the installation. Without a catalogue entry their lookup keeps them as they stand.
const QStringList kStayEnglish = {
    "DLL: unable to get address for InitCommunication",
    "Unable to get address for functions from dll",
    "Unable to get address for ZavikG6x_Disconnect function",
};

// Only texts with a letter are language: numbers, units of one sign and separators are not, nor
// the folders that a file chooser lists.
bool IsLanguage(const QString& text) {
    if (QDir::isAbsolutePath(text) || kStayEnglish.contains(text)) return false;
    for (const QChar c : text) {
        if (c.isLetter()) return true;
    }
    return false;
}

// A message and its context (empty for none).
using Text = std::pair<QString, QString>;

std::set<Text> GatherTexts() {
    std::set<Text> texts;
    lumetra::SetLookupRecorder([&texts](const QString& context, const QString& msgid) {
        if (IsLanguage(msgid)) texts.insert({context, msgid});
    });
    {
        const std::unique_ptr<Formularios> forms = CreaFormularios({});
        const std::unique_ptr<TVen1> dataWindow = std::make_unique<TVen1>(forms->VP.get());
        // The buttons of the message boxes, which translate themselves when they are shown.
        QMessageBox box(QMessageBox::NoIcon, {}, {},
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        lumetra::TranslateComponent(&box);
    }
    lumetra::SetLookupRecorder({});
    return texts;
}

bool WriteTemplate(const QString& path, const std::set<Text>& texts) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    out.write(kHeader);
    for (const auto& [context, text] : texts) {
        out.write("\n");
        if (!context.isEmpty()) out.write("msgctxt " + PoString(context) + "\n");
        out.write("msgid " + PoString(text) + "\nmsgstr \"\"\n");
    }
    return out.flush();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gather_texts <output.pot>\n");
        return 2;
    }
    // Off screen, in the C locale, with settings in a folder of its own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) qunsetenv(name);
    qputenv("LANG", "C");
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(settings.path()));

    LumetraApplication app(argc, argv);
    // The machine's serial ports are no texts of the program.
    lumetra::SetPortSource([] { return std::vector<lumetra::PortInfo>{}; });
    lumetra::InicializaTraduccion(settings.path());
    const QString output = QFile::decodeName(argv[1]);
    if (!WriteTemplate(output, GatherTexts())) {
        std::fprintf(stderr, "gather_texts: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
