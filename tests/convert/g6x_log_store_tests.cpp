// The handheld analysers' log-store reader.

#include "G6xLogStore.h"
#include "G6xLogStoreBuilder.h"
#include "RecordsOfKind.h"
#include "TDateTime.h"
#include "fixtures/RandomCases.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Def = G6xLogStoreBuilder::Definition;
using lumetra::test::DeClase;

// TDateTime counts days, so this is one millisecond as a fraction of a day. The 600000 ms time
// tags used below come to 600000 × kMs ≈ 0.00694 days, which is ten minutes.
constexpr double kMs = 1.0 / 86400000.0;

// The same date and time the configuration-error cases write into tags 257 and 258 by hand. Every
// expected record time below is this value plus a time tag taken in milliseconds.
TDateTime Base() { return *lumetra::EncodeDate(2005, 3, 4) + *lumetra::EncodeTime(9, 5, 7, 42); }

// The three outputs of one read, kept together so a test can check records, configuration and
// result from a single call.
struct Leido {
    ListaRegistros registros;
    Configuration config;
    ResultadoG6x resultado;
};

// Reads bytes held in memory with the identity pair {"G66", "1.02"}. The first test shows the
// first string coming back as the model of the closing Info record.
Leido Lee(const std::vector<std::uint8_t>& bytes) {
    Leido l;
    l.resultado = LeeDatosG6x(bytes, l.registros, l.config, {"G66", "1.02"});
    return l;
}

}  // namespace

TEST(G6xLogStore, ReadsTrendBlocksIntoOneRecordPerClassAndSetsTheConfiguration) {
    G6xLogStoreBuilder f;
    std::vector<Def> defs;
    for (int ch = 0; ch < 4; ++ch) defs.push_back({266, ch, 0.1f, 0});
    for (int ch = 4; ch < 8; ++ch) defs.push_back({273, ch, 0.01f, 0});
    defs.push_back({272, 0, 0.01f, 40.0f});
    defs.push_back({703, 1, 0.1f, 0});
    defs.push_back({702, 0, 0.1f, 0});
    defs.push_back({296, 2, 0.5f, 1.0f});
    f.configuration(4, defs);
    // This one time tag, 600000 ms, dates the records at Base plus ten minutes and also comes back
    // as the integration period.
    f.tag(259).u48(600000);
    for (int ch = 0; ch < 4; ++ch) f.entry(266, ch, 2200, 2400, 2300);
    for (int ch = 4; ch < 8; ++ch) f.entry(273, ch, 100, 300, 200);
    f.entry(272, 3, 999, 1001, 1000);  // one gain for FREQUENCY, whatever the channel
    f.entry(703, 1, 10, 20, 30).entry(702, 0, 1, 2, 3).entry(296, 2, 0, 0, 8);
    // A record has eight channel slots, so channel 9 has nowhere to go; the entry is dropped and
    // the read still reports no reason.
    f.entry(266, 9, 1, 1, 1);  // channel beyond the records: ignored
    f.end();
    const Leido l = Lee(f.bytes);
    ASSERT_FALSE(l.resultado.Motivo) << l.resultado.Motivo;
    EXPECT_EQ(l.config.Tipo, '4');
    EXPECT_EQ(l.config.Topol, 0);  // WYE
    EXPECT_NEAR(l.config.PeriodoIntegracion, 600000 * kMs, 1e-12);

    // All entries of one block merge into a single record per class, so each class letter appears
    // once here.
    const auto medidas = DeClase<Medida>(l.registros, 'M');
    ASSERT_EQ(medidas.size(), 1u);
    for (int ch = 0; ch < 8; ++ch) EXPECT_TRUE(medidas[0]->Presente[ch]) << ch;
    EXPECT_FLOAT_EQ(medidas[0]->Medio[0], 230.0f);
    EXPECT_FLOAT_EQ(medidas[0]->Maximo[5], 3.0f);
    EXPECT_NEAR(medidas[0]->Tiempo, Base() + 600000 * kMs, 1e-9);
    const auto f0 = DeClase<Desequilibrio>(l.registros, 'F');
    ASSERT_EQ(f0.size(), 1u);
    EXPECT_FLOAT_EQ(f0[0]->Medio, 50.0f);
    const auto thd = DeClase<Medida>(l.registros, 'H');
    ASSERT_EQ(thd.size(), 1u);
    EXPECT_TRUE(thd[0]->Presente[5]);  // A_THD on channel 1 fills channel 5
    EXPECT_FLOAT_EQ(thd[0]->Medio[5], 3.0f);
    EXPECT_TRUE(thd[0]->Presente[0]);
    const auto espectro = DeClase<Espectro>(l.registros, 'A');
    ASSERT_EQ(espectro.size(), 1u);
    // A spectrum row holds 51 values, and the entry's third value of 8 lands at index 2 as 8 × 0.5
    // + 1 = 5.
    ASSERT_EQ(espectro[0]->Valores[2].size(), 51u);
    EXPECT_FLOAT_EQ(espectro[0]->Valores[2][2], 5.0f);
    // Info closes the list and takes the time of the first measurement record.
    ASSERT_EQ(l.registros.back()->Clase, 'l');
    const auto& info = static_cast<const Info&>(*l.registros.back());
    EXPECT_EQ(std::string(info.Modelo.data(), 3), "G66");
    EXPECT_EQ(info.Tiempo, medidas[0]->Tiempo);
}

