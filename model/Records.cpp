/*
 * Writes record objects to a binary stream and reads them back, and maps each one-character kind
 * code to its record class and unit text. A table built on first use indexes kClases by the kind
 * byte, so CreaRegistro and UnidadesDeClase are direct lookups that give null or "" for a code no
 * row has. Every EscribeFichero writes the kind byte and time stamp through BaseEvent and then its
 * own payload. Every LeeFichero starts after the kind byte and must consume fields in exactly the
 * order they were written. Per-channel payloads share helpers that write a count of eight, then a
 * presence byte per channel and data only for present channels.
 */
#include "Records.h"

#include <algorithm>
#include <limits>

#include "ByteReader.h"
#include "ByteWriter.h"
#include "ValueText.h"

using lumetra::ByteReader;
using lumetra::ByteWriter;

namespace {

// One row of the class table: the kind code, the unit text UnidadesDeClase returns for it, and a
// factory that builds a default record of that class.
struct ClaseRegistro {
    char clase;
    const char* unidades;
    std::unique_ptr<BaseEvent> (*crea)();
};

// A plain function pointer rather than a lambda with captures, so that kClases can stay a
// constexpr array.
template <class T>
std::unique_ptr<BaseEvent> Crea() {
    return std::make_unique<T>();
}

// Every record class by its kind code, with the unit text of its quantity.
constexpr ClaseRegistro kClases[] = {
    {'M', "", Crea<Medida>},
    {'G', "", Crea<MedidaHalfCycle>},
    {'Q', "", Crea<MedidaPeak>},
    {'J', "", Crea<MedidaCrestFactor>},
    {'d', "", Crea<MedidaFund>},
    {'m', "", Crea<MedidaDC>},
    {'C', "VA", Crea<SPower>},
    {'e', "VA", Crea<DPotencia>},
    {'W', "W", Crea<PActiva>},
    {'V', "VAR", Crea<PReactiva>},
    {'w', "Wh", Crea<EActiva>},
    {'8', "VAh", Crea<EAparente>},
    {'v', "VARh", Crea<EReactiva>},
    {'1', "", Crea<FactorPotencia>},
    {'2', "", Crea<DFactorPotencia>},
    {'3', "", Crea<CosenoPhi>},
    {'H', "%", Crea<Distorsion>},
    {'h', "%", Crea<DistorsionW>},
    {'N', "%", Crea<Mains1>},
    {'n', "%", Crea<Mains2>},
    {'O', " V", Crea<Mains1V>},
    {'o', " V", Crea<Mains2V>},
    {'4', "", Crea<KFactorA>},
    {'6', "", Crea<KFactorW>},
    {'7', "", Crea<Waveform>},
    {'R', "", Crea<PerfilRMS>},
    {'A', "", Crea<Espectro>},
    {'a', "", Crea<EspectroW>},
    {'i', "", Crea<InterEspectro>},
    {'b', "", Crea<EspectroF>},
    {'c', "", Crea<EspectroFW>},
    {'K', "", Crea<Pst>},
    {'L', "", Crea<Plt>},
    {'k', "", Crea<Pst1min>},
    {'5', "", Crea<PF5>},
    {'U', "%", Crea<Desequilibrio>},
    {'F', " Hz", Crea<Frecuencia>},
    {'u', "%", Crea<DesequilibrioVzero>},
    {'x', "%", Crea<DesequilibrioAneg>},
    {'t', "%", Crea<DesequilibrioAzero>},
    {'Y', "  V", Crea<SequencePosVolt>},
    {'Z', "  V", Crea<SequenceNegVolt>},
    {'X', " V", Crea<SequenceZeroVolt>},
    {'y', " A", Crea<SequencePosAmp>},
    {'z', " A", Crea<SequenceNegAmp>},
    {'9', " A", Crea<SequenceZeroAmp>},
    {'I', "", Crea<Interrupcion>},
    {'j', "", Crea<SinMedidas>},
    {'D', " V", Crea<Dip>},
    {'P', " V", Crea<Pico>},
    {'S', " V", Crea<VRT>},
    {'T', "", Crea<Transitorio>},
    {'l', "", Crea<Info>},
    {'B', "", Crea<MapaDeBits>},
};

// Lookup by kind byte, built once.
struct TablaClases {
    // Indexed by the kind byte cast to unsigned char, so a code above 127 cannot give a negative
    // index; bytes with no row stay null. A code listed twice in kClases would keep its later row
    // here but appear twice in codigos.
    const ClaseRegistro* porCodigo[256] = {};
    // The kind codes in kClases order; ClasesDeRegistro hands this string out by reference.
    std::string codigos;
    TablaClases() {
        for (const auto& c : kClases) {
            porCodigo[static_cast<unsigned char>(c.clase)] = &c;
            codigos += c.clase;
        }
    }
};

const TablaClases& Tabla() {
    // A function-local static, so the table is built on the first call, and that initialisation is
    // thread-safe under the language rules.
    static const TablaClases tabla;
    return tabla;
}

// Channels 0-3 are voltages and 4-7 currents: canal 2 gives "V" and canal 5 gives "A". Any value
// up to 3, negatives included, gives "V".
const char* UnidadesVA(int canal) { return canal <= 3 ? "V" : "A"; }

// A channel count from the file: at most the eight channels a record holds.
int LeeNumeroCanales(ByteReader& in) { return in.count(kNumCanales); }

// A channel number byte from the file: 0-7.
char LeeCanal(ByteReader& in) {
    const std::uint8_t canal = in.u8();
    // A byte of 8 or more fails the reader, and 0 is returned so the record's Canal stays a usable
    // array index.
    if (canal >= kNumCanales) {
        in.fail(lumetra::MotivoLectura::Tipo::CanalFueraDeRango, canal);
        return 0;
    }
    return static_cast<char>(canal);
}

void EscribeSerie(ByteWriter& out, const std::vector<float>& serie) {
    // The element count goes before the samples; LeeSerie reads it back before the values.
    out.i32(static_cast<std::int32_t>(serie.size()));
    for (float v : serie) out.f32(v);
}

void LeeSerie(ByteReader& in, std::vector<float>& serie) {
    const std::size_t n = in.length(sizeof(float));
    // Clearing before the resize value-initialises all n elements, so no earlier samples remain
    // before they are overwritten.
    serie.clear();
    serie.resize(n);
    for (auto& v : serie) v = in.f32();
}

// A channel flag with its series: the layout of spectra and transients.
void EscribeCanalesSerie(ByteWriter& out, const FlagsCanal& presente, const SeriesCanal& series) {
    // Always eight, whatever the data; the readers also accept a smaller count from the file.
    out.i32(kNumCanales);
    for (int c = 0; c < kNumCanales; ++c) {
        out.u8(presente[c]);
        if (presente[c]) EscribeSerie(out, series[c]);
    }
}

void LeeCanalesSerie(ByteReader& in, FlagsCanal& presente, SeriesCanal& series) {
    const int n = LeeNumeroCanales(in);
    // Channels past the count read from the file keep their earlier flags and series, which are
    // false and empty on a new record.
    for (int c = 0; c < n && in.ok(); ++c) {
        presente[c] = in.u8() != 0;
        if (presente[c]) LeeSerie(in, series[c]);
    }
}

// A channel flag with minimum, maximum and mean: the layout of the measured values.
void EscribeCanalesValor(ByteWriter& out, const FlagsCanal& presente, const Medida& m) {
    out.i32(kNumCanales);
    for (int c = 0; c < kNumCanales; ++c) {
        out.u8(presente[c]);
        if (presente[c]) {
            out.f32(m.Minimo[c]);
            out.f32(m.Maximo[c]);
            out.f32(m.Medio[c]);
        }
    }
}

void LeeCanalesValor(ByteReader& in, FlagsCanal& presente, Medida& m) {
    const int n = LeeNumeroCanales(in);
    for (int c = 0; c < n && in.ok(); ++c) {
        presente[c] = in.u8() != 0;
        if (presente[c]) {
            m.Minimo[c] = in.f32();
            m.Maximo[c] = in.f32();
            m.Medio[c] = in.f32();
        }
    }
}

bool CanalValido(int canal) { return canal >= 0 && canal < kNumCanales; }

}  // namespace

