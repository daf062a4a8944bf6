/*
 * Converts file text between single bytes and Unicode one character at a time, so a text keeps the
 * same length in both directions. Unassigned bytes round-trip unchanged.
 */
#include "TextoFichero.h"

#include <array>

namespace lumetra {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; 0 marks the five unassigned bytes, which
// are kept as the control characters of the same value.
constexpr std::array<char16_t, 32> kAltos = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t Unicode(unsigned char byte) {
    if (byte < 0x80 || byte > 0x9F) return byte;
    const char16_t alto = kAltos[byte - 0x80];
    return alto != 0 ? alto : byte;
}

// The reverse lookup scans all 32 table entries. A zero entry matches the code point equal to its
// own byte, so an unassigned byte comes back as itself. Anything else beyond Latin-1 becomes '?'.
char Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kAltos.size(); ++i) {
        if (kAltos[i] == c || (kAltos[i] == 0 && c == 0x80 + i)) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

QString DesdeTextoFichero(std::string_view bytes) {
    QString texto;
    texto.reserve(static_cast<qsizetype>(bytes.size()));
    // Each byte yields exactly one QChar, so the result has as many characters as there were
    // bytes.
    for (const char b : bytes) texto.append(QChar(Unicode(static_cast<unsigned char>(b))));
    return texto;
}

std::string ATextoFichero(const QString& texto) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(texto.size()));
    for (const QChar c : texto) bytes.push_back(Byte(c.unicode()));
    return bytes;
}

}  // namespace lumetra
