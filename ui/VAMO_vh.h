#pragma once
// The data window: one recording with everything the program shows of it. It owns the record
// list, the picture list and the set-up record, the view state that the presentation derives
// from them, and the page control with its eighteen sheets.

#include <QMdiSubWindow>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "Agregacion.h"
#include "Configuration.h"
#include "ContextoGraficos.h"
#include "DibujaArmonicos.h"
#include "DibujaEstadisticas.h"
#include "FormasOnda.h"
#include "DibujaTension.h"
#include "DibujaEnergia.h"
#include "DibujaFlicker.h"
#include "DibujaFrecuencia.h"
#include "DibujaMainsSignaling.h"
#include "DibujaPotencia.h"
#include "FilasRejilla.h"
#include "DatosGrabacion.h"
#include "GraficosPanel.h"
#include "DataWindowLink.h"
#include "RecordingView.h"
#include "Records.h"
#include "SummaryPage.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QRadioButton;
class QScrollBar;
class QTableWidget;
class QTabWidget;
class QTimer;
class QLineEdit;
class QToolButton;
class TVP;
namespace lumetra::exportar {
struct Exportacion;
}
namespace lumetra {
class BarraHoja;
class ControlPaginas;
}

class TVen1 : public QMdiSubWindow, public lumetra::DataWindowLink, public lumetra::VistaRegistro {
    Q_OBJECT
public:
    // `Owner`: the main window, in whose MDI area the window lives.
    explicit TVen1(TVP* Owner);
    ~TVen1() override;
    // The size a cascade gives the window: most of the MDI area, so each page still shows.
    QSize sizeHint() const override;
    // Translates the window's captions when it is created.
    void FormCreate();

    // View state beyond what the presentation's walk derives (VistaRegistro).
    bool DipsDibujados = false;
    bool ZoomMasPosible = false;
    bool ZoomMenosPosible = false;
    bool VerMinimo = true, VerMaximo = true, VerMedia = true, VerEventos = true;
    int BitmapActual = -1;
    int PerfilActual = -1;
    int CanalEstadistica = 0;
    bool ArrastreMovido = false, ArrastreIniciado = false, ZoomTransitorio = false;
    // The recording, shared with the long works that read it (DatosGrabacion.h): a work keeps it whole
    // whatever becomes of the window. The three fields below name its parts.
    const std::shared_ptr<lumetra::DatosGrabacion> Datos = std::make_shared<lumetra::DatosGrabacion>();
    Configuration& Configuracion = Datos->Configuracion;
    ListaRegistros& Registros = Datos->Registros;
    ListaPantallas& Bitmaps = Datos->Bitmaps;
    TDateTime Intervalo = 0, Inicio = 0, Fin = 0;
    int EventoActual = 0;
    int TransitorioActual = -1;
    bool Modificado = false;
    bool PrimerClicTransitorio = true, PrimerClicForma = true;

    // The page control and its sheets, by sheet number.
    QTabWidget* HojaPestanyas = nullptr;
    lumetra::HojaSumario* Summary = nullptr;
    QWidget *HojaRejilla = nullptr, *HojaTension = nullptr, *Statistics = nullptr, *Dips = nullptr,
            *Transients = nullptr, *HojaArmonicos = nullptr, *HojaFrecuencia = nullptr, *HojaPotencia = nullptr,
            *HojaFlicker = nullptr, *HojaBitmaps = nullptr, *HojaDistorsion = nullptr, *HojaPerfiles = nullptr,
            *HojaEnergia = nullptr, *HojaVRT = nullptr, *HojaMainsSignaling = nullptr,
            *HojaArmonicosW = nullptr, *HojaWaveform = nullptr;
    QWidget* Hoja(int indice) const;
    bool HojaVisible(int indice) const;
    int PaginaActiva() const;

    // The chart panels, by panel number, and the panel of a page (none for pages without one).
    std::array<std::unique_ptr<GraficosPanel>, lumetra::kNumPaneles> PanelesGraficos;
    GraficosPanel& Panel(int numero) { return *PanelesGraficos[static_cast<std::size_t>(numero)]; }
    GraficosPanel* PanelDePagina(int pagina);

