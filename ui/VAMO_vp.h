#pragma once
// The main window: the MDI frame with the menus and tool bars, the port selector, the state the
// whole program shares (window counter, port names, trace colours, instrument identity, the bytes
// of the last download) and the string table of hidden labels and memos.

#include <QMainWindow>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "Configuration.h"
#include "DataWindowLink.h"
#include "Dialogs.h"
#include "FormatSettings.h"
#include "MainWindowLink.h"
#include "TraceColours.h"
#include "VAMO_vp_strings.inc"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QToolBar;
class QToolButton;
class TVen1;
namespace lumetra {
class DockBarras;
class LiberadorRegistros;
}
namespace lumetra::plot {
class Chart;
enum class AxisSide;
}  // namespace lumetra::plot
class TExportDialog;

class TVP : public QMainWindow, public lumetra::MainWindowLink {
    Q_OBJECT
public:
    // `argumentos`: the command-line arguments after the program name.
    explicit TVP(const QStringList& argumentos = {}, QWidget* parent = nullptr);
    ~TVP() override;

    // Frees the records of closed data windows in steps; null while the main window goes.
    lumetra::LiberadorRegistros* Liberador() const { return liberador_.get(); }

    // Shared state.
    int ContadorVentanas = 0;
    bool ControlesListos = false;
    std::unique_ptr<QStringList> PuertosSerie;
    lumetra::TablaColores Colores;
    int EditActivo = 0;
    bool HayTHD = false;
    int Version = 0;
    QString Modelo;
    QString NumeroSerie;
    QString Firmware;
    std::vector<std::uint8_t> DatosDescarga;
    double DesfaseReloj = 0.0;
    // The number, date and time formats of the user's locale, read once at start.
    lumetra::FormatSettings Formatos;

    // Operations.
    void FormCreate();
    void HabilitaComandos(bool on);
    void RefrescaVentanaActiva();
    // The event buttons and Tools items by the active window's page and current event.
    void ActualizaBotonesEventos();
    // View > Pages lists the pages the active window shows.
    void ActualizaMenuPaginas();
    // View cursors: switches the cursor tools of the active window's charts on or off.
    void VerCursores2Click();
    // Sets the first-click flag of the active page again.
    void MarcaPaginaActiva();

    // Event navigation and the day selectors (the Events tool bar and the Tools items).
    void BotonPrimerEventoClick();
    void BotonEventoPrevioClick();
    void BotonSiguienteEventoClick();
    void BotonUltimoEventoClick();
    void SelectorDiaInicChange();
    void SelectorDiaFinChange();
    // Zoom of the visible span; on the Transients and Waveform pages, of the page's chart.
    void BotonZoomMasClick();
    void BotonZoomMenosClick();
    void RestoreZoom1Click();
    void RestoreZoomTransient();
    void ZoomIn2Click();
    void ZoomOut2Click();
    void RestoreZoom2Click();
    // View and chart commands. Page items and channel items by their page index and channel 1-8.
    void PaginasClick(int hoja);
    QAction* ItemPagina(int hoja) const;
    void CheckCanalClick(int n);
    void ViewChannelClick(int n);
    void MaximumClick();
    void AverageClick();
    void MinimumClick();
    void EventosClick();
    void VerLeyenda1Click();
    void VerLeyenda2Click();
    void VerLeyendaTransit3Click();
    void VerCursores1Click();
    void PopupMenuChartPopup();
    void PopupMenuTransientsPopup();
    void EditPreferencesClick();
    void Preferences2Click();
    void SaveChartAsEMF2Click();
    void LeftVerticalScaleClick();
    void RightVerticalScaleClick();
    // Edit and the summary popup.
    void Edit1Click();
    void EditCutClick();
    void EditCopyClick();
    void EditPasteClick();
    void CutSummaryClick();
    void CopySummaryClick();
    void PasteSummaryClick();

    void AnadeVentanaAMenu(const QString& caption, lumetra::DataWindowLink* ventana);
    void MuestraVentanaDeMenu(QAction* sender);
    void QuitaVentanaDeMenu(QAction* item);
    void BorraIdentificacion();
    void CargaPuertosSerie();
    void RecargaPuertosSerie() override;
    void SelectorPserieChange();
    void AbreFicheroInicial();
    // The data file named on the command line (all arguments joined with blanks), empty for none.
    QString FicheroInicial() const;
    lumetra::DataWindowLink* VentanaActiva() const;

    // Document commands.
    void FileOpenClick();
    void BotonLoad2Click();
    void FileSaveAsClick();
    void BotonGrabarClick();
    void FilePrintSetupClick();
    void imprime_informe();
    void FilePrintClick();
    void FilePrintPreviewClick();
    void BotonExportarClick();
    void FileExportClick();
    // The text and waveform export (VAMO_vp_exportar.cpp): the one export dialog, the boxes the
    // active recording offers, the rule that keeps quantities and events apart, Export waveform.
    TExportDialog* ExportDialog = nullptr;
    void PreparaDialogoExportar();
    void ExportDialogCheckBoxParameterMouseUp();
    void ExportDialogCheckBoxEventMouseUp();
    void ExportTransient3Click();
    // A finished serial download (in DatosDescarga) as a new data window: 1 when one was made.
    int AbreDescarga(Configuration cfg);
    // A finished handheld-analyser download as a new data window.
    void AbreDescargaG6x(const QString& ficheroDatos, const QString& ficheroPantalla);
    TVen1* VentanaDatosActiva() const;