// There are four wiring codes, each with the topology it yields and the power channels that come
// out present. Two keep only channel 3 and the other two keep all four entries.
TEST(G6xLogStore, PowerEntriesFollowTheWiring) {
    struct Case {
        int wiring;
        int topol;
        std::vector<int> present;
    };
    for (const Case& c : {Case{5, 4, {3}}, Case{4, 0, {0, 1, 2, 3}}, Case{12, 1, {3}}, Case{13, 9, {0, 1, 2, 3}}}) {
        G6xLogStoreBuilder f;
        std::vector<Def> defs;
        for (int ch = 0; ch < 4; ++ch) defs.push_back({280, ch, 1, 0});
        defs.push_back({726, 3, 0.5f, 1.0f});
        f.configuration(c.wiring, defs);
        f.tag(259).u48(1000);
        for (int ch = 0; ch < 4; ++ch) f.entry(280, ch, 1, 2, 3);
        f.entry(726, 3, -1, 1, 0);  // low word 0xFFFF, high word 1: 131071
        f.end();
        const Leido l = Lee(f.bytes);
        EXPECT_EQ(l.config.Topol, c.topol);
        const auto p = DeClase<Medida>(l.registros, 'W');
        ASSERT_EQ(p.size(), 1u);
        std::vector<int> present;
        for (int ch = 0; ch < 8; ++ch)
            if (p[0]->Presente[ch]) present.push_back(ch);
        EXPECT_EQ(present, c.present) << c.wiring;
        const auto e = DeClase<Medida>(l.registros, 'w');
        ASSERT_EQ(e.size(), 1u);
        // For code 726 the first two values join into one count, 1 × 65536 + 65535 = 131071. With
        // gain 0.5 and offset 1 that gives a mean of 65536.5, while the maximum stays 0.
        EXPECT_FLOAT_EQ(e[0]->Medio[3], 131071 * 0.5f + 1.0f);
        EXPECT_EQ(e[0]->Maximo[3], 0.0f);
    }
}

// Trend blocks sit at 1000, 2000 and 3000 ms, and the events are written after all of them. The
// expected order is I (500 ms), M, M, D (2000 ms, after the block of equal time), S (2500 ms), M,
// then Info.
TEST(G6xLogStore, InsertsEventsInTimeOrderAfterRecordsOfTheSameTime) {
    G6xLogStoreBuilder f;
    f.configuration(4, {{266, 0, 1, 0}});
    for (int i = 1; i <= 3; ++i) f.tag(259).u48(1000u * i).entry(266, 0, 1, 2, 3).end();
    f.event(2000, 261, 1, 180.5f, 1500);   // same time as the second trend block
    // 86400000 + 1 ms is one day and one millisecond, checked at the end as a duration of 1.0 +
    // kMs.
    f.event(500, 263, 2, 0, 86400000 + 1);  // before everything
    f.event(2500, 264, 0, 12.0f, 0);
    const Leido l = Lee(f.bytes);
    ASSERT_FALSE(l.resultado.Motivo) << l.resultado.Motivo;
    std::string clases;
    for (const auto& r : l.registros) clases += r->Clase;
    EXPECT_EQ(clases, "IMMDSMl");
    const auto& dip = static_cast<const Dip&>(*l.registros[3]);
    EXPECT_FLOAT_EQ(dip.Valor, 180.5f);
    EXPECT_EQ(dip.Canal, 1);
    EXPECT_NEAR(dip.Duracion, 1500 * kMs, 1e-12);
    EXPECT_NEAR(static_cast<const Interrupcion&>(*l.registros[0]).Duracion, 1.0 + kMs, 1e-9);
}

