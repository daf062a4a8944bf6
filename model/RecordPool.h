#pragma once
// Memory for record objects. A recording holds up to millions of small records; one heap
// allocation each made reading a large file spend most of its time in the allocator and in the
// page faults of fresh heap pages, again for every file opened after another was closed, since
// the heap gives freed pages back to the system.
//
// The pool hands out slots in steps of 16 bytes from blocks of 4 MiB mapped on huge-page
// boundaries (one page fault per 2 MiB where the system grants huge pages). A freed slot waits in the list of its size for the next record of that size, so a
// recording opened after another was closed reuses its memory. The blocks stay with the process
// until no record is left and the program gives them back.
// Builds with AddressSanitizer take every record from the heap, so a read past a record is still
// caught there.

#include <cstddef>

namespace lumetra {

void* ReservaRegistro(std::size_t bytes);
void LiberaRegistro(void* p, std::size_t bytes) noexcept;
// Gives every block back to the system when no record is in use; false (the blocks stay) when
// some record still is.
bool SueltaReservaSinUso();

}  // namespace lumetra
