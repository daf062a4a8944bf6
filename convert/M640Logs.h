#pragma once
// The log converters of the M640 image, one per log mode, called by ConvierteDatosM640.

#include <cstdint>
#include <optional>
#include <span>

#include "InstrumentConversion.h"
#include "M640Image.h"
#include "Records.h"

// What one conversion of a log hands its converter.
struct ContextoM640 {
    std::span<const std::uint8_t> imagen;
    const M640ImageHeader& cabecera;
    const M640SetupBlock& bloque;
    ListaRegistros& registros;
    InformeConversion& informe;
    double tensionNominal;  // the recording's nominal voltage, for overloads without a range of their own
};

using ConvertidorLogM640 = void (*)(ContextoM640&);

// The converter of a log mode; nothing for a mode without log records (6, 10, unknown).
ConvertidorLogM640 ConvertidorM640(int modo);

void ConvierteTendenciaM640_3F(ContextoM640& ctx);
void ConvierteTendenciaM640_2F(ContextoM640& ctx);
void ConvierteTendenciaM640_1F(ContextoM640& ctx);
void ConvierteArmonicosM640_3F(ContextoM640& ctx);
void ConvierteArmonicosM640_2F(ContextoM640& ctx);
void ConvierteArmonicosM640_1F(ContextoM640& ctx);
void ConvierteEventosM640_3F(ContextoM640& ctx);
void ConvierteEventosM640_2F(ContextoM640& ctx);
void ConvierteEventosM640_1F(ContextoM640& ctx);
void ConviertePotenciaM640_3F(ContextoM640& ctx);
void ConviertePotenciaM640_2F(ContextoM640& ctx);
void ConviertePotenciaM640_1F(ContextoM640& ctx);

// --- shared by the log converters

// The log records of the set-up's mode that lie inside the image; those beyond are counted.
struct RegistrosLogM640 {
    std::size_t cuantos = 0;
    std::size_t tamano = 0;
    std::span<const std::uint8_t> Registro(const ContextoM640& ctx, std::size_t n) const;
};
RegistrosLogM640 RegionLogM640(ContextoM640& ctx);

// The milliseconds that the half-second rule adds to the records with even and odd numbers.
struct MediosSegundosM640 {
    int par = 0;
    int impar = 0;
    int De(std::size_t n) const { return n % 2 == 0 ? par : impar; }
};
MediosSegundosM640 MediosSegundosLogM640(const ContextoM640& ctx, const RegistrosLogM640& region);

// The time stamp in bytes 2-7 of a log record head; nothing when it is not a valid time.
std::optional<TDateTime> TiempoRegistroM640(std::span<const std::uint8_t> registro);

// Calls `convierte(registro, tiempo)` for every log record of the region with a valid time
// stamp (the half-second rule applied); records with an invalid one are counted.
template <class Convierte>
void RecorreRegistrosLogM640(ContextoM640& ctx, const RegistrosLogM640& region, Convierte&& convierte) {
    const auto medios = MediosSegundosLogM640(ctx, region);
    for (std::size_t n = 0; n < region.cuantos; ++n) {
        const auto r = region.Registro(ctx, n);
        const auto tiempo = TiempoRegistroM640(r);
        if (!tiempo) {
            ++ctx.informe.FechasInvalidas;
            continue;
        }
        convierte(r, *tiempo + medios.De(n) / lumetra::kMillisecondsPerDay);
    }
}

// The milliseconds of an event time: B half cycles (8.333332 ms at frequency code 54, else 10 ms)
// after A 200-ms steps, cut toward zero and limited to 0-999.
int MilisegundosEventoM640(std::uint16_t a, std::int16_t b, int codigoFrecuencia);

// One curve sample in volts: 32000 is an overload (1.34 x `sobrecarga`), -32768 and -32767 are
// missing samples (0), any other value counts `escala` volts.
double ValorCurvaM640(std::int16_t muestra, double escala, double sobrecarga);

// The nominal voltage that an overload stands for, by wiring and voltage range code; nothing
// for a wiring or code outside the tables.
std::optional<double> TensionSobrecargaM640(int wiring, int codigoTension);

// Little-endian words of a log record's payload (word 0 at byte 10).
std::uint16_t PalabraM640(std::span<const std::uint8_t> registro, int palabra);