// Code 769 channel 0 fills waveform slot 0 and code 770 channel 0 fills slot 4, so channel 5 of
// code 770 would be slot 9. After the leading 1, the second value is read as the maximum and the
// third as the mean: 20 × 0.5 = 10 and 12 × 0.25 = 3.
TEST(G6xLogStore, ScopeStoreGivesWaveformsAndPassesOverItsEventBlocks) {
    G6xLogStoreBuilder f;
    f.configuration(4, {{769, 0, 0.5f, 0}, {770, 0, 0.25f, 0}, {770, 5, 1, 0}});
    // The scope time tag 1234567 loses its last three digits: the check expects Base + 1234 ms,
    // not a rounded 1235.
    f.tag(768).u48(1234567).tag(769, 0).u16(1).u16(10).u16(20).u16(30).tag(770, 0).u16(1).u16(4).u16(8).u16(12);
    f.tag(770, 5).u16(1).u16(1).u16(1).u16(1);  // would be channel 9: ignored
    f.end();
    f.event(100, 262, 0, 250.0f, 10);
    const Leido l = Lee(f.bytes);
    ASSERT_FALSE(l.resultado.Motivo) << l.resultado.Motivo;
    const auto ondas = DeClase<Waveform>(l.registros, '7');
    ASSERT_EQ(ondas.size(), 1u);
    EXPECT_NEAR(ondas[0]->Tiempo, Base() + 1234 * kMs, 1e-9);
    EXPECT_TRUE(ondas[0]->PresenteOnda[0]);
    EXPECT_TRUE(ondas[0]->PresenteOnda[4]);
    EXPECT_FLOAT_EQ(ondas[0]->Maximo[0], 10.0f);
    EXPECT_FLOAT_EQ(ondas[0]->Medio[4], 3.0f);
    EXPECT_TRUE(DeClase<Dip>(l.registros, 'P').empty());  // events after scope blocks are not read
}

// Each case breaks the configuration in one way. The read must return code 1 with the matching
// reason and leave the records and the configuration as they were.
TEST(G6xLogStore, ConfigurationErrorsLeaveEverythingAsItWas) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        lumetra::MotivoLectura::Tipo motivo;
    };
    // Tag 256 is absent, so the wiring is missing while the date and time are sound.
    G6xLogStoreBuilder noWiring;
    noWiring.tag(257).u16(2005).u8(3).u8(4).tag(258).u8(9).u8(5).u8(7).u16(42).end();
    G6xLogStoreBuilder badDate;
    badDate.tag(256).u8(4).tag(257).u16(2005).u8(13).u8(4).tag(258).u8(9).u8(5).u8(7).u16(42).end();
    G6xLogStoreBuilder badTime;
    badTime.tag(256).u8(4).tag(257).u16(2005).u8(3).u8(4).tag(258).u8(25).u8(5).u8(7).u16(42).end();
    G6xLogStoreBuilder noTime;
    // The file ends on tag 259 with no value and no end(), so the time tag is cut short.
    noTime.tag(256).u8(4).tag(257).u16(2005).u8(3).u8(4).tag(259);
    using enum lumetra::MotivoLectura::Tipo;
    const Case cases[] = {{"no wiring record", noWiring.bytes, ConfiguracionG6x},
                          {"month 13", badDate.bytes, FechaG6x},
                          {"hour 25", badTime.bytes, HoraG6x},
                          {"time tag missing", noTime.bytes, HoraG6x},
                          {"empty file", {}, ConfiguracionG6x}};
    for (const Case& c : cases) {
        Leido l;
        // A topology of 7 is set beforehand. Finding it still 7 afterwards shows that the failed
        // read wrote nothing into the configuration.
        l.config.Topol = 7;
        // Called without the identity pair, which none of these cases needs.
        l.resultado = LeeDatosG6x(c.bytes, l.registros, l.config);
        EXPECT_EQ(l.resultado.Codigo, 1) << c.what;
        EXPECT_EQ(l.resultado.Motivo, lumetra::MotivoLectura{.tipo = c.motivo}) << c.what;
        EXPECT_TRUE(l.registros.empty()) << c.what;
        EXPECT_EQ(l.config.Tipo, '?') << c.what;
        EXPECT_EQ(l.config.Topol, 7) << c.what;
    }
}

