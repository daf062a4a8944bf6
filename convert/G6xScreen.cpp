/*
 * Rewrites an 8-bit uncompressed BMP screen into one fixed layout: a 40-byte info header, a full
 * 256-colour palette, and rows stored bottom row first. LeeCabecera checks the header.
 * PantallaG6xNormalizada checks that the palette and pixels lie inside the data, then rebuilds the
 * file. CargaPantallaG6x reads a file through it and appends the result to the screen list.
 */
#include "G6xScreen.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "RegularFile.h"

#include <cstdlib>

namespace {

// The largest width and height accepted; it also keeps paso × alto well inside 32 bits.
constexpr std::int32_t kMaxLado = 4096;

struct Cabecera {
    std::int32_t ancho = 0;
    std::int32_t alto = 0;  // negative: rows stored top row first
    std::uint32_t inicioPixeles = 0;
    std::uint32_t coloresUsados = 0;
    std::uint32_t coloresImportantes = 0;
    std::size_t inicioPaleta = 0;
};

std::optional<Cabecera> LeeCabecera(std::span<const std::uint8_t> bmp) {
    lumetra::ByteReader in(bmp);
    Cabecera c;
    if (in.u8() != 'B' || in.u8() != 'M') return std::nullopt;
    in.skip(8);  // file size and two reserved words
    c.inicioPixeles = in.u32();
    const std::uint32_t tamanoInfo = in.u32();
    c.ancho = in.i32();
    c.alto = in.i32();
    const std::uint16_t planos = in.u16();
    const std::uint16_t bits = in.u16();
    const std::uint32_t compresion = in.u32();
    in.skip(12);  // image size and resolutions
    c.coloresUsados = in.u32();
    c.coloresImportantes = in.u32();
    // Only one plane of 8-bit indices without compression passes; a larger info header is allowed.
    if (!in.ok() || tamanoInfo < 40 || planos != 1 || bits != 8 || compresion != 0) return std::nullopt;
    if (c.ancho < 1 || c.ancho > kMaxLado || c.alto == 0 || std::abs(c.alto) > kMaxLado || c.coloresUsados > 256)
        return std::nullopt;
    // The palette follows the 14-byte file header and an info header of whatever size it declares.
    c.inicioPaleta = 14 + static_cast<std::size_t>(tamanoInfo);
    return c;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PantallaG6xNormalizada(std::span<const std::uint8_t> bmp) {
    const auto c = LeeCabecera(bmp);
    if (!c) return std::nullopt;
    const std::size_t ancho = static_cast<std::size_t>(c->ancho);
    const std::size_t alto = static_cast<std::size_t>(std::abs(c->alto));
    // Rows are padded to four bytes: width 161 gives 164.
    const std::size_t paso = (ancho + 3) & ~std::size_t{3};
    // A colour count of 0 means a full 256-entry palette.
    const std::size_t colores = c->coloresUsados ? c->coloresUsados : 256;
    // Each check compares against the size left after the offset, so no offset-plus-length sum is
    // formed.
    if (c->inicioPaleta > bmp.size() || colores * 4 > bmp.size() - c->inicioPaleta) return std::nullopt;
    if (c->inicioPixeles > bmp.size() || paso * alto > bmp.size() - c->inicioPixeles) return std::nullopt;
    const bool arribaPrimero = c->alto < 0;

    lumetra::ByteWriter out;
    // Pixels always start at 14 + 40 + 1,024 = 1,078 bytes.
    const std::uint32_t inicio = 14 + 40 + 256 * 4;
    const auto tamano = static_cast<std::uint32_t>(inicio + paso * alto);
    out.u8('B');
    out.u8('M');
    out.u32(tamano);
    out.u32(0);
    out.u32(inicio);
    out.u32(40);
    out.i32(c->ancho);
    out.i32(static_cast<std::int32_t>(alto));  // bottom row first
    out.u16(1);
    out.u16(8);
    out.u32(0);
    out.u32(static_cast<std::uint32_t>(paso * alto));
    out.u32(0);
    out.u32(0);
    out.u32(256);
    out.u32(c->coloresImportantes);
    out.bytes(bmp.data() + c->inicioPaleta, colores * 4);
    // Palette entries the source lacks are written as zeros, so every output has 256.
    for (std::size_t i = colores; i < 256; ++i) out.u32(0);
    // Picture row r (0 at the top) is stored at position alto - 1 - r.
    for (std::size_t k = 0; k < alto; ++k) {
        const std::size_t fila = alto - 1 - k;
        // Example with alto 3: the first row written is picture row 2. It comes from stored row 2
        // when the source is top row first, and from stored row 0 when it is bottom row first,
        // which makes a straight copy.
        const std::size_t almacenada = arribaPrimero ? fila : alto - 1 - fila;
        out.bytes(bmp.data() + c->inicioPixeles + almacenada * paso, paso);
    }
    const std::string& bytes = out.buffer();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool CargaPantallaG6x(const std::string& ruta, ListaPantallas& pantallas, lumetra::MotivoLectura* motivo) {
    std::vector<std::uint8_t> datos;
    lumetra::MotivoLectura porque;
    if (!lumetra::LeeFicheroRegular(ruta, datos, porque)) {
        if (motivo) *motivo = porque;
        return false;
    }
    auto normalizada = PantallaG6xNormalizada(datos);
    if (!normalizada) {
        // Any data the normaliser does not accept is reported as NoEsImagen.
        if (motivo) *motivo = {.tipo = lumetra::MotivoLectura::Tipo::NoEsImagen};
        return false;
    }
    auto mapa = std::make_unique<MapaDeBits>();
    mapa->Datos = std::move(*normalizada);
    pantallas.push_back(std::move(mapa));
    return true;
}
