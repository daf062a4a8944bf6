#include "RecordPool.h"

#include <sys/mman.h>

#include <array>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LUMETRA_PLAIN_RECORDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMETRA_PLAIN_RECORDS 1
#endif
#endif

namespace lumetra {

#if defined(LUMETRA_PLAIN_RECORDS)

void* AllocateRecord(std::size_t size) { return ::operator new(size); }
void FreeRecord(void* p, std::size_t) noexcept { ::operator delete(p); }

#else

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;  // larger objects come from the heap
constexpr std::size_t kBlock = 4 << 20;

struct Free {
    Free* next;
};

class Pool {
public:
    void* Allocate(std::size_t size) {
        const std::size_t k = Class(size);
        std::lock_guard lock(mutex_);
        if (Free* f = free_[k]) {
            free_[k] = f->next;
            return f;
        }
        const std::size_t bytes = k * kGrain;
        if (static_cast<std::size_t>(end_ - next_) < bytes && !NewBlock()) throw std::bad_alloc();
        void* p = next_;
        next_ += bytes;
        return p;
    }

    void Release(void* p, std::size_t size) noexcept {
        const std::size_t k = Class(size);
        std::lock_guard lock(mutex_);
        free_[k] = new (p) Free{free_[k]};
    }

private:
    static std::size_t Class(std::size_t size) { return (size + kGrain - 1) / kGrain; }

    bool NewBlock() {
        void* p = ::mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) return false;
        next_ = static_cast<char*>(p);
        end_ = next_ + kBlock;
        return true;
    }

    std::mutex mutex_;
    std::array<Free*, kLargest / kGrain + 1> free_{};
    char* next_ = nullptr;
    char* end_ = nullptr;
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: records may outlive static destruction
    return *pool;
}

}  // namespace

void* AllocateRecord(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    return ThePool().Allocate(size);
}

void FreeRecord(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size > kLargest) {
        ::operator delete(p);
        return;
    }
    ThePool().Release(p, size);
}

#endif

}  // namespace lumetra
