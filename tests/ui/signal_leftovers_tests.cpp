// What the program itself leaves in the temporary folder when a signal ends it: nothing. The real
// program runs with a temporary folder of the test's own and is sent each signal whose default
// action ends a program once its start has made what it makes there (the file choosers' empty
// start folder): it ends by that signal. SIGXFSZ, which the program ignores, leaves it running.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "UiTestApp.h"

namespace {

using SignalLeftoversTest = lumetra::test::UiTest;

QStringList Contenido(const QString& carpeta) {
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Whether the process ignores the signal, as the system tells.
bool Ignora(pid_t pid, int senal) {
    QFile estado(QStringLiteral("/proc/%1/status").arg(pid));
    if (!estado.open(QIODevice::ReadOnly)) return false;
    for (QByteArray linea; !(linea = estado.readLine()).isEmpty();) {
        if (linea.startsWith("SigIgn:")) return (linea.mid(7).trimmed().toULongLong(nullptr, 16) >> (senal - 1)) & 1;
    }
    return false;
}

TEST_F(SignalLeftoversTest, TheProgramEndedByASignalLeavesNothingInTheTemporaryFolder) {
    for (const int senal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
                            SIGXCPU, SIGXFSZ, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) {
        SCOPED_TRACE(::strsignal(senal));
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
            for (int s = 1; s < NSIG; ++s) std::signal(s, SIG_DFL);
            const rlimit sinCore{0, 0};  // no core of the program left behind
            ::setrlimit(RLIMIT_CORE, &sinCore);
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
        const pid_t pid = static_cast<pid_t>(programa.processId());
        if (senal == SIGXFSZ) {
            // Ignored, so that a write past the file-size limit fails with its error instead.
            EXPECT_TRUE(Ignora(pid, senal));
            ::kill(pid, SIGTERM);
            ASSERT_TRUE(programa.waitForFinished(30000));
            continue;
        }
        ASSERT_EQ(::kill(pid, senal), 0);
        ASSERT_TRUE(programa.waitForFinished(30000));
        EXPECT_EQ(programa.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(programa.exitCode(), senal) << "the program ends by the signal";
        EXPECT_EQ(Contenido(temporal.path()).join(' ').toStdString(), "") << "left in the temporary folder";
    }
}

}  // namespace