    // The graph scroll bar under the chart pages, and the spreadsheet's scroll bar.
    QScrollBar* BarraDesplGrafico = nullptr;
    QScrollBar* BarraRejilla = nullptr;

    // The Voltage and Amps page's tool bar and its controls.
    lumetra::BarraHoja* ToolBar8 = nullptr;
    QRadioButton *RadioButtonPeriodoNormal = nullptr, *RadioButtonMedioCiclo = nullptr, *RadioButtonPico = nullptr,
                 *RadioButtonDC = nullptr, *RadioButtonFund = nullptr;
    QCheckBox* CheckFactorCresta = nullptr;
    // Controls of pages that later pages build; null until then.
    QAbstractButton *ArmHistograma = nullptr, *ArmTiempo = nullptr, *ArmPhaseAngle = nullptr,
                    *ArmHistogramaW = nullptr, *ArmTiempoW = nullptr, *ArmPhaseAngleW = nullptr,
                    *CheckKFactorW = nullptr, *ArmdistorsionW = nullptr, *Arm1W = nullptr, *CheckEAparente = nullptr;

    // The Harmonics (ToolBar3) and Power Harmonics (ToolBar10) tool bars: view radio buttons above,
    // the boxes here; Arm[h] and ArmW[h] are the boxes of orders 0-11 ("Arm0" .. "Arm11W").
    lumetra::BarraHoja *ToolBar3 = nullptr, *ToolBar10 = nullptr;
    QCheckBox *CheckKFactorA = nullptr, *Armdistorsion = nullptr, *Armresto = nullptr,
              *CheckInterArmonicos = nullptr, *ArmrestoW = nullptr;
    std::array<QCheckBox*, 12> Arm{}, ArmW{};
    void Arm2Click();
    void Arm0WClick();
    // The Screens page's picture, the Transients and Waveform charts and their drag zoom.
    QLabel* BitmapPantalla = nullptr;
    lumetra::plot::Chart *GrTrans = nullptr, *GrWaveform = nullptr;
    lumetra::plot::ChartSeries* FormaArrastre = nullptr;
    // `botones`: the buttons held during the move.
    void GrTransMouseDown(Qt::MouseButton boton, int x, int y);
    void GrTransMouseMove(Qt::MouseButtons botones, int x, int y);
    void GrTransMouseUp(Qt::MouseButton boton, int x, int y);
    void GrWaveformMouseDown(Qt::MouseButton boton, int x, int y);
    void GrWaveformMouseMove(Qt::MouseButtons botones, int x, int y);
    void GrWaveformMouseUp(Qt::MouseButton boton, int x, int y);

