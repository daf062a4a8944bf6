/*
 * Dials and hangs up a modem with AT commands. Received text builds up in the buffer until it
 * holds the expected word or an error word with a line end after it. The member pointer Respuesta
 * marks a pending step, and Acaba clears it before reporting 1 for the expected word or 0 for an
 * error word. Time-outs resend the last command.
 */
#include "ProtocoloMODEM.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 5> kPalabrasError{"ERROR", "BUSY", "NO CARRIER", "NO DIALTONE", "NO DIAL TONE"};
constexpr int kIntentos = 4;

// The word occurs with a "\r\n" somewhere after the start of its match.
bool PalabraCompleta(std::string_view texto, std::string_view palabra) {
    const auto donde = texto.find(palabra);
    return donde != std::string_view::npos && texto.find("\r\n", donde) != std::string_view::npos;
}

}  // namespace

ProtocoloMODEM::ProtocoloMODEM() { LimpiaBuffer(); }

void ProtocoloMODEM::DatosRecibidos(const std::uint8_t* bytes, std::size_t cuenta) {
    AnadeAlBuffer(bytes, cuenta);
    if (!Respuesta) return;  // no step pending
    const std::string_view texto = TextoBuffer();
    // The expected word is checked first, so a buffer holding both it and an error word counts as
    // success.
    if (!Esperado.empty() && PalabraCompleta(texto, Esperado)) {
        (this->*Respuesta)();
        return;
    }
    for (const auto palabra : kPalabrasError) {
        if (PalabraCompleta(texto, palabra)) {
            Log("Response= " + std::string(palabra));
            Acaba(0);
            return;
        }
    }
}

void ProtocoloMODEM::Marca() {
    PonReloj(true, 60000);
    // Clearing the buffer keeps text left from an earlier step from answering this one.
    LimpiaBuffer();
    Log("Modem Initialisation OK. Now Dialing...");
    Esperado = "CONNECT";
    Respuesta = &ProtocoloMODEM::Conectado;
    Reintentos = 0;
    LongitudRespuesta = 0;
    UltimoComando = "ATDT" + Telefono + "\r";
    Envia(UltimoComando);
}

void ProtocoloMODEM::Conectado() {
    PonReloj(false, 2000);
    Log(std::string(TextoBuffer()));
    Acaba(1);
}

void ProtocoloMODEM::Cuelga() {
    PonReloj(true, 4000);
    LimpiaBuffer();
    Log("Modem control recovered...");
    Esperado = "OK";
    Respuesta = &ProtocoloMODEM::Colgado;
    Reintentos = 0;
    LongitudRespuesta = 0;
    UltimoComando = "ATH\r";
    Envia(UltimoComando);
}

void ProtocoloMODEM::Colgado() {
    PonReloj(false, 2000);
    Acaba(1);
}

void ProtocoloMODEM::Acaba(char codigo) {
    Respuesta = nullptr;
    PonReloj(false, 2000);  // a time-out after the result would send the command again
    AvisaFin(codigo);
}

void ProtocoloMODEM::Reintenta() {
    Log("Timeout. Retrying last command");
    LimpiaBuffer();
    Envia(UltimoComando);
}

// Reintentos is set to 0 at the start of each step, so with kIntentos at 4 the first three
// time-outs resend and the fourth returns false.
bool ProtocoloMODEM::ExcesoTiempo() {
    Reintentos += 1;
    if (Reintentos < kIntentos) {
        Reintenta();
        return true;
    }
    Log("Too many retries");
    return false;
}
