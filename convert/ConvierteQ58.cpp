/*
 * Converts a Q58 memory image into measurement records and screen pictures. ConvierteDatosQ58
 * loads the screen-drawing library from the program folder and hands its function to
 * ConvierteImagenQ58. That function reads the header, decodes the log records of the header's
 * single record type after offset 26, then draws the screen blocks that follow the last record. A
 * record's size depends on its type and harmonics class; for a type with no known size nothing is
 * stepped over, and the screens are read from offset 26. Records or screens that do not fit the
 * image are counted in the report, and an Info record closes the record list.
 */
#include "ConvierteQ58.h"

#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t kCabeceraCorta = 20;  // the header when no recording area holds records
// The long header adds the interval at 20, the harmonics class at 22 and the power class at 24 to
// the short header's screen count, four recording-area fields, record count and record type.
constexpr std::size_t kCabeceraLarga = 26;
// Each screen occupies a 1704-byte block: an 8-byte prefix whose bytes 4-5 hold the block type,
// then the 1680-byte screen record, then an unused tail.
constexpr std::size_t kBloquePantalla = 1704;
constexpr std::size_t kRegistroPantalla = 1680;
constexpr std::size_t kInicioRegistroPantalla = 8;
constexpr std::int16_t kTipoPantalla = 10;

// Little-endian reads of a span whose length the caller has checked.
std::int16_t I16(std::span<const std::uint8_t> b, std::size_t o) {
    // Values of 0x8000 and above wrap to negative, so 0x8000 reads as -32768, one of the values
    // that ValorEspecialQ58 treats specially.
    return static_cast<std::int16_t>(b[o] | b[o + 1] << 8);
}
std::int8_t S8(std::span<const std::uint8_t> b, std::size_t o) { return static_cast<std::int8_t>(b[o]); }

// A header field; bytes the image does not hold read as 0.
std::int64_t Campo(std::span<const std::uint8_t> datos, std::size_t o, std::size_t ancho) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < ancho; ++i)
        if (o + i < datos.size()) v |= std::uint64_t{datos[o + i]} << (8 * i);
    // Sign-extends from the field's width: FF FF at width 2 gives -1, and a 4-byte record count
    // with its top bit set gives a negative count, for which the record loop never runs.
    if (ancho == 2) return static_cast<std::int16_t>(v);
    return static_cast<std::int32_t>(v);
}

// Year - 2000, month, day, hour, minute and second; nothing for fields that form no time.
std::optional<TDateTime> Fecha(std::span<const std::uint8_t> b) {
    // A year byte of 24 gives 2024; the sub-second field is always 0.
    return lumetra::EncodeDateTime({{2000 + b[0], b[1], b[2]}, {b[3], b[4], b[5], 0}});
}