    // The Frequency/Unbalance, Power, Flicker, Energy, Mains Signaling, Rapid Voltage Changes and
    // Dips and Swells pages (VAMO_vh_medidas.cpp): tool bars, boxes, edits, charts and handlers.
    lumetra::BarraHoja *ToolBar6 = nullptr, *ToolBar2 = nullptr, *ToolBar4 = nullptr, *ToolBar5 = nullptr,
                       *ToolBar9 = nullptr, *ToolBar11 = nullptr;
    QCheckBox *CheckFrecuencia = nullptr, *CheckDesequilibrio = nullptr, *CheckDesequilibrioAneg = nullptr,
              *CheckUnbVpos = nullptr, *CheckUnbVneg = nullptr, *CheckUnbVzero = nullptr, *CheckUnbApos = nullptr,
              *CheckUnbAneg = nullptr, *CheckUnbAzero = nullptr;
    QCheckBox *CheckPActiva = nullptr, *CheckPReactiva = nullptr, *CheckPAparente = nullptr, *CheckDPower = nullptr,
              *CheckFactorPotencia = nullptr, *CheckDFactorPotencia = nullptr, *CheckCosenoPhi = nullptr;
    QCheckBox *CheckPst = nullptr, *CheckPlt = nullptr, *CheckPst1min = nullptr, *CheckPF5 = nullptr;
    QCheckBox *CheckEActiva = nullptr, *CheckEReactiva = nullptr, *CheckAcum = nullptr;
    QLineEdit *MinAgregarE = nullptr, *SecAgregarE = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox *CheckMains1V = nullptr, *CheckMains2V = nullptr, *CheckMains1 = nullptr, *CheckMains2 = nullptr;
    std::array<QCheckBox*, 7> CheckIntervalo{};  // CheckIntervalo0 .. CheckIntervalo6
    std::array<QLabel*, 7> ColorInt{};
    lumetra::plot::Chart *GrDips = nullptr, *GraficoVRT = nullptr;
    void CheckFrecDeseqClick();
    void CheckDeseqAVClick();
    void CheckPActivaClick();
    void CheckPstClick();
    void CheckEActivaClick();
    void CheckEReactivaClick();
    void CheckEAparenteClick();
    void CheckAcumClick();
    void MinAgregarEExit();
    // The Energy page's aggregation edits from the recording's integration period.
    void PonEdicionesEnergia();
    void SecAgregarEExit();
    void SpeedButton1Click();
    void CheckMains1Click();
    void IntervaloDipsClick();
    lumetra::charts::ControlesFrecuencia ControlesPaginaFrecuencia();
    lumetra::charts::ControlesEnergia ControlesPaginaEnergia();
    lumetra::charts::ControlesPotencia ControlesPaginaPotencia();
    lumetra::charts::ControlesFlicker ControlesPaginaFlicker();
    lumetra::charts::ControlesMains ControlesPaginaMains();

    // The visible span and its scroll bars.
    void BarraDesplGraficoScroll(int ScrollPos);
    void PosicionaBarraDespl();
    void PosicionaBarraRejilla();

    // Layout and page switching.
    void AjustaTamanoHojaP();
    void AjustaZoomDips();
    void RedibujaPaginaActiva();
    void QuitaCursores();
    void VentanaActivada();
    void ActivaControlesGrafico();
    void MuestraCanalesPanel(const FlagsCanal& enabled, const GraficosPanel& panel);
    void MuestraCanalesEstadistica(const FlagsCanal& enabled);
    void MuestraCanalesDips();
    bool CanalConDatos(int channel) const;
    void RadioButtonPeriodoNormalClick();
    // The chart panels' link to this window and the main window (mouse, keys, cursors).
    std::unique_ptr<lumetra::charts::EnlacePanel> EnlacePaneles;
    // A zoom rectangle dragged from x0 to x1 becomes the visible span (at least a minute).
    void AplicaZoomArrastre(double x0, double x1);
    // A click on an axis of the Rapid Voltage Changes chart opens the Vertical Scale dialog.
    void GraficoFrecuenciasClickAxis(lumetra::plot::Chart* grafico, lumetra::plot::AxisSide eje,
                                     Qt::MouseButton boton, int x, int y);
    // Draws the page now unless it was drawn from what it would be drawn from now: the span, the
    // series boxes, its own boxes and channels, its current event; a change of anything else that pages
    // read (the records, the colours, the chart settings) leaves every page to be drawn again. The
    // shown page is drawn chart by chart, and a long drawing lets the events in between two charts
    // (with its progress); a page asked for meanwhile is drawn once it ends.
    void AseguraPaginaDibujada(int pagina);
    // Draws the page now whatever it was drawn from.
    void RedibujaPagina(int pagina);
    // The active page shows a change of what it is drawn from (the span, a series box, a channel).
    void AseguraPaginaActiva() { AseguraPaginaDibujada(PaginaActiva()); }
    // How many times the page has been drawn since the window was made.
    int VecesDibujada(int pagina) const { return vecesDibujada_[static_cast<std::size_t>(pagina)]; }
    // Called after each chart of a page's drawing (tests slow a drawing down with it).
    std::function<void()> TrasGraficoDePagina;
    // How long the drawing of the shown page runs before it lets the events in between two charts,
    // and then shows its progress (ms; kEsperaDibujoPorPasos unless a test sets it). Short: a
    // drawing of a long recording's page takes most of the 100 ms in which the window should answer.
    static constexpr int kEsperaDibujoPorPasos = 40;
    static void FijaEsperaDibujoPorPasos(int ms);
    // What the chart routines read of this window and of the main window.
    lumetra::charts::VentanaGraficos ContextoGraficos() const;
    lumetra::charts::ControlesTension ControlesPaginaTension();
    // The list is in time order (checked once at presentation): spans are found by bisection.
    bool ListaOrdenada = false;
    // The index of kinds of the list, built by the first redraw that needs it and kept for the
    // later ones; made anew when the list is presented or emptied.
    lumetra::charts::ListaTemporal::Cache CacheRegistros;
    int DipsZoom = 110;

