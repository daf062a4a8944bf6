/*
 * Decodes a G6x log-store image into records. LeeFicheroG6x reads the file and hands its bytes to
 * LeeDatosG6x, which runs one LectorG6x over them. Lee reads the configuration block first: the
 * wiring, the start date and time, and the gain tables. It then reads trend blocks, event blocks
 * and scope blocks in that order, and each pass goes on only while the next tag's code opens its
 * kind of block. Trend entries are scaled through TablasGanancia and routed by DestinoDe into one
 * record per class and block. Events are held back and merged into a time-ordered list in one
 * pass, and a read that is not cancelled ends with an Info record.
 */
#include "G6xLogStore.h"

#include "ByteReader.h"
#include "RegularFile.h"
#include "TDateTime.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

using lumetra::ByteReader;

// The block and entry codes the reader looks for; every block ends at a 265 tag.
constexpr int kCableado = 256, kFecha = 257, kHora = 258, kTiempoTendencia = 259, kTiempoEvento = 260;
constexpr int kFinBloque = 265, kTiempoOnda = 768, kOndaTension = 769, kOndaCorriente = 770;

// Tag 8,195 splits into code 256 (8,195 >> 5) and channel 3 (8,195 & 31).
int CodigoDe(std::uint16_t tag) { return tag >> 5; }
int CanalDe(std::uint16_t tag) { return tag & 31; }

// Gain and offset of each code and channel, from the configuration block.
class TablasGanancia {
public:
    void Define(int codigo, int canal, float ganancia, float offset) {
        if (canal >= kNumCanales) return;  // the records hold eight channels
        // A repeated code and channel replaces the earlier gain and offset.
        tablas_[Clave(codigo, canal)] = {ganancia, offset};
    }
    // raw * gain + offset; nothing when the code and channel have no definition.
    std::optional<float> Valor(int codigo, int canal, float raw) const {
        const auto it = tablas_.find(Clave(codigo, canal));
        if (it == tablas_.end()) return std::nullopt;
        return raw * it->second.ganancia + it->second.offset;
    }

private:
    struct Entrada {
        float ganancia = 0, offset = 0;
    };
    static int Clave(int codigo, int canal) {
        // Code 727 on channel 2 uses the key of code 284, channel 2; code 722 on any channel uses
        // its channel-0 key.
        if (codigo >= 726 && codigo <= 728) codigo -= 443;  // energies share the tables of 283-285
        if (codigo == 272 || (codigo >= 720 && codigo <= 725)) canal = 0;  // one table for the code
        // Keys of different codes stay apart only while the channel is below kNumCanales, which
        // Define checks.
        return codigo * kNumCanales + canal;
    }
    std::map<int, Entrada> tablas_;
};

// How an entry's three raw values fill its record: per-channel minimum, maximum and mean; one
// triple per record; one Pst value per channel from raw3 or raw2; one harmonic order per code; or
// a 32-bit energy.
enum class Modo { Tres, Unico, PstRaw3, PstRaw2, Espectro, Energia };
struct Destino {
    char clase;
    Modo modo;
    // orden is the spectrum element for Espectro; filtroPotencia puts the entry under
    // FiltroPotenciaG6x.
    int orden = 0;
    bool filtroPotencia = false;
};

