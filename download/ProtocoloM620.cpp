/*
 * Runs the RQM620 recorder's commands over the KORVAT echo exchange. Comienza chains the handlers
 * in order: block size minutes "?I", then seconds "?J", then the set-up reads from kAjustes1 or
 * kAjustesH, then the clock "?R", the version "?X0" and the data size "?V". After that it waits
 * for a calendar-second change, sends "C" and takes 1029-byte packets with a CRC until EOT. Each
 * handler re-arms the reply timer; when a reply is unreadable the handler just returns, so the
 * time-out and Reintenta repeat the command. Separate entry points read or step single settings
 * and report through InformaValor. The erase and restart commands set final_, which gives their
 * time-outs their own ending in ExcesoTiempo.
 */
#include "ProtocoloM620.h"

#include <algorithm>
#include <array>
#include <optional>

#include "Crc16.h"
#include "TextoRespuesta.h"

using lumetra::NumeroDecimal;
using lumetra::Subtexto;

namespace {

// Names the Config field that the answer to each set-up command fills.
enum class Ajuste { Interrupciones, Dip1, Dip2, Pico1, Pico2, Umbral1, Umbral2, Canales };

struct PasoAjuste {
    const char* comando;
    Ajuste ajuste;
};

// The set-up steps between "?J" and "?R"; the two-channel kind ('H') also reads channel 2.
constexpr std::array<PasoAjuste, 5> kAjustes1{{{"?WQ", Ajuste::Interrupciones},
                                               {"?i1", Ajuste::Dip1},
                                               {"?j1", Ajuste::Pico1},
                                               {"?r1", Ajuste::Umbral1},
                                               {"?CQ", Ajuste::Canales}}};
constexpr std::array<PasoAjuste, 8> kAjustesH{{{"?WQ", Ajuste::Interrupciones},
                                               {"?i1", Ajuste::Dip1},
                                               {"?i2", Ajuste::Dip2},
                                               {"?j1", Ajuste::Pico1},
                                               {"?j2", Ajuste::Pico2},
                                               {"?r1", Ajuste::Umbral1},
                                               {"?r2", Ajuste::Umbral2},
                                               {"?CQ", Ajuste::Canales}}};

// Two echoes of a three-character command such as "?WQ" plus three answer digits, read at bytes 2
// to 4.
constexpr std::uint32_t kLongitudAjuste = 5;
// "?X0": the echo "?X" and at least 19 answer bytes, so the texts at bytes 16 to 19 are there.
constexpr std::uint32_t kLongitudVersion = 21;
// A version reply of 20 characters or fewer is too short for texto[19] and is asked for again.
constexpr std::size_t kMinimoVersion = 20;
// Version replies that cannot be read before the reply timer is left to run out.
constexpr int kIntentosVersion = 4;
// The time the recorder gets to send its first packet after "C", longer than the usual reply time.
constexpr int kTiempoPrimerPaquete = 5500;
// Time-outs of an end command before it counts as unconfirmed (the retries of every command).
constexpr int kReintentosFinal = 4;

// Bit i of valor becomes flags[i]: a value of 5 sets flags 0 and 2.
void PonBits(std::array<bool, 8>& flags, std::int64_t valor) {
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = ((valor >> i) & 1) != 0;
}

}  // namespace

ProtocoloM620::ProtocoloM620() { LimpiaBuffer(); }

// The decimal number written by buffer bytes desde..hasta; the masks apply to the first, the
// last and the bytes between.
static std::optional<std::int64_t> Cifras(const Protocolo& p, std::size_t desde, std::size_t hasta,
                                          std::uint8_t mascaraPrimero = 0xFF, std::uint8_t mascaraUltimo = 0xFF,
                                          std::uint8_t mascaraMedio = 0xFF) {
    // Every byte read must already be in the buffer; otherwise there is no number at all, never
    // one built from stale bytes.
    if (hasta >= p.Recibidos || desde > hasta) return std::nullopt;
    std::string texto;
    for (std::size_t i = desde; i <= hasta; ++i) {
        std::uint8_t b = p.BufferSerie[i];
        // When desde equals hasta, the first-byte mask applies. A mask of 0x3F leaves the digits
        // '0' to '9' (0x30 to 0x39) unchanged and clears only the two top bits.
        b &= i == desde ? mascaraPrimero : i == hasta ? mascaraUltimo : mascaraMedio;
        texto.push_back(static_cast<char>(b));
    }
    return NumeroDecimal(texto);
}

