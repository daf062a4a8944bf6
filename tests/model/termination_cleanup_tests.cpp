// The files removed when a signal ends the program: each case runs in a child process that notes
// files, ends some notes, and then takes the signal (sent, raised, or a real fault); the program
// still ends by the signal, with a core where the signal makes one. A save's temporary file and a
// noted empty folder go too.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SaveFile.h"
#include "TerminationCleanup.h"

namespace fs = std::filesystem;
using lumetra::AnotacionParaBorrar;

namespace {

// Whether the address sanitizer keeps the signal to itself: it reports these faults and ends the
// program its own way, and lets no other handler take them.
bool DelSanitizador(int senal) {
#if defined(__SANITIZE_ADDRESS__)
    return senal == SIGSEGV || senal == SIGBUS || senal == SIGFPE;
#else
    (void)senal;
    return false;
#endif
}

// Whether the system writes a core as a plain file in the process's folder, where a test can see
// it and remove it (not handed to a program of the system's).
bool CoreEnLaCarpeta() {
    std::ifstream f("/proc/sys/kernel/core_pattern");
    std::string patron;
    std::getline(f, patron);
    return !patron.empty() && patron.find_first_of("|/%") == std::string::npos;
}

void QuitaCores(const fs::path& carpeta) {
    for (const auto& e : fs::directory_iterator(carpeta)) {
        if (e.path().filename().string().starts_with("core")) fs::remove(e.path());
    }
}

// A signal whose default action ends a process, and whether that action writes a core.
struct Senal {
    int numero;
    bool core;
};

// Every signal up to SIGRTMAX that ends a process by its default action, as the system does it: a
// child process in `carpeta` sets the signal to its default action and raises it (cores where
// they can be seen). Left out: the numbers the C library refuses to set (its own), and SIGKILL,
// which no handler can take.
std::vector<Senal> SenalesQueTerminanSegunElSistema(const fs::path& carpeta) {
    const bool conCore = CoreEnLaCarpeta();
    std::vector<Senal> senales;
    for (int senal = 1; senal <= SIGRTMAX; ++senal) {
        if (senal == SIGKILL) continue;
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit core{conCore ? rlim_t{64} << 20 : 0, conCore ? rlim_t{64} << 20 : 0};
            struct sigaction porDefecto {};
            porDefecto.sa_handler = SIG_DFL;
            sigset_t sola;
            sigemptyset(&sola);
            sigaddset(&sola, senal);
            if (::chdir(carpeta.c_str()) != 0 || ::setrlimit(RLIMIT_CORE, &core) != 0) ::_exit(8);
            if (::sigaction(senal, &porDefecto, nullptr) != 0) ::_exit(3);  // the C library's own
            ::sigprocmask(SIG_UNBLOCK, &sola, nullptr);
            ::raise(senal);
            ::_exit(0);  // ignored, or continued after a stop
        }
        int estado = 0;
        ::waitpid(pid, &estado, WUNTRACED);
        if (WIFSTOPPED(estado)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &estado, 0);
            continue;
        }
        if (WIFSIGNALED(estado) && WTERMSIG(estado) == senal) senales.push_back({senal, WCOREDUMP(estado) != 0});
    }
    QuitaCores(carpeta);
    return senales;
}

// A call that goes deeper for ever: the compiler cannot see through the pointer.
int Baja(int n);
int (*volatile siguiente)(int) = Baja;
int Baja(int n) {
    volatile char relleno[1024];
    relleno[n % 1024] = 1;
    return siguiente(n + 1) + relleno[0];
}

class TerminationCleanupTest : public testing::Test {
protected:
    void SetUp() override {
        std::string plantilla = (fs::temp_directory_path() / "lumetra-notes-XXXXXX").string();
        ASSERT_NE(::mkdtemp(plantilla.data()), nullptr);
        carpeta_ = plantilla;
        senales_ = SenalesQueTerminanSegunElSistema(carpeta_);
    }
    void TearDown() override { fs::remove_all(carpeta_); }

    std::string Fichero(int i) const {
        const std::string ruta = (carpeta_ / ("f" + std::to_string(i))).string();
        std::ofstream(ruta) << "draft";
        return ruta;
    }
    bool Existe(int i) const { return fs::exists(carpeta_ / ("f" + std::to_string(i))); }

