#pragma once
// Common base of the serial protocols of the download: a byte-fed state machine that never
// touches the port, the timer or a window. Its owner (a download or settings dialog) hands it
// callbacks and drives it through three entry points:
//   DatosRecibidos  every batch of bytes read from the port;
//   ExcesoTiempo    the owner's reply timer fired (the owner stops it first; when the answer is
//                   true it starts it again with 1000 ms);
//   Continua        the owner's pause timer fired (single shot, armed through `Pausa`).
// The protocol talks back only through the callbacks. It never sleeps: every wait is a pause
// step, so nothing can re-enter it during a wait. Callbacks must not delete the protocol
// object while it is running (the owner defers the deletion to its event loop).

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Configuration.h"
#include "InstrumentIdentity.h"
#include "ProtocolClock.h"
#include "TDateTime.h"

// Transfer statistics handed to the progress callback.
struct EstadisticaTransferencia {
    std::int32_t Porcentaje = 0;  // percent of the packets done
    std::int32_t Paquetes = 0;    // packets received so far
    double Velocidad = 0;         // bytes per second
    double Memoria = 0;           // percent of the instrument memory in use
};

class Protocolo {
public:
    using FuncionMensaje = std::function<void(const std::string&)>;
    using FuncionProgreso = std::function<void(const EstadisticaTransferencia&)>;
    using FuncionFin = std::function<void(char)>;
    using FuncionValor = std::function<void(std::int32_t)>;
    using FuncionValor2 = std::function<void(std::int32_t, bool)>;
    using FuncionReloj = std::function<void(bool, int)>;
    using FuncionEscribe = std::function<void(const std::string&)>;

    // Receive buffer capacity; one more byte holds the terminating zero.
    static constexpr std::size_t kCapacidadBuffer = 32000;

    EstadisticaTransferencia Estadistica;
    std::uint32_t TotalPaquetes = 0;
    std::int32_t Errores = 0;
    std::int32_t Reintentos = 0;
    std::int64_t Inicio = 0;  // calendar seconds
    std::uint32_t LongitudRespuesta = 0;
    std::uint32_t Recibidos = 0;
    std::uint32_t TotalBytes = 0;
    std::string UltimoComando;
    std::array<std::uint8_t, kCapacidadBuffer + 1> BufferSerie{};
    Configuration Config;
    TDateTime DesfaseReloj = 0;
    std::vector<std::uint8_t> Imagen;
    std::int32_t TiempoRespuesta = 5000;

    FuncionMensaje Mensaje;
    FuncionProgreso Progreso;
    FuncionFin Fin;
    FuncionValor Valor;
    FuncionValor2 Valor2;
    FuncionReloj Reloj;
    FuncionEscribe Escribe;
    // Pause timer of the owner: stop it, set the interval, start it (single shot) when the flag
    // is set; when it fires the owner calls Continua.
    FuncionReloj Pausa;

    // Bytes that did not fit into BufferSerie since Inicializa (each overflow also counts in Errores).
    std::uint64_t BytesDescartados = 0;

    Protocolo() = default;
    virtual ~Protocolo() = default;
    Protocolo(const Protocolo&) = delete;
    Protocolo& operator=(const Protocolo&) = delete;

    // Prepares the object for one exchange; keeps Config, Imagen and UltimoComando.
    void Inicializa(FuncionMensaje mensaje, FuncionProgreso progreso, FuncionEscribe escribe);
    // Velocidad := TotalBytes / whole seconds since Inicio (0 in the first second).
    void CalculaVelocidad();

    // Slot 0: empties the receive buffer (the bytes stay, they only count as absent).
    virtual void LimpiaBuffer();
    // Slot 1: a batch of received bytes.
    virtual void DatosRecibidos(const std::uint8_t* bytes, std::size_t cuenta) = 0;
    // Slot 2: sends the first command of the exchange.
    virtual void Comienza() = 0;
    // Slot 3: repeats the last command.
    virtual void Reintenta() = 0;
    // Slot 4.
    virtual void MandaComando(const std::string& texto, std::uint32_t longitud);
    // Slot 5.
    virtual void Termina();
    // Slot 6: a reply time-out; answers whether the reply timer is to run again.
    virtual bool ExcesoTiempo() = 0;

    // The owner's pause timer fired. Does nothing when no pause is pending.
    void Continua();
    bool PausaPendiente() const { return pausaPendiente_; }

    void DatosRecibidos(std::string_view texto) {
        DatosRecibidos(reinterpret_cast<const std::uint8_t*>(texto.data()), texto.size());
    }

    // The clock the protocol reads (the system clock unless the owner sets another).
    void setClock(lumetra::ProtocolClock& reloj) { clock_ = &reloj; }
    // Where the instrument's model, firmware and serial number go (none by default).
    void setIdentitySink(lumetra::InstrumentIdentitySink* destino) { identidad_ = destino; }

protected:
    // Appends at most what fits behind the Recibidos bytes, logs and counts what does not, and
    // keeps the buffer zero-terminated.
    void AnadeAlBuffer(const std::uint8_t* bytes, std::size_t cuenta);
    // The buffer as text up to its terminating zero (or up to Recibidos, whichever comes first).
    std::string_view TextoBuffer() const;

    const lumetra::ProtocolClock& clock() const { return *clock_; }
    lumetra::InstrumentIdentitySink* identidad() const { return identidad_; }

    // Callback calls that tolerate a missing callback.
    void Log(const std::string& texto);
    void PonReloj(bool encendido, int intervalo);
    void Envia(const std::string& texto);
    void AvisaFin(char codigo);
    void InformaProgreso();
    void InformaValor(std::int32_t valor);
    void InformaValor2(std::int32_t valor, bool marca);

    // Asks the owner for a pause; TrasPausa runs when it has passed. A new pause replaces a pending one.
    void ProgramaPausa(int ms);
    void CancelaPausa();
    // What the pending pause was for; called by Continua.
    virtual void TrasPausa() {}

private:
    lumetra::ProtocolClock* clock_ = &lumetra::SystemClock();
    lumetra::InstrumentIdentitySink* identidad_ = nullptr;
    bool pausaPendiente_ = false;
};