// The exponent is a signed byte of the image: a value beyond the float range is an infinity
// of its sign (converting it as it is would be undefined).
float Escalado(std::int16_t raw, int exponente) {
    // Computed in long double so that 10^e, with e up to 127, does not overflow before the check.
    // Raw 2300 with exponent 2 gives 2300 * 100 * 0.001 = 230.0; with exponent 0 it gives 2.3.
    const long double v = static_cast<long double>(raw) * std::pow(10.0L, exponente) * 0.001L;
    if (std::fabs(v) > std::numeric_limits<float>::max()) {
        return v < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(v);
}

// Tenths of a hertz: raw 500 gives 50.0, 32767 gives 99.99 and -32767 gives 0.
float Frecuencia(std::int16_t raw) { return static_cast<float>(ValorEspecialQ58(raw, 0.1, 0.0, 99.99)); }

template <class R>
std::unique_ptr<R> Nuevo(TDateTime t) {
    auto r = std::make_unique<R>();
    r->Tiempo = t;
    return r;
}

// Fills the minimum, maximum and mean of one channel and marks it present; the channels used in
// this file are 0 and 4.
void PonCanal(Medida& m, int canal, float minimo, float maximo, float medio) {
    const auto c = static_cast<std::size_t>(canal);
    m.Minimo[c] = minimo;
    m.Maximo[c] = maximo;
    m.Medio[c] = medio;
    m.Presente[c] = true;
}

// Reads three consecutive 16-bit values as minimum, maximum and mean, all scaled by the same
// exponent; NuevaFrecuencia reads its triplet in the same order.
void PonEscalados(Medida& m, int canal, std::span<const std::uint8_t> r, std::size_t o, int exponente) {
    PonCanal(m, canal, Escalado(I16(r, o), exponente), Escalado(I16(r, o + 2), exponente),
             Escalado(I16(r, o + 4), exponente));
}

std::unique_ptr<::Frecuencia> NuevaFrecuencia(TDateTime t, std::span<const std::uint8_t> r, std::size_t o) {
    auto f = Nuevo<::Frecuencia>(t);
    f->Minimo = Frecuencia(I16(r, o));
    f->Maximo = Frecuencia(I16(r, o + 2));
    f->Medio = Frecuencia(I16(r, o + 4));
    f->Presente[0] = true;
    return f;
}

// Types 0 and 1: RMS and DC values and the frequency of one channel.
void ConvierteTensionCorriente(std::span<const std::uint8_t> r, TDateTime t, int canal, ListaRegistros& registros) {
    // Byte 14 is the shared exponent of the RMS triplet at 16 and the DC triplet at 22; the
    // frequency triplet at 64 also ends inside the 72-byte record.
    const int e = S8(r, 14);
    auto rms = Nuevo<Medida>(t);
    PonEscalados(*rms, canal, r, 16, e);
    auto dc = Nuevo<MedidaDC>(t);
    PonEscalados(*dc, canal, r, 22, e);
    registros.push_back(std::move(rms));
    registros.push_back(NuevaFrecuencia(t, r, 64));
    registros.push_back(std::move(dc));
}

float Armonico(std::int16_t raw) { return static_cast<float>(ValorEspecialQ58(raw, 0.1, 0.0, 100.0)); }

void ConvierteArmonicos(std::span<const std::uint8_t> r, TDateTime t, int canal, ListaRegistros& registros) {
    auto rms = Nuevo<Medida>(t);
    PonEscalados(*rms, canal, r, 210, S8(r, 14));
    auto thd = Nuevo<Distorsion>(t);
    const std::int16_t maximo = I16(r, 200);
    // The THD is decided by its maximum field alone: -32768 or -32767 set all three values to 0
    // and 32767 sets all three to 100. Otherwise each field is scaled on its own, with 999.9
    // standing for its own 32767.
    if (maximo == -32768 || maximo == -32767) {
        PonCanal(*thd, canal, 0, 0, 0);
    } else if (maximo == 32767) {
        PonCanal(*thd, canal, 100, 100, 100);
    } else {
        auto valor = [&](std::size_t o) { return static_cast<float>(ValorEspecialQ58(I16(r, o), 0.1, 0.0, 999.9)); };
        PonCanal(*thd, canal, valor(198), valor(200), valor(202));
    }
    auto espectro = Nuevo<Espectro>(t);
    auto& valores = espectro->Valores[static_cast<std::size_t>(canal)];
    // Index 0 stays 0 and indices 1-40 hold the harmonics. Harmonics 1-9 are 6 bytes apart from 84
    // (harmonic 9 at 132); harmonics 10-40 are packed 2 bytes apart from 136 (harmonic 40 at 196).
    valores.assign(41, 0.0f);
    for (std::size_t h = 1; h <= 40; ++h)
        valores[h] = Armonico(I16(r, h <= 9 ? 84 + 6 * (h - 1) : 136 + 2 * (h - 10)));
    espectro->Presente[static_cast<std::size_t>(canal)] = true;
    registros.push_back(std::move(rms));
    registros.push_back(std::move(thd));
    registros.push_back(NuevaFrecuencia(t, r, 216));
    registros.push_back(std::move(espectro));
}

void ConviertePotencia(std::span<const std::uint8_t> r, TDateTime t, bool desplazamiento, ListaRegistros& registros) {
    // The exponents in bytes 14-17 scale the voltage, the current, the three powers and the two
    // energies; voltage goes to channel 0 and current to channel 4 of the same Medida.
    const int ev = S8(r, 14), ei = S8(r, 15), ep = S8(r, 16), ee = S8(r, 17);
    auto medida = Nuevo<Medida>(t);
    PonEscalados(*medida, 0, r, 20, ev);
    PonEscalados(*medida, 4, r, 26, ei);
    auto activa = Nuevo<PActiva>(t);
    PonEscalados(*activa, 0, r, 38, ep);
    auto aparente = Nuevo<SPower>(t);
    PonEscalados(*aparente, 0, r, 44, ep);
    auto reactiva = Nuevo<PReactiva>(t);
    PonEscalados(*reactiva, 0, r, 50, ep);
    auto factor = [&](std::size_t o) { return static_cast<float>(ValorEspecialQ58(I16(r, o), 0.001, 0.0, 1.0)); };
    std::unique_ptr<Medida> pf;
    // A nonzero power class from header bytes 24-25 selects the displacement power factor record;
    // the triplet at 56 is read the same way either way.
    if (desplazamiento)
        pf = Nuevo<DFactorPotencia>(t);
    else
        pf = Nuevo<FactorPotencia>(t);
    PonCanal(*pf, 0, factor(56), factor(58), factor(60));
    auto energiaActiva = Nuevo<EActiva>(t);
    // Only the maximum slot carries the energy; the minimum and mean are 0.
    PonCanal(*energiaActiva, 0, 0, Escalado(I16(r, 68), ee), 0);
    auto energiaReactiva = Nuevo<EReactiva>(t);
    PonCanal(*energiaReactiva, 0, 0, Escalado(I16(r, 72), ee), 0);
    // The push order differs from the decode order: reactive precedes apparent, and the frequency
    // goes last.
    registros.push_back(std::move(medida));
    registros.push_back(std::move(activa));
    registros.push_back(std::move(reactiva));
    registros.push_back(std::move(aparente));
    registros.push_back(std::move(pf));
    registros.push_back(std::move(energiaActiva));
    registros.push_back(std::move(energiaReactiva));
    registros.push_back(NuevaFrecuencia(t, r, 32));
}

// The size of a record of the type; 0 for a type without a decoder (its size is not known).
std::size_t TamanoRegistro(int tipo, int claseArmonicos) {
    switch (tipo) {
    case 0:
    case 1: return 72;
    // A harmonics class other than 0 or 1 gives type 3 size 0, so none of its records are read.
    case 3: return claseArmonicos == 0 || claseArmonicos == 1 ? 224 : 0;
    case 4:
    case 5: return 78;
    case 6: return 994;
    default: return 0;
    }
}

// The interval and both classes stay 0 unless the long header is present and the record count is
// nonzero.
struct Cabecera {
    std::int64_t pantallas = 0;
    std::int64_t registros = 0;
    int tipo = 0;
    int intervalo = 0;
    int claseArmonicos = 0;
    int clasePotencia = 0;
};

// Decodes the log records from offset 26; returns the offset after the last one.
std::size_t ConvierteRegistros(std::span<const std::uint8_t> datos, const Cabecera& c, ListaRegistros& registros,
                               InformeConversion& informe) {
    std::size_t offset = kCabeceraLarga;
    const std::size_t tamano = TamanoRegistro(c.tipo, c.claseArmonicos);
    if (tamano == 0) return offset;  // no decoder and no known size: nothing is read or stepped over
    for (std::int64_t n = 0; n < c.registros; ++n) {
        // The test subtracts only after checking offset against the size, so offset + tamano
        // cannot wrap. On a cut record the remaining ones are counted, and the image end is
        // returned, so every screen is then counted as outside the image too.
        if (offset > datos.size() || datos.size() - offset < tamano) {
            informe.FueraDeImagen += static_cast<std::size_t>(c.registros - n);
            return datos.size();
        }
        const auto r = datos.subspan(offset, tamano);
        // Advanced before the type and date checks, so skipped records still move the screens'
        // offset.
        offset += tamano;
        if (c.tipo == 6) continue;  // the RMS profile adds nothing
        // Bytes 6-11 of each record hold its date.
        const auto t = Fecha(r.subspan(6, 6));
        if (!t) {
            ++informe.FechasInvalidas;
            continue;
        }
        switch (c.tipo) {
        case 0: ConvierteTensionCorriente(r, *t, 0, registros); break;
        case 1: ConvierteTensionCorriente(r, *t, 4, registros); break;
        // Class 0 puts the harmonics on channel 0 and class 1 on channel 4; other classes never
        // get here because their size is 0.
        case 3: ConvierteArmonicos(r, *t, c.claseArmonicos == 0 ? 0 : 4, registros); break;
        // Reached only by types 4 and 5, since type 6 continues earlier and other types have size
        // 0.
        default: ConviertePotencia(r, *t, c.clasePotencia != 0, registros); break;
        }
    }
    return offset;
}

void ConviertePantallas(std::span<const std::uint8_t> datos, std::size_t offset, std::int64_t cuantas,
                        FuncionPantallaQ58 pantalla, ListaPantallas& pantallas, ResultadoQ58& resultado) {
    // One buffer serves every screen and is zeroed before each call, so bytes the library leaves
    // unwritten read 0 rather than the previous picture's bytes.
    std::vector<std::uint8_t> salida(kTamanoPantallaQ58 - 1);
    for (std::int64_t k = 0; k < cuantas; ++k, offset += kBloquePantalla) {
        // The screen record must lie inside the image; the block's unused tail may be cut off.
        if (offset > datos.size() || datos.size() - offset < kInicioRegistroPantalla + kRegistroPantalla) {
            resultado.Informe.FueraDeImagen += static_cast<std::size_t>(cuantas - k);
            return;
        }
        const auto bloque = datos.subspan(offset, kInicioRegistroPantalla + kRegistroPantalla);
        // A block of another type, or a missing library function, skips the screen without
        // counting it; k and offset still advance.
        if (I16(bloque, 4) != kTipoPantalla || !pantalla) continue;
        const auto registro = bloque.subspan(kInicioRegistroPantalla, kRegistroPantalla);
        std::fill(salida.begin(), salida.end(), std::uint8_t{0});
        const int codigo = pantalla(0, registro.data(), salida.data());
        if (codigo != 0) {  // the library's picture is usable only on success
            // A rejection keeps the 1-based screen number and the library's code.
            resultado.Rechazos.push_back({static_cast<int>(k + 1), codigo});
            continue;
        }
        auto mapa = std::make_unique<MapaDeBits>();
        mapa->Datos.assign(salida.begin(), salida.end());
        // The trailing 0 makes the picture kTamanoPantallaQ58 bytes long.
        mapa->Datos.push_back(0);
        // A screen whose date bytes form no time keeps the picture's default time.
        if (const auto t = Fecha(registro.subspan(12, 6))) mapa->Tiempo = *t;
        pantallas.push_back(std::move(mapa));
        ++resultado.Informe.Pantallas;
    }
}

struct CierraBiblioteca {
    // unique_ptr calls its deleter only for a non-null handle, so dlclose never receives null.
    void operator()(void* biblioteca) const { dlclose(biblioteca); }
};

}  // namespace

