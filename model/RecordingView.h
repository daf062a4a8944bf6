#pragma once
// The view state of one recording that the data window derives from its records in one walk:
// the per-kind counters, the channels with data on each chart panel and their unit exponents,
// the channel sets of the event pages, the first and last event, transient and profile, the
// instrument identity of the Info record, and which pages are shown. Free of widgets, so it can
// be tested on plain record lists.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Avance.h"
#include "Configuration.h"
#include "Records.h"

namespace lumetra {

// The per-kind record counters: each record adds at most 1 to each counter.
struct ContadoresRegistros {
    std::int32_t NumInterEspectro = 0, NumTransitorio = 0, NumInterrupcion = 0, NumPico = 0, NumDip = 0;
    std::int32_t NumMedidaV = 0, NumMedidaA = 0, NumFrecuencia = 0, NumEspectroV = 0, NumEspectroA = 0;
    std::int32_t NumMedidaHalfCycleV = 0, NumMedidaHalfCycleA = 0, NumMedidaPeakV = 0, NumMedidaPeakA = 0;
    std::int32_t NumMedidaCrestFactorV = 0, NumMedidaCrestFactorA = 0, NumMedidaFundV = 0, NumMedidaFundA = 0;
    std::int32_t NumPActiva = 0, NumPReactiva = 0, NumSPower = 0, NumFactorPotencia = 0;
    std::int32_t NumDFactorPotencia = 0, NumCosenoPhi = 0;
    std::int32_t NumPst = 0, NumPlt = 0, NumPst1min = 0, NumPF5 = 0;
    std::int32_t NumBitmaps = 0, NumPerfilRMS = 0, NumDistorsionV = 0, NumDistorsionA = 0;
    std::int32_t NumEspectroW = 0, NumDistorsionW = 0;
    std::int32_t NumEActiva = 0, NumEReactiva = 0, NumEAparente = 0, NumVRT = 0;
    std::int32_t NumMains1V = 0, NumMains2V = 0, NumMains1 = 0, NumMains2 = 0;
    std::int32_t NumDesequilibrio = 0, NumDesequilibrioAneg = 0;
    std::int32_t NumSequenceZeroVolt = 0, NumSequencePosVolt = 0, NumSequenceNegVolt = 0;
    std::int32_t NumSequenceZeroAmp = 0, NumSequencePosAmp = 0, NumSequenceNegAmp = 0;
    std::int32_t NumMedidaDCV = 0, NumMedidaDCA = 0, NumSinMedidas = 0, NumWaveform = 0;
    std::int32_t NumEspectroFV = 0, NumEspectroFA = 0, NumEspectroFW = 0;
    std::int32_t NumKFactorA = 0, NumKFactorW = 0, NumDPotencia = 0;

    bool operator==(const ContadoresRegistros&) const = default;
};

// What the presentation sets on one chart panel: the slots with data, the slots shown, and the
// power-of-ten unit exponent per row (kind of value) and slot.
struct EstadoPanel {
    static constexpr int kFilasExponente = 5;
    FlagsCanal ConDatos{};
    FlagsCanal Visible{};
    std::array<std::array<int, kNumCanales>, kFilasExponente> Exponente{};

