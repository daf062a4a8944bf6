// Damaged memory images: every prefix and random byte changes of valid images convert without
// reading out of bounds (the sanitizer build checks that), date nothing before the recorder
// existed, and report the damage they skip.

#include "ConvierteM620.h"
#include "ConvierteM640.h"
#include "fixtures/m620_image/M620ImageBuilder.h"
#include "fixtures/m640_image/M640ImageBuilder.h"
#include "TDateTime.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The lower bound for every dated record; the dereference requires EncodeDate to yield a value for
// this date.
const TDateTime k1999 = *lumetra::EncodeDate(1999, 1, 1);

// Every record but an Info of an empty list is dated, and the list ends with the Info record.
void EsListaSana(const ListaRegistros& registros, const std::string& que) {
    // ASSERT returns only from this helper, so the calling test keeps going with the next image.
    ASSERT_FALSE(registros.empty()) << que;
    EXPECT_EQ(registros.back()->Clase, 'l') << que;
    // i + 1 < size skips the last record, the Info one, so a list holding only the Info record
    // checks no times.
    for (std::size_t i = 0; i + 1 < registros.size(); ++i)
        EXPECT_GE(registros[i]->Tiempo, k1999) << que << " record " << i << " kind " << registros[i]->Clase;
}

// One M620 image that exercises many record kinds: full records, marks, measurements, flicker,
// harmonics, events, profile samples and transient samples.
Bytes ImagenM620() {
    M620ImageBuilder b;
    b.Full(9, 1, {2024, 3, 15, 9, 59, 0}).Mark({2024, 3, 15, 10, 0, 0});
    b.Measured(18, 0, 1840, 1800, 1760).Measured(3, 0, 10, 20, 30).Measured(5, 1, 10, 20, 30);
    b.Measured(7, 2, 1, 2, 3).Measured(8, 3, 1, 2, 3).Measured(23, 0, 1, 2, 3).Flicker(0, 1, 20);
    b.Harmonics(0, 0, {1, 2, 3, 4}).Event(4, 0, 1, 2, 1840, 30).Event(16, 0, 1, 5, 2000, 3).Event(2, 0, 2, 0, 30, 0);
    b.Full(10, 1, {2024, 3, 15, 10, 3, 0}).Full(12, 0, {2024, 3, 15, 10, 4, 0}).ProfileSamples({200, 1, 2, 3, 4});
    b.Full(21, 0, {2024, 3, 15, 10, 5, 0}).TransientSamples(4, 8, 12).Mark({2024, 3, 15, 12, 0, 0});
    return b.Build();
}

std::vector<std::pair<int, Bytes>> ImagenesM640() {
    std::vector<std::pair<int, Bytes>> imagenes;
    // Each listed mode must have a record size, because TamanoRegistroM640 is dereferenced without
    // a check.
    for (int modo : {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13}) {
        M640ImageBuilder b;
        b.LogMode(static_cast<std::int16_t>(modo)).Setup16(8, 41).Setup16(12, 53).Setup16(14, 100);
        const auto tamano = *TamanoRegistroM640(modo);
        // Modes 3 to 5 get six event records and eight curve points. For example, mode 4 uses 2
        // phases, so i = 3 gives phase 1 + 3 % 2 = 2 and value 1000 - 48 = 952.
        if (modo >= 3 && modo <= 5) {
            const int fases = modo == 3 ? 3 : modo == 4 ? 2 : 1;
            const std::int16_t codigos[] = {0, 0, 1, 3, 2, 3};
            for (int i = 0; i < 6; ++i)
                b.Record(M640ImageBuilder::EventRecord({24, 3, 15, 10, 0, static_cast<std::uint8_t>(i)}, 1, 2, codigos[i],
                                                       static_cast<std::int16_t>(1 + i % fases), 1000 - 16 * i));
            for (int k = 0; k < 8; ++k)
                b.CurvePoint(M640ImageBuilder::CurvePointOf(fases, std::vector<std::int16_t>(3, 100),
                                                            std::vector<std::int16_t>(3, 200)));
        } else {
            for (std::uint8_t s = 0; s < 3; ++s) {
                auto r = M640ImageBuilder::LogRecord(tamano, {24, 3, 15, 10, 0, s});
                // Bytes from offset 10 onward get i * 7 truncated to 8 bits (i = 40 gives 280,
                // stored as 24). The first ten bytes stay as LogRecord set them.
                for (std::size_t i = 10; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 7);
                b.Record(r);
            }
        }
        imagenes.emplace_back(modo, b.Build());
    }
    return imagenes;
}

}  // namespace

TEST(ConvertDamage, EveryPrefixOfAnRqm620Image) {
    const Bytes imagen = ImagenM620();
    // n runs up to the full size, so the undamaged image is converted too; first(n) only views the
    // bytes.
    for (std::size_t n = 0; n <= imagen.size(); ++n) {
        Configuration config;
        // TDateTime counts days, so 10.0 / 86400 is ten seconds.
        config.PeriodoIntegracion = 10.0 / 86400;
        ListaRegistros registros;
        ConvierteDatosM620(config, registros, std::span(imagen).first(n), {});
        EsListaSana(registros, "prefix " + std::to_string(n));
    }
}

