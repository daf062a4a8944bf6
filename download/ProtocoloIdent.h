#pragma once
// Identification of the instrument on an open serial port, reported as one instrument letter
// through Fin. Two entry steps:
//   Despierta           wake-up "\r" until eleven "{ok}", then the brace directory command
//                       (Q58, M640, Tervion analysers);
//   MandaInterrogacion  " . . ", two seconds, "?", then "I" and a four-byte record
//                       (the KORVAT family and the RQM620).
// Letters: '3' Q58, 'F' M640 (firmware 01.06 or newer), 'X' older M640, 'L' busy, '1' RQM620,
// 'N' 'R' 'T' 't' 's' other KORVAT-probe analysers, 'a' 'A' 'P' Tervion, '?' nothing identified.
// Every step keeps the reply timer armed, so a silent or odd instrument ends in Fin('?').

#include <string>

#include "Protocolo.h"

class ProtocoloIdent : public Protocolo {
public:
    // The text under which the port selector shows the port ("ZAVIK Q58" changes the wake-up branch).
    std::string NombrePuerto;
    // "{ok}" replies counted in the current wake-up pass.
    std::int32_t ContadorOk = 0;
    // Wake-up passes restarted after an unrecognised directory reply; the owner sets it to 0.
    std::int32_t Pasadas = 0;

    ProtocoloIdent();

    void Despierta();
    void MandaInterrogacion();

    using Protocolo::DatosRecibidos;
    void DatosRecibidos(const std::uint8_t* bytes, std::size_t cuenta) override;
    void Comienza() override {}
    void Reintenta() override {}
    bool ExcesoTiempo() override;

private:
    using Manejador = void (ProtocoloIdent::*)();
    enum class Espera { Ninguna, PrimerRetorno, Interrogacion, PeticionId };

    void MandaI();
    void DecodificaI();
    void RespuestaOk();
    void RespuestaDirectorio();
    void RespuestaVersion();
    void RespuestaID();
    void TrasPausa() override;

    bool PuertoQ58() const { return NombrePuerto == "ZAVIK Q58"; }
    bool RespuestaCompleta() const;
    void PideDirectorio();
    // Sends the next question of the brace exchange with fresh retries, buffer and time-out.
    void Pregunta(const char* comando, Manejador respuesta);
    // Ends the identification: nothing more is handled until the next entry step.
    void Identificado(char letra);

    Manejador Respuesta = nullptr;
    Espera espera_ = Espera::Ninguna;
    // Monotonic start of the calendar-second wait in progress.
    std::int64_t inicioMonotono_ = 0;
};