const char* UnidadesDeClase(char clase) {
    const ClaseRegistro* c = Tabla().porCodigo[static_cast<unsigned char>(clase)];
    return c ? c->unidades : "";
}

std::unique_ptr<BaseEvent> CreaRegistro(char clase) {
    const ClaseRegistro* c = Tabla().porCodigo[static_cast<unsigned char>(clase)];
    return c ? c->crea() : nullptr;
}

const std::string& ClasesDeRegistro() { return Tabla().codigos; }

// --- BaseEvent

void BaseEvent::EscribeFichero(ByteWriter& out) const {
    // The kind byte comes first so that whoever reads the stream can pick the class with
    // CreaRegistro before calling LeeFichero.
    out.u8(static_cast<std::uint8_t>(Clase));
    out.f64(Tiempo);
}

void BaseEvent::LeeFichero(ByteReader& in) { Tiempo = in.f64(); }

// Copies only the time stamp; otro must not be null.
void BaseEvent::CopiaTiempo(const BaseEvent* otro) { Tiempo = otro->Tiempo; }

std::string BaseEvent::Unidades() const { return ""; }

std::string BaseEvent::UnidadesCanal(int) const { return ""; }

// --- Medida

void Medida::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    EscribeCanalesValor(out, Presente, *this);
}