// Gives nothing for an unlisted code, and for code 279 past channel 3.
std::optional<Destino> DestinoDe(int codigo, int canal) {
    struct Rango {
        int primero, ultimo;
        char clase;
    };
    // Each range spans 51 codes, one per element of the 51-value spectrum: code 300 gives class
    // 'A' and order 6.
    static constexpr Rango kEspectros[] = {{294, 344, 'A'}, {396, 446, 'A'}, {345, 395, 'i'}, {447, 497, 'i'},
                                           {498, 548, 'a'}, {549, 599, 'b'}, {600, 650, 'b'}, {651, 701, 'c'}};
    for (const Rango& r : kEspectros)
        if (codigo >= r.primero && codigo <= r.ultimo) return Destino{r.clase, Modo::Espectro, codigo - r.primero};
    switch (codigo) {
    case 266: case 273: return Destino{'M', Modo::Tres};
    case 267: case 274: return Destino{'G', Modo::Tres};
    case 268: case 275: return Destino{'Q', Modo::Tres};
    case 269: case 276: return Destino{'d', Modo::Tres};
    case 270: case 277: return Destino{'J', Modo::Tres};
    case 272: return Destino{'F', Modo::Unico};
    case 279: {
        static constexpr char kDesequilibrios[4] = {'U', 'u', 'x', 't'};
        if (canal > 3) return std::nullopt;
        return Destino{kDesequilibrios[canal], Modo::Unico};
    }
    case 280: return Destino{'W', Modo::Tres, 0, true};
    case 281: return Destino{'C', Modo::Tres, 0, true};
    case 282: return Destino{'V', Modo::Tres, 0, true};
    case 283: return Destino{'w', Modo::Tres, 0, true};
    case 284: return Destino{'8', Modo::Tres, 0, true};
    case 285: return Destino{'v', Modo::Tres, 0, true};
    case 286: return Destino{'1', Modo::Tres, 0, true};
    case 287: return Destino{'2', Modo::Tres, 0, true};
    case 712: return Destino{'3', Modo::Tres, 0, true};
    // The energies are scaled with the tables of 283-285 (see Clave) from a value built out of
    // raw1 and raw2.
    case 726: return Destino{'w', Modo::Energia, 0, true};
    case 727: return Destino{'8', Modo::Energia, 0, true};
    case 728: return Destino{'v', Modo::Energia, 0, true};
    case 288: return Destino{'k', Modo::PstRaw3};
    case 289: return Destino{'K', Modo::PstRaw3};
    case 290: return Destino{'L', Modo::PstRaw3};
    case 711: return Destino{'5', Modo::PstRaw2};
    // 702 and 703 share class 'H'; AplicaTendencia moves code 703's channels to 4-7.
    case 702: case 703: return Destino{'H', Modo::Tres};
    case 704: return Destino{'h', Modo::Tres};
    case 705: return Destino{'4', Modo::Tres};
    case 706: return Destino{'6', Modo::Tres};
    case 707: return Destino{'N', Modo::Tres};
    case 708: return Destino{'n', Modo::Tres};
    case 709: return Destino{'O', Modo::Tres};
    case 710: return Destino{'o', Modo::Tres};
    case 720: return Destino{'X', Modo::Unico};
    case 721: return Destino{'Y', Modo::Unico};
    case 722: return Destino{'Z', Modo::Unico};
    case 723: return Destino{'9', Modo::Unico};
    case 724: return Destino{'y', Modo::Unico};
    case 725: return Destino{'z', Modo::Unico};
    default: return std::nullopt;
    }
}

// Wirings whose power entries count only for channel 3, the total.
bool FiltroPotenciaG6x(std::uint8_t cableado) {
    return cableado == 3 || cableado == 5 || cableado == 6 || cableado == 7 || cableado == 12;
}

// Wiring 13 gives topology 9; an unlisted wiring such as 8 keeps the current one.
int TopologiaDe(std::uint8_t cableado, int actual) {
    switch (cableado) {
    case 0: return 2;
    case 1: return 5;
    case 2: return 3;
    case 3: return 6;
    case 4: return 0;
    case 5: return 4;
    case 6: return 7;
    case 7: return 8;
    case 12: return 1;
    case 13: return 9;
    default: return actual;
    }
}

// Milliseconds as a span of days: whole days plus the time of day.
TDateTime TiempoRelativo(std::uint64_t ms) {
    // Example: 90,061,001 ms gives 1 day plus 01:01:01.001, since 90,061,001 / 3,600,000 = 25
    // hours, 25 mod 24 = 1, and the minutes, seconds and milliseconds each come to 1.
    const double dias = static_cast<double>(ms / 86400000u);
    const auto hora = lumetra::EncodeTime(static_cast<int>(ms / 3600000u % 24), static_cast<int>(ms / 60000u % 60),
                                          static_cast<int>(ms / 1000u % 60), static_cast<int>(ms % 1000u));
    return dias + hora.value_or(0.0);
}