// The block size answers carry type bits in the top two bits of each of their three bytes.
static std::optional<std::int64_t> CifrasSinTipo(const Protocolo& p) { return Cifras(p, 1, 3, 0x3F, 0x3F, 0x3F); }

void ProtocoloM620::AplicaTipo(char tipo) {
    Config.Tipo = tipo;
    // The memory size Me bounds the data size accepted in RespuestaTamano.
    Config.Me = tipo == 'H' ? 1032234 : 2162160;
    Config.Reservado = tipo == 'H' ? 6400 : 32000;
    Config.PC = 1;
    Config.PT = 1;
    Config.ST = 1000;
    Config.SC = 1000;
}

// Clearing TransferenciaEmpezada makes a time-out before the first packet a failure rather than an
// empty download.
void ProtocoloM620::Comienza() {
    ModoDescarga = false;
    TransferenciaEmpezada = false;
    Log("Requesting Block Size: Minutes");
    // Length 4: one echo of "?" plus three answer bytes.
    IniciaComando("?I", 4, Handler(&ProtocoloM620::RespuestaMinutos));
}

void ProtocoloM620::RespuestaMinutos() {
    // The timer is re-armed first, so every early return below ends in a time-out and a retry of
    // "?I".
    PonReloj(true, TiempoRespuesta);
    if (!EcoCorrecto()) return;
    const auto minutos = CifrasSinTipo(*this);
    if (!minutos) {
        Log("Incorrect response from instrument");
        return;
    }
    Minutos = static_cast<std::int32_t>(*minutos);
    // The kind comes from the type bits of the last answer byte: 00 means the two-channel 'H',
    // anything else '1'. This choice picks the set-up table and Config.Me.
    AplicaTipo((BufferSerie[3] >> 6) == 0 ? 'H' : '1');
    Log("Requesting Block Size: Seconds");
    IniciaComando("?J", 4, Handler(&ProtocoloM620::RespuestaSegundos));
}

void ProtocoloM620::RespuestaSegundos() {
    PonReloj(true, TiempoRespuesta);
    if (!EcoCorrecto()) return;
    const auto segundos = CifrasSinTipo(*this);
    if (!segundos) {
        Log("Incorrect response from instrument");
        return;
    }
    Segundos = static_cast<std::int32_t>(*segundos);
    // Minutes and seconds together as a fraction of a day: 1 minute 30 seconds gives 90 /
    // kSecondsPerDay.
    Config.PeriodoIntegracion = (Minutos * 60.0 + Segundos) / lumetra::kSecondsPerDay;
    PideAjuste(0);
}

// ajuste_ records the step in progress, so that RespuestaAjuste can look up which field its answer
// fills.
void ProtocoloM620::PideAjuste(std::size_t indice) {
    ajuste_ = indice;
    const bool dosCanales = Config.Tipo == 'H';
    const std::size_t total = dosCanales ? kAjustesH.size() : kAjustes1.size();
    if (indice >= total) {
        // "?R" with 24: one echo plus six three-digit fields, each with a separator; the last
        // field sits at bytes 21 to 23.
        IniciaComando("?R", 24, Handler(&ProtocoloM620::RespuestaReloj));
        return;
    }
    const PasoAjuste& paso = dosCanales ? kAjustesH[indice] : kAjustes1[indice];
    IniciaComando(paso.comando, kLongitudAjuste, Handler(&ProtocoloM620::RespuestaAjuste));
}

