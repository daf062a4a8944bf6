#pragma once
// The header lines of a data file: the set-up record as fixed-width text lines whose first
// byte is 0, stored as strings of the file's string block after the notes.
//
//   \0Tipo=F
//   \0Canal= 0 Dip=   0 Pico=   0 Umbral=   0 NoRegistraInte        (one per channel, 55 bytes)
//   \0 Me=         0 PT=      1 ST=   1000 PC=      1 SC=   1000     (59 bytes)
//   \0 VNom=    230.00 CNom=      1.00 FNom=      0.00 Topol=      0 Idiom=      0 NomFa=E
//   \02345678901234
//
// Readers find each value by its "Key=" token and fall back to its column, so a value wider
// than its column does not shift the values after it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Configuration.h"

namespace lumetra {

class ByteReader;
class ByteWriter;

// The strings of a file's string block that are still to be read; reading never goes past
// the count the file announced.
class BloqueCadenas {
public:
    BloqueCadenas(ByteReader& in, std::int64_t restantes) : in_(in), restantes_(restantes) {}
    // The next string, or nothing when the block is used up or the data is damaged.
    std::optional<std::string_view> Siguiente();
    // Steps over the strings that remain.
    void SaltaResto();

private:
    ByteReader& in_;
    std::int64_t restantes_;
};

// The twelve header lines written for a set-up record.
std::vector<std::string> LineasCabeceraKVD(const Configuration& cfg);

}  // namespace lumetra

void GrabaCabeceraKVD(lumetra::ByteWriter& out, const Configuration* cfg);

// The header readers take the type line and read the lines after it from the block.
void LeeCabeceraKVD(lumetra::BloqueCadenas& bloque, std::string_view tipo, Configuration* cfg);
void LeeCabeceraKORVAT(lumetra::BloqueCadenas& bloque, std::string_view tipo, Configuration* cfg);
void LeeCabeceraB7N(lumetra::BloqueCadenas& bloque, std::string_view tipo, Configuration* cfg);
// Chooses the header reader by the type line (which starts with the byte 0).
void LeeCabecera(lumetra::BloqueCadenas& bloque, std::string_view tipo, Configuration* cfg);
