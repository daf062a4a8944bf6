// The program speaks the language that its environment names: the main window's menus and the data
// window's page captions come from the catalogue of that language, regions told apart (pt_BR and
// pt_PT, zh_CN and zh_TW) also where the locale is not installed on the machine; under C or a
// language without a catalogue they stay English. The program's own catalogues, where built, give
// every menu a translated title and accelerators that differ within each menu, and fixed-size
// dialogs in which every control shows whole.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <map>
#include <set>

#include "Chart.h"
#include "Dialogs.h"
#include "DibujaFormasOnda.h"
#include "ExportDialog.h"
#include "Startup.h"
#include "Translation.h"
#include "VAMO_dlgsettingsM620.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "ui/DialogosFijos.h"
#include "ui/Idioma.h"
#include "ui/UiTestApp.h"

using namespace lumetra;
using namespace lumetra::test;

namespace {

struct Captions {
    QString file;
    QString summary;
};

Captions CaptionsOfNewWindows() {
    TVP vp;
    TVen1 window(&vp);
    return {vp.File1->title(), window.HojaPestanyas->tabText(0)};
}

class LanguageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(locale.isValid());
        const std::map<QString, Captions> catalogues = {
            {"de", {"&Datei", QString::fromUtf8("Übersicht")}},
            {"pt_BR", {"&Arquivo", "Resumo"}},
            {"pt_PT", {"&Ficheiro", QString::fromUtf8("Sumário")}},
            {"zh_CN", {QString::fromUtf8("文件(&F)"), QString::fromUtf8("概要")}},
            {"zh_TW", {QString::fromUtf8("檔案(&F)"), QString::fromUtf8("摘要")}},
        };
        for (const auto& [language, captions] : catalogues) Compile(language, captions);
    }
    void TearDown() override {
        StartTranslation("C", locale.path());
        UiTest::TearDown();
    }

    void Compile(const QString& language, const Captions& captions) {
        const QString po = locale.filePath(language + ".po");
        QFile file(po);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n");
        file.write("msgid \"&File\"\nmsgstr \"" + captions.file.toUtf8() + "\"\n\n");
        file.write("msgid \"Summary\"\nmsgstr \"" + captions.summary.toUtf8() + "\"\n");
        file.close();
        const QString folder = language + "/LC_MESSAGES";
        ASSERT_TRUE(QDir(locale.path()).mkpath(folder));
        ASSERT_EQ(QProcess::execute(LUMETRA_MSGFMT, {"--check", "-o", locale.filePath(folder + "/lumetra.mo"), po}), 0);
    }

    QTemporaryDir locale;
};

TEST_F(LanguageTest, MenusAndPagesFollowTheEnvironmentsLanguage) {
    const struct {
        const char* lang;
        const char* language;  // LANGUAGE, or none
        const char* file;
        const char* summary;
    } cases[] = {
        {"de_DE.UTF-8", nullptr, "&Datei", "Übersicht"},   // installed on the machine
        {"de_AT.UTF-8", nullptr, "&Datei", "Übersicht"},   // not installed: the language still counts
        {"de_DE", nullptr, "&Datei", "Übersicht"},
        {"pt_BR.UTF-8", nullptr, "&Arquivo", "Resumo"},
        {"pt_PT.UTF-8", nullptr, "&Ficheiro", "Sumário"},
        {"zh_CN.UTF-8", nullptr, "文件(&F)", "概要"},
        {"zh_TW.UTF-8", nullptr, "檔案(&F)", "摘要"},
        {"zh_TW.Big5", nullptr, "檔案(&F)", "摘要"},
        {"de_DE.UTF-8", "zh_TW", "檔案(&F)", "摘要"},     // LANGUAGE comes first
        {"C", nullptr, "&File", "Summary"},
        {"C.UTF-8", nullptr, "&File", "Summary"},
        {"POSIX", nullptr, "&File", "Summary"},
        {"", nullptr, "&File", "Summary"},
        {"fr_FR.UTF-8", nullptr, "&File", "Summary"},      // no catalogue
        {"xx_YY.UTF-8", nullptr, "&File", "Summary"},      // no such language
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + c.lang + (c.language ? std::string(" LANGUAGE=") + c.language : ""));
        StartTranslation(c.lang, locale.path(), c.language);
        const Captions captions = CaptionsOfNewWindows();
        EXPECT_EQ(captions.file, QString::fromUtf8(c.file));
        EXPECT_EQ(captions.summary, QString::fromUtf8(c.summary));
    }
}

// Texts that the program sets while it runs, after its forms have translated themselves: an axis
// title of a chart, a status text of the RQM620 settings, the names of the export boxes.
class RunTimeTextTest : public UiTest {
protected:
    void TearDown() override {
        StartTranslation("C", folder);
        UiTest::TearDown();
    }
    const QString folder = LUMETRA_LOCALE_DIR;
};

