// What a program leaves in the temporary folder when it ends: the print tests' own print server
// when a test program ends, passed or failed; a printout's draft when SIGTERM, SIGINT or SIGHUP
// ends the program in the middle of the printout. Each runs a real process (leftovers_child) with
// a temporary folder of the test's own.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "fixtures/LocaleC.h"
#include "fixtures/RandomCases.h"

namespace {

constexpr int kEsperaMs = 60000;
const QByteArray kAnterior = "%PDF an earlier printout";

// Every file and folder under `carpeta`, by path relative to it, sorted and joined by blanks.
std::string Contenido(const QString& carpeta) {
    QStringList nombres;
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) nombres << QDir(carpeta).relativeFilePath(it.next());
    nombres.sort();
    return nombres.join(' ').toStdString();
}

QByteArray Lee(const QString& fichero) {
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The child program with TMPDIR naming `temporal`. Qt's runtime folder has a place of its own: Qt
// would make one in TMPDIR where none is named.
void Lanza(QProcess& hijo, const QString& temporal, const QStringList& argumentos) {
    static QTemporaryDir ejecucion;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("TMPDIR", temporal);
    entorno.insert("XDG_RUNTIME_DIR", ejecucion.path());
    hijo.setProcessEnvironment(entorno);
    hijo.start(LUMETRA_LEFTOVERS_CHILD, argumentos);
}

// Sends the signal to the child while it runs (never to a process group, as a pid of 0 would).
bool Senala(QProcess& hijo, int senal) {
    const pid_t pid = static_cast<pid_t>(hijo.processId());
    return hijo.state() == QProcess::Running && pid > 0 && ::kill(pid, senal) == 0;
}

// The child's next line of output; empty when it ended or said nothing within the bound.
QString Linea(QProcess& hijo) {
    while (!hijo.canReadLine() && hijo.waitForReadyRead(kEsperaMs)) {
    }
    return QString::fromUtf8(hijo.readLine()).trimmed();
}

// --- The print tests' server -------------------------------------------------------------------

TEST(LeftoversTest, ThePrintServerOfATestProgramGoesWithIt) {
    struct Caso {
        const char* nombre;
        const char* papel;  // the child's role
        int estado;         // its exit status: a passed or failed test program
    };
    const Caso casos[] = {
        {"made only, as every print test does", "fixture", 0},
        {"started with a queue, test program passed", "cups", 0},
        {"started with a queue, test program failed", "cups", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir temporal;
        ASSERT_TRUE(temporal.isValid());
        QProcess hijo;
        Lanza(hijo, temporal.path(), {c.papel, QString::number(c.estado)});
        const QString dicho = Linea(hijo);
        if (dicho.startsWith("skip")) GTEST_SKIP() << dicho.toStdString();
        ASSERT_TRUE(dicho.startsWith("server ")) << dicho.toStdString() << hijo.readAllStandardError().toStdString();
        ASSERT_TRUE(hijo.waitForFinished(kEsperaMs));
        EXPECT_EQ(hijo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(hijo.exitCode(), c.estado);
        if (QByteArray(c.papel) == "cups") {
            EXPECT_GT(dicho.mid(7).toInt(), 3) << "the running server's tree";
        }
        EXPECT_EQ(Contenido(temporal.path()), "") << "left in the temporary folder";
    }
}

// --- A printout's draft ------------------------------------------------------------------------

// A printout to a PDF file stopped after some pages, and the signal that ends the program there.
struct Interrupcion {
    std::string nombre;
    int senal;
    bool borradorJunto;  // the temporary folder is missing: the draft goes beside the file
    int anteriores;      // whole printouts made before, in the same process
    int paginas;         // pages drawn before the signal
};

std::string Describe(const Interrupcion& c) {
    return c.nombre + " (signal " + std::to_string(c.senal) + (c.borradorJunto ? ", draft beside the file" : "") +
           ", " + std::to_string(c.anteriores) + " earlier printouts, " + std::to_string(c.paginas) + " pages)";
}

// The child killed by the signal mid-printout leaves no draft, anywhere, and the earlier file as it
// was; and it ends by that signal. `antes` runs just before the signal, with the child printing.
void CompruebaInterrupcion(const Interrupcion& c, const std::function<void(QProcess&)>& antes = {},
                           const std::function<void(QProcess&)>& modifica = {}) {
    SCOPED_TRACE(Describe(c));
    QTemporaryDir temporal, salida;
    ASSERT_TRUE(temporal.isValid() && salida.isValid());
    const QString carpetaBorrador = c.borradorJunto ? salida.path() : temporal.path();
    const QString pdf = salida.filePath("out.pdf");
    {
        QFile anterior(pdf);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly) && anterior.write(kAnterior) == kAnterior.size());
    }
    QProcess hijo;
    if (modifica) modifica(hijo);
    Lanza(hijo, c.borradorJunto ? temporal.filePath("missing") : temporal.path(),
          {"print", pdf, QString::number(c.anteriores), QString::number(c.paginas)});
    const QString dicho = Linea(hijo);
    if (dicho.startsWith("skip")) GTEST_SKIP() << dicho.toStdString();
    ASSERT_EQ(dicho, "printing") << hijo.readAllStandardError().toStdString();

    // The draft is there while the printout runs: beside the earlier file, or alone.
    const QByteArray anterior = Lee(pdf);
    const QRegularExpression borrador(c.borradorJunto ? R"(^lumetra-\w+\.pdf out\.pdf$)" : R"(^lumetra-\w+\.pdf$)");
    EXPECT_TRUE(borrador.match(QString::fromStdString(Contenido(carpetaBorrador))).hasMatch())
        << Contenido(carpetaBorrador);
    if (antes) antes(hijo);

    ASSERT_TRUE(Senala(hijo, c.senal));
    ASSERT_TRUE(hijo.waitForFinished(kEsperaMs));
    EXPECT_EQ(hijo.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(hijo.exitCode(), c.senal) << "the program ends by the signal";
    EXPECT_EQ(Contenido(temporal.path()), "") << "left in the temporary folder";
    EXPECT_EQ(Contenido(salida.path()), "out.pdf") << "left beside the file";
    EXPECT_EQ(Lee(pdf), anterior) << "the earlier file";
    if (c.anteriores == 0) {
        EXPECT_EQ(anterior, kAnterior);
    }
}

TEST(LeftoversTest, ASignalMidPrintoutRemovesTheDraft) {
    const Interrupcion casos[] = {
        {"SIGTERM", SIGTERM, false, 0, 3},
        {"SIGINT", SIGINT, false, 0, 3},
        {"SIGHUP", SIGHUP, false, 0, 3},
        {"draft beside the file", SIGTERM, true, 0, 3},
        {"before the first page is done", SIGINT, false, 0, 0},
        {"after earlier printouts", SIGHUP, true, 2, 5},
    };
    for (const Interrupcion& c : casos) CompruebaInterrupcion(c);
}

// A program started with SIGHUP ignored (nohup) prints on through it; a later SIGTERM still
// removes the draft.
TEST(LeftoversTest, AnIgnoredHangupLeavesThePrintoutRunning) {
    const auto ignoraHup = [](QProcess& hijo) {
        hijo.setChildProcessModifier([] { std::signal(SIGHUP, SIG_IGN); });
    };
    const auto cuelga = [](QProcess& hijo) {
        ASSERT_TRUE(Senala(hijo, SIGHUP));
        hijo.write("ping\n");
        EXPECT_EQ(Linea(hijo), "pong") << "the printout still runs after SIGHUP";
    };
    CompruebaInterrupcion({"SIGHUP ignored, then SIGTERM", SIGTERM, false, 0, 2}, cuelga, ignoraHup);
}

// Random signals, moments, places of the draft and earlier printouts: LUMETRA_RANDOM_CASES runs
// more than the few of the suite.
TEST(LeftoversTest, GeneratedSignalsMidPrintoutRemoveTheDraft) {
    const int n = lumetra::test::RandomCases(6);
    std::mt19937 azar(58);
    const int senales[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < n; ++i) {
        const Interrupcion c{"case " + std::to_string(i), senales[azar() % 3], azar() % 2 == 0,
                             static_cast<int>(azar() % 3), static_cast<int>(azar() % 41)};
        CompruebaInterrupcion(c);
    }
}

}  // namespace