void ProtocoloM620::RespuestaAjuste() {
    PonReloj(true, TiempoRespuesta);
    if (!EcoCorrecto()) return;
    const auto valor = Cifras(*this, 2, 4);
    if (!valor) {
        Log("Incorrect response from instrument");
        return;
    }
    const auto v = static_cast<std::int32_t>(*valor);
    // The same table as in PideAjuste is chosen, because Config.Tipo has not changed since "?I".
    const Ajuste ajuste = (Config.Tipo == 'H' ? kAjustesH[ajuste_] : kAjustes1[ajuste_]).ajuste;
    switch (ajuste) {
    case Ajuste::Interrupciones: PonBits(Config.Interrupciones, v); break;
    case Ajuste::Dip1: Config.Dip[0] = v; break;
    case Ajuste::Dip2: Config.Dip[1] = v; break;
    case Ajuste::Pico1: Config.Pico[0] = v; break;
    case Ajuste::Pico2: Config.Pico[1] = v; break;
    case Ajuste::Umbral1: Config.Umbral[0] = v; break;
    case Ajuste::Umbral2: Config.Umbral[1] = v; break;
    case Ajuste::Canales: PonBits(Config.CanalOn, v); break;
    }
    // Each good answer asks for the next step; after the last step PideAjuste moves on to the
    // clock.
    PideAjuste(ajuste_ + 1);
}

// "?R": hours, minutes, seconds, day, month, year - 2000, three digits each behind the echo,
// each followed by a separator.
void ProtocoloM620::RespuestaReloj() {
    // The echo is not tested here; any field that cannot be read only drops the clock correction
    // and does not hold up the download.
    PonReloj(true, TiempoRespuesta);
    std::array<int, 6> campos{};
    bool legible = true;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        // Field i stands at bytes 1 + 4i to 3 + 4i: field 0 at 1..3, field 5 at 21..23.
        const auto n = Cifras(*this, 1 + 4 * i, 3 + 4 * i);
        legible = legible && n.has_value();
        campos[i] = static_cast<int>(n.value_or(0));
    }
    const auto instrumento =
        legible ? lumetra::EncodeDateTime({{2000 + campos[5], campos[4], campos[3]}, {campos[0], campos[1], campos[2], 0}})
                : std::nullopt;
    if (instrumento) {
        // The offset is the PC's local time minus the recorder's time.
        DesfaseReloj = clock().localNow() - *instrumento;
    } else {
        Log("Instrument clock not readable; no clock correction");
        DesfaseReloj = 0;
    }
    // Tells RespuestaVersion to go on to the data size, rather than report as LeeVersion's read
    // does.
    ModoDescarga = true;
    IniciaComando("?X0", kLongitudVersion, Handler(&ProtocoloM620::RespuestaVersion));
}

void ProtocoloM620::RespuestaVersion() {
    const std::string_view texto = TextoBuffer();
    if (texto.size() <= kMinimoVersion) {
        // Asked again at once, a few times; then the running timer decides, as for a silent
        // recorder (each resend restarts it, so endless resends would keep it from firing).
        Reintentos += 1;
        // Reintentos was reset by IniciaComando for "?X0", so three immediate resends happen. On
        // the fourth short reply the timer is left running without a restart, and it ends the
        // step.
        if (Reintentos >= kIntentosVersion) {
            Log("Incorrect response from instrument");
            return;
        }
        PonReloj(true, TiempoRespuesta);
        Reintenta();
        return;
    }
    if (auto* destino = identidad()) {
        // The firmware text is built from characters 16, 18 and 19 with a dot: '2', '1', '3' there
        // give "2.13".
        destino->setFirmware(std::string{texto[16], '.', texto[18], texto[19]});
        const auto z = texto.find('Z');
        // The model is ten characters taken from the first 'Z', or from the start when there is
        // none.
        destino->setModelo(std::string(Subtexto(texto, z == std::string_view::npos ? 0 : z, 10)));
    }
    // Reached by both callers. A settings read ends here with InformaValor(0), while a download
    // goes on to "?V".
    PonReloj(false, TiempoRespuesta);
    if (!ModoDescarga) {
        InformaValor(0);
        return;
    }
    IniciaComando("?V", 5, Handler(&ProtocoloM620::RespuestaTamano));
}

