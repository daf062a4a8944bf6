#pragma once
// Builders of small data files for the KVD reader tests.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ByteWriter.h"
#include "KvdFile.h"

namespace kvdtest {

inline std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A version-2.0 file with no texts, the given strings, and `r` announced records whose bytes are `cuerpo`.
inline std::string ArchivoV2(const std::string& cuerpo, std::int32_t r, const std::vector<std::string>& cadenas = {}) {
    lumetra::ByteWriter out;
    out.bytes("Fichero KVD V 2.0");
    out.text("");
    out.text("");
    out.i32(static_cast<std::int32_t>(cadenas.size()));
    for (const auto& c : cadenas) out.text(c);
    out.f64(0);
    out.i32(r);
    out.bytes(cuerpo);
    return out.buffer();
}

inline std::string Serializa(const BaseEvent& r) {
    lumetra::ByteWriter out;
    r.EscribeFichero(out);
    return out.buffer();
}

struct Leido {
    lumetra::ReadResult resultado;
    ListaRegistros registros;
    ListaPantallas pantallas;
    Configuration cfg;
};

inline Leido Lee(const std::string& archivo) {
    Leido l;
    l.resultado = lumetra::LeeDatosKVD(Bytes(archivo), l.registros, l.pantallas, &l.cfg);
    return l;
}

}  // namespace kvdtest
