#pragma once
// Memory for record objects. A recording holds millions of small records; taking them from
// large pre-mapped blocks instead of one heap allocation each keeps opening a large file fast
// (far fewer page faults) and saves the heap's per-allocation overhead. Freed records are
// kept for the next ones. Builds with AddressSanitizer use the plain heap, so it still sees
// every record.

#include <cstddef>

namespace lumetra {

void* AllocateRecord(std::size_t size);
void FreeRecord(void* p, std::size_t size) noexcept;

}  // namespace lumetra
