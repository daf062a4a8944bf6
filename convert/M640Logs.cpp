/*
 * Maps a log mode to its converter and gives the converters a shared way to read log records: the
 * region of records that fit inside the image, the half-second offsets, the time stamp in the
 * record head and the payload words. A converter calls RegionLogM640 first, because Registro reads
 * each record with the size that call stores in the region.
 */
#include "M640Logs.h"

#include <cstring>

ConvertidorLogM640 ConvertidorM640(int modo) {
    switch (modo) {
        case 0: return ConvierteTendenciaM640_3F;
        case 1: return ConvierteTendenciaM640_2F;
        case 2: return ConvierteTendenciaM640_1F;
        case 3: return ConvierteEventosM640_3F;
        case 4: return ConvierteEventosM640_2F;
        case 5: return ConvierteEventosM640_1F;
        case 7: return ConvierteArmonicosM640_3F;
        case 8: return ConvierteArmonicosM640_2F;
        case 9: return ConvierteArmonicosM640_1F;
        case 11: return ConviertePotenciaM640_3F;
        case 12: return ConviertePotenciaM640_2F;
        case 13: return ConviertePotenciaM640_1F;
        default: return nullptr;
    }
}

std::span<const std::uint8_t> RegistrosLogM640::Registro(const ContextoM640& ctx, std::size_t n) const {
    return ItemM640(ctx.imagen, ctx.cabecera.recordOffset, n, tamano);
}

RegistrosLogM640 RegionLogM640(ContextoM640& ctx) {
    RegistrosLogM640 region;
    const auto tamano = TamanoRegistroM640(ctx.bloque.logMode);
    // A mode with no record size, or a size of 0, leaves the region empty, and nothing is added to
    // FueraDeImagen.
    if (!tamano || *tamano == 0) return region;
    region.tamano = *tamano;
    region.cuantos = ItemsDentroM640(ctx.imagen, ctx.cabecera.recordOffset, ctx.cabecera.recordCount, *tamano);
    // The records that the header counts but the image cannot hold are added to the report as out
    // of the image.
    ctx.informe.FueraDeImagen += ctx.cabecera.recordCount - region.cuantos;
    return region;
}

MediosSegundosM640 MediosSegundosLogM640(const ContextoM640& ctx, const RegistrosLogM640& region) {
    MediosSegundosM640 medios;
    // Both offsets stay 0 unless the interval code is 100 and there are at least two records to
    // compare.
    if (ctx.bloque.intervalCode != 100 || region.cuantos < 2) return medios;
    const auto r0 = region.Registro(ctx, 0);
    // If records 0 and 1 carry the same second, each odd record is taken as the later half of its
    // second. For example, two records stamped 10:00:00 become 10:00:00.0 and 10:00:00.5.
    // Otherwise the even records get the 500 ms.
    const auto r1 = region.Registro(ctx, 1);
    // Hour, minute and second at bytes 5-7 of the head.
    if (std::memcmp(r0.data() + 5, r1.data() + 5, 3) == 0) medios.impar = 500;
    else medios.par = 500;
    return medios;
}

std::optional<TDateTime> TiempoRegistroM640(std::span<const std::uint8_t> registro) {
    // A record shorter than its head has no time stamp.
    if (registro.size() < kM640LogHeadSize) return std::nullopt;
    return FechaM640(registro.subspan<2, 6>());
}

std::uint16_t PalabraM640(std::span<const std::uint8_t> registro, int palabra) {
    const auto at = kM640LogHeadSize + 2 * static_cast<std::size_t>(palabra);
    // A negative word, or one running past the end of the record, reads as 0. For example, word 3
    // reads bytes 16 and 17.
    if (palabra < 0 || at + 2 > registro.size()) return 0;
    return static_cast<std::uint16_t>(registro[at] | (registro[at + 1] << 8));
}