void Medida::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    LeeCanalesValor(in, Presente, *this);
}

std::string Medida::Unidades() const { return UnidadesDeClase('M'); }

std::string Medida::UnidadesCanal(int canal) const { return UnidadesVA(canal); }

void Medida::Copia(const Medida* otro) {
    Tiempo = otro->Tiempo;
    for (int c = 0; c < kNumCanales; ++c) {
        Presente[c] = otro->Presente[c];
        // Values of a channel absent in otro are not copied, so this record keeps its own old
        // values there.
        if (Presente[c]) {
            Minimo[c] = otro->Minimo[c];
            Maximo[c] = otro->Maximo[c];
            Medio[c] = otro->Medio[c];
        }
    }
    // Reset to 'M' even when called on a derived record, so a PActiva that copies another record
    // ends up with kind 'M'.
    Clase = 'M';
}

std::string Medida::TextoMedio(int canal) const {
    // Gives an empty string for a channel outside 0-7 instead of reading past the array.
    return CanalValido(canal) ? lumetra::TextoConPrefijo(Medio[canal]) : std::string();
}

std::string Medida::TextoMinimo(int canal) const {
    return CanalValido(canal) ? lumetra::TextoConPrefijo(Minimo[canal]) : std::string();
}

std::string Medida::TextoMaximo(int canal) const {
    return CanalValido(canal) ? lumetra::TextoConPrefijo(Maximo[canal]) : std::string();
}

// --- Waveform

void Waveform::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    // Written with the PresenteOnda flags; Medida's own Presente flags are not stored for a
    // Waveform.
    EscribeCanalesValor(out, PresenteOnda, *this);
}

void Waveform::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    LeeCanalesValor(in, PresenteOnda, *this);
}

// --- PerfilRMS

void PerfilRMS::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    // Layout: interval, the three series flags, a count of eight, then per channel a flag and,
    // when set, the max, mean and min series in that order. LeeFichero reads them back in the same
    // order.
    out.f64(Intervalo);
    out.u8(HayMax);
    out.u8(HayMedia);
    out.u8(HayMin);
    out.i32(kNumCanales);
    for (int c = 0; c < kNumCanales; ++c) {
        out.u8(Canal[c]);
        if (!Canal[c]) continue;
        if (HayMax) EscribeSerie(out, SerieMax[c]);
        if (HayMedia) EscribeSerie(out, SerieMedia[c]);
        if (HayMin) EscribeSerie(out, SerieMin[c]);
    }
}

