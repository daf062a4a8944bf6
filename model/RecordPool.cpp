#include "RecordPool.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LUMETRA_RECORDS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMETRA_RECORDS_ON_HEAP 1
#endif
#endif

namespace lumetra {

#if defined(LUMETRA_RECORDS_ON_HEAP)

void* ReservaRegistro(std::size_t bytes) { return ::operator new(bytes); }
void LiberaRegistro(void* p, std::size_t) noexcept { ::operator delete(p); }
bool SueltaReservaSinUso() { return true; }

#else

namespace {

constexpr std::size_t kPaso = 16;          // slot sizes are multiples of this, and so is alignment
constexpr std::size_t kMayor = 1024;       // larger objects come from the heap
constexpr std::size_t kBloque = 4 << 20;   // bytes mapped at a time
constexpr std::size_t kPaginaGrande = 2 << 20;

static_assert(kPaso >= alignof(std::max_align_t));

struct Libre {
    Libre* siguiente;
};

class Reserva {
public:
    void* Toma(std::size_t bytes) {
        const std::size_t k = Clase(bytes);
        std::lock_guard cerrojo(mutex_);
        if (Libre* l = libres_[k]) {
            libres_[k] = l->siguiente;
            ++enUso_;
            return l;
        }
        const std::size_t tamano = k * kPaso;
        if (static_cast<std::size_t>(fin_ - siguiente_) < tamano) NuevoBloque();
        void* p = siguiente_;
        siguiente_ += tamano;
        ++enUso_;
        return p;
    }

    void Devuelve(void* p, std::size_t bytes) noexcept {
        const std::size_t k = Clase(bytes);
        std::lock_guard cerrojo(mutex_);
        --enUso_;
        libres_[k] = new (p) Libre{libres_[k]};
    }

    // Unmaps every block when no slot is in use; the next record maps a new one.
    bool SueltaSiVacia() {
        std::lock_guard cerrojo(mutex_);
        if (enUso_ != 0) return false;
        for (char* bloque : bloques_) ::munmap(bloque, kBloque);
        bloques_.clear();
        libres_.fill(nullptr);
        siguiente_ = fin_ = nullptr;
        return true;
    }

private:
    static std::size_t Clase(std::size_t bytes) { return (bytes + kPaso - 1) / kPaso; }

    // The tail of the previous block (smaller than the slot asked for) is left unused. A block is
    // aligned to whole huge pages and asks for them: one page fault per 2 MiB instead of one per
    // 4 KiB makes the first recording read as fast as the later ones.
    void NuevoBloque() {
        void* p = ::mmap(nullptr, kBloque + kPaginaGrande, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        char* inicio = static_cast<char*>(p);
        const std::size_t antes = (kPaginaGrande - reinterpret_cast<std::uintptr_t>(inicio) % kPaginaGrande) % kPaginaGrande;
        if (antes > 0) ::munmap(inicio, antes);
        ::munmap(inicio + antes + kBloque, kPaginaGrande - antes);
        siguiente_ = inicio + antes;
        fin_ = siguiente_ + kBloque;
        bloques_.push_back(siguiente_);
        ::madvise(siguiente_, kBloque, MADV_HUGEPAGE);
    }

    std::mutex mutex_;
    std::array<Libre*, kMayor / kPaso + 1> libres_{};
    char* siguiente_ = nullptr;
    char* fin_ = nullptr;
    std::size_t enUso_ = 0;
    std::vector<char*> bloques_;
};

Reserva& LaReserva() {
    static Reserva* reserva = new Reserva;  // never destroyed: static records may outlive it
    return *reserva;
}

}  // namespace

void* ReservaRegistro(std::size_t bytes) {
    if (bytes > kMayor) return ::operator new(bytes);
    return LaReserva().Toma(bytes);
}

void LiberaRegistro(void* p, std::size_t bytes) noexcept {
    if (p == nullptr) return;
    if (bytes > kMayor) {
        ::operator delete(p);
        return;
    }
    LaReserva().Devuelve(p, bytes);
}

bool SueltaReservaSinUso() { return LaReserva().SueltaSiVacia(); }

#endif

}  // namespace lumetra
