#pragma once
// How the process keeps the memory it frees.
//
// The charts of a long recording free and take again tens of megabytes of points on every
// redraw. By default the C library gives blocks of a few hundred kilobytes back to the system as
// soon as they are freed, so each redraw pays the page faults of fresh memory again (a third of
// the Power page's redraw on a year of records). Called once at start, before the first
// allocation that matters: blocks up to 32 MiB come from the heap, and up to 128 MiB of freed heap
// is kept for the next use instead of being returned.

namespace lumetra {

void ConservaMemoriaLiberada();

// Gives the freed memory kept for reuse back to the system, the record pool's blocks too when no
// record is left: when nothing will reuse it soon (the last data window has closed).
void DevuelveMemoriaLiberada();
// How many times the memory was given back since the start (for tests).
int VecesMemoriaDevuelta();

}  // namespace lumetra
