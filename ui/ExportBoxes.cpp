/*
 * Works out how the export dialog's 51 boxes start for a recording, from its record counters.
 * Boxes 0 to 49 each map, through a table of member pointers, to one counter; box 50, Events,
 * depends on five event counters instead. CajasExportar builds the starting enabled and checked
 * pairs. AjustaCajasTrasClic then keeps quantities and events from being checked together as the
 * user clicks. Both functions and the name table share one index order.
 */
#include "ExportBoxes.h"

#include <algorithm>

#include "Translation.h"

namespace lumetra {

// The captions of the boxes, index 0 first; the export dialog shows them in the user's language.
const std::array<const char*, kNumCajasExportar> kNombresCajasExportar = {
    PorTraducir("Voltage"), PorTraducir("VrmsHalfCycle"), PorTraducir("Peak Voltage"),
    PorTraducir("DC Voltage"), PorTraducir("Voltage Fundamental"), PorTraducir("Voltage CF"),
    PorTraducir("Current"), PorTraducir("ArmsHalfCycle"), PorTraducir("Peak Current"),
    PorTraducir("DC Current"), PorTraducir("Current Fundamental"), PorTraducir("Current CF"),
    PorTraducir("Frequency"), PorTraducir("Unbalance Vn"), PorTraducir("Unbalance An"),
    PorTraducir("Unbalance Vpos"), PorTraducir("Unbalance Vneg"), PorTraducir("Unbalance Vzero"),
    PorTraducir("Unbalance Apos"), PorTraducir("Unbalance Aneg"), PorTraducir("Unbalance Azero"),
    PorTraducir("Active Power"), PorTraducir("Reactive Power"), PorTraducir("Apparent Power"),
    PorTraducir("Distortion Power"), PorTraducir("Power Factor"), PorTraducir("DPF"), PorTraducir("Cos Phi"),
    PorTraducir("Pst"), PorTraducir("Plt"), PorTraducir("Pst1min"), PorTraducir("PF5"),
    PorTraducir("Active Energy"), PorTraducir("Apparent Energy"), PorTraducir("Reactive Energy"),
    PorTraducir("THD V"), PorTraducir("THD A"), PorTraducir("THD W"), PorTraducir("Volts Harmonics"),
    PorTraducir("Amps Harmonics"), PorTraducir("Power Harmonics"), PorTraducir("K-Factor A"),
    PorTraducir("K-Factor W"), PorTraducir("Volts Harm Phase Angle"), PorTraducir("Amps Harm Phase Angle"),
    PorTraducir("Power Harm Phase Angle"), PorTraducir("Mains S 1V3s"), PorTraducir("Mains S 2V3s"),
    PorTraducir("Mains S 1%"), PorTraducir("Mains S 2%"), PorTraducir("Events")};

namespace {

using C = ContadoresRegistros;

// The counter whose records enable each quantity box (0-49).
constexpr std::int32_t C::*kContadorCaja[kCajaEventos] = {
    &C::NumMedidaV,          &C::NumMedidaHalfCycleV, &C::NumMedidaPeakV,       &C::NumMedidaDCV,
    &C::NumMedidaFundV,      &C::NumMedidaCrestFactorV, &C::NumMedidaA,         &C::NumMedidaHalfCycleA,
    &C::NumMedidaPeakA,      &C::NumMedidaDCA,        &C::NumMedidaFundA,       &C::NumMedidaCrestFactorA,
    &C::NumFrecuencia,       &C::NumDesequilibrio,    &C::NumDesequilibrioAneg, &C::NumSequencePosVolt,
    &C::NumSequenceNegVolt,  &C::NumSequenceZeroVolt, &C::NumSequencePosAmp,    &C::NumSequenceNegAmp,
    &C::NumSequenceZeroAmp,  &C::NumPActiva,          &C::NumPReactiva,         &C::NumSPower,
    &C::NumDPotencia,        &C::NumFactorPotencia,   &C::NumDFactorPotencia,   &C::NumCosenoPhi,
    &C::NumPst,              &C::NumPlt,              &C::NumPst1min,           &C::NumPF5,
    &C::NumEActiva,          &C::NumEAparente,        &C::NumEReactiva,         &C::NumDistorsionV,
    &C::NumDistorsionA,      &C::NumDistorsionW,      &C::NumEspectroV,         &C::NumEspectroA,
    &C::NumEspectroW,        &C::NumKFactorA,         &C::NumKFactorW,          &C::NumEspectroFV,
    &C::NumEspectroFA,       &C::NumEspectroFW,       &C::NumMains1V,           &C::NumMains2V,
    &C::NumMains1,           &C::NumMains2};

// The index of the table entry for NumEspectroA, the "Amps Harmonics" box.
constexpr int kCajaArmonicosA = 39;

}  // namespace

std::array<EstadoCajaExportar, kNumCajasExportar> CajasExportar(const ContadoresRegistros& c, char tipo) {
    std::array<EstadoCajaExportar, kNumCajasExportar> cajas{};
    bool hayCantidades = false;
    // For example, a recording with NumMedidaV at 10, NumDip at 3 and every other counter at zero:
    // box 0 is enabled and checked. Events is enabled but unchecked, because hayCantidades has
    // become true.
    for (int i = 0; i < kCajaEventos; ++i) {
        // Reads the counter that this box's member pointer names; any positive count means there
        // are records of its kind.
        const bool hay = c.*kContadorCaja[i] > 0;
        // The amps harmonics box stays off for these instruments, but its records still count
        // as quantities for the Events box.
        const bool datos = hay && !(i == kCajaArmonicosA && (tipo == '1' || tipo == 't'));
        cajas[static_cast<std::size_t>(i)] = {datos, datos};
        hayCantidades = hayCantidades || hay;
    }
    const bool eventos = c.NumDip > 0 || c.NumInterrupcion > 0 || c.NumPico > 0 || c.NumTransitorio > 0 ||
                         c.NumPerfilRMS > 0;
    // Events is checked only for a recording that holds events alone; a recording with no event
    // records leaves it disabled and unchecked.
    cajas[kCajaEventos] = {eventos, eventos && !hayCantidades};
    return cajas;
}

void AjustaCajasTrasClic(std::array<bool, kNumCajasExportar>& marcadas, int indice) {
    // Checking Events clears boxes 0 to 49; unchecking it leaves them as they were.
    if (indice == kCajaEventos) {
        if (marcadas[kCajaEventos]) std::fill(marcadas.begin(), marcadas.begin() + kCajaEventos, false);
        return;
    }
    // For any other index, Events is cleared as soon as at least one quantity is checked. For
    // example, checking box 12 (Frequency) while Events is checked unchecks Events. Unchecking the
    // last quantity does not check Events again.
    if (std::any_of(marcadas.begin(), marcadas.begin() + kCajaEventos, [](bool m) { return m; })) {
        marcadas[kCajaEventos] = false;
    }
}

}  // namespace lumetra
