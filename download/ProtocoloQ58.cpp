/*
 * Drives the Q58 download as a chain of request and reply handlers. Manda stores in Respuesta the
 * member that the next reply goes to, and Atiende calls it when the base class reports a reply.
 * The directory reply reads the counts and asks either for a header or straight for the screens.
 * The header reply starts the record requests, which give way to screen requests and finally the
 * end command. Each good record or screen frame is appended to Imagen after the count and header
 * bytes, and clears Reintentos, so only time-outs in a row end the download.
 */
#include "ProtocoloQ58.h"

#include <algorithm>
#include <cstring>

#include "ByteReader.h"

namespace {

// The framing the base class reads replies with: data frames open with "{250,dat," and close with
// "}\n", as the header describes.
const ProtocoloLlaves::Formato kFormatoQ58{"{250,dat,", "}\n", "}\n", "Too many bytes received",
                                            ProtocoloQ58::kTiempoRespuesta, 31000};

// Payload offsets (the frame offsets less 13) and the least payload each reply must carry.
constexpr std::size_t kDirFirmwareMayor = 4;
constexpr std::size_t kDirFirmwareMenor = 6;
constexpr std::size_t kDirIdentificacion = 8;
constexpr std::size_t kLongitudIdentificacion = 20;
constexpr std::size_t kDirCuentas = 28;
constexpr std::size_t kLongitudCuentas = 10;
// A directory payload must reach the last count: 28 + 10 = 38 bytes.
constexpr std::size_t kCargaDirectorio = 38;
constexpr std::size_t kCabRegistros = 2;
constexpr std::size_t kCabFuncion = 8;
constexpr std::size_t kCabBytes = 10;
constexpr std::size_t kCabIntervalo = 22;
constexpr std::size_t kCabFinal = 26;
// A header payload must reach the two bytes at kCabFinal: 26 + 2 = 28 bytes.
constexpr std::size_t kCargaCabecera = 28;
// A stored block is the frame from its length field up to and including its CRC.
constexpr std::size_t kInicioBloque = 9;
// The stored block is the payload plus six bytes, the L + 6 of the image layout.
constexpr std::size_t kBloqueSobreCarga = 6;

// Little-endian: bytes 0x34, 0x12 at `at` read as 0x1234. There is no bounds check, so the
// directory and header handlers check the payload length before reading.
std::uint16_t U16(std::span<const std::uint8_t> c, std::size_t at) {
    return static_cast<std::uint16_t>(c[at] | c[at + 1] << 8);
}

// Two little-endian halves, the lower half first.
std::uint32_t U32(std::span<const std::uint8_t> c, std::size_t at) {
    return static_cast<std::uint32_t>(U16(c, at)) | static_cast<std::uint32_t>(U16(c, at + 2)) << 16;
}

void Anade(std::vector<std::uint8_t>& imagen, std::span<const std::uint8_t> bytes) {
    imagen.insert(imagen.end(), bytes.begin(), bytes.end());
}

}  // namespace

ProtocoloQ58::ProtocoloQ58() : ProtocoloLlaves(kFormatoQ58) {
    LimpiaBuffer();
    // Tipo '3' is also the success code, because RespuestaFin ends with Finaliza(Config.Tipo).
    Config.Tipo = '3';
    Respuesta = &ProtocoloQ58::RespuestaDirectorio;
    RegistrosPorPeticion = 5;
    Area = 1;
    Imagen.resize(0);
}

void ProtocoloQ58::DatosRecibidos(const std::uint8_t* bytes, std::size_t cuenta) { RecibeBytes(bytes, cuenta); }

void ProtocoloQ58::Atiende(TipoRespuesta tipo) {
    // A data frame stops the reply timer before the handler runs. A handler that must wait again
    // restarts it through Manda or PonReloj(true, ...).
    if (tipo == TipoRespuesta::Datos) PonReloj(false, 2000);
    if (Respuesta) (this->*Respuesta)();
}

void ProtocoloQ58::Manda(const std::string& comando, std::uint32_t tramas, Manejador respuesta) {
    // The handler is stored before Pide sends, so the reply to this command reaches it.
    Respuesta = respuesta;
    TramasEsperadas = tramas;
    LongitudRespuesta = 0;
    Pide(comando, kTiempoRespuesta);
}

void ProtocoloQ58::Comienza() {
    Reintentos = 0;
    // The area choice later sends this same directory command again through EligeArea.
    Manda("{100,dir,}\r", 1, &ProtocoloQ58::RespuestaDirectorio);
}

