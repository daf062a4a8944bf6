/*
 * Writes a small French catalogue into a temporary locale folder, compiles it with msgfmt into
 * fr/LC_MESSAGES/lumetra.mo, starts translation for fr_FR.UTF-8 from that folder, then builds a
 * TVP and checks that its titles, labels, tooltips and summary headers come out in French.
 */
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QToolButton>

#include "Idioma.h"
#include "Translation.h"
#include "UiTestApp.h"

using namespace lumetra;
using namespace lumetra::test;

namespace {

// The empty msgid entry is the catalogue header declaring UTF-8; "Current" has no entry, so it
// must stay in English.
const char kCatalogue[] = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

msgid "&File"
msgstr "&Fichier"

msgid "Voltage"
msgstr "Tension"

msgid "Open file"
msgstr "Ouvrir un fichier"

msgid "Number of dips"
msgstr "Nombre de creux"
)";

using MainWindowTranslationTest = UiTest;

TEST_F(MainWindowTranslationTest, MainWindowTranslatesItselfWhenCreated) {
    QTemporaryDir locale;
    ASSERT_TRUE(locale.isValid());
    ASSERT_TRUE(QDir(locale.path()).mkpath("fr/LC_MESSAGES"));
    QFile po(locale.filePath("fr.po"));
    ASSERT_TRUE(po.open(QIODevice::WriteOnly));
    po.write(kCatalogue);
    po.close();
    ASSERT_EQ(QProcess::execute(LUMETRA_MSGFMT,
                                {"-o", locale.filePath("fr/LC_MESSAGES/lumetra.mo"), po.fileName()}),
              0);
    // Translation starts before the TVP is built, since its texts are checked as created.
    StartTranslation("fr_FR.UTF-8", locale.path());

    TVP vp;
    EXPECT_EQ(vp.File1->title(), "&Fichier");
    EXPECT_EQ(vp.CadenaTension->text(), "Tension");
    EXPECT_EQ(vp.BotonLoad->toolTip(), "Ouvrir un fichier");
    EXPECT_EQ(TVP::Linea(vp.CabecerasSumario, 7), "Nombre de creux");
    EXPECT_EQ(vp.CadenaCorriente->text(), "Current");
}

}  // namespace
