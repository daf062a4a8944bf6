#pragma once
// Download and settings commands of the RQM620 voltage event recorder (500000 baud).
//
// Download chain (every command through the echo step; reply lengths count the echoes):
//   "?I"(4) type and minutes   "?J"(4) seconds          "?WQ"(5) interruption flags
//   "?i1"(5) dip [+ "?i2"]     "?j1"(5) swell [+ "?j2"]  "?r1"(5) threshold [+ "?r2"]
//   "?CQ"(5) channel flags     "?R"(24) clock           "?X0"(21) model and firmware
//   "?V"(5) data size (u32 LE), then XMODEM-1K: the program sends "C", the recorder sends
//   packets STX n 255-n <1024 data bytes> CRC-16/XMODEM (high byte first), the program answers
//   ACK or NAK; EOT ends the transfer. A repeated packet (its ACK was lost) is ACKed and dropped.
// The settings commands are one-step reads ("?X0", "?I", "?J", "?v", "?i1", "?j1", "?r1"),
// one-step changes ("?T" "?t" "?U" "?u" "?P1" "?p1" "?Q1" "?q1" "?K1" "?k1" "?x0"), the erase
// "?B" and the restart of the recording "?E".

#include "ProtocoloKORVAT.h"

class ProtocoloM620 : public ProtocoloKORVAT {
public:
    // Fin code of an end command ("?E" or "?B") that the recorder never confirmed: the download
    // itself is complete, only the command is in doubt.
    static constexpr char kFinSinConfirmar = 'T';
    static constexpr std::uint8_t kSTX = 2;
    static constexpr std::size_t kLongitudPaquete = 1029;
    static constexpr std::size_t kDatosPaquete = 1024;

    std::int32_t Minutos = 0;
    std::int32_t Segundos = 0;
    // Set once the clock reply of a download has been handled: the firmware reply then leads on
    // to the data transfer instead of ending at Valor.
    bool ModoDescarga = false;

    ProtocoloM620();

    void Comienza() override;
    void Reintenta() override;
    void Mide() override;
    // The end commands time out after three retries (Fin with kFinSinConfirmar); everything
    // else follows the echo-command time-out rule.
    bool ExcesoTiempo() override;

    // Reads, reported through Valor (LeeMemoria through Valor2).
    void LeeVersion();
    void LeeMinutos();
    void LeeSegundos();
    void LeeMemoria();
    void LeeUmbralDip();
    void LeeUmbralPico();
    void LeeTransitorio();

    // One-step changes, each reported through Valor(0) once its last character is out.
    void SubeMinutos();
    void BajaMinutos();
    void SubeSegundos();
    void BajaSegundos();
    void SubeDip();
    void BajaDip();
    void SubePico();
    void BajaPico();
    void SubeTransitorio();
    void BajaTransitorio();
    void CambiaCircular();

    // Erase ("?B", then Fin(0)) and restart of the recording ("?E", Fin('1') one second later).
    void BorraMemoria();
    void ReiniciaMedida();

private:
    enum class Lectura { Minutos, Segundos, Memoria, Dip, Pico, Transitorio };
    enum class ComandoFinal { Ninguno, Reinicio, Borrado, ReinicioSinDatos };

    void RespuestaMinutos();
    void RespuestaSegundos();
    void RespuestaAjuste();
    void RespuestaReloj();
    void RespuestaVersion();
    void RespuestaTamano();
    void RecibePaquete();
    // An EOT in place of the next packet ends the transfer at once.
    bool RespuestaTerminada() const override;
    void RespuestaLectura();
    void PasoHecho();
    void FinReinicio();
    void TrasPausa() override;

    void PideAjuste(std::size_t indice);
    void AceptaPaquete();
    void RechazaPaquete(const std::string& motivo);
    void Lee(const char* comando, std::uint32_t longitud, Lectura lectura);
    void Paso(const char* comando, std::uint32_t longitud);
    void AplicaTipo(char tipo);
    bool EcoCorrecto() const { return Recibidos > 0 && BufferSerie[0] == '?'; }

    // Leaves an unreadable settings answer unreported; the owner's reply timer asks again.
    void RespuestaIlegible();

    std::size_t ajuste_ = 0;
    ComandoFinal final_ = ComandoFinal::Ninguno;
    Lectura lectura_ = Lectura::Minutos;
    bool esperaC_ = false;
    std::int64_t segundoC_ = 0;
    std::int64_t inicioC_ = 0;  // monotonic start of the wait before "C"
};
