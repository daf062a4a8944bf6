#pragma once
// The records of a recording: every value and every event is one object of a class derived
// from BaseEvent, with a one-character kind code. Channels are arrays of eight: 0-3 the
// voltages L1, L2, L3, N and 4-7 the currents L1, L2, L3, N.
//
// Texts are byte strings as they stand in the data files (Windows-1252).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RecordPool.h"
#include "TDateTime.h"

namespace lumetra {
class ByteReader;
class ByteWriter;
}  // namespace lumetra

inline constexpr int kNumCanales = 8;
using FlagsCanal = std::array<bool, kNumCanales>;
using ValoresCanal = std::array<float, kNumCanales>;
using SeriesCanal = std::array<std::vector<float>, kNumCanales>;

// The unit text of a kind code ("" for an unknown code).
const char* UnidadesDeClase(char clase);

class BaseEvent {
public:
    TDateTime Tiempo = 0;
    char Clase = 'E';

    BaseEvent() = default;
    virtual ~BaseEvent() = default;

    // Records live in the record pool; deleting one through any base pointer gives its slot back.
    static void* operator new(std::size_t bytes) { return lumetra::ReservaRegistro(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { lumetra::LiberaRegistro(p, bytes); }

    // Writes the kind code, the time stamp and the payload of the record's class.
    virtual void EscribeFichero(lumetra::ByteWriter& out) const;
    // Reads the time stamp and the payload back (the kind code has been read by the caller).
    // A payload that does not fit the data or the channel arrays fails the reader.
    virtual void LeeFichero(lumetra::ByteReader& in);
    virtual void CopiaTiempo(const BaseEvent* otro);
    virtual std::string Unidades() const;
    virtual std::string UnidadesCanal(int canal) const;

protected:
    BaseEvent(const BaseEvent&) = default;
    BaseEvent& operator=(const BaseEvent&) = default;
};

class Medida : public BaseEvent {
public:
    ValoresCanal Minimo{};
    ValoresCanal Maximo{};
    ValoresCanal Medio{};
    FlagsCanal Presente{};

    Medida() { Clase = 'M'; }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override;
    std::string UnidadesCanal(int canal) const override;
    // Takes the time and the values of the channels present in `otro`; the kind becomes 'M'.
    virtual void Copia(const Medida* otro);

    // The channel's value with an SI prefix, as the spreadsheet shows it.
    std::string TextoMedio(int canal) const;
    std::string TextoMinimo(int canal) const;
    std::string TextoMaximo(int canal) const;
};

class Waveform : public Medida {
public:
    FlagsCanal PresenteOnda{};

    Waveform() { Clase = '7'; }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override { return UnidadesDeClase('7'); }
};

class PerfilRMS : public Medida {
public:
    TDateTime Intervalo = 1.0 / lumetra::kSecondsPerDay;
    SeriesCanal SerieMax;
    SeriesCanal SerieMin;
    SeriesCanal SerieMedia;
    FlagsCanal Canal{};
    bool HayMax = false;
    bool HayMin = false;
    bool HayMedia = false;

    PerfilRMS() { Clase = 'R'; }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override { return UnidadesDeClase('R'); }

    // Largest sample of SerieMax[canal] from index `primero` to `ultimo`; 0 without that series.
    float MaximoIntervalo(int canal, int primero, int ultimo) const;
    // Smallest sample of SerieMin[canal] from `primero` to `ultimo`; +infinity without that series.
    float MinimoIntervalo(int canal, int primero, int ultimo) const;
};

class Espectro : public BaseEvent {
public:
    FlagsCanal Presente{};
    SeriesCanal Valores;

    Espectro() { Clase = 'A'; }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override;
};

// The samples of a transient are kept in the instruments' raw unit for every family, the RQM620's
// included (its converter's factors give raw units, not volts): a sample times kEscalaMuestra is
// volts (channels 0-3) or amperes (4-7). Pictures, printouts and exports rely on it.
class Transitorio : public BaseEvent {
public:
    static constexpr double kEscalaMuestra = 0.022097087398377982;  // 1 / 45.254833

    TDateTime Intervalo = 0;
    SeriesCanal Muestras;
    FlagsCanal Presente{};

    Transitorio() { Clase = 'T'; }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override;
};

class Pst : public BaseEvent {
public:
    FlagsCanal Presente{};
    ValoresCanal Valor{};

    Pst() { Clase = 'K'; }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override;
};

class Desequilibrio : public BaseEvent {
public:
    float Minimo = 0;
    float Maximo = 0;
    float Medio = 0;
    FlagsCanal Presente{};  // only channel 0 carries data

    Desequilibrio() { Clase = 'U'; }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override;
    // Takes the time and channel 0 of `otro`; the kind becomes 'U'.
    virtual void Copia(const Desequilibrio* otro);
};

class Interrupcion : public BaseEvent {
public:
    TDateTime Duracion = 0;
    char Canal = 0;

    Interrupcion() { Clase = 'I'; }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override;
};

class Dip : public BaseEvent {
public:
    TDateTime Duracion = 0;
    float Valor = -1.0f;  // residual value of a dip, peak value of a swell
    char Canal = 0;

    Dip() { Clase = 'D'; }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override;
    std::string UnidadesCanal(int canal) const override;
};

class VRT : public BaseEvent {
public:
    float Valor = 0;
    char Canal = 0;

    VRT() { Clase = 'S'; }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override;
    // Takes the time and the value of `otro`; the kind becomes 'S'.
    virtual void Copia(const VRT* otro);
};

class Info : public BaseEvent {
public:
    std::int32_t Version = 2920;
    std::array<char, 18> Modelo;
    std::array<char, 11> Firmware;  // only the first 10 characters are stored in a data file
    std::array<char, 12> NumeroSerie;

    Info() {
        Clase = 'l';
        Modelo.fill(' ');
        Firmware.fill(' ');
        NumeroSerie.fill(' ');
    }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override { return UnidadesDeClase('l'); }
};

// One screen picture: the bytes of a complete BMP file.
class MapaDeBits : public BaseEvent {
public:
    std::vector<std::uint8_t> Datos;

    MapaDeBits() { Clase = 'B'; }
    std::int32_t Tamano() const { return static_cast<std::int32_t>(Datos.size()); }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override { return UnidadesDeClase('B'); }
};

class SinMedidas : public Interrupcion {
public:
    SinMedidas() { Clase = 'j'; }
    void EscribeFichero(lumetra::ByteWriter& out) const override;
    void LeeFichero(lumetra::ByteReader& in) override;
    std::string Unidades() const override { return UnidadesDeClase('j'); }
};

// A record class that differs from its family's base only by its kind code and unit text.
template <class Base, char Codigo>
class RegistroDe : public Base {
public:
    static constexpr char kClase = Codigo;
    RegistroDe() { this->Clase = Codigo; }
    std::string Unidades() const override { return UnidadesDeClase(Codigo); }
};

class MedidaHalfCycle final : public RegistroDe<Medida, 'G'> {};
class MedidaPeak final : public RegistroDe<Medida, 'Q'> {};
class MedidaCrestFactor final : public RegistroDe<Medida, 'J'> {};
class MedidaFund final : public RegistroDe<Medida, 'd'> {};
class MedidaDC final : public RegistroDe<Medida, 'm'> {};
class SPower final : public RegistroDe<Medida, 'C'> {};
class DPotencia final : public RegistroDe<Medida, 'e'> {};
class PActiva final : public RegistroDe<Medida, 'W'> {};
class PReactiva final : public RegistroDe<Medida, 'V'> {};
class EActiva final : public RegistroDe<Medida, 'w'> {};
class EAparente final : public RegistroDe<Medida, '8'> {};
class EReactiva final : public RegistroDe<Medida, 'v'> {};
class FactorPotencia final : public RegistroDe<Medida, '1'> {};
class DFactorPotencia final : public RegistroDe<Medida, '2'> {};
class CosenoPhi final : public RegistroDe<Medida, '3'> {};
class Distorsion final : public RegistroDe<Medida, 'H'> {};
class DistorsionW final : public RegistroDe<Medida, 'h'> {};
class Mains1 final : public RegistroDe<Medida, 'N'> {};
class Mains2 final : public RegistroDe<Medida, 'n'> {};
class Mains1V final : public RegistroDe<Medida, 'O'> {};
class Mains2V final : public RegistroDe<Medida, 'o'> {};
class KFactorA final : public RegistroDe<Medida, '4'> {};
class KFactorW final : public RegistroDe<Medida, '6'> {};

class EspectroW final : public RegistroDe<Espectro, 'a'> {};
class InterEspectro final : public RegistroDe<Espectro, 'i'> {};
class EspectroF final : public RegistroDe<Espectro, 'b'> {};
class EspectroFW final : public RegistroDe<Espectro, 'c'> {};

class Plt final : public RegistroDe<Pst, 'L'> {};
class Pst1min final : public RegistroDe<Pst, 'k'> {};
class PF5 final : public RegistroDe<Pst, '5'> {};

class Frecuencia final : public RegistroDe<Desequilibrio, 'F'> {};
class DesequilibrioVzero final : public RegistroDe<Desequilibrio, 'u'> {};
class DesequilibrioAneg final : public RegistroDe<Desequilibrio, 'x'> {};
class DesequilibrioAzero final : public RegistroDe<Desequilibrio, 't'> {};
class SequencePosVolt final : public RegistroDe<Desequilibrio, 'Y'> {};
class SequenceNegVolt final : public RegistroDe<Desequilibrio, 'Z'> {};
class SequenceZeroVolt final : public RegistroDe<Desequilibrio, 'X'> {};
class SequencePosAmp final : public RegistroDe<Desequilibrio, 'y'> {};
class SequenceNegAmp final : public RegistroDe<Desequilibrio, 'z'> {};
class SequenceZeroAmp final : public RegistroDe<Desequilibrio, '9'> {};

class Pico final : public RegistroDe<Dip, 'P'> {};

// The record list and the picture list of a recording; they own their records.
using ListaRegistros = std::vector<std::unique_ptr<BaseEvent>>;
using ListaPantallas = std::vector<std::unique_ptr<MapaDeBits>>;

// Appends a new record of class T at this time to the list and returns it for filling in.
template <class T>
T& AgregaRegistro(ListaRegistros& lista, TDateTime tiempo) {
    auto nuevo = std::make_unique<T>();
    nuevo->Tiempo = tiempo;
    T& ref = *nuevo;
    lista.push_back(std::move(nuevo));
    return ref;
}

// A new default record of the class with this kind code; null for a code no class has ('E' included).
std::unique_ptr<BaseEvent> CreaRegistro(char clase);
// The 54 kind codes of the record classes.
const std::string& ClasesDeRegistro();
