// What the program itself leaves in the temporary folder: nothing, at rest or when a signal ends
// it. The real program runs with a temporary folder of the test's own and, once its start has
// written its settings, is sent a signal whose default action ends a program: each such signal
// the system has, the real-time ones included. It ends by that signal; SIGXFSZ, which the program
// ignores, leaves it running. A few programs run at once.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

#include "TerminationCleanup.h"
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

// The real program with folders of its own, started with every signal at its default action.
struct Programa {
    explicit Programa(int senal) : senal(senal) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("QT_QPA_PLATFORM", "offscreen");
        entorno.insert("XDG_CONFIG_HOME", config.path());
        entorno.insert("XDG_RUNTIME_DIR", ejecucion.path());
        entorno.insert("TMPDIR", temporal.path());
        proceso.setProcessEnvironment(entorno);
        proceso.setChildProcessModifier([] {
            for (int s = 1; s < NSIG; ++s) std::signal(s, SIG_DFL);
            const rlimit sinCore{0, 0};  // no core of the program left behind
            ::setrlimit(RLIMIT_CORE, &sinCore);
        });
        proceso.start(LUMETRA_PROGRAM, {});
    }
    bool Empezado() const { return !Contenido(config.path()).isEmpty(); }

    int senal;
    QTemporaryDir temporal, ejecucion, config;
    QProcess proceso;
};

TEST_F(SignalLeftoversTest, TheProgramAtRestOrEndedByASignalLeavesNothingInTheTemporaryFolder) {
    const std::vector<int> senales = lumetra::SenalesQueTerminan();
    ASSERT_NE(std::find(senales.begin(), senales.end(), SIGRTMAX), senales.end());
    constexpr std::size_t kALaVez = 6;
    for (std::size_t primera = 0; primera < senales.size(); primera += kALaVez) {
        std::vector<std::unique_ptr<Programa>> programas;
        for (std::size_t i = primera; i < std::min(senales.size(), primera + kALaVez); ++i) {
            programas.push_back(std::make_unique<Programa>(senales[i]));
        }
        for (const auto& p : programas) {
            SCOPED_TRACE(::strsignal(p->senal));
            ASSERT_TRUE(p->proceso.waitForStarted());
            QElapsedTimer reloj;
            reloj.start();
            while (!p->Empezado() && reloj.elapsed() < 60000 && !p->proceso.waitForFinished(20)) {
            }
            ASSERT_EQ(p->proceso.state(), QProcess::Running);
            ASSERT_TRUE(p->Empezado());
            EXPECT_EQ(Contenido(p->temporal.path()).join(' ').toStdString(), "") << "made at rest";
            const pid_t pid = static_cast<pid_t>(p->proceso.processId());
            if (p->senal == SIGXFSZ) {
                // Ignored, so that a write past the file-size limit fails with its error instead.
                EXPECT_TRUE(Ignora(pid, p->senal));
                ::kill(pid, SIGTERM);
                ASSERT_TRUE(p->proceso.waitForFinished(30000));
                continue;
            }
            ASSERT_EQ(::kill(pid, p->senal), 0);
        }
        for (const auto& p : programas) {
            SCOPED_TRACE(::strsignal(p->senal));
            if (p->senal == SIGXFSZ) continue;
            ASSERT_TRUE(p->proceso.waitForFinished(30000));
            EXPECT_EQ(p->proceso.exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(p->proceso.exitCode(), p->senal) << "the program ends by the signal";
            EXPECT_EQ(Contenido(p->temporal.path()).join(' ').toStdString(), "") << "left in the temporary folder";
        }
    }
}

}  // namespace