    void WindowsTileClick();
    void WindowsCascadeClick();
    void WindowsArrangeIconsClick();
    void FileCloseClick();
    void FileCloseAllClick();
    void FileExitClick();
    void About1Click();

    void ToolbarCommunicationClick();
    void ToolbarMainClick();
    void ToolbarEventsClick();
    void ToolbarChannelsClick();
    void ToolbarGraphicControlClick();
    void CommsClose();
    void MainClose();
    void EventsClose();
    void BarraCanalesClose();
    void BarraGraphicControlClose();

    // MainWindowLink
    QWidget* Ventana() override { return this; }
    QComboBox* SelectorPuertos() override { return SelectorPserie; }
    const QStringList* NombresPuertos() const override { return PuertosSerie.get(); }
    void ActualizaBotonSettingsM620() override;
    QString DirectorioGrabar() const override { return SaveDialog1.carpeta; }
    lumetra::FormatSettings FormatosUsuario() const override { return Formatos; }
    void SetDirectorioGrabar(const QString& carpeta) override { SaveDialog1.carpeta = carpeta; }
    void SetModelo(const QString& texto) override { Modelo = texto; }
    void SetFirmware(const QString& texto) override { Firmware = texto; }
    void SetNumeroSerie(const QString& texto) override { NumeroSerie = texto; }
    void EntregaDescarga(const std::vector<std::uint8_t>& imagen, double desfaseReloj,
                         const Configuration& config) override;
    void EntregaDescargaG6x(const QString& almacen, const QString& pantalla) override;

    // The Download command and the RQM620 Settings button.
    void FileDownClick();
    void ButtonSettingsM620Click();

    QMdiArea* AreaMDI = nullptr;

    // Menus and their items.
    QMenu* File1 = nullptr;
    QAction *FileDown = nullptr, *FileOpen = nullptr, *FileSaveAs = nullptr, *FileExport = nullptr,
            *FileClose = nullptr, *FileCloseAll = nullptr, *FilePrintSetup = nullptr,
            *FilePrintReport = nullptr, *FilePrint = nullptr, *FilePrintPreview = nullptr, *FileExit = nullptr;
    QMenu* Edit1 = nullptr;
    QAction *EditCut = nullptr, *EditCopy = nullptr, *EditPaste = nullptr,
            *EditPreferences = nullptr;
    QMenu* View1 = nullptr;
    QMenu* ViewPages = nullptr;
    QActionGroup* GrupoPaginas = nullptr;
    QAction *SummaryPages = nullptr, *SpreadsheetPages = nullptr, *VoltsAmpsPages = nullptr,
            *StatisticsPages = nullptr, *DipsSwellsPages = nullptr, *TransientsPages = nullptr,
            *HarmonicsPages = nullptr, *FreqUnbalPages = nullptr, *PowerPages = nullptr,
            *FlickerPages = nullptr, *ScreensPages = nullptr, *EventProfilesPages = nullptr,
            *EnergyPages = nullptr, *VRTPages = nullptr, *MainsSignalingPages = nullptr,
            *PowerHarmonicsPages = nullptr, *WaveformPages = nullptr;
    QMenu* ViewChannels = nullptr;
    QAction* ViewChannel[8] = {};
    QMenu* ViewToolbars = nullptr;
    QAction *ToolbarCommunication = nullptr, *ToolbarMain = nullptr, *ToolbarEvents = nullptr,
            *ToolbarChannels = nullptr, *ToolbarGraphicControl = nullptr;
    QAction *VerCursores1 = nullptr, *VerLeyenda1 = nullptr;
    QMenu* Tools1 = nullptr;
    QAction *ToolsFirstEvent = nullptr, *ToolsPreviousEvent = nullptr, *ToolsNextEvent = nullptr,
            *ToolsLastEvent = nullptr, *ToolsZoomIn = nullptr, *ToolsZoomOut = nullptr,
            *ToolsRestoreZoom = nullptr;
    QMenu* Windows1 = nullptr;
    QAction *WindowsTile = nullptr, *WindowsCascade = nullptr, *WindowsArrangeIcons = nullptr;
    QMenu* N3 = nullptr;
    QAction* About1 = nullptr;

    // Tool bars and their controls, on one dock along the top.
    lumetra::DockBarras* Dock971 = nullptr;
    QToolBar* Comms = nullptr;
    QComboBox* SelectorPserie = nullptr;
    QToolButton *BotonDownload2 = nullptr, *ButtonSettingsM620 = nullptr;
    QToolBar* Main = nullptr;
    QToolButton *BotonLoad = nullptr, *BotonGrabar = nullptr, *BotonImprimir = nullptr,
                *BotonExportar = nullptr;
    QToolBar* BarraCanales = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CheckCanal[8] = {};
    QToolBar* Events = nullptr;
    QToolButton *BotonPrimerEvento = nullptr, *BotonEventoPrevio = nullptr,
                *BotonSiguienteEvento = nullptr, *BotonUltimoEvento = nullptr;
    QComboBox *SelectorDiaInic = nullptr, *SelectorDiaFin = nullptr;
    QToolButton *BotonZoomMas = nullptr, *BotonZoomMenos = nullptr;
    QToolBar* BarraGraphicControl = nullptr;
    QCheckBox *Maximum = nullptr, *Average = nullptr, *Minimum = nullptr, *Eventos = nullptr;