    // The Spreadsheet page (VAMO_vh_rejilla.cpp): the grid `Rejilla` (its first two columns fixed),
    // the boxes that hide column groups, and the scroll bar `BarraRejilla` of record indices.
    lumetra::BarraHoja* ToolBar7 = nullptr;
    QCheckBox *CheckDuration = nullptr, *CheckPhase1 = nullptr, *CheckPhase2 = nullptr, *CheckPhase3 = nullptr,
              *CheckNeutral = nullptr, *CheckTotal = nullptr;
    QTableWidget* Rejilla = nullptr;
    void PreparaRejilla();
    // Fills the visible rows from the scroll position; `column` becomes the current column (0: the last).
    void RellenaRejilla(int column);
    void BarraRejillaScroll(int ScrollPos);
    // The click of a column-group box (or of CheckDuration): its columns are shown or hidden.
    void CheckGrupoRejillaClick(QCheckBox* caja);
    void RejillaMouseWheelDown();
    void RejillaMouseWheelUp();
    void RejillaKeyDown(int key);
    // The number of data rows the grid shows whole (at most 59).
    int FilasVisiblesRejilla() const;
    // The scroll bar's last position for the rows the grid now shows whole.
    int UltimaPosicionRejilla() const;
    // What the rows read of this window and of the main window's string table.
    lumetra::charts::ContextoFilas ContextoRejilla() const;
    // What the report's harmonics charts read of a harmonics page (defined in InformeVentana.cpp).
    lumetra::charts::EntornoArmonicos EntornoArmonicosInforme(bool potencia);
    // Sets the main window's channel boxes by the rule of a page, as entering the page does.
    void AplicaCanalesPagina(int pagina);

    // The Statistics page (VAMO_vh_estadisticas.cpp).
    lumetra::BarraHoja* ToolBar1 = nullptr;
    QRadioButton *SelMaximo = nullptr, *SelMedia = nullptr, *SelMinimo = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* StaticText1 = nullptr;
    std::array<QRadioButton*, kNumCanales> SelCanal{};  // SelCanal1 .. SelCanal8
    lumetra::plot::Chart* Histograma = nullptr;
    QLabel *MediaMuestral = nullptr, *DesviacionTipica = nullptr, *Percentil5 = nullptr, *Percentil95 = nullptr,
           *de85a110 = nullptr, *de90a110 = nullptr, *Minimo = nullptr, *Maximo = nullptr, *LabelFrom = nullptr,
           *LabelTo = nullptr, *LabelFechaInicial = nullptr, *LabelFechaFinal = nullptr;
    // The histogram of `channel` from `from` to `to` into `chart`, and this window's labels.
    void CalculaEstadisticas(lumetra::plot::Chart* chart, int channel, TDateTime from, TDateTime to);
    lumetra::charts::ControlesEstadisticas ControlesPaginaEstadisticas() const;
    void SelMaximoClick();
    // `numero`: the button's number, 1-8.
    void SelCanal1Click(int numero);

    // Presentation.
    void MuestraDocumento();
    void RedibujaGraficos();
    void RangoCompleto();
    void RellenaSumario();
    void MuestraCanalesTransitorio();
    // The days listed in the day selectors, as the time of their first record.
    const std::vector<TDateTime>& DiasSelectores() const { return dias_; }

