/*
 * Finds record indices by each record's one-character kind code: the first and last records that
 * are not events, and the nearest event, transient or RMS profile on either side of a position.
 * The six neighbour searches share two scanners, BuscaAtras and BuscaAdelante, each taking a
 * predicate on the kind code and clamping the start index to the list. Unlike RecordingView's
 * navigation set, EsEvento also counts 'j' as an event.
 */
#include "RecordQueries.h"

#include <algorithm>
#include <cstdint>

namespace {

using Criterio = bool (*)(char);

bool EsTransitorio(char clase) { return clase == 'T'; }
bool EsPerfil(char clase) { return clase == 'R'; }

int Tamano(const ListaRegistros& registros) { return static_cast<int>(registros.size()); }

// Starts at the lower of n - 1 and size - 1, so n past the end starts at the last record, and n of
// 0 or less scans nothing and gives 0. Example: n = 10 on 4 records checks 3, 2, 1, 0.
int BuscaAtras(const ListaRegistros& registros, int n, Criterio criterio) {
    for (int i = std::min(n, Tamano(registros)) - 1; i >= 0; --i) {
        if (criterio(registros[static_cast<std::size_t>(i)]->Clase)) return i;
    }
    return 0;
}

int BuscaAdelante(const ListaRegistros& registros, int n, Criterio criterio) {
    // Clamping n to -1 makes any negative n start at index 0. An n at or past the last index scans
    // nothing and gives 0.
    for (int i = std::max(n, -1) + 1; i < Tamano(registros); ++i) {
        if (criterio(registros[static_cast<std::size_t>(i)]->Clase)) return i;
    }
    return 0;
}

}  // namespace

bool EsEvento(char clase) {
    switch (clase) {
        case 'D':
        case 'I':
        case 'P':
        case 'R':
        case 'S':
        case 'T':
        case 'j':
            return true;
        default:
            return false;
    }
}

// Returns at the first non-event, so on a list of measurements alone the answer is 0.
int PrimeraMedida(const ListaRegistros& registros) {
    for (int i = 0; i < Tamano(registros); ++i) {
        if (!EsEvento(registros[static_cast<std::size_t>(i)]->Clase)) return i;
    }
    return Tamano(registros) - 1;
}

int UltimaMedida(const ListaRegistros& registros) {
    for (int i = Tamano(registros) - 1; i >= 0; --i) {
        if (!EsEvento(registros[static_cast<std::size_t>(i)]->Clase)) return i;
    }
    return 0;
}

int EventoAnterior(const ListaRegistros& registros, int n) { return BuscaAtras(registros, n, EsEvento); }
int TransitorioAnterior(const ListaRegistros& registros, int n) { return BuscaAtras(registros, n, EsTransitorio); }
int PerfilRMSAnterior(const ListaRegistros& registros, int n) { return BuscaAtras(registros, n, EsPerfil); }
int EventoSiguiente(const ListaRegistros& registros, int n) { return BuscaAdelante(registros, n, EsEvento); }
int TransitorioSiguiente(const ListaRegistros& registros, int n) { return BuscaAdelante(registros, n, EsTransitorio); }
int PerfilRMSSiguiente(const ListaRegistros& registros, int n) { return BuscaAdelante(registros, n, EsPerfil); }