    // Runs `antes` in a child process that then takes `senal` (0: `antes` ends it itself), in the
    // test's folder, cores allowed: its end, as waitpid tells it.
    int Hijo(const std::function<void()>& antes, int senal, bool hupIgnorado = false,
             const std::function<void()>& alEmpezar = {}) const {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (hupIgnorado) std::signal(SIGHUP, SIG_IGN);
            if (alEmpezar) alEmpezar();
            const rlimit core{64 << 20, 64 << 20};
            if (::chdir(carpeta_.c_str()) != 0 || ::setrlimit(RLIMIT_CORE, &core) != 0) ::_exit(8);
            lumetra::BorraAnotadosAlTerminar();
            antes();
            if (senal != 0) ::raise(senal);
            ::_exit(7);  // the signal did not end it
        }
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        return estado;
    }

    fs::path carpeta_;
    std::vector<Senal> senales_;
};

// The program's own list is the system's: every signal that ends a process, the real-time ones
// included; the handler takes those left at their default action, not those ignored or handled by
// another part of the process.
TEST_F(TerminationCleanupTest, TheSignalsTakenAreThoseTheSystemEndsAProcessWith) {
    std::vector<int> delSistema;
    for (const Senal& s : senales_) delSistema.push_back(s.numero);
    EXPECT_EQ(lumetra::SenalesQueTerminan(), delSistema);
    for (const int senal : {SIGPWR, SIGIO, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
        EXPECT_NE(std::find(delSistema.begin(), delSistema.end(), senal), delSistema.end()) << ::strsignal(senal);
    }
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const int estado = Hijo([&] {
        const std::vector<int> tomadas = lumetra::SenalesAtendidas();
        if (::write(tubo[1], tomadas.data(), tomadas.size() * sizeof(int)) < 0) ::_exit(9);
        ::_exit(0);
    }, 0, true, [] { std::signal(SIGUSR1, [](int) {}); });
    ::close(tubo[1]);
    std::vector<int> tomadas(NSIG);
    const ssize_t leido = ::read(tubo[0], tomadas.data(), tomadas.size() * sizeof(int));
    ::close(tubo[0]);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    tomadas.resize(leido > 0 ? static_cast<std::size_t>(leido) / sizeof(int) : 0);
    std::erase(delSistema, SIGHUP);
    std::erase(delSistema, SIGUSR1);
    EXPECT_EQ(tomadas, delSistema) << "all but the ignored SIGHUP and the handled SIGUSR1";
}

// Each signal, raised by the program or sent by another process, and the real faults: the noted
// file goes, another stays, the program ends by the signal, with its core.
TEST_F(TerminationCleanupTest, EachSignalRemovesTheNotedFileAndEndsTheProgram) {
    struct Caso {
        std::string nombre;
        int senal;
        bool core;
        std::function<void()> termina;  // nothing: the signal is raised
    };
    std::vector<Caso> casos;
    for (const Senal& s : senales_) casos.push_back({::strsignal(s.numero), s.numero, s.core, {}});
    for (const Senal& s : senales_) {
        casos.push_back({std::string(::strsignal(s.numero)) + ", sent by another process", s.numero, s.core, [s] {
            const pid_t yo = ::getpid();
            if (::fork() == 0) ::_exit(::kill(yo, s.numero) == 0 ? 0 : 1);
            for (;;) ::pause();
        }});
    }
    casos.push_back({"a write through a null pointer", SIGSEGV, true, [] { *static_cast<volatile int*>(nullptr) = 1; }});
    casos.push_back({"abort()", SIGABRT, true, [] { std::abort(); }});
    casos.push_back({"an overflow of the stack", SIGSEGV, true, [] { (void)siguiente(0); }});
    const bool verCore = CoreEnLaCarpeta();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (DelSanitizador(c.senal)) continue;
        const std::string anotado = Fichero(1);
        Fichero(2);
        const int estado = Hijo([&] {
            new AnotacionParaBorrar(anotado);
            if (c.termina) c.termina();
        }, c.termina ? 0 : c.senal);
        EXPECT_FALSE(Existe(1));
        EXPECT_TRUE(Existe(2)) << "a file that was never noted";
        ASSERT_TRUE(WIFSIGNALED(estado)) << "ended with " << (WIFEXITED(estado) ? WEXITSTATUS(estado) : -1);
        EXPECT_EQ(WTERMSIG(estado), c.senal);
        if (verCore) {
            EXPECT_EQ(WCOREDUMP(estado) != 0, c.core) << "a core is written where the signal makes one";
        }
        QuitaCores(carpeta_);
    }
}

