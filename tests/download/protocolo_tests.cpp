// The protocol base: counters, speed, buffer bounds and retries, shared by every protocol.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ProtocolRig.h"
#include "ProtocoloIdent.h"
#include "ProtocoloM620.h"
#include "ProtocoloMODEM.h"

using lumetra::testing::ProtocolRig;

namespace {

// Speed counts whole calendar seconds since Inicializa. Starting at .250, +500 ms gives .750,
// still in the first second, so 0. +3000 ms more gives 3.750, three whole seconds, so 10000 / 3 =
// 3333.
TEST(Protocolo, SpeedIsZeroInTheFirstSecondThenBytesPerWholeSecond) {
    ProtocoloMODEM p;
    ProtocolRig rig(p);
    p.TotalBytes = 10000;
    rig.clock.ms += 500;  // Inicializa ran at .250 of a calendar second
    p.CalculaVelocidad();
    EXPECT_EQ(p.Estadistica.Velocidad, 0.0);
    rig.clock.ms += 3000;
    p.CalculaVelocidad();
    EXPECT_EQ(p.Estadistica.Velocidad, 3333.0);
}

// Inicializa resets the counters and sets TiempoRespuesta to 5000, but leaves Config, Imagen and
// UltimoComando as they were.
TEST(Protocolo, InicializaResetsCountersButKeepsConfigImageAndLastCommand) {
    ProtocoloMODEM p;
    ProtocolRig rig(p);
    p.Telefono = "555";
    p.Marca();
    // Fed bytes make Recibidos non-zero, so resetting it is actually checked.
    rig.feed("garbage");
    p.Errores = 4;
    p.Reintentos = 2;
    p.TotalPaquetes = 9;
    p.TotalBytes = 99;
    p.TiempoRespuesta = 1;
    p.Estadistica.Paquetes = 3;
    p.Config.Tipo = '1';
    p.Imagen = {1, 2, 3};

    // Called with three null arguments.
    p.Inicializa(nullptr, nullptr, nullptr);
    EXPECT_EQ(p.Recibidos, 0u);
    EXPECT_EQ(p.Errores, 0);
    EXPECT_EQ(p.Reintentos, 0);
    EXPECT_EQ(p.TotalPaquetes, 0u);
    EXPECT_EQ(p.TotalBytes, 0u);
    EXPECT_EQ(p.TiempoRespuesta, 5000);
    EXPECT_EQ(p.Estadistica.Paquetes, 0);
    EXPECT_EQ(p.Config.Tipo, '1');
    EXPECT_EQ(p.Imagen, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(p.UltimoComando, "ATDT555\r");
}

// Only the count is reset: the old bytes stay in the buffer until new ones overwrite them from
// index 0.
TEST(Protocolo, LimpiaBufferOnlyForgetsTheCount) {
    ProtocoloMODEM p;
    ProtocolRig rig(p);
    rig.feed("HELLO");
    p.LimpiaBuffer();
    EXPECT_EQ(p.Recibidos, 0u);
    EXPECT_EQ(p.BufferSerie[0], 'H');
    rig.feed("J");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.BufferSerie.data())), "J");  // terminated after the append
}

// A time-out resends the dial text byte for byte.
TEST(Protocolo, ARetrySendsExactlyTheLastCommand) {
    ProtocoloMODEM p;
    ProtocolRig rig(p);
    p.Telefono = "0123";
    p.Marca();
    EXPECT_TRUE(rig.timeout());
    ASSERT_EQ(rig.writes.size(), 2u);
    EXPECT_EQ(rig.writes[0].text, "ATDT0123\r");
    EXPECT_EQ(rig.writes[1].text, "ATDT0123\r");
}

// Every protocol keeps received bytes within the buffer, however they come.
TEST(Protocolo, ReceiveBufferNeverOverflows) {
    // Three protocols run the same overflow check.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<Protocolo>()>>> makers{
        {"modem", [] { return std::make_unique<ProtocoloMODEM>(); }},
        {"ident", [] { return std::make_unique<ProtocoloIdent>(); }},
        {"rqm620", [] { return std::make_unique<ProtocoloM620>(); }},
    };
    // 40000 bytes is more than the buffer can hold, whether it comes at once or in batches.
    const std::string big(40000, 'x');
    for (const auto& [name, make] : makers) {
        for (const bool inBatches : {false, true}) {
            auto p = make();
            ProtocolRig rig(*p);
            if (inBatches) {
                for (int i = 0; i < 100; ++i) rig.feed(std::string_view(big).substr(0, 1000));
            } else {
                rig.feed(big);
            }
            // The count stops at the capacity. At once: 40000 fed, so 8000 are dropped and the
            // capacity is 32000. In 100 batches of 1000: 100000 fed, 68000 dropped.
            EXPECT_EQ(p->Recibidos, Protocolo::kCapacidadBuffer) << name;
            EXPECT_EQ(p->BytesDescartados, inBatches ? 68000u : 8000u) << name;
            // The byte after the last kept one is 0, so the buffer holds one byte more than its
            // capacity for the terminator.
            EXPECT_EQ(p->BufferSerie[Protocolo::kCapacidadBuffer], 0) << name;
            EXPECT_GE(p->Errores, 1) << name;
            // The log reports the bytes dropped from one batch: 8000 for the single feed, 1000 for
            // each full batch.
            EXPECT_TRUE(rig.logged("Receive buffer full: " + std::to_string(inBatches ? 1000 : 8000) + " bytes dropped"))
                << name;
        }
    }
}

}  // namespace
