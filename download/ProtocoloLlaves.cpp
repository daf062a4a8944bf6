/*
 * Cuts complete brace-protocol replies out of the serial buffer and hands them, one at a time, to
 * the derived class through Atiende. RecibeBytes appends each batch and loops on Analiza. Analiza
 * drops bytes in front of a '{', sends a buffer that starts with the frame marker to
 * AnalizaTramas, and otherwise looks for a short reply's terminator. Consume removes each
 * handed-over reply from the front of the buffer. After a Reenvia, the next Pide only parks its
 * command in pendiente_ and arms a pause; Drena counts and discards whatever still arrives, and
 * TrasPausa sends the parked command once the line has been quiet. After Finaliza, later bytes and
 * pauses are ignored.
 */
#include "ProtocoloLlaves.h"

#include <algorithm>
#include <cstring>

#include "Crc16.h"

namespace {

// The data frames' length field (3 bytes) begins after the 9-character marker.
constexpr std::size_t kPosicionLongitud = 9;
// The 9 marker bytes plus the 3 length bytes: the fewest bytes from which a frame's total length
// can be known.
constexpr std::size_t kCabeceraTrama = 12;
// A short reply's terminator starts within the first 14 characters.
constexpr std::size_t kUltimoInicioCorto = 13;
// A drain ends at the latest after this many quiet times, however chatty the line.
constexpr int kDrenajesMaximos = 4;

}  // namespace

std::optional<std::uint32_t> ProtocoloLlaves::LongitudCarga(std::span<const std::uint8_t> desde) {
    if (desde.size() < kCabeceraTrama) return std::nullopt;
    const auto* l = desde.data() + kPosicionLongitud;
    // Little-endian 24-bit value: length bytes 0x10 0x02 0x00 give 0x000210 = 528, so that frame
    // occupies 528 + 17 = 545 bytes.
    return static_cast<std::uint32_t>(l[0]) | static_cast<std::uint32_t>(l[1]) << 8 | static_cast<std::uint32_t>(l[2]) << 16;
}

std::string_view ProtocoloLlaves::TextoRespuesta() const {
    const auto* inicio = reinterpret_cast<const char*>(respuesta_.data());
    // The reply is cut at its first zero byte, so binary frame bytes after a zero never reach the
    // text the handlers compare.
    const void* cero = std::memchr(inicio, 0, respuesta_.size());
    return {inicio, cero ? static_cast<std::size_t>(static_cast<const char*>(cero) - inicio) : respuesta_.size()};
}

std::optional<ProtocoloLlaves::Trama> ProtocoloLlaves::TramaEn(std::size_t desde) const {
    if (desde > respuesta_.size()) return std::nullopt;
    const std::span<const std::uint8_t> resto = std::span<const std::uint8_t>(respuesta_).subspan(desde);
    // The span is at least 17 bytes here, which covers the 12 bytes LongitudCarga needs, so the
    // dereference below always has a value.
    if (resto.size() < kSobrecargaTrama) return std::nullopt;
    if (std::memcmp(resto.data(), formato_.marca.data(), formato_.marca.size()) != 0) return std::nullopt;
    const std::uint64_t l = *LongitudCarga(resto);
    if (l + kSobrecargaTrama > resto.size()) return std::nullopt;
    const auto bytes = resto.first(static_cast<std::size_t>(l + kSobrecargaTrama));
    // Past the 13 header bytes, the L payload bytes and the 2 CRC bytes; the two-byte close must
    // stand exactly there.
    const auto* cierre = bytes.data() + kInicioCargaUtil + l + 2;
    if (std::memcmp(cierre, formato_.cierreTrama.data(), formato_.cierreTrama.size()) != 0) return std::nullopt;
    Trama t;
    t.bytes = bytes;
    t.carga = bytes.subspan(kInicioCargaUtil, static_cast<std::size_t>(l));
    // The CRC is stored little-endian in the two bytes just before the close, and it covers only
    // the payload.
    const std::uint16_t recibido = static_cast<std::uint16_t>(cierre[-2] | cierre[-1] << 8);
    t.crcCorrecto = Crc16_8005(0, t.carga.data(), t.carga.size()) == recibido;
    return t;
}

