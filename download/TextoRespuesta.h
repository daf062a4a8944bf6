#pragma once
// Small text helpers for the replies of the instruments: every substring is clamped to the
// reply, and numbers are read only when every character is a decimal digit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// Up to n characters from 0-based position desde; empty when desde lies beyond the text.
inline std::string_view Subtexto(std::string_view texto, std::size_t desde, std::size_t n) {
    if (desde >= texto.size()) return {};
    return texto.substr(desde, n);
}

// The decimal number written by the text; nothing when it is empty, holds a non-digit or is
// too long to be a plausible value.
inline std::optional<std::int64_t> NumeroDecimal(std::string_view texto) {
    if (texto.empty() || texto.size() > 12) return std::nullopt;
    std::int64_t valor = 0;
    for (const char c : texto) {
        if (c < '0' || c > '9') return std::nullopt;
        valor = valor * 10 + (c - '0');
    }
    return valor;
}

}  // namespace lumetra
