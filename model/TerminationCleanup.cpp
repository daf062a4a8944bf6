#include "TerminationCleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace lumetra {
namespace {

// The notes live in static storage that the handler reads without locks: a note is free, being
// written (the handler passes it by), or ready (the handler unlinks its path).
enum Estado : int { kLibre, kEscribiendose, kLista };

constexpr int kPlazas = 32;
constexpr std::size_t kLargoRuta = 4096;

struct Plaza {
    std::atomic<int> estado{kLibre};
    char ruta[kLargoRuta] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the notes without locks");

Plaza plazas[kPlazas];

constexpr int kSenales[] = {SIGTERM, SIGINT, SIGHUP};

// Async-signal-safe: unlink(), rmdir(), raise() and atomic loads only. A folder (unlink says
// EISDIR) goes where it is empty. SA_RESETHAND has put the default action back and SA_NODEFER lets
// raise() deliver the signal at once.
void AlTerminar(int senal) {
    for (Plaza& plaza : plazas) {
        if (plaza.estado.load(std::memory_order_acquire) != kLista) continue;
        if (::unlink(plaza.ruta) != 0 && errno == EISDIR) ::rmdir(plaza.ruta);
    }
    ::raise(senal);
}

}  // namespace

void BorraAnotadosAlTerminar() {
    for (const int senal : kSenales) {
        struct sigaction actual {};
        if (::sigaction(senal, nullptr, &actual) != 0 || actual.sa_handler == SIG_IGN) continue;
        struct sigaction accion {};
        accion.sa_handler = AlTerminar;
        sigemptyset(&accion.sa_mask);
        accion.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(senal, &accion, nullptr);
    }
}

SenalesRetenidas::SenalesRetenidas() {
    sigset_t retenidas;
    sigemptyset(&retenidas);
    for (const int senal : kSenales) sigaddset(&retenidas, senal);
    pthread_sigmask(SIG_BLOCK, &retenidas, &antes_);
}

SenalesRetenidas::~SenalesRetenidas() { pthread_sigmask(SIG_SETMASK, &antes_, nullptr); }

AnotacionParaBorrar::AnotacionParaBorrar(const std::string& ruta) : plaza_(-1) {
    if (ruta.empty() || ruta.size() >= kLargoRuta || ruta.find('\0') != std::string::npos) return;
    for (int i = 0; i < kPlazas; ++i) {
        int libre = kLibre;
        if (!plazas[i].estado.compare_exchange_strong(libre, kEscribiendose, std::memory_order_acquire)) continue;
        std::memcpy(plazas[i].ruta, ruta.c_str(), ruta.size() + 1);
        plazas[i].estado.store(kLista, std::memory_order_release);
        plaza_ = i;
        return;
    }
}

AnotacionParaBorrar::~AnotacionParaBorrar() {
    if (plaza_ >= 0) plazas[plaza_].estado.store(kLibre, std::memory_order_release);
}

}  // namespace lumetra