// A 48-bit little-endian count: the low 32 bits first, then the high 16.
std::uint64_t U48(ByteReader& in) {
    const std::uint64_t bajo = in.u32();
    return bajo | (static_cast<std::uint64_t>(in.u16()) << 32);
}

// Holds the read position and the state that the block readers share: the gain tables, the wiring,
// the start time, the current trend block's time and records, and the pending events. LeeDatosG6x
// builds one for a single Lee call.
class LectorG6x {
public:
    // ordenada_ starts as whether the records already in the list are in time order.
    LectorG6x(std::span<const std::uint8_t> datos, ListaRegistros& registros, Configuration& config)
        : datos_(datos), in_(datos), registros_(registros), config_(config),
          ordenada_(std::is_sorted(registros.begin(), registros.end(),
                                   [](const auto& a, const auto& b) { return a->Tiempo < b->Tiempo; })) {}

    ResultadoG6x Lee(const TextosInstrumentoG6x& textos, const lumetra::Avance& avance);

private:
    // Whether the read goes on after one more block: asks `avance` every kPasoAvance blocks.
    bool Sigue(const lumetra::Avance& avance) {
        // The room estimate is made once, when exactly kPasoAvance blocks have been asked about.
        if (++bloques_ == lumetra::kPasoAvance) Reserva();
        return lumetra::Sigue(avance, bloques_, in_.offset(), datos_.size());
    }
    void Reserva();
    // The code of the next tag without taking it; -1 when fewer than two bytes remain.
    int SiguienteCodigo() const {
        // Peeks at the little-endian tag without moving, so a block reader can leave a tag that
        // opens another kind of block unread.
        if (!in_.ok() || in_.remaining() < 2) return -1;
        const std::size_t p = in_.offset();
        return (datos_[p] | (datos_[p + 1] << 8)) >> 5;
    }
    lumetra::MotivoLectura::Tipo LeeConfiguracionG6x();
    bool LeeBloqueTendenciaG6x();
    bool LeeBloqueEventoG6x();
    bool LeeBloqueOndaG6x();
    void AplicaTendencia(int codigo, int canal, std::int16_t raw1, std::int16_t raw2, std::int16_t raw3);
    BaseEvent& RegistroDelBloque(char clase, TDateTime tiempo);
    void InsertaEvento(std::unique_ptr<BaseEvent> evento);
    void MezclaEventos();
    void AnadeInfo(const TextosInstrumentoG6x& textos);
    void Anade(std::unique_ptr<BaseEvent> registro);

    std::span<const std::uint8_t> datos_;
    ByteReader in_;
    ListaRegistros& registros_;
    Configuration& config_;
    TablasGanancia tablas_;
    std::uint8_t cableado_ = 0;
    // The recording's start, from the configuration date plus time; every block time is added to
    // it.
    TDateTime base_ = 0;
    // Time of the current trend block, given to each record the block creates.
    TDateTime tiempoBloque_ = 0;
    // The record of each class made in the current trend block; cleared at each block. The records
    // themselves are owned by registros_.
    std::map<char, BaseEvent*> bloque_;
    bool ordenada_;  // the record list is in time order
    ListaRegistros eventos_;  // the events for a list in time order, until MezclaEventos
    std::size_t inicial_ = registros_.size();  // records in the list before the read
    // Calls to Sigue, one before each block read.
    std::size_t bloques_ = 0;
};

// Room for the records of the whole file, judged by its first blocks: a list grown by doubling
// would now and then move all of a long recording's records at once. No record takes fewer than
// ten bytes of the file.
void LectorG6x::Reserva() {
    const std::size_t leidos = in_.offset();
    // Nothing to go by before any byte has been read or any record added.
    if (leidos == 0 || registros_.size() <= inicial_) return;
    const double porByte = static_cast<double>(registros_.size() - inicial_) / static_cast<double>(leidos);
    // Example: 50 records from the first 1,000 bytes of a 100,000-byte file predict 50/1,000 ×
    // 100,000 × 1.1 = 5,500. That is under the cap of 100,000 / 10 = 10,000, so room for 5,500
    // more is reserved.
    const auto previstos = static_cast<std::size_t>(porByte * static_cast<double>(datos_.size()) * 1.1);
    registros_.reserve(registros_.size() + std::min(previstos, datos_.size() / 10));
}

