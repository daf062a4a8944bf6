#pragma once
// Dialling an instrument through a modem with AT commands, and hanging up. Built with the
// download dialog but started by nothing. Fin(1) when the awaited word came with its "\r\n",
// Fin(0) when the modem answered an error word; four time-outs stop it without a result.

#include <string>

#include "Protocolo.h"

class ProtocoloMODEM : public Protocolo {
public:
    std::string Telefono;  // the number dialled
    std::string Esperado;  // the reply word awaited by the pending step

    ProtocoloMODEM();

    void Marca();   // "ATDT" + number + "\r", awaits "CONNECT"
    void Cuelga();  // "ATH\r", awaits "OK"

    using Protocolo::DatosRecibidos;
    void DatosRecibidos(const std::uint8_t* bytes, std::size_t cuenta) override;
    void Comienza() override {}
    void Reintenta() override;
    bool ExcesoTiempo() override;

private:
    using Manejador = void (ProtocoloMODEM::*)();

    void Conectado();
    void Colgado();
    void Acaba(char codigo);

    Manejador Respuesta = nullptr;
};
