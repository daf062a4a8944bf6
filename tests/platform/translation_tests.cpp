/*
 * Checks gettext-based translation of the program's texts and of Qt's and the C library's own
 * texts. Each test's SetUp writes a small German catalogue, compiles it with msgfmt into the
 * domain's LC_MESSAGES layout, and clears the variables that outrank LANG. It then calls
 * InicializaTraduccion, which must run again whenever the environment changes. Traduce looks up
 * single messages. TranslateComponent walks a widget tree, translating titles, captions, hints,
 * list items and memo lines, and widens cut captions only into free room.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "QtTestApp.h"
#include "Translation.h"

using namespace lumetra;
using lumetra::test::App;

namespace {

// The empty msgid's entry is the header; its charset line tells gettext that the msgstr texts are
// UTF-8.
const char kCatalogue[] = R"(msgid ""
msgstr ""
"Language: de\n"
"Content-Type: text/plain; charset=UTF-8\n"

msgid "&File"
msgstr "&Datei"

msgid "Voltage"
msgstr "Spannung"

msgid "Open file"
msgstr "Datei öffnen"

msgid "First recording"
msgstr "Erste Aufzeichnung"

msgid "Main"
msgstr "Haupt"
)";

// Compiles the catalogue into <dir>/de/LC_MESSAGES/lumetra.mo and binds the program's domain to
// it with LANG naming German.
class TranslationTest : public testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir.isValid());
        const QString po = dir.filePath("de.po");
        QFile file(po);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kCatalogue);
        file.close();
        ASSERT_TRUE(QDir(dir.path()).mkpath("de/LC_MESSAGES"));
        const int status = QProcess::execute(
            LUMETRA_MSGFMT, {"-o", dir.filePath("de/LC_MESSAGES/lumetra.mo"), po});
        // If msgfmt fails, no .mo file exists and every later lookup would stay English.
        ASSERT_EQ(status, 0);
        // In gettext, LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG, so they are
        // cleared to let LANG alone choose German.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) qunsetenv(name);
        qputenv("LANG", "de_DE.UTF-8");
        InicializaTraduccion(dir.path());
    }
    QTemporaryDir dir;
};

TEST_F(TranslationTest, LooksUpMessagesOfTheCatalogue) {
    EXPECT_EQ(Traduce("Voltage"), "Spannung");
    EXPECT_EQ(Traduce(QStringLiteral("Open file")), QString::fromUtf8("Datei öffnen"));
    EXPECT_EQ(Traduce("Not in the catalogue"), "Not in the catalogue");
    // gettext gives the catalogue header for an empty msgid, so this checks that an empty text
    // stays empty.
    EXPECT_EQ(Traduce(""), "");
}

// Qt's texts speak the language of the catalogue that gettext loaded: gettext honours LANGUAGE in
// every locale but C and POSIX, C.UTF-8 included.
TEST_F(TranslationTest, QtOwnTextsFollowTheLanguageOfTheLoadedCatalogue) {
    // Under C.UTF-8, LANGUAGE alone chooses German, while plain C and POSIX ignore it. With
    // neither LANGUAGE nor a German LANG, both lookups stay English.
    const struct {
        const char* lang;
        const char* language;  // LANGUAGE, or none
        bool german;
    } cases[] = {
        {"de_DE.UTF-8", nullptr, true},
        {"C.UTF-8", "de", true},
        {"C.UTF-8", "fr:de", true},  // no French catalogue: gettext takes the next
        {"C", nullptr, false},
        {"C", "de", false},
        {"POSIX", "de", false},
        {"C.UTF-8", nullptr, false},
        {"fr_FR.UTF-8", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + c.lang + (c.language ? std::string(" LANGUAGE=") + c.language : ""));
        // Each case starts from the C locale with only its own variables set, and re-initialises,
        // so no earlier case's choice carries over.
        qunsetenv("LANGUAGE");
        if (c.language != nullptr) qputenv("LANGUAGE", c.language);
        qputenv("LANG", c.lang);
        std::setlocale(LC_ALL, "C");
        InicializaTraduccion(dir.path());
        EXPECT_EQ(Traduce("Voltage"), c.german ? "Spannung" : "Voltage");
        // Cancel in QPlatformTheme's context is not in the catalogue above. Its German form
        // therefore shows that Qt's own translations were loaded for the same language.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), c.german ? "Abbrechen" : "Cancel");
    }
}

// What the system says (a save's "No space left on device") reads in the user's language as UTF-8
// also where the user's locale is not installed on the machine, or where only the messages name a
// language: never with question marks for the letters outside ASCII.
TEST_F(TranslationTest, SystemMessagesReadInTheLanguageWhetherOrNotItsLocaleIsInstalled) {
    const struct {
        const char* lang;
        const char* messages;  // LC_MESSAGES, or none
        const char* language;  // the folder of the C library's own messages
        const char* noSpace;
    } cases[] = {
        {"fr_FR.UTF-8", nullptr, "fr", "Aucun espace disponible sur le périphérique"},
        {"sv_SE.UTF-8", nullptr, "sv", "Enheten är full"},
        {"zh_CN.UTF-8", nullptr, "zh_CN", "设备上没有空间"},
        {"de_DE.UTF-8", nullptr, "de", "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
        {"C", "de_DE.UTF-8", "de", "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
        {"C", "fr_FR.UTF-8", "fr", "Aucun espace disponible sur le périphérique"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + c.lang + (c.messages ? std::string(" LC_MESSAGES=") + c.messages : ""));
        // The expected text comes from the C library's own catalogue. Without that catalogue the
        // case is reported by name instead of being compared against English.
        if (!QFile::exists(QStringLiteral("/usr/share/locale/%1/LC_MESSAGES/libc.mo").arg(c.language))) {
            ADD_FAILURE() << "the C library's messages in " << c.language << " are not installed";
            continue;
        }
        qunsetenv("LANGUAGE");
        // This is cleared each round, so only the cases that name LC_MESSAGES set it.
        qunsetenv("LC_MESSAGES");
        if (c.messages != nullptr) qputenv("LC_MESSAGES", c.messages);
        qputenv("LANG", c.lang);
        std::setlocale(LC_ALL, "C");
        InicializaTraduccion(dir.path());
        // In the C cases, LC_MESSAGES alone decides the language of strerror's text.
        EXPECT_EQ(std::string(std::strerror(ENOSPC)), c.noSpace);
    }
}

TEST_F(TranslationTest, FormTranslationCoversMenusLabelsHintsAndMemos) {
    QMainWindow form;
    QMenu* file = form.menuBar()->addMenu("&File");
    file->menuAction()->setObjectName("File1");
    QToolBar* bar = form.addToolBar("Main");
    QAction* load = bar->addAction("Open file");
    load->setToolTip("Open file");
    auto* hidden = new QLabel("Voltage", &form);
    // Hidden widgets are translated too, so a label shown later already reads German.
    hidden->setVisible(false);
    auto* memo = new QPlainTextEdit(&form);
    // Memo lines are looked up one at a time: the first has an entry and changes, the second has
    // none and stays.
    memo->setPlainText("First recording\nLast recording");
    // An empty caption must stay empty rather than take the catalogue header.
    auto* untouched = new QLabel("", &form);
    auto* list = new QComboBox(&form);
    // Only Main has an entry, so 1 Week stays as written.
    list->addItems({"Main", "1 Week"});

    TranslateComponent(&form);

    EXPECT_EQ(file->title(), "&Datei");
    EXPECT_EQ(hidden->text(), "Spannung");
    EXPECT_EQ(load->text(), QString::fromUtf8("Datei öffnen"));
    EXPECT_EQ(load->toolTip(), QString::fromUtf8("Datei öffnen"));
    EXPECT_EQ(bar->windowTitle(), "Haupt");
    EXPECT_EQ(memo->toPlainText(), "Erste Aufzeichnung\nLast recording");
    EXPECT_EQ(untouched->text(), "");
    EXPECT_EQ(list->itemText(0), "Haupt");
    EXPECT_EQ(list->itemText(1), "1 Week");
}

TEST_F(TranslationTest, CutTranslatedCaptionsGrowIntoTheFreeRoomOnly) {
    QWidget form;
    form.resize(400, 200);
    const auto place = [&form](QWidget* control, int x, int y, int width) {
        control->setParent(&form);
        control->setGeometry(x, y, width, 20);
        return control;
    };
    // Spannung is wider than the 30-pixel box and nothing stands to its right, so the box grows to
    // its full size hint.
    QWidget* free = place(new QCheckBox("Voltage"), 8, 8, 30);
    // The label ends at 28 and the combo box beside it starts at 30, leaving no room, so the width
    // stays 20.
    QWidget* blocked = place(new QLabel("Main"), 8, 40, 20);
    place(new QComboBox, 30, 40, 100);
    // The label starts at 8 and its neighbour at 80; keeping a 4-pixel gap gives 80 - 4 - 8 = 68
    // pixels.
    QWidget* bounded = place(new QLabel("First recording"), 8, 72, 30);
    place(new QComboBox, 80, 72, 100);
    // Last recording has no entry, so its box keeps 30 pixels even if the caption is cut.
    QWidget* english = place(new QLabel("Last recording"), 8, 104, 30);
    // At x 380 in a 400-wide form, growth stops 4 pixels short of the right edge of the parent's
    // contents.
    QWidget* edge = place(new QRadioButton("Voltage"), 380, 136, 10);

    TranslateComponent(&form);

    EXPECT_EQ(free->width(), free->sizeHint().width()) << "room enough: the whole caption";
    EXPECT_EQ(blocked->width(), 20) << "a neighbour right beside it";
    EXPECT_EQ(bounded->width(), 80 - 4 - 8) << "up to the neighbour, a gap kept";
    EXPECT_EQ(english->width(), 30) << "untranslated forms keep their geometry";
    EXPECT_EQ(edge->geometry().right(), form.contentsRect().right() - 4) << "up to the parent's edge";
}

}  // namespace
