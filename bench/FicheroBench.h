#pragma once
// A file a benchmark program writes once and removes when it ends.

#include <cstdio>
#include <string>

namespace lumetra::bench {

struct FicheroBench {
    std::string ruta;  // empty when it could not be written
    ~FicheroBench() {
        if (!ruta.empty()) std::remove(ruta.c_str());
    }
};

}  // namespace lumetra::bench