void ProtocoloM620::RespuestaTamano() {
    PonReloj(true, TiempoRespuesta);
    if (!EcoCorrecto()) return;
    // Four little-endian size bytes behind the one-byte echo.
    const std::uint32_t n = static_cast<std::uint32_t>(BufferSerie[1]) | static_cast<std::uint32_t>(BufferSerie[2]) << 8 |
                            static_cast<std::uint32_t>(BufferSerie[3]) << 16 |
                            static_cast<std::uint32_t>(BufferSerie[4]) << 24;
    // A size larger than the memory, or a memory not known, ends the download as a failure before
    // anything is requested.
    if (Config.Me <= 0 || n > static_cast<std::uint32_t>(Config.Me)) {
        Log("Data size " + std::to_string(n) + " exceeds the instrument memory of " + std::to_string(Config.Me) +
            " bytes");
        PonReloj(false, TiempoRespuesta);
        AvisaFin(0);
        return;
    }
    TotalEsperado = n;
    // With its fraction: a few kilobytes of a 2 MB memory are a quarter of a percent, not 0.
    Estadistica.Memoria = static_cast<double>(n) * 100.0 / static_cast<double>(Config.Me);
    // Rounded up: a size one byte past a multiple of kDatosPaquete needs one more packet.
    TotalPaquetes = (n + kDatosPaquete - 1) / kDatosPaquete;
    Recibidos = 0;
    Estadistica.Paquetes = 0;
    if (n == 0) {
        final_ = ComandoFinal::ReinicioSinDatos;
        // An empty recorder is only restarted; FinReinicio then reports an empty download as a
        // success.
        IniciaComando("?E", 1, Handler(&ProtocoloM620::FinReinicio));
        return;
    }
    Imagen.clear();
    Imagen.reserve(n);
    Log("Starting XMODEM download");
    LimpiaBuffer();
    PonReloj(true, kTiempoPrimerPaquete);
    LongitudRespuesta = kLongitudPaquete;
    // Set directly rather than through IniciaComando, because packets are not echoed. A whole
    // packet, or a lone EOT, calls RecibePaquete.
    Respuesta = Handler(&ProtocoloM620::RecibePaquete);
    Reintentos = 0;
    TransferenciaEmpezada = true;
    // "C" goes out when the calendar second has moved on.
    Log(".");
    segundoC_ = clock().calendarSeconds();
    inicioC_ = clock().monotonicMs();
    esperaC_ = true;
    // At least 1 ms, so the pause is always a separate step even when the second changes now.
    ProgramaPausa(std::max(1, clock().msUntilCalendarSecond(segundoC_ + 1, inicioC_, 1000)));
}

void ProtocoloM620::TrasPausa() {
    // Every other pause (a character's 25 ms, the wait after 'E') belongs to the echo exchange,
    // and so does the case where the handler has changed since "C" was planned.
    if (!esperaC_ || Respuesta != Handler(&ProtocoloM620::RecibePaquete)) {
        esperaC_ = false;
        ProtocoloKORVAT::TrasPausa();
        return;
    }
    // The pause may end before the second has moved on; if so, it is set again for the time that
    // is left.
    if (const int resto = clock().msUntilCalendarSecond(segundoC_ + 1, inicioC_, 1000); resto > 0) {
        ProgramaPausa(resto);
        return;
    }
    esperaC_ = false;
    Responde('C');
    // Bytes that came during the wait are looked at now, because DatosRecibidos deferred them
    // while the pause was pending.
    CompruebaRespuesta();
}

bool ProtocoloM620::RespuestaTerminada() const {
    // A single EOT is complete although it is shorter than LongitudRespuesta; with that,
    // CompruebaRespuesta hands it over at once.
    return Respuesta == Handler(&ProtocoloM620::RecibePaquete) && Recibidos == 1 && BufferSerie[0] == kEOT;
}