void LectorG6x::Anade(std::unique_ptr<BaseEvent> registro) {
    // A record earlier than the current last one turns the batched merge off, so later events are
    // inserted one by one.
    if (!registros_.empty() && registro->Tiempo < registros_.back()->Tiempo) ordenada_ = false;
    registros_.push_back(std::move(registro));
}

// Each step reports its own reason: a missing wiring tag, a bad date, a bad time, or a table cut
// short.
lumetra::MotivoLectura::Tipo LectorG6x::LeeConfiguracionG6x() {
    using Tipo = lumetra::MotivoLectura::Tipo;
    if (CodigoDe(in_.u16()) != kCableado || !in_.ok()) return Tipo::ConfiguracionG6x;
    cableado_ = in_.u8();
    if (CodigoDe(in_.u16()) != kFecha || !in_.ok()) return Tipo::FechaG6x;
    const int anio = in_.u16(), mes = in_.u8(), dia = in_.u8();
    const auto fecha = lumetra::EncodeDate(anio, mes, dia);
    if (!in_.ok() || !fecha) return Tipo::FechaG6x;
    if (CodigoDe(in_.u16()) != kHora || !in_.ok()) return Tipo::HoraG6x;
    const int h = in_.u8(), m = in_.u8(), s = in_.u8(), ms = in_.u16();
    const auto hora = lumetra::EncodeTime(h, m, s, ms);
    if (!in_.ok() || !hora) return Tipo::HoraG6x;
    base_ = *fecha + *hora;
    // Quantity definitions are a tag and two floats each, up to the 265 tag; an entry cut short
    // defines nothing.
    for (std::uint16_t tag = in_.u16(); in_.ok() && CodigoDe(tag) != kFinBloque; tag = in_.u16()) {
        const float ganancia = in_.f32();
        const float offset = in_.f32();
        if (in_.ok()) tablas_.Define(CodigoDe(tag), CanalDe(tag), ganancia, offset);
    }
    // The record count, CRC and block number after the end tag are passed over.
    in_.skip(6);
    return in_.ok() ? Tipo::Ninguno : Tipo::ConfiguracionCortada;
}

BaseEvent& LectorG6x::RegistroDelBloque(char clase, TDateTime tiempo) {
    // One record per class per trend block: later entries of that class, such as other channels,
    // fill the same record.
    if (auto it = bloque_.find(clase); it != bloque_.end()) return *it->second;
    auto nuevo = CreaRegistro(clase);
    nuevo->Tiempo = tiempo;
    BaseEvent* puntero = nuevo.get();
    // Added at once, so the record's place follows its block's order. The pointer in bloque_ stays
    // valid as the list grows, because the list holds the record through a unique_ptr.
    Anade(std::move(nuevo));
    bloque_[clase] = puntero;
    return *puntero;
}

