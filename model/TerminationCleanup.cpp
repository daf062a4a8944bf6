#include "TerminationCleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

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

// The signals whose default action does not end the process, as the system tables them
// (signal(7): Ign, Stop, Cont). Every other signal up to SIGRTMAX ends it (Term or Core), the
// real-time ones included.
constexpr int kNoTerminan[] = {SIGCHLD, SIGCONT, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGURG, SIGWINCH};
// The signals a fault of the program raises; the others come from outside, at any moment.
constexpr int kDeFallo[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// The signals the handler took at start.
int atendidas[NSIG];
int cuantasAtendidas = 0;

// A fault's handler from before ours (a sanitizer's), handed the fault once the files are gone.
struct sigaction previas[NSIG];

// How many in-place writes are under way, and the first ending signal that came meanwhile.
std::atomic<int> aplazando{0};
std::atomic<int> pendiente{0};

bool EsDeFallo(int senal) { return std::find(std::begin(kDeFallo), std::end(kDeFallo), senal) != std::end(kDeFallo); }

// Whether the signal's default action ends the process and a handler may take it. SIGKILL cannot
// be caught. The C library keeps the numbers from the system's first real-time signal to the
// first one it gives the program (SIGRTMIN) for its threads: their cancellation and set*id()
// calls made in every thread; sigaction() refuses them. Qt takes none of these signals: its child
// processes are watched through SIGCHLD, which does not end the process.
bool TerminaYSePuedeAtender(int senal) {
    if (senal == SIGKILL || (senal >= __SIGRTMIN && senal < SIGRTMIN)) return false;
    return std::find(std::begin(kNoTerminan), std::end(kNoTerminan), senal) == std::end(kNoTerminan);
}

// Async-signal-safe from here to the handler: unlink(), rmdir(), sigaction(), pthread_sigmask(),
// raise(), getpid() and lock-free atomics only.

// A folder (unlink says EISDIR) goes where it is empty.
void BorraAnotados() {
    const int error = errno;
    for (Plaza& plaza : plazas) {
        if (plaza.estado.load(std::memory_order_acquire) != kLista) continue;
        if (::unlink(plaza.ruta) != 0 && errno == EISDIR) ::rmdir(plaza.ruta);
    }
    errno = error;
}

// Removes the noted files and ends the program by the signal's default action.
void Termina(int senal) {
    BorraAnotados();
    struct sigaction porDefecto {};
    porDefecto.sa_handler = SIG_DFL;
    sigemptyset(&porDefecto.sa_mask);
    ::sigaction(senal, &porDefecto, nullptr);
    sigset_t sola;
    sigemptyset(&sola);
    sigaddset(&sola, senal);
    pthread_sigmask(SIG_UNBLOCK, &sola, nullptr);
    ::raise(senal);
    ::_exit(128 + senal);  // not reached: the default action of every signal caught ends the program
}

// Hands a fault to the handler that was there before ours, where there was one.
void AlPrevio(int senal, siginfo_t* info, void* contexto) {
    const struct sigaction& previa = previas[senal];
    const bool conInfo = (previa.sa_flags & SA_SIGINFO) != 0;
    if (conInfo ? previa.sa_sigaction == nullptr : previa.sa_handler == SIG_DFL || previa.sa_handler == SIG_IGN) return;
    BorraAnotados();
    ::sigaction(senal, &previa, nullptr);
    if (conInfo) {
        previa.sa_sigaction(senal, info, contexto);
    } else {
        previa.sa_handler(senal);
    }
}

// A signal waits while an in-place write is under way, unless it is a fault of the program's own:
// returning from that would only meet the fault again.
void AlTerminar(int senal, siginfo_t* info, void* contexto) {
    const bool deOtroProceso = info->si_code <= 0 && info->si_pid != ::getpid();
    if (!EsDeFallo(senal) || deOtroProceso) {
        int ninguna = 0;
        pendiente.compare_exchange_strong(ninguna, senal);
        // Whoever ends the last write takes the kept signal; where none is under way, the handler.
        if (aplazando.load() > 0) return;
        const int guardada = pendiente.exchange(0);
        if (guardada != 0) Termina(guardada);
        return;
    }
    AlPrevio(senal, info, contexto);
    Termina(senal);
}

// The handler's own stack, for the thread that installs it: a fault that overflowed the stack
// finds no room there.
void PilaPropia() {
    static char pila[64 * 1024];
    stack_t actual {};
    if (::sigaltstack(nullptr, &actual) != 0 || (actual.ss_flags & SS_DISABLE) == 0) return;
    stack_t propia {};
    propia.ss_sp = pila;
    propia.ss_size = sizeof pila;
    ::sigaltstack(&propia, nullptr);
}

// Whether the handler takes the signal: one that ends the process, left at its default action at
// start. A signal ignored at start stays ignored (SIGHUP under nohup; SIGXFSZ, which the program
// ignores itself), and one whose handler another part of the process set stays theirs; a fault's
// handler from before ours (a sanitizer's) gets the fault once the files are gone.
bool Atiende(int senal, const struct sigaction& actual) {
    if (!TerminaYSePuedeAtender(senal)) return false;
    const bool conInfo = (actual.sa_flags & SA_SIGINFO) != 0;
    if (conInfo && actual.sa_sigaction == AlTerminar) return true;
    if (!conInfo && actual.sa_handler == SIG_DFL) return true;
    return EsDeFallo(senal) && (conInfo || actual.sa_handler != SIG_IGN);
}

bool Instala(int senal) {
    struct sigaction actual {};
    if (::sigaction(senal, nullptr, &actual) != 0 || !Atiende(senal, actual)) return false;
    // Read again into its slot: a copy of the local one trips a false dangling-pointer warning.
    if (EsDeFallo(senal) && actual.sa_sigaction != AlTerminar) ::sigaction(senal, nullptr, &previas[senal]);
    struct sigaction accion {};
    accion.sa_sigaction = AlTerminar;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    return ::sigaction(senal, &accion, nullptr) == 0;
}

}  // namespace

void BorraAnotadosAlTerminar() {
    PilaPropia();
    cuantasAtendidas = 0;
    for (int senal = 1; senal <= SIGRTMAX; ++senal) {
        if (Instala(senal)) atendidas[cuantasAtendidas++] = senal;
    }
}

std::vector<int> SenalesQueTerminan() {
    std::vector<int> senales;
    for (int senal = 1; senal <= SIGRTMAX; ++senal) {
        if (TerminaYSePuedeAtender(senal)) senales.push_back(senal);
    }
    return senales;
}

std::vector<int> SenalesAtendidas() { return {atendidas, atendidas + cuantasAtendidas}; }

AplazaTerminacion::AplazaTerminacion() { aplazando.fetch_add(1); }

AplazaTerminacion::~AplazaTerminacion() {
    if (aplazando.fetch_sub(1) != 1) return;
    const int guardada = pendiente.exchange(0);
    if (guardada != 0) Termina(guardada);
}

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