TEST_F(TerminationCleanupTest, AnIgnoredSignalAndPathsANoteCannotHold) {
    // A signal ignored when the process started stays ignored, and removes nothing.
    const std::string ruta = Fichero(1);
    int estado = Hijo([&] { new AnotacionParaBorrar(ruta); }, SIGHUP, true);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 7);
    EXPECT_TRUE(Existe(1));

    // A path a note cannot hold whole is not noted.
    EXPECT_FALSE(AnotacionParaBorrar((carpeta_ / std::string(5000, 'x')).string()).Anotada());
    EXPECT_FALSE(AnotacionParaBorrar("").Anotada());
}

// Random notes made and ended before the signal, often more standing than the notes hold: a file
// is gone exactly where its note stands, noted, when the signal comes, and a note is refused only
// where every place is taken. LUMETRA_RANDOM_CASES runs more than the suite's few.
TEST_F(TerminationCleanupTest, GeneratedNotesRemoveExactlyTheStandingOnes) {
    constexpr int kPlazas = 32;
    const char* variable = std::getenv("LUMETRA_RANDOM_CASES");
    const int casos = variable != nullptr ? std::atoi(variable) : 20;
    std::mt19937 azar(1103);
    for (int caso = 0; caso < casos; ++caso) {
        SCOPED_TRACE("case " + std::to_string(caso));
        const int ficheros = 1 + static_cast<int>(azar() % 80);
        std::vector<std::string> rutas;
        std::vector<int> termina(ficheros, -1);  // after making note i, the note ended (-1: none)
        for (int i = 0; i < ficheros; ++i) {
            rutas.push_back(Fichero(i));
            if (azar() % 3 == 0) termina[i] = static_cast<int>(azar() % (i + 1));
        }
        const int senal = senales_[azar() % senales_.size()].numero;
        if (DelSanitizador(senal)) continue;
        int tubo[2];
        ASSERT_EQ(::pipe(tubo), 0);
        const int estado = Hijo(
            [&] {
                // Never freed: they stand when the signal comes.
                auto* notas = new std::vector<std::unique_ptr<AnotacionParaBorrar>>(ficheros);
                int enPie = 0;
                bool plazasBien = true;
                for (int i = 0; i < ficheros; ++i) {
                    auto& nota = (*notas)[i] = std::make_unique<AnotacionParaBorrar>(rutas[i]);
                    plazasBien = plazasBien && nota->Anotada() == (enPie < kPlazas);
                    enPie += nota->Anotada();
                    if (termina[i] >= 0 && (*notas)[termina[i]]) {
                        enPie -= (*notas)[termina[i]]->Anotada();
                        (*notas)[termina[i]].reset();  // its file stays
                    }
                }
                std::string estado(1, plazasBien ? '+' : '-');
                for (const auto& nota : *notas) estado += nota && nota->Anotada() ? '1' : '0';
                if (::write(tubo[1], estado.data(), estado.size()) < 0) ::_exit(9);
            },
            senal);
        ::close(tubo[1]);
        std::string anotadas(ficheros + 1, '?');
        EXPECT_EQ(::read(tubo[0], anotadas.data(), anotadas.size()), ficheros + 1);
        ::close(tubo[0]);
        ASSERT_TRUE(WIFSIGNALED(estado));
        EXPECT_EQ(WTERMSIG(estado), senal);
        EXPECT_EQ(anotadas[0], '+') << "a note refused with a free place, or taken with none";
        for (int i = 0; i < ficheros; ++i) {
            EXPECT_EQ(Existe(i), anotadas[i + 1] == '0') << "file " << i;
            fs::remove(rutas[i]);
        }
    }
}