void ProtocoloLlaves::RecibeBytes(const std::uint8_t* bytes, std::size_t cuenta) {
    // After Finaliza every batch is ignored, and it is not even counted.
    if (terminado_) return;
    // Bytes that are drained as late replies are counted here too, before the drain check.
    TotalBytes += static_cast<std::uint32_t>(cuenta);
    if (Drenando()) {
        Drena(cuenta);
        return;
    }
    // The rest of an oversized frame is dropped unseen until Pide or Reenvia clears the flag.
    if (descartaHastaReenvio_) return;
    AnadeAlBuffer(bytes, cuenta);
    if (Recibidos > formato_.umbralAlarma) Log("Alarma");
    for (;;) {
        const Analisis a = Analiza();
        switch (a.estado) {
        case Estado::Espera: return;
        case Estado::Sobran:
            if (!avisoSobranDado_) Log(std::string(formato_.avisoSobran));
            avisoSobranDado_ = true;
            return;  // the time-out brings a retry
        case Estado::Excesiva:
            Log("Frame too long for the receive buffer");
            Errores += 1;
            LimpiaBuffer();
            descartaHastaReenvio_ = true;
            return;
        case Estado::Completa:
        case Estado::Corta:
            // The reply is copied out before Consume shifts the buffer, so TramaEn's spans stay
            // valid while Atiende runs, even if Atiende sends the next command and empties the
            // buffer.
            respuesta_.assign(BufferSerie.begin(), BufferSerie.begin() + static_cast<std::ptrdiff_t>(a.longitud));
            tipo_ = a.estado == Estado::Completa ? TipoRespuesta::Datos : TipoRespuesta::Corta;
            Consume(a.longitud);
            Atiende(tipo_);
            // A data reply is complete only when it fills the buffer exactly, so only a short
            // reply can leave bytes behind it. Those bytes are analysed again unless the handler
            // has ended the download, begun a drain or emptied the buffer.
            if (terminado_ || Drenando() || Recibidos == 0) return;
            break;  // bytes behind a short reply: look at them too
        }
    }
}

ProtocoloLlaves::Analisis ProtocoloLlaves::Analiza() {
    const std::string_view marca = formato_.marca;
    for (;;) {
        if (Recibidos == 0) return {};
        // Bytes before a '{' can begin no reply, so they are dropped up to the next brace, or the
        // whole buffer is dropped when there is none.
        if (BufferSerie[0] != '{') {
            DescartaHastaLlave(0);
            continue;
        }
        const std::string_view texto(reinterpret_cast<const char*>(BufferSerie.data()), Recibidos);
        if (texto.starts_with(marca)) return AnalizaTramas();
        // For example, "{10" could still grow into "{102,dat,", so nothing is decided yet.
        if (marca.starts_with(texto)) return {};  // the marker is still arriving
        if (const auto fin = FinCorta()) return {Estado::Corta, *fin};
        // With "}\r\n" as terminator, a short reply must have shown its end within 16 bytes; until
        // that many bytes are buffered, waiting is still possible.
        if (Recibidos < kUltimoInicioCorto + formato_.cierreCorto.size()) return {};
        // From 1 rather than 0, so the '{' at the front is dropped as well and the search cannot
        // stop on it again.
        DescartaHastaLlave(1);  // neither a frame nor a short reply
    }
}

ProtocoloLlaves::Analisis ProtocoloLlaves::AnalizaTramas() const {
    // Even when the derived class reports 0 frames, at least one is expected.
    const std::uint32_t tramas = std::max<std::uint32_t>(TramasPorRespuesta(), 1);
    std::uint64_t fin = 0;
    for (std::uint32_t k = 0; k < tramas; ++k) {
        if (fin + kCabeceraTrama > Recibidos) return {};
        const auto desde = std::span<const std::uint8_t>(BufferSerie.data() + fin, Recibidos - static_cast<std::size_t>(fin));
        // Frames are chained by their lengths alone: with payloads of 100 and 50, the reply ends
        // at 117 + 67 = 184 bytes.
        fin += *LongitudCarga(desde) + kSobrecargaTrama;
        // A reply that cannot fit in the receive buffer is given up at once rather than waited
        // for.
        if (fin > kCapacidadBuffer) return {Estado::Excesiva, 0};
    }
    const auto longitud = static_cast<std::size_t>(fin);
    if (Recibidos < longitud) return {};
    // More bytes than the frames account for: the reply is reported without being handed over.
    if (Recibidos > longitud) return {Estado::Sobran, longitud};
    const std::string_view cierre = formato_.cierreTrama;
    // An exact length with a wrong close returns a wait; any further byte would then turn the
    // buffer into Sobran.
    if (std::memcmp(BufferSerie.data() + longitud - cierre.size(), cierre.data(), cierre.size()) != 0) return {};
    return {Estado::Completa, longitud};
}

