/*
 * Identifies the attached instrument through a chain of probes. The member pointer Respuesta picks
 * the handler for the next complete reply. espera_ records why a pause was asked for, so TrasPausa
 * resumes the right step. Every finished branch goes through Identificado, which clears Respuesta,
 * stops the reply timer and reports a type letter to the owner. Despierta starts the text-command
 * chain (repeated "\r", then directory, version and ID queries). MandaInterrogacion starts the
 * one-byte "?" then four-byte "I" chain.
 */
#include "ProtocoloIdent.h"

#include <algorithm>

#include "TextoRespuesta.h"

using lumetra::NumeroDecimal;
using lumetra::Subtexto;

namespace {

// kIntentos is the number of time-outs before giving up. kRepeticionesOk is how many times "\r" is
// resent after an ok reply. kMaxPasadas bounds the restarts from Despierta.
constexpr int kIntentos = 5;
constexpr int kRepeticionesOk = 10;
constexpr int kMaxPasadas = 5;
constexpr int kTiempoRetorno = 1500;
constexpr int kTiempoComando = 1000;

bool Contiene(std::string_view texto, std::string_view marca) { return texto.find(marca) != std::string_view::npos; }

}  // namespace

ProtocoloIdent::ProtocoloIdent() {
    LimpiaBuffer();
    Config.Tipo = '?';
    Imagen.resize(0);
}

// Wake-up: wait for the next calendar second, then "\r".
void ProtocoloIdent::Despierta() {
    Config.Tipo = '?';
    Respuesta = &ProtocoloIdent::RespuestaOk;
    PonReloj(false, 1000);
    Reintentos = 0;
    LongitudRespuesta = 0;
    LimpiaBuffer();
    ContadorOk = 0;
    UltimoComando = "\r";
    Inicio = clock().calendarSeconds();
    inicioMonotono_ = clock().monotonicMs();
    espera_ = Espera::PrimerRetorno;
    // Even when the next second has already come, the send is deferred to TrasPausa rather than
    // done here.
    ProgramaPausa(std::max(1, clock().msUntilCalendarSecond(Inicio + 1, inicioMonotono_, 1000)));
}

// KORVAT probe: " . . ", two calendar seconds, then "?".
void ProtocoloIdent::MandaInterrogacion() {
    Config.Tipo = '?';
    Respuesta = &ProtocoloIdent::MandaI;
    PonReloj(false, 2000);
    // The echo of the probe is a single byte, so one received byte completes the reply.
    LongitudRespuesta = 1;
    LimpiaBuffer();
    Reintentos = 0;
    UltimoComando = "?";
    Envia(" . . ");
    Inicio = clock().calendarSeconds();
    inicioMonotono_ = clock().monotonicMs();
    espera_ = Espera::Interrogacion;
    ProgramaPausa(std::max(1, clock().msUntilCalendarSecond(Inicio + 2, inicioMonotono_, 2000)));
}

void ProtocoloIdent::TrasPausa() {
    const Espera espera = espera_;
    espera_ = Espera::Ninguna;
    switch (espera) {
    case Espera::PrimerRetorno:
        // The timer fired before the calendar reached the second: the remainder is rescheduled,
        // keeping the same wait reason.
        if (const int resto = clock().msUntilCalendarSecond(Inicio + 1, inicioMonotono_, 1000); resto > 0) {
            espera_ = espera;  // the timer came early
            ProgramaPausa(resto);
            return;
        }
        Envia(UltimoComando);
        PonReloj(true, kTiempoRetorno);
        // Pasadas is raised after Despierta returns, so this check sees the new count. The "\r" of
        // the pass over the limit still goes out before the '?' result.
        if (Pasadas > kMaxPasadas) {
            PonReloj(false, 1000);
            Config.Tipo = '?';
            Identificado('?');
        }
        return;
    case Espera::Interrogacion:
        if (const int resto = clock().msUntilCalendarSecond(Inicio + 2, inicioMonotono_, 2000); resto > 0) {
            espera_ = espera;
            ProgramaPausa(resto);
            return;
        }
        Envia(UltimoComando);
        PonReloj(true, kTiempoComando);
        return;
    case Espera::PeticionId:
        // The "id?\r" request follows the 2000 ms pause and gets a longer 3000 ms reply timer.
        PonReloj(true, 3000);
        Envia(UltimoComando);
        return;
    case Espera::Ninguna:
        return;
    }
}

void ProtocoloIdent::DatosRecibidos(const std::uint8_t* bytes, std::size_t cuenta) {
    // During a pause the owner's next write purges the port, so these bytes would never be read.
    if (PausaPendiente()) return;
    AnadeAlBuffer(bytes, cuenta);
    // Once Identificado has cleared Respuesta, later bytes only accumulate.
    if (Respuesta && RespuestaCompleta()) (this->*Respuesta)();
}

