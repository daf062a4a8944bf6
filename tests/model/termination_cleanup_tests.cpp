// The files removed when SIGTERM, SIGINT or SIGHUP ends the program: each case runs in a child
// process that notes files, ends some notes, and then takes the signal.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TerminationCleanup.h"

namespace fs = std::filesystem;
using lumetra::AnotacionParaBorrar;

namespace {

class TerminationCleanupTest : public testing::Test {
protected:
    void SetUp() override {
        std::string plantilla = (fs::temp_directory_path() / "lumetra-notes-XXXXXX").string();
        ASSERT_NE(::mkdtemp(plantilla.data()), nullptr);
        carpeta_ = plantilla;
    }
    void TearDown() override { fs::remove_all(carpeta_); }

    std::string Fichero(int i) const {
        const std::string ruta = (carpeta_ / ("f" + std::to_string(i))).string();
        std::ofstream(ruta) << "draft";
        return ruta;
    }
    bool Existe(int i) const { return fs::exists(carpeta_ / ("f" + std::to_string(i))); }

    // Runs `antes` in a child process that then takes `senal`: its end, as waitpid tells it.
    static int Hijo(const std::function<void()>& antes, int senal, bool hupIgnorado = false) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (hupIgnorado) std::signal(SIGHUP, SIG_IGN);
            lumetra::BorraAnotadosAlTerminar();
            antes();
            ::raise(senal);
            ::_exit(7);  // the signal did not end it
        }
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        return estado;
    }

    fs::path carpeta_;
};

TEST_F(TerminationCleanupTest, EachSignalRemovesTheNotedFileAndEndsTheProgram) {
    for (const int senal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(senal);
        const std::string anotado = Fichero(1);
        Fichero(2);
        const int estado = Hijo([&] { new AnotacionParaBorrar(anotado); }, senal);
        ASSERT_TRUE(WIFSIGNALED(estado));
        EXPECT_EQ(WTERMSIG(estado), senal);
        EXPECT_FALSE(Existe(1));
        EXPECT_TRUE(Existe(2)) << "a file that was never noted";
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
        const int senal = std::vector<int>{SIGTERM, SIGINT, SIGHUP}[azar() % 3];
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

}  // namespace