// The names in a folder.
std::set<std::string> Nombres(const fs::path& carpeta) {
    std::set<std::string> nombres;
    for (const auto& e : fs::directory_iterator(carpeta)) nombres.insert(e.path().filename().string());
    return nombres;
}

// A save in a child process, ended by any ending signal while it writes its temporary file: the
// temporary file goes, the earlier file stays as it was, the program ends by the signal. Also where the
// folder was moved since the save checked it (the temporary file is noted by the folder the save
// holds open), and for a PDF printout's last step.
TEST_F(TerminationCleanupTest, ASignalDuringASaveRemovesItsTemporaryFile) {
    struct Caso {
        const char* nombre;
        const char* fichero;
        bool anterior;  // an earlier file stands at the name
        bool movida;    // the folder is moved while the save writes
    } casos[] = {
        {"a recording over an earlier one", "x.kvd", true, false},
        {"a new PDF printout", "out.pdf", false, false},
        {"a recording, its folder moved meanwhile", "x.kvd", true, true},
    };
    for (const Senal& s : senales_) {
        const int senal = s.numero;
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + ", " + ::strsignal(senal));
            const fs::path dentro = carpeta_ / "in";
            const fs::path movida = carpeta_ / "moved";
            fs::create_directory(dentro);
            if (c.anterior) std::ofstream(dentro / c.fichero) << "earlier";
            int escrito[2], sigue[2];
            ASSERT_EQ(::pipe(escrito), 0);
            ASSERT_EQ(::pipe(sigue), 0);
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                const rlimit sinCore{0, 0};
                ::setrlimit(RLIMIT_CORE, &sinCore);
                lumetra::BorraAnotadosAlTerminar();
                std::string error;
                lumetra::GrabaFichero((dentro / c.fichero).string(), [&](std::FILE* f) {
                    char uno = 0;
                    return std::fputs("half of it", f) >= 0 && ::write(escrito[1], "w", 1) == 1 &&
                           ::read(sigue[0], &uno, 1) == 1;  // the signal comes meanwhile
                }, &error);
                ::_exit(7);
            }
            char w = 0;
            ASSERT_EQ(::read(escrito[0], &w, 1), 1);
            const fs::path ahora = c.movida ? movida : dentro;
            if (c.movida) fs::rename(dentro, movida);
            EXPECT_EQ(Nombres(ahora).size(), c.anterior ? 2u : 1u) << "the temporary file is there";
            ASSERT_EQ(::kill(pid, senal), 0);
            int estado = 0;
            ::waitpid(pid, &estado, 0);
            for (const int fd : {escrito[0], escrito[1], sigue[0], sigue[1]}) ::close(fd);
            ASSERT_TRUE(WIFSIGNALED(estado));
            EXPECT_EQ(WTERMSIG(estado), senal);
            EXPECT_EQ(Nombres(ahora), c.anterior ? std::set<std::string>{c.fichero} : std::set<std::string>{});
            if (c.anterior) {
                std::ifstream f(ahora / c.fichero);
                std::string leido;
                std::getline(f, leido);
                EXPECT_EQ(leido, "earlier");
            }
            fs::remove_all(ahora);
        }
    }
}

// A noted folder, empty, goes with the signal; one that holds a file stays.
TEST_F(TerminationCleanupTest, ASignalRemovesANotedEmptyFolder) {
    const std::string vacia = (carpeta_ / "Lumetra-empty").string();
    const std::string llena = (carpeta_ / "full").string();
    fs::create_directory(vacia);
    fs::create_directory(llena);
    std::ofstream(fs::path(llena) / "kept") << "kept";
    for (const Senal& s : senales_) {
        const int senal = s.numero;
        SCOPED_TRACE(::strsignal(senal));
        if (DelSanitizador(senal)) continue;
        fs::create_directory(vacia);
        const int estado = Hijo([&] {
            new AnotacionParaBorrar(vacia);
            new AnotacionParaBorrar(llena);
        }, senal);
        ASSERT_TRUE(WIFSIGNALED(estado));
        EXPECT_EQ(WTERMSIG(estado), senal);
        EXPECT_FALSE(fs::exists(vacia));
        EXPECT_TRUE(fs::exists(fs::path(llena) / "kept"));
    }
}

}  // namespace