void ProtocoloQ58::Reintenta() {
    Log("Number of received bytes =" + std::to_string(Recibidos));
    Log("Retrying last command");
    LongitudRespuesta = 0;
    Reenvia();
    // The count rises after each resend, and ExcesoTiempo compares it with kIntentos.
    Reintentos += 1;
}

bool ProtocoloQ58::ExcesoTiempo() {
    // No retry while the download has ended, while Drenando holds, or while the area question
    // waits for the user.
    if (Terminado() || Drenando() || esperaArea_) return false;
    Reintenta();
    // With kIntentos 3, the first two time-outs resend and return true; the third resends, reaches
    // 3 and ends the download with 0.
    if (Reintentos < kIntentos) return true;
    Log("Too many retries");
    Finaliza(0);  // a silent meter ends the download as a failure instead of a silent stall
    return false;
}

void ProtocoloQ58::RespuestaDirectorio() {
    const auto trama = TramaEn(0);
    // A missing frame, a bad CRC or a payload under 38 bytes counts as an error and stores
    // nothing.
    if (!trama || !trama->crcCorrecto || trama->carga.size() < kCargaDirectorio) {
        Log("Bad directory reply");
        Errores += 1;
        // A data frame stopped the reply timer: ask again. A short reply leaves it running.
        if (TipoActual() == TipoRespuesta::Datos) Manda(UltimoComando, 1, &ProtocoloQ58::RespuestaDirectorio);
        return;
    }
    const auto c = trama->carga;
    Log("Directory response received");
    Reintentos = 0;  // the time-outs that end the download are those in a row
    FirmwareMayor = U16(c, kDirFirmwareMayor);
    FirmwareMenor = U16(c, kDirFirmwareMenor);
    const auto* id = reinterpret_cast<const char*>(c.data() + kDirIdentificacion);
    // The identification takes up to 20 bytes and stops at an earlier zero byte, if there is one.
    Identificacion.assign(id, strnlen(id, kLongitudIdentificacion));
    Pantallas = U16(c, kDirCuentas);
    RegistrosArea1 = U16(c, kDirCuentas + 2);
    RegistrosArea2 = U16(c, kDirCuentas + 4);
    RegistrosArea3 = U16(c, kDirCuentas + 6);
    RegistrosConcatenados = U16(c, kDirCuentas + 8);

    const std::string firmware = std::to_string(FirmwareMayor) + "." + std::to_string(FirmwareMenor);
    Log("Firmware version=" + firmware);
    if (auto* destino = identidad()) destino->setFirmware(firmware);
    Log("Inst. ID=" + Identificacion);
    if (auto* destino = identidad()) destino->setModelo(Identificacion);
    Log("ScreenCount=" + std::to_string(Pantallas));
    Log("Rec. area 1 count=" + std::to_string(RegistrosArea1));
    Log("Rec. area 2 count=" + std::to_string(RegistrosArea2));
    Log("Rec. area 3 count==" + std::to_string(RegistrosArea3));
    Log("Concat. area count==" + std::to_string(RegistrosConcatenados));
    // Screens count as packets from the start, and each header adds its record count.
    TotalPaquetes = Pantallas;
    Imagen.clear();
    // The image starts again with the ten count bytes as the meter sent them.
    Anade(Imagen, c.subspan(kDirCuentas, kLongitudCuentas));

    if (RegistrosArea1 != 0 || RegistrosArea2 != 0 || RegistrosArea3 != 0 || RegistrosConcatenados != 0) {
        Registro = 0;
        Log("Requesting Header");
        PideCabecera();
        return;
    }
    Pantalla = 0;
    // With no records in any area, ten zero bytes take the header's place, and the screens come
    // next.
    Imagen.resize(Imagen.size() + 10, 0);
    Log("Requesting Screens");
    PidePantalla();
}

void ProtocoloQ58::PideCabecera() {
    std::string comando;
    // The concatenated area comes before the others.
    if (RegistrosConcatenados != 0) {
        comando = "{250,hdr,recC,hdr1}\r";
        Log("Requesting Area 1-2-3");
    } else if (RegistrosArea1 + RegistrosArea2 + RegistrosArea3 > 1) {
        esperaArea_ = true;
        if (AvisoAreas) AvisoAreas(RegistrosArea1 != 0, RegistrosArea2 != 0, RegistrosArea3 != 0);
        return;  // waits for EligeArea, no timer running
    } else {
        // Reached only when the area counts add up to exactly 1. For example, counts 0, 1, 0 give
        // "{250,hdr,rec2,hdr1}\r".
        const int n = RegistrosArea1 != 0 ? 1 : RegistrosArea2 != 0 ? 2 : 3;
        comando = "{250,hdr,rec" + std::to_string(n) + ",hdr1}\r";
        Log("Requesting Area " + std::to_string(n));
    }
    Manda(comando, 1, &ProtocoloQ58::RespuestaCabecera);
}