void ProtocoloM620::RecibePaquete() {
    PonReloj(true, TiempoRespuesta);
    if (Recibidos == 0) return;
    const std::uint8_t primero = BufferSerie[0];
    if (primero == kEOT) {
        Log("EOT received; sending ACK");
        LimpiaBuffer();
        Responde(static_cast<char>(kACK));
        PonReloj(false, TiempoRespuesta);
        // The image is compared with the announced size before any trimming: fewer bytes than
        // announced means a failure, even though the end was clean.
        if (Imagen.size() < TotalEsperado) {
            // The recorder stopped before the size it announced: the image is incomplete.
            Log("Transfer ended after " + std::to_string(Imagen.size()) + " of " + std::to_string(TotalEsperado) +
                " bytes");
            AvisaFin(0);
            return;
        }
        // Only the padding of the last packet is cut off.
        Imagen.resize(TotalEsperado);
        AvisaFin('1');
        return;
    }
    if (primero != kSTX || Recibidos < kLongitudPaquete) return;  // wait for a whole packet or the time-out

    const unsigned numero = BufferSerie[1];
    const unsigned complemento = BufferSerie[2];
    // Packet numbers run modulo 256: after 255 accepted packets, the expected number is 0.
    const unsigned esperado = static_cast<unsigned>(Estadistica.Paquetes + 1) % 256;
    const unsigned anterior = static_cast<unsigned>(Estadistica.Paquetes) % 256;
    // A repeat carries the number of the last accepted packet. None can be a repeat before the
    // first one has been accepted.
    if (numero + complemento == 255 && Estadistica.Paquetes > 0 && numero == anterior) {
        // The sender missed our ACK and repeats the last packet: acknowledge it again, keep nothing.
        Log("Repeated packet " + std::to_string(numero) + "; sending ACK");
        Reintentos = 0;  // an answered packet: the count is of time-outs in a row
        LimpiaBuffer();
        Responde(static_cast<char>(kACK));
        return;
    }
    if (numero + complemento != 255 || numero != esperado) {
        Log("Packet number mismatch");
        Log("Received:" + std::to_string(numero) + " Expected:" + std::to_string(esperado));
        RechazaPaquete("Bytes recibidos=" + std::to_string(Recibidos));
        return;
    }
    // The CRC covers the data bytes and is stored big-endian right behind them.
    const std::uint16_t calculado = Crc16_1021(0, BufferSerie.data() + 3, kDatosPaquete);
    const auto recibido = static_cast<std::uint16_t>(BufferSerie[1027] << 8 | BufferSerie[1028]);
    if (calculado != recibido) {
        Log("CRC mismatch");
        RechazaPaquete("Bytes recibidos=" + std::to_string(Recibidos));
        return;
    }
    // Every announced packet has already been accepted, so any further data packet is refused.
    if (static_cast<std::uint32_t>(Estadistica.Paquetes) >= TotalPaquetes) {
        Log("Packet beyond the announced data size");
        RechazaPaquete("Bytes recibidos=" + std::to_string(Recibidos));
        return;
    }
    AceptaPaquete();
}

void ProtocoloM620::RechazaPaquete(const std::string& motivo) {
    Log(motivo);
    Errores += 1;
    // A NAKed packet is still an answer, and Reintentos counts only time-outs in a row.
    Reintentos = 0;
    LimpiaBuffer();
    Responde(static_cast<char>(kNAK));
}

void ProtocoloM620::AceptaPaquete() {
    Log("CRC correct; sending ACK");
    Estadistica.Paquetes += 1;
    Reintentos = 0;
    TotalBytes += Recibidos;
    Estadistica.Porcentaje =
        static_cast<std::int32_t>(static_cast<std::uint64_t>(Estadistica.Paquetes) * 100 / TotalPaquetes);
    CalculaVelocidad();
    InformaProgreso();
    Imagen.insert(Imagen.end(), BufferSerie.begin() + 3, BufferSerie.begin() + 3 + kDatosPaquete);
    LimpiaBuffer();
    Responde(static_cast<char>(kACK));
    if (static_cast<std::uint32_t>(Estadistica.Paquetes) == TotalPaquetes) {
        // After the last packet only EOT is awaited, so a single byte completes the reply. If no
        // EOT comes, the base ExcesoTiempo ends the transfer once its packet count is reached.
        LongitudRespuesta = 1;
        PonReloj(true, TiempoRespuesta);
    }
}