    // Popup menus.
    QMenu* PopupMenuChart = nullptr;
    QAction *ZoomIn2 = nullptr, *ZoomOut2 = nullptr, *RestoreZoom2 = nullptr,
            *LeftAxisVerticalScale = nullptr, *RightAxisVerticalScale = nullptr,
            *Preferences2 = nullptr, *SaveChartAsEMF2 = nullptr, *VerCursores2 = nullptr,
            *VerLeyenda2 = nullptr;
    QMenu* PopupMenuTransients = nullptr;
    QAction *RestoreZoom3 = nullptr, *SaveChartAsEMF3 = nullptr, *ExportTransient3 = nullptr,
            *VerLeyendaTransit3 = nullptr;
    QMenu* PopupMenuSummary = nullptr;
    QAction *UndoSummary = nullptr, *CutSummary = nullptr, *CopySummary = nullptr,
            *PasteSummary = nullptr, *SelectallSummary = nullptr;

    // File choosers of the form.
    lumetra::FileRequest OpenDialog1;
    lumetra::FileRequest SaveDialog1;
    lumetra::FileRequest SavePictureDialog1;

    // The string table.
#define X(name, caption) QLabel* name = nullptr;
    LUMETRA_VP_STRING_TABLE
#undef X
    QPlainTextEdit *Fases_Euro = nullptr, *Fases_US = nullptr, *Fases_Euro_Delta = nullptr,
                   *Fases_US_Delta = nullptr, *CabecerasSumario = nullptr,
                   *CabecerasRejilla = nullptr;
    // Line `linea` of a hidden memo.
    static QString Linea(const QPlainTextEdit* memo, int linea);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    std::unique_ptr<lumetra::LiberadorRegistros> liberador_;
    int ventanasEnLectura_ = 0;
    // The data window whose active page the Print command would print now; null for none.
    TVen1* VentanaImprimible();
    // Title, orientation and formats of a print of that window's active page.
    void PreparaImpresora(QPrinter& impresora, const TVen1& ventana);
    // Helpers of the navigation, zoom, view and edit commands.
    void ConectaComandosEventos();
    void ConectaComandosVista();
    void ConectaComandosEdicion();
    TVen1* VentanaConRegistros() const;
    void MuestraTransitorio(TVen1& v, int t);
    void RedibujaPerfiles(TVen1& v);
    void CierraPasoEvento(TVen1& v);
    void PasoEvento(bool adelante);
    void CierraCambioDia(TVen1& v);
    void HabilitaZoom(bool mas, bool menos);
    void CierraZoom(TVen1& v);
    lumetra::plot::Chart* GraficoZoomPropio(TVen1& v);
    void DeshaceZoomPropio(TVen1& v);
    void AplicaTotalPotencia(TVen1& v, int n);
    void CajaSeriesClick(QCheckBox* caja);
    void EscalaVerticalClick(lumetra::plot::AxisSide eje);
    QWidget* CampoActivo() const;
    void HabilitaEdicion(bool cortarCopiar, bool pegar);

    void CreaMenus();
    void CreaMenuVer();
    void CreaBarras();
    void CreaBarraComms();
    void CreaBarraMain();
    void CreaBarraCanales();
    void CreaBarraEvents();
    void CreaBarraGraphicControl();
    void CreaMenusEmergentes();
    void CreaTablaCadenas();
    void CreaDialogos();
    void CreaDialogoExportar();
    void ConectaComandosDocumento();
    // A data window with the file read into it; none (after telling the user) when the file
    // yields neither records nor pictures. With `avisoSobreVentana` the message about the file
    // waits until the main window is up, so that it shows over it (the command-line file).
    std::unique_ptr<TVen1> LeeVentana(const QString& fichero, bool almacenG6x, bool avisoSobreVentana = false);
    TVen1* MuestraVentanaNueva(std::unique_ptr<TVen1> ventana);
    void VentanaDatosDestruida();
    void HabilitaZoomMas(const TVen1& ventana);
    void CascadaSiVarias();
    QAction* Item(QMenu* menu, const char* name, const QString& caption);
    void CreaCliente();
    QToolBar* NuevaBarra(const QString& caption, const char* name, QAction* item);
    QToolButton* Boton(QToolBar* bar, const char* name, const QString& hint);
    void AlternaBarra(QAction* item, QToolBar* barra);
    void CierraBarra(QAction* item, QToolBar* barra);

    QStringList Argumentos;
    // Messages waiting for the main window to be shown.
    std::vector<lumetra::MessageRequest> AvisosPendientes;
};

// The one main window of the program.
extern TVP* VP;