double ValorEspecialQ58(std::int16_t raw, double factor, double valorMenos32767, double valor32767) {
    if (raw == -32768) return 0.0;
    if (raw == -32767) return valorMenos32767;
    if (raw == 32767) return valor32767;
    // Raw 997 with factor 0.001 gives 0.997; -32768 always gives 0, whatever the caller passes.
    return raw * factor;
}

ResultadoQ58 ConvierteImagenQ58(Configuration& config, ListaRegistros& registros, ListaPantallas& pantallas,
                                std::span<const std::uint8_t> datos, const IdentidadInstrumento& identidad,
                                FuncionPantallaQ58 pantalla) {
    ResultadoQ58 resultado;
    // Type and topology are set before any check, so even a rejected image changes config.
    config.Tipo = '3';
    config.Topol = 5;
    // With fewer than 15 bytes, Valida stays false and nothing is appended, not even the Info
    // record.
    if (datos.size() < 15) return resultado;
    resultado.Valida = true;

    Cabecera c;
    c.pantallas = Campo(datos, 0, 2);
    c.registros = Campo(datos, 10, 4);
    // In a 15-byte image, byte 15 lies outside the image and reads as 0 through Campo.
    c.tipo = static_cast<int>(Campo(datos, 14, 2));
    const std::size_t antes = registros.size();
    // The download writes the long header whenever a recording area holds records, also when the header's
    // record count is 0; the screens then follow it.
    const bool conAreas = Campo(datos, 2, 2) != 0 || Campo(datos, 4, 2) != 0 || Campo(datos, 6, 2) != 0 ||
                          Campo(datos, 8, 2) != 0;
    std::size_t offsetPantallas = kCabeceraCorta;
    if (c.registros != 0 || conAreas) {
        offsetPantallas = kCabeceraLarga;
        // The screens are then looked for at 26, beyond the image, so ConviertePantallas counts
        // each one as outside it.
        if (datos.size() < kCabeceraLarga) {
            // The header that the records need is cut off: none of them can be placed.
            resultado.Informe.FueraDeImagen += static_cast<std::size_t>(std::max<std::int64_t>(c.registros, 0));
        } else if (c.registros != 0) {
            c.intervalo = static_cast<int>(Campo(datos, 20, 2));
            c.claseArmonicos = static_cast<int>(Campo(datos, 22, 2));
            c.clasePotencia = static_cast<int>(static_cast<std::uint16_t>(Campo(datos, 24, 2)));
            // The interval in seconds is divided by the seconds of a day, giving the period in
            // TDateTime's day units.
            config.PeriodoIntegracion = c.intervalo / lumetra::kSecondsPerDay;
            offsetPantallas = ConvierteRegistros(datos, c, registros, resultado.Informe);
        }
    }
    // Runs even when no records were decoded, reading the screens from the offset the header path
    // chose: 20, 26 or the end of the last record.
    ConviertePantallas(datos, offsetPantallas, c.pantallas, pantalla, pantallas, resultado);
    AnadeInfoInstrumento(registros, identidad, true);
    resultado.Informe.Registros = registros.size() - antes;
    return resultado;
}

