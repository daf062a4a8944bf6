/*
 * Converts a byte stream of 6-byte instrument records into the shared record list. The low 5 bits
 * of byte 0 give the record type and the top 3 bits give the channel. Time marks, interruptions
 * and the starts of profiles and transients carry their own full time and are handled at once.
 * Every other type is dropped until a mark or an interruption end has been seen, and is then dated
 * from the per-channel clocks that a mark sets and that measurement records advance. Sample
 * records attach to the last opened profile or transient through canalActual_. Failures are
 * counted in the conversion report.
 */
#include "ConvierteM620.h"

#include <array>
#include <cmath>
#include <memory>
#include <optional>

using lumetra::DecodeDateTime;
using lumetra::EncodeDate;
using lumetra::EncodeDateTime;
using lumetra::EncodeTime;

namespace {

constexpr std::size_t kTamanoRegistro = 6;
constexpr int kCanalesTension = 4;
constexpr double kUnaHora = 1.0 / 24.0;
constexpr double kPorcentajeDesequilibrio = 0.0244140625;  // 100 / 4096
constexpr double kFactorPotencia = 10004.885197850514;     // 20,480,000 / 2047
constexpr double kFactorCoseno = 1.0 / 2047.0;
constexpr std::size_t kMaximoTransitorio = 1281;
// Orders 0 to 50 of a harmonic spectrum.
constexpr std::size_t kOrdenesEspectro = 51;

using Registro = std::span<const std::uint8_t, kTamanoRegistro>;

// 12-bit two's complement: 0xFFF gives -1 and 0x800 gives -2048.
int ConSigno12(int v) { return (v & 0x800) != 0 ? v - 4096 : v; }
// 65535 gives -1 and 32768 gives -32768.
int ConSigno16(int v) { return v > 32767 ? v - 65536 : v; }

// A quotient whose zero divisor (a transformer secondary of 0) gives 0, never an infinity.
double Cociente(double numerador, double divisor) { return divisor == 0 ? 0.0 : numerador / divisor; }

// The three 12-bit fields and the channel in b1 of a measured record.
struct Medidos {
    int canal;
    int maximo;
    int medio;
    int minimo;
};

Medidos LeeMedidos(Registro r) {
    // Layout of b1..b5: the channel is the high nibble of b1. The maximum is b1's low nibble then
    // b2, the mean is b3 then b4's high nibble, and the minimum is b4's low nibble then b5. For
    // example, b1 = 0x3A and b2 = 0xBC give channel 3 and maximum 2748.
    return {r[1] >> 4, ((r[1] & 0x0F) << 8) | r[2], (r[3] << 4) | (r[4] >> 4), ((r[4] & 0x0F) << 8) | r[5]};
}

// The 40-bit time of types 6, 9, 10, 12 and 21; nothing when its fields form no valid time.
std::optional<TDateTime> TiempoCompleto(Registro r, bool conMilisegundos) {
    // The year is in the top 7 bits of b1, where 99 means 1999 and any other value means 2000 plus
    // that value. The month is b1 bit 0 followed by b2's top 3 bits, and the day is b2's low 5
    // bits. b5 holds the low bit of the second and, in its 7 low bits, the hundredths.
    const int anos = r[1] >> 1;
    const int centesimas = r[5] & 0x7F;
    lumetra::DateAndTime t;
    t.date.year = anos == 99 ? 1999 : 2000 + anos;
    t.date.month = ((r[1] & 0x01) << 3) | (r[2] >> 5);
    t.date.day = r[2] & 0x1F;
    t.time.hour = r[3] >> 3;
    t.time.minute = ((r[3] & 0x07) << 3) | (r[4] >> 5);
    t.time.second = ((r[4] & 0x1F) << 1) | (r[5] >> 7);
    // Hundredths of 100 or more become 999 ms.
    t.time.millisecond = !conMilisegundos ? 0 : centesimas < 100 ? centesimas * 10 : 999;
    return EncodeDateTime(t);
}

class ConversorM620 {
public:
    ConversorM620(Configuration& config, ListaRegistros& registros, InformeConversion& informe)
        : cfg_(config), registros_(registros), informe_(informe) {}

    void Decodifica(Registro r);
    bool MarcaVista() const { return marca_; }

private:
    // Records that are decoded only after a time mark; they are dated from the channel clocks.
    static bool NecesitaMarca(int tipo) {
        switch (tipo) {
            case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 11: case 16: case 18: case 23: return true;
            default: return false;
        }
    }
    void DecodificaConMarca(int tipo, int canal, Registro r);

