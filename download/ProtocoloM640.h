#pragma once
// Download of the M640 three-phase logger (115200 baud, 8N1) with brace commands and
// CRC-protected data frames "{102,dat," L(3) byte payload CRC "}\r" (payload: 2 bytes, then the
// item's data). Short replies: "{ok}", "{empty}", "{busy}", "{fail}", each + "\r\n".
//
//   "\r"                 wake-up, "{ok}"
//   "{100,dir,}\r"       directory: the 46-byte image header
//   "{102,rec,hdr1}\r"   the 92-byte set-up block
//   "{102,rec,rec<n>}\r" log record n, "{102,rec,scr<n>}\r" screen n, "{102,rec,thu<n>}\r"
//   thumbnail n, "{102,rec,crv<n>}\r" curve point n
// Every request runs under a 2500 ms reply timer, the wake-up and the set-up block included: a
// logger that falls silent anywhere is asked again and ends the download after five time-outs.
//
// The image is laid out once from the directory (header, thumbnails, screens, set-up block, log
// records, curve points; see M640Image.h) and filled in place. Result: Fin('F') when every item
// is stored, Fin(0) after five time-outs in a row or a directory whose layout cannot be an
// M640's memory, Fin('L') when the logger is busy recording (Run mode).

#include <cstdint>
#include <span>
#include <string>

#include "M640Image.h"
#include "ProtocoloLlaves.h"

class ProtocoloM640 : public ProtocoloLlaves {
public:
    // The result when the logger answers the directory "{busy}".
    static constexpr char kFinOcupado = 'L';
    // No M640 memory image comes near this size; a directory that asks for more is damaged.
    static constexpr std::uint64_t kMemoriaMaxima = 64ull << 20;
    static constexpr int kTiempoRespuesta = 2500;
    static constexpr std::uint32_t kIntentos = 5;

    // Index of the next item of the current kind to request.
    std::int32_t Elemento = 0;
    // Consecutive time-outs; 0 whenever a handler takes a reply.
    std::uint32_t ReintentosSeguidos = 0;
    // The header as the directory gave it, with the offsets filled in.
    M640ImageHeader Cabecera;

    ProtocoloM640();

    using Protocolo::DatosRecibidos;
    void DatosRecibidos(const std::uint8_t* bytes, std::size_t cuenta) override;
    void Comienza() override;
    void Reintenta() override;
    bool ExcesoTiempo() override;

    // 1 "{ok}", 0 "{empty}", -1 "{busy}", -2 "{fail}", 2 a data frame, -4 anything else.
    int ClasificaRespuesta() const;
    // The size of one log record of a log mode; nothing for a mode the logger does not have.
    static std::optional<std::size_t> TamanoRegistro(int modo) { return TamanoRegistroM640(modo); }

private:
    using Manejador = void (ProtocoloM640::*)();

    void Atiende(TipoRespuesta tipo) override;
    void RespuestaOk();
    void RespuestaDirectorio();
    void RespuestaCabecera();
    void RespuestaRegistro();
    void RespuestaPantalla();
    void RespuestaMiniatura();
    void RespuestaCurva();

    // Lays the image out from the directory frame; false (with a log line) when it cannot be.
    bool PreparaImagen(std::span<const std::uint8_t> datos);
    // The data of the current reply when it is a whole data frame with a good CRC and at least
    // `minimo` data bytes; logs and answers nothing otherwise.
    std::optional<std::span<const std::uint8_t>> DatosValidos(std::size_t minimo);
    // Copies `datos` into the image at `offset`; false when the region is not inside the image.
    bool CopiaEnImagen(std::uint64_t offset, std::span<const std::uint8_t> datos);

    void SiguienteRegistro();
    void SiguientePantalla();
    void SiguienteMiniatura();
    void SiguienteCurva();
    // Requests the next item of a region; false when all are requested.
    bool PideElemento(const char* comando, std::uint64_t cuenta);
    // Stores the reply to item Elemento - 1 of a region, or counts it as failed.
    void GuardaElemento(std::uint64_t offset, std::size_t tamano);
    void InformaAvance();

    Manejador Respuesta = nullptr;
    std::size_t tamanoRegistro_ = 0;
};
