#include "KvdFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "ByteReader.h"
#include "ByteWriter.h"
#include "HeaderLines.h"
#include "NumberText.h"

namespace lumetra {
namespace {

constexpr std::string_view kMagicKVD = "Fichero KVD";
constexpr std::string_view kMagicZLB = "Fichero ZLB";
constexpr std::string_view kCabeceraKVD = "Fichero KVD V 2.0";
constexpr std::size_t kLongitudCabecera = 17;
constexpr std::size_t kRegistroMinimo = 13;     // kind, time and a channel count
constexpr std::size_t kBloqueV1 = 4 * 8 + 4;    // time, three values, event count
constexpr std::size_t kEventoV1 = 3 * 8;        // value, time, duration

std::string_view Texto(ByteReader& in) {
    const auto n = static_cast<std::size_t>(in.count("text length", static_cast<std::int64_t>(in.remaining())));
    const auto bytes = in.bytes(n);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

ReadResult Danado(const ByteReader& in, std::size_t registros) {
    ReadResult r;
    r.status = ReadStatus::Damaged;
    r.detail = in.error() + " at byte " + std::to_string(in.offset());
    r.records = registros;
    return r;
}

// Notes, then the header lines: the first string of the block that starts with the byte 0
// picks the header reader; whatever the reader leaves of the block is stepped over.
void LeeBloqueCadenas(ByteReader& in, Configuration* cfg) {
    const std::int32_t s = in.count("string count", static_cast<std::int64_t>(in.remaining() / 4));
    BloqueCadenas bloque(in, s);
    while (const auto cadena = bloque.Siguiente()) {
        if (cadena->empty() || (*cadena)[0] != '\0') {
            cfg->Notas.emplace_back(*cadena);
            continue;
        }
        LeeCabecera(bloque, *cadena, cfg);
        bloque.SaltaResto();
        break;
    }
}

ReadResult LeeCuerpoV2(ByteReader& in, ListaRegistros& registros, ListaPantallas& pantallas, Configuration* cfg) {
    cfg->LugarMedida = Texto(in);
    cfg->Cliente = Texto(in);
    LeeBloqueCadenas(in, cfg);
    const double periodo = in.f64();
    if (in.ok()) cfg->PeriodoIntegracion = periodo;
    const std::int32_t r = in.count("record count", INT32_MAX);
    if (!in.ok()) return Danado(in, 0);
    registros.reserve(registros.size() + std::min<std::size_t>(static_cast<std::size_t>(r), in.remaining() / kRegistroMinimo));

    std::size_t leidos = 0;
    for (std::int32_t i = 0; i < r; ++i) {
        const std::size_t inicio = in.offset();
        const std::uint8_t clase = in.u8();
        auto registro = CreaRegistro(static_cast<char>(clase));
        if (in.ok() && !registro) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", clase);
            in.fail(std::string("unknown record kind ") + hex + " at byte " + std::to_string(inicio));
        }
        if (!in.ok()) return Danado(in, leidos);
        registro->LeeFichero(in);
        if (!in.ok()) return Danado(in, leidos);
        if (registro->Clase == 'B') {
            pantallas.emplace_back(static_cast<MapaDeBits*>(registro.release()));
        } else {
            registros.push_back(std::move(registro));
        }
        ++leidos;
    }
    ReadResult ok;
    ok.records = leidos;
    return ok;
}

// The version-1.0 body: blocks of one measurement of channel 0 and the events that follow it.
ReadResult LeeCuerpoV1(ByteReader& in, ListaRegistros& registros) {
    const std::int32_t bloques = in.count("block count", static_cast<std::int64_t>(in.remaining() / kBloqueV1));
    registros.reserve(registros.size() + static_cast<std::size_t>(bloques));
    std::size_t leidos = 0;
    for (std::int32_t b = 0; b < bloques && in.ok(); ++b) {
        const double tiempo = in.f64();
        const double minimo = in.f64();
        const double maximo = in.f64();
        const double medio = in.f64();
        const std::int32_t eventos = in.count("event count", static_cast<std::int64_t>(in.remaining() / kEventoV1));
        if (!in.ok()) break;
        auto medida = std::make_unique<Medida>();
        medida->Presente[0] = true;
        medida->Tiempo = tiempo;
        medida->Minimo[0] = static_cast<float>(minimo);
        medida->Maximo[0] = static_cast<float>(maximo);
        medida->Medio[0] = static_cast<float>(medio);
        const Medida* propia = medida.get();
        registros.push_back(std::move(medida));
        ++leidos;

        for (std::int32_t e = 0; e < eventos && in.ok(); ++e) {
            const double valor = in.f64();
            const double cuando = in.f64();
            const double duracion = in.f64();
            if (!in.ok()) break;
            const bool esInterrupcion = registros.back().get() == propia && propia->Maximo[0] == 0.5f &&
                                        propia->Minimo[0] == 0.0f && propia->Medio[0] == 0.0f;
            if (esInterrupcion) {
                auto corte = std::make_unique<Interrupcion>();
                corte->Canal = 0;
                corte->Tiempo = cuando;
                corte->Duracion = duracion;
                registros.back() = std::move(corte);
                propia = nullptr;
            } else {
                auto hueco = std::make_unique<Dip>();
                hueco->Canal = 0;
                hueco->Valor = static_cast<float>(valor);
                hueco->Tiempo = cuando == 0 ? registros.back()->Tiempo : cuando;
                hueco->Duracion = duracion;
                registros.push_back(std::move(hueco));
                ++leidos;
            }
        }
    }
    if (!in.ok()) return Danado(in, leidos);
    ReadResult ok;
    ok.records = leidos;
    return ok;
}

void EscribeKVD(ByteWriter& out, const ListaRegistros& registros, const ListaPantallas& pantallas,
                const Configuration& cfg) {
    out.bytes(kCabeceraKVD);
    out.text(cfg.LugarMedida);
    out.text(cfg.Cliente);
    out.i32(static_cast<std::int32_t>(cfg.Notas.size() + 12));
    for (const auto& nota : cfg.Notas) out.text(nota);
    GrabaCabeceraKVD(out, &cfg);
    out.f64(cfg.PeriodoIntegracion);
    out.i32(static_cast<std::int32_t>(registros.size() + pantallas.size()));
    for (const auto& r : registros) r->EscribeFichero(out);
    for (const auto& p : pantallas) p->EscribeFichero(out);
}

struct CierraFichero {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichero = std::unique_ptr<std::FILE, CierraFichero>;

bool LeeTodo(const char* path, std::vector<std::uint8_t>& datos) {
    Fichero f(std::fopen(path, "rb"));
    if (!f) return false;
    std::uint8_t trozo[1 << 16];
    struct stat st {};
    if (::fstat(::fileno(f.get()), &st) == 0 && st.st_size > 0) datos.reserve(static_cast<std::size_t>(st.st_size));
    for (;;) {
        const std::size_t n = std::fread(trozo, 1, sizeof trozo, f.get());
        datos.insert(datos.end(), trozo, trozo + n);
        if (n < sizeof trozo) break;
    }
    return !std::ferror(f.get());
}

std::string Errno(const char* que) { return std::string(que) + ": " + std::strerror(errno); }

}  // namespace

ReadResult LeeDatosKVD(std::span<const std::uint8_t> datos, ListaRegistros& registros, ListaPantallas& pantallas,
                       Configuration* cfg) {
    const std::string_view inicio(reinterpret_cast<const char*>(datos.data()),
                                  std::min(datos.size(), kLongitudCabecera));
    if (!inicio.starts_with(kMagicKVD) && !inicio.starts_with(kMagicZLB)) {
        return {ReadStatus::NotADataFile, "not a KVD or ZLB data file", 0};
    }
    ByteReader in(datos);
    in.skip(kLongitudCabecera);
    if (!in.ok()) return Danado(in, 0);
    const double version = ParseDecimal(inicio.substr(13));
    const int v = std::isfinite(version) && std::fabs(version) < 1e6 ? static_cast<int>(version * 10) : 0;
    if (v == 20) return LeeCuerpoV2(in, registros, pantallas, cfg);
    if (v == 10) return LeeCuerpoV1(in, registros);
    return {ReadStatus::UnknownVersion, "unknown data file version \"" + std::string(inicio.substr(13)) + "\"", 0};
}

std::string DatosKVD(const ListaRegistros& registros, const ListaPantallas& pantallas, const Configuration& cfg) {
    ByteWriter out;
    EscribeKVD(out, registros, pantallas, cfg);
    return out.buffer();
}

}  // namespace lumetra

lumetra::ReadResult LeeFicheroKVD(const char* path, ListaRegistros& registros, ListaPantallas& pantallas,
                                  Configuration* cfg) {
    std::vector<std::uint8_t> datos;
    if (!lumetra::LeeTodo(path, datos)) {
        std::fputs("Cannot open input file.\n", stderr);
        return {lumetra::ReadStatus::CannotOpen, lumetra::Errno(path), 0};
    }
    return lumetra::LeeDatosKVD(datos, registros, pantallas, cfg);
}

bool GrabaFicheroKVD(const char* path, const ListaRegistros& registros, const ListaPantallas& pantallas,
                     const Configuration* cfg, std::string* error) {
    auto falla = [&](std::string motivo) {
        if (error) *error = std::move(motivo);
        return false;
    };
    std::string temporal = std::string(path) + ".XXXXXX";
    const int fd = ::mkstemp(temporal.data());
    if (fd < 0) {
        std::fputs("Cannot open output file.\n", stderr);
        return falla(lumetra::Errno(path));
    }
    struct stat st {};
    ::fchmod(fd, ::stat(path, &st) == 0 ? (st.st_mode & 07777) : 0644);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        const std::string motivo = lumetra::Errno(temporal.c_str());
        ::close(fd);
        ::unlink(temporal.c_str());
        return falla(motivo);
    }
    lumetra::ByteWriter out(f);
    lumetra::EscribeKVD(out, registros, pantallas, *cfg);
    bool ok = out.flush() && std::fflush(f) == 0 && ::fsync(fd) == 0;
    std::string motivo = ok ? std::string() : lumetra::Errno("write failed");
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        motivo = lumetra::Errno("close failed");
    }
    if (ok && std::rename(temporal.c_str(), path) != 0) {
        ok = false;
        motivo = lumetra::Errno("rename failed");
    }
    if (!ok) {
        ::unlink(temporal.c_str());
        return falla(motivo);
    }
    return true;
}