void LectorG6x::AplicaTendencia(int codigo, int canal, std::int16_t raw1, std::int16_t raw2, std::int16_t raw3) {
    if (canal >= kNumCanales) return;
    const auto destino = DestinoDe(codigo, canal);
    // Example: under wiring 3, a power entry such as code 280 on channel 1 is dropped; only
    // channel 3, the total, is kept.
    if (!destino || (destino->filtroPotencia && FiltroPotenciaG6x(cableado_) && canal != 3)) return;
    auto valor = [&](float raw) { return tablas_.Valor(codigo, canal, raw); };
    // Calling Valor with raw 0 only tests whether a gain exists; no record is created for an
    // undefined entry.
    if (!valor(0)) return;  // a quantity without a definition
    BaseEvent& registro = RegistroDelBloque(destino->clase, tiempoBloque_);
    switch (destino->modo) {
    case Modo::Tres: {
        auto& m = static_cast<Medida&>(registro);
        // Code 703 fills channels 4-7: its channel 1 lands in 5.
        const int c = codigo == 703 ? canal % 4 + 4 : canal;
        m.Minimo[c] = *valor(raw1);
        m.Maximo[c] = *valor(raw2);
        m.Medio[c] = *valor(raw3);
        m.Presente[c] = true;
        break;
    }
    case Modo::Energia: {
        auto& m = static_cast<Medida&>(registro);
        // raw2 is the high half and raw1 the low: raw2 = 1 with raw1 = -1 (0xFFFF) gives 131,071
        // before scaling.
        const auto e = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(raw2)) << 16 |
                                                 static_cast<std::uint16_t>(raw1));
        // An energy record keeps only the mean; the minimum and maximum are set to 0.
        m.Minimo[canal] = 0;
        m.Maximo[canal] = 0;
        m.Medio[canal] = *valor(static_cast<float>(e));
        m.Presente[canal] = true;
        break;
    }
    case Modo::Unico: {
        auto& d = static_cast<Desequilibrio&>(registro);
        d.Minimo = *valor(raw1);
        d.Maximo = *valor(raw2);
        d.Medio = *valor(raw3);
        d.Presente[0] = true;
        break;
    }
    case Modo::PstRaw3:
    case Modo::PstRaw2: {
        auto& p = static_cast<Pst&>(registro);
        p.Valor[canal] = *valor(destino->modo == Modo::PstRaw3 ? raw3 : raw2);
        p.Presente[canal] = true;
        break;
    }
    case Modo::Espectro: {
        auto& e = static_cast<Espectro&>(registro);
        // The 51 orders are allocated at the channel's first harmonic entry, so orders the block
        // omits stay 0.
        if (e.Valores[canal].empty()) e.Valores[canal].assign(51, 0.0f);
        e.Valores[canal][static_cast<std::size_t>(destino->orden)] = *valor(raw3);
        e.Presente[canal] = true;
        break;
    }
    }
}

bool LectorG6x::LeeBloqueTendenciaG6x() {
    // Any code other than 259 leaves the offset untouched and ends the trend pass.
    if (SiguienteCodigo() != kTiempoTendencia) return false;
    in_.skip(2);
    const std::uint64_t relativo = U48(in_);
    tiempoBloque_ = base_ + TiempoRelativo(relativo);
    // Cleared so that each block makes its own records.
    bloque_.clear();
    for (std::uint16_t tag = in_.u16(); in_.ok() && CodigoDe(tag) != kFinBloque; tag = in_.u16()) {
        in_.u16();  // status
        const auto raw1 = static_cast<std::int16_t>(in_.u16());
        const auto raw2 = static_cast<std::int16_t>(in_.u16());
        const auto raw3 = static_cast<std::int16_t>(in_.u16());
        // An entry cut short by the end of the data is not applied.
        if (in_.ok()) AplicaTendencia(CodigoDe(tag), CanalDe(tag), raw1, raw2, raw3);
    }
    in_.skip(6);
    // The first trend block's time after the start becomes the integration period; a block at
    // offset 0 leaves it 0 for the next block to set.
    if (in_.ok() && config_.PeriodoIntegracion == 0) config_.PeriodoIntegracion = TiempoRelativo(relativo);
    return in_.ok();
}

// An event goes before the first record that is later than it, after all of its time or earlier.
// Into a list in time order the events are merged at once (MezclaEventos): one insertion each
// would move the whole list for every event of a long recording.
void LectorG6x::InsertaEvento(std::unique_ptr<BaseEvent> evento) {
    if (ordenada_) {
        eventos_.push_back(std::move(evento));
        return;
    }
    const TDateTime t = evento->Tiempo;
    // The search runs from the front of the list for each event.
    const auto pos = std::find_if(registros_.begin(), registros_.end(), [t](const auto& r) { return r->Tiempo > t; });
    registros_.insert(pos, std::move(evento));
}

// The events in time order, those of one time in file order, each after the records of its time:
// merged from the end, so every record moves once.
void LectorG6x::MezclaEventos() {
    const auto antes = [](const auto& a, const auto& b) { return a->Tiempo < b->Tiempo; };
    std::stable_sort(eventos_.begin(), eventos_.end(), antes);
    // i and j count the records and events still to place, and k is the next slot to fill from the
    // back. Because k always equals i + j, no slot is written before its record has moved on.
    std::size_t i = registros_.size(), j = eventos_.size();
    registros_.resize(i + j);
    for (std::size_t k = registros_.size(); j > 0;) {
        // At equal times the event is taken first from the back, so it ends up after the record.
        // Once j reaches 0, the remaining records already sit in their own slots.
        if (i > 0 && antes(eventos_[j - 1], registros_[i - 1])) {
            registros_[--k] = std::move(registros_[--i]);
        } else {
            registros_[--k] = std::move(eventos_[--j]);
        }
    }
    eventos_.clear();
}