TEST(ConvertDamage, RandomChangesToAnRqm620Image) {
    const Bytes limpia = ImagenM620();
    std::mt19937 azar(620);
    for (int vuelta = 0; vuelta < 3000; ++vuelta) {
        Bytes imagen = limpia;
        // Between one and eight bytes change, cycling with the round; the fixed seed makes every
        // run hit the same bytes.
        const int cambios = 1 + vuelta % 8;
        for (int i = 0; i < cambios; ++i) imagen[azar() % imagen.size()] = static_cast<std::uint8_t>(azar());
        Configuration config;
        config.PeriodoIntegracion = 10.0 / 86400;
        // The first Pinza value ranges from -5 to 54.
        config.Pinza = {static_cast<std::int32_t>(azar() % 60) - 5, 1, 2, 3};
        config.ST = static_cast<std::int32_t>(azar() % 3);
        ListaRegistros registros;
        ConvierteDatosM620(config, registros, imagen, {});
        EsListaSana(registros, "round " + std::to_string(vuelta));
    }
}

TEST(ConvertDamage, EveryPrefixOfAnM640ImageOfEveryLogMode) {
    for (const auto& [modo, imagen] : ImagenesM640()) {
        M640ImageHeader cabecera;
        ASSERT_EQ(LeeCabeceraM640(imagen, cabecera), 46);
        // Where the header says the records end; any prefix shorter than this cuts records and
        // must be reported as damaged.
        const std::size_t finRegistros =
            static_cast<std::size_t>(cabecera.recordOffset) + cabecera.recordCount * *TamanoRegistroM640(modo);
        // n stays below the full size, so every conversion here works on a cut image.
        for (std::size_t n = 0; n < imagen.size(); ++n) {
            Configuration config;
            ListaRegistros registros;
            ListaPantallas pantallas;
            const auto r = ConvierteDatosM640(config, registros, std::span(imagen).first(n), pantallas, {});
            const std::string que = "mode " + std::to_string(modo) + " prefix " + std::to_string(n);
            // With fewer than 46 bytes the header is incomplete, so nothing may be converted.
            if (n < 46) {
                EXPECT_EQ(r.Total, 0) << que;
                continue;
            }
            EsListaSana(registros, que);
            if (n < finRegistros) {
                EXPECT_TRUE(r.Informe.Danado()) << que;
            }
        }
    }
}

TEST(ConvertDamage, RandomChangesToM640Images) {
    std::mt19937 azar(640);
    for (const auto& [modo, limpia] : ImagenesM640()) {
        for (int vuelta = 0; vuelta < 400; ++vuelta) {
            Bytes imagen = limpia;
            const int cambios = 1 + vuelta % 6;
            for (int i = 0; i < cambios; ++i) {
                // Mostly the header and the set-up block, where one byte moves whole regions.
                const std::size_t at = azar() % 3 == 0 ? azar() % imagen.size() : azar() % (46 + 92);
                imagen[at] = static_cast<std::uint8_t>(azar());
            }
            Configuration config;
            ListaRegistros registros;
            ListaPantallas pantallas;
            const auto r = ConvierteDatosM640(config, registros, imagen, pantallas, {});
            // A conversion that produced nothing is skipped, since EsListaSana requires a
            // non-empty list.
            if (r.Total == 0) continue;
            EsListaSana(registros, "mode " + std::to_string(modo) + " round " + std::to_string(vuelta));
            // Whatever the damage, every screen that is produced must have the full size.
            for (const auto& p : pantallas) EXPECT_EQ(p->Tamano(), 38519);
        }
    }
}

TEST(ConvertDamage, PrefixesOfAnM640ImageWithScreens) {
    M640ImageBuilder b;
    auto pantalla = M640ImageBuilder::ScreenAt({24, 3, 15, 10, 0, 0});
    for (std::size_t i = 4; i < 36; ++i) pantalla[i] = static_cast<std::uint8_t>(0x41 + i);  // no zero in the title
    b.LogMode(2).Setup16(8, 41).Thumbnail(pantalla).Screen(pantalla).Record(M640ImageBuilder::LogRecord(40, {24, 3, 15, 10, 0, 0}));
    const Bytes imagen = b.Build();
    // Prefixes start at the complete header and grow in steps of 23 bytes.
    for (std::size_t n = 46; n <= imagen.size(); n += 23) {
        Configuration config;
        ListaRegistros registros;
        ListaPantallas pantallas;
        const auto r = ConvierteDatosM640(config, registros, std::span(imagen).first(n), pantallas, {});
        // The thumbnail and the screen each take 712 bytes after the 46-byte header. For example,
        // n = 46 + 23 * 31 = 759 reaches 758, so one is expected.
        EXPECT_EQ(pantallas.size(), n >= 46 + 2 * 712 ? 2u : n >= 46 + 712 ? 1u : 0u) << n;
        // Only the whole image counts as undamaged.
        EXPECT_EQ(r.Informe.Danado(), n < imagen.size()) << n;
        // Total counts both records and screens.
        EXPECT_EQ(r.Total, static_cast<int>(registros.size() + pantallas.size()));
    }
}