void PerfilRMS::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    Intervalo = in.f64();
    HayMax = in.u8() != 0;
    HayMedia = in.u8() != 0;
    HayMin = in.u8() != 0;
    (void)in.i32();  // the channel count: a profile always holds eight channels, whatever it says
    for (int c = 0; c < kNumCanales && in.ok(); ++c) {
        Canal[c] = in.u8() != 0;
        if (!Canal[c]) continue;
        if (HayMax) LeeSerie(in, SerieMax[c]);
        if (HayMedia) LeeSerie(in, SerieMedia[c]);
        if (HayMin) LeeSerie(in, SerieMin[c]);
    }
}

float PerfilRMS::MaximoIntervalo(int canal, int primero, int ultimo) const {
    if (!CanalValido(canal) || !Canal[canal] || !HayMax) return 0;
    const auto& serie = SerieMax[canal];
    // Starting from 0 means a range holding only negative samples yields 0, the same result as an
    // empty range.
    float m = 0;
    // Computed in 64 bits so that an empty series gives fin -1 and the loop never runs. Example:
    // size 10, primero -3 and ultimo 20 scan indexes 0 to 9.
    const std::int64_t fin = std::min<std::int64_t>(static_cast<std::int64_t>(serie.size()) - 1, ultimo);
    for (std::int64_t i = std::max(primero, 0); i <= fin; ++i) m = std::max(m, serie[static_cast<std::size_t>(i)]);
    return m;
}

float PerfilRMS::MinimoIntervalo(int canal, int primero, int ultimo) const {
    constexpr float kInfinito = std::numeric_limits<float>::infinity();
    if (!CanalValido(canal) || !Canal[canal] || !HayMin) return kInfinito;
    const auto& serie = SerieMin[canal];
    // Stays +infinity when the range holds no samples.
    float m = kInfinito;
    const std::int64_t fin = std::min<std::int64_t>(static_cast<std::int64_t>(serie.size()) - 1, ultimo);
    for (std::int64_t i = std::max(primero, 0); i <= fin; ++i) m = std::min(m, serie[static_cast<std::size_t>(i)]);
    return m;
}

// --- Espectro, Transitorio, Pst

void Espectro::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    EscribeCanalesSerie(out, Presente, Valores);
}

void Espectro::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    LeeCanalesSerie(in, Presente, Valores);
}

std::string Espectro::Unidades() const { return UnidadesDeClase('A'); }

void Transitorio::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    // The sample interval is written before the channel series, and read back in the same order.
    out.f64(Intervalo);
    EscribeCanalesSerie(out, Presente, Muestras);
}

void Transitorio::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    Intervalo = in.f64();
    LeeCanalesSerie(in, Presente, Muestras);
}

std::string Transitorio::Unidades() const { return UnidadesDeClase('T'); }

void Pst::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    // Each present channel holds one float, not the min/max/mean triple of Medida.
    out.i32(kNumCanales);
    for (int c = 0; c < kNumCanales; ++c) {
        out.u8(Presente[c]);
        if (Presente[c]) out.f32(Valor[c]);
    }
}

void Pst::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    const int n = LeeNumeroCanales(in);
    for (int c = 0; c < n && in.ok(); ++c) {
        Presente[c] = in.u8() != 0;
        if (Presente[c]) Valor[c] = in.f32();
    }
}

std::string Pst::Unidades() const { return UnidadesDeClase('K'); }

// --- Desequilibrio

void Desequilibrio::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    // A count of 1: only channel 0 is ever written.
    out.i32(1);
    out.u8(Presente[0]);
    if (Presente[0]) {
        out.f32(Minimo);
        out.f32(Maximo);
        out.f32(Medio);
    }
}

