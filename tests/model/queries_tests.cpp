/*
 * Tests the record-list searches and the value texts. The searches are run over lists built from
 * one letter per record kind, and the texts are built from floats with an SI prefix and two
 * decimals. The expected strings show the exact spacing and rounding.
 */
#include <gtest/gtest.h>

#include "RecordQueries.h"
#include "ValueText.h"

namespace {

// Creates one record per letter, in order, so the index of a letter in the string is the record's
// index in the list.
ListaRegistros Lista(const std::string& clases) {
    ListaRegistros l;
    for (char c : clases) l.push_back(CreaRegistro(c));
    return l;
}

TEST(RecordQueries, EventKinds) {
    std::string eventos;
    for (char c : ClasesDeRegistro()) {
        if (EsEvento(c)) eventos += c;
    }
    // The seven kinds that count as events, in the order ClasesDeRegistro lists them.
    EXPECT_EQ(eventos, "RIjDPST");
}

TEST(RecordQueries, SearchesOverListsOfKinds) {
    using Busqueda = int (*)(const ListaRegistros&, int);
    struct Caso {
        const char* lista;
        Busqueda busqueda;
        int n;
        int esperado;
    };
    //                    0123456789
    const char* mixta = "DPIMMSRTMR";
    // A search never returns its own starting index. A result of 0 stands both for no match and
    // for index 0. A start above the list's end makes EventoAnterior look from the end (100 → 9),
    // while the other out-of-range starts give 0.
    const Caso casos[] = {
        {mixta, EventoAnterior, 5, 2},      {mixta, EventoAnterior, 0, 0},
        {mixta, EventoAnterior, 100, 9},    {mixta, EventoAnterior, -3, 0},
        {mixta, EventoSiguiente, 2, 5},     {mixta, EventoSiguiente, 9, 0},
        {mixta, EventoSiguiente, -5, 0},    {mixta, EventoSiguiente, 50, 0},
        {mixta, TransitorioSiguiente, 0, 7}, {mixta, TransitorioAnterior, 7, 0},
        {mixta, TransitorioAnterior, 9, 7}, {mixta, PerfilRMSSiguiente, 6, 9},
        {mixta, PerfilRMSAnterior, 9, 6},   {mixta, PerfilRMSAnterior, 6, 0},
        {"", EventoAnterior, 0, 0},         {"", EventoSiguiente, 0, 0},
        {"", TransitorioSiguiente, -1, 0},  {"M", PerfilRMSAnterior, 1, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.lista << " n=" << c.n);
        EXPECT_EQ(c.busqueda(Lista(c.lista), c.n), c.esperado);
    }
}

TEST(RecordQueries, FirstAndLastMeasurement) {
    // With no measurement, PrimeraMedida gives the last index (2 for "DPI") and -1 only for an
    // empty list, whereas UltimaMedida gives 0 in both cases.
    EXPECT_EQ(PrimeraMedida(Lista("DPIM")), 3);
    EXPECT_EQ(PrimeraMedida(Lista("DPI")), 2);
    EXPECT_EQ(PrimeraMedida(Lista("")), -1);
    EXPECT_EQ(UltimaMedida(Lista("MMMMMMMMDP")), 7);
    EXPECT_EQ(UltimaMedida(Lista("DPT")), 0);
    EXPECT_EQ(UltimaMedida(Lista("")), 0);
}

TEST(ValueText, PrefixesAndTwoDecimals) {
    struct Caso {
        float valor;
        const char* texto;
    };
    // Values below 1000 in magnitude keep no prefix and end in two spaces, so 1000 stays as
    // "1000.00  " and 1e6 becomes "1000.00 k". Negative zero prints as "0.00".
    const Caso casos[] = {
        {230, "230.00  "},       {0.5f, "500.00 m"},      {1500, "1.50 k"},   {2500000, "2.50 M"},
        {3e9f, "3.00 G"},        {0, "0.00  "},           {-0.25f, "-250.00 m"}, {1000, "1000.00  "},
        {1e6f, "1000.00 k"},     {-0.0f, "0.00  "},       {-4200, "-4.20 k"},
        // ties round half away from zero (the values are exact in binary)
        {230.125f, "230.13  "},  {-230.125f, "-230.13  "}, {12.375f, "12.38  "},
    };
    for (const auto& c : casos) EXPECT_EQ(lumetra::TextoConPrefijo(c.valor, "."), c.texto) << c.valor;
    // The second argument is the decimal separator used in the text.
    EXPECT_EQ(lumetra::TextoConPrefijo(0.5f, ","), "500,00 m");

    Medida m;
    m.Medio[4] = 1500;
    m.Minimo[4] = 0.5f;
    m.Maximo[4] = 2500000;
    EXPECT_EQ(m.TextoMedio(4), lumetra::TextoConPrefijo(1500));
    EXPECT_EQ(m.TextoMinimo(4), lumetra::TextoConPrefijo(0.5f));
    EXPECT_EQ(m.TextoMaximo(4), lumetra::TextoConPrefijo(2500000));
    // Channel index 8 gives an empty text rather than a value.
    EXPECT_EQ(m.TextoMedio(8), "");
}

}  // namespace
