#include "KvdFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "RegularFile.h"
#include "SaveFile.h"

namespace lumetra {
namespace {

constexpr std::string_view kMagicKVD = "Fichero KVD";
constexpr std::string_view kMagicZLB = "Fichero ZLB";
constexpr std::string_view kCabeceraKVD = "Fichero KVD V 2.0";
constexpr std::size_t kLongitudCabecera = 17;
constexpr std::size_t kRegistroMinimo = 13;     // kind, time and a channel count
constexpr std::size_t kBloqueV1 = 4 * 8 + 4;    // time, three values, event count
constexpr std::size_t kEventoV1 = 3 * 8;        // value, time, duration

// The bytes of a data file as they are decoded: all of them (data in memory), or a window
// onto a file that is read in chunks, so a large recording is never held twice.
class Fuente {
public:
    explicit Fuente(std::span<const std::uint8_t> todo) : memoria_(todo), total_(todo.size()) {}
    Fuente(std::FILE* fichero, std::size_t tamano, std::size_t trozo)
        : fichero_(fichero), total_(tamano), bufer_(std::max<std::size_t>(trozo, 1)) {}

    // The bytes not yet consumed that are at hand.
    std::span<const std::uint8_t> Ventana() const {
        if (!fichero_) return memoria_.subspan(consumidos_);
        return {bufer_.data() + inicio_, fin_ - inicio_};
    }
    // Offset in the data of the first byte of the window.
    std::size_t Offset() const { return consumidos_; }
    // The size the data announced (for reserving room; the file may differ).
    std::size_t Tamano() const { return total_; }
    // The bytes the data announced from the window's first byte on.
    std::size_t Restante() const { return total_ > consumidos_ ? total_ - consumidos_ : 0; }
    void Consume(std::size_t n) {
        consumidos_ += n;
        inicio_ += n;
    }
    bool ErrorDeLectura() const { return error_; }
    // Why the system could not read on: its errno.
    int Errno() const { return errno_; }

