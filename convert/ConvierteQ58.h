#pragma once
// The converter of the Q58 clamp meter's memory image.
//
// The image starts with a header: the number of screen blocks (i16 at 0), the log record count (i32 at 10),
// the record type (i16 at 14: 0 voltage, 1 current, 3 harmonics, 4 and 5 power, 6 RMS profile), and, when
// there are records, the averaging interval in seconds (i16 at 20), the harmonics kind (i16 at 22: 0 voltage,
// 1 current) and the power-factor kind (u16 at 24). The log records follow from offset 26 (72, 224, 78 or 994
// bytes by type, their time at bytes 6-11); then come the screen blocks of 1,704 bytes (type word at 4, 10 for
// a screen; the 1,680-byte screen record at 8), from offset 20 when no recording area holds records (the
// area counts at 2-9 and the record count are 0).
//
// Each screen is drawn by the clamp-meter screen library libZavik_Q58.so, loaded from the program's folder
// for the conversion and unloaded afterwards.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Configuration.h"
#include "InstrumentConversion.h"
#include "Records.h"

inline constexpr std::size_t kTamanoPantallaQ58 = 38519;  // the 38,518-byte picture and one byte 0

// The library's export: draws record `indice` of `registros` into the 38,518-byte `salida`; 0 on success.
using FuncionPantallaQ58 = std::int16_t (*)(std::uint16_t indice, const std::uint8_t* registros,
                                            std::uint8_t* salida);

// Shows a message to the user (a modal message box in the program).
using AvisoQ58 = std::function<void(const std::string&)>;

inline constexpr const char* kBibliotecaQ58 = "libZavik_Q58.so";
inline constexpr const char* kAvisoSinBibliotecaQ58 = "DLLQ58 ERROR: Unable to open libZavik_Q58.so";
inline constexpr const char* kAvisoSinFuncionQ58 = "DLLQ58 ERROR: Unable to get function address from libZavik_Q58.so";

// A screen the library refused to draw: its number among the image's screen blocks (from 1) and
// the library's code.
struct RechazoQ58 {
    int Pantalla = 0;
    int Codigo = 0;
    bool operator==(const RechazoQ58&) const = default;
};

struct ResultadoQ58 {
    bool Valida = false;               // false: the image is shorter than 15 bytes
    InformeConversion Informe;
    std::vector<RechazoQ58> Rechazos;  // screens the library refused; they are not appended
};

// Converts the image with the library of `carpetaPrograma`. When the library or its export is missing,
// `aviso` is told so and the records are still converted, without pictures.
ResultadoQ58 ConvierteDatosQ58(Configuration& config, ListaRegistros& registros, ListaPantallas& pantallas,
                               std::span<const std::uint8_t> datos, const IdentidadInstrumento& identidad,
                               const std::string& carpetaPrograma, const AvisoQ58& aviso);

// The conversion with a screen function already bound (null: no pictures are made).
ResultadoQ58 ConvierteImagenQ58(Configuration& config, ListaRegistros& registros, ListaPantallas& pantallas,
                                std::span<const std::uint8_t> datos, const IdentidadInstrumento& identidad,
                                FuncionPantallaQ58 pantalla);

// The meter's special raw codes: -32768 gives 0, -32767 and 32767 the given values, any other raw x factor.
double ValorEspecialQ58(std::int16_t raw, double factor, double valorMenos32767, double valor32767);