// Reads every prefix of a sound file, from empty to one byte short. It checks which prefixes count
// as sound, where damage is reported, and that the record count only grows.
TEST(G6xLogStore, EveryTruncationKeepsTheRecordsBeforeItAndReportsTheDamage) {
    G6xLogStoreBuilder f;
    f.configuration(5, {{266, 0, 1, 0}, {280, 3, 1, 0}, {296, 1, 1, 0}});
    for (int i = 1; i <= 3; ++i) f.tag(259).u48(1000u * i).entry(266, 0, 1, 2, 3).entry(280, 3, 4, 5, 6).entry(296, 1, 0, 0, 7).end();
    f.event(1500, 261, 0, 100.0f, 20);
    // The record count of the whole file bounds the count of every prefix.
    const std::size_t whole = Lee(f.bytes).registros.size();
    std::size_t previous = 0;
    for (std::size_t n = 0; n < f.bytes.size(); ++n) {
        const std::vector<std::uint8_t> prefix(f.bytes.begin(), f.bytes.begin() + static_cast<long>(n));
        const Leido l = Lee(prefix);
        // A prefix that ends with whole blocks (and at most one stray byte) is sound.
        const bool atBlockEnd = std::any_of(f.blockEnds.begin(), f.blockEnds.end(),
                                            [n](std::size_t end) { return n == end || n == end + 1; });
        // A reason is expected exactly when the prefix neither ends at a block end nor one byte
        // past it.
        EXPECT_EQ(!l.resultado.Motivo, atBlockEnd) << n;
        if (l.resultado.Motivo.tipo == lumetra::MotivoLectura::Tipo::BloqueCortado) {
            // For a cut block the reason gives a byte offset no later than the cut and a total
            // equal to the prefix length.
            EXPECT_LE(l.resultado.Motivo.byte, n) << n;
            EXPECT_EQ(l.resultado.Motivo.total, n) << n;
        }
        EXPECT_LE(l.registros.size(), whole) << n;
        // Prefixes with no records, such as those cut inside the configuration, are left out of
        // the rising check. For that reason previous only moves on a non-empty result.
        if (!l.registros.empty()) {
            EXPECT_GE(l.registros.size(), previous) << n;  // more bytes never give fewer records
            previous = l.registros.size();
        }
    }
    EXPECT_FALSE(Lee(f.bytes).resultado.Motivo);
}

// Opening failures give code 0, unlike the code 1 of the configuration errors, and they leave a
// default configuration. The four failures are a missing path (the system's ENOENT), a directory,
// a device that is not a regular file, and a link whose first read fails with EIO.
TEST(G6xLogStore, AFileThatCannotBeOpenedGivesZeroAndItsReason) {
    using enum lumetra::MotivoLectura::Tipo;
    // The process id keeps this directory apart from other runs at the same time.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumetra-g6x-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "folder.dat");
    // The kernel refuses to read a process's memory at its first byte.
    std::filesystem::create_symlink("/proc/self/mem", dir / "unreadable.dat");
    const std::tuple<std::string, lumetra::MotivoLectura> cases[] = {
        {"/nonexistent/Data1.DAT", {.tipo = Sistema, .error = ENOENT}},
        {(dir / "folder.dat").string(), {.tipo = Carpeta}},
        {"/dev/null", {.tipo = NoRegular}},
        {(dir / "unreadable.dat").string(), {.tipo = ErrorDeLectura, .error = EIO}},
    };
    for (const auto& [ruta, motivo] : cases) {
        ListaRegistros registros;
        Configuration config;
        const ResultadoG6x r = LeeFicheroG6x(ruta, registros, config);
        EXPECT_EQ(r.Codigo, 0) << ruta;
        EXPECT_EQ(r.Motivo, motivo) << ruta;
        EXPECT_EQ(config, Configuration{}) << ruta;
    }
    std::filesystem::remove_all(dir);
}