void Desequilibrio::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    // Channel 0 is read whatever the count says; further channels, however many, are consumed and
    // dropped. Each takes at least a byte, so a count beyond what is left of the data is damage.
    const auto n = static_cast<std::int32_t>(in.length());
    Presente[0] = in.u8() != 0;
    if (Presente[0]) {
        Minimo = in.f32();
        Maximo = in.f32();
        Medio = in.f32();
    }
    for (int c = 1; c < n && in.ok(); ++c) {
        // 12 bytes are the three floats (minimum, maximum, mean) of a present channel.
        if (in.u8() != 0) in.skip(12);
    }
}

std::string Desequilibrio::Unidades() const { return UnidadesDeClase('U'); }

void Desequilibrio::Copia(const Desequilibrio* otro) {
    Tiempo = otro->Tiempo;
    Presente[0] = otro->Presente[0];
    if (Presente[0]) {
        Minimo = otro->Minimo;
        Maximo = otro->Maximo;
        Medio = otro->Medio;
    }
    // As in Medida::Copia, a derived record such as Frecuencia takes kind 'U' after a copy.
    Clase = 'U';
}

// --- Events

void Interrupcion::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    out.f64(Duracion);
    // Stored as one byte; LeeCanal refuses values of 8 or more when it is read back.
    out.u8(static_cast<std::uint8_t>(Canal));
}

void Interrupcion::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    Duracion = in.f64();
    Canal = LeeCanal(in);
}

std::string Interrupcion::Unidades() const { return UnidadesDeClase('I'); }

void SinMedidas::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    // Derives from Interrupcion but stores only the duration: no channel byte is written or read.
    out.f64(Duracion);
}

void SinMedidas::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    Duracion = in.f64();
}

void Dip::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    out.f64(Duracion);
    // Order: duration, value, channel byte.
    out.f32(Valor);
    out.u8(static_cast<std::uint8_t>(Canal));
}

void Dip::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    Duracion = in.f64();
    Valor = in.f32();
    Canal = LeeCanal(in);
}

std::string Dip::Unidades() const { return UnidadesDeClase('D'); }

std::string Dip::UnidadesCanal(int canal) const { return UnidadesVA(canal); }

void VRT::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    out.f32(Valor);
    out.u8(static_cast<std::uint8_t>(Canal));
}

void VRT::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    Valor = in.f32();
    Canal = LeeCanal(in);
}

std::string VRT::Unidades() const { return UnidadesDeClase('S'); }

void VRT::Copia(const VRT* otro) {
    // Copies the time and value only; Canal keeps its own value.
    Tiempo = otro->Tiempo;
    Valor = otro->Valor;
    Clase = 'S';
}

// --- Info, MapaDeBits

void Info::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    out.i32(Version);
    out.bytes(Modelo.data(), Modelo.size());
    // Exactly 10 bytes of the 11-character array are written.
    out.bytes(Firmware.data(), 10);
    out.bytes(NumeroSerie.data(), NumeroSerie.size());
}

void Info::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    Version = in.i32();
    in.copyTo(Modelo.data(), Modelo.size());
    // The eleventh character is not read and keeps the space that the constructor filled it with.
    in.copyTo(Firmware.data(), 10);
    in.copyTo(NumeroSerie.data(), NumeroSerie.size());
}

void MapaDeBits::EscribeFichero(ByteWriter& out) const {
    BaseEvent::EscribeFichero(out);
    // A 32-bit length goes before the bytes; LeeFichero reads that length back and then takes that
    // many bytes.
    out.i32(Tamano());
    out.bytes(Datos.data(), Datos.size());
}

void MapaDeBits::LeeFichero(ByteReader& in) {
    BaseEvent::LeeFichero(in);
    const auto bytes = in.bytes(in.length());
    Datos.assign(bytes.begin(), bytes.end());
}
