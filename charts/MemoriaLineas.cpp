#include "MemoriaLineas.h"

#include <algorithm>

#include "AgregacionConjunta.h"

namespace lumetra::charts {
namespace {

// The Energy and Flicker pages draw four charts, one for each of the first four channels.
constexpr std::size_t kGraficosCuatro = 4;
constexpr std::size_t kTiempo = sizeof(TDateTime);

std::size_t CanalesPresentes(const FlagsCanal& presente) {
    return static_cast<std::size_t>(std::ranges::count(presente, true));
}

// A kind's lines over the whole recording, and the windows of all channels its charts keep.
struct MemoriaClase {
    std::size_t lineas = 0, ventanasGuardadas = 0;
};

MemoriaClase DeClase(char clase, const BaseEvent& primero, std::size_t registros, TDateTime span,
                     TDateTime intervalo) {
    if (EsDeClase<EActiva>(clase) || EsDeClase<EReactiva>(clase) || EsDeClase<EAparente>(clase)) {
        const auto& m = static_cast<const Medida&>(primero);
        return {registros * (std::min(CanalesPresentes(m.Presente), kGraficosCuatro) * sizeof(float) + kTiempo)};
    }
    if (EsDeClase<Pst>(clase)) {
        const auto& p = static_cast<const Pst&>(primero);
        return {registros * std::min(CanalesPresentes(p.Presente), kGraficosCuatro) * (sizeof(float) + kTiempo)};
    }
    const std::size_t ventanas = VentanasPosibles(BordesVentana{0, registros}, span, intervalo);
    const std::size_t porVentana = 3 * sizeof(float);
    if (EsDeClase<Desequilibrio>(clase)) return {ventanas * (porVentana + kTiempo)};
    if (!EsDeClase<Medida>(clase)) return {};
    const std::size_t canales = CanalesPresentes(static_cast<const Medida&>(primero).Presente);
    // Where its windows hold several records, the windows of every channel are kept for the
    // page's other charts (AgregaSeriesConjuntas).
    const std::size_t guardadas = registros >= 2 * ventanas ? ventanas * (kTiempo + kNumCanales * porVentana) : 0;
    return {ventanas * (canales * porVentana + kTiempo), guardadas};
}

}  // namespace

std::size_t MemoriaDeLasLineas(const ListaRegistros& registros, const IndiceClases& indice, TDateTime periodo) {
    const std::vector<TDateTime>& tiempos = indice.Tiempos();
    const TDateTime span = tiempos.empty() ? 0 : tiempos.back() - tiempos.front();
    const TDateTime intervalo = IntervaloVisualizacion(span, periodo);
    std::size_t lineas = 0, guardadas = 0;
    for (char clase : ClasesDeRegistro()) {
        const IndiceClases::PosicionesClase p = indice.Posiciones(clase);
        if (p.empty() || p.front() >= registros.size()) continue;
        const MemoriaClase m = DeClase(clase, *registros[p.front()], p.size(), span, intervalo);
        lineas += m.lineas;
        guardadas += m.ventanasGuardadas;
    }
    return lineas + std::min(guardadas, PresupuestoVentanas(ListaTemporal{registros, true}));
}

}  // namespace lumetra::charts