    void MarcaSlot(int slot) { ConDatos[slot] = Visible[slot] = true; }
};

// Panel numbers.
enum PanelNumero : int {
    kPanelTension = 0,
    kPanelArmonicos = 1,
    kPanelPotencia = 2,
    kPanelFlicker = 3,
    kPanelDistorsionW = 4,
    kPanelArmonicosW = 5,
    kPanelDistorsion = 6,
    kPanelPerfiles = 7,
    kPanelEnergia = 8,
    kPanelMains = 9,
    kPanelFrecuencia = 10,
    kNumPaneles = 11,
};

// Sheets of the data window's page control, in form order.
enum HojaNumero : int {
    kHojaSumario = 0,
    kHojaRejilla = 1,
    kHojaTension = 2,
    kHojaEstadisticas = 3,
    kHojaDips = 4,
    kHojaTransitorios = 5,
    kHojaArmonicos = 6,
    kHojaFrecuencia = 7,
    kHojaPotencia = 8,
    kHojaFlicker = 9,
    kHojaBitmaps = 10,
    kHojaDistorsion = 11,
    kHojaPerfiles = 12,
    kHojaEnergia = 13,
    kHojaVRT = 14,
    kHojaMainsSignaling = 15,
    kHojaArmonicosW = 16,
    kHojaWaveform = 17,
    kNumHojas = 18,
};

// The view state of a recording, the part the walk over the records derives.
struct VistaRegistro : ContadoresRegistros {
    std::array<EstadoPanel, kNumPaneles> Paneles{};
    FlagsCanal EventosCanales{};
    FlagsCanal DipsCanales{};
    FlagsCanal TransitorioCanales{};
    FlagsCanal FormaCanales{};
    int PrimerEvento = -1;
    int UltimoEvento = -1;
    int PrimerTransitorio = -1;
    int UltimoTransitorio = -1;
    int PrimerPerfil = -1;
    int UltimoPerfil = 0;
};

// The instrument identity of the last Info record of a recording.
struct IdentidadRegistro {
    bool Presente = false;  // the recording holds an Info record
    std::int32_t Version = 0;
    std::string Modelo;       // Windows-1252 bytes, up to 18
    std::string NumeroSerie;  // up to 12
    std::string Firmware;     // up to 11
};

struct ResultadoRecorrido {
    IdentidadRegistro Identidad;
    bool HayTHD = false;  // an RQM620 distortion record was computed from its spectrum
    bool Cancelado = false;  // the progress stopped the walk: `vista` holds part of the counts
    bool Ordenada = true;    // the records are in time order (none without a time: not a number)
};

// Walks the record list once and sets the counters, slots, exponents, channel sets and first and
// last indices of `vista` (which starts as constructed). Changes records in two cases: M640
// spectra and distortion records lose channel 7 for wirings 1 and 4, and RQM620 distortion
// records take the root of the sum of squares of the harmonics of the spectrum that follows them.
// `avance` is told the records walked of all.
ResultadoRecorrido RecorreRegistros(ListaRegistros& registros, const Configuration& cfg, VistaRegistro& vista,
                                    const Avance& avance = {});

// Which sheets show the recording: the Summary always, the others by the counters.
std::array<bool, kNumHojas> HojasVisibles(const ContadoresRegistros& c, std::size_t numRegistros);

// Whether the counters hold records of kind `clase` (for the measured-value kinds, records with a
// channel present); nullopt for a kind the presentation does not count.
std::optional<bool> HayRegistrosContados(const ContadoresRegistros& c, char clase);

// True when any Voltage and Amps counter (RMS, half-cycle, peak, crest factor, fundamental) is set.
bool HayTensionCorriente(const ContadoresRegistros& c);

// Which of the main window's phase-name memos names the Statistics channel buttons, by the phase
// naming and the wiring: none (the buttons keep "L1", "L2", "L3", "N"), the US names on all four
// buttons, or the delta names of the US or European naming on the first three.
enum class NombresCanales { SinCambio, US, USDelta, EuroDelta };
NombresCanales NombresBotonesCanal(const Configuration& cfg);

// The Energy page's aggregation edits for an integration period: the minutes (hours dropped),
// and the seconds as a whole number, or 0.5 with the decimal separator when the period has
// milliseconds.
struct EdicionesEnergia {
    int minutos = 0;
    std::string segundos;
};
EdicionesEnergia EdicionesAgregacionEnergia(TDateTime periodo, const std::string& separadorDecimal = ".");

// The Power page's factor boxes (power factor, displacement factor, cos phi) that are unchecked
// and disabled because the recording holds power records but none of that factor.
std::array<bool, 3> CajasFactorSinDatos(const ContadoresRegistros& c);

// The time of the first record of every run of records on one day, in list order: the days of
// the day selectors. `ordenada`: the list is in time order (as EstaOrdenada finds), so the days are
// found by search, not by a walk over every record.
std::vector<TDateTime> DiasDeRegistros(const ListaRegistros& registros, bool ordenada = false);

// The index of the first day in `dias` not earlier than the day of `t`; -1 when none is.
int IndiceDia(const std::vector<TDateTime>& dias, TDateTime t);

}  // namespace lumetra
