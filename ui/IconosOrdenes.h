#pragma once
// The icons of the main window's tool-bar commands: the desktop theme's standard icon of each
// command, and where the theme has none, the style's own or one drawn here that shows the same
// command (a printer for printing, a text sheet with an arrow for the text export).

#include <QIcon>

class QStyle;

enum class OrdenBarra {
    Descargar,
    AjustesM620,
    Abrir,
    Grabar,
    Imprimir,
    Exportar,
    PrimerEvento,
    EventoPrevio,
    SiguienteEvento,
    UltimoEvento,
};

QIcon IconoOrden(OrdenBarra orden, const QStyle& estilo);