bool LectorG6x::LeeBloqueEventoG6x() {
    if (SiguienteCodigo() != kTiempoEvento) return false;
    in_.skip(2);
    // The event time counts milliseconds from the start.
    const TDateTime tiempo = base_ + TiempoRelativo(U48(in_));
    for (std::uint16_t tag = in_.u16(); in_.ok() && CodigoDe(tag) != kFinBloque; tag = in_.u16()) {
        const float valor = in_.f32();
        const std::uint32_t duracionMs = in_.u32();
        const int codigo = CodigoDe(tag);
        const char canal = static_cast<char>(CanalDe(tag));
        // An entry cut short, or on a channel past the records' channels, is skipped.
        if (!in_.ok() || canal >= kNumCanales) continue;
        const TDateTime duracion = TiempoRelativo(duracionMs);
        std::unique_ptr<BaseEvent> evento;
        if (codigo == 261 || codigo == 262) {
            // A Pico is held through a Dip pointer, so both kinds set the same value, duration and
            // channel fields.
            auto d = codigo == 261 ? std::make_unique<Dip>() : std::unique_ptr<Dip>(std::make_unique<Pico>());
            d->Valor = valor;
            d->Duracion = duracion;
            d->Canal = canal;
            evento = std::move(d);
        } else if (codigo == 263) {
            auto i = std::make_unique<Interrupcion>();
            i->Duracion = duracion;
            i->Canal = canal;
            evento = std::move(i);
        } else if (codigo == 264) {
            auto v = std::make_unique<VRT>();
            v->Valor = valor;
            v->Canal = canal;
            evento = std::move(v);
        }
        // Other codes give no event.
        if (evento) {
            evento->Tiempo = tiempo;
            InsertaEvento(std::move(evento));
        }
    }
    in_.skip(6);
    return in_.ok();
}

bool LectorG6x::LeeBloqueOndaG6x() {
    if (SiguienteCodigo() != kTiempoOnda) {
        in_.skip(2);  // anything else is passed over two bytes at a time
        return in_.ok();
    }
    in_.skip(2);
    // The scope block's count is divided by 1,000 before TiempoRelativo, which takes milliseconds.
    const TDateTime tiempo = base_ + TiempoRelativo(U48(in_) / 1000u);
    Waveform* onda = nullptr;
    for (std::uint16_t tag = in_.u16(); in_.ok() && CodigoDe(tag) != kFinBloque; tag = in_.u16()) {
        in_.u16();  // status
        const auto raw1 = static_cast<std::int16_t>(in_.u16());
        const auto raw2 = static_cast<std::int16_t>(in_.u16());
        const auto raw3 = static_cast<std::int16_t>(in_.u16());
        const int codigo = CodigoDe(tag);
        const int canal = CanalDe(tag);
        if (!in_.ok() || (codigo != kOndaTension && codigo != kOndaCorriente)) continue;
        // Voltage channel c goes to slot c and current channel c to slot c + 4: current channel 2
        // lands in 6.
        const int destino = codigo == kOndaTension ? canal : canal + 4;
        if (destino >= kNumCanales || !tablas_.Valor(codigo, canal, 0)) continue;
        // The waveform record is made only when the block has a usable entry, and at most once per
        // block.
        if (!onda) {
            auto nueva = std::make_unique<Waveform>();
            nueva->Tiempo = tiempo;
            onda = nueva.get();
            Anade(std::move(nueva));
        }
        onda->Minimo[destino] = *tablas_.Valor(codigo, canal, raw1);
        onda->Maximo[destino] = *tablas_.Valor(codigo, canal, raw2);
        onda->Medio[destino] = *tablas_.Valor(codigo, canal, raw3);
        onda->PresenteOnda[destino] = true;
    }
    in_.skip(6);
    return in_.ok();
}