    void Marca(Registro r);
    void InicioInterrupcion(Registro r, int canal);
    void FinInterrupcion(Registro r, int canal);
    void InicioPerfil(Registro r, int canal);
    void MuestrasPerfil(Registro r);
    void InicioTransitorio(Registro r, int canal);
    void MuestrasTransitorio(Registro r);
    void Armonicos(Registro r, int canal);
    void CambioRapido(Registro r, int canal);
    template <class T>
    void Evento(Registro r, int canal);
    void Desequilibrio_(Registro r);
    template <class T>
    void Potencia(Registro r, bool conPinza, double factorFijo);
    void HalfCycle(Registro r);
    void Flicker(Registro r, int canal);
    void Frecuencia_(Registro r);

    std::optional<TDateTime> TiempoEvento(Registro r, int canal) const;
    // The clock is advanced before it is returned. A mark sets the clocks one period early, so the
    // first measurement after a mark is dated at the mark itself.
    TDateTime AvanzaReloj(int canal) { return relojes_[static_cast<std::size_t>(canal)] += cfg_.PeriodoIntegracion; }
    TDateTime Reloj(int canal) const { return relojes_[static_cast<std::size_t>(canal)]; }

    // PT * 125 / ST. A zero secondary gives a factor of 0.
    double Kv() const { return Cociente(cfg_.PT * 125.0, cfg_.ST); }
    // The current channels 4 to 7 index clamp entries 0 to 3.
    double Ki(int canal) const {
        return Cociente(FactorPinzaM620(cfg_.Pinza[static_cast<std::size_t>(canal - kCanalesTension)]) * 125.0 * cfg_.PC,
                        cfg_.SC);
    }
    double K(int canal) const { return canal < kCanalesTension ? Kv() : Ki(canal); }
    double Kp(int fase) const {
        const double pinza = FactorPinzaM620(cfg_.Pinza[static_cast<std::size_t>(fase)]) * 1000.0 / 6.0;
        return Kv() * kFactorPotencia * Cociente(cfg_.PC * 1000.0, cfg_.SC) * pinza / 1024.0;
    }
    // Raw units per count (the unit in which every family keeps its transients, not volts or
    // amperes): PT 1 and ST 1000 make 2.5, so the 14-bit full scale is about 1,810 V.
    double FactorTransitorio(int canal) const {
        if (canal < kCanalesTension) return Cociente(cfg_.PT * 2500.0, cfg_.ST);
        const double pinza = FactorPinzaM620(cfg_.Pinza[static_cast<std::size_t>(canal - kCanalesTension)]);
        return Cociente(cfg_.PC * pinza, cfg_.SC * 0.016384 * 0.06);
    }

    template <class T>
    T& Anade(TDateTime tiempo) {
        return AgregaRegistro<T>(registros_, tiempo);
    }
    template <class T>
    T* Ultimo(char clase) const {
        // Only the list's last record is examined. Anything else returns null, including a cast
        // that fails.
        if (registros_.empty() || registros_.back()->Clase != clase) return nullptr;
        return dynamic_cast<T*>(registros_.back().get());
    }
    // The last record when it is of this kind and its channel is still empty, else a new one.
    template <class T>
    T& ReusaONuevo(char clase, int canal, TDateTime tiempo) {
        // This merges the channels of one interval into one record, and the record takes the newer
        // clock time. A channel that is already present starts a new record.
        if (T* ultimo = Ultimo<T>(clase); ultimo != nullptr && !ultimo->Presente[static_cast<std::size_t>(canal)]) {
            ultimo->Tiempo = tiempo;
            return *ultimo;
        }
        return Anade<T>(tiempo);
    }

    Configuration& cfg_;
    ListaRegistros& registros_;
    InformeConversion& informe_;

