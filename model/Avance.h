#pragma once
// How a long piece of work tells how far it has gone and learns whether to go on.

#include <cstddef>
#include <functional>

namespace lumetra {

// Called with the work done and the whole of it, in the work's own units (bytes read, records
// written), about every kPasoAvance records; false stops the work, which then leaves nothing of
// itself behind. An empty one is never called.
using Avance = std::function<bool(std::size_t hecho, std::size_t total)>;

// Records between two calls: few enough that a call comes every millisecond or so, many enough
// that the calls cost nothing beside the records.
inline constexpr std::size_t kPasoAvance = 1024;

// Whether the work goes on after its record `i`: asks `avance` every kPasoAvance records.
inline bool Sigue(const Avance& avance, std::size_t i, std::size_t hecho, std::size_t total) {
    return !avance || i % kPasoAvance != 0 || avance(hecho, total);
}

}  // namespace lumetra