void LectorG6x::AnadeInfo(const TextosInstrumentoG6x& textos) {
    auto info = std::make_unique<Info>();
    // The Info record takes the last record's time and is pushed straight onto the end.
    if (!registros_.empty()) info->Tiempo = registros_.back()->Tiempo;
    // The model and firmware texts are cut to the sizes of the Info fields.
    std::copy_n(textos.Modelo.begin(), std::min(textos.Modelo.size(), info->Modelo.size()), info->Modelo.begin());
    std::copy_n(textos.Firmware.begin(), std::min(textos.Firmware.size(), info->Firmware.size()),
                info->Firmware.begin());
    registros_.push_back(std::move(info));
}

ResultadoG6x LectorG6x::Lee(const TextosInstrumentoG6x& textos, const lumetra::Avance& avance) {
    // Codigo 1 means the data was reached; a configuration reason returns before Configuration is
    // changed.
    ResultadoG6x resultado{1, {.tipo = LeeConfiguracionG6x()}};
    if (resultado.Motivo) return resultado;
    config_.Tipo = '4';
    config_.Topol = TopologiaDe(cableado_, config_.Topol);
    // Reset so that the first trend block can set it.
    config_.PeriodoIntegracion = 0;

    bool sigue = true;
    // Sigue runs before each block, so a cancel is noticed between blocks.
    while ((sigue = Sigue(avance)) && LeeBloqueTendenciaG6x()) {
    }
    while (sigue && (sigue = Sigue(avance)) && in_.ok() && LeeBloqueEventoG6x()) {
    }
    // Runs even after a cancel in the event pass, so the events read so far still join the list in
    // order.
    MezclaEventos();
    // A single byte left over by the two-byte pass is no damage.
    while (sigue && (sigue = Sigue(avance)) && in_.ok() && in_.remaining() >= 2 && LeeBloqueOndaG6x()) {
    }
    // A cancel returns with no Motivo and no Info record; the records read so far stay in the
    // list.
    if (!sigue) {
        resultado.Cancelado = true;
        return resultado;
    }
    // A read that ran past the end is reported with the offset reached and the data size.
    if (!in_.ok()) {
        resultado.Motivo = {.tipo = lumetra::MotivoLectura::Tipo::BloqueCortado, .byte = in_.offset(),
                            .total = datos_.size()};
    }
    AnadeInfo(textos);
    return resultado;
}

}  // namespace

ResultadoG6x LeeDatosG6x(std::span<const std::uint8_t> datos, ListaRegistros& registros, Configuration& config,
                         const TextosInstrumentoG6x& textos, const lumetra::Avance& avance) {
    return LectorG6x(datos, registros, config).Lee(textos, avance);
}

ResultadoG6x LeeFicheroG6x(const std::string& ruta, ListaRegistros& registros, Configuration& config,
                           const TextosInstrumentoG6x& textos, const lumetra::Avance& avance) {
    // Reading the file, then decoding it: each of them is told as bytes of the file's size.
    bool parado = false;
    lumetra::Avance lectura, decodificacion;
    if (avance) {
        // Reading is reported against twice the file's size: 400 of 1,000 bytes read is reported
        // as 400 of 2,000. parado notes a stop so that the result says Cancelado.
        lectura = [&](std::size_t hecho, std::size_t total) { return !(parado = !avance(hecho, 2 * total)); };
        // Decoding carries on from halfway: 300 bytes decoded is reported as 1,300 of 2,000.
        decodificacion = [&](std::size_t hecho, std::size_t total) { return avance(total + hecho, 2 * total); };
    }
    std::vector<std::uint8_t> datos;
    lumetra::MotivoLectura motivo;
    if (!lumetra::LeeFicheroRegular(ruta, datos, motivo, lectura)) {
        // Codigo 0 with the reading's reason; no record or configuration is touched.
        ResultadoG6x r{0, motivo};
        r.Cancelado = parado;
        return r;
    }
    return LeeDatosG6x(datos, registros, config, textos, decodificacion);
}