bool ProtocoloIdent::RespuestaCompleta() const {
    // A nonzero LongitudRespuesta means a fixed-length reply. Otherwise the reply is complete when
    // it ends in "}\n", "\r\n" or "}\r".
    if (LongitudRespuesta != 0) return Recibidos >= LongitudRespuesta;
    if (Recibidos < 2) return false;
    const char penultimo = static_cast<char>(BufferSerie[Recibidos - 2]);
    const char ultimo = static_cast<char>(BufferSerie[Recibidos - 1]);
    return (penultimo == '}' && ultimo == '\n') || (penultimo == '\r' && ultimo == '\n') ||
           (penultimo == '}' && ultimo == '\r');
}

bool ProtocoloIdent::ExcesoTiempo() {
    Reintentos += 1;
    Log("No response on attempt " + std::to_string(Reintentos));
    // The buffer is cleared so a partial reply does not join the answer to the resend. On the
    // fifth time-out the result is '?' and the timer is not restarted.
    if (Reintentos < kIntentos) {
        LimpiaBuffer();
        Envia(UltimoComando);
        return true;
    }
    LongitudRespuesta = 0;
    Identificado('?');
    return false;
}

void ProtocoloIdent::Identificado(char letra) {
    Respuesta = nullptr;
    PonReloj(false, 1000);
    AvisaFin(letra);
}

void ProtocoloIdent::RespuestaOk() {
    std::string_view texto = TextoBuffer();
    // Leading CR and LF, such as the echo of "\r", are skipped before the "{ok}" test.
    const auto inicio = texto.find_first_not_of("\r\n");
    texto = inicio == std::string_view::npos ? std::string_view{} : texto.substr(inicio);
    if (!texto.starts_with("{ok}")) return;  // keep waiting; the time-out resends
    PonReloj(false, 1000);
    Log("Zavik instrument detected");
    Reintentos = 0;
    LongitudRespuesta = 0;
    LimpiaBuffer();
    ContadorOk += 1;
    // ContadorOk 1 to 10 resends "\r", so the eleventh ok reply moves on.
    if (ContadorOk <= kRepeticionesOk) {
        Envia(UltimoComando);
        PonReloj(true, kTiempoRetorno);
        return;
    }
    // On this branch the ID request waits out a 2000 ms pause and expects a 7-byte reply.
    if (PuertoQ58()) {
        Respuesta = &ProtocoloIdent::RespuestaID;
        UltimoComando = "id?\r";
        LongitudRespuesta = 7;
        espera_ = Espera::PeticionId;
        ProgramaPausa(2000);
        return;
    }
    Respuesta = &ProtocoloIdent::RespuestaDirectorio;
    UltimoComando = "{100,dir,}\r";
    PonReloj(true, kTiempoComando);
    Envia(UltimoComando);
}

void ProtocoloIdent::PideDirectorio() { Pregunta("{100,dir,}\r", &ProtocoloIdent::RespuestaDirectorio); }

void ProtocoloIdent::Pregunta(const char* comando, Manejador respuesta) {
    Reintentos = 0;
    LongitudRespuesta = 0;
    LimpiaBuffer();
    Respuesta = respuesta;
    UltimoComando = comando;
    Envia(UltimoComando);
    PonReloj(true, kTiempoComando);
}

void ProtocoloIdent::RespuestaDirectorio() {
    PonReloj(false, 1000);
    const std::string_view texto = TextoBuffer();
    // The order of the tests matters: a reply holding several markers takes the first matching
    // branch.
    if (Contiene(texto, "{250,")) {
        Log("Zavik Q58 Detected");
        Config.Tipo = '3';
        Identificado('3');
    } else if (Contiene(texto, "{102,")) {
        Pregunta("VC?\r", &ProtocoloIdent::RespuestaVersion);
    } else if (Contiene(texto, "{busy}")) {
        Config.Tipo = 'L';
        Identificado('L');
    } else {
        Despierta();  // the pass limit is checked once its "\r" has gone out
        Pasadas += 1;
    }
}

