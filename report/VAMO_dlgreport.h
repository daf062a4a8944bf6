#pragma once
// The "Report Writer Assistant" dialog. Created last at start-up; its constructor has the main
// window open the data file named on the command line, once every form exists. The same object
// carries the page layout (cells, header, logo), the report writer and the page printers that the
// main window's Print command uses without showing the dialog.

#include <QDialog>
#include <QFont>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>
#include <utility>

#include "FormatSettings.h"
#include "GeometriaInforme.h"
#include "Impresora.h"
#include "ReglasArmonicos.h"
#include "LienzoImpresion.h"
#include "VentanaInforme.h"

class GraficosPanel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumetra::plot {
class Chart;
}

class TDlgInforme : public QDialog {
    Q_OBJECT
public:
    // `abreFicheroInicial` opens the command-line file in the main window.
    explicit TDlgInforme(const std::function<void()>& abreFicheroInicial,
                         QWidget* parent = nullptr);

    void FormCreate();

    // Controls.
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr, *GroupBox4 = nullptr;
    // The day lists carry each day (a whole date number) and the hour lists each hour as item data.
    QComboBox *SelDiaInic = nullptr, *SelHoraInic = nullptr, *SelDiaFin = nullptr, *SelHoraFin = nullptr;
    QCheckBox *ImprimirTitulo = nullptr, *CBLogotipo = nullptr;
    QLineEdit* EditLogotipo = nullptr;
    QPushButton* BotonBuscarLogo = nullptr;
    QComboBox* SelIntervalo = nullptr;
    QCheckBox* ForzarLimites = nullptr;
    QCheckBox *CBVoltsAmps = nullptr, *CBArmonicos = nullptr, *CBFreqUnb = nullptr, *CBUnbalance = nullptr,
              *CBPotencia = nullptr, *CBFlicker = nullptr, *CBEnergia = nullptr, *CBMainsSign = nullptr,
              *CBArmPotencia = nullptr, *CBDipsSwells = nullptr, *CBStatistics = nullptr, *CBTransit = nullptr,
              *CBEventProf = nullptr, *CBWaveform = nullptr;
    QComboBox *ComboArmonicos = nullptr, *ComboArmPotencia = nullptr;
    QPushButton *BotonInformeOK = nullptr, *Button2 = nullptr;
    QLabel *CadenaNombreFichero = nullptr, *CadenaFecha = nullptr;
    QLabel* Image = nullptr;

    // Fields.
    std::array<TDateTime, 11> DuracionIntervalo{};
    QString FicheroLogotipo;
    // A header has handled the logo in the printout being drawn: each printout (ImprimePagina,
    // EscribeInforme) clears it as it begins, so that its first header prints the logo.
    bool LogotipoImpreso = false;
    // The date the printout being drawn states on its pages, read from the system by its first
    // header (a printout states one date; reading it anew costs a time zone read per page).
    // Each printout clears it as it begins, as the logo's flag.
    std::optional<QString> FechaImpresa;
    // The widths of the texts that size a chart's scale numbers and margin, each in its font,
    // measured once a printout (each printout clears them as it begins) rather than once a chart.
    std::vector<std::tuple<QString, QFont, int>> AnchosMedidos;
    int AnchoMedido(const QString& texto, const QFont& fuente);
    // The Spreadsheet prints its first page and a row of each shape of its rows (RejillaImpresa):
    // what the paper check draws.
    bool MuestraRejilla = false;
    // The shapes of the Spreadsheet's rows the last check found, for the job that follows it; or,
    // with `FormasDeLaOrden`, the ones a print command searched before its check, which its checks
    // and jobs take until the command ends.
    std::shared_ptr<lumetra::informe::FormasRejilla> FormasHalladas;
    bool FormasDeLaOrden = false;
    // The number and date formats of the user's locale, and today's date (tests fix both).
    lumetra::FormatSettings Formatos;
    std::function<TDateTime()> Hoy;

    // Shows the dialog modally for a data window; OK prints the report.
    int Muestra(lumetra::informe::VentanaInforme& ventana);
    // Prepares every control from the data window.
    void FormShow(lumetra::informe::VentanaInforme& ventana);
    void SelDiaInicChange();
    void SelDiaFinChange();
    void SelHoraInicChange();
    void SelHoraFinChange();
    void CBLogotipoClick();
    void BotonBuscarLogoClick();
    void CBArmonicosClick();
    void CBArmPotenciaClick();
    void Button2Click();
    // The report writer: prints the report of the window the dialog was prepared for.
    void BotonInformeOKClick();
    // The span chosen in the dialog.
    lumetra::informe::EleccionSpan EleccionActual() const;