void ProtocoloQ58::EligeArea(std::int32_t n) {
    // An n outside 1 to 3, or no pending question, leaves every field as it was.
    if (!esperaArea_ || n < 1 || n > 3) return;
    esperaArea_ = false;
    Area = n;
    Reintentos = 0;
    Manda("{100,dir,}\r", 1, &ProtocoloQ58::RespuestaDirectorioArea);
}

void ProtocoloQ58::RespuestaDirectorioArea() {
    // The directory values are not read again.
    Manda("{250,hdr,rec" + std::to_string(Area) + ",hdr1}\r", 1, &ProtocoloQ58::RespuestaCabecera);
}

void ProtocoloQ58::RespuestaCabecera() {
    const auto trama = TramaEn(0);
    if (!trama || !trama->crcCorrecto || trama->carga.size() < kCargaCabecera) {
        Log("ERROR; Retrying....");
        Errores += 1;
        if (TipoActual() == TipoRespuesta::Datos) Manda(UltimoComando, 1, &ProtocoloQ58::RespuestaCabecera);
        return;
    }
    const auto c = trama->carga;
    Log("Header received");
    Reintentos = 0;
    const std::uint32_t cuenta = U32(c, kCabRegistros);
    Log("u32RecordCount=" + std::to_string(cuenta));
    // The product is widened to 64 bits so it cannot wrap. 233016 records × 72 bytes fit into 16
    // MiB, while 233017 give 16777224 bytes and are refused.
    if (std::uint64_t{cuenta} * kBloqueRegistroMinimo > kMemoriaMaxima) {
        Log("Header refused: " + std::to_string(cuenta) + " records do not fit into the meter's memory");
        Finaliza(kFinRechazado);
        return;
    }
    Registros = cuenta;
    // TotalPaquetes now holds screens plus records, the divisor of the percentage in GuardaBloque.
    TotalPaquetes += cuenta;
    const std::uint16_t funcion = U16(c, kCabFuncion);
    Log("eInstFunc=" + std::to_string(funcion));
    // The long header follows the counts whenever an area holds records, even when this header
    // counts none: the image's reader then looks for the screens behind it.
    Imagen.resize(kLongitudCuentas);
    // The record count (4 bytes) and the function (2) come first; the next ten bytes depend on the
    // function.
    Anade(Imagen, c.subspan(kCabRegistros, 4));
    Anade(Imagen, c.subspan(kCabFuncion, 2));
    // Function 6 keeps ten zero bytes. Any other function gives the byte count (4) and the
    // interval (4), then the final two bytes, or two zeros for functions 0 and 1. Either way 4 + 2
    // + 10 = 16 bytes.
    if (funcion == 6) {
        Imagen.resize(Imagen.size() + 10, 0);
    } else {
        Anade(Imagen, c.subspan(kCabBytes, 4));
        Log("Avg. Interval=" + std::to_string(U16(c, kCabIntervalo)));
        Anade(Imagen, c.subspan(kCabIntervalo, 4));
        if (funcion == 0 || funcion == 1) Imagen.resize(Imagen.size() + 2, 0);
        else Anade(Imagen, c.subspan(kCabFinal, 2));
    }
    Registro = 0;
    PideRegistros();
}

void ProtocoloQ58::PideRegistros() {
    LongitudRespuesta = 0;
    // Registro is the first record not yet stored, so a frame that failed is asked for again from
    // that record.
    if (static_cast<std::uint32_t>(Registro) >= Registros) {
        Pantalla = 0;
        PidePantalla();
        return;
    }
    // A setting below 1 counts as 1. With 12 records and 5 per request, records 0–4 and 5–9 come
    // as batches. Then 2 are left, 5 ≥ 2 holds, so record 10 and then record 11 are asked for one
    // at a time.
    const std::int64_t porPeticion = std::max<std::int32_t>(RegistrosPorPeticion, 1);
    const std::int64_t quedan = static_cast<std::int64_t>(Registros) - Registro;
    const std::string c = std::to_string(Registro);
    if (porPeticion >= quedan || porPeticion == 1) {
        Manda("{250,rec,rec" + c + "}\r", 1, &ProtocoloQ58::RespuestaRegistro);
        Log("Requesting record " + c);
        return;
    }
    // The batch expects porPeticion frames, which TramasPorRespuesta reports to the base class.
    Manda("{250,rec,rec" + c + ",rec" + std::to_string(Registro + porPeticion - 1) + "}\r",
          static_cast<std::uint32_t>(porPeticion), &ProtocoloQ58::RespuestaRegistros);
}

