#include "ConvierteM640.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "M640Logs.h"
#include "draw.h"

namespace {

constexpr std::size_t kFechaPantalla = 36;  // year - 2000, month, day, hour, minute, second

// The whole volts of a nominal voltage times a percentage, cut toward zero.
std::int32_t Limite(float nominal, std::int64_t porcentaje) {
    return static_cast<std::int32_t>(std::llround(nominal) * porcentaje / 100);
}

// The percentage of a swell (codes 10-13) or dip (codes 14-17) limit code; nothing for another code.
std::optional<std::int64_t> PorcentajeLimite(int codigo, int primerCodigo, std::array<int, 3> fijos, int propio) {
    const int i = codigo - primerCodigo;
    if (i < 0 || i > 3) return std::nullopt;
    return i < 3 ? fijos[static_cast<std::size_t>(i)] : propio;
}

// The picture of one screen record: the 38,518-byte screen picture followed by one byte 0.
std::unique_ptr<MapaDeBits> Pinta(lumetra::M640ScreenRenderer& pintor, std::span<const std::uint8_t> registro) {
    lumetra::DrawScreen(pintor, registro);
    auto mapa = std::make_unique<MapaDeBits>();
    mapa->Datos.assign(kTamanoPantallaM640, 0);
    lumetra::ScreenToBmp(pintor, mapa->Datos);
    return mapa;
}

// The pictures of `cuantos` screen records from `offset`; records beyond the image are counted.
void PintaRegion(std::span<const std::uint8_t> datos, std::int64_t offset, std::uint64_t cuantos,
                 lumetra::M640ScreenRenderer& pintor, ListaPantallas& pantallas, InformeConversion& informe) {
    const std::size_t dentro = ItemsDentroM640(datos, offset, cuantos, kM640ScreenRecordSize);
    informe.FueraDeImagen += cuantos - dentro;
    for (std::size_t i = 0; i < dentro; ++i) {
        const auto registro = ItemM640(datos, offset, i, kM640ScreenRecordSize);
        auto mapa = Pinta(pintor, registro);
        // A screen whose date bytes form no time keeps the picture's default time.
        if (const auto fecha = FechaM640(registro.subspan<kFechaPantalla, 6>())) mapa->Tiempo = *fecha;
        pantallas.push_back(std::move(mapa));
    }
}

}  // namespace

int ConviertePantallasM640(std::span<const std::uint8_t> datos, ListaPantallas& pantallas, InformeConversion& informe) {
    M640ImageHeader cabecera;
    if (LeeCabeceraM640(datos, cabecera) < 0) return 0;
    lumetra::M640ScreenRenderer pintor;
    PintaRegion(datos, cabecera.thumbnailOffset, cabecera.thumbnailCount, pintor, pantallas, informe);
    PintaRegion(datos, cabecera.screenOffset, cabecera.screenCount, pintor, pantallas, informe);
    return 1;
}

void AplicaConfiguracionM640(const M640SetupBlock& b, Configuration& config) {
    config.PT = b.vtSwitch == 30 ? b.vtRatio : 1;
    config.ST = 1000;
    constexpr auto kMaximo = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    config.PC = b.ctSwitch != 0 ? static_cast<std::int32_t>(std::min(b.ctRatio, kMaximo)) : 1;
    config.SC = 1000;
    if (const auto nominal = TensionNominalM640(b.voltageRange)) config.VNom = static_cast<float>(*nominal);
    config.CNom = b.currentRange;
    config.FNom = b.frequencyCode == 53 ? 50.0f : 60.0f;
    config.Topol = b.wiring;
    config.Idiom = b.language;
    config.NomFa = b.phaseNaming != 0 ? 'U' : 'E';
    // Whole volts and whole percentages: the limits are exact in integers.
    const auto pico = PorcentajeLimite(b.swellCode, 10, {105, 110, 115}, b.swellPercent);
    const auto hueco = PorcentajeLimite(b.dipCode, 14, {95, 90, 85}, b.dipPercent);
    for (std::size_t canal = 0; canal < 3; ++canal) {
        if (pico) config.Pico[canal] = Limite(config.VNom, *pico);
        if (hueco) config.Dip[canal] = Limite(config.VNom, *hueco);
    }
}

ResultadoM640 ConvierteDatosM640(Configuration& config, ListaRegistros& registros, std::span<const std::uint8_t> datos,
                                 ListaPantallas& pantallas, const IdentidadInstrumento& identidad) {
    ResultadoM640 resultado;
    InformeConversion& informe = resultado.Informe;
    const std::size_t registrosAntes = registros.size();
    const std::size_t pantallasAntes = pantallas.size();
    if (ConviertePantallasM640(datos, pantallas, informe) == 0) return resultado;

    M640ImageHeader cabecera;
    LeeCabeceraM640(datos, cabecera);
    M640SetupBlock bloque;
    if (LeeConfiguracionM640(datos, cabecera.setupOffset, bloque) < 0) {
        ++informe.FueraDeImagen;  // without the set-up block the log cannot be read
    } else {
        AplicaConfiguracionM640(bloque, config);
        if (const auto intervalo = IntervaloM640(bloque)) config.PeriodoIntegracion = *intervalo;
        if (const auto convertidor = ConvertidorM640(bloque.logMode)) {
            ContextoM640 ctx{datos, cabecera, bloque, registros, informe, config.VNom};
            convertidor(ctx);
        }
    }
    AnadeInfoInstrumento(registros, identidad, true);
    informe.Registros = registros.size() - registrosAntes;
    informe.Pantallas = pantallas.size() - pantallasAntes;
    resultado.Total = static_cast<int>(std::min<std::size_t>(registros.size() + pantallas.size(),
                                                            std::numeric_limits<int>::max()));
    return resultado;
}