std::optional<std::size_t> ProtocoloLlaves::FinCorta() const {
    const std::string_view cierre = formato_.cierreCorto;
    // Only the first 13 + terminator-length bytes are searched, so a terminator inside a longer
    // text does not count.
    const std::size_t n = std::min<std::size_t>(Recibidos, kUltimoInicioCorto + cierre.size());
    const std::string_view texto(reinterpret_cast<const char*>(BufferSerie.data()), n);
    const auto p = texto.find(cierre);
    if (p == std::string_view::npos) return std::nullopt;
    // The reply length includes the terminator: "{ok}\r\n" finds "}\r\n" at 3 and yields 6.
    return p + cierre.size();
}

void ProtocoloLlaves::DescartaHastaLlave(std::size_t desde) {
    const auto* inicio = BufferSerie.data();
    const auto* fin = inicio + Recibidos;
    // The search starts at desde; when no '{' follows, llave is the end and every buffered byte is
    // consumed.
    const auto* llave = std::find(inicio + std::min<std::size_t>(desde, Recibidos), fin, static_cast<std::uint8_t>('{'));
    Consume(static_cast<std::size_t>(llave - inicio));
}

void ProtocoloLlaves::Consume(std::size_t n) {
    n = std::min<std::size_t>(n, Recibidos);
    std::memmove(BufferSerie.data(), BufferSerie.data() + n, Recibidos - n);
    Recibidos = static_cast<std::uint32_t>(Recibidos - n);
    // The byte after the remaining data is set to zero, keeping the buffer zero-terminated behind
    // its contents.
    BufferSerie[Recibidos] = 0;
}

void ProtocoloLlaves::Pide(const std::string& comando, int relojMs) {
    LimpiaBuffer();
    // The first Pide after a resend does not send. It parks the command, stops the reply timer and
    // waits for a quiet line.
    if (reenviado_) {
        reenviado_ = false;
        pendiente_ = Pendiente{comando, relojMs};
        tardiosEsteDrenaje_ = 0;
        // The drain has a hard end: with a quiet time of 500 ms, the parked command goes out at
        // most 2000 ms later, however often bytes keep arriving.
        finDrenajeMs_ = clock().monotonicMs() + static_cast<std::int64_t>(kDrenajesMaximos) * formato_.tiempoDrenaje;
        PonReloj(false, 1000);
        ProgramaPausa(formato_.tiempoDrenaje);
        return;
    }
    // A real send starts a fresh command: the oversized-frame discard and the once-per-command
    // surplus warning are both reset.
    descartaHastaReenvio_ = false;
    avisoSobranDado_ = false;
    UltimoComando = comando;
    Envia(comando);
    if (relojMs > 0) PonReloj(true, relojMs);
}

void ProtocoloLlaves::Reenvia() {
    LimpiaBuffer();
    descartaHastaReenvio_ = false;
    avisoSobranDado_ = false;
    // The flag makes the next Pide drain first, because this send and the earlier one may both be
    // answered.
    reenviado_ = true;
    Envia(UltimoComando);
}

void ProtocoloLlaves::Finaliza(char codigo) {
    // Set first, so that nothing AvisaFin sets off can bring in another reply, pause or drain.
    terminado_ = true;
    pendiente_.reset();
    CancelaPausa();
    PonReloj(false, 1000);
    AvisaFin(codigo);
}

void ProtocoloLlaves::Drena(std::size_t cuenta) {
    bytesTardios_ += cuenta;
    tardiosEsteDrenaje_ += cuenta;
    const std::int64_t resto = finDrenajeMs_ - clock().monotonicMs();
    // Each late batch pushes the end of the quiet wait back by up to one quiet time, but never
    // past finDrenajeMs_.
    if (resto > 0) ProgramaPausa(static_cast<int>(std::min<std::int64_t>(formato_.tiempoDrenaje, resto)));
}

void ProtocoloLlaves::TrasPausa() {
    if (!pendiente_ || terminado_) return;
    const Pendiente siguiente = *pendiente_;
    pendiente_.reset();
    // tardiosEsteDrenaje_ was reset when this drain began, so the count covers only this drain.
    if (tardiosEsteDrenaje_ > 0) Log("Discarded " + std::to_string(tardiosEsteDrenaje_) + " bytes of a late reply");
    // reenviado_ was cleared when the command was parked, so this call sends it.
    Pide(siguiente.comando, siguiente.relojMs);
}
