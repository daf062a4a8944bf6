/*
 * Adapts the data window TVen1 to the VentanaInforme interface that the report dialog and the page
 * printers read. Most methods forward straight to the wrapped window's members and methods.
 * TextosSumario and DatosRejilla gather widget state into plain structures, so that readers never
 * touch the window's widgets. The adapter holds only a reference, so the window must outlive it.
 */
#include "InformeVentana.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>

#include "VAMO_vh.h"

using namespace lumetra;
using namespace lumetra::charts;
using lumetra::informe::RejillaImpresa;

InformeVentana::InformeVentana(TVen1& ventana) : ventana_(ventana) {}

QWidget* InformeVentana::Widget() { return &ventana_; }
const ListaRegistros& InformeVentana::Registros() const { return ventana_.Registros; }
const Configuration& InformeVentana::Configuracion() const { return ventana_.Configuracion; }
// Returns the window itself, so TVen1 must convert to ContadoresRegistros.
const ContadoresRegistros& InformeVentana::Contadores() const { return ventana_; }
QString InformeVentana::Titulo() const { return ventana_.Titulo(); }
TDateTime InformeVentana::Inicio() const { return ventana_.Inicio; }
TDateTime InformeVentana::Fin() const { return ventana_.Fin; }
int InformeVentana::PaginaActiva() const { return ventana_.PaginaActiva(); }

QString InformeVentana::TituloHoja(int hoja) const {
    // An index outside the tab range, such as -1 or count(), gives an empty title instead of being
    // passed to tabText.
    return hoja >= 0 && hoja < ventana_.HojaPestanyas->count() ? ventana_.HojaPestanyas->tabText(hoja) : QString();
}

GraficosPanel* InformeVentana::Panel(int numero) {
    // A number outside 0 to kNumPaneles-1 gives nullptr. The panel stays owned by the window.
    return numero >= 0 && numero < kNumPaneles ? ventana_.PanelesGraficos[static_cast<std::size_t>(numero)].get()
                                               : nullptr;
}

void InformeVentana::AseguraPaginaDibujada(int pagina) { ventana_.AseguraPaginaDibujada(pagina); }

charts::VentanaGraficos InformeVentana::ContextoGraficos() const { return ventana_.ContextoGraficos(); }

charts::ControlesTension InformeVentana::ControlesPaginaTension() { return ventana_.ControlesPaginaTension(); }
charts::ControlesFrecuencia InformeVentana::ControlesPaginaFrecuencia() { return ventana_.ControlesPaginaFrecuencia(); }
charts::ControlesFlicker InformeVentana::ControlesPaginaFlicker() { return ventana_.ControlesPaginaFlicker(); }
charts::ControlesPotencia InformeVentana::ControlesPaginaPotencia() { return ventana_.ControlesPaginaPotencia(); }
charts::ControlesEnergia InformeVentana::ControlesPaginaEnergia() { return ventana_.ControlesPaginaEnergia(); }
charts::ControlesMains InformeVentana::ControlesPaginaMains() { return ventana_.ControlesPaginaMains(); }

