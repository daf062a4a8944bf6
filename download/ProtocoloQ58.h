#pragma once
// Download of the Q58 clamp meter (115200 baud) with brace commands and CRC-protected data
// frames "{250,dat," L(3) byte payload CRC "}\n"; a batch reply is several frames back to back.
//
//   "{100,dir,}\r"               directory: firmware, identification, screen and area counts
//   "{250,hdr,recC,hdr1}\r"      header of the concatenated area, "{250,hdr,rec<n>,hdr1}\r" of area n
//   "{250,rec,rec<n>}\r"         log record n, "{250,rec,rec<a>,rec<b>}\r" records a to b
//   "{250,rec,scr<n>}\r"         saved screen n (from 1)
//   "{250,end,}\r"               end, answered "{ok}\n"
//
// Image: the five counts of the directory (10 bytes); when an area holds records the header's
// record count, the meter's function and ten header bytes (16 bytes), else 10 zero bytes; then
// each record and each screen as the frame's length, byte 12, payload and CRC (L + 6 bytes).
// When more than one recording area holds records the meter's owner is asked through AvisoAreas
// and answers with EligeArea.
// Result: Fin('3') once the end command is acknowledged; Fin(0) for a header whose record count
// cannot be the meter's, and for three time-outs in a row.

#include <cstdint>
#include <functional>
#include <string>

#include "ProtocoloLlaves.h"

class ProtocoloQ58 : public ProtocoloLlaves {
public:
    using FuncionAreas = std::function<void(bool, bool, bool)>;

    static constexpr int kTiempoRespuesta = 1500;
    static constexpr std::int32_t kIntentos = 3;
    // The largest image a Q58 memory can give, and the smallest block a log record makes in it:
    // a header asking for more records than fit is damaged.
    static constexpr std::uint64_t kMemoriaMaxima = 16ull << 20;
    static constexpr std::uint64_t kBloqueRegistroMinimo = 72;

    // From the directory.
    std::uint16_t FirmwareMayor = 0;
    std::uint16_t FirmwareMenor = 0;
    std::string Identificacion;
    std::uint16_t Pantallas = 0;
    std::uint16_t RegistrosArea1 = 0;
    std::uint16_t RegistrosArea2 = 0;
    std::uint16_t RegistrosArea3 = 0;
    std::uint16_t RegistrosConcatenados = 0;
    // From the header.
    std::uint32_t Registros = 0;

    std::int32_t Registro = 0;  // the next record to request
    std::int32_t Pantalla = 0;  // the next screen to request (from 0; its command counts from 1)
    std::uint32_t TramasEsperadas = 1;
    std::int32_t RegistrosPorPeticion = 5;
    std::int32_t Area = 1;
    // Area 1, 2, 3 holds records; the owner shows the choice and later calls EligeArea.
    FuncionAreas AvisoAreas;

    ProtocoloQ58();

    using Protocolo::DatosRecibidos;
    void DatosRecibidos(const std::uint8_t* bytes, std::size_t cuenta) override;
    void Comienza() override;
    void Reintenta() override;
    bool ExcesoTiempo() override;

    // The user chose recording area n (1 to 3): the exchange goes on with that area's header.
    // Ignored unless the area question is pending.
    void EligeArea(std::int32_t n);
    bool EsperaArea() const { return esperaArea_; }

private:
    using Manejador = void (ProtocoloQ58::*)();

    void Atiende(TipoRespuesta tipo) override;
    std::uint32_t TramasPorRespuesta() const override { return TramasEsperadas; }

    void RespuestaDirectorio();
    void RespuestaDirectorioArea();
    void RespuestaCabecera();
    void RespuestaRegistro();
    void RespuestaRegistros();
    void RespuestaPantalla();
    void RespuestaFin();

    void PideCabecera();
    void PideRegistros();
    void PidePantalla();
    // Sends a command with TramasEsperadas frames expected and the reply timer on.
    void Manda(const std::string& comando, std::uint32_t tramas, Manejador respuesta);

    // Stores the frame at `desde` of the current reply as the next record; false when it is not
    // a whole frame with a good CRC (or would not fit into the memory). `fin` is where it ends.
    bool GuardaRegistro(std::size_t desde, std::size_t& fin);
    bool GuardaPantalla();
    bool GuardaBloque(std::size_t desde, std::size_t& fin, bool registro);

    Manejador Respuesta = nullptr;
    bool esperaArea_ = false;
};
