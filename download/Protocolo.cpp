/*
 * Holds the base class's bookkeeping: a reset for each exchange, a speed figure, and a bounded
 * zero-terminated receive buffer. It also wraps each callback so a missing one is skipped. One
 * pending-pause flag ties ProgramaPausa, CancelaPausa and Continua together.
 */
#include "Protocolo.h"

#include <algorithm>
#include <cstring>

void Protocolo::Inicializa(FuncionMensaje mensaje, FuncionProgreso progreso, FuncionEscribe escribe) {
    TotalPaquetes = 0;
    TotalBytes = 0;
    Recibidos = 0;
    Errores = 0;
    Estadistica = EstadisticaTransferencia{};
    Reintentos = 0;
    TiempoRespuesta = 5000;
    BytesDescartados = 0;
    Mensaje = std::move(mensaje);
    Progreso = std::move(progreso);
    Escribe = std::move(escribe);
    Inicio = clock().calendarSeconds();
    // Zeroing only the first byte is enough for TextoBuffer to read an empty text.
    BufferSerie[0] = 0;
    pausaPendiente_ = false;
}

void Protocolo::CalculaVelocidad() {
    const std::int64_t transcurrido = clock().calendarSeconds() - Inicio;
    // Integer division happens before the conversion: 2500 bytes in 2 seconds gives 1250. Zero
    // elapsed seconds, or a calendar stepped backwards, gives 0 instead of dividing.
    Estadistica.Velocidad = transcurrido <= 0 ? 0.0 : static_cast<double>(TotalBytes / static_cast<std::uint64_t>(transcurrido));
}

void Protocolo::LimpiaBuffer() { Recibidos = 0; }

void Protocolo::MandaComando(const std::string&, std::uint32_t) {}

void Protocolo::Termina() {}

void Protocolo::Continua() {
    if (!pausaPendiente_) return;
    // The flag is cleared before TrasPausa runs, so TrasPausa may schedule a new pause without it
    // being wiped afterwards.
    pausaPendiente_ = false;
    TrasPausa();
}

void Protocolo::AnadeAlBuffer(const std::uint8_t* bytes, std::size_t cuenta) {
    // The min keeps libre from wrapping if Recibidos were ever above the capacity.
    const std::size_t libre = kCapacidadBuffer - std::min<std::size_t>(Recibidos, kCapacidadBuffer);
    const std::size_t copiados = std::min(cuenta, libre);
    if (copiados > 0) std::memcpy(BufferSerie.data() + Recibidos, bytes, copiados);
    Recibidos = static_cast<std::uint32_t>(Recibidos + copiados);
    // Recibidos is at most kCapacidadBuffer here, and that index is the array's extra byte. With
    // Recibidos 31990 and cuenta 20, 10 bytes are copied and 10 are dropped.
    BufferSerie[Recibidos] = 0;
    if (copiados < cuenta) {
        BytesDescartados += cuenta - copiados;
        Errores += 1;
        Log("Receive buffer full: " + std::to_string(cuenta - copiados) + " bytes dropped");
    }
}

std::string_view Protocolo::TextoBuffer() const {
    const auto* inicio = reinterpret_cast<const char*>(BufferSerie.data());
    const std::size_t n = std::min<std::size_t>(Recibidos, kCapacidadBuffer);
    // Stops at the first zero byte, so text after a received zero is not returned.
    const void* cero = std::memchr(inicio, 0, n);
    return {inicio, cero ? static_cast<std::size_t>(static_cast<const char*>(cero) - inicio) : n};
}

void Protocolo::Log(const std::string& texto) {
    if (Mensaje) Mensaje(texto);
}

void Protocolo::PonReloj(bool encendido, int intervalo) {
    if (Reloj) Reloj(encendido, intervalo);
}

void Protocolo::Envia(const std::string& texto) {
    if (Escribe) Escribe(texto);
}

void Protocolo::AvisaFin(char codigo) {
    if (Fin) Fin(codigo);
}

void Protocolo::InformaProgreso() {
    if (Progreso) Progreso(Estadistica);
}

void Protocolo::InformaValor(std::int32_t valor) {
    if (Valor) Valor(valor);
}

void Protocolo::InformaValor2(std::int32_t valor, bool marca) {
    if (Valor2) Valor2(valor, marca);
}

void Protocolo::ProgramaPausa(int ms) {
    pausaPendiente_ = true;
    // A zero or negative request still arms the timer for 1 ms, so TrasPausa always runs from the
    // owner's event loop.
    if (Pausa) Pausa(true, std::max(ms, 1));
}

void Protocolo::CancelaPausa() {
    // Only asks the owner to stop the timer when a pause is actually pending.
    if (!pausaPendiente_) return;
    pausaPendiente_ = false;
    if (Pausa) Pausa(false, 0);
}