    std::array<TDateTime, kNumCanales> relojes_{};
    bool relojesPuestos_ = false;  // a time mark has set the channel clocks
    // One per channel; 0 means no interruption is open, as FinInterrupcion checks with DayOf.
    std::array<TDateTime, kNumCanales> iniciosInterrupcion_{};
    bool marca_ = false;
    // The channel of the last decoded record. Profile and transient samples carry no channel and
    // use this one.
    int canalActual_ = 0;
    // Cleared when the opening record of a profile or transient is skipped, so that its samples
    // are dropped instead of landing in the one before.
    bool perfilAbierto_ = false;
    bool transitorioAbierto_ = false;
    // The cubes of the last 12 Pst values, shared by all channels. It starts at zeros, so the
    // first Plt values average zeros in.
    std::array<double, 12> anilloPst_{};
    std::size_t posicionPst_ = 0;
};

void ConversorM620::Decodifica(Registro r) {
    const int tipo = r[0] & 0x1F;
    const int canal = r[0] >> 5;
    switch (tipo) {
        case 6: Marca(r); return;
        case 9: InicioInterrupcion(r, canal); return;
        case 10: FinInterrupcion(r, canal); return;
        case 12: InicioPerfil(r, canal); return;
        case 13: MuestrasPerfil(r); return;
        case 20: MuestrasTransitorio(r); return;
        case 21: InicioTransitorio(r, canal); return;
        default: break;
    }
    // Types outside every case, and mark-dependent types seen before any mark or interruption end,
    // are ignored without being counted.
    if (!NecesitaMarca(tipo) || !marca_) return;
    // An interruption end opens the way without setting the clocks: such a record has no date.
    if (!relojesPuestos_) {
        ++informe_.FechasInvalidas;
        return;
    }
    DecodificaConMarca(tipo, canal, r);
}

void ConversorM620::DecodificaConMarca(int tipo, int canal, Registro r) {
    switch (tipo) {
        case 1: Armonicos(r, canal); break;
        case 2: CambioRapido(r, canal); break;
        case 3: Desequilibrio_(r); break;
        case 4: Evento<Dip>(r, canal); break;
        case 16: Evento<Pico>(r, canal); break;
        case 5: Potencia<PActiva>(r, true, 0); break;
        case 7: Potencia<PReactiva>(r, true, 0); break;
        case 8: Potencia<CosenoPhi>(r, false, kFactorCoseno); break;
        case 11: Flicker(r, canal); break;
        case 18: HalfCycle(r); break;
        case 23: Frecuencia_(r); break;
        default: break;
    }
}

void ConversorM620::Marca(Registro r) {
    const auto tiempo = TiempoCompleto(r, false);
    if (!tiempo) {
        ++informe_.FechasInvalidas;
        return;
    }
    const TDateTime anterior = relojes_[0];
    // Clocks are set one integration period before the mark, so that AvanzaReloj lands the next
    // measurement on it.
    relojes_.fill(*tiempo - cfg_.PeriodoIntegracion);
    const TDateTime hueco = relojes_[0] - anterior;
    // For example, with a 10-minute period, an old clock of 10:00 and a new mark at 10:30, the
    // clocks become 10:20. The 20-minute gap then yields a SinMedidas record at 10:00 lasting 20
    // minutes. No gap record is added right after an interruption record ('I').
    if (relojesPuestos_ && marca_ && hueco > cfg_.PeriodoIntegracion && !registros_.empty() &&
        registros_.back()->Clase != 'I') {
        auto& sin = Anade<SinMedidas>(anterior);
        sin.Duracion = hueco;
        sin.Canal = 'c';
    }
    relojesPuestos_ = true;
    marca_ = true;
}

void ConversorM620::InicioInterrupcion(Registro r, int canal) {
    const auto tiempo = TiempoCompleto(r, true);
    if (!tiempo) {
        ++informe_.FechasInvalidas;
        return;
    }
    iniciosInterrupcion_[static_cast<std::size_t>(canal)] = *tiempo;
}

void ConversorM620::FinInterrupcion(Registro r, int canal) {
    TDateTime& inicio = iniciosInterrupcion_[static_cast<std::size_t>(canal)];
    // An end without a stored start is ignored.
    if (lumetra::DayOf(inicio) == 0) return;
    const auto tiempo = TiempoCompleto(r, true);
    if (!tiempo) {
        ++informe_.FechasInvalidas;
        return;
    }
    // The interruption is dated at its start and lasts until the end's time.
    auto& corte = Anade<Interrupcion>(inicio);
    corte.Canal = static_cast<char>(canal);
    corte.Duracion = *tiempo - inicio;
    inicio = 0;
    // This lets mark-dependent records through, but without a mark the clocks are not set and
    // those records are counted as invalid dates.
    marca_ = true;
}

void ConversorM620::InicioPerfil(Registro r, int canal) {
    const auto tiempo = TiempoCompleto(r, true);
    perfilAbierto_ = tiempo.has_value();
    if (!tiempo) {
        ++informe_.FechasInvalidas;
        return;
    }
    canalActual_ = canal;
    PerfilRMS* perfil = Ultimo<PerfilRMS>('R');
    // Starts that share a time reuse the last profile record, so the channels of one profile land
    // together in it.
    if (perfil == nullptr || perfil->Tiempo != *tiempo) perfil = &Anade<PerfilRMS>(*tiempo);
    perfil->HayMedia = true;
}

void ConversorM620::MuestrasPerfil(Registro r) {
    PerfilRMS* perfil = Ultimo<PerfilRMS>('R');
    if (perfil == nullptr || !perfilAbierto_) return;
    const auto c = static_cast<std::size_t>(canalActual_);
    auto& serie = perfil->SerieMedia[c];
    // The first sample of a channel is absolute: b1 + 0.5. Every later byte is a signed step of
    // 1/8. For example, on an empty series the bytes 200, 0x08 and 0xF8 give 200.5, 201.5 and
    // 200.5.
    perfil->Canal[c] = true;  // without it the profile is neither shown nor saved
    std::size_t primero = 1;
    if (serie.empty()) {
        serie.push_back(static_cast<float>(r[1] + 0.5));
        primero = 2;
    }
    for (std::size_t i = primero; i < kTamanoRegistro; ++i)
        serie.push_back(static_cast<float>(serie.back() + static_cast<std::int8_t>(r[i]) * 0.125));
}

void ConversorM620::InicioTransitorio(Registro r, int canal) {
    const auto tiempo = TiempoCompleto(r, true);
    transitorioAbierto_ = tiempo.has_value();
    if (!tiempo) {
        ++informe_.FechasInvalidas;
        return;
    }
    canalActual_ = canal;
    // Unlike profiles, every transient start opens a new record.
    auto& transitorio = Anade<Transitorio>(*tiempo);
    transitorio.Presente[static_cast<std::size_t>(canal)] = true;
    transitorio.Muestras[static_cast<std::size_t>(canal)].reserve(256);
}

void ConversorM620::MuestrasTransitorio(Registro r) {
    Transitorio* transitorio = Ultimo<Transitorio>('T');
    if (transitorio == nullptr || !transitorioAbierto_) return;
    // Three 14-bit samples sit in bits 15..2 of 16-bit words, so ConSigno16 gives the sign. s1 is
    // made from b0's top 2 bits, then b1, then b2's high nibble. s2 is b2's low nibble, b3 and
    // b4's top 2 bits. s3 is b4's low 6 bits and b5.
    const int s1 = ((r[0] & 0xC0) << 8) + (r[1] << 6) + ((r[2] & 0xF0) >> 2);
    const int s2 = ((r[2] & 0x0F) << 12) + (r[3] << 4) + ((r[4] & 0xC0) >> 4);
    const int s3 = ((r[4] & 0x3F) << 10) + (r[5] << 2);
    const double factor = FactorTransitorio(canalActual_);
    auto& muestras = transitorio->Muestras[static_cast<std::size_t>(canalActual_)];
    for (int s : {s1, s2, s3}) muestras.push_back(static_cast<float>(ConSigno16(s) * factor));
    if (muestras.size() == kMaximoTransitorio) muestras.pop_back();
}

void ConversorM620::Armonicos(Registro r, int canal) {
    canalActual_ = canal;
    // The first block of channel 0 (b1 = 0) also adds a distortion record at channel 0's clock.
    if (canal == 0 && r[1] == 0) Anade<Distorsion>(Reloj(0));
    Espectro* espectro = Ultimo<Espectro>('A');
    // A spectrum record is reused only while it is the list's last record.
    if (espectro == nullptr) espectro = &Anade<Espectro>(Reloj(canal));
    const auto c = static_cast<std::size_t>(canal);
    espectro->Presente[c] = true;
    auto& valores = espectro->Valores[c];
    if (valores.size() < kOrdenesEspectro) valores.resize(kOrdenesEspectro, 0.0f);
    const int a = r[1];
    // b1 selects four orders, each 2 apart. a = 0 gives 3, 5, 7 and 9; a = 1 gives 2, 4, 6 and 8;
    // a = 2 gives 11 to 17. Orders of 51 or more are dropped.
    const int primero = (a / 2) * 8 + 3 - (a & 1);
    for (int k = 0; k < 4; ++k) {
        const auto orden = static_cast<std::size_t>(primero + 2 * k);
        if (orden >= kOrdenesEspectro) break;
        const int byte = r[static_cast<std::size_t>(2 + k)];
        // For example, byte 50 gives 4.8828125, while byte 120 is above 100 and gives (120 - 80) *
        // 0.48828125 = 19.53125.
        valores[orden] = static_cast<float>(byte > 100 ? (byte - 80) * 0.48828125 : byte * 0.09765625);
    }
}

std::optional<TDateTime> ConversorM620::TiempoEvento(Registro r, int canal) const {
    // The record supplies the minute and second, and the channel clock supplies the date, hour and
    // milliseconds. For example, a clock at 10:58 and a record minute of 2 give 11:02.
    const int segundo = r[1] >> 2;
    const int minuto = ((r[1] & 0x03) << 4) | (r[2] >> 4);
    const auto reloj = DecodeDateTime(Reloj(canal));
    if (!reloj) return std::nullopt;
    const auto dia = EncodeDate(reloj->date.year, reloj->date.month, reloj->date.day);
    const auto hora = EncodeTime(reloj->time.hour, minuto, segundo, reloj->time.millisecond);
    if (!dia || !hora) return std::nullopt;
    // A minute below the clock's belongs to the next hour.
    return *dia + *hora + (minuto < reloj->time.minute ? kUnaHora : 0.0);
}

void ConversorM620::CambioRapido(Registro r, int canal) {
    const auto tiempo = TiempoEvento(r, canal);
    if (!tiempo) {
        ++informe_.FechasInvalidas;
        return;
    }
    canalActual_ = canal;
    auto& vrt = Anade<VRT>(*tiempo);
    vrt.Canal = static_cast<char>(canal);
    // The 12-bit value is b2's low nibble then b3, scaled by the voltage or current factor of the
    // channel.
    vrt.Valor = static_cast<float>((((r[2] & 0x0F) << 8) | r[3]) * K(canal));
}

template <class T>
void ConversorM620::Evento(Registro r, int canal) {
    const auto tiempo = TiempoEvento(r, canal);
    if (!tiempo) {
        ++informe_.FechasInvalidas;
        return;
    }
    canalActual_ = canal;
    auto& evento = Anade<T>(*tiempo);
    evento.Canal = static_cast<char>(canal);
    evento.Valor = static_cast<float>((((r[2] & 0x0F) << 8) | r[3]) * K(canal));
    evento.Duracion = (r[4] * 256 + r[5]) * 5 / lumetra::kMillisecondsPerDay;
}

void ConversorM620::Desequilibrio_(Registro r) {
    const Medidos m = LeeMedidos(r);
    if (m.canal >= kNumCanales) {
        ++informe_.CanalesInvalidos;
        return;
    }
    canalActual_ = m.canal;
    // Every unbalance record goes in slot 0 at channel 0's clock, which it does not advance. A
    // count of 2048 gives 50%.
    auto& d = ReusaONuevo<Desequilibrio>('U', 0, Reloj(0));
    d.Maximo = static_cast<float>(m.maximo * kPorcentajeDesequilibrio);
    d.Medio = static_cast<float>(m.medio * kPorcentajeDesequilibrio);
    d.Minimo = static_cast<float>(m.minimo * kPorcentajeDesequilibrio);
    d.Presente[0] = true;
}

// Active and reactive power (scaled by the clamp of the phase) and the power factor.
template <class T>
void ConversorM620::Potencia(Registro r, bool conPinza, double factorFijo) {
    const Medidos m = LeeMedidos(r);
    // The clamp table holds the four current channels: a power record names phases 0 to 3.
    const int limite = conPinza ? kCanalesTension : kNumCanales;
    if (m.canal >= limite) {
        ++informe_.CanalesInvalidos;
        return;
    }
    canalActual_ = m.canal;
    // The power factor uses a fixed 1/2047 per count, so a count of 2047 gives 1.0.
    const double factor = conPinza ? Kp(m.canal) : factorFijo;
    // Each power record advances the clock of its own channel.
    auto& p = ReusaONuevo<T>(T::kClase, m.canal, AvanzaReloj(m.canal));
    const auto c = static_cast<std::size_t>(m.canal);
    p.Maximo[c] = static_cast<float>(ConSigno12(m.maximo) * factor);
    p.Medio[c] = static_cast<float>(ConSigno12(m.medio) * factor);
    p.Minimo[c] = static_cast<float>(ConSigno12(m.minimo) * factor);
    p.Presente[c] = true;
}

void ConversorM620::HalfCycle(Registro r) {
    const Medidos m = LeeMedidos(r);
    if (m.canal >= kNumCanales) {
        ++informe_.CanalesInvalidos;
        return;
    }
    canalActual_ = m.canal;
    // Channels 0 to 3 use the voltage factor and channels 4 to 7 use the clamp's current factor.
    const double factor = K(m.canal);
    auto& h = ReusaONuevo<MedidaHalfCycle>(MedidaHalfCycle::kClase, m.canal, AvanzaReloj(m.canal));
    const auto c = static_cast<std::size_t>(m.canal);
    h.Maximo[c] = static_cast<float>(m.maximo * factor);
    h.Medio[c] = static_cast<float>(m.medio * factor);
    h.Minimo[c] = static_cast<float>(m.minimo * factor);
    h.Presente[c] = true;
}

void ConversorM620::Flicker(Registro r, int canal) {
    canalActual_ = canal;
    const auto c = static_cast<std::size_t>(canal);
    // Pst is b1 plus b2/256.
    const double valor = r[1] + r[2] / 256.0;
    auto& pst = ReusaONuevo<Pst>('K', canal, Reloj(canal));
    pst.Valor[c] = static_cast<float>(valor);
    pst.Presente[c] = true;
    anilloPst_[posicionPst_] = valor * valor * valor;
    posicionPst_ = (posicionPst_ + 1) % anilloPst_.size();
    double suma = 0;
    for (double cubo : anilloPst_) suma += cubo;
    // Every Pst record also adds a Plt record: the cube root of the mean of the 12 cubes held in
    // the ring.
    auto& plt = Anade<Plt>(Reloj(canal));
    plt.Valor[c] = static_cast<float>(std::cbrt(suma / static_cast<double>(anilloPst_.size())));
    plt.Presente[c] = true;
}

void ConversorM620::Frecuencia_(Registro r) {
    const Medidos m = LeeMedidos(r);
    double nominal = 0;
    double divisor = 1;
    // A channel nibble of 0 means 50 Hz at 1080 counts per Hz, so a count of 108 gives 50.1. A
    // nibble of 1 means 60 Hz. Any other nibble leaves nominal 0 and divisor 1.
    if (r[1] < 16) {
        nominal = 50;
        divisor = 1080;
    } else if ((r[1] >> 4) == 1) {
        nominal = 60;
        divisor = 900.3516;
    }
    auto& f = ReusaONuevo<Frecuencia>(Frecuencia::kClase, 0, Reloj(0));
    const double maximo = nominal + ConSigno12(m.maximo) / divisor;
    const double minimo = nominal + ConSigno12(m.minimo) / divisor;
    double medio = nominal + ConSigno12(m.medio) / divisor;
    // A mean above the maximum is replaced by the midpoint of the maximum and the minimum.
    if (maximo < medio) medio = (maximo + minimo) / 2;
    f.Maximo = static_cast<float>(maximo);
    f.Medio = static_cast<float>(medio);
    f.Minimo = static_cast<float>(minimo);
    f.Presente[0] = true;
    // The nominal is written back to the configuration, as 0 for unknown nibbles.
    cfg_.FNom = static_cast<float>(nominal);
}

}  // namespace