// A file larger than the memory (a sparse one here) is refused with the system's reason before
// anything is read, not with a crash.
TEST(G6xLogStore, AFileLargerThanTheMemoryIsRefusedWithAReason) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer stops the program where the memory would throw";
#endif
    char ruta[] = "/tmp/lumetra-huge-XXXXXX";
    const int fd = ::mkstemp(ruta);
    ASSERT_GE(fd, 0);
    // 1 << 42 is 4398046511104 bytes. The file system may refuse that size, so the read is only
    // tried when ftruncate succeeded.
    const bool grande = ::ftruncate(fd, off_t{1} << 42) == 0;  // 4 TiB, no block written
    ::close(fd);
    if (grande) {
        ListaRegistros registros;
        Configuration config;
        const ResultadoG6x r = LeeFicheroG6x(ruta, registros, config);
        EXPECT_EQ(r.Codigo, 0);
        EXPECT_EQ(r.Motivo.tipo, lumetra::MotivoLectura::Tipo::SinMemoria);
        // The reason carries the full size, 1 << 42, since the refusal comes before any byte is
        // read.
        EXPECT_EQ(r.Motivo.total, std::size_t{1} << 42);
        EXPECT_TRUE(registros.empty());
    }
    ::unlink(ruta);
    // The file was already unlinked above, so skipping here leaves nothing behind.
    if (!grande) GTEST_SKIP() << "the file system holds no sparse file of that size";
}

// A long log store tells its progress, rising, within the bytes of the file (read from a file:
// the bytes read, then the bytes decoded, of twice the file's size); a stop at any call ends the
// read as cancelled with the records before it kept; never stopped, the read is the read without
// progress.
TEST(G6xLogStore, ProgressIsToldInStepsAndStopsTheReadAtAnyStep) {
    // Each block holds two entries and so yields two records, M and F.
    G6xLogStoreBuilder f;
    f.configuration(4, {{266, 0, 0.1f, 0}, {272, 0, 0.01f, 0}});
    // This makes enough blocks for four steps of kPasoAvance plus 100 more; the checks below
    // expect exactly four progress calls from the decoding.
    constexpr std::uint64_t kBloques = 4 * lumetra::kPasoAvance + 100;
    for (std::uint64_t b = 1; b <= kBloques; ++b) f.tag(259).u48(600000 * b).entry(266, 0, 1, 2, 3).entry(272, 0, 4, 5, 6).end();
    // Three events, one day apart, placed after all the blocks.
    for (std::uint64_t e = 1; e <= 3; ++e) f.event(86400000 * e, 261, 0, 150.0f, 100);
    const Leido sinAvance = Lee(f.bytes);
    ASSERT_FALSE(sinAvance.resultado.Motivo);
    const std::string ruta = (std::filesystem::temp_directory_path() /
                              ("lumetra-g6x-progress-" + std::to_string(::getpid()) + ".dat")).string();
    std::ofstream(ruta, std::ios::binary).write(reinterpret_cast<const char*>(f.bytes.data()),
                                                static_cast<std::streamsize>(f.bytes.size()));
    // Pieces of 64 KiB are read before the decoding's calls.
    const std::size_t lecturas = (f.bytes.size() + 65535) / 65536;

    for (const bool deFichero : {false, true}) {
        // These are the calls made before decoding starts: none for bytes in memory, and one per
        // 64 KiB piece from a file.
        const std::size_t antes = deFichero ? lecturas : 0;
        // paraEn 0 is the full read. Each value from 1 to antes + 4 stops at one call, covering
        // every read call and each of the four decoding calls.
        for (std::size_t paraEn = 0; paraEn <= antes + 4; ++paraEn) {  // 0: never stopped
            SCOPED_TRACE((deFichero ? "from a file, " : "") + std::string("stopped at call ") + std::to_string(paraEn));
            std::vector<std::size_t> dichos;
            const lumetra::Avance avance = [&](std::size_t hecho, std::size_t total) {
                // From a file the total covers reading and decoding, twice the size; from memory
                // it covers only the decoding.
                EXPECT_EQ(total, (deFichero ? 2 : 1) * f.bytes.size());
                EXPECT_LE(hecho, total);
                if (!dichos.empty()) {
                    EXPECT_GT(hecho, dichos.back());
                }
                dichos.push_back(hecho);
                // Returning false at the paraEn-th call stops the read. With paraEn 0 nothing
                // stops it, since the size after a push is at least 1.
                return dichos.size() != paraEn;
            };
            Leido l;
            l.resultado = deFichero ? LeeFicheroG6x(ruta, l.registros, l.config, {"G66", "1.02"}, avance)
                                    : LeeDatosG6x(f.bytes, l.registros, l.config, {"G66", "1.02"}, avance);
            if (paraEn > 0) {
                EXPECT_TRUE(l.resultado.Cancelado);
                EXPECT_EQ(dichos.size(), paraEn);
                // A stop during the file reads keeps nothing. A stop at the k-th decoding call
                // keeps k × kPasoAvance − 1 blocks at two records each; for example, stopping at
                // call 1 from memory keeps 2 × (kPasoAvance − 1) records.
                const std::size_t bloques = paraEn > antes ? (paraEn - antes) * lumetra::kPasoAvance - 1 : 0;
                EXPECT_EQ(l.registros.size(), 2 * bloques);
                continue;
            }
            EXPECT_FALSE(l.resultado.Cancelado);
            // Unstopped, the read makes every read call plus the four decoding calls. It must give
            // the same reason and the same records, in class and time, as the read without
            // progress.
            EXPECT_EQ(dichos.size(), antes + 4);
            EXPECT_EQ(l.resultado.Motivo, sinAvance.resultado.Motivo);
            ASSERT_EQ(l.registros.size(), sinAvance.registros.size());
            for (std::size_t i = 0; i < l.registros.size(); ++i) {
                EXPECT_EQ(l.registros[i]->Clase, sinAvance.registros[i]->Clase);
                EXPECT_EQ(l.registros[i]->Tiempo, sinAvance.registros[i]->Tiempo);
            }
        }
    }
    std::filesystem::remove(ruta);
}

