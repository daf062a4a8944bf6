/*
 * Checks that DynamicLibrary finds a library by bare name as lib<name>.so in the program's folder
 * and resolves its exports. A missing library yields null, with or without the optional error
 * text. Only the program's folder is searched, unless LoadFrom is given a folder.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "DynamicLibrary.h"
#include "QtTestApp.h"

using namespace lumetra;
using lumetra::test::App;

namespace {

TEST(DynamicLibrary, LoadsFromTheProgramFolderAndFindsExports) {
    App();
    EXPECT_EQ(ProgramDirectory(), QCoreApplication::applicationDirPath());
    QString error;
    auto library = DynamicLibrary::Load("Zavik_TestLib", &error);
    ASSERT_NE(library, nullptr) << error.toStdString();
    EXPECT_EQ(library->Path(), ProgramDirectory() + "/libZavik_TestLib.so");
    auto* answer = library->ExportAs<int(int)>("Zavik_Answer");
    ASSERT_NE(answer, nullptr);
    // Zavik_Answer returns x * 2 + 1, so 20 gives 41.
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(library->Export("Zavik_NoSuchExport"), nullptr);
}

TEST(DynamicLibrary, MissingLibraryIsAnErrorNotACrash) {
    App();
    QString error;
    // The error text must be filled, so a caller can tell why the load failed.
    EXPECT_EQ(DynamicLibrary::Load("Zavik_NoSuchLibrary", &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(DynamicLibrary::Load("Zavik_NoSuchLibrary"), nullptr);
}

TEST(DynamicLibrary, TheCurrentFolderIsNeverSearched) {
    App();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    ASSERT_TRUE(QFile::copy(ProgramDirectory() + "/libZavik_TestLib.so",
                            elsewhere.filePath("libZavik_Planted.so")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    // The planted copy sits in the current folder, yet loading it by name finds nothing.
    EXPECT_EQ(DynamicLibrary::Load("Zavik_Planted"), nullptr);
    QDir::setCurrent(before);
    // The same file loads once its folder is named explicitly, so the earlier null comes from the
    // search path and not from a bad copy.
    EXPECT_NE(DynamicLibrary::LoadFrom(elsewhere.path(), "Zavik_Planted"), nullptr);
}

}  // namespace
