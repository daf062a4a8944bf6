#pragma once
// How the process keeps the memory it frees.
//
// The charts of a long recording free and take again tens of megabytes of points on every
// redraw. By default the C library gives blocks of a few hundred kilobytes back to the system as
// soon as they are freed, so each redraw pays the page faults of fresh memory again (a third of
// the Power page's redraw on a year of records). Called once at start, before the first
// allocation that matters: blocks up to 32 MiB come from the heap, and up to 512 MiB of freed heap
// is kept for the next use instead of being returned (the lines of every chart page of a year of
// 1-minute records take about 180 MiB; the recording itself about 2 GB).

#include <cstddef>

#include "Avance.h"

namespace lumetra {

// Freed heap kept for reuse before the C library trims it.
inline constexpr std::size_t kMemoriaLiberadaConservada = std::size_t{512} << 20;

void ConservaMemoriaLiberada();

// Fresh heap costs a page fault at the first touch of each page: on a year of records most of a
// chart page's first drawing goes on the faults of the memory of its lines. Takes `bytes` of heap
// (at most half of what is kept) in blocks, touching every page, tells `avance` after each block,
// and frees them all: the freed heap kept for reuse is then in memory when the pages take it.
// Where the freed heap was given back while blocks of it were in use, the holes between them come
// first, up to twice `bytes`: the C library hands them out before it grows the heap.
// False when `avance` stopped it (what it took is freed too).
bool PreparaMemoriaLiberada(std::size_t bytes, const Avance& avance = {});

// Gives the freed memory kept for reuse back to the system, the record pool's blocks too when no
// record is left: when nothing will reuse it soon (the last data window has closed).
void DevuelveMemoriaLiberada();
// How many times the memory was given back since the start (for tests).
int VecesMemoriaDevuelta();

}  // namespace lumetra