namespace {

// A record as the event order sees it: kind, time and, for an event, its place in the file (the
// events below are written with a duration of and a value of that place + 1).
using Huella = std::tuple<char, TDateTime, long>;

// Recovers the file place from the value each event was written with. The event at place 2 had a
// duration of 3 ms, so lround(3 ms / kMs) − 1 = 2; a VRT gives it from its value, and a trend
// record keeps −1.
Huella HuellaDe(const BaseEvent& r) {
    long lugar = -1;
    if (const auto* d = dynamic_cast<const Dip*>(&r)) lugar = std::lround(d->Duracion / kMs) - 1;
    if (const auto* i = dynamic_cast<const Interrupcion*>(&r)) lugar = std::lround(i->Duracion / kMs) - 1;
    if (const auto* v = dynamic_cast<const VRT*>(&r)) lugar = std::lround(v->Valor) - 1;
    return {r.Clase, r.Tiempo, lugar};
}

// The events of a log store, given as the file holds them, go one by one before the first record
// later than the event (after all of its time or earlier): the order a reading must give.
void CompruebaOrdenDeEventos(const std::vector<std::uint64_t>& bloques, const std::vector<std::uint64_t>& eventos,
                             const std::string& nombre) {
    SCOPED_TRACE(nombre);
    G6xLogStoreBuilder tendencias;
    tendencias.configuration(4, {{266, 0, 0.1f, 0}, {272, 0, 0.01f, 0}});
    // Even-numbered blocks get a second entry and odd ones do not, so a block yields two records
    // or one.
    for (std::size_t b = 0; b < bloques.size(); ++b) {
        tendencias.tag(259).u48(bloques[b]).entry(266, 0, 1, 2, 3);
        if (b % 2 == 0) tendencias.entry(272, 0, 4, 5, 6);
        tendencias.end();
    }
    // The copy shares every trend byte with the trend-only file, so the two reads see the same
    // trend records and differ only by the events.
    G6xLogStoreBuilder todo = tendencias;
    static constexpr int kCodigos[] = {261, 262, 263, 264};
    for (std::size_t e = 0; e < eventos.size(); ++e) {
        // Codes cycle through 261 to 264 and channels through 0 to 2. The value and duration e + 1
        // carry the place that HuellaDe reads back.
        todo.event(eventos[e], kCodigos[e % 4], static_cast<int>(e % 3), static_cast<float>(e + 1),
                   static_cast<std::uint32_t>(e + 1));
    }
    // The expected order, from the trend records and the events read on their own.
    const Leido soloTendencias = Lee(tendencias.bytes);
    const Leido leido = Lee(todo.bytes);
    ASSERT_FALSE(leido.resultado.Motivo) << leido.resultado.Motivo;
    std::vector<Huella> esperado, obtenido, deFichero;
    // The Info record closes both lists.
    for (const auto& r : soloTendencias.registros) {
        if (!dynamic_cast<const Info*>(r.get())) esperado.push_back(HuellaDe(*r));
    }
    for (const auto& r : leido.registros) {
        if (dynamic_cast<const Info*>(r.get())) continue;
        obtenido.push_back(HuellaDe(*r));
        // Only events have a place of 0 or more, so deFichero gathers exactly the events read.
        if (std::get<2>(obtenido.back()) >= 0) deFichero.push_back(obtenido.back());
    }
    // Sorting by place puts the events back in file order before they are inserted.
    std::sort(deFichero.begin(), deFichero.end(),
              [](const Huella& a, const Huella& b) { return std::get<2>(a) < std::get<2>(b); });
    for (const Huella& evento : deFichero) {
        const TDateTime t = std::get<1>(evento);
        // Inserting before the first record strictly later than the event puts it after every
        // record of its time and after any event of that time inserted earlier, so ties keep file
        // order. When blocks go back in time, this is the first later record in list order, not in
        // time order.
        esperado.insert(std::find_if(esperado.begin(), esperado.end(), [t](const Huella& x) { return std::get<1>(x) > t; }),
                        evento);
    }
    EXPECT_EQ(obtenido, esperado);
    // As many events must come back as were written, so none is lost in the merge.
    EXPECT_EQ(deFichero.size(), eventos.size());
}

}  // namespace