informe::TextosSumarioImpreso InformeVentana::TextosSumario() const {
    informe::TextosSumarioImpreso t;
    const HojaSumario* s = ventana_.Summary;
    // Without a summary sheet, every text keeps its default value.
    if (s == nullptr) return t;
    t.etiquetaLugar = s->Lugar->text();
    t.lugar = s->LugarMedida->text();
    t.etiquetaCliente = s->EtiquetaCliente->text();
    t.cliente = s->Cliente->text();
    t.etiquetaNotas = s->Notas->text();
    const QString notas = s->MemoNotas->toPlainText();
    // Splitting an empty text would give one empty line, so empty notes are left as an empty list.
    if (!notas.isEmpty()) t.notas = notas.split('\n');
    // Row 4 is skipped: the summary page writes only blank spacer texts there.
    for (const int fila : {0, 1, 2, 3, 5}) {
        t.instrumento.emplace_back(HojaSumario::Celda(s->RejillaInstInfo, 0, fila),
                                   HojaSumario::Celda(s->RejillaInstInfo, 1, fila));
    }
    // Column 0 of the summary table holds the 15 headings. Cell (1, 2) holds the integration
    // interval text.
    for (int fila = 0; fila < 15; ++fila) t.cabeceras.append(s->RejillaSumario(0, fila));
    t.intervalo = s->RejillaSumario(1, 2);
    for (int fila = 0; fila < 3; ++fila) {
        t.ajustesM620.emplace_back(HojaSumario::Celda(s->RejillaM620, 0, fila),
                                   HojaSumario::Celda(s->RejillaM620, 1, fila));
    }
    // Pairs column 2 with column 3 for each of the first six rows of the summary table.
    for (int fila = 0; fila < 6; ++fila) t.ajustesH.emplace_back(s->RejillaSumario(2, fila), s->RejillaSumario(3, fila));
    return t;
}

// The free function stores its result in the window's TransitorioCanales, so it must run before
// the field is read. RestauraCanalesPagina puts back the active page's channels.
FlagsCanal InformeVentana::CanalesTransitorio(int indice) {
    ::CanalesTransitorio(&ventana_, indice);
    return ventana_.TransitorioCanales;
}

void InformeVentana::RestauraCanalesPagina() { ventana_.AplicaCanalesPagina(ventana_.PaginaActiva()); }

void InformeVentana::CalculaEstadisticas(plot::Chart* grafico, int canal, TDateTime desde, TDateTime hasta) {
    ventana_.CalculaEstadisticas(grafico, canal, desde, hasta);
}

FlagsCanal InformeVentana::CanalesEventos() const { return ventana_.EventosCanales; }

RejillaImpresa InformeVentana::DatosRejilla() const {
    RejillaImpresa r;
    // Points into the window's list, so it is valid only while the window lives.
    r.registros = &ventana_.Registros;
    r.inicio = ventana_.Inicio;
    r.fin = ventana_.Fin;
    const QTableWidget* rejilla = ventana_.Rejilla;
    // Stops at whichever comes first: no grid, kColumnasRejilla, or the grid's column count.
    // Columns without a header item keep an empty heading.
    for (int col = 0; rejilla != nullptr && col < kColumnasRejilla && col < rejilla->columnCount(); ++col) {
        // The grid's heading row is its header.
        const QTableWidgetItem* item = rejilla->horizontalHeaderItem(col);
        if (item != nullptr) r.cabeceras[static_cast<std::size_t>(col)] = item->text();
    }
    // A missing check box counts as unchecked.
    const auto marcada = [](const QCheckBox* caja) { return caja != nullptr && caja->isChecked(); };
    r.duracion = marcada(ventana_.CheckDuration);
    r.grupos = {marcada(ventana_.CheckPhase1), marcada(ventana_.CheckPhase2), marcada(ventana_.CheckPhase3),
                marcada(ventana_.CheckNeutral), marcada(ventana_.CheckTotal)};
    const ContextoFilas filas = ventana_.ContextoRejilla();
    r.contexto.tipo = ventana_.Configuracion.Tipo;
    r.contexto.vista = static_cast<const VistaRegistro&>(ventana_);
    r.contexto.formatos = filas.formatos;
    r.contexto.textos = filas.textos;
    return r;
}

EntornoArmonicos InformeVentana::EntornoPaginaArmonicos(bool potencia) {
    return ventana_.EntornoArmonicosInforme(potencia);
}

// Defined here as a TVen1 member that returns its own EntornoPaginaArmonicos result; the adapter's
// method of the same name reaches it through this call.
EntornoArmonicos TVen1::EntornoArmonicosInforme(bool potencia) { return EntornoPaginaArmonicos(potencia); }