    // Reads more of the file into the window, keeping what it holds; false when nothing more comes.
    bool Rellena() {
        if (!fichero_ || agotado_) return false;
        if (inicio_ > 0) {
            std::memmove(bufer_.data(), bufer_.data() + inicio_, fin_ - inicio_);
            fin_ -= inicio_;
            inicio_ = 0;
        }
        if (fin_ == bufer_.size()) {
            // Doubling, but never past the end the file announced (unless it grew meanwhile).
            const std::size_t resto = Restante();
            bufer_.resize(resto > bufer_.size() ? std::min(2 * bufer_.size(), resto) : 2 * bufer_.size());
        }
        const std::size_t n = std::fread(bufer_.data() + fin_, 1, bufer_.size() - fin_, fichero_);
        fin_ += n;
        if (n == 0) {
            agotado_ = true;
            error_ = std::ferror(fichero_) != 0;
            errno_ = error_ ? errno : 0;
        }
        return n > 0;
    }

private:
    std::span<const std::uint8_t> memoria_;
    std::FILE* fichero_ = nullptr;
    std::size_t total_ = 0;
    std::vector<std::uint8_t> bufer_;
    std::size_t inicio_ = 0;
    std::size_t fin_ = 0;
    std::size_t consumidos_ = 0;
    bool agotado_ = false;
    bool error_ = false;
    int errno_ = 0;
};

// Decodes one unit of the file (the header, a record, a block) from the start of the window.
// `decodifica` reads it and keeps it only when the reader is still ok. When the window ends
// inside the unit and the file has more, the window grows and the unit is decoded again; a length
// that cannot fit in what is left of the file is damage at once, so nothing is buffered for it.
template <class Decodifica>
bool Unidad(Fuente& fuente, MotivoLectura& fallo, Decodifica&& decodifica) {
    for (;;) {
        ByteReader in(fuente.Ventana(), fuente.Restante());
        decodifica(in);
        if (in.ok()) {
            fuente.Consume(in.offset());
            return true;
        }
        if (in.endOfData() && fuente.Rellena()) continue;
        fallo = fuente.ErrorDeLectura()
                    ? MotivoLectura{.tipo = MotivoLectura::Tipo::ErrorDeLectura, .error = fuente.Errno()}
                    : in.error();
        fallo.byte = fuente.Offset() + in.offset();
        return false;
    }
}

std::string_view Texto(ByteReader& in) {
    const auto bytes = in.bytes(in.length());
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Notes, then the header lines: the first string of the block that starts with the byte 0
// picks the header reader; whatever the reader leaves of the block is stepped over.
void LeeBloqueCadenas(ByteReader& in, Configuration* cfg) {
    const std::size_t s = in.length(4);
    BloqueCadenas bloque(in, static_cast<std::int64_t>(s));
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

ReadResult Resultado(const MotivoLectura& fallo, std::size_t registros) {
    return {fallo ? ReadStatus::Damaged : ReadStatus::Ok, fallo, registros};
}

ReadResult Cancelada(std::size_t registros) {
    return {ReadStatus::Cancelled, {.tipo = MotivoLectura::Tipo::Cancelado}, registros};
}

ReadResult LeeCuerpoV2(Fuente& fuente, ListaRegistros& registros, ListaPantallas& pantallas, Configuration* cfg,
                       const Avance& avance) {
    MotivoLectura fallo;
    std::int32_t r = 0;
    Configuration leida = *cfg;
    const bool cabecera = Unidad(fuente, fallo, [&](ByteReader& in) {
        leida = *cfg;
        leida.LugarMedida = Texto(in);
        leida.Cliente = Texto(in);
        LeeBloqueCadenas(in, &leida);
        leida.PeriodoIntegracion = in.f64();
        r = in.count(INT32_MAX);
    });
    *cfg = std::move(leida);  // a damaged header still gives what it held
    if (!cabecera) return Resultado(fallo, 0);

    registros.reserve(registros.size() + std::min<std::size_t>(static_cast<std::size_t>(r), fuente.Tamano() / kRegistroMinimo));
    std::size_t leidos = 0;
    for (std::int32_t i = 0; i < r; ++i) {
        if (!Sigue(avance, static_cast<std::size_t>(i), fuente.Offset(), fuente.Tamano())) return Cancelada(leidos);
        std::unique_ptr<BaseEvent> registro;
        const bool ok = Unidad(fuente, fallo, [&](ByteReader& in) {
            const std::uint8_t clase = in.u8();
            registro = CreaRegistro(static_cast<char>(clase));
            if (!in.ok()) return;
            if (!registro) {
                in.fail(MotivoLectura::Tipo::ClaseDesconocida, clase);
                return;
            }
            registro->LeeFichero(in);
        });
        if (!ok) return Resultado(fallo, leidos);
        if (registro->Clase == 'B') {
            pantallas.emplace_back(static_cast<MapaDeBits*>(registro.release()));
        } else {
            registros.push_back(std::move(registro));
        }
        ++leidos;
    }
    return Resultado(fallo, leidos);
}

struct EventoV1 {
    double valor, tiempo, duracion;
};

// The version-1.0 body: blocks of one measurement of channel 0 and the events that follow it.
ReadResult LeeCuerpoV1(Fuente& fuente, ListaRegistros& registros, const Avance& avance) {
    MotivoLectura fallo;
    std::int32_t bloques = 0;
    if (!Unidad(fuente, fallo, [&](ByteReader& in) { bloques = in.count(INT32_MAX); })) {
        return Resultado(fallo, 0);
    }
    registros.reserve(registros.size() + std::min<std::size_t>(static_cast<std::size_t>(bloques), fuente.Tamano() / kBloqueV1));
    std::size_t leidos = 0;
    std::vector<EventoV1> eventos;
    for (std::int32_t b = 0; b < bloques; ++b) {
        if (!Sigue(avance, static_cast<std::size_t>(b), fuente.Offset(), fuente.Tamano())) return Cancelada(leidos);
        auto medida = std::make_unique<Medida>();
        const bool ok = Unidad(fuente, fallo, [&](ByteReader& in) {
            medida->Tiempo = in.f64();
            medida->Minimo[0] = static_cast<float>(in.f64());
            medida->Maximo[0] = static_cast<float>(in.f64());
            medida->Medio[0] = static_cast<float>(in.f64());
            eventos.resize(in.length(kEventoV1));
            for (auto& e : eventos) e = {in.f64(), in.f64(), in.f64()};
        });
        if (!ok) return Resultado(fallo, leidos);
        medida->Presente[0] = true;
        const Medida* propia = medida.get();
        registros.push_back(std::move(medida));
        ++leidos;

        for (const auto& e : eventos) {
            const bool esInterrupcion = registros.back().get() == propia && propia->Maximo[0] == 0.5f &&
                                        propia->Minimo[0] == 0.0f && propia->Medio[0] == 0.0f;
            if (esInterrupcion) {
                auto corte = std::make_unique<Interrupcion>();
                corte->Canal = 0;
                corte->Tiempo = e.tiempo;
                corte->Duracion = e.duracion;
                registros.back() = std::move(corte);
                propia = nullptr;
            } else {
                auto hueco = std::make_unique<Dip>();
                hueco->Canal = 0;
                hueco->Valor = static_cast<float>(e.valor);
                hueco->Tiempo = e.tiempo == 0 ? registros.back()->Tiempo : e.tiempo;
                hueco->Duracion = e.duracion;
                registros.push_back(std::move(hueco));
                ++leidos;
            }
        }
    }
    return Resultado(fallo, leidos);
}

ReadResult LeeFuente(Fuente& fuente, ListaRegistros& registros, ListaPantallas& pantallas, Configuration* cfg,
                     const Avance& avance = {}) {
    while (fuente.Ventana().size() < kLongitudCabecera && fuente.Rellena()) {
    }
    if (fuente.ErrorDeLectura()) {  // not a word of it could be read
        return {ReadStatus::CannotOpen, {.tipo = MotivoLectura::Tipo::ErrorDeLectura, .error = fuente.Errno()}, 0};
    }
    const auto ventana = fuente.Ventana();
    const std::string_view inicio(reinterpret_cast<const char*>(ventana.data()), std::min(ventana.size(), kLongitudCabecera));
    if (!inicio.starts_with(kMagicKVD) && !inicio.starts_with(kMagicZLB)) {
        return {ReadStatus::NotADataFile, {}, 0};
    }
    if (inicio.size() < kLongitudCabecera) {
        return Resultado({.tipo = MotivoLectura::Tipo::FinDeDatos, .byte = inicio.size()}, 0);
    }
    const double version = ParseDecimal(inicio.substr(13));
    const int v = std::isfinite(version) && std::fabs(version) < 1e6 ? static_cast<int>(version * 10) : 0;
    if (v != 10 && v != 20) {
        return {ReadStatus::UnknownVersion, {}, 0};
    }
    fuente.Consume(kLongitudCabecera);
    return v == 20 ? LeeCuerpoV2(fuente, registros, pantallas, cfg, avance) : LeeCuerpoV1(fuente, registros, avance);
}

// False when `avance` stopped it.
bool EscribeKVD(ByteWriter& out, const ListaRegistros& registros, const ListaPantallas& pantallas,
                const Configuration& cfg, const Avance& avance = {}) {
    out.bytes(kCabeceraKVD);
    out.text(cfg.LugarMedida);
    out.text(cfg.Cliente);
    out.i32(static_cast<std::int32_t>(cfg.Notas.size() + 12));
    for (const auto& nota : cfg.Notas) out.text(nota);
    GrabaCabeceraKVD(out, &cfg);
    out.f64(cfg.PeriodoIntegracion);
    out.i32(static_cast<std::int32_t>(registros.size() + pantallas.size()));
    for (std::size_t i = 0; i < registros.size(); ++i) {
        if (!Sigue(avance, i, i, registros.size())) return false;
        registros[i]->EscribeFichero(out);
    }
    for (const auto& p : pantallas) p->EscribeFichero(out);
    return true;
}

}  // namespace

ReadResult LeeDatosKVD(std::span<const std::uint8_t> datos, ListaRegistros& registros, ListaPantallas& pantallas,
                       Configuration* cfg) {
    Fuente fuente(datos);
    return LeeFuente(fuente, registros, pantallas, cfg);
}

ReadResult LeeFlujoKVD(std::FILE* fichero, std::size_t tamano, std::size_t trozo, ListaRegistros& registros,
                       ListaPantallas& pantallas, Configuration* cfg, const Avance& avance) {
    Fuente fuente(fichero, tamano, trozo);
    return LeeFuente(fuente, registros, pantallas, cfg, avance);
}

std::string DatosKVD(const ListaRegistros& registros, const ListaPantallas& pantallas, const Configuration& cfg) {
    ByteWriter out;
    EscribeKVD(out, registros, pantallas, cfg);
    return out.buffer();
}

}  // namespace lumetra

lumetra::ReadResult LeeFicheroKVD(const char* path, ListaRegistros& registros, ListaPantallas& pantallas,
                                  Configuration* cfg, const lumetra::Avance& avance) {
    lumetra::MotivoLectura motivo;
    const lumetra::Fichero f = lumetra::AbreFicheroRegular(path, motivo);
    struct stat st {};
    if (f && ::fstat(::fileno(f.get()), &st) != 0) {
        motivo = {.tipo = lumetra::MotivoLectura::Tipo::Sistema, .error = errno};
    }
    if (motivo) {
        std::fputs("Cannot open input file.\n", stderr);
        return {lumetra::ReadStatus::CannotOpen, motivo, 0};
    }
    return lumetra::LeeFlujoKVD(f.get(), st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0,
                                lumetra::kTrozoLecturaKVD, registros, pantallas, cfg, avance);
}

bool GrabaFicheroKVD(const char* path, const ListaRegistros& registros, const ListaPantallas& pantallas,
                     const Configuration* cfg, std::string* error, const lumetra::Avance& avance) {
    const bool ok = lumetra::GrabaFichero(path, [&](std::FILE* f) {
        lumetra::ByteWriter out(f);
        return lumetra::EscribeKVD(out, registros, pantallas, *cfg, avance) && out.flush();
    }, error);
    if (!ok) std::fputs("Cannot open output file.\n", stderr);
    return ok;
}
