#include "ProtocoloKORVAT.h"

#include <cstring>

namespace {
constexpr int kPausaCaracter = 25;
constexpr int kPausaTrasE = 1000;
constexpr int kReintentos = 4;
}  // namespace

ProtocoloKORVAT::ProtocoloKORVAT() {
    LimpiaBuffer();
    Imagen.clear();
    Config.Tipo = 'N';
}

void ProtocoloKORVAT::DatosRecibidos(const std::uint8_t* bytes, std::size_t cuenta) {
    AnadeAlBuffer(bytes, cuenta);
    if (PausaPendiente()) return;  // looked at once the pending character has gone out
    CompruebaRespuesta();
}

void ProtocoloKORVAT::CompruebaRespuesta() {
    if (Respuesta && LongitudRespuesta != 0 && (Recibidos >= LongitudRespuesta || RespuestaTerminada())) {
        (this->*Respuesta)();
    }
}

void ProtocoloKORVAT::IniciaComando(const std::string& comando, std::uint32_t longitud, Manejador manejador,
                                    bool relojEncendido, int intervalo) {
    CancelaPausa();
    LimpiaBuffer();
    Reintentos = 0;
    Respuesta = manejador;
    LongitudRespuesta = longitud;
    UltimoComando = comando;
    PonReloj(relojEncendido, intervalo < 0 ? TiempoRespuesta : intervalo);
    EnviaEco();
}

void ProtocoloKORVAT::EnviaEco() {
    PosicionEco += 1;
    if (Respuesta != &ProtocoloKORVAT::EnviaEco) {
        // A new command begins: its handler waits until the echoes have been checked.
        Log("   ");
        RespuestaCompleta = false;
        LongitudGuardada = LongitudRespuesta;
        LongitudRespuesta = 1;
        PosicionEco = 1;
        RespuestaGuardada = Respuesta;
        Respuesta = &ProtocoloKORVAT::EnviaEco;
    } else {
        Log("   ");
        const bool igual = Recibidos <= UltimoComando.size() &&
                           std::memcmp(UltimoComando.data(), BufferSerie.data(), Recibidos) == 0;
        if (!igual) {
            Log("Incorrect response from instrument");
            Respuesta = RespuestaGuardada;
            LongitudRespuesta = LongitudGuardada;
            return;
        }
        LongitudRespuesta += 1;
    }
    if (PosicionEco == static_cast<std::int32_t>(UltimoComando.size())) {
        Respuesta = RespuestaGuardada;
        LongitudRespuesta = LongitudGuardada;
        if (LongitudGuardada + 1 == UltimoComando.size()) RespuestaCompleta = true;
    }
    espera_ = Espera::Caracter;
    ProgramaPausa(kPausaCaracter);
}

void ProtocoloKORVAT::TrasPausa() {
    const Espera espera = espera_;
    espera_ = Espera::Ninguna;
    if (espera == Espera::TrasE) {
        if (Respuesta) (this->*Respuesta)();
        return;
    }
    if (espera != Espera::Caracter) return;
    if (PosicionEco < 1 || PosicionEco > static_cast<std::int32_t>(UltimoComando.size())) return;
    const char caracter = UltimoComando[static_cast<std::size_t>(PosicionEco - 1)];
    // A byte of the previous reply that came late (after its handler ran, or during the pause)
    // is not the echo of this command.
    if (PosicionEco == 1) LimpiaBuffer();
    Envia(std::string(1, caracter));
    if (!RespuestaCompleta) {
        CompruebaRespuesta();  // bytes that came during the pause
        return;
    }
    if (caracter == 'E') {
        espera_ = Espera::TrasE;
        ProgramaPausa(kPausaTrasE);
        return;
    }
    if (Respuesta) (this->*Respuesta)();
}

void ProtocoloKORVAT::Responde(char caracter) {
    UltimoComando = std::string(1, caracter);
    Envia(UltimoComando);
}

bool ProtocoloKORVAT::ExcesoTiempo() {
    if (static_cast<std::uint32_t>(Estadistica.Paquetes) >= TotalPaquetes) {
        CancelaPausa();
        if (!TransferenciaEmpezada) {
            // Nothing has been downloaded: a silent instrument is a failure, not an empty download.
            Log("No response from instrument");
            AvisaFin(0);
            return false;
        }
        // The recorder sent every packet but no EOT: the transfer ends here all the same.
        Log("No EOT received; sending ACK");
        if (Imagen.size() > TotalEsperado) Imagen.resize(TotalEsperado);
        LimpiaBuffer();
        Responde(static_cast<char>(kACK));
        AvisaFin('1');
        return false;
    }
    Reintentos += 1;
    if (Reintentos < kReintentos) {
        Reintenta();
        return true;
    }
    Log("Too many retries");
    // The transfer has stalled: end it as a failure, so the owner does not wait forever.
    CancelaPausa();
    AvisaFin(0);
    return false;
}

void ProtocoloKORVAT::Reintenta() {
    CancelaPausa();
    LimpiaBuffer();
    Log("Retrying last command");
    Log("Reintentando");
    Respuesta = RespuestaGuardada;
    if (Respuesta == &ProtocoloKORVAT::EnviaEco) Log("OJO");
    LongitudRespuesta = LongitudGuardada;
    PosicionEco = 0;
    EnviaEco();
}

void ProtocoloKORVAT::MandaComando(const std::string& texto, std::uint32_t longitud) {
    IniciaComando(texto, longitud, &ProtocoloKORVAT::Termina);
}

void ProtocoloKORVAT::Termina() {
    PonReloj(false, 1500);
    AvisaFin(Config.Tipo);
}

void ProtocoloKORVAT::Mide() { IniciaComando("?E", 1, &ProtocoloKORVAT::Termina); }