TEST_F(RunTimeTextTest, TextsSetWhileTheProgramRunsFollowTheLanguage) {
    if (!QFile::exists(folder + "/de/LC_MESSAGES/lumetra.mo")) GTEST_SKIP() << "no catalogue po/de.po";
    StartTranslation("de_DE.UTF-8", folder);
    const auto german = [](const char* english, const QString& shown) {
        EXPECT_EQ(shown.toStdString(), Traduce(english).toStdString());
        EXPECT_NE(shown.toStdString(), english);
    };
    plot::Chart chart;
    charts::PreparaGraficoFormaOnda(chart, false);
    german("Volts", chart.leftAxis().style().title);
    german("Amps", chart.rightAxis().style().title);
    TVP vp;
    german("Peak Voltage", vp.ExportDialog->CheckBoxesNames().value(2));
    TDlgSettingsM620 settings(vp, &vp);
    settings.ClickBotonCancelar();
    german("Closing", settings.StatusBarM620->currentMessage());
}

// The accelerator letters of a menu's items that are not unique.
QStringList RepeatedAccelerators(const QList<QAction*>& actions) {
    std::set<QString> seen;
    QStringList repeated;
    for (const QAction* action : actions) {
        const QString text = QString(action->text()).replace("&&", "");
        const qsizetype at = text.indexOf('&');
        if (at < 0 || at + 1 >= text.size()) continue;
        const QString key = text.mid(at + 1, 1).toLower();
        if (!seen.insert(key).second) repeated << action->text();
    }
    return repeated;
}

class ProgramCatalogueTest : public UiTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (!QFile::exists(folder + "/" + language + "/LC_MESSAGES/lumetra.mo")) {
            GTEST_SKIP() << "no catalogue po/" << language.toStdString() << ".po";
        }
    }
    void TearDown() override {
        StartTranslation("C", folder);
        UiTest::TearDown();
    }
    const QString language = GetParam();
    const QString folder = LUMETRA_LOCALE_DIR;
};

TEST_P(ProgramCatalogueTest, MenusAreTranslatedWithUniqueAccelerators) {
    StartTranslation("C", folder);
    TVP english;
    TVen1 englishWindow(&english);
    StartTranslation((language + ".UTF-8").toUtf8().constData(), folder);
    TVP vp;
    TVen1 window(&vp);

    const QList<QAction*> titles = vp.menuBar()->actions();
    const QList<QAction*> englishTitles = english.menuBar()->actions();
    ASSERT_EQ(titles.size(), englishTitles.size());
    // A title may stand as in English (Italian "File"), so the menu bar as a whole must differ.
    qsizetype translated = 0;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (titles[i]->text() != englishTitles[i]->text()) ++translated;
    }
    EXPECT_GT(translated, titles.size() / 2) << "the menu bar stayed English";
    EXPECT_NE(window.HojaPestanyas->tabText(0), englishWindow.HojaPestanyas->tabText(0));
    const QStringList repeatedTitles = RepeatedAccelerators(titles);
    EXPECT_TRUE(repeatedTitles.isEmpty()) << "menu bar: " << repeatedTitles.join(", ").toStdString();
    for (const QMenu* menu : vp.findChildren<QMenu*>()) {
        const QStringList repeated = RepeatedAccelerators(menu->actions());
        EXPECT_TRUE(repeated.isEmpty()) << menu->title().toStdString() << ": " << repeated.join(", ").toStdString();
    }
}

// The row labels of the colour preferences come from the main window's string table after the
// dialog's own translation; the other dialogs make room for captions longer than the English ones.
TEST_P(ProgramCatalogueTest, FixedDialogsShowEveryControlWhole) {
    StartTranslation((language + ".UTF-8").toUtf8().constData(), folder);
    ScriptedDialogs dialogs;
    const std::unique_ptr<Formularios> forms = CreaFormularios({});
    EXPECT_EQ(DialogosFijosCortados(*forms), "");
}

// The export dialog places its boxes in columns of fixed width.
TEST_P(ProgramCatalogueTest, ExportBoxNamesFitTheirColumn) {
    StartTranslation((language + ".UTF-8").toUtf8().constData(), folder);
    TVP vp;
    QStringList cut;
    for (const QString& name : vp.ExportDialog->CheckBoxesNames()) {
        QCheckBox box(name, vp.ExportDialog->Panel());
        if (box.sizeHint().width() > TExportDialog::kAnchoCaja) cut << name;
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, ProgramCatalogueTest, testing::ValuesIn(kCatalogueLanguages));

}  // namespace
