// What the program itself leaves in the temporary folder when SIGTERM, SIGINT or SIGHUP ends it:
// nothing. The real program runs with a temporary folder of the test's own and is ended by each
// signal once its start has made what it makes there (the file choosers' empty start folder).

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include "UiTestApp.h"

namespace {

using SignalLeftoversTest = lumetra::test::UiTest;

QStringList Contenido(const QString& carpeta) {
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST_F(SignalLeftoversTest, TheProgramEndedByASignalLeavesNothingInTheTemporaryFolder) {
    for (const int senal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(senal);
        QTemporaryDir temporal, ejecucion;
        ASSERT_TRUE(temporal.isValid() && ejecucion.isValid());
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("QT_QPA_PLATFORM", "offscreen");
        entorno.insert("XDG_CONFIG_HOME", config.path());
        entorno.insert("XDG_RUNTIME_DIR", ejecucion.path());
        entorno.insert("TMPDIR", temporal.path());
        QProcess programa;
        programa.setProcessEnvironment(entorno);
        programa.setChildProcessModifier([] {
            for (const int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, SIG_DFL);
        });
        programa.start(LUMETRA_PROGRAM, {});
        ASSERT_TRUE(programa.waitForStarted());
        // The start makes the choosers' folder; the program runs on, waiting for the user.
        QElapsedTimer reloj;
        reloj.start();
        while (Contenido(temporal.path()).isEmpty() && reloj.elapsed() < 30000 && !programa.waitForFinished(20)) {
        }
        ASSERT_EQ(programa.state(), QProcess::Running);
        const QStringList hecho = Contenido(temporal.path());
        ASSERT_EQ(hecho.size(), 1) << hecho.join(' ').toStdString();
        EXPECT_TRUE(hecho[0].startsWith("Lumetra-")) << hecho[0].toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(programa.processId()), senal), 0);
        ASSERT_TRUE(programa.waitForFinished(30000));
        EXPECT_EQ(programa.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(programa.exitCode(), senal) << "the program ends by the signal";
        EXPECT_EQ(Contenido(temporal.path()).join(' ').toStdString(), "") << "left in the temporary folder";
    }
}

}  // namespace
