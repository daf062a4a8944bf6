/*
 * Tests how configuration headers survive files. A configuration written with DatosKVD is read
 * back with Lee, and older KORVAT and B7N headers are read from fixed columns. Version-one bodies
 * become measurement, interruption and dip records, and the number parsers follow the C library in
 * the C locale. LineaAntigua, Linea and ArchivoV1 build those older layouts byte by byte. Clases
 * reduces a record list to its class letters so a whole sequence compares at once.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "ByteWriter.h"
#include "HeaderLines.h"
#include "KvdFile.h"
#include "NumberText.h"
#include "kvd_test_files.h"

using namespace kvdtest;
using namespace std::literals;
using lumetra::ReadStatus;

namespace {

// Each channel gets its own Dip, Pico and Umbral (100 + c, 200 + 2c, c), so a value read into the
// wrong channel breaks equality. Interruptions are on for channels 0, 3 and 6.
Configuration Distinta() {
    Configuration cfg;
    cfg.Tipo = 'F';
    for (int c = 0; c < 8; ++c) {
        cfg.Dip[c] = 100 + c;
        cfg.Pico[c] = 200 + 2 * c;
        cfg.Umbral[c] = c;
        cfg.Interrupciones[c] = c % 3 == 0;
    }
    cfg.Me = 4194304;
    cfg.PT = 20;
    cfg.ST = 110;
    cfg.PC = 2000;
    cfg.SC = 1000;
    cfg.VNom = 230.0f;
    cfg.CNom = 5.5f;
    cfg.FNom = 50.0f;
    cfg.Topol = 4;
    cfg.Idiom = 2;
    cfg.NomFa = 'U';
    cfg.PeriodoIntegracion = 600.0 / 86400;
    return cfg;
}

// What survives a file: everything but the fields that are not stored.
Configuration Guardable(Configuration cfg) {
    // A default configuration supplies what the reader leaves in the unstored fields.
    Configuration d;
    cfg.Pinza = d.Pinza;
    cfg.CanalOn = d.CanalOn;
    cfg.Reservado = d.Reservado;
    return cfg;
}

Configuration LeeConfiguracion(const Configuration& cfg) {
    auto leido = Lee(lumetra::DatosKVD({}, {}, cfg));
    EXPECT_TRUE(leido.resultado.ok()) << leido.resultado.motivo;
    return leido.cfg;
}

// Pinza and CanalOn are not stored, so the read-back is compared with Guardable. Entry 0 holds the
// type and entry c + 1 channel c: channel 2 (2 % 3 != 0) is written NoRegistraInte. Entries start
// with a NUL byte, hence the s literals.
TEST(HeaderLines, EveryChannelKeepsItsOwnThresholds) {
    Configuration cfg = Distinta();
    cfg.Pinza = {3, 3, 3, 3};
    cfg.CanalOn[2] = true;
    EXPECT_EQ(LeeConfiguracion(cfg), Guardable(cfg));

    const auto lineas = lumetra::LineasCabeceraKVD(cfg);
    ASSERT_EQ(lineas.size(), 12u);
    EXPECT_EQ(lineas[0], "\0Tipo=F"s);
    EXPECT_EQ(lineas[3], "\0Canal= 2 Dip= 102 Pico= 204 Umbral=   2 NoRegistraInte"s);
    EXPECT_EQ(lineas[4], "\0Canal= 3 Dip= 103 Pico= 206 Umbral=   3 Interrupciones"s);
    EXPECT_EQ(lineas[9], "\0 Me=   4194304 PT=     20 ST=    110 PC=   2000 SC=   1000"s);
    EXPECT_EQ(lineas[10], "\0 VNom=    230.00 CNom=      5.50 FNom=     50.00 Topol=      4 Idiom=      2 NomFa=U"s);
}

// Reservado follows the type letter on reading: '1' gives 32000, 'F' 6400.
TEST(HeaderLines, TheTypeLetterOneSetsTheReservedValue) {
    Configuration cfg;
    cfg.Tipo = '1';
    EXPECT_EQ(LeeConfiguracion(cfg).Reservado, 32000);
    cfg.Tipo = 'F';
    EXPECT_EQ(LeeConfiguracion(cfg).Reservado, 6400);
}

// These values overflow the widths of the written columns, yet each reads back equal to what was
// written.
TEST(HeaderLines, ValuesWiderThanTheirColumnsDoNotShiftTheOthers) {
    Configuration cfg = Distinta();
    cfg.Dip[2] = 10000;
    cfg.Pico[2] = -12345;
    cfg.Umbral[2] = 123456;
    cfg.Interrupciones[2] = true;
    cfg.Me = 2000000000;
    cfg.PT = 123456789;
    cfg.ST = 98765432;
    cfg.VNom = 12345678.0f;
    cfg.CNom = -1.25f;
    EXPECT_EQ(LeeConfiguracion(cfg), Guardable(cfg));
}

// An ST of 0 and a negative SC both read back as 1000.
TEST(HeaderLines, ZeroOrMissingSecondariesKeepTheDefault) {
    Configuration cfg;
    cfg.ST = 0;
    cfg.SC = -5;
    const auto leida = LeeConfiguracion(cfg);
    EXPECT_EQ(leida.ST, 1000);
    EXPECT_EQ(leida.SC, 1000);
}

TEST(HeaderLines, NumbersAreWrittenAndReadWithAPointInAnyLocale) {
    // Skips where the locale is absent; the assert confirms the C library now uses a comma.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    Configuration cfg = Distinta();
    cfg.VNom = 230.5f;
    const std::string bytes = lumetra::DatosKVD({}, {}, cfg);
    const auto leida = LeeConfiguracion(cfg);
    // The second write runs in the C locale, so the comparison spans two locales.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(bytes, lumetra::DatosKVD({}, {}, cfg)) << "the same bytes as in the C locale";
    EXPECT_EQ(leida.VNom, 230.5f);
}

// A channel line of the older files: "Canal=" at 1, channel at 8, Dip at 15, Pico at 25,
// Umbral at 37, the interruption word at 41 and " On " at 55.
std::string LineaAntigua(int canal, int dip, int pico, int umbral, bool interrupciones, bool encendido) {
    std::string l(59, ' ');
    auto pon = [&](std::size_t pos, const std::string& s) { l.replace(pos, s.size(), s); };
    l[0] = '\0';
    pon(1, "Canal=");
    pon(7, lumetra::FormatInteger(canal, 2));
    pon(11, "Dip=");
    pon(15, lumetra::FormatInteger(dip, 4));
    pon(20, "Pico=");
    pon(25, lumetra::FormatInteger(pico, 4));
    pon(30, "Umbral=");
    pon(37, lumetra::FormatInteger(umbral, 3));
    pon(41, interrupciones ? "Interrupciones" : "NoRegistraInte");
    if (encendido) pon(55, " On ");
    return l;
}

// KORVAT channels run from 1 and are stored at channel - 1: 2 fills Dip[1], 4 Dip[3], 6 Dip[5].
// The letter after the slash becomes Tipo, and a string without a leading NUL becomes a note.
TEST(HeaderLines, KorvatHeaderNumbersChannelsFromOne) {
    const std::vector<std::string> cadenas = {
        "a note",
        "\0Tipo=KORVAT/H"s,
        LineaAntigua(2, 150, 260, 5, true, true),
        LineaAntigua(4, 151, 261, 6, false, false),
        LineaAntigua(0, 999, 999, 9, true, true),  // no channel 0: skipped
        LineaAntigua(9, 999, 999, 9, true, true),  // no channel 9: skipped
        LineaAntigua(5, 0, 0, 0, false, false) + " On ",  // " On " beyond bytes 55-58: off
        LineaAntigua(6, 100, 200, 1234, true, false),     // a threshold up to byte 40, the word right after
        "\0 some other line"s,
    };
    auto leido = Lee(ArchivoV2(Serializa(VRT()), 1, cadenas));
    ASSERT_TRUE(leido.resultado.ok()) << leido.resultado.motivo;
    const auto& cfg = leido.cfg;
    EXPECT_EQ(cfg.Tipo, 'H');
    EXPECT_EQ(cfg.Notas, std::vector<std::string>{"a note"});
    EXPECT_EQ(cfg.Dip, (std::array<std::int32_t, 8>{0, 150, 0, 151, 0, 100, 0, 0}));
    EXPECT_EQ(cfg.Pico[1], 260);
    EXPECT_EQ(cfg.Umbral[3], 6);
    EXPECT_TRUE(cfg.Interrupciones[1]);
    EXPECT_FALSE(cfg.Interrupciones[3]);
    EXPECT_TRUE(cfg.CanalOn[1]);
    EXPECT_FALSE(cfg.CanalOn[3]);
    EXPECT_FALSE(cfg.CanalOn[4]);
    EXPECT_EQ(cfg.Umbral[5], 1234);
    EXPECT_TRUE(cfg.Interrupciones[5]);
    EXPECT_EQ(leido.registros.size(), 1u);
}

std::string Linea(std::size_t largo, std::initializer_list<std::pair<std::size_t, std::string>> campos) {
    std::string l(largo, ' ');
    l[0] = '\0';
    for (const auto& [pos, texto] : campos) l.replace(pos, texto.size(), texto);
    return l;
}

// The single B7N channel entry is copied into the first three channels and Tipo becomes 'A'. The
// trailing extra entry is skipped.
TEST(HeaderLines, B7nHeaderSetsThreePhasesAndStepsOverExtraLines) {
    const std::vector<std::string> cadenas = {
        "\0Tipo=B7Nv05"s,
        LineaAntigua(1, 90, 110, 4, true, true),
        Linea(40, {{2, "PT="}, {5, "     20"}, {14, "ST="}, {17, "    110"}, {26, "PC="}, {29, "  5"}, {33, "SC="}, {36, "   1"}}),
        Linea(70, {{2, "VNom="}, {7, "   230.00"}, {19, "CNom="}, {24, "     5.00"}, {36, "FNom="}, {41, "    60.00"},
                   {57, "Topol="}, {63, "  1"}}),
        Linea(14, {{2, "Idioma="}, {9, "  3"}}),
        "\0an extra line the reader does not take"s,
    };
    auto leido = Lee(ArchivoV2(Serializa(VRT()), 1, cadenas));
    ASSERT_TRUE(leido.resultado.ok()) << leido.resultado.motivo;
    const auto& cfg = leido.cfg;
    EXPECT_EQ(cfg.Tipo, 'A');
    EXPECT_EQ(cfg.Dip, (std::array<std::int32_t, 8>{90, 90, 90, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cfg.Pico, (std::array<std::int32_t, 8>{110, 110, 110, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cfg.Umbral[0], 4);
    EXPECT_TRUE(cfg.Interrupciones[0]);
    EXPECT_TRUE(cfg.CanalOn[0]);
    EXPECT_EQ(cfg.PT, 20);
    EXPECT_EQ(cfg.ST, 110);
    EXPECT_EQ(cfg.PC, 5);
    EXPECT_EQ(cfg.SC, 1);
    EXPECT_EQ(cfg.VNom, 230.0f);
    EXPECT_EQ(cfg.CNom, 5.0f);
    EXPECT_EQ(cfg.FNom, 60.0f);
    EXPECT_EQ(cfg.Topol, 1);
    EXPECT_EQ(cfg.Idiom, 3) << "read at its column when its key differs";
    EXPECT_EQ(leido.registros.size(), 1u) << "the records after the extra line still decode";
}

// Whether the header is short, alone, unrecognised or longer than twelve entries, the one record
// after it must still decode as class 'S'.
TEST(HeaderLines, ShortOrUnknownHeaderBlocksDoNotShiftTheRecords) {
    const std::string registro = Serializa(VRT());
    const std::vector<std::vector<std::string>> bloques = {
        {"\0Tipo=F"s, "\0Canal= 0 Dip=  12"s},                 // a KVD block cut short, short line
        {"\0Tipo=B7Nv05"s},                                     // B7N type line alone
        {"\0Unknown header"s, "\0Tipo=F"s, "note-like"},      // not a type line: the rest is stepped over
        {"\0Tipo=F"s, "", "", "", "", "", "", "", "", "", "", "", "\0extra"s, "\0extra"s},
    };
    for (const auto& cadenas : bloques) {
        SCOPED_TRACE(cadenas.size());
        auto leido = Lee(ArchivoV2(registro, 1, cadenas));
        EXPECT_TRUE(leido.resultado.ok()) << leido.resultado.motivo;
        ASSERT_EQ(leido.registros.size(), 1u);
        EXPECT_EQ(leido.registros[0]->Clase, 'S');
    }
    // Dip is read from the cut line; Pico, whose column lies past its end, stays 0.
    auto cortado = Lee(ArchivoV2(registro, 1, {"\0Tipo=F"s, "\0Canal= 0 Dip=  12"s}));
    EXPECT_EQ(cortado.cfg.Dip[0], 12);
    EXPECT_EQ(cortado.cfg.Pico[0], 0) << "a field past the end of a short line is absent";
}

struct BloqueV1 {
    double tiempo, minimo, maximo, medio;
    std::vector<std::array<double, 3>> eventos;  // value, time, duration
};

// Layout: the magic text and a 32-bit block count, then per block four doubles (time, minimum,
// maximum, mean). A 32-bit event count follows, then three doubles per event.
std::string ArchivoV1(const std::vector<BloqueV1>& bloques, const char* magia = "Fichero ZLB V 1.0") {
    lumetra::ByteWriter out;
    out.bytes(magia);
    out.i32(static_cast<std::int32_t>(bloques.size()));
    for (const auto& b : bloques) {
        out.f64(b.tiempo);
        out.f64(b.minimo);
        out.f64(b.maximo);
        out.f64(b.medio);
        out.i32(static_cast<std::int32_t>(b.eventos.size()));
        for (const auto& e : b.eventos) {
            for (double v : e) out.f64(v);
        }
    }
    return out.buffer();
}

std::string Clases(const ListaRegistros& registros) {
    std::string s;
    for (const auto& r : registros) s += r->Clase;
    return s;
}

// Event value 0 gives an interruption and non-zero a dip, so these blocks read M, I, D, M, D. Both
// magic texts are accepted, and the configuration stays default.
TEST(HeaderLines, VersionOneBodyMeasurementsInterruptionsAndDips) {
    const std::vector<BloqueV1> bloques = {
        {100.0, 220, 240, 230, {}},
        {100.5, 0, 0.5, 0, {{0, 100.6, 0.01}, {190, 100.7, 0.02}}},
        {101.0, 200, 245, 229, {{185, 0, 0.03}}},
    };
    for (const char* magia : {"Fichero ZLB V 1.0", "Fichero KVD V 1.0"}) {
        SCOPED_TRACE(magia);
        auto leido = Lee(ArchivoV1(bloques, magia));
        ASSERT_TRUE(leido.resultado.ok()) << leido.resultado.motivo;
        EXPECT_EQ(Clases(leido.registros), "MIDMD");
        const auto& m = static_cast<const Medida&>(*leido.registros[0]);
        EXPECT_TRUE(m.Presente[0]);
        EXPECT_EQ(m.Medio[0], 230.0f);
        const auto& corte = static_cast<const Interrupcion&>(*leido.registros[1]);
        EXPECT_EQ(corte.Tiempo, 100.6);
        EXPECT_EQ(corte.Duracion, 0.01);
        const auto& dip = static_cast<const Dip&>(*leido.registros[2]);
        EXPECT_EQ(dip.Valor, 190.0f);
        EXPECT_EQ(dip.Tiempo, 100.7);
        EXPECT_EQ(leido.registros[4]->Tiempo, 101.0) << "a dip at time 0 takes the time of the record before it";
        EXPECT_EQ(leido.cfg, Configuration{});
    }
}

TEST(HeaderLines, VersionOneCountsBeyondTheFileAreDamage) {
    std::string archivo = ArchivoV1({{100.0, 1, 2, 3, {{1, 2, 3}}}, {101.0, 1, 2, 3, {}}});
    // Dropping the last 10 bytes keeps the first block's measurement and dip and marks the file
    // Damaged.
    auto leido = Lee(archivo.substr(0, archivo.size() - 10));
    EXPECT_EQ(leido.resultado.status, ReadStatus::Damaged);
    EXPECT_EQ(Clases(leido.registros), "MD");

    // The count sits at offset 17, right after the magic text.
    archivo.replace(17, 4, "\xFF\xFF\xFF\x7F"s);  // block count 2^31-1
    EXPECT_EQ(Lee(archivo).resultado.status, ReadStatus::Damaged);
}

// Both parsers skip leading blanks, take a sign and stop at the first other character; no number
// gives 0. ParseInteger keeps the integer part (230, or 0 for "-0.25") and returns empty outside
// 32 bits, where ParseDecimal still reads it.
TEST(NumberText, ParsesAsTheCLibraryDoesInTheCLocale) {
    struct Caso {
        const char* texto;
        std::optional<std::int32_t> entero;
        double decimal;
    };
    const Caso casos[] = {
        {"  42", 42, 42},          {"-7 Dip", -7, -7},      {"+3", 3, 3},
        {"=5", 0, 0},              {"", 0, 0},              {"12abc", 12, 12},
        {"  230.50 CNom", 230, 230.5}, {"-0.25", 0, -0.25}, {"99999999999", std::nullopt, 99999999999.0},
        {"-2147483648", INT32_MIN, -2147483648.0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(lumetra::ParseInteger(c.texto), c.entero);
        EXPECT_EQ(lumetra::ParseDecimal(c.texto), c.decimal);
    }
}

}  // namespace