void ProtocoloM620::Reintenta() {
    // UltimoComando holds the last byte sent with Responde, or the last echo command, and it picks
    // the kind of retry.
    const char primero = UltimoComando.empty() ? '\0' : UltimoComando[0];
    Log("Expected Bytes=" + std::to_string(LongitudRespuesta) + " Received Bytes=" + std::to_string(Recibidos));
    LimpiaBuffer();
    // After an ACK or a NAK with no packet following, a NAK asks for the packet again.
    if (primero == static_cast<char>(kNAK) || primero == static_cast<char>(kACK)) {
        Log("Sending NAK. ");
        Responde(static_cast<char>(kNAK));
        return;
    }
    if (primero == 'C' && Respuesta == Handler(&ProtocoloM620::RecibePaquete)) {
        // No first packet yet: ask again, with the packet handler still armed.
        CancelaPausa();
        // Cancels the calendar-second wait, so "C" is not sent a second time when the pause runs
        // out.
        esperaC_ = false;
        LongitudRespuesta = kLongitudPaquete;
        Responde('C');
        return;
    }
    // Any echo command is sent again from its first character.
    ProtocoloKORVAT::Reintenta();
}

void ProtocoloM620::FinReinicio() {
    final_ = ComandoFinal::Ninguno;
    PonReloj(false, TiempoRespuesta);
    AvisaFin('1');
}

// Reached as the handler of "?B", the erase, which ends with code 0.
void ProtocoloM620::Mide() {
    final_ = ComandoFinal::Ninguno;
    PonReloj(false, TiempoRespuesta);
    AvisaFin(0);
}

bool ProtocoloM620::ExcesoTiempo() {
    if (final_ == ComandoFinal::Ninguno) return ProtocoloKORVAT::ExcesoTiempo();
    // The 'E' is out and its one-second wait is running: the end comes with the pause.
    if (EsperaTrasE()) return true;
    Reintentos += 1;
    // IniciaComando reset Reintentos, so the end command is sent up to three more times; the
    // fourth time-out gives up.
    if (Reintentos < kReintentosFinal) {
        Reintenta();
        return true;
    }
    CancelaPausa();
    const ComandoFinal final = final_;
    final_ = ComandoFinal::Ninguno;
    if (final == ComandoFinal::ReinicioSinDatos) {
        // Nothing was recorded, so nothing is lost: the download ends as an empty one.
        Log("The recorder did not confirm the restart of the recording");
        // A restart of an empty recorder that is not confirmed still ends as a success, because no
        // recording depends on it.
        AvisaFin('1');
        return false;
    }
    Log(final == ComandoFinal::Borrado ? "The recorder did not confirm the erase of its memory"
                                       : "The recorder did not confirm the restart of the recording");
    AvisaFin(kFinSinConfirmar);
    return false;
}

// Settings reads --------------------------------------------------------------------------

void ProtocoloM620::LeeVersion() {
    // Makes RespuestaVersion report the read through InformaValor instead of going on to the data
    // size.
    ModoDescarga = false;
    IniciaComando("?X0", kLongitudVersion, Handler(&ProtocoloM620::RespuestaVersion));
}
void ProtocoloM620::LeeMinutos() { Lee("?I", 4, Lectura::Minutos); }
void ProtocoloM620::LeeSegundos() { Lee("?J", 4, Lectura::Segundos); }
// Length 8: one echo plus seven answer bytes.
void ProtocoloM620::LeeMemoria() { Lee("?v", 8, Lectura::Memoria); }
void ProtocoloM620::LeeUmbralDip() { Lee("?i1", 5, Lectura::Dip); }
void ProtocoloM620::LeeUmbralPico() { Lee("?j1", 5, Lectura::Pico); }
void ProtocoloM620::LeeTransitorio() { Lee("?r1", 5, Lectura::Transitorio); }

void ProtocoloM620::Lee(const char* comando, std::uint32_t longitud, Lectura lectura) {
    lectura_ = lectura;
    IniciaComando(comando, longitud, Handler(&ProtocoloM620::RespuestaLectura));
}

