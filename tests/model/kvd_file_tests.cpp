/*
 * Checks the KVD reader and writer. DatosKVD builds a whole file in memory, Lee and LeeFlujoKVD
 * parse bytes or a stream back into records, pictures and a Configuration, and GrabaFicheroKVD and
 * LeeFicheroKVD do the same on disk. Rellena fills one record of each kind and gives the length
 * its serialization must have. The tests round-trip those records, cut a full file at every byte,
 * and build malformed bytes with ByteWriter to check the status, reason and offset reported. Disk
 * tests get their own temporary folder, made in SetUp and removed in TearDown.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ByteWriter.h"
#include "HeaderLines.h"
#include "KvdFile.h"
#include "kvd_test_files.h"

using namespace kvdtest;
using namespace std::literals;
using lumetra::MotivoLectura;
using lumetra::ReadStatus;

namespace {

// Turns an sv literal into a std::string of its full length, so literals that begin with an
// embedded NUL keep it; a plain char pointer would stop at that NUL.
std::string Str(std::string_view s) { return std::string(s); }

// The 694 bytes add up as follows: 17 magic bytes, two empty texts of 4 each, a 4-byte count of
// 12, twelve length-prefixed texts of 653 bytes (11 + 8×59 + 63 + 89 + 18), a double of 8 and an
// int of 4.
TEST(KvdFile, DefaultRecordingIsExactly694BytesWithItsHeaderLines) {
    // With no records, no pictures and a default Configuration, the header and its default lines
    // alone fill the file.
    const std::string bytes = lumetra::DatosKVD({}, {}, Configuration{});
    ASSERT_EQ(bytes.size(), 694u);
    lumetra::ByteWriter esperado;
    esperado.bytes("Fichero KVD V 2.0");
    esperado.text("");
    esperado.text("");
    // Twelve header strings follow: the type line, one line for each of the eight channels, and
    // three further lines.
    esperado.i32(12);
    esperado.text(Str("\0Tipo=?"sv));
    for (int c = 0; c < 8; ++c) {
        esperado.text(Str("\0Canal= "sv) + char('0' + c) + " Dip=   0 Pico=   0 Umbral=   0 NoRegistraInte");
    }
    esperado.text(Str("\0 Me=         0 PT=      1 ST=   1000 PC=      1 SC=   1000"sv));
    esperado.text(
        Str("\0 VNom=    230.00 CNom=      1.00 FNom=      0.00 Topol=      0 Idiom=      0 NomFa=E"sv));
    // The literal is split so that the NUL is not joined with the following digits into one octal
    // escape, which would change both the byte and the length.
    esperado.text(Str("\0"
                      "2345678901234"sv));
    esperado.f64(0);
    esperado.i32(0);
    EXPECT_EQ(bytes, esperado.buffer());

    // Reading the bytes back must give a default Configuration, so the default lines parse to the
    // same values they were written from.
    auto leido = Lee(bytes);
    EXPECT_TRUE(leido.resultado.ok()) << leido.resultado.motivo;
    EXPECT_EQ(leido.cfg, Configuration{});
}

// One record of every kind with its fields filled, and the bytes its class must take.
struct Muestra {
    // Owns the record until a test moves it into a list or releases it into the picture list.
    std::unique_ptr<BaseEvent> registro;
    // Exact serialized length that the test compares against Serializa.
    std::size_t bytes;
};

// Builds a record with CreaRegistro, sets its fields by its dynamic type, and computes the
// expected length from the fields it filled.
Muestra Rellena(char clase) {
    auto r = CreaRegistro(clase);
    // Adding clase/1000 gives each kind its own time, so a record that comes back under the wrong
    // kind or in the wrong slot shows up as different bytes.
    r->Tiempo = 46370.25 + clase / 1000.0;
    if (clase == '7') {
        auto* w = static_cast<Waveform*>(r.get());
        w->PresenteOnda[0] = w->PresenteOnda[3] = w->PresenteOnda[7] = true;
        w->Maximo[3] = 311.0f;
        // Kind '7' takes 1 kind byte, an 8-byte time, a 4-byte channel count and 8 presence bytes,
        // which is 21. Each of the three present channels then adds three floats of 4 bytes, so 21
        // + 36 = 57.
        return {std::move(r), 21 + 3 * 12};
    }
    if (auto* p = dynamic_cast<PerfilRMS*>(r.get())) {
        p->Intervalo = 0.01 / 86400;
        p->HayMax = p->HayMin = true;
        for (int c : {0, 5}) {
            p->Canal[c] = true;
            p->SerieMax[c] = {230.5f, 231.0f, 229.0f};
            p->SerieMin[c] = {120.0f, 121.5f};
        }
        // Kind byte, time, interval, three flags and count make 24, and eight presence bytes
        // follow. Channels 0 and 5 each carry a max series (4-byte length + 3 floats = 16) and a
        // min series (4 + 2 floats = 12), so 24 + 8 + 2×28 = 88.
        return {std::move(r), 24 + 8 + 2 * ((4 + 12) + (4 + 8))};
    }
    if (auto* m = dynamic_cast<Medida*>(r.get())) {
        for (int c : {1, 4, 6}) {
            m->Presente[c] = true;
            m->Minimo[c] = 1.5f * c;
            m->Maximo[c] = 3.25f * c;
            m->Medio[c] = 2.0f * c;
        }
        // Uses the same layout as kind '7': 21 bytes up to the presence flags, then min, max and
        // mean floats for each of channels 1, 4 and 6.
        return {std::move(r), 21 + 3 * 12};
    }
    if (auto* e = dynamic_cast<Espectro*>(r.get())) {
        e->Presente[0] = e->Presente[6] = true;
        e->Valores[0] = e->Valores[6] = {100.0f, 3.5f, 0.25f, 1.0f};
        // Kind byte, time and count make 13, and eight presence bytes follow. Channels 0 and 6
        // each have a length-prefixed series of four floats, 4 + 16 bytes.
        return {std::move(r), 13 + 8 + 2 * (4 + 16)};
    }
    if (auto* t = dynamic_cast<Transitorio*>(r.get())) {
        t->Intervalo = 1e-6;
        t->Presente[2] = t->Presente[4] = true;
        t->Muestras[2] = t->Muestras[4] = {-1.0f, 0.0f, 1.0f, 2.0f};
        // Kind byte, time, interval and count make 21, then 8 presence bytes. Channels 2 and 4
        // each have a length-prefixed series of four floats.
        return {std::move(r), 21 + 8 + 2 * (4 + 16)};
    }
    if (auto* p = dynamic_cast<Pst*>(r.get())) {
        p->Presente[0] = p->Presente[2] = true;
        p->Valor[0] = 0.8f;
        p->Valor[2] = 1.2f;
        // 21 bytes up to the presence flags, plus one 4-byte float for each of the two present
        // channels.
        return {std::move(r), 21 + 8};
    }
    if (auto* d = dynamic_cast<Desequilibrio*>(r.get())) {
        d->Presente[0] = true;
        d->Minimo = 0.1f;
        d->Maximo = 0.9f;
        d->Medio = 0.5f;
        // The 26 bytes are 13 for kind, time and count, plus one presence byte and three floats
        // (minimum, maximum, mean).
        return {std::move(r), 26};
    }
    if (auto* s = dynamic_cast<SinMedidas*>(r.get())) {
        s->Duracion = 0.5;
        // Kind byte, time and an 8-byte duration make 17.
        return {std::move(r), 17};
    }
    if (auto* i = dynamic_cast<Interrupcion*>(r.get())) {
        i->Duracion = 0.25;
        i->Canal = 2;
        // The duration layout plus one channel byte gives 18.
        return {std::move(r), 18};
    }
    if (auto* d = dynamic_cast<Dip*>(r.get())) {
        d->Duracion = 0.02 / 86400;
        d->Valor = 180.5f;
        d->Canal = 1;
        // Kind byte, time, an 8-byte duration, a 4-byte value and a channel byte give 22.
        return {std::move(r), 22};
    }
    if (auto* v = dynamic_cast<VRT*>(r.get())) {
        v->Valor = 12.5f;
        v->Canal = 7;
        // Kind byte, time, a 4-byte value and a channel byte give 14.
        return {std::move(r), 14};
    }
    if (auto* i = dynamic_cast<Info*>(r.get())) {
        i->Version = 2931;
        // copy writes no terminator, so each array receives exactly the given number of
        // characters.
        std::string("M640 LOGGER       ").copy(i->Modelo.data(), 18);
        // Eleven characters are written here; InfoKeepsTenFirmwareCharacters checks how many
        // survive a read.
        std::string("V01.06ABCDX").copy(i->Firmware.data(), 11);
        std::string("SN0012345678").copy(i->NumeroSerie.data(), 12);
        return {std::move(r), 53};
    }
    // Any kind not matched above is treated as a picture. Kind byte, time and a 4-byte size make
    // 13, followed by the data bytes.
    auto* b = static_cast<MapaDeBits*>(r.get());
    b->Datos = {'B', 'M', 0, 1, 2};
    return {std::move(r), 13 + 5};
}

// For each kind, one filled record is checked three ways: its length, the dynamic type it reads
// back as, and byte-for-byte equality of its serialization after a trip through a whole file.
TEST(KvdFile, EveryKindRoundTripsWithItsExactLength) {
    for (char clase : ClasesDeRegistro()) {
        SCOPED_TRACE(std::string("kind ") + clase);
        Muestra m = Rellena(clase);
        const std::string original = Serializa(*m.registro);
        EXPECT_EQ(original.size(), m.bytes);

        ListaRegistros registros;
        ListaPantallas pantallas;
        // Pictures travel in their own list, so ownership of the 'B' record moves there as a
        // MapaDeBits pointer.
        if (clase == 'B') {
            pantallas.emplace_back(static_cast<MapaDeBits*>(m.registro.release()));
        } else {
            registros.push_back(std::move(m.registro));
        }
        auto leido = Lee(lumetra::DatosKVD(registros, pantallas, Configuration{}));
        ASSERT_TRUE(leido.resultado.ok()) << leido.resultado.motivo;
        ASSERT_EQ(leido.registros.size() + leido.pantallas.size(), 1u);
        // The cast to BaseEvent& gives both branches of the conditional one type.
        const BaseEvent& vuelta = clase == 'B' ? static_cast<const BaseEvent&>(*leido.pantallas[0])
                                               : *leido.registros[0];
        EXPECT_EQ(vuelta.Clase, clase);
        // The type read back must be the same dynamic type that CreaRegistro builds for this kind.
        EXPECT_EQ(typeid(vuelta), typeid(*CreaRegistro(clase)));
        EXPECT_EQ(Serializa(vuelta), original);
    }
}

TEST(KvdFile, InfoKeepsTenFirmwareCharacters) {
    Muestra m = Rellena('l');
    ListaRegistros registros;
    registros.push_back(std::move(m.registro));
    auto leido = Lee(lumetra::DatosKVD(registros, {}, Configuration{}));
    const auto& info = static_cast<const Info&>(*leido.registros.at(0));
    EXPECT_EQ(info.Version, 2931);
    // Of the eleven characters written, the first ten come back, and the eleventh position reads
    // as a space.
    EXPECT_EQ(std::string(info.Firmware.begin(), info.Firmware.end()), "V01.06ABCD ");
    EXPECT_EQ(std::string(info.NumeroSerie.begin(), info.NumeroSerie.end()), "SN0012345678");
}

TEST(KvdFile, NotesComeFirstAndPicturesAfterRecords) {
    Configuration cfg;
    // The third note holds bytes above 0x7F. It checks that note text comes back unchanged byte
    // for byte.
    cfg.Notas = {"first note", "", "third \xE9t\xE9"};
    cfg.LugarMedida = "Substation 4";
    cfg.Cliente = "Client";
    ListaRegistros registros;
    ListaPantallas pantallas;
    auto pantalla = std::make_unique<MapaDeBits>();
    pantalla->Datos = {1, 2, 3};
    pantallas.push_back(std::move(pantalla));
    registros.push_back(Rellena('M').registro);
    registros.push_back(Rellena('D').registro);

    const std::string bytes = lumetra::DatosKVD(registros, pantallas, cfg);
    // The offset is 17 magic bytes, then 4 + 12 for the 12-byte place and 4 + 6 for the 6-byte
    // client. The string count starts there.
    const std::size_t cuenta = 17 + 4 + 12 + 4 + 6;  // magic, both texts: the string count follows
    std::int32_t s;
    std::memcpy(&s, bytes.data() + cuenta, 4);
    // The count is 15: the three notes plus the twelve default header lines.
    EXPECT_EQ(s, 15);

    auto leido = Lee(bytes);
    ASSERT_TRUE(leido.resultado.ok()) << leido.resultado.motivo;
    EXPECT_EQ(leido.cfg.Notas, cfg.Notas);
    EXPECT_EQ(leido.cfg.LugarMedida, "Substation 4");
    EXPECT_EQ(leido.cfg.Cliente, "Client");
    ASSERT_EQ(leido.registros.size(), 2u);
    EXPECT_EQ(leido.registros[0]->Clase, 'M');
    EXPECT_EQ(leido.registros[1]->Clase, 'D');
    ASSERT_EQ(leido.pantallas.size(), 1u);
    EXPECT_EQ(leido.pantallas[0]->Datos, (std::vector<std::uint8_t>{1, 2, 3}));
    // records counts the picture as well as the two records.
    EXPECT_EQ(leido.resultado.records, 3u);
}

// Only the flagged series is stored. With the mean flag alone and one channel of three floats, the
// size is 24 + 8 + 4 + 12 = 48.
TEST(KvdFile, ProfileWithAverageOnlyWritesOneSeriesPerChannel) {
    PerfilRMS p;
    p.HayMedia = true;
    p.Canal[0] = true;
    p.SerieMedia[0] = {1, 2, 3};
    EXPECT_EQ(Serializa(p).size(), 24u + 8 + 4 + 12);
    ListaRegistros registros;
    registros.push_back(std::make_unique<PerfilRMS>(p));
    auto leido = Lee(lumetra::DatosKVD(registros, {}, Configuration{}));
    const auto& vuelta = static_cast<const PerfilRMS&>(*leido.registros.at(0));
    EXPECT_EQ(vuelta.SerieMedia[0], (std::vector<float>{1, 2, 3}));
    EXPECT_TRUE(vuelta.SerieMax[0].empty());
    EXPECT_TRUE(vuelta.SerieMin[0].empty());
    EXPECT_TRUE(vuelta.HayMedia);
    EXPECT_FALSE(vuelta.HayMax);
}

// The unbalance record is written by hand with twelve channels. The reader must keep channel 0,
// drop channel 1, and still consume all twelve entries.
TEST(KvdFile, UnbalanceWithMoreChannelsKeepsChannelZeroAndConsumesTheRest) {
    lumetra::ByteWriter r;
    r.u8('U');
    r.f64(100);
    r.i32(12);                               // more than the eight of the other families
    r.u8(1); r.f32(1); r.f32(3); r.f32(2);   // channel 0
    r.u8(1); r.f32(9); r.f32(9); r.f32(9);   // channel 1, dropped
    for (int c = 2; c < 12; ++c) r.u8(0);    // absent
    // An 'S' record placed after the unbalance record is read correctly only if every byte of the
    // twelve channels was consumed.
    r.bytes(Serializa(Rellena('S').registro.operator*()));
    auto leido = Lee(ArchivoV2(r.buffer(), 2));
    ASSERT_TRUE(leido.resultado.ok()) << leido.resultado.motivo;
    ASSERT_EQ(leido.registros.size(), 2u);
    const auto& d = static_cast<const Desequilibrio&>(*leido.registros[0]);
    EXPECT_EQ(d.Medio, 2.0f);
    EXPECT_FALSE(d.Presente[1]);
    EXPECT_EQ(leido.registros[1]->Clase, 'S');
}

// Whatever count is stored (8, 3, 0, -1, 1000), a profile is read as eight presence entries.
// Otherwise the 'S' record after it would be misread.
TEST(KvdFile, ProfileReadsEightChannelsWhateverItsCountSays) {
    for (const std::int32_t cuenta : {8, 3, 0, -1, 1000}) {
        SCOPED_TRACE(cuenta);
        lumetra::ByteWriter r;
        r.u8('R');
        r.f64(100);
        r.f64(1.0 / 86400);
        // The three flags are max, mean and min, so only the mean series is read for a present
        // channel.
        r.u8(0); r.u8(1); r.u8(0);               // the mean series only
        r.i32(cuenta);
        for (int c = 0; c < 8; ++c) r.u8(0);     // channels 0-7 absent ...
        r.bytes(Serializa(Rellena('S').registro.operator*()));
        lumetra::ByteWriter conSexto;
        const std::string bytes = r.buffer();
        // ... but channel 5 present with a series of two values.
        const std::size_t canal5 = 1 + 8 + 8 + 3 + 4 + 5;
        // That zero byte is replaced with 1. A length of 2 and the floats 4 and 6 are inserted,
        // and the rest of the original bytes follow from just past the replaced byte.
        std::string archivo = bytes.substr(0, canal5) + '\x01';
        conSexto.i32(2);
        conSexto.f32(4);
        conSexto.f32(6);
        archivo += conSexto.buffer() + bytes.substr(canal5 + 1);
        auto leido = Lee(ArchivoV2(archivo, 2));
        ASSERT_TRUE(leido.resultado.ok()) << leido.resultado.motivo;
        ASSERT_EQ(leido.registros.size(), 2u);
        const auto& p = static_cast<const PerfilRMS&>(*leido.registros[0]);
        EXPECT_TRUE(p.Canal[5]);
        EXPECT_EQ(p.SerieMedia[5], (std::vector<float>{4, 6}));
        EXPECT_EQ(leido.registros[1]->Clase, 'S') << "the next record follows the eighth channel";
    }
}

// A file with every kind, pictures and notes; the offsets at which each record ends.
struct Archivo {
    // Complete file bytes, holding every kind, one picture and a note.
    std::string bytes;
    // Offsets just past each record, in file order: records first, then pictures. They are
    // ascending, which upper_bound relies on.
    std::vector<std::size_t> finales;
};

// Writes one record of each kind and computes where each one ends. The computation assumes records
// and pictures fill the end of the file in list order.
Archivo ArchivoCompleto() {
    Configuration cfg;
    cfg.Notas = {"note"};
    ListaRegistros registros;
    ListaPantallas pantallas;
    for (char clase : ClasesDeRegistro()) {
        auto m = Rellena(clase);
        if (clase == 'B') {
            pantallas.emplace_back(static_cast<MapaDeBits*>(m.registro.release()));
        } else {
            registros.push_back(std::move(m.registro));
        }
    }
    Archivo a;
    a.bytes = lumetra::DatosKVD(registros, pantallas, cfg);
    std::size_t total = 0;
    for (const auto& r : registros) total += Serializa(*r).size();
    for (const auto& p : pantallas) total += Serializa(*p).size();
    // File size minus the bytes of all records and pictures is the size of the header, which is
    // where the first record begins.
    std::size_t fin = a.bytes.size() - total;
    for (const auto& r : registros) a.finales.push_back(fin += Serializa(*r).size());
    for (const auto& p : pantallas) a.finales.push_back(fin += Serializa(*p).size());
    return a;
}

// Every prefix of the full file is read. Prefixes under 11 bytes must not be taken as data files;
// longer ones must be Damaged, with a reason of end of data or a length running past it, and with
// every record that fits kept.
TEST(KvdFile, EveryTruncationIsReportedAndKeepsTheRecordsBeforeIt) {
    const Archivo a = ArchivoCompleto();
    ASSERT_TRUE(Lee(a.bytes).resultado.ok());
    for (std::size_t n = 0; n < a.bytes.size(); ++n) {
        SCOPED_TRACE(n);
        auto leido = Lee(a.bytes.substr(0, n));
        if (n < 11) {
            EXPECT_EQ(leido.resultado.status, ReadStatus::NotADataFile);
            continue;
        }
        ASSERT_EQ(leido.resultado.status, ReadStatus::Damaged);
        // The data end early, or a length runs past them, within the bytes there are.
        const MotivoLectura& motivo = leido.resultado.motivo;
        EXPECT_TRUE(motivo.tipo == MotivoLectura::Tipo::FinDeDatos || motivo.tipo == MotivoLectura::Tipo::PasaElFin)
            << motivo;
        // The offset given in the reason cannot lie beyond the bytes that were passed in.
        EXPECT_LE(motivo.byte, n);
        // upper_bound counts the ends that are ≤ n. For example, with ends {100, 150} and n = 150,
        // it counts 2, because a record ending exactly at the cut is complete.
        const auto completos = static_cast<std::size_t>(
            std::upper_bound(a.finales.begin(), a.finales.end(), n) - a.finales.begin());
        EXPECT_EQ(leido.registros.size() + leido.pantallas.size(), completos);
        EXPECT_EQ(leido.resultado.records, completos);
    }
}

// Turns a lambda without captures, one that writes raw fields, into the bytes of one hand-made
// record.
std::string Registro(void (*escribe)(lumetra::ByteWriter&)) {
    lumetra::ByteWriter out;
    escribe(out);
    return out.buffer();
}

TEST(KvdFile, MalformedFilesAreDamagedNeverReadOutOfBounds) {
    // A valid 'S' record of 14 bytes. It comes first where a case expects one record to be read
    // before the damage.
    const std::string bueno = Serializa(*Rellena('S').registro);
    struct Caso {
        const char* nombre;
        std::string archivo;
        ReadStatus estado;
        std::size_t registros;
        MotivoLectura::Tipo motivo;
    };
    using enum MotivoLectura::Tipo;
    // Each case gives the status, the reason type and how many records must survive. A count of 1
    // means the valid record before the bad one is kept.
    const Caso casos[] = {
        {"channel count 9",
         ArchivoV2(bueno + Registro([](auto& o) { o.u8('M'); o.f64(1); o.i32(9); for (int i = 0; i < 9; ++i) o.u8(0); }), 2),
         ReadStatus::Damaged, 1, FueraDeRango},
        {"negative channel count", ArchivoV2(Registro([](auto& o) { o.u8('K'); o.f64(1); o.i32(-1); }), 1),
         ReadStatus::Damaged, 0, FueraDeRango},
        {"unbalance channel count past the data",
         ArchivoV2(Registro([](auto& o) { o.u8('U'); o.f64(1); o.i32(INT32_MAX); o.u8(0); o.u8(0); }), 1),
         ReadStatus::Damaged, 0, PasaElFin},
        {"dip channel 200", ArchivoV2(bueno + Registro([](auto& o) { o.u8('D'); o.f64(1); o.f64(0); o.f32(1); o.u8(200); }), 2),
         ReadStatus::Damaged, 1, CanalFueraDeRango},
        {"interruption channel 8", ArchivoV2(Registro([](auto& o) { o.u8('I'); o.f64(1); o.f64(0); o.u8(8); }), 1),
         ReadStatus::Damaged, 0, CanalFueraDeRango},
        {"rapid change channel 255", ArchivoV2(Registro([](auto& o) { o.u8('S'); o.f64(1); o.f32(0); o.u8(255); }), 1),
         ReadStatus::Damaged, 0, CanalFueraDeRango},
        {"unknown kind E", ArchivoV2(bueno + "E" + bueno, 3), ReadStatus::Damaged, 1, ClaseDesconocida},
        {"unknown kind 0", ArchivoV2(std::string(1, '\0') + bueno, 2), ReadStatus::Damaged, 0, ClaseDesconocida},
        {"picture size -1", ArchivoV2(Registro([](auto& o) { o.u8('B'); o.f64(1); o.i32(-1); }), 1),
         ReadStatus::Damaged, 0, FueraDeRango},
        {"picture size 2^31-1", ArchivoV2(Registro([](auto& o) { o.u8('B'); o.f64(1); o.i32(INT32_MAX); o.u8(0); }), 1),
         ReadStatus::Damaged, 0, PasaElFin},
        {"series longer than the file",
         ArchivoV2(Registro([](auto& o) { o.u8('A'); o.f64(1); o.i32(1); o.u8(1); o.i32(1000000); o.f32(1); }), 1),
         ReadStatus::Damaged, 0, PasaElFin},
        {"negative series length",
         ArchivoV2(Registro([](auto& o) { o.u8('T'); o.f64(1); o.f64(0); o.i32(1); o.u8(1); o.i32(-4); }), 1),
         ReadStatus::Damaged, 0, FueraDeRango},
        {"profile series past the end",
         ArchivoV2(Registro([](auto& o) { o.u8('R'); o.f64(1); o.f64(0); o.u8(1); o.u8(0); o.u8(0); o.i32(8); o.u8(1); o.i32(50); }), 1),
         ReadStatus::Damaged, 0, PasaElFin},
        {"negative record count", ArchivoV2("", -1), ReadStatus::Damaged, 0, FueraDeRango},
        {"more records announced than present", ArchivoV2(bueno, 5), ReadStatus::Damaged, 1, FinDeDatos},
        {"string count beyond the file", ArchivoV2("", 0, {}) .replace(25, 4, std::string("\xFF\xFF\xFF\x0F", 4)),
         ReadStatus::Damaged, 0, PasaElFin},
        {"text length beyond the file", std::string("Fichero KVD V 2.0") + std::string("\x00\x00\x01\x00", 4) + "abc",
         ReadStatus::Damaged, 0, PasaElFin},
        {"negative text length", std::string("Fichero KVD V 2.0") + std::string("\xFE\xFF\xFF\xFF", 4),
         ReadStatus::Damaged, 0, FueraDeRango},
        {"magic only", "Fichero KVD V 2.0", ReadStatus::Damaged, 0, FinDeDatos},
        {"wrong magic", "Fichero XYZ V 2.0" + std::string(100, '\0'), ReadStatus::NotADataFile, 0, Ninguno},
        {"version 3.0", "Fichero KVD V 3.0" + std::string(100, '\0'), ReadStatus::UnknownVersion, 0, Ninguno},
        {"version text", "Fichero ZLB Vxyzw" + std::string(100, '\0'), ReadStatus::UnknownVersion, 0, Ninguno},
    };
    // Each malformed file must give the stated status and reason, and must keep only the records
    // before the problem.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto leido = Lee(c.archivo);
        EXPECT_EQ(leido.resultado.status, c.estado) << leido.resultado.motivo;
        EXPECT_EQ(leido.resultado.motivo.tipo, c.motivo) << leido.resultado.motivo;
        EXPECT_EQ(leido.registros.size() + leido.pantallas.size(), c.registros);
    }
}

class KvdFileOnDisk : public testing::Test {
protected:
    // Each test gets a folder named after the process id and the test name, so concurrent runs and
    // tests do not share files. remove_all clears anything left from an earlier run.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("lumetra-kvd-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Counts the entries in the folder, including subfolders and links. Tests use it to see that
    // no temporary file is left.
    std::size_t FilesInDir() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }
    std::filesystem::path dir_;
};

// What is no file to read, or cannot be read at all, gives the reason and nothing read.
TEST_F(KvdFileOnDisk, WhatCannotBeReadGivesItsReason) {
    using enum MotivoLectura::Tipo;
    // A FIFO gives a path that exists but is not a regular file.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.kvd").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_ / "folder.kvd");
    // The kernel refuses to read a process's memory at its first byte.
    std::filesystem::create_symlink("/proc/self/mem", dir_ / "unreadable.kvd");
    struct Caso {
        const char* nombre;
        MotivoLectura motivo;
    };
    // Each path must give CannotOpen, zero records, and a reason that matches on both type and
    // errno.
    const Caso casos[] = {
        {"missing.kvd", {.tipo = Sistema, .error = ENOENT}},
        {"folder.kvd", {.tipo = Carpeta}},
        {"pipe.kvd", {.tipo = NoRegular}},
        {"unreadable.kvd", {.tipo = ErrorDeLectura, .error = EIO}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ListaRegistros registros;
        ListaPantallas pantallas;
        Configuration cfg;
        const auto r = LeeFicheroKVD((dir_ / c.nombre).c_str(), registros, pantallas, &cfg);
        EXPECT_EQ(r.status, ReadStatus::CannotOpen);
        EXPECT_EQ(r.motivo, c.motivo);
        EXPECT_EQ(r.records, 0u);
    }
}

TEST_F(KvdFileOnDisk, SaveReplacesTheFileAndReadsBack) {
    const auto path = (dir_ / "week.kvd").string();
    { std::ofstream(path) << "an older file"; }
    ListaRegistros registros;
    registros.push_back(Rellena('M').registro);
    Configuration cfg;
    cfg.Tipo = 'F';
    std::string error;
    ASSERT_TRUE(GrabaFicheroKVD(path.c_str(), registros, {}, &cfg, &error)) << error;
    // The folder holds only the target, so any temporary file used for the save has been removed
    // or renamed.
    EXPECT_EQ(FilesInDir(), 1u) << "no temporary file is left behind";

    ListaRegistros leidos;
    ListaPantallas pantallas;
    Configuration vuelta;
    const auto r = LeeFicheroKVD(path.c_str(), leidos, pantallas, &vuelta);
    ASSERT_TRUE(r.ok()) << r.motivo;
    EXPECT_EQ(vuelta.Tipo, 'F');
    ASSERT_EQ(leidos.size(), 1u);
    // Serializing the record read from disk must give the same bytes as the record that was saved.
    EXPECT_EQ(Serializa(*leidos[0]), Serializa(*registros[0]));
}

TEST_F(KvdFileOnDisk, LargeFilesReadInChunksLikeDataInMemory) {
    // Records that cross the chunk boundaries, and a picture larger than a chunk.
    ListaRegistros registros;
    // 12000 records, alternating 'M' and 'R', make the file span many chunks.
    for (int i = 0; i < 12000; ++i) registros.push_back(Rellena(i % 2 ? 'M' : 'R').registro);
    ListaPantallas pantallas;
    auto grande = std::make_unique<MapaDeBits>();
    // 3 << 20 is 3 MiB of data, so the picture is larger than a single chunk.
    grande->Datos.assign(3 << 20, 0x5A);
    pantallas.push_back(std::move(grande));
    const Configuration cfg;
    const auto path = (dir_ / "large.kvd").string();
    ASSERT_TRUE(GrabaFicheroKVD(path.c_str(), registros, pantallas, &cfg));
    const std::string bytes = lumetra::DatosKVD(registros, pantallas, cfg);

    // Three lengths are tried: the whole file, 1 MiB + 7 bytes, and one byte short. For each, the
    // disk read and Lee on the same number of bytes must agree on status, reason and content.
    for (const std::size_t largo : {bytes.size(), std::size_t{1 << 20} + 7, bytes.size() - 1}) {
        SCOPED_TRACE(largo);
        std::filesystem::resize_file(path, largo);
        ListaRegistros leidos;
        ListaPantallas fotos;
        Configuration vuelta;
        const auto r = LeeFicheroKVD(path.c_str(), leidos, fotos, &vuelta);
        auto enMemoria = Lee(bytes.substr(0, largo));
        EXPECT_EQ(r.status, enMemoria.resultado.status);
        EXPECT_EQ(r.motivo, enMemoria.resultado.motivo);
        // Content is compared by serializing both results again. This covers records, pictures and
        // configuration at once.
        EXPECT_EQ(lumetra::DatosKVD(leidos, fotos, vuelta),
                  lumetra::DatosKVD(enMemoria.registros, enMemoria.pantallas, enMemoria.cfg));
    }
}

// The most memory the process has held at once, in bytes.
long PicoDeMemoria() {
    // Zero-initialized, so the value reads as 0 if the call fails.
    rusage uso {};
    ::getrusage(RUSAGE_SELF, &uso);
    // On Linux ru_maxrss is in kilobytes, and multiplying by 1024 gives bytes. Since it is a peak,
    // a difference between two readings shows growth in between.
    return uso.ru_maxrss * 1024L;
}

// Checks that the reader detects a length running past the end of a large file from the file size
// alone, without buffering the file.
TEST_F(KvdFileOnDisk, LengthBeyondTheEndOfALargeFileIsDamageWithoutBufferingIt) {
    // A 2 GB sparse file whose first text, or whose picture, announces nearly 2 GB: just too much
    // for what is left of the file, which the reader must see without reading the file through.
    const std::int32_t casi2GB = 0x7FFFFFF0;
    lumetra::ByteWriter texto;
    texto.bytes("Fichero KVD V 2.0");
    // The first text gets a length of 0x7FFFFFF0. After 21 bytes of 2^31 only 2147483627 bytes
    // remain, 5 fewer than announced.
    texto.i32(casi2GB);
    lumetra::ByteWriter foto;
    foto.u8('B');
    foto.f64(46000);
    foto.i32(casi2GB);
    struct Caso {
        const char* nombre;
        std::string inicio;
        std::size_t byte;
    };
    // The reported byte is the offset just after the 4-byte length: 17 + 4 = 21 for the text, and
    // the header plus kind, time and size (13) for the picture.
    const Caso casos[] = {
        {"text", texto.buffer(), 21},
        {"picture", ArchivoV2(foto.buffer(), 1), ArchivoV2("", 1).size() + 13},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto path = dir_ / "sparse.kvd";
        { std::ofstream(path, std::ios::binary) << c.inicio; }
        // Extending to 2^31 bytes adds zeros, so the file is large on paper but costs little disk.
        std::filesystem::resize_file(path, std::uintmax_t{1} << 31);
        const long antes = PicoDeMemoria();
        ListaRegistros registros;
        ListaPantallas pantallas;
        Configuration cfg;
        const auto r = LeeFicheroKVD(path.c_str(), registros, pantallas, &cfg);
        EXPECT_EQ(r.status, ReadStatus::Damaged);
        EXPECT_EQ(r.motivo, (MotivoLectura{.tipo = MotivoLectura::Tipo::PasaElFin, .valor = casi2GB, .byte = c.byte}));
        // The peak may grow by less than 64 MiB while reading, far below the 2 GiB that would be
        // needed to hold the file in memory.
        EXPECT_LT(PicoDeMemoria() - antes, 64L << 20) << "the reader buffered the file";
        std::filesystem::remove(path);
    }
}

// LeeFlujoKVD with chunks of 1, 5 and 64 bytes must match the in-memory reader on status, reason,
// count and content, for the whole file, one byte short, and a 300-byte cut.
TEST(KvdFile, SmallChunksReadLikeDataInMemory) {
    // Chunks far smaller than a record: every record crosses chunk boundaries and the window grows.
    ListaRegistros registros;
    for (int i = 0; i < 40; ++i) registros.push_back(Rellena(i % 3 ? 'M' : 'R').registro);
    ListaPantallas pantallas;
    auto foto = std::make_unique<MapaDeBits>();
    foto->Datos.assign(5000, 0x5A);
    pantallas.push_back(std::move(foto));
    Configuration cfg;
    cfg.Notas = {"a note"};
    std::string bytes = lumetra::DatosKVD(registros, pantallas, cfg);

    for (const std::size_t trozo : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
        for (const std::size_t largo : {bytes.size(), bytes.size() - 1, std::size_t{300}}) {
            SCOPED_TRACE("chunk " + std::to_string(trozo) + ", length " + std::to_string(largo));
            // fmemopen serves only the first largo bytes, so the stream ends where Lee's input
            // ends.
            std::FILE* f = fmemopen(bytes.data(), largo, "rb");
            ASSERT_NE(f, nullptr);
            ListaRegistros leidos;
            ListaPantallas fotos;
            Configuration vuelta;
            const auto r = lumetra::LeeFlujoKVD(f, largo, trozo, leidos, fotos, &vuelta);
            std::fclose(f);
            auto enMemoria = Lee(bytes.substr(0, largo));
            EXPECT_EQ(r.status, enMemoria.resultado.status);
            EXPECT_EQ(r.motivo, enMemoria.resultado.motivo);
            EXPECT_EQ(r.records, enMemoria.resultado.records);
            EXPECT_EQ(lumetra::DatosKVD(leidos, fotos, vuelta),
                      lumetra::DatosKVD(enMemoria.registros, enMemoria.pantallas, enMemoria.cfg));
        }
    }
}

TEST_F(KvdFileOnDisk, FailedSaveReportsAndLeavesNothingBehind) {
    Configuration cfg;
    std::string error;
    // The parent folder does not exist, so the save fails and must fill in the error text.
    EXPECT_FALSE(GrabaFicheroKVD((dir_ / "missing" / "x.kvd").c_str(), {}, {}, &cfg, &error));
    EXPECT_FALSE(error.empty());

    // A target that cannot be replaced: the temporary file is removed and the target stays.
    const auto target = dir_ / "folder";
    std::filesystem::create_directory(target);
    error.clear();
    EXPECT_FALSE(GrabaFicheroKVD(target.c_str(), {}, {}, &cfg, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(target));
    // The one entry left is the folder itself, so the temporary file was removed.
    EXPECT_EQ(FilesInDir(), 1u);
}

// The permission bits of a file.
mode_t Modo(const std::filesystem::path& p) {
    struct stat st {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits. A failed stat gives
    // 0, which no expected mode equals.
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Saving to a symlink must write the file it points to and leave the link itself in place.
TEST_F(KvdFileOnDisk, SaveThroughALinkWritesItsTarget) {
    const auto target = dir_ / "data" / "week.kvd";
    std::filesystem::create_directory(dir_ / "data");
    { std::ofstream(target) << "an older file"; }
    const auto link = dir_ / "link.kvd";
    // The link target is relative, so it resolves from the link's folder: dir_/data/week.kvd.
    std::filesystem::create_symlink("data/week.kvd", link);  // relative to the link's folder
    Configuration cfg;
    cfg.Tipo = 'F';
    std::string error;
    ASSERT_TRUE(GrabaFicheroKVD(link.c_str(), {}, {}, &cfg, &error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    ListaRegistros registros;
    ListaPantallas pantallas;
    Configuration vuelta;
    ASSERT_TRUE(LeeFicheroKVD(target.c_str(), registros, pantallas, &vuelta).ok());
    EXPECT_EQ(vuelta.Tipo, 'F') << "the target holds the new data";
    // The two entries are the data folder and the link, so nothing was left next to the link.
    EXPECT_EQ(FilesInDir(), 2u) << "no temporary file is left beside the link";
}

TEST_F(KvdFileOnDisk, ReadOnlyFileIsRefusedAndKept) {
    const auto path = dir_ / "locked.kvd";
    { std::ofstream(path) << "an older file"; }
    // permissions replaces the mode with read bits only, so the owner cannot write.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    Configuration cfg;
    std::string error;
    EXPECT_FALSE(GrabaFicheroKVD(path.c_str(), {}, {}, &cfg, &error));
    // The error text must name the read-only condition, and the old contents and the folder must
    // stay as they were.
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    std::ifstream in(path);
    std::string contenido((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(contenido, "an older file");
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(KvdFileOnDisk, ExistingFileKeepsItsModeAndNewFileFollowsTheUmask) {
    const auto existing = dir_ / "shared.kvd";
    { std::ofstream(existing) << "an older file"; }
    ::chmod(existing.c_str(), 0664);
    // The umask is 077 for the first two saves. The existing file must keep 0664, and a new file
    // gets 0666 minus 077, which is 0600.
    const mode_t anterior = ::umask(077);
    Configuration cfg;
    const bool guardadoExistente = GrabaFicheroKVD(existing.c_str(), {}, {}, &cfg);
    const bool guardadoNuevo = GrabaFicheroKVD((dir_ / "new.kvd").c_str(), {}, {}, &cfg);
    ::umask(022);
    // With umask 022, a new file gets 0644.
    const bool guardadoAbierto = GrabaFicheroKVD((dir_ / "open.kvd").c_str(), {}, {}, &cfg);
    ::umask(anterior);
    // The umask was restored before this ASSERT, so an early return cannot leave it changed for
    // later tests.
    ASSERT_TRUE(guardadoExistente && guardadoNuevo && guardadoAbierto);
    EXPECT_EQ(Modo(existing), 0664u);
    EXPECT_EQ(Modo(dir_ / "new.kvd"), 0600u);
    EXPECT_EQ(Modo(dir_ / "open.kvd"), 0644u);
}

TEST_F(KvdFileOnDisk, MissingFileCannotBeOpened) {
    ListaRegistros registros;
    ListaPantallas pantallas;
    Configuration cfg;
    const auto r = LeeFicheroKVD((dir_ / "none.kvd").c_str(), registros, pantallas, &cfg);
    EXPECT_EQ(r.status, ReadStatus::CannotOpen);
    // When the open fails, the Configuration must stay at its default.
    EXPECT_EQ(cfg, Configuration{});
}

}  // namespace

// The progress of reading and saving: told in order, up to the whole; its "stop" at any call
// ends the read (the records before kept, said Cancelled) or the save (nothing written, an earlier
// file as it was, no temporary file). Never stopped, the results are those without progress.
TEST_F(KvdFileOnDisk, ProgressIsToldInStepsAndStopsTheReadOrTheSaveAtAnyStep) {
    // Five full progress steps plus 17 extra records. An uninterrupted read reports six calls.
    constexpr std::size_t kRegistros = 5 * lumetra::kPasoAvance + 17;
    ListaRegistros registros;
    for (std::size_t i = 0; i < kRegistros; ++i) registros.push_back(Rellena(i % 2 ? 'M' : 'R').registro);
    const Configuration cfg;
    const auto path = (dir_ / "year.kvd").string();
    ASSERT_TRUE(GrabaFicheroKVD(path.c_str(), registros, {}, &cfg));
    const std::string bytes = lumetra::DatosKVD(registros, {}, cfg);
    const auto otro = (dir_ / "other.kvd").string();
    { std::ofstream(otro) << "an older file"; }

    // For paraEn from 1 to 6, the callback returns false on that call; 0 lets every call continue.
    for (int paraEn = 0; paraEn <= 6; ++paraEn) {  // 0: never stopped
        SCOPED_TRACE("stopped at call " + std::to_string(paraEn));
        std::vector<std::pair<std::size_t, std::size_t>> dichos;
        const lumetra::Avance avance = [&](std::size_t hecho, std::size_t total) {
            dichos.emplace_back(hecho, total);
            // Returns false exactly on call number paraEn. The count is at least 1 after
            // emplace_back, so paraEn 0 never stops anything.
            return static_cast<int>(dichos.size()) != paraEn;
        };
        const bool parado = paraEn > 0;
        ListaRegistros leidos;
        ListaPantallas fotos;
        Configuration vuelta;
        const auto r = LeeFicheroKVD(path.c_str(), leidos, fotos, &vuelta, avance);
        EXPECT_EQ(dichos.size(), parado ? static_cast<std::size_t>(paraEn) : std::size_t{6});
        for (std::size_t i = 0; i < dichos.size(); ++i) {
            // Each call reports the full file size as total, with a done value not above it and
            // strictly greater than the one before.
            EXPECT_EQ(dichos[i].second, bytes.size());
            EXPECT_LE(dichos[i].first, dichos[i].second);
            if (i > 0) {
                EXPECT_GT(dichos[i].first, dichos[i - 1].first);
            }
        }
        if (parado) {
            EXPECT_EQ(r.status, ReadStatus::Cancelled);
            // Stopping at call k keeps (k−1) × kPasoAvance records. For example, stopping at call
            // 3 keeps two steps' worth, and stopping at call 1 keeps none.
            EXPECT_EQ(leidos.size(), (paraEn - 1) * lumetra::kPasoAvance);
        } else {
            EXPECT_TRUE(r.ok()) << r.motivo;
            EXPECT_EQ(lumetra::DatosKVD(leidos, fotos, vuelta), bytes);
        }

        dichos.clear();
        std::string error;
        // The same callback and counts are used for a save over a different file with existing
        // contents.
        const bool grabado = GrabaFicheroKVD(otro.c_str(), registros, {}, &cfg, &error, avance);
        EXPECT_EQ(grabado, !parado) << error;
        EXPECT_EQ(FilesInDir(), 2u) << "no temporary file is left behind";
        std::ifstream f(otro, std::ios::binary);
        const std::string escrito((std::istreambuf_iterator<char>(f)), {});
        // A stopped save leaves the old contents, and a finished one writes exactly the in-memory
        // bytes.
        EXPECT_EQ(escrito, parado ? "an older file" : bytes);
        // The old contents are restored after a successful save, so the next stopped run can check
        // that they remain.
        if (!parado) { std::ofstream(otro) << "an older file"; }
    }
}
