#pragma once
// Common part of the two brace-command downloads (M640 logger, Q58 clamp meter).
//
// Their replies are either a data frame
//     "{nnn,dat," L(3, LE) byte payload(L) CRC-16/8005 of the payload (2, LE) close(2)
// of L + 17 bytes, several of which may follow each other in one reply, or a short reply such
// as "{ok}", "{fail}", "{busy}" whose terminator starts within the first 14 characters.
//
// This class finds complete replies in the receive buffer: a data reply is handed over only when
// every frame length is known and the buffer holds exactly those bytes (never a frame still
// arriving, never stale bytes of an earlier reply), a short reply only when the buffer does not
// begin a data frame. Bytes in front of a reply are dropped up to the next "{".
//
// Late replies: once a command has been sent again after a time-out, the instrument may answer
// it twice. After the first good answer the next command waits for a quiet line (a pause of one
// reply time), and whatever arrives meanwhile is discarded, so no answer to an earlier request
// is taken for the next item.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Protocolo.h"

class ProtocoloLlaves : public Protocolo {
public:
    // Frame bytes around the payload: marker 9, length 3, one byte, CRC 2, close 2.
    static constexpr std::size_t kSobrecargaTrama = 17;
    static constexpr std::size_t kInicioCargaUtil = 13;
    // Fin code of a download that the program refused: the instrument answered, but its
    // directory or header describes nothing this program can read.
    static constexpr char kFinRechazado = 'R';

    struct Formato {
        std::string_view marca;        // "{102,dat,"
        std::string_view cierreTrama;  // "}\r"
        std::string_view cierreCorto;  // "}\r\n"
        std::string_view avisoSobran;  // log line when a reply carries more bytes than its frames
        int tiempoDrenaje;             // quiet time (ms) that ends the discarding of late replies
        std::uint32_t umbralAlarma;    // buffered bytes above which every batch logs "Alarma"
    };

    // A data frame cut out of a reply: its bytes and payload, valid only while the reply is.
    struct Trama {
        std::span<const std::uint8_t> bytes;
        std::span<const std::uint8_t> carga;
        bool crcCorrecto = false;
    };

    // The payload length L of the frame that starts at `desde`; nothing when fewer than 12 bytes.
    static std::optional<std::uint32_t> LongitudCarga(std::span<const std::uint8_t> desde);
    // Bytes discarded as late replies since construction.
    std::uint64_t BytesTardios() const { return bytesTardios_; }

protected:
    explicit ProtocoloLlaves(const Formato& formato) : formato_(formato) {}

    // What the handler of the current reply reads.
    enum class TipoRespuesta { Datos, Corta };
    TipoRespuesta TipoActual() const { return tipo_; }
    std::string_view TextoRespuesta() const;
    // The frame at `desde` within the current reply when it is whole (the marker, a length that
    // fits inside the reply, the close), with the result of its CRC test. Nothing otherwise.
    std::optional<Trama> TramaEn(std::size_t desde) const;
    bool EmpiezaCon(std::string_view prefijo) const { return TextoRespuesta().starts_with(prefijo); }

    // Appends the batch (or discards it during a drain), then hands every complete reply to
    // Atiende.
    void RecibeBytes(const std::uint8_t* bytes, std::size_t cuenta);
    // The number of frames a data reply to the pending command holds.
    virtual std::uint32_t TramasPorRespuesta() const { return 1; }
    // A reply is complete: the handlers read it through TextoRespuesta, TramaEn and TipoActual.
    virtual void Atiende(TipoRespuesta tipo) = 0;

    // Sends the next command (emptying the buffer and storing it in UltimoComando) and, when
    // relojMs > 0, starts the reply timer. After a resend the command waits for a quiet line.
    void Pide(const std::string& comando, int relojMs);
    // Sends UltimoComando again (buffer emptied); later answers to the earlier send are drained.
    void Reenvia();
    // Reports the result through Fin; afterwards no reply, time-out or pause is handled.
    void Finaliza(char codigo);
    bool Terminado() const { return terminado_; }
    bool Drenando() const { return pendiente_.has_value(); }

private:
    enum class Estado { Espera, Completa, Corta, Sobran, Excesiva };
    struct Analisis {
        Estado estado = Estado::Espera;
        std::size_t longitud = 0;
    };
    struct Pendiente {
        std::string comando;
        int relojMs = 0;
    };

    Analisis Analiza();
    Analisis AnalizaTramas() const;
    std::optional<std::size_t> FinCorta() const;
    void DescartaHastaLlave(std::size_t desde);
    void Consume(std::size_t n);
    void Drena(std::size_t cuenta);
    void TrasPausa() override;

    Formato formato_;
    std::vector<std::uint8_t> respuesta_;
    TipoRespuesta tipo_ = TipoRespuesta::Corta;
    bool reenviado_ = false;            // the current command has been sent more than once
    bool descartaHastaReenvio_ = false;  // the rest of an oversized frame is still arriving
    bool avisoSobranDado_ = false;
    bool terminado_ = false;
    std::optional<Pendiente> pendiente_;  // the command that waits for the drain to end
    std::int64_t finDrenajeMs_ = 0;
    std::uint64_t bytesTardios_ = 0;
    std::uint64_t tardiosEsteDrenaje_ = 0;
};
