// Feeds random reply bytes, time-outs and pause ends to each download protocol.
// Input: byte 0 picks the protocol and its entry step; then a stream of operations:
//   0x00-0xEF  a batch of (op + 1) bytes taken from the input
//   0xF0-0xF7  a reply time-out (the timer restarts at 1000 ms when the protocol asks)
//   0xF8-0xFF  the pending pause ends
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ProtocolClock.h"
#include "ProtocoloIdent.h"
#include "ProtocoloM620.h"
#include "ProtocoloMODEM.h"

namespace {

// A clock moved by hand: calendar and monotonic time read the same counter, so each operation
// advances both by the same step.
class FuzzClock : public lumetra::ProtocolClock {
public:
    std::int64_t ms = 1'700'000'000'123;
    std::int64_t calendarMs() const override { return ms; }
    std::int64_t monotonicMs() const override { return ms; }
    // Local time is a fixed day plus the counter's time of day as a fraction: ms % 86 400 000 = 43
    // 200 000 gives 46000.5 + 0.5 = 46001.0.
    TDateTime localNow() const override { return 46000.5 + static_cast<double>(ms % 86'400'000) / 86'400'000.0; }
};

// Keeps only the last identity field it was given; none of them is checked.
class Sink : public lumetra::InstrumentIdentitySink {
public:
    void setModelo(const std::string& t) override { last = t; }
    void setFirmware(const std::string& t) override { last = t; }
    void setNumeroSerie(const std::string& t) override { last = t; }
    std::string last;
};

// Byte 0 modulo 8 picks the protocol: 0 and 1 identification, 2 modem, 3 to 7 M620, in step with
// the entry points of Start.
std::unique_ptr<Protocolo> Make(std::uint8_t choice) {
    switch (choice % 8) {
    case 0:
    case 1: return std::make_unique<ProtocoloIdent>();
    case 2: return std::make_unique<ProtocoloMODEM>();
    default: return std::make_unique<ProtocoloM620>();
    }
}

// Each choice enters its protocol at a different step; the casts hold because Make built the
// matching type for the same choice.
void Start(Protocolo& p, std::uint8_t choice) {
    switch (choice % 8) {
    case 0: static_cast<ProtocoloIdent&>(p).Despierta(); break;
    case 1: static_cast<ProtocoloIdent&>(p).MandaInterrogacion(); break;
    case 2: static_cast<ProtocoloMODEM&>(p).Marca(); break;
    case 3: p.Comienza(); break;
    case 4: static_cast<ProtocoloM620&>(p).LeeVersion(); break;
    case 5: static_cast<ProtocoloM620&>(p).LeeMemoria(); break;
    case 6: static_cast<ProtocoloM620&>(p).ReiniciaMedida(); break;
    default: static_cast<ProtocoloM620&>(p).LeeTransitorio(); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FuzzClock clock;
    Sink sink;
    auto p = Make(data[0]);
    bool ended = false;
    bool timerOn = false;
    std::size_t written = 0;
    p->setClock(clock);
    p->setIdentitySink(&sink);
    p->Inicializa([](const std::string&) {}, [](const EstadisticaTransferencia&) {},
                  [&](const std::string& t) { written += t.size(); });
    p->Reloj = [&](bool on, int) { timerOn = on; };
    p->Pausa = [](bool, int) {};
    p->Fin = [&](char) { ended = true; };
    p->Valor = [](std::int32_t) {};
    p->Valor2 = [](std::int32_t, bool) {};
    Start(*p, data[0]);

    std::size_t i = 1;
    // The run stops at the end of the input or once the protocol reports its end through Fin.
    while (i < size && !ended) {
        const std::uint8_t op = data[i++];
        // Every operation advances the clock by 7 + op ms (7 to 262), so time always moves forward
        // between calls.
        clock.ms += 7 + op;
        if (op >= 0xF8) {
            p->Continua();
        } else if (op >= 0xF0) {
            if (p->ExcesoTiempo()) timerOn = true;
        } else {
            // A batch never reads past the input: op 0xEF asks for 240 bytes, but with 10 left
            // only those 10 are passed.
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(op) + 1, size - i);
            p->DatosRecibidos(data + i, n);
            i += n;
        }
        // The received count must never exceed the protocol's buffer capacity; trapping turns any
        // overflow into a crash the fuzzer reports.
        if (p->Recibidos > Protocolo::kCapacidadBuffer) __builtin_trap();
    }
    return 0;
}