    // Page layout.
    int ImprimeCabecera(lumetra::informe::Lienzo& c, const QString& titulo, const QString& fichero);
    // The date the header states: today's, as the printout's first header read it.
    const QString& FechaDeLaImpresion();
    // The y that ImprimeCabecera returns on the canvas's page.
    static int AlturaCabecera(lumetra::informe::Lienzo& c);
    // The logo's picture; nothing, the user told, where its name's ending is not a picture's; a
    // file that cannot be read throws.
    std::optional<QImage> LeeLogotipo();
    // The logo framed by `marco`, in its picture's proportions inside it.
    static void ImprimeLogotipo(lumetra::informe::Lienzo& c, const QImage& imagen,
                                const lumetra::informe::Rectangulo& marco);
    int CompruebaSaltoPagina(lumetra::informe::Lienzo& c, int cuenta, const QString& fichero);
    QString TextoIntervalo(TDateTime desde, TDateTime hasta) const;
    static void BorraBordes(lumetra::informe::Lienzo& c, int izquierda, int arriba, int derecha, int abajo);
    // A chart drawn 1000 units wide and `mh` high, stretched into the part of the cell that its
    // whitened edges leave clear: the white strips hide no text of the chart, not even a descender.
    static void ColocaGrafico(lumetra::informe::Lienzo& c, lumetra::plot::Chart& grafico,
                              const lumetra::informe::Rectangulo& celda, int mh);
    // The same with the picture stretched into `dibujo`, a part of the cell.
    static void ColocaGrafico(lumetra::informe::Lienzo& c, lumetra::plot::Chart& grafico,
                              const lumetra::informe::Rectangulo& celda, const lumetra::informe::Rectangulo& dibujo,
                              int mh);

    // Page printers: each draws on the open job for the data window.
    void ImprimeSumario(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v, TDateTime desde,
                        TDateTime hasta);
    void ImprimeHojaGraficos(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v, int panel);
    void ImprimeFrecuencia(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v);
    void ImprimeEstadisticas(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v);
    void ImprimeDips(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v);
    void ImprimeVRT(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v);
    void ImprimeTransitorios(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v);
    // The records of the visible span as the Spreadsheet page's rows.
    void ImprimeRejilla(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v);
    // The page printer of a page index; false for a page that has none here.
    bool ImprimePagina(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v, int pagina);
    // Whether the report of the data window prints legibly on a paper: it is drawn there to tell.
    lumetra::informe::PruebaPapel PruebaInforme(lumetra::informe::VentanaInforme& v);
    // Whether page `pagina` prints legibly on a paper, its first `paginas` sheets drawn there to
    // tell (0: all of them).
    lumetra::informe::PruebaPapel PruebaPagina(lumetra::informe::VentanaInforme& v, int pagina, int paginas = 0);

    // Looks of the report's scratch chart.
    void FormatoEjes(lumetra::plot::Chart& grafico);
    void FormatoGrafico(lumetra::plot::Chart& grafico);
    void FormatoGraficoTransitorio(lumetra::plot::Chart& grafico);
    void FormatoGraficoEstadistica(lumetra::plot::Chart& grafico);
    void FormatoGraficoDips(lumetra::plot::Chart& grafico);

    // The report body on an open job: summary, groups and the charts after them.
    void EscribeInforme(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v);

    // The caption of a hidden label of the main window's string table; `porDefecto` without one.
    QString CadenaPrincipal(const char* nombre, const QString& porDefecto) const;

    // The view that the Harmonics or Power Harmonics family's list chose.
    lumetra::charts::VistaArmonicos VistaDeLista(const QComboBox* lista) const;

private:
    void CreaControles();
    void HazSitioTextos();
    void Ensancha(int crece);
    void LlenaHoras(QComboBox* horas, const QComboBox* dias, bool ultima);
    void MarcaFamilias(const lumetra::ContadoresRegistros& c, const ListaRegistros& registros);
    QString TituloPagina(lumetra::informe::VentanaInforme& v) const;
    void ImprimeGraficosEnRejilla(lumetra::informe::Lienzo& c, const QList<lumetra::plot::Chart*>& graficos,
                                  int cabecera);
    // The transients of a group, each in its own chart; returns the cells used on the page.
    int ImprimeTransitoriosGrupo(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v,
                                 lumetra::plot::Chart& scratch, const lumetra::informe::GrupoInforme& g, int n);
    // The statistics histograms and the dips chart of the printed span, after the groups.
    int ImprimeEstadisticasInforme(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v,
                                   lumetra::plot::Chart& scratch, TDateTime desde, TDateTime hasta, int n);
    int ImprimeDipsInforme(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v,
                           lumetra::plot::Chart& scratch, TDateTime desde, TDateTime hasta, int n);
    // The RMS profiles of a group, one chart per channel; returns the cells used on the page.
    int ImprimePerfiles(lumetra::informe::Lienzo& c, lumetra::informe::VentanaInforme& v, lumetra::plot::Chart& scratch,
                        const lumetra::informe::GrupoInforme& g, int n);
    void ImprimeGraficoEnRectangulo(lumetra::informe::Lienzo& c, lumetra::plot::Chart* grafico,
                                    const lumetra::informe::Rectangulo& r);

    lumetra::informe::VentanaInforme* ventana_ = nullptr;
    int cabeceraInforme_ = 0;  // the y below the header of the report's pages
    lumetra::informe::Rectangulo CeldaInforme(lumetra::informe::Lienzo& c, int n) const;
    // The height of a report chart's picture 1000 units wide, in the proportions of the part of a
    // cell its white strips leave clear.
    int AlturaGraficoInforme(lumetra::informe::Lienzo& c) const;
    const ListaRegistros* registros_ = nullptr;
};