double FactorPinzaM620(std::int32_t codigo) {
    static constexpr std::array<double, 20> kFactores = {60,  30,  20,   12,   10,   6,    3,     2,    1.2,  1,
                                                         0.6, 0.3, 0.2,  0.12, 0.1,  0.06, 0.03, 0.02, 0.012, 0.01};
    // Only even codes from 10 to 48 map: 10 gives 60, 12 gives 30, and 48 gives 0.01. Any other
    // code gives 0.
    if (codigo < 10 || codigo > 48 || codigo % 2 != 0) return 0;
    return kFactores[static_cast<std::size_t>((codigo - 10) / 2)];
}

ResultadoM620 ConvierteDatosM620(Configuration& config, ListaRegistros& registros,
                                 std::span<const std::uint8_t> datos, const IdentidadInstrumento& identidad) {
    ResultadoM620 resultado;
    const std::size_t antes = registros.size();
    ConversorM620 conversor(config, registros, resultado.Informe);
    // Trailing bytes short of a whole record are skipped.
    for (std::size_t at = 0; at + kTamanoRegistro <= datos.size(); at += kTamanoRegistro)
        conversor.Decodifica(Registro(datos.subspan(at, kTamanoRegistro)));
    AnadeInfoInstrumento(registros, identidad, false);
    resultado.MarcaVista = conversor.MarcaVista();
    // Counts only the records added by this call, since the list may already hold some.
    resultado.Informe.Registros = registros.size() - antes;
    return resultado;
}