void ProtocoloM620::RespuestaIlegible() {
    Log("Incorrect response from instrument");
    // The timer is re-armed, so the command is asked again on the time-out.
    PonReloj(true, TiempoRespuesta);
}

void ProtocoloM620::RespuestaLectura() {
    if (!EcoCorrecto()) return RespuestaIlegible();
    switch (lectura_) {
    case Lectura::Minutos:
    case Lectura::Segundos: {
        // The type bits are masked in the first and last bytes; the middle byte keeps the default
        // 0xFF mask.
        const auto valor = Cifras(*this, 1, 3, 0x3F, 0x3F);
        if (!valor) return RespuestaIlegible();
        PonReloj(false, TiempoRespuesta);
        InformaValor(static_cast<std::int32_t>(*valor));
        return;
    }
    case Lectura::Memoria: {
        // Bit 0x40 of the first answer byte is reported as a separate flag and cleared before the
        // digits are read.
        const bool marca = Recibidos > 1 && (BufferSerie[1] & 0x40) != 0;
        const auto valor = Cifras(*this, 1, 7, static_cast<std::uint8_t>(~0x40));
        if (!valor) return RespuestaIlegible();
        PonReloj(false, TiempoRespuesta);
        InformaValor2(static_cast<std::int32_t>(*valor), marca);
        return;
    }
    case Lectura::Dip:
    case Lectura::Pico:
    case Lectura::Transitorio: {
        const auto valor = Cifras(*this, 2, 4);
        if (!valor) return RespuestaIlegible();
        PonReloj(false, TiempoRespuesta);
        // A transient threshold that is read also updates Config.Umbral[0], which the set-up reads
        // fill as well.
        if (lectura_ == Lectura::Transitorio) Config.Umbral[0] = static_cast<std::int32_t>(*valor);
        InformaValor(static_cast<std::int32_t>(*valor));
        return;
    }
    }
}

// Settings steps ---------------------------------------------------------------------------

void ProtocoloM620::Paso(const char* comando, std::uint32_t longitud) {
    // Each step passes a length of n - 1 for its n-character command, so no answer is awaited;
    // PasoHecho runs once the last character is out.
    IniciaComando(comando, longitud, Handler(&ProtocoloM620::PasoHecho));
}

void ProtocoloM620::PasoHecho() {
    PonReloj(false, TiempoRespuesta);
    InformaValor(0);
}

void ProtocoloM620::SubeMinutos() { Paso("?T", 1); }
void ProtocoloM620::BajaMinutos() { Paso("?t", 1); }
void ProtocoloM620::SubeSegundos() { Paso("?U", 1); }
void ProtocoloM620::BajaSegundos() { Paso("?u", 1); }
void ProtocoloM620::SubeDip() { Paso("?P1", 2); }
void ProtocoloM620::BajaDip() { Paso("?p1", 2); }
void ProtocoloM620::SubePico() { Paso("?Q1", 2); }
void ProtocoloM620::BajaPico() { Paso("?q1", 2); }
void ProtocoloM620::SubeTransitorio() { Paso("?K1", 2); }
void ProtocoloM620::BajaTransitorio() { Paso("?k1", 2); }
void ProtocoloM620::CambiaCircular() { Paso("?x0", 2); }

// Both end commands keep the reply timer running, so a recorder that never echoes them is noticed.
void ProtocoloM620::BorraMemoria() {
    final_ = ComandoFinal::Borrado;
    // A pointer to the virtual Mide still dispatches to ProtocoloM620::Mide, so a confirmed erase
    // ends through it with code 0.
    IniciaComando("?B", 1, &ProtocoloKORVAT::Mide);
}

void ProtocoloM620::ReiniciaMedida() {
    final_ = ComandoFinal::Reinicio;
    // The 'E' adds its one-second wait before FinReinicio runs, and the time-outs of that wait are
    // skipped in ExcesoTiempo.
    IniciaComando("?E", 1, Handler(&ProtocoloM620::FinReinicio));
}
