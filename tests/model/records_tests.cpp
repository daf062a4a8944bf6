/*
 * Checks the record model and its configuration against expectations written out in this file.
 * kClases lists the 54 record codes, each with the family, units and channel units it should have,
 * and FamiliaDe turns a created record back into a family, so the first test can compare every
 * object from CreaRegistro with its row. The other record tests cover unknown codes, constructor
 * defaults, Copia between record classes, and the min/max searches over a window of a PerfilRMS.
 * The last test checks which fields Configuration::Asigna leaves alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <typeinfo>

#include "Configuration.h"
#include "Records.h"

namespace {

enum class Familia { Medida, Espectro, Pst, Desequilibrio, Interrupcion, Dip, Sola };

// One expected row per record code: the code CreaRegistro takes, the family its object must belong
// to, and the exact string Unidades() must return, leading spaces included.
struct Clase {
    char codigo;
    Familia familia;
    const char* unidades;
    bool va;  // channel units V for 0-3, A above
};

// Transcribed from the table of record kinds, independently of the factory's table.
const Clase kClases[] = {
    {'M', Familia::Medida, "", true},          {'G', Familia::Medida, "", true},
    {'Q', Familia::Medida, "", true},          {'J', Familia::Medida, "", true},
    {'d', Familia::Medida, "", true},          {'m', Familia::Medida, "", true},
    {'C', Familia::Medida, "VA", true},        {'e', Familia::Medida, "VA", true},
    {'W', Familia::Medida, "W", true},         {'V', Familia::Medida, "VAR", true},
    {'w', Familia::Medida, "Wh", true},        {'8', Familia::Medida, "VAh", true},
    {'v', Familia::Medida, "VARh", true},      {'1', Familia::Medida, "", true},
    {'2', Familia::Medida, "", true},          {'3', Familia::Medida, "", true},
    {'H', Familia::Medida, "%", true},         {'h', Familia::Medida, "%", true},
    {'N', Familia::Medida, "%", true},         {'n', Familia::Medida, "%", true},
    {'O', Familia::Medida, " V", true},        {'o', Familia::Medida, " V", true},
    {'4', Familia::Medida, "", true},          {'6', Familia::Medida, "", true},
    {'7', Familia::Medida, "", true},          {'R', Familia::Medida, "", true},
    {'A', Familia::Espectro, "", false},       {'a', Familia::Espectro, "", false},
    {'i', Familia::Espectro, "", false},       {'b', Familia::Espectro, "", false},
    {'c', Familia::Espectro, "", false},       {'K', Familia::Pst, "", false},
    {'L', Familia::Pst, "", false},            {'k', Familia::Pst, "", false},
    {'5', Familia::Pst, "", false},            {'U', Familia::Desequilibrio, "%", false},
    {'F', Familia::Desequilibrio, " Hz", false}, {'u', Familia::Desequilibrio, "%", false},
    {'x', Familia::Desequilibrio, "%", false}, {'t', Familia::Desequilibrio, "%", false},
    {'Y', Familia::Desequilibrio, "  V", false}, {'Z', Familia::Desequilibrio, "  V", false},
    {'X', Familia::Desequilibrio, " V", false}, {'y', Familia::Desequilibrio, " A", false},
    {'z', Familia::Desequilibrio, " A", false}, {'9', Familia::Desequilibrio, " A", false},
    {'I', Familia::Interrupcion, "", false},   {'j', Familia::Interrupcion, "", false},
    {'D', Familia::Dip, " V", true},           {'P', Familia::Dip, " V", true},
    {'S', Familia::Sola, " V", false},         {'T', Familia::Sola, "", false},
    {'l', Familia::Sola, "", false},           {'B', Familia::Sola, "", false},
};

// The casts are tried in order and the first match wins, so a class derived from two of the
// checked bases is reported as the earlier one. Anything that matches none of them counts as Sola.
Familia FamiliaDe(const BaseEvent& r) {
    if (dynamic_cast<const Medida*>(&r)) return Familia::Medida;
    if (dynamic_cast<const Espectro*>(&r)) return Familia::Espectro;
    if (dynamic_cast<const Pst*>(&r)) return Familia::Pst;
    if (dynamic_cast<const Desequilibrio*>(&r)) return Familia::Desequilibrio;
    if (dynamic_cast<const Interrupcion*>(&r)) return Familia::Interrupcion;
    if (dynamic_cast<const Dip*>(&r)) return Familia::Dip;
    return Familia::Sola;
}

TEST(Records, EveryKindHasItsClassFamilyAndUnits) {
    // Counting the rows catches a row lost or added while the table was typed out.
    EXPECT_EQ(std::size(kClases), 54u);
    std::set<std::string> nombres;
    for (const auto& c : kClases) {
        SCOPED_TRACE(std::string("kind ") + c.codigo);
        auto r = CreaRegistro(c.codigo);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Clase, c.codigo);
        EXPECT_EQ(FamiliaDe(*r), c.familia);
        EXPECT_EQ(r->Unidades(), c.unidades);
        // Channels -1 and 8 lie outside 0–7, and 3 and 4 sit on either side of the V/A split.
        // Together they fix both the boundary and what happens out of range.
        EXPECT_EQ(r->UnidadesCanal(-1), c.va ? "V" : "");
        EXPECT_EQ(r->UnidadesCanal(3), c.va ? "V" : "");
        EXPECT_EQ(r->UnidadesCanal(4), c.va ? "A" : "");
        EXPECT_EQ(r->UnidadesCanal(8), c.va ? "A" : "");
        // Collecting the dynamic type names shows whether two codes share one class. With 54
        // distinct names, each code has its own class.
        nombres.insert(typeid(*r).name());
    }
    EXPECT_EQ(nombres.size(), 54u) << "each kind has a class of its own";
    EXPECT_EQ(ClasesDeRegistro().size(), 54u);
}

TEST(Records, NoClassForTheBaseCodeOrUnknownCodes) {
    // The code is printed as an int so that a failure on '\0' or another unprintable code still
    // shows which one failed.
    for (char c : {'E', '\0', '0', '[', '~'}) EXPECT_EQ(CreaRegistro(c), nullptr) << int(c);
}

TEST(Records, DefaultsOfTheConstructors) {
    const Dip dip;
    const Pico pico;
    EXPECT_EQ(dip.Valor, -1.0f);
    EXPECT_EQ(dip.Duracion, 0.0);
    EXPECT_EQ(pico.Valor, -1.0f);
    EXPECT_EQ(pico.Clase, 'P');

    const Info info;
    EXPECT_EQ(info.Version, 2920);
    // The fixed-size text fields default to spaces, not zero bytes: 18, 11 and 12 characters.
    EXPECT_EQ(std::string(info.Modelo.begin(), info.Modelo.end()), std::string(18, ' '));
    EXPECT_EQ(std::string(info.Firmware.begin(), info.Firmware.end()), std::string(11, ' '));
    EXPECT_EQ(std::string(info.NumeroSerie.begin(), info.NumeroSerie.end()), std::string(12, ' '));

    const PerfilRMS perfil;
    // Intervalo is in days. Multiplied by 86400 seconds it gives 1, so the default interval is one
    // second.
    EXPECT_DOUBLE_EQ(perfil.Intervalo * 86400.0, 1.0);
    EXPECT_FALSE(perfil.HayMax || perfil.HayMin || perfil.HayMedia);
    for (int c = 0; c < 8; ++c) EXPECT_TRUE(perfil.SerieMax[c].empty() && perfil.SerieMin[c].empty());

    const Waveform onda;
    EXPECT_EQ(onda.PresenteOnda, FlagsCanal{});
    EXPECT_EQ(onda.Presente, FlagsCanal{});
    const Medida m;
    EXPECT_EQ(m.Tiempo, 0.0);
    EXPECT_EQ(m.Maximo, ValoresCanal{});
    EXPECT_EQ(Transitorio().Intervalo, 0.0);
    EXPECT_EQ(MapaDeBits().Tamano(), 0);
}

TEST(Records, CopiaTakesPresentChannelsAndResetsTheKindToTheFamilyBase) {
    SPower origen;
    origen.Tiempo = 45000.5;
    origen.Presente[2] = true;
    origen.Minimo[2] = 1;
    origen.Maximo[2] = 3;
    origen.Medio[2] = 2;
    // Presente[0] is set on the destination so the test can show that Copia drops presence the
    // source lacks instead of merging it.
    PActiva destino;
    destino.Presente[0] = true;
    destino.Copia(&origen);
    // Clase becomes 'M', the base code of the Medida family, not the source's code.
    EXPECT_EQ(destino.Clase, 'M');
    EXPECT_EQ(destino.Tiempo, 45000.5);
    EXPECT_FALSE(destino.Presente[0]);
    EXPECT_TRUE(destino.Presente[2]);
    EXPECT_EQ(destino.Maximo[2], 3.0f);

    Frecuencia f;
    f.Presente[0] = true;
    f.Medio = 50.01f;
    Desequilibrio d;
    // A Frecuencia copied into a plain Desequilibrio ends up with that family's base code 'U'.
    d.Copia(&f);
    EXPECT_EQ(d.Clase, 'U');
    EXPECT_EQ(d.Medio, 50.01f);

    VRT a;
    a.Valor = 7;
    a.Canal = 2;
    VRT b;
    b.Copia(&a);
    EXPECT_EQ(b.Valor, 7.0f);
    EXPECT_EQ(b.Canal, 0) << "the channel is not part of the copy";
}

TEST(Records, ProfileWindowSearches) {
    PerfilRMS p;
    p.Canal[1] = true;
    p.HayMax = p.HayMin = true;
    p.SerieMax[1] = {1, 5, 3, 9};
    p.SerieMin[1] = {4, 2, 6, -1};
    // Trace: SerieMax[1] over indices 0..2 is {1,5,3}, so the result is 5. Over 1..100 the window
    // is cut at index 3, so 9 is included.
    EXPECT_EQ(p.MaximoIntervalo(1, 0, 2), 5.0f);
    EXPECT_EQ(p.MaximoIntervalo(1, 1, 100), 9.0f) << "a window past the end stops at the last sample";
    EXPECT_EQ(p.MaximoIntervalo(1, 3, 2), 0.0f) << "first above last";
    // SerieMin[1] over 0..2 is {4,2,6}, so the result is 2. For -5..0 the window is clamped to
    // index 0 alone, which holds 4.
    EXPECT_EQ(p.MinimoIntervalo(1, 0, 2), 2.0f);
    EXPECT_EQ(p.MinimoIntervalo(1, -5, 0), 4.0f) << "a negative first index starts at 0";
    // The two failure values differ: a failed minimum search returns infinity, and a failed
    // maximum search returns 0.
    EXPECT_TRUE(std::isinf(p.MinimoIntervalo(0, 0, 3))) << "channel not in the profile";
    EXPECT_TRUE(std::isinf(p.MinimoIntervalo(9, 0, 3)));
    EXPECT_EQ(p.MaximoIntervalo(-1, 0, 3), 0.0f);
    p.HayMax = false;
    // With HayMax false the maximum search returns 0 even though SerieMax still holds data.
    EXPECT_EQ(p.MaximoIntervalo(1, 0, 3), 0.0f);
}

}  // namespace

namespace {

// Every field of the source is set to a non-default value, so a field Asigna fails to copy shows
// up as a difference in the comparison below.
TEST(ConfigurationTest, AsignaCopiesAllButTheMeasurementNamingAndNotes) {
    Configuration otra;
    otra.Me = 5;
    otra.NomFa = 'U';
    otra.Notas = {"one", "two"};
    otra.Tipo = 'F';
    otra.Cliente = "client";
    otra.LugarMedida = "place";
    otra.PeriodoIntegracion = 0.25;
    otra.PC = 2;
    otra.PT = 3;
    otra.ST = 4;
    otra.SC = 5;
    otra.Pinza = {6, 7, 8, 9};
    otra.Reservado = 10;
    otra.Dip[7] = 11;
    otra.Pico[6] = 12;
    otra.Umbral[5] = 13;
    otra.Interrupciones[4] = true;
    otra.CanalOn[3] = true;
    otra.VNom = 14;
    otra.CNom = 15;
    otra.FNom = 16;
    otra.Idiom = 17;
    otra.Topol = 18;

    Configuration destino;
    destino.Asigna(otra);
    // Every field but the three kept ones equals the argument's.
    Configuration esperado = otra;
    // These are the values a fresh Configuration has: destino started out default-built, and the
    // three kept fields must still compare equal to them.
    esperado.Me = 0;
    esperado.NomFa = 'E';
    esperado.Notas.clear();
    EXPECT_EQ(destino, esperado);

    // Here the kept fields are given non-default values first, to show that Asigna keeps the
    // destination's own values rather than resetting them.
    Configuration conNotas;
    conNotas.Me = 1;
    conNotas.NomFa = 'N';
    conNotas.Notas = {"kept"};
    conNotas.Asigna(otra);
    EXPECT_EQ(conNotas.Me, 1);
    EXPECT_EQ(conNotas.NomFa, 'N');
    EXPECT_EQ(conNotas.Notas, std::vector<std::string>{"kept"});
    EXPECT_EQ(conNotas.Cliente, "client");
}

}  // namespace