void ProtocoloIdent::RespuestaVersion() {
    PonReloj(false, 1000);
    const std::string_view texto = TextoBuffer();
    const bool esM640 = Contiene(texto, "Zavik M640");
    const auto v = texto.find('V');
    if (esM640) {
        Log("ZVM640 Detected");
        Config.Tipo = 'F';
    }
    if (esM640 && v != std::string_view::npos) {
        if (auto* destino = identidad()) {
            destino->setModelo(std::string(Subtexto(texto, 15, 10)));
            destino->setFirmware(std::string(Subtexto(texto, v, 3)) + "." + std::string(Subtexto(texto, v + 4, 2)));
        }
        // The version digits come from fixed offsets around 'V'. For "V01.06" the characters are
        // "01" and "06", so the number is 106, and the firmware text is "V01" + "." + "06".
        const std::string cifras = std::string(Subtexto(texto, v + 1, 2)) + std::string(Subtexto(texto, v + 4, 2));
        // Fewer than four characters near the end of the text make the version unreadable.
        const auto numero = cifras.size() == 4 ? NumeroDecimal(cifras) : std::nullopt;
        if (!numero) {
            Log("Firmware version not readable");
            Config.Tipo = '?';
            Identificado('?');
            return;
        }
        // Versions below 106, such as "V01.05", mark the type 'X' before the ID query.
        if (*numero < 106) Config.Tipo = 'X';
        Pregunta("ID?\r", &ProtocoloIdent::RespuestaID);
        return;
    }
    auto q = texto.find(", V");
    if (q == std::string_view::npos) q = texto.find(", R");
    if (q == std::string_view::npos) {
        // Not understood: the time-out asks again and finally gives '?'.
        PonReloj(true, kTiempoComando);
        return;
    }
    // For ", V2.15" the digit at q+3 is 2, so n is read from "15" at q+5 and the type is 'P'. A
    // digit of 3 or 4 gives 'a' without reading n.
    const int d = static_cast<int>(NumeroDecimal(Subtexto(texto, q + 3, 1)).value_or(0));
    if (d == 3 || d == 4) {
        Log("B7N R3.x");
        Config.Tipo = 'a';
    } else {
        const auto n = NumeroDecimal(Subtexto(texto, q + 5, 2)).value_or(0);
        if (n >= 10 && n <= 19) {
            Log("Tervion B7M Detected");
            Config.Tipo = 'P';
        } else {
            Log("Tervion B7N Detected");
            Config.Tipo = 'A';
        }
    }
    Identificado(Config.Tipo);
}

void ProtocoloIdent::RespuestaID() {
    const std::string_view texto = TextoBuffer();
    const auto coma = texto.find(',');
    const bool conSerie = coma != std::string_view::npos;
    if (PuertoQ58()) {
        PonReloj(false, 1000);
        Log("Instrument ID downloaded");
    }
    // The serial text is 12 characters starting two past the first comma.
    if (conSerie && identidad()) identidad()->setNumeroSerie(std::string(Subtexto(texto, coma + 2, 12)));
    // On this branch the ID reply comes before the directory query. Otherwise identification ends
    // with the type already set by the version reply.
    if (PuertoQ58()) {
        PideDirectorio();
        return;
    }
    PonReloj(false, 1000);
    Identificado(Config.Tipo);
}

void ProtocoloIdent::MandaI() {
    // "I" is sent only after the echoed '?' has arrived.
    if (BufferSerie[0] != '?') {
        Log("MandaI con BufferSerie[0]!='?'");
        return;
    }
    LongitudRespuesta = 4;
    UltimoComando = "I";
    Respuesta = &ProtocoloIdent::DecodificaI;
    Envia(UltimoComando);
}

void ProtocoloIdent::DecodificaI() {
    if (BufferSerie[0] != '?') {
        Config.Tipo = '?';
        return;
    }
    // Only the top two bits of bytes 1 to 3 are used. Byte 1 0x40 with byte 3 0xC0 gives b1 1 and
    // b3 3, so the type is 's'.
    const unsigned b1 = BufferSerie[1] >> 6;
    const unsigned b2 = BufferSerie[2] >> 6;
    const unsigned b3 = BufferSerie[3] >> 6;
    switch (b1) {
    case 0:
        if (b2 == 0) {
            Log("Kibo R Detected");
            Config.Tipo = 'N';
            Config.Me = 130304;
        } else {
            Log("PXL-4 Detected");
            Config.Tipo = 'R';
            Config.Me = 2162688;
        }
        break;
    case 1:
        if (b3 == 0) {
            Log("MultiKORVAT");
            Config.Tipo = 'T';
            Config.Me = 1032234;
        } else if (b3 == 1) {
            Log("KORVAT NT");
            Config.Tipo = 't';
            Config.Me = 4324848;
        } else if (b3 == 3) {
            Log("KORVAT ST");
            Config.Tipo = 's';
            Config.Me = 4324848;
        }
        break;
    case 2:
        Config.Tipo = '1';
        Config.Me = 2162160;
        break;
    default:
        Log("Unknown response");
        Config.Me = 0;
        break;
    }
    Log("Memory size =" + std::to_string(Config.Me));
    Identificado(Config.Tipo);
}
