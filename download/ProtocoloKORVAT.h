#pragma once
// The echo-command exchange of the KORVAT family (the RQM620 recorder among them). A command
// such as "?I" is sent one character at a time, 25 ms apart; the instrument echoes every
// character but the last and answers the last one with a reply of fixed length. The reply
// length of a command counts everything that will stand in BufferSerie: n - 1 echoes plus k
// answer bytes ("?I" with 3 answer bytes: 4). A reply length of n - 1 means no answer: the
// handler runs as soon as the last character is out (one second later when it is 'E').
//
// The 25 ms and 1 s waits are pause steps (see Protocolo): bytes that arrive meanwhile are
// buffered and looked at once the pending character has gone out, and a retry cancels the
// pending step, so nothing is sent twice and nothing re-enters the exchange.

#include "Protocolo.h"

class ProtocoloKORVAT : public Protocolo {
public:
    static constexpr std::uint8_t kEOT = 4;
    static constexpr std::uint8_t kACK = 6;
    static constexpr std::uint8_t kNAK = 21;

    // Bytes the current download is to yield; the image is cut to this length at the end.
    std::uint32_t TotalEsperado = 0;
    // 1-based position in UltimoComando of the character being sent.
    std::int32_t PosicionEco = 0;
    // The command's reply is its echoes only: no byte is awaited after the last character.
    bool RespuestaCompleta = false;
    // The reply length of the command being sent, kept while its echoes are compared.
    std::uint32_t LongitudGuardada = 0;
    // Set when the data transfer has started; a time-out before it ends the download as a failure.
    bool TransferenciaEmpezada = false;

    ProtocoloKORVAT();

    using Protocolo::DatosRecibidos;
    void DatosRecibidos(const std::uint8_t* bytes, std::size_t cuenta) override;
    void Comienza() override {}
    void Reintenta() override;
    void MandaComando(const std::string& texto, std::uint32_t longitud) override;
    void Termina() override;
    bool ExcesoTiempo() override;
    // Restarts the recording.
    virtual void Mide();

protected:
    using Manejador = void (ProtocoloKORVAT::*)();

    // A reply handler of a derived class as a handler of this class.
    template <class Derivada>
    static Manejador Handler(void (Derivada::*manejador)()) {
        return static_cast<Manejador>(manejador);
    }

    // The command start: empty the buffer, arm the handler, set the timer, send the first character.
    void IniciaComando(const std::string& comando, std::uint32_t longitud, Manejador manejador,
                       bool relojEncendido = true, int intervalo = -1);
    // The echo step: compares the echoes so far and sends the next character after 25 ms.
    void EnviaEco();
    // Calls the armed handler when the reply is complete.
    void CompruebaRespuesta();
    // A reply that is complete before its usual length (the end of a transfer).
    virtual bool RespuestaTerminada() const { return false; }
    // Stores a one-character answer (ACK, NAK, "C") as the last command and sends it.
    void Responde(char caracter);
    void TrasPausa() override;
    // The last character was an 'E' and its one-second wait is running.
    bool EsperaTrasE() const { return espera_ == Espera::TrasE; }

    Manejador Respuesta = nullptr;
    Manejador RespuestaGuardada = nullptr;

private:
    enum class Espera { Ninguna, Caracter, TrasE };
    Espera espera_ = Espera::Ninguna;
};
