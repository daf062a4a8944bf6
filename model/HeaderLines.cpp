/*
 * Writes a set-up record as the header lines of the KVD layout and reads the header lines of three
 * file types back into a Configuration. LeeCabecera picks the reader by the type line. Each reader
 * pulls lines through BloqueCadenas, which stops at the announced count or at damaged data, and
 * keeps what it has read when lines run out. Values are found through Campo, by their key or else
 * by their column; integer fields that cannot be found or parsed keep what cfg already held.
 */
#include "HeaderLines.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "NumberText.h"

using lumetra::BloqueCadenas;
using lumetra::FormatFixed;
using lumetra::FormatInteger;

namespace lumetra {

// The count drops before the read, so a damaged string still uses one up; a read that leaves the
// reader failed gives nothing.
std::optional<std::string_view> BloqueCadenas::Siguiente() {
    if (restantes_ <= 0 || !in_.ok()) return std::nullopt;
    --restantes_;
    const auto bytes = in_.bytes(in_.length());
    if (!in_.ok()) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void BloqueCadenas::SaltaResto() {
    while (Siguiente()) {
    }
}

std::vector<std::string> LineasCabeceraKVD(const Configuration& cfg) {
    // Each text starts with a blank that becomes the byte 0, so "  Me=" is written as "\0 Me=" and
    // keeps the one blank its columns count on.
    auto linea = [](std::string texto) {
        texto[0] = '\0';
        return texto;
    };
    std::vector<std::string> lineas;
    lineas.push_back(linea(std::string(" Tipo=") + cfg.Tipo));
    // Eight channel lines plus the type, the two value lines and the filler make twelve, the
    // number EscribeKVD adds to the notes for the block's count.
    for (int c = 0; c < 8; ++c) {
        lineas.push_back(linea(" Canal=" + FormatInteger(c, 2) + " Dip=" + FormatInteger(cfg.Dip[c], 4) +
                               " Pico=" + FormatInteger(cfg.Pico[c], 4) + " Umbral=" + FormatInteger(cfg.Umbral[c], 4) +
                               (cfg.Interrupciones[c] ? " Interrupciones" : " NoRegistraInte")));
    }
    lineas.push_back(linea("  Me=" + FormatInteger(cfg.Me, 10) + " PT=" + FormatInteger(cfg.PT, 7) +
                           " ST=" + FormatInteger(cfg.ST, 7) + " PC=" + FormatInteger(cfg.PC, 7) +
                           " SC=" + FormatInteger(cfg.SC, 7)));
    lineas.push_back(linea("  VNom=" + FormatFixed(cfg.VNom, 2, 10) + " CNom=" + FormatFixed(cfg.CNom, 2, 10) +
                           " FNom=" + FormatFixed(cfg.FNom, 2, 10) + " Topol=" + FormatInteger(cfg.Topol, 7) +
                           " Idiom=" + FormatInteger(cfg.Idiom, 7) + " NomFa=" + cfg.NomFa));
    lineas.push_back(linea("12345678901234"));
    return lineas;
}

}  // namespace lumetra

namespace {

bool Contiene(std::string_view linea, std::size_t pos, std::string_view texto) {
    // The pos check keeps substr from throwing on a short line; a shorter tail simply compares
    // unequal.
    return pos <= linea.size() && linea.substr(pos, texto.size()) == texto;
}

// Where a "Key=" token starts (at the start of the line or after a blank or the byte 0).
std::size_t BuscaClave(std::string_view linea, std::string_view clave) {
    // A find inside a longer token, such as "XDip=", is passed over and the search goes on from
    // the next byte.
    for (std::size_t p = linea.find(clave); p != std::string_view::npos; p = linea.find(clave, p + 1)) {
        if (p == 0 || linea[p - 1] == ' ' || linea[p - 1] == '\0') return p;
    }
    return std::string_view::npos;
}

// The text where a value stands: after its key when the line has the key, else at its column.
// Nothing when the line is too short to hold the value.
std::optional<std::string_view> Campo(std::string_view linea, std::string_view clave, std::size_t columna) {
    if (const auto p = BuscaClave(linea, clave); p != std::string_view::npos) {
        return linea.substr(p + clave.size());
    }
    if (columna < linea.size()) return linea.substr(columna);
    return std::nullopt;
}

void Entero(std::string_view linea, std::string_view clave, std::size_t columna, std::int32_t& destino) {
    if (const auto texto = Campo(linea, clave, columna)) {
        if (const auto v = lumetra::ParseInteger(*texto)) destino = *v;
    }
}

// A transformer secondary divides: a value of 0 or less keeps the one already there.
void Secundario(std::string_view linea, std::string_view clave, std::size_t columna, std::int32_t& destino) {
    // The value is parsed into a copy, so "ST=      0" leaves an earlier value such as 1000 in
    // place.
    std::int32_t v = destino;
    Entero(linea, clave, columna, v);
    if (v > 0) destino = v;
}

void Decimal(std::string_view linea, std::string_view clave, std::size_t columna, float& destino) {
    // Unlike Entero, this stores whatever ParseDecimal returns once the field has text.
    if (const auto texto = Campo(linea, clave, columna)) destino = static_cast<float>(lumetra::ParseDecimal(*texto));
}

bool EsLineaCanal(std::string_view linea) { return Contiene(linea, 1, "Canal="); }

// The word stands at bytes 41-54; a number that runs up to byte 40 leaves no blank before it.
bool RegistraInterrupciones(std::string_view linea) {
    return Contiene(linea, 41, "Interrupciones") || BuscaClave(linea, "Interrupciones") != std::string_view::npos;
}

// " On " stands at bytes 55-58 of a channel line; the same text elsewhere does not switch it on.
bool CanalEncendido(std::string_view linea) { return Contiene(linea, 55, " On "); }

}  // namespace

void GrabaCabeceraKVD(lumetra::ByteWriter& out, const Configuration* cfg) {
    for (const auto& linea : lumetra::LineasCabeceraKVD(*cfg)) out.text(linea);
}

void LeeCabeceraKVD(BloqueCadenas& bloque, std::string_view tipo, Configuration* cfg) {
    // tipo[6] is the byte after "\0Tipo=", so "\0Tipo=F" gives 'F'.
    if (tipo.size() > 6) cfg->Tipo = tipo[6];
    if (cfg->Tipo == '1') cfg->Reservado = 32000;
    // Each of the eight lines uses up a channel index even when it is not a channel line, and that
    // channel keeps its values. The columns follow the written layout: in "\0Canal= 0 Dip=   0",
    // the Dip value starts at byte 14. Interrupciones is only ever set, never cleared.
    for (int c = 0; c < 8; ++c) {
        const auto linea = bloque.Siguiente();
        if (!linea) return;
        if (!EsLineaCanal(*linea)) continue;
        Entero(*linea, "Dip=", 14, cfg->Dip[c]);
        Entero(*linea, "Pico=", 24, cfg->Pico[c]);
        Entero(*linea, "Umbral=", 36, cfg->Umbral[c]);
        if (RegistraInterrupciones(*linea)) cfg->Interrupciones[c] = true;
    }
    if (const auto linea = bloque.Siguiente()) {
        // After "\0 Me=" the Me value starts at byte 5, and PT's value starts after " PT=" at byte
        // 19.
        Entero(*linea, "Me=", 5, cfg->Me);
        Entero(*linea, "PT=", 19, cfg->PT);
        Secundario(*linea, "ST=", 30, cfg->ST);
        Entero(*linea, "PC=", 41, cfg->PC);
        Secundario(*linea, "SC=", 52, cfg->SC);
    } else {
        return;
    }
    if (const auto linea = bloque.Siguiente()) {
        Decimal(*linea, "VNom=", 7, cfg->VNom);
        Decimal(*linea, "CNom=", 23, cfg->CNom);
        Decimal(*linea, "FNom=", 39, cfg->FNom);
        Entero(*linea, "Topol=", 56, cfg->Topol);
        Entero(*linea, "Idiom=", 70, cfg->Idiom);
        if (const auto nomfa = Campo(*linea, "NomFa=", 84); nomfa && !nomfa->empty()) cfg->NomFa = (*nomfa)[0];
    } else {
        return;
    }
    bloque.Siguiente();  // the filler line
}

void LeeCabeceraKORVAT(BloqueCadenas& bloque, std::string_view, Configuration* cfg) {
    cfg->Tipo = 'H';
    // Reads to the end of the block and takes the channel from its 1-based "Canal=" number rather
    // than from the line's order, so a later line with the same number overwrites an earlier one.
    // CanalOn is assigned both ways and can switch a channel off.
    while (const auto linea = bloque.Siguiente()) {
        if (!EsLineaCanal(*linea)) continue;
        // Starting at 0 lets a missing or unparsable number fail the range test.
        std::int32_t numero = 0;
        Entero(*linea, "Canal=", 8, numero);
        if (numero < 1 || numero > 8) continue;  // no channel can take it
        const int k = numero - 1;
        Entero(*linea, "Dip=", 15, cfg->Dip[k]);
        Entero(*linea, "Pico=", 25, cfg->Pico[k]);
        Entero(*linea, "Umbral=", 37, cfg->Umbral[k]);
        if (RegistraInterrupciones(*linea)) cfg->Interrupciones[k] = true;
        cfg->CanalOn[k] = CanalEncendido(*linea);
    }
}

void LeeCabeceraB7N(BloqueCadenas& bloque, std::string_view, Configuration* cfg) {
    cfg->Tipo = 'A';
    if (const auto linea = bloque.Siguiente()) {
        if (EsLineaCanal(*linea)) {
            Entero(*linea, "Dip=", 15, cfg->Dip[0]);
            Entero(*linea, "Pico=", 25, cfg->Pico[0]);
            // Only Dip and Pico are copied to channels 1 and 2; Umbral, Interrupciones and CanalOn
            // stay on channel 0.
            cfg->Dip[1] = cfg->Dip[2] = cfg->Dip[0];
            cfg->Pico[1] = cfg->Pico[2] = cfg->Pico[0];
            Entero(*linea, "Umbral=", 37, cfg->Umbral[0]);
            if (RegistraInterrupciones(*linea)) cfg->Interrupciones[0] = true;
            cfg->CanalOn[0] = CanalEncendido(*linea);
        }
    } else {
        return;
    }
    if (const auto linea = bloque.Siguiente()) {
        Entero(*linea, "PT=", 5, cfg->PT);
        Secundario(*linea, "ST=", 17, cfg->ST);
        Entero(*linea, "PC=", 29, cfg->PC);
        Secundario(*linea, "SC=", 36, cfg->SC);
    } else {
        return;
    }
    if (const auto linea = bloque.Siguiente()) {
        Decimal(*linea, "VNom=", 7, cfg->VNom);
        Decimal(*linea, "CNom=", 24, cfg->CNom);
        Decimal(*linea, "FNom=", 41, cfg->FNom);
        Entero(*linea, "Topol=", 63, cfg->Topol);
    } else {
        return;
    }
    if (const auto linea = bloque.Siguiente()) Entero(*linea, "Idiom=", 9, cfg->Idiom);
}

void LeeCabecera(BloqueCadenas& bloque, std::string_view tipo, Configuration* cfg) {
    // substr(1) steps over the leading 0 byte, so tipo must not be empty. The two named types are
    // tested before the plain "Tipo=" because their lines start with it too; a line without
    // "Tipo=" reads nothing, and LeeBloqueCadenas steps over the rest of the block.
    const std::string_view texto = tipo.substr(1);
    if (texto.starts_with("Tipo=KORVAT/H")) {
        LeeCabeceraKORVAT(bloque, tipo, cfg);
    } else if (texto.starts_with("Tipo=B7Nv05")) {
        LeeCabeceraB7N(bloque, tipo, cfg);
    } else if (texto.starts_with("Tipo=")) {
        LeeCabeceraKVD(bloque, tipo, cfg);
    }
}
