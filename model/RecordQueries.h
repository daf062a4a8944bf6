#pragma once
// Searches in a record list by kind code. A search that finds nothing returns 0, which also
// stands for index 0; a position outside the list is taken as the nearest end.

#include "Records.h"

// True for the event kinds: 'D', 'I', 'P', 'R', 'S', 'T' and 'j'.
bool EsEvento(char clase);

// Index of the first record that is not an event; size - 1 when every record is one
// (so -1 for an empty list).
int PrimeraMedida(const ListaRegistros& registros);
// Index of the last record that is not an event; 0 when there is none.
int UltimaMedida(const ListaRegistros& registros);

// The nearest event, transient ('T') or RMS profile ('R') before or after index n; 0 when none.
int EventoAnterior(const ListaRegistros& registros, int n);
int TransitorioAnterior(const ListaRegistros& registros, int n);
int PerfilRMSAnterior(const ListaRegistros& registros, int n);
int EventoSiguiente(const ListaRegistros& registros, int n);
int TransitorioSiguiente(const ListaRegistros& registros, int n);
int PerfilRMSSiguiente(const ListaRegistros& registros, int n);