ResultadoQ58 ConvierteDatosQ58(Configuration& config, ListaRegistros& registros, ListaPantallas& pantallas,
                               std::span<const std::uint8_t> datos, const IdentidadInstrumento& identidad,
                               const std::string& carpetaPrograma, const AvisoQ58& aviso) {
    // Only the program's own folder is searched, never the current folder or the library path.
    const std::string ruta = carpetaPrograma + "/" + kBibliotecaQ58;
    // RTLD_NOW resolves every symbol at load, so a library with an unresolved symbol fails here
    // rather than while drawing. The handle lives until this function returns, after every screen
    // has been drawn.
    std::unique_ptr<void, CierraBiblioteca> biblioteca(dlopen(ruta.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!biblioteca && aviso) aviso(kAvisoSinBibliotecaQ58);
    FuncionPantallaQ58 pantalla = nullptr;
    if (biblioteca)
        pantalla = reinterpret_cast<FuncionPantallaQ58>(dlsym(biblioteca.get(), "_SCRN_GetScreenBmp"));
    // When the library fails to load, pantalla stays null, so this also fires and the caller
    // receives both warnings.
    if (!pantalla && aviso) aviso(kAvisoSinFuncionQ58);
    return ConvierteImagenQ58(config, registros, pantallas, datos, identidad, pantalla);
}