void ProtocoloQ58::RespuestaRegistro() {
    Estadistica.Paquetes += 1;
    std::size_t fin = 0;
    // A bad frame leaves Registro where it was, so PideRegistros asks for the same record again.
    if (GuardaRegistro(0, fin)) Reintentos = 0;
    else Log("ERROR; Retrying....");
    // When GuardaBloque ended the download, no further request is sent.
    if (Terminado()) return;
    PideRegistros();
}

void ProtocoloQ58::RespuestaRegistros() {
    Estadistica.Paquetes += static_cast<std::int32_t>(TramasEsperadas);
    std::size_t desde = 0;
    // Frames are read in order from offset 0, each starting where the one before ended. The first
    // bad frame stops the loop, and the records after it are asked for again.
    for (std::uint32_t k = 0; k < TramasEsperadas; ++k) {
        std::size_t fin = 0;
        if (!GuardaRegistro(desde, fin)) {
            Log("ERROR; Retrying....");
            break;
        }
        Reintentos = 0;
        desde = fin;
    }
    if (Terminado()) return;
    PideRegistros();  // goes on from the first record not stored
}

void ProtocoloQ58::PidePantalla() {
    LongitudRespuesta = 0;
    // Pantalla counts from 0 and the command from 1, so Pantalla 0 asks for scr1. With every
    // screen stored, or none to store, the end command follows.
    if (Pantalla < Pantallas) {
        const std::string n = std::to_string(Pantalla + 1);
        Manda("{250,rec,scr" + n + "}\r", 1, &ProtocoloQ58::RespuestaPantalla);
        Log("Requesting screen " + n);
        return;
    }
    Manda("{250,end,}\r", 1, &ProtocoloQ58::RespuestaFin);
}

void ProtocoloQ58::RespuestaPantalla() {
    Estadistica.Paquetes += 1;
    if (GuardaPantalla()) {
        Reintentos = 0;
        // Pantalla advances only on a good frame, so a bad screen is asked for again.
        Pantalla += 1;
    } else {
        Log("ERROR; Retrying....");
    }
    if (Terminado()) return;
    PidePantalla();
}

void ProtocoloQ58::RespuestaFin() {
    // Any reply holding "{ok}\n" ends the download with Config.Tipo. Anything else waits for the
    // time-out, which resends the end command.
    if (TextoRespuesta().find("{ok}\n") != std::string_view::npos) {
        Finaliza(Config.Tipo);
        return;
    }
    // Wait for the time-out; a data frame stopped the timer, so start it again.
    if (TipoActual() == TipoRespuesta::Datos) PonReloj(true, kTiempoRespuesta);
}

bool ProtocoloQ58::GuardaRegistro(std::size_t desde, std::size_t& fin) { return GuardaBloque(desde, fin, true); }

bool ProtocoloQ58::GuardaPantalla() {
    std::size_t fin = 0;
    return GuardaBloque(0, fin, false);
}

bool ProtocoloQ58::GuardaBloque(std::size_t desde, std::size_t& fin, bool registro) {
    const auto trama = TramaEn(desde);
    if (!trama || !trama->crcCorrecto) return false;
    // The block starts at frame byte 9 and is the payload length plus 6 bytes long.
    const auto bloque = trama->bytes.subspan(kInicioBloque, trama->carga.size() + kBloqueSobreCarga);
    // A block that would take the image past 16 MiB ends the download with kFinRechazado and is
    // not stored.
    if (Imagen.size() + bloque.size() > kMemoriaMaxima) {
        Log("Download refused: the image exceeds the meter's memory");
        Finaliza(kFinRechazado);
        return false;
    }
    // For example, 3 packets out of 12 give 25 %. A total of zero gives 0 rather than a division
    // by zero.
    Estadistica.Porcentaje = TotalPaquetes == 0
                                 ? 0
                                 : static_cast<std::int32_t>(static_cast<std::int64_t>(Estadistica.Paquetes) * 100 / TotalPaquetes);
    CalculaVelocidad();
    InformaProgreso();
    if (!registro) Log("CRC OK");
    Anade(Imagen, bloque);
    if (registro) Registro += 1;
    // fin is the offset just past this frame in the reply, where the next frame of a batch starts.
    fin = desde + trama->bytes.size();
    return true;
}
