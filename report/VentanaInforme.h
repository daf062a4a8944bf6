#pragma once
// What the report dialog and the page printers read of the active data window. The program's data
// window provides it (ui/); the report never sees the window's class.

#include <QString>
#include <QStringList>

#include "Configuration.h"
#include "ContextoGraficos.h"
#include "DibujaArmonicos.h"
#include "DibujaEnergia.h"
#include "DibujaFlicker.h"
#include "DibujaFrecuencia.h"
#include "DibujaMainsSignaling.h"
#include "DibujaPotencia.h"
#include "DibujaTension.h"
#include "ImpresionRejilla.h"
#include "RecordingView.h"
#include "Records.h"

class GraficosPanel;
class QWidget;

namespace lumetra::informe {

// The texts of the Summary page that the summary printer prints.
struct TextosSumarioImpreso {
    QString etiquetaLugar, lugar;
    QString etiquetaCliente, cliente;
    QString etiquetaNotas;
    QStringList notas;
    // Rows 0, 1, 2, 3 and 5 of the instrument grid: label and value.
    std::vector<std::pair<QString, QString>> instrumento;
    // Column 0, rows 0-14, of the hidden summary grid, and its recording interval cell.
    QStringList cabeceras;
    QString intervalo;
    // The three recorder-settings rows (instrument letter '1').
    std::vector<std::pair<QString, QString>> ajustesM620;
    // Columns 2 and 3, rows 0-5, of the hidden summary grid (instrument letter 'H').
    std::vector<std::pair<QString, QString>> ajustesH;
};

class VentanaInforme {
public:
    virtual ~VentanaInforme() = default;

    // The data window itself: its pages' controls and charts are found by their names.
    virtual QWidget* Widget() = 0;
    virtual const ListaRegistros& Registros() const = 0;
    virtual const Configuration& Configuracion() const = 0;
    virtual const ContadoresRegistros& Contadores() const = 0;
    // The window's caption: the recording's path or its "Recorded data" caption.
    virtual QString Titulo() const = 0;
    // The visible span.
    virtual TDateTime Inicio() const = 0;
    virtual TDateTime Fin() const = 0;
    virtual int PaginaActiva() const = 0;
    virtual QString TituloHoja(int hoja) const = 0;
    virtual GraficosPanel* Panel(int numero) = 0;
    // Draws a page whose charts are stale, so its charts hold what the page would show.
    virtual void AseguraPaginaDibujada(int pagina) = 0;
    virtual charts::VentanaGraficos ContextoGraficos() const = 0;
    // The controls of each chart page that choose what its charts show.
    virtual charts::ControlesTension ControlesPaginaTension() = 0;
    virtual charts::ControlesFrecuencia ControlesPaginaFrecuencia() = 0;
    virtual charts::ControlesFlicker ControlesPaginaFlicker() = 0;
    virtual charts::ControlesPotencia ControlesPaginaPotencia() = 0;
    virtual charts::ControlesEnergia ControlesPaginaEnergia() = 0;
    virtual charts::ControlesMains ControlesPaginaMains() = 0;
    virtual TextosSumarioImpreso TextosSumario() const = 0;
    // Takes the channels of the transient at `indice` to the main window's channel boxes, as the
    // Transients page does, and returns them as the channels its chart shows.
    virtual FlagsCanal CanalesTransitorio(int indice) = 0;
    // Gives the main window's channel boxes back the rule of the active page, after the report's
    // transients have set them.
    virtual void RestauraCanalesPagina() {}
    // The histogram of a channel over a span into `grafico`, writing the Statistics page's labels.
    virtual void CalculaEstadisticas(plot::Chart* grafico, int canal, TDateTime desde, TDateTime hasta) = 0;
    // The channels of the recording's events.
    virtual FlagsCanal CanalesEventos() const = 0;
    // What the spreadsheet printout reads: the list, the visible span, the grid's heading row, the
    // Spreadsheet page's boxes and the rows' context. A window without that page prints nothing.
    virtual RejillaImpresa DatosRejilla() const { return {}; }
    // The boxes, texts and panels the harmonics charts read, of the Harmonics page or (`potencia`)
    // of the Power Harmonics page.
    virtual charts::EntornoArmonicos EntornoPaginaArmonicos(bool potencia) = 0;
};

}  // namespace lumetra::informe