    // Writes the recording as a KVD file under `fichero` (a name ending in "kvd" or "zlb", any
    // case; other names save nothing). On success the window takes the name as its caption and
    // is no longer modified; a failed write is shown to the user and changes nothing.
    bool GrabaComo(const QString& fichero);

    // The caption (a file's path, or "Recorded data" and a number), shown in the title as it is:
    // a "[*]" in a file's name stays.
    void PonTitulo(const QString& texto);
    QString Titulo() const;

    // Walks the records once for the counters the pages need (the long part of presenting a
    // recording), telling `avance`; false when it stopped the walk. MuestraDocumento then takes
    // this walk instead of making its own.
    bool Recorre(const lumetra::Avance& avance);

    // The text export (VAMO_vh_exportar.cpp): the records of the visible span with the boxes
    // checked in the main window's export dialog, written to `fichero`; a failure is shown to the
    // user and leaves an earlier file intact.
    bool ExportaTexto(const QString& fichero);
    // What the export writer reads besides the records: boxes, set-up, channel flags, captions.
    lumetra::exportar::Exportacion DatosExportacion() const;

    // Close: the save question, then the release of the recording.
    void FormCloseQuery(bool& CanClose);
    void FormClose();

    // The Summary's text fields.
    void LugarMedidaExit();
    void ClienteExit();
    void MemoNotasExit();

    // DataWindowLink
    QMdiSubWindow* Ventana() override { return this; }
    QAction* ItemMenuVentana() override { return itemMenu_; }
    bool SinRegistros() const override { return Registros.empty(); }
    void LlenaSelectoresDia() override;
    void SincronizaSelectoresDia() override;
    void MuestraOpcionesSeries() override;
    void ActualizaBotonesZoom() override;
    void CambioPaginaPestanyas() override;
    void MarcaVerCursores(bool on) override;

    // Shows or hides the Power page's Total chart and lays the page out again.
    void MuestraTotalPotencia(bool visible);
    // Lays out the chart page `hoja`: its tool bar over the page's width, its charts below it.
    void AjustaPanelDeHoja(QWidget* hoja);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    lumetra::ControlPaginas* paginas_ = nullptr;  // HojaPestanyas, with its hidden pages
    void CreaPaginas();
    void CreaPaginaTension();
    void EnlazaBarrasHojas();
    // The pages of VAMO_vh_medidas.cpp: their tool bars, boxes and charts, and their drawing.
    void CreaPaginasMedidas();
    // The presentation's part on these pages: the Power factor boxes and the Energy edits.
    void PresentaPaginasMedidas();
    void DibujaFrecuencias();
    void DibujaEnergias();
    void DibujaPotencias();
    void DibujaFlickers();
    void DibujaMainsSignalings();
    void DibujaPaginaVRT();
    void DibujaPaginaDips();
    // Harmonics, Power Harmonics, Screens, Transients, Waveform and Event Profiles pages.
    void CreaPaginasArmonicos();
    void CreaPaginasEventos();
    lumetra::charts::EntornoArmonicos EntornoPaginaArmonicos(bool potencia);
    void DibujaPanelArmonicos(bool potencia);
    void AplicaVistaArmonicos(bool potencia, lumetra::charts::VistaArmonicos vista);
    void ClickArmonicos(bool potencia);
    void DibujaPerfiles();
    void DibujaTransitorioActual();
    void DibujaFormaOnda();
    void MuestraPantallaActual();
    void PulsaFormaOnda(lumetra::plot::Chart* grafico, Qt::MouseButton boton, int x, int y);
    void MueveFormaOnda(lumetra::plot::Chart* grafico, Qt::MouseButtons botones, int x, int y);
    void SueltaFormaOnda(lumetra::plot::Chart* grafico, Qt::MouseButton boton, int x, int y);
    std::unique_ptr<lumetra::charts::ZoomFormaOnda> zoomTrans_, zoomForma_;
    void CreaPaneles();
    void CreaGraficos();
    void AplicaFormatos();
    // False when the drawing was left before its end (the page is then to be drawn again).
    bool DibujaPagina(int pagina);
    // The drawing of the shown page under way, chart by chart; none when drawn at once.
    class DibujoPorPasos;
    DibujoPorPasos* dibujo_ = nullptr;
    // The pages asked for while a drawing let the events in: drawn once it ends.
    std::array<bool, lumetra::kNumHojas> pendientes_{};
    // Between two charts of a drawing: false when the rest is to be left.
    bool PasoDibujo();
    int GraficosDePagina(int pagina);
    void DibujaTensiones();
    void AplicaEstadoPagina(int pagina);
    void AplicaCajasSeries(int pagina);
    void DibujaAlEntrar(int pagina);
    void MuestraHojas();
    int EditDe(QObject* control) const;
    void CreaPaginaRejilla();
    void CreaPaginaEstadisticas();
    // The spreadsheet's scroll range for the rows now visible, when they changed (`recordadas`).
    void AjustaRangoRejilla(int& recordadas);
    // The grid's part of the presentation: headers, boxes, the scroll range over every record, the rows.
    void PresentaRejilla();
    void NombraBotonesCanal();

