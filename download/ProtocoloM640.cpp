/*
 * Downloads an M640 memory image: a wake-up, then the directory, the set-up block and each log
 * record, screen, thumbnail and curve point in turn, one request per reply. The member pointer
 * Respuesta names the handler for the next reply, and each handler installs the one after it,
 * while Elemento counts requests within the current kind. PreparaImagen lays the whole image out
 * once from the directory, and each later item is copied in place at its region's offset plus its
 * index times its size. A failed item rolls Elemento back so the same index is asked for again,
 * and time-outs resend through Reintenta until five in a row end the download.
 */
#include "ProtocoloM640.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ByteReader.h"

namespace {

const ProtocoloLlaves::Formato kFormatoM640{"{102,dat,", "}\r", "}\r\n", "Too Many Bytes received",
                                             ProtocoloM640::kTiempoRespuesta, 7000};

// A frame's payload begins with two bytes that precede the item's data.
constexpr std::size_t kPrefijoDatos = 2;
// Room the layout reserves for each curve point; the points are stored at a stride of
// TamanoPuntoCurvaM640, and CopiaEnImagen refuses any that would end past the image.
constexpr std::uint64_t kTamanoPuntoReservado = 16;

void PonI32(std::uint8_t* destino, std::int64_t valor) {
    const auto v = static_cast<std::uint32_t>(valor);
    for (int i = 0; i < 4; ++i) destino[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

ProtocoloM640::ProtocoloM640() : ProtocoloLlaves(kFormatoM640) {
    LimpiaBuffer();
    Config.Tipo = 'F';
    Respuesta = &ProtocoloM640::RespuestaOk;
    ReintentosSeguidos = 0;
    Imagen.resize(0);
}

void ProtocoloM640::DatosRecibidos(const std::uint8_t* bytes, std::size_t cuenta) { RecibeBytes(bytes, cuenta); }

void ProtocoloM640::Atiende(TipoRespuesta tipo) {
    if (tipo == TipoRespuesta::Datos) PonReloj(false, 1000);
    if (Respuesta) (this->*Respuesta)();
}

int ProtocoloM640::ClasificaRespuesta() const {
    if (EmpiezaCon("{ok}")) return 1;
    if (EmpiezaCon("{empty}")) return 0;
    if (EmpiezaCon("{busy}")) return -1;
    if (EmpiezaCon("{fail}")) return -2;
    if (EmpiezaCon("{102,dat")) return 2;
    return -4;
}

void ProtocoloM640::Comienza() {
    Respuesta = &ProtocoloM640::RespuestaOk;
    Pide("\r", kTiempoRespuesta);
}

// With kIntentos at 5, time-outs one to four resend the last request and the fifth ends with
// Fin(0); handlers that take a reply set the count back to 0.
void ProtocoloM640::Reintenta() {
    ReintentosSeguidos += 1;
    if (ReintentosSeguidos < kIntentos) {
        Reenvia();
        return;
    }
    Finaliza(0);
}

// True keeps the timer running: false once finished or while draining, otherwise true unless this
// retry ended the download.
bool ProtocoloM640::ExcesoTiempo() {
    if (Terminado() || Drenando()) return false;
    Reintenta();
    return !Terminado();
}

void ProtocoloM640::RespuestaOk() {
    if (ClasificaRespuesta() != 1) {
        Log("Response=" + std::string(TextoRespuesta()));
        Log("{ok} NOT received. Please check connection");
        return;
    }
    Log("{ok} Received");
    ReintentosSeguidos = 0;
    Respuesta = &ProtocoloM640::RespuestaDirectorio;
    Pide("{100,dir,}\r", kTiempoRespuesta);
    Log("Requesting Directory");
}

// "{busy}" ends at once with 'L'. A data frame that fails its checks is counted and the directory
// is asked for again at once, and a refused layout ends with kFinRechazado.
void ProtocoloM640::RespuestaDirectorio() {
    Log("Directory response received");
    ReintentosSeguidos = 0;
    switch (ClasificaRespuesta()) {
    case -1:
        Log("Instrument busy (Run mode). Please change to Hold mode");
        Finaliza(kFinOcupado);
        return;
    case 2: {
        const auto datos = DatosValidos(0);
        if (!datos) {
            Errores += 1;
            Pide("{100,dir,}\r", kTiempoRespuesta);
            return;
        }
        if (!PreparaImagen(*datos)) {
            Finaliza(kFinRechazado);
            return;
        }
        Respuesta = &ProtocoloM640::RespuestaCabecera;
        Log("Requesting Header");
        Elemento = 0;
        Pide("{102,rec,hdr1}\r", kTiempoRespuesta);
        return;
    }
    default: Errores += 1;  // the running timer brings a retry
    }
}

void ProtocoloM640::RespuestaCabecera() {
    ReintentosSeguidos = 0;
    if (ClasificaRespuesta() != 2) {
        Errores += 1;
        return;
    }
    const auto datos = DatosValidos(kM640SetupSize);
    if (!datos || !CopiaEnImagen(static_cast<std::uint64_t>(Cabecera.setupOffset), datos->first(kM640SetupSize))) {
        Errores += 1;
        Pide("{102,rec,hdr1}\r", kTiempoRespuesta);
        return;
    }
    Respuesta = &ProtocoloM640::RespuestaRegistro;
    Log("Requesting Records");
    Elemento = 0;
    SiguienteRegistro();
}

// Elemento advances after the request goes out, so a reply belongs to Elemento - 1; record index 3
// is asked for with "{102,rec,rec3}\r".
bool ProtocoloM640::PideElemento(const char* comando, std::uint64_t cuenta) {
    if (static_cast<std::uint64_t>(Elemento) >= cuenta) return false;
    Pide(comando + std::to_string(Elemento) + "}\r", kTiempoRespuesta);
    Elemento += 1;
    Estadistica.Paquetes += 1;
    return true;
}

// Each kind resets Elemento to 0 and an empty kind passes straight on, so a directory with no
// items finishes with 'F' right after the set-up block.
void ProtocoloM640::SiguienteRegistro() {
    if (PideElemento("{102,rec,rec", Cabecera.recordCount)) return;
    Elemento = 0;
    LimpiaBuffer();
    Log("Requesting Screens");
    Respuesta = &ProtocoloM640::RespuestaPantalla;
    SiguientePantalla();
}

void ProtocoloM640::SiguientePantalla() {
    if (PideElemento("{102,rec,scr", Cabecera.screenCount)) return;
    Elemento = 0;
    Log("Requesting Thumbnails");
    Respuesta = &ProtocoloM640::RespuestaMiniatura;
    SiguienteMiniatura();
}

void ProtocoloM640::SiguienteMiniatura() {
    if (PideElemento("{102,rec,thu", Cabecera.thumbnailCount)) return;
    Elemento = 0;
    Log("Requesting Curves");
    Respuesta = &ProtocoloM640::RespuestaCurva;
    SiguienteCurva();
}

void ProtocoloM640::SiguienteCurva() {
    if (PideElemento("{102,rec,crv", static_cast<std::uint64_t>(std::max(Cabecera.curveCount, 0)))) return;
    Elemento = 0;
    Finaliza('F');
}

void ProtocoloM640::RespuestaRegistro() {
    InformaAvance();
    GuardaElemento(static_cast<std::uint64_t>(Cabecera.recordOffset), tamanoRegistro_);
    SiguienteRegistro();
}

void ProtocoloM640::RespuestaPantalla() {
    InformaAvance();
    GuardaElemento(static_cast<std::uint64_t>(Cabecera.screenOffset), kM640ScreenRecordSize);
    SiguientePantalla();
}

void ProtocoloM640::RespuestaMiniatura() {
    InformaAvance();
    GuardaElemento(static_cast<std::uint64_t>(Cabecera.thumbnailOffset), kM640ScreenRecordSize);
    SiguienteMiniatura();
}

void ProtocoloM640::RespuestaCurva() {
    InformaAvance();
    GuardaElemento(static_cast<std::uint64_t>(Cabecera.curveOffset), TamanoPuntoCurvaM640(Cabecera.logMode));
    SiguienteCurva();
}

// Share of requests sent so far, in 64 bits: 37 of 150 gives 3700 / 150 = 24. No items gives 0
// rather than a division by zero.
void ProtocoloM640::InformaAvance() {
    Estadistica.Porcentaje = TotalPaquetes == 0
                                 ? 0
                                 : static_cast<std::int32_t>(static_cast<std::int64_t>(Estadistica.Paquetes) * 100 / TotalPaquetes);
    ReintentosSeguidos = 0;
    CalculaVelocidad();
    InformaProgreso();
}

// Item n lands at offset + n × tamano; with 40-byte records, item 2 fills offset + 80 to offset +
// 119. A failure undoes what PideElemento counted, so the next Siguiente call asks for the same
// index.
void ProtocoloM640::GuardaElemento(std::uint64_t offset, std::size_t tamano) {
    const auto n = static_cast<std::uint64_t>(Elemento - 1);
    if (ClasificaRespuesta() == 2) {
        const auto datos = DatosValidos(tamano);
        if (datos && CopiaEnImagen(offset + n * tamano, datos->first(tamano))) return;
    }
    Elemento -= 1;  // the same item is requested again
    Estadistica.Paquetes -= 1;
    Errores += 1;
}

// minimo counts only the data after the two prefix bytes, and the span returned may be longer, so
// callers take first(). The directory passes 0 and so accepts a short header.
std::optional<std::span<const std::uint8_t>> ProtocoloM640::DatosValidos(std::size_t minimo) {
    const auto trama = TramaEn(0);
    if (!trama) {
        Log("Malformed frame");
        return std::nullopt;
    }
    if (!trama->crcCorrecto) {
        Log(std::string(TextoRespuesta()));
        Log("CRC Mismatch");
        return std::nullopt;
    }
    if (trama->carga.size() < kPrefijoDatos + minimo) {
        Log("Frame too short: " + std::to_string(trama->carga.size()) + " payload bytes");
        return std::nullopt;
    }
    return trama->carga.subspan(kPrefijoDatos);
}

// Checking offset first and then comparing against size - offset means no sum can wrap: for a
// 1000-byte image, 20 bytes at offset 990 are refused. memcpy is skipped for empty data, whose
// pointer may be null.
bool ProtocoloM640::CopiaEnImagen(std::uint64_t offset, std::span<const std::uint8_t> datos) {
    if (offset > Imagen.size() || datos.size() > Imagen.size() - offset) {
        Log("Item outside the image at offset " + std::to_string(offset));
        return false;
    }
    if (!datos.empty()) std::memcpy(Imagen.data() + offset, datos.data(), datos.size());
    return true;
}

bool ProtocoloM640::PreparaImagen(std::span<const std::uint8_t> datos) {
    std::array<std::uint8_t, kM640HeaderSize> bruta{};
    std::memcpy(bruta.data(), datos.data(), std::min(datos.size(), bruta.size()));
    const M640ImageHeader recibida = DecodificaCabeceraM640(bruta);

    if (recibida.curveCount < 0) {
        Log("Directory refused: curve count " + std::to_string(recibida.curveCount));
        return false;
    }
    const auto tamano = TamanoRegistro(recibida.logMode);
    if (!tamano && recibida.recordCount > 0) {
        Log("Directory refused: unknown log mode " + std::to_string(recibida.logMode));
        return false;
    }
    const std::uint64_t registros = recibida.recordCount;
    const std::uint64_t curvas = static_cast<std::uint64_t>(recibida.curveCount);
    // Regions follow one another in 64-bit sums: header, thumbnails, screens, set-up block,
    // records, curve points. With no thumbnails or screens the set-up block starts at 46 and the
    // records at 138, so ten records of size R end at 138 + 10R; the curve offset stays 0 when
    // there are no curves.
    const std::uint64_t miniaturas = kM640HeaderSize;
    const std::uint64_t pantallas = miniaturas + std::uint64_t{recibida.thumbnailCount} * kM640ScreenRecordSize;
    const std::uint64_t configuracion = pantallas + std::uint64_t{recibida.screenCount} * kM640ScreenRecordSize;
    const std::uint64_t registro = configuracion + kM640SetupSize;
    std::uint64_t total = registro + tamano.value_or(0) * registros;
    const std::uint64_t curva = curvas == 0 ? 0 : total;
    total += curvas * kTamanoPuntoReservado;
    // Even records of no size each take a request: the count alone is bounded as well.
    if (registros > kMemoriaMaxima) {
        Log("Directory refused: " + std::to_string(registros) + " log records");
        return false;
    }
    if (total > kMemoriaMaxima) {
        Log("Directory refused: the image would take " + std::to_string(total) + " bytes");
        return false;
    }

    // The computed starts are written into the raw header and decoded again, so Cabecera and the
    // image's first bytes carry the same offsets.
    PonI32(bruta.data() + 6, static_cast<std::int64_t>(miniaturas));
    PonI32(bruta.data() + 12, static_cast<std::int64_t>(pantallas));
    PonI32(bruta.data() + 18, static_cast<std::int64_t>(configuracion));
    PonI32(bruta.data() + 26, static_cast<std::int64_t>(registro));
    PonI32(bruta.data() + 34, static_cast<std::int64_t>(curva));
    Cabecera = DecodificaCabeceraM640(bruta);
    tamanoRegistro_ = tamano.value_or(0);

    TotalPaquetes = static_cast<std::uint32_t>(Cabecera.screenCount + registros + Cabecera.thumbnailCount + curvas);
    Estadistica.Paquetes = 0;
    CalculaVelocidad();
    InformaProgreso();

    // This runs only after every check has passed, so a refused directory leaves Imagen untouched.
    // The image starts with the patched header, and the rest stays zero until items arrive.
    Imagen.assign(bruta.begin(), bruta.end());
    Imagen.resize(static_cast<std::size_t>(total), 0);
    return true;
}
