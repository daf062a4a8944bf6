#pragma once
// The data window: one recording with everything the program shows of it. It owns the record
// list, the picture list and the set-up record, the view state that the presentation derives
// from them, and the page control with its eighteen sheets.

#include <QMdiSubWindow>

#include <array>
#include <memory>

#include "Agregacion.h"
#include "Configuration.h"
#include "ContextoGraficos.h"
#include "DibujaTension.h"
#include "GraficosPanel.h"
#include "DataWindowLink.h"
#include "RecordingView.h"
#include "Records.h"
#include "SummaryPage.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTimer;
class QToolBar;
class TVP;

class TVen1 : public QMdiSubWindow, public lumetra::DataWindowLink, public lumetra::VistaRegistro {
    Q_OBJECT
public:
    // `Owner`: the main window, in whose MDI area the window lives.
    explicit TVen1(TVP* Owner);
    ~TVen1() override;

    // View state beyond what the presentation's walk derives (VistaRegistro).
    bool DipsDibujados = false;
    bool ZoomMasPosible = false;
    bool ZoomMenosPosible = false;
    bool VerMinimo = true, VerMaximo = true, VerMedia = true, VerEventos = true;
    int BitmapActual = -1;
    int PerfilActual = -1;
    int CanalEstadistica = 0;
    bool ArrastreMovido = false, ArrastreIniciado = false, ZoomTransitorio = false;
    Configuration Configuracion;
    ListaRegistros Registros;
    ListaPantallas Bitmaps;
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
    QToolBar* ToolBar8 = nullptr;
    QRadioButton *RadioButtonPeriodoNormal = nullptr, *RadioButtonMedioCiclo = nullptr, *RadioButtonPico = nullptr,
                 *RadioButtonDC = nullptr, *RadioButtonFund = nullptr;
    QCheckBox* CheckFactorCresta = nullptr;
    // Controls of pages that later pages build; null until then.
    QAbstractButton *ArmHistograma = nullptr, *ArmTiempo = nullptr, *ArmPhaseAngle = nullptr,
                    *ArmHistogramaW = nullptr, *ArmTiempoW = nullptr, *ArmPhaseAngleW = nullptr,
                    *CheckKFactorW = nullptr, *ArmdistorsionW = nullptr, *Arm1W = nullptr, *CheckEAparente = nullptr;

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
    // Draws the page now when a change of the span or of its options left it stale.
    void AseguraPaginaDibujada(int pagina);
    // What the chart routines read of this window and of the main window.
    lumetra::charts::VentanaGraficos ContextoGraficos() const;
    lumetra::charts::ControlesTension ControlesPaginaTension();
    // The list is in time order (checked once at presentation): spans are found by bisection.
    bool ListaOrdenada = false;
    int DipsZoom = 110;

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

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreaPaginas();
    void CreaPaginaTension();
    void CreaPaneles();
    void CreaGraficos();
    void AplicaFormatos();
    void DibujaPagina(int pagina);
    void DibujaTensiones();
    void ProgramaRedibujo();
    void AplicaEstadoPagina(int pagina);
    void AplicaCajasSeries(int pagina);
    void DibujaAlEntrar(int pagina);
    void AjustaPanelDeHoja(QWidget* hoja);
    void MuestraHojas();
    int EditDe(QObject* control) const;

    TVP* vp_;
    lumetra::charts::TextosGraficos textos_;
    QWidget* contenido_ = nullptr;
    QTimer* redibujo_ = nullptr;
    std::array<bool, lumetra::kNumHojas> obsoleta_{};
    bool presentada_ = false;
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