    int filasRejillaLayout_ = 0;  // the rows the layout and the page switch last saw, per window
    int filasRejillaPagina_ = 0;
    int canalPulsado_ = 1;
    TVP* vp_;
    lumetra::charts::TextosGraficos textos_;
    QWidget* contenido_ = nullptr;
    QTimer* redibujo_ = nullptr;
    // What a page was drawn from (see AseguraPaginaDibujada); none for a page to be drawn again.
    struct EntradasPagina {
        TDateTime inicio = 0, fin = 0;
        std::vector<bool> marcas;  // the series boxes, the page's own buttons, its channels
        int actual = -1;           // its current picture, transient, profile, statistics channel or grid row
        int filas = 0;             // the grid's rows shown
        bool operator==(const EntradasPagina&) const = default;
    };
    EntradasPagina EntradasDe(int pagina) const;
    std::array<std::optional<EntradasPagina>, lumetra::kNumHojas> dibujada_;
    void MarcaPaginasObsoletas();
    int vecesObsoletas_ = 0;  // how many times every page was marked stale
    // A click on a page's own button has drawn what the button changes.
    void AnotaBotonesPagina(int pagina);
    void EnlazaBotonesPaginas();
    std::array<int, lumetra::kNumHojas> vecesDibujada_{};
    bool presentada_ = false;
    std::optional<lumetra::ResultadoRecorrido> recorrido_;  // made by Recorre, taken by MuestraDocumento
    QAction* itemMenu_ = nullptr;
    std::vector<TDateTime> dias_;
    bool cerrada_ = false;
};

// The last and the first record time of a day (a whole date number) that is not a screen picture;
// 0.0 when there is none.
TDateTime UltimoRegistroDia(TVen1* window, TDateTime day);
TDateTime PrimerRegistroDia(TVen1* window, TDateTime day);
// Takes the channels of the transient at `index` of the window's list to the main window's boxes.
void CanalesTransitorio(TVen1* window, int index);
// The string-table captions of the Frequency/Unbalance, Flicker and Mains Signaling series.
void AnyadeTextosMedidas(const TVP& vp, lumetra::charts::TextosGraficos& t);
// Takes the channels of the waveform records to the main window's boxes: those of the record at
// `index`, or of the first waveform record when that one is not one.
void CanalesForma(TVen1* window, int index);
void MuestraCanalesForma(TVen1* window);
// Shows a saved screen on the Screens page (an empty picture when its bytes are no BMP image).
void MuestraPantalla(TVen1* window, const MapaDeBits& picture);
// The link the window hands its chart panels.
std::unique_ptr<lumetra::charts::EnlacePanel> CreaEnlacePaneles(TVen1& ventana);
// The active page shows a harmonics histogram (Harmonics or Power Harmonics).
bool VistaHistograma(const TVen1& ventana);
// The panel of the active page when that page shows cursors; none on other pages.
GraficosPanel* PanelConCursores(TVen1& ventana);