TEST(G6xLogStore, EventsGoAfterTheRecordsOfTheirTimeInFileOrder) {
    // Ten minutes in milliseconds, the spacing of the blocks in the cases below.
    const std::uint64_t m = 600000;
    const std::pair<std::string, std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>>> casos[] = {
        {"no trend block", {{}, {5 * m, m, 3 * m}}},
        {"before, between, after", {{m, 2 * m, 3 * m}, {m / 2, 2 * m + 1, 9 * m}}},
        {"on a block's time, in file order", {{m, 2 * m, 3 * m}, {2 * m, 2 * m, m, 3 * m, 2 * m}}},
        {"blocks going back in time", {{3 * m, m, 2 * m}, {2 * m, m / 2, 3 * m, 4 * m}}},
        {"no event", {{m, 2 * m}, {}}},
    };
    for (const auto& [nombre, caso] : casos) CompruebaOrdenDeEventos(caso.first, caso.second, nombre);
}

TEST(G6xLogStore, GeneratedLogStoresKeepTheOrderOfEvents) {
    // A fixed seed makes every run produce the same cases.
    std::mt19937 azar(63);
    const int casos = lumetra::test::RandomCases(200);
    for (int caso = 0; caso < casos; ++caso) {
        std::vector<std::uint64_t> bloques, eventos;
        const bool atras = azar() % 4 == 0;  // some files whose blocks go back in time
        std::uint64_t t = 1000 * (azar() % 5);
        for (int b = static_cast<int>(azar() % 12); b > 0; --b) {
            // t is always a multiple of 1000 and a step back of 1000 to 5000 ms is taken only when
            // t > 5000, that is t ≥ 6000. So the unsigned time never falls below 1000.
            t = atras && azar() % 3 == 0 && t > 5000 ? t - 1000 * (azar() % 5 + 1) : t + 1000 * (azar() % 3);
            bloques.push_back(t);
        }
        for (int e = static_cast<int>(azar() % 10); e > 0; --e) {
            // On a block's time, or anywhere from before the first to after the last.
            eventos.push_back(!bloques.empty() && azar() % 2 == 0 ? bloques[azar() % bloques.size()] : 500 * (azar() % 40));
        }
        CompruebaOrdenDeEventos(bloques, eventos, "case " + std::to_string(caso));
    }
}
