// Feeds reply bytes, well-formed data frames, time-outs, pause ends and area choices to the M640
// logger and Q58 clamp-meter downloads.
// Input: bit 0 of byte 0 picks the protocol; then a stream of operations:
//   0x00-0xDF  a batch of (op + 1) bytes taken from the input
//   0xE0-0xEF  a data frame with a correct CRC whose payload is the next n bytes of the input,
//              n = ((op & 0x0F) << 8 | next byte), padded with zeros where the input ends
//   0xF0-0xF7  a reply time-out (the timer restarts at 1000 ms when the protocol asks)
//   0xF8-0xFB  the pending pause ends
//   0xFC-0xFF  the user picks recording area 1 to 4 (Q58)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Crc16.h"
#include "ProtocolClock.h"
#include "ProtocoloM640.h"
#include "ProtocoloQ58.h"

namespace {

class FuzzClock : public lumetra::ProtocolClock {
public:
    std::int64_t ms = 1'700'000'000'123;
    std::int64_t calendarMs() const override { return ms; }
    std::int64_t monotonicMs() const override { return ms; }
    TDateTime localNow() const override { return 46000.5; }
};

std::vector<std::uint8_t> Frame(bool m640, const std::uint8_t* payload, std::size_t available, std::size_t n) {
    const std::string_view marker = m640 ? "{102,dat," : "{250,dat,";
    std::vector<std::uint8_t> f(marker.begin(), marker.end());
    f.push_back(static_cast<std::uint8_t>(n));
    f.push_back(static_cast<std::uint8_t>(n >> 8));
    f.push_back(0);
    f.push_back(0);
    const std::size_t start = f.size();
    f.insert(f.end(), payload, payload + std::min(n, available));
    f.resize(start + n, 0);
    const std::uint16_t crc = Crc16_8005(0, f.data() + start, n);
    f.push_back(static_cast<std::uint8_t>(crc));
    f.push_back(static_cast<std::uint8_t>(crc >> 8));
    f.push_back('}');
    f.push_back(m640 ? '\r' : '\n');
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FuzzClock clock;
    const bool m640 = (data[0] & 1) == 0;
    std::unique_ptr<Protocolo> p;
    ProtocoloQ58* q58 = nullptr;
    if (m640) {
        p = std::make_unique<ProtocoloM640>();
    } else {
        auto q = std::make_unique<ProtocoloQ58>();
        q58 = q.get();
        q->AvisoAreas = [](bool, bool, bool) {};
        p = std::move(q);
    }
    bool ended = false;
    p->setClock(clock);
    p->Inicializa([](const std::string&) {}, [](const EstadisticaTransferencia&) {}, [](const std::string&) {});
    p->Reloj = [](bool, int) {};
    p->Pausa = [](bool, int) {};
    p->Fin = [&](char) { ended = true; };
    p->Comienza();

    std::size_t i = 1;
    while (i < size && !ended) {
        const std::uint8_t op = data[i++];
        clock.ms += 7 + op;
        if (op >= 0xFC) {
            if (q58) q58->EligeArea(op - 0xFB);
        } else if (op >= 0xF8) {
            p->Continua();
        } else if (op >= 0xF0) {
            p->ExcesoTiempo();
        } else if (op >= 0xE0) {
            const std::size_t n = static_cast<std::size_t>(op & 0x0F) << 8 | (i < size ? data[i++] : 0);
            const auto frame = Frame(m640, data + i, size - i, n);
            i += std::min(n, size - i);
            p->DatosRecibidos(frame.data(), frame.size());
        } else {
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(op) + 1, size - i);
            p->DatosRecibidos(data + i, n);
            i += n;
        }
        if (p->Recibidos > Protocolo::kCapacidadBuffer) __builtin_trap();
        if (m640 && p->Imagen.size() > ProtocoloM640::kMemoriaMaxima) __builtin_trap();
        if (!m640 && p->Imagen.size() > ProtocoloQ58::kMemoriaMaxima) __builtin_trap();
    }
    return 0;
}
