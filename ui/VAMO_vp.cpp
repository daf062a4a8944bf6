/*
 * Builds and runs the main window: the menus, the tool bars in a dock above the MDI area, hidden
 * labels and memos that hold the program's captions, and the file choosers. Each opened file or
 * downloaded recording becomes a TVen1 data window. LeeVentana or a converter fills its records,
 * MuestraVentanaNueva hands it to the MDI area, and HabilitaComandos and RefrescaVentanaActiva
 * bring the commands in line with it. The menus must exist before the tool bars, since each bar is
 * registered with its View > Toolbars item. When the last data window is destroyed and no read is
 * running, memory kept for reuse is returned to the system.
 */
#include "VAMO_vp.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "AvanceTrabajo.h"
#include "BusyCursor.h"
#include "ConvierteM620.h"
#include "ConvierteM640.h"
#include "ConvierteQ58.h"
#include "DockBarras.h"
#include "G6xLogStore.h"
#include "G6xScreen.h"
#include "GuardaPegado.h"
#include "IconosOrdenes.h"
#include "KvdFile.h"
#include "LiberadorRegistros.h"
#include "LocaleFormats.h"
#include "MotivosLectura.h"
#include "ProcessMemory.h"
#include "PuertosExtra.h"
#include "RecordQueries.h"
#include "SerialPorts.h"
#include "Settings.h"
#include "TextoFichero.h"
#include "TextosConversion.h"
#include "TrabajosEnCurso.h"
#include "Translation.h"
#include "VAMO_dlgdown.h"
#include "VAMO_dlgreport.h"
#include "VAMO_dlgsettingsM620.h"
#include "VAMO_vh.h"

using namespace lumetra;

// The single main window, set by its constructor and cleared by its destructor only while it still
// points at that window.
TVP* VP = nullptr;

namespace {

// Shown in the window title and in the About message.
const QString kVersion = QStringLiteral("2.9.2");
// The port selector entry for which the settings button is enabled.
const QString kRQM620 = QStringLiteral("ZAVIK RQM620");

// One hidden memo of the string table: the TVP member that receives it, its object name and its
// starting lines.
struct Memo {
    QPlainTextEdit* TVP::*campo;
    const char* name;
    QStringList lineas;
};

}  // namespace

// Builds the whole window; the steps run in this order because each uses what the earlier ones
// made.
TVP::TVP(const QStringList& argumentos, QWidget* parent)
    : QMainWindow(parent), Argumentos(argumentos) {
    // Set before any of the building below runs.
    VP = this;
    // The releaser gets VentanaDatosDestruida as its callback; that method also checks whether the
    // releaser is busy before memory goes back.
    liberador_ = std::make_unique<LiberadorRegistros>([this] { VentanaDatosDestruida(); });
    setObjectName("VP");
    setWindowTitle("Lumetra " + kVersion);
    setFont(QFont("Arial", 8));
    // Creates Dock971 and AreaMDI, which the tool bars and the connection below need.
    CreaCliente();
    new GuardaPegado(this);
    // Formats that data windows read, for example into the grid's row context.
    Formatos = LeeFormatosDelPrograma();
    // The main window follows the window that becomes active.
    connect(AreaMDI, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (auto* ventana = qobject_cast<TVen1*>(sub)) ventana->VentanaActivada();
    });
    menuBar()->setObjectName("menuVP");
    // Menus come first: CreaMenuVer makes the View > Toolbars items that CreaBarras passes to
    // NuevaBarra.
    CreaMenus();
    CreaBarras();
    CreaMenusEmergentes();
    // The hidden caption labels and memos that the data windows read later.
    CreaTablaCadenas();
    CreaDialogos();
    ConectaComandosDocumento();
    ConectaComandosEventos();
    ConectaComandosVista();
    ConectaComandosEdicion();
    // Translation runs after every widget and hidden caption exists, so all of them are covered.
    FormCreate();

    Modelo.clear();
    NumeroSerie.clear();
    Firmware.clear();
    DatosDescarga.clear();
    DesfaseReloj = 0.0;
    ContadorVentanas = 0;
    ControlesListos = true;
    CargaPuertosSerie();
    EditActivo = 0;
    // Starts with the placeholder identity that downloads and opens also reset.
    BorraIdentificacion();
}

TVP::~TVP() {
    liberador_.reset();  // what is left is freed at once
    if (VP == this) VP = nullptr;
}

// Translates the window's texts; the constructor calls it once the rest is built.
void TVP::FormCreate() { TranslateComponent(this); }

// ---- building the form ---------------------------------------------------------------------

QAction* TVP::Item(QMenu* menu, const char* name, const QString& caption) {
    // Adds a menu item and gives it its member's name as object name, so it can be found by that
    // name.
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    return item;
}

void TVP::CreaMenus() {
    // Each top-level menu and its menu action carry the same object name.
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };

    File1 = menu("File1", "&File");
    FileDown = Item(File1, "FileDown", "&Download");
    File1->addSeparator();
    FileOpen = Item(File1, "FileOpen", "&Open");
    File1->addSeparator();
    FileSaveAs = Item(File1, "FileSaveAs", "Save &As");
    FileExport = Item(File1, "FileExport", "&Export data");
    FileClose = Item(File1, "FileClose", "&Close");
    FileCloseAll = Item(File1, "FileCloseAll", "C&lose All");
    File1->addSeparator();
    FilePrintSetup = Item(File1, "FilePrintSetup", "Prin&t Setup");
    FilePrintReport = Item(File1, "FilePrintReport", "Print &Report");
    FilePrint = Item(File1, "FilePrint", "&Print");
    FilePrintPreview = Item(File1, "FilePrintPreview", "Print Pre&view");
    File1->addSeparator();
    FileExit = Item(File1, "FileExit", "E&xit");
    // Commands that need a data window start disabled until HabilitaComandos(true) turns them on.
    for (QAction* a : {FileSaveAs, FileExport, FileClose, FileCloseAll, FilePrintReport, FilePrint, FilePrintPreview}) {
        a->setEnabled(false);
    }
    connect(FileClose, &QAction::triggered, this, &TVP::FileCloseClick);
    connect(FileCloseAll, &QAction::triggered, this, &TVP::FileCloseAllClick);
    connect(FileExit, &QAction::triggered, this, &TVP::FileExitClick);

    Edit1 = menu("Edit1", "&Edit");
    EditCut = Item(Edit1, "EditCut", "Cut");
    EditCopy = Item(Edit1, "EditCopy", "Copy");
    EditPaste = Item(Edit1, "EditPaste", "Paste");
    Edit1->addSeparator();
    EditPreferences = Item(Edit1, "EditPreferences", "Preferences");
    // HabilitaComandos enables Copy and Preferences but never Cut or Paste.
    for (QAction* a : {EditCut, EditCopy, EditPaste, EditPreferences}) a->setEnabled(false);

    View1 = menu("View1", "&View");
    CreaMenuVer();

    Tools1 = menu("Tools1", "&Tools");
    ToolsFirstEvent = Item(Tools1, "ToolsFirstEvent", "First Event");
    ToolsPreviousEvent = Item(Tools1, "ToolsPreviousEvent", "Previous Event");
    ToolsNextEvent = Item(Tools1, "ToolsNextEvent", "Next event");
    ToolsLastEvent = Item(Tools1, "ToolsLastEvent", "Last Event");
    Tools1->addSeparator();
    ToolsZoomIn = Item(Tools1, "ToolsZoomIn", "Zoom in");
    ToolsZoomOut = Item(Tools1, "ToolsZoomOut", "Zoom out");
    ToolsRestoreZoom = Item(Tools1, "ToolsRestoreZoom", "Restore zoom");
    // Event and zoom commands wait for a data window; HabilitaComandos enables all of them except
    // Restore zoom.
    for (QAction* a : {ToolsFirstEvent, ToolsPreviousEvent, ToolsNextEvent, ToolsLastEvent,
                       ToolsZoomIn, ToolsZoomOut, ToolsRestoreZoom}) {
        a->setEnabled(false);
    }

    Windows1 = menu("Windows1", "&Windows");
    WindowsTile = Item(Windows1, "WindowsTile", "&Tile");
    WindowsCascade = Item(Windows1, "WindowsCascade", "&Cascade");
    WindowsArrangeIcons = Item(Windows1, "WindowsArrangeIcons", "&Arrange Icons");
    // AnadeVentanaAMenu adds the data windows' own items after this separator.
    Windows1->addSeparator();
    connect(WindowsTile, &QAction::triggered, this, &TVP::WindowsTileClick);
    connect(WindowsCascade, &QAction::triggered, this, &TVP::WindowsCascadeClick);
    connect(WindowsArrangeIcons, &QAction::triggered, this, &TVP::WindowsArrangeIconsClick);

    N3 = menu("N3", "?");
    About1 = Item(N3, "About1", "About Lumetra");
    connect(About1, &QAction::triggered, this, &TVP::About1Click);
}

// Fills the View menu with page items, channel items, tool-bar items and the cursor and legend
// toggles.
void TVP::CreaMenuVer() {
    auto submenu = [this](const char* name, const QString& caption) {
        QMenu* m = View1->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };
    ViewPages = submenu("ViewPages", "&Pages");
    // A QActionGroup is exclusive by default, so only one page item can be checked at a time.
    GrupoPaginas = new QActionGroup(this);
    GrupoPaginas->setObjectName("GrupoPaginas");
    const struct {
        QAction* TVP::*campo;
        const char* name;
        const char* caption;
    } paginas[] = {
        {&TVP::SummaryPages, "SummaryPages", "Summary"},
        {&TVP::SpreadsheetPages, "SpreadsheetPages", "Spreadsheet"},
        {&TVP::VoltsAmpsPages, "VoltsAmpsPages", "Voltage and Amps"},
        {&TVP::StatisticsPages, "StatisticsPages", "Statistics"},
        {&TVP::DipsSwellsPages, "DipsSwellsPages", "Dips and Swells"},
        {&TVP::TransientsPages, "TransientsPages", "Transients"},
        {&TVP::HarmonicsPages, "HarmonicsPages", "Harmonics"},
        {&TVP::FreqUnbalPages, "FreqUnbalPages", "Frequency/Unbalance"},
        {&TVP::PowerPages, "PowerPages", "Power"},
        {&TVP::FlickerPages, "FlickerPages", "Flicker"},
        {&TVP::ScreensPages, "ScreensPages", "Screens"},
        {&TVP::EventProfilesPages, "EventProfilesPages", "Event Profiles"},
        {&TVP::EnergyPages, "EnergyPages", "Energy"},
        {&TVP::VRTPages, "VRTPages", "Rapid Voltage Changes"},
        {&TVP::MainsSignalingPages, "MainsSignalingPages", "Mains Signaling"},
        {&TVP::PowerHarmonicsPages, "PowerHarmonicsPages", "Power Harmonics"},
        {&TVP::WaveformPages, "WaveformPages", "Waveform"},
    };
    // Each page item is checkable, joins the group and is stored in its TVP member through the
    // table's pointer-to-member.
    for (const auto& pagina : paginas) {
        QAction* item = Item(ViewPages, pagina.name, pagina.caption);
        item->setCheckable(true);
        GrupoPaginas->addAction(item);
        this->*pagina.campo = item;
    }

    ViewChannels = submenu("ViewChannels", "Channels");
    // Eight channel items named ViewChannel1 to ViewChannel8, captioned 1 to 8 and stored at
    // indices 0 to 7.
    for (int n = 0; n < 8; ++n) {
        const QByteArray name = "ViewChannel" + QByteArray::number(n + 1);
        ViewChannel[n] = Item(ViewChannels, name.constData(), QString::number(n + 1));
        ViewChannel[n]->setCheckable(true);
    }

    ViewToolbars = submenu("ViewToolbars", "&Toolbars");
    const struct {
        QAction* TVP::*campo;
        const char* name;
        const char* caption;
        void (TVP::*handler)();
    } barras[] = {
        {&TVP::ToolbarCommunication, "ToolbarCommunication", "Communication",
         &TVP::ToolbarCommunicationClick},
        {&TVP::ToolbarMain, "ToolbarMain", "Main", &TVP::ToolbarMainClick},
        {&TVP::ToolbarEvents, "ToolbarEvents", "Events", &TVP::ToolbarEventsClick},
        {&TVP::ToolbarChannels, "ToolbarChannels", "Channels", &TVP::ToolbarChannelsClick},
        {&TVP::ToolbarGraphicControl, "ToolbarGraphicControl", "Graphic Control",
         &TVP::ToolbarGraphicControlClick},
    };
    for (const auto& barra : barras) {
        QAction* item = Item(ViewToolbars, barra.name, barra.caption);
        item->setCheckable(true);
        item->setChecked(true);
        // Qt has already inverted the check when `triggered` arrives; the handler inverts it
        // itself, so undo Qt's step first.
        connect(item, &QAction::triggered, this, [this, item, handler = barra.handler] {
            item->setChecked(!item->isChecked());
            (this->*handler)();
        });
        this->*barra.campo = item;
    }

    VerCursores1 = Item(View1, "VerCursores1", "Cursors");
    VerCursores1->setCheckable(true);
    VerLeyenda1 = Item(View1, "VerLeyenda1", "Legend");
    VerLeyenda1->setCheckable(true);
    // The whole View menu stays disabled until HabilitaComandos(true).
    View1->menuAction()->setEnabled(false);
}

QToolButton* TVP::Boton(QToolBar* bar, const char* name, const QString& hint) {
    // Adds an auto-raised tool button to the bar; a tool tip is set only for a non-empty hint.
    auto* boton = new QToolButton(bar);
    boton->setObjectName(name);
    boton->setAutoRaise(true);
    if (!hint.isEmpty()) boton->setToolTip(hint);
    bar->addWidget(boton);
    return boton;
}

// The client area: the tool-bar dock along the top, the MDI area below it.
void TVP::CreaCliente() {
    auto* cliente = new QWidget(this);
    cliente->setObjectName("ClienteVP");
    auto* columna = new QVBoxLayout(cliente);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    Dock971 = new DockBarras(cliente);
    Dock971->setObjectName("Dock971");
    // The dock's context menu is the tool bars' menu, as over the bars of a main window.
    Dock971->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Dock971, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // createPopupMenu, overridden below, builds a fresh menu on every call; WA_DeleteOnClose
        // frees it once it closes.
        QMenu* menu = createPopupMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(Dock971->mapToGlobal(p));
    });
    columna->addWidget(Dock971);
    AreaMDI = new QMdiArea(cliente);
    AreaMDI->setObjectName("AreaMDI");
    // The MDI area takes all the height below the dock.
    columna->addWidget(AreaMDI, 1);
    setCentralWidget(cliente);
}

QToolBar* TVP::NuevaBarra(const QString& caption, const char* name, QAction* item) {
    // The bar is owned by the dock and registered with its View > Toolbars item.
    auto* barra = new QToolBar(caption, Dock971);
    barra->setObjectName(name);
    Dock971->Anyade(barra, item);
    return barra;
}

void TVP::CreaBarras() {
    CreaBarraComms();
    CreaBarraMain();
    CreaBarraCanales();
    CreaBarraEvents();
    CreaBarraGraphicControl();
}

void TVP::CreaBarraComms() {
    Comms = NuevaBarra("Comms", "Comms", ToolbarCommunication);
    // The port selector lists the entries that EnumeraPuertosSerie returns.
    SelectorPserie = new QComboBox(Comms);
    SelectorPserie->setObjectName("SelectorPserie");
    SelectorPserie->setEditable(false);
    SelectorPserie->setMaxVisibleItems(10);
    SelectorPserie->setFont(QFont("Arial", 8));
    SelectorPserie->setMinimumContentsLength(14);
    SelectorPserie->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SelectorPserie->setToolTip("Select serial port");
    Comms->addWidget(SelectorPserie);
    // activated fires only for a choice the user makes, so the setCurrentIndex call in
    // RecargaPuertosSerie writes no setting.
    connect(SelectorPserie, &QComboBox::activated, this, &TVP::SelectorPserieChange);
    BotonDownload2 = Boton(Comms, "BotonDownload2", "Download recorded data.");
    BotonDownload2->setIcon(IconoOrden(OrdenBarra::Descargar, *style()));
    ButtonSettingsM620 = Boton(Comms, "ButtonSettingsM620", "Settings...");
    ButtonSettingsM620->setIcon(IconoOrden(OrdenBarra::AjustesM620, *style()));
}

void TVP::CreaBarraMain() {
    Main = NuevaBarra("Main", "Main", ToolbarMain);
    BotonLoad = Boton(Main, "BotonLoad", "Open file");
    BotonLoad->setIcon(IconoOrden(OrdenBarra::Abrir, *style()));
    BotonGrabar = Boton(Main, "BotonGrabar", "Save file");
    BotonGrabar->setIcon(IconoOrden(OrdenBarra::Grabar, *style()));
    BotonImprimir = Boton(Main, "BotonImprimir", "Print current page");
    BotonImprimir->setIcon(IconoOrden(OrdenBarra::Imprimir, *style()));
    BotonExportar = Boton(Main, "BotonExportar", "Export data to text file");
    BotonExportar->setIcon(IconoOrden(OrdenBarra::Exportar, *style()));
    // Only Open is available before a data window exists.
    for (QToolButton* b : {BotonGrabar, BotonImprimir, BotonExportar}) b->setEnabled(false);
}

void TVP::CreaBarraCanales() {
    BarraCanales = NuevaBarra("Channels", "BarraCanales", ToolbarChannels);
    Label1 = new QLabel("Display channels:", BarraCanales);
    Label1->setObjectName("Label1");
    BarraCanales->addWidget(Label1);
    // Eight channel boxes named CheckCanal1 to CheckCanal8.
    for (int n = 0; n < 8; ++n) {
        CheckCanal[n] = new QCheckBox(QString::number(n + 1), BarraCanales);
        CheckCanal[n]->setObjectName("CheckCanal" + QString::number(n + 1));
        BarraCanales->addWidget(CheckCanal[n]);
    }
    // Starts hidden; QuitaVentanaDeMenu hides it again when the last window goes.
    BarraCanales->hide();
}

void TVP::CreaBarraEvents() {
    Events = NuevaBarra("Events", "Events", ToolbarEvents);
    BotonPrimerEvento = Boton(Events, "BotonPrimerEvento", {});
    BotonPrimerEvento->setIcon(IconoOrden(OrdenBarra::PrimerEvento, *style()));
    BotonEventoPrevio = Boton(Events, "BotonEventoPrevio", {});
    BotonEventoPrevio->setIcon(IconoOrden(OrdenBarra::EventoPrevio, *style()));
    BotonSiguienteEvento = Boton(Events, "BotonSiguienteEvento", {});
    BotonSiguienteEvento->setIcon(IconoOrden(OrdenBarra::SiguienteEvento, *style()));
    BotonUltimoEvento = Boton(Events, "BotonUltimoEvento", {});
    BotonUltimoEvento->setIcon(IconoOrden(OrdenBarra::UltimoEvento, *style()));
    auto selector = [this](const char* name, const QString& caption) {
        // Each selector is preceded on the bar by its caption label.
        Events->addWidget(new QLabel(caption, Events));
        auto* combo = new QComboBox(Events);
        combo->setObjectName(name);
        combo->setEditable(false);
        combo->setMinimumContentsLength(10);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        Events->addWidget(combo);
        return combo;
    };
    SelectorDiaInic = selector("SelectorDiaInic", "From");
    SelectorDiaFin = selector("SelectorDiaFin", "To");
    BotonZoomMas = Boton(Events, "BotonZoomMas", {});
    BotonZoomMas->setText("Zoom In");
    BotonZoomMenos = Boton(Events, "BotonZoomMenos", {});
    BotonZoomMenos->setText("Zoom Out");
    // Event navigation, the day range and zoom start disabled; other methods enable them later,
    // for example HabilitaComandos the day selectors.
    for (QWidget* w : std::initializer_list<QWidget*>{
             BotonPrimerEvento, BotonEventoPrevio, BotonSiguienteEvento, BotonUltimoEvento,
             SelectorDiaInic, SelectorDiaFin, BotonZoomMas, BotonZoomMenos}) {
        w->setEnabled(false);
    }
}

void TVP::CreaBarraGraphicControl() {
    BarraGraphicControl = NuevaBarra("Graphic control", "BarraGraphicControl", ToolbarGraphicControl);
    const struct {
        QCheckBox* TVP::*campo;
        const char* name;
        const char* caption;
    } casillas[] = {
        {&TVP::Maximum, "Maximum", "Maximum"},
        {&TVP::Average, "Average", "Average"},
        {&TVP::Minimum, "Minimum", "Minimum"},
        {&TVP::Eventos, "Eventos", "Events"},
    };
    // Four series boxes, all checked, each stored in its TVP member.
    for (const auto& c : casillas) {
        auto* box = new QCheckBox(c.caption, BarraGraphicControl);
        box->setObjectName(c.name);
        box->setChecked(true);
        BarraGraphicControl->addWidget(box);
        this->*c.campo = box;
    }
    // HabilitaComandos shows this bar when commands are switched on and hides it when they are
    // switched off.
    BarraGraphicControl->hide();
}

void TVP::CreaMenusEmergentes() {
    auto popup = [this](const char* name) {
        auto* menu = new QMenu(this);
        menu->setObjectName(name);
        return menu;
    };
    PopupMenuChart = popup("PopupMenuChart");
    ZoomIn2 = Item(PopupMenuChart, "ZoomIn2", "Zoom In");
    ZoomOut2 = Item(PopupMenuChart, "ZoomOut2", "Zoom Out");
    RestoreZoom2 = Item(PopupMenuChart, "RestoreZoom2", "Restore Zoom");
    // Restore Zoom and the two axis-scale items start disabled.
    RestoreZoom2->setEnabled(false);
    PopupMenuChart->addSeparator();
    LeftAxisVerticalScale = Item(PopupMenuChart, "LeftAxisVerticalScale", "Left axis vertical scale");
    RightAxisVerticalScale =
        Item(PopupMenuChart, "RightAxisVerticalScale", "Right axis vertical scale");
    LeftAxisVerticalScale->setEnabled(false);
    RightAxisVerticalScale->setEnabled(false);
    PopupMenuChart->addSeparator();
    Preferences2 = Item(PopupMenuChart, "Preferences2", "Preferences");
    SaveChartAsEMF2 = Item(PopupMenuChart, "SaveChartAsEMF2", "Save Chart As SVG");
    PopupMenuChart->addSeparator();
    VerCursores2 = Item(PopupMenuChart, "VerCursores2", "View cursors");
    VerCursores2->setCheckable(true);
    VerLeyenda2 = Item(PopupMenuChart, "VerLeyenda2", "View legend");
    VerLeyenda2->setCheckable(true);

    PopupMenuTransients = popup("PopupMenuTransients");
    RestoreZoom3 = Item(PopupMenuTransients, "RestoreZoom3", "Restore Zoom");
    RestoreZoom3->setEnabled(false);
    SaveChartAsEMF3 = Item(PopupMenuTransients, "SaveChartAsEMF3", "Save Chart As SVG");
    ExportTransient3 = Item(PopupMenuTransients, "ExportTransient3", "Export waveform");
    PopupMenuTransients->addSeparator();
    VerLeyendaTransit3 = Item(PopupMenuTransients, "VerLeyendaTransit3", "View Legend");
    VerLeyendaTransit3->setCheckable(true);

    PopupMenuSummary = popup("PopupMenuSummary");
    UndoSummary = Item(PopupMenuSummary, "UndoSummary", "Undo");
    // Undo, Select all and the separators around them exist in the summary menu but stay hidden.
    UndoSummary->setVisible(false);
    PopupMenuSummary->addSeparator()->setVisible(false);
    CutSummary = Item(PopupMenuSummary, "CutSummary", "Cut");
    CopySummary = Item(PopupMenuSummary, "CopySummary", "Copy");
    PasteSummary = Item(PopupMenuSummary, "PasteSummary", "Paste");
    PopupMenuSummary->addSeparator()->setVisible(false);
    SelectallSummary = Item(PopupMenuSummary, "SelectallSummary", "Select all");
    SelectallSummary->setVisible(false);
}

// Builds the string table: hidden widgets whose texts, translated along with the rest of the
// window, supply the captions the data windows read.
void TVP::CreaTablaCadenas() {
    auto oculta = [](QWidget* w, const char* name) {
        w->setObjectName(name);
        w->setVisible(false);
    };
// Each X(name, caption) entry of LUMETRA_VP_STRING_TABLE becomes a hidden QLabel stored in the
// member name, with that same identifier as its object name.
#define X(name, caption)                           \
    name = new QLabel(QStringLiteral(caption), this); \
    oculta(name, #name);
    LUMETRA_VP_STRING_TABLE
#undef X

    const Memo memos[] = {
        {&TVP::Fases_Euro, "Fases_Euro", {"L1", "L2", "L3", "N", "Total"}},
        {&TVP::Fases_US, "Fases_US", {"A", "B", "C", "N", "Total"}},
        {&TVP::Fases_Euro_Delta, "Fases_Euro_Delta", {"L12", "L23", "L31", "N", "Total"}},
        {&TVP::Fases_US_Delta, "Fases_US_Delta", {"A-B", "B-C", "C-A", "N", "Total"}},
        {&TVP::CabecerasSumario, "CabecerasSumario",
         {"First recording", "Last recording", "Recording interval", "Number of RMS recordings",
          "Number of DC recordings", "Number of frequency recordings",
          "Number of harmonic recordings", "Number of dips", "Number of swells",
          "Number of interruptions", "Number of recorded transients",
          "Number of voltage profiles", "Number of active energy recordings",
          "Number of reactive energy recordings", "Number of rapid voltage changes"}},
        {&TVP::CabecerasRejilla, "CabecerasRejilla", {"Date", "Function", "Duration"}},
    };
    // Each memo holds its lines joined by newlines and Linea splits them back, so line g of
    // Fases_US is the caption of group g.
    for (const Memo& memo : memos) {
        auto* edit = new QPlainTextEdit(memo.lineas.join('\n'), this);
        oculta(edit, memo.name);
        this->*memo.campo = edit;
    }
}

void TVP::CreaDialogos() {
    // The open chooser offers kvd and zlb files, with a second filter for dat files.
    OpenDialog1.kind = FileChooserKind::Open;
    OpenDialog1.filtro = Traduce("Lumetra Data files") + " (*.kvd *.zlb);;*.dat";
    SaveDialog1.kind = FileChooserKind::Save;
    // The save chooser writes kvd files and starts from an untitled file name.
    SaveDialog1.extension = "kvd";
    SaveDialog1.fichero = NombreSinTitulo() + ".kvd";
    SaveDialog1.filtro = Traduce("Lumetra data files") + " (*.kvd)";
    // Chart pictures are saved as SVG, the vector format of this platform.
    SavePictureDialog1.kind = FileChooserKind::Save;
    SavePictureDialog1.extension = "svg";
    SavePictureDialog1.extensionFija = true;  // the chooser's question names the file written
    SavePictureDialog1.fichero = "UnnamedPicture.svg";
    SavePictureDialog1.filtro = Traduce("Scalable Vector Graphics") + " (*.svg)";
    // The export chooser is set up by CreaDialogoExportar.
    CreaDialogoExportar();
}

QString TVP::Linea(const QPlainTextEdit* memo, int linea) {
    const QStringList lineas = memo->toPlainText().split('\n');
    return linea >= 0 && linea < lineas.size() ? lineas[linea] : QString();
}

// ---- command enabling and the active data window ---------------------------------------------

void TVP::HabilitaComandos(bool on) {
    // Switches on or off, together, the commands that need a data window.
    for (QWidget* w : std::initializer_list<QWidget*>{BotonGrabar, BotonImprimir, BotonExportar}) {
        w->setEnabled(on);
    }
    for (QAction* a : {FileSaveAs, FileExport, FileClose, FileCloseAll, FilePrintReport, FilePrint,
                       FilePrintPreview, EditCopy, CopySummary, EditPreferences, View1->menuAction(),
                       ViewPages->menuAction(), ViewChannels->menuAction()}) {
        a->setEnabled(on);
    }
    // The Graphic control and Channels items are both enabled and checked to match the new state.
    for (QAction* a : {ToolbarGraphicControl, ToolbarChannels}) {
        a->setEnabled(on);
        a->setChecked(on);
    }
    for (QAction* a : {ToolsFirstEvent, ToolsPreviousEvent, ToolsNextEvent, ToolsLastEvent,
                       ToolsZoomIn, ToolsZoomOut, WindowsTile, WindowsCascade,
                       WindowsArrangeIcons}) {
        a->setEnabled(on);
    }
    SelectorDiaInic->setEnabled(on);
    SelectorDiaFin->setEnabled(on);
    // Switching off also clears both day selectors to no choice and disables the four event
    // buttons; switching on leaves those buttons to ActualizaBotonesEventos.
    if (!on) {
        SelectorDiaInic->setCurrentIndex(-1);
        SelectorDiaFin->setCurrentIndex(-1);
        for (QWidget* w : std::initializer_list<QWidget*>{BotonPrimerEvento, BotonEventoPrevio,
                                                          BotonSiguienteEvento, BotonUltimoEvento}) {
            w->setEnabled(false);
        }
    }
    // The Graphic control bar is shown only while commands are on; the Channels bar's visibility
    // is not changed here.
    BarraGraphicControl->setVisible(on);
    for (QCheckBox* box : {Average, Maximum, Minimum, Eventos}) box->setEnabled(on);
}

DataWindowLink* TVP::VentanaActiva() const {
    // Null when no sub window is current or the current one is not a DataWindowLink.
    return dynamic_cast<DataWindowLink*>(AreaMDI->currentSubWindow());
}

void TVP::RefrescaVentanaActiva() {
    // Skipped when there is no active window or it has no records. Otherwise the day selectors are
    // filled before they are synchronised, then series options, zoom buttons, page and cursor
    // state follow.
    DataWindowLink* ventana = VentanaActiva();
    if (ventana == nullptr || ventana->SinRegistros()) return;
    ventana->LlenaSelectoresDia();
    ventana->SincronizaSelectoresDia();
    ventana->MuestraOpcionesSeries();
    ventana->ActualizaBotonesZoom();
    ventana->CambioPaginaPestanyas();
    // Cursors count as on when either the View item or the chart menu item is checked.
    ventana->MarcaVerCursores(VerCursores1->isChecked() || VerCursores2->isChecked());
    ActualizaMenuPaginas();
}

// Enables the back and forward event commands for the active page of the active data window; a
// page not listed below disables both.
void TVP::ActualizaBotonesEventos() {
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return;
    QToolButton* const botones[] = {BotonPrimerEvento, BotonEventoPrevio, BotonSiguienteEvento, BotonUltimoEvento};
    QAction* const items[] = {ToolsFirstEvent, ToolsPreviousEvent, ToolsNextEvent, ToolsLastEvent};
    bool atras = false, adelante = false;
    switch (v->PaginaActiva()) {
        case kHojaRejilla:
        case kHojaTension:
            // The grid and voltage pages step through events between PrimerEvento and
            // UltimoEvento.
            atras = v->PrimerEvento < v->EventoActual;
            adelante = v->EventoActual < v->UltimoEvento;
            break;
        case kHojaTransitorios: {
            const int c = v->TransitorioActual;
            const auto dia = [v](int i) { return DayOf(v->Registros[static_cast<std::size_t>(i)]->Tiempo); };
            // A selector with no current choice yields day 0 for the comparisons below.
            const auto fecha = [](const QComboBox* s) { return s->currentIndex() >= 0 ? DayOf(s->currentData().toDouble()) : 0.0; };
            // The queries answer 0 for "none": a neighbour counts only on its side and as a transient.
            const auto transitorio = [v](int i) {
                return i >= 0 && static_cast<std::size_t>(i) < v->Registros.size() &&
                       v->Registros[static_cast<std::size_t>(i)]->Clase == 'T';
            };
            // Back is allowed when the previous transient lies before the current one, is a
            // transient record and falls on or after the From day; for example, current 40 and
            // previous 12 on the From day enables back.
            if (c != v->PrimerTransitorio) {
                const int previo = TransitorioAnterior(v->Registros, c);
                atras = previo < c && transitorio(previo) && dia(previo) >= fecha(SelectorDiaInic);
            }
            if (c != v->UltimoTransitorio) {
                const int siguiente = TransitorioSiguiente(v->Registros, c);
                adelante = siguiente > c && transitorio(siguiente) && dia(siguiente) <= fecha(SelectorDiaFin);
            }
            break;
        }
        case kHojaBitmaps:
            atras = v->BitmapActual > 0;
            // Screen pictures step by index from 0 to the last bitmap.
            adelante = v->BitmapActual < static_cast<int>(v->Bitmaps.size()) - 1;
            break;
        case kHojaPerfiles:
            atras = v->PrimerPerfil < v->PerfilActual;
            adelante = v->PerfilActual < v->UltimoPerfil;
            break;
        default: break;
    }
    // The first two buttons and items go back, and the last two go forward.
    const bool estados[] = {atras, atras, adelante, adelante};
    for (int i = 0; i < 4; ++i) {
        botones[i]->setEnabled(estados[i]);
        items[i]->setEnabled(estados[i]);
    }
}

// Shows in View > Pages only the pages the active data window has.
void TVP::ActualizaMenuPaginas() {
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return;
    for (int hoja = 0; hoja < kNumHojas; ++hoja) {
        // A page with no menu item is skipped.
        if (QAction* item = ItemPagina(hoja)) item->setVisible(v->HojaVisible(hoja));
    }
}

// Toggles the chart cursors: they turn on only from off, and never while the active page shows a
// harmonics histogram.
void TVP::VerCursores2Click() {
    TVen1* v = VentanaDatosActiva();
    const bool histograma = v != nullptr &&
                            ((v->PaginaActiva() == kHojaArmonicos && v->ArmHistograma != nullptr &&
                              v->ArmHistograma->isChecked()) ||
                             (v->PaginaActiva() == kHojaArmonicosW && v->ArmHistogramaW != nullptr &&
                              v->ArmHistogramaW->isChecked()));
    // The new state; for example, cursors off and no histogram shown gives true.
    const bool on = !VerCursores1->isChecked() && !histograma;
    VerCursores1->setChecked(on);
    VerCursores2->setChecked(on);
    if (v != nullptr) {
        const bool tiempoW = v->ArmHistogramaW == nullptr || !v->ArmHistogramaW->isChecked();
        const bool tiempo = v->ArmHistograma == nullptr || !v->ArmHistograma->isChecked();
        // Panels whose charts follow the cursor state; each harmonics panel is included only when
        // its histogram box is unchecked or absent.
        const std::pair<int, bool> paneles[] = {{kPanelTension, true}, {kPanelFrecuencia, true}, {kPanelPotencia, true},
                                                {kPanelFlicker, true}, {kPanelPerfiles, true},   {kPanelEnergia, true},
                                                {kPanelMains, true},   {kPanelArmonicos, tiempo}, {kPanelArmonicosW, tiempoW}};
        for (const auto& [numero, incluido] : paneles) {
            if (!incluido) continue;
            for (lumetra::plot::Chart* grafico : v->Panel(numero).GraficosVisibles()) {
                grafico->cursorTool().setActive(on);
                if (on) continue;
                // Switching off also removes every series titled Marca; walking from the last
                // index keeps the unvisited indices valid after each removal.
                for (int i = grafico->seriesCount() - 1; i >= 0; --i) {
                    if (grafico->series(i)->title() == QStringLiteral("Marca")) grafico->removeSeries(grafico->series(i));
                }
            }
        }
    }
    // The active page's first click is marked afresh after the change.
    MarcaPaginaActiva();
}

// Sets the first-click flag of what the active page shows: transients, the waveform, or the panel
// of a chart page. The distortion page is left out.
void TVP::MarcaPaginaActiva() {
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return;
    const int pagina = v->PaginaActiva();
    if (pagina == kHojaTransitorios) v->PrimerClicTransitorio = true;
    else if (pagina == kHojaWaveform) v->PrimerClicForma = true;
    else if (GraficosPanel* panel = v->PanelDePagina(pagina); panel != nullptr && pagina != kHojaDistorsion) panel->PrimerClic = true;
}

void TVP::AnadeVentanaAMenu(const QString& caption, DataWindowLink* ventana) {
    // Each data window owns its Windows-menu item; it is captioned here and appended to the menu.
    QAction* item = ventana->ItemMenuVentana();
    item->setText(caption);
    // Earlier connections from this item to this window are dropped first, so adding the same item
    // again does not run the handler twice.
    disconnect(item, &QAction::triggered, this, nullptr);
    connect(item, &QAction::triggered, this, [this, item] { MuestraVentanaDeMenu(item); });
    Windows1->addAction(item);
}

// Finds the sub window whose menu item was chosen, restores it to normal size and activates it; an
// item that matches no window does nothing.
void TVP::MuestraVentanaDeMenu(QAction* sender) {
    for (QMdiSubWindow* sub : AreaMDI->subWindowList()) {
        auto* ventana = dynamic_cast<DataWindowLink*>(sub);
        if (ventana != nullptr && ventana->ItemMenuVentana() == sender) {
            sub->showNormal();
            AreaMDI->setActiveSubWindow(sub);
            return;
        }
    }
}

void TVP::QuitaVentanaDeMenu(QAction* item) {
    // The item is removed only when the Windows menu holds it.
    if (item != nullptr && Windows1->actions().contains(item)) Windows1->removeAction(item);
    // Commands are switched off only when the MDI area lists exactly one sub window.
    if (AreaMDI->subWindowList().size() != 1) return;
    HabilitaComandos(false);
    for (QToolButton* b : {BotonZoomMas, BotonZoomMenos}) b->setEnabled(false);
    for (QAction* a : {ToolsZoomIn, ZoomIn2, ToolsZoomOut, ZoomOut2, ToolsRestoreZoom,
                       RestoreZoom2}) {
        a->setEnabled(false);
    }
    BarraCanales->setEnabled(false);
    BarraCanales->hide();
    BarraGraphicControl->hide();
}

// Resets the instrument identity to its placeholders: version 0 and X for model, serial number and
// firmware.
void TVP::BorraIdentificacion() {
    Version = 0;
    Modelo = "X";
    NumeroSerie = "X";
    Firmware = "X";
}

// ---- serial ports ------------------------------------------------------------------------------

void TVP::CargaPuertosSerie() {
    // The enumeration gives the display texts and, index by index, the port names kept in
    // PuertosSerie.
    const PortList lista = EnumeraPuertosSerie(PuertosPresentesYExtra());
    SelectorPserie->addItems(lista.items);
    PuertosSerie = std::make_unique<QStringList>(lista.nombres);
}

void TVP::RecargaPuertosSerie() {
    // The old choice is kept when its index still exists: index 3 with a new list of two entries
    // gives no choice (-1), and -1 stays -1.
    const int indice = SelectorPserie->currentIndex();
    const PortList lista = EnumeraPuertosSerie(PuertosPresentesYExtra());
    SelectorPserie->clear();
    SelectorPserie->addItems(lista.items);
    PuertosSerie = std::make_unique<QStringList>(lista.nombres);
    SelectorPserie->setCurrentIndex(indice < SelectorPserie->count() ? indice : -1);
}

void TVP::SelectorPserieChange() {
    // The chosen index is stored only when the settings key opens, but the button is updated
    // either way.
    if (auto clave = SettingsKey::Open()) {
        clave->WriteDword("Puerto Serie", static_cast<std::uint32_t>(SelectorPserie->currentIndex()));
        clave->Flush();
    }
    ActualizaBotonSettingsM620();
}

void TVP::ActualizaBotonSettingsM620() {
    // The settings button is enabled only while the selector shows the RQM620 entry.
    const bool rqm620 = SelectorPserie->currentText() == kRQM620;
    // Text-only display shows the caption-less button without its picture.
    ButtonSettingsM620->setToolButtonStyle(rqm620 ? Qt::ToolButtonIconOnly
                                                  : Qt::ToolButtonTextOnly);
    ButtonSettingsM620->setEnabled(rqm620);
}

// ---- command line ------------------------------------------------------------------------------

QString TVP::FicheroInicial() const {
    // No arguments, or an empty first one, means no file. Otherwise all arguments are joined with
    // single spaces into one path, so the two arguments C:/My and data.kvd give C:/My data.kvd.
    if (Argumentos.isEmpty() || Argumentos.constFirst().isEmpty()) return {};
    return Argumentos.join(' ');
}


// ---- window commands ---------------------------------------------------------------------------

void TVP::WindowsTileClick() { AreaMDI->tileSubWindows(); }

void TVP::WindowsCascadeClick() { AreaMDI->cascadeSubWindows(); }

void TVP::WindowsArrangeIconsClick() {
    // Lines the minimised windows up along the bottom edge, left to right.
    int x = 0;
    // Only minimised windows are placed. A window that would cross the right edge starts over at x
    // 0 on the same bottom line, so with a 500-pixel viewport and 160-pixel icons x goes 0, 160,
    // 320, then back to 0.
    for (QMdiSubWindow* sub : AreaMDI->subWindowList()) {
        if (!sub->isMinimized()) continue;
        if (x > 0 && x + sub->width() > AreaMDI->viewport()->width()) x = 0;
        sub->move(x, AreaMDI->viewport()->height() - sub->height());
        x += sub->width();
    }
}

// The close commands go through the register of works, which holds a close while something runs.
void TVP::FileCloseClick() {
    // Only the current sub window is closed, if there is one.
    if (QMdiSubWindow* sub = AreaMDI->currentSubWindow()) TrabajoEnCurso::Cierra(sub);
}

void TVP::FileCloseAllClick() {
    // A snapshot of the list, so closing one window does not move the others.
    for (QMdiSubWindow* sub : AreaMDI->subWindowList()) TrabajoEnCurso::Cierra(sub);
}

void TVP::FileExitClick() {
    // The port names are released before the close is requested.
    PuertosSerie.reset();
    TrabajoEnCurso::Cierra(this);
}

void TVP::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (AvisosPendientes.empty()) return;
    // Queued, so the window is drawn before a message box holds the event loop.
    QTimer::singleShot(0, this, [this] {
        // The pending list is emptied before the first message, so each message is shown once and
        // one queued meanwhile waits for the next show.
        const std::vector<MessageRequest> avisos = std::exchange(AvisosPendientes, {});
        for (const MessageRequest& aviso : avisos) ShowMessage(this, aviso);
    });
}

void TVP::closeEvent(QCloseEvent* event) {
    // Every data window gets its close request first.
    AreaMDI->closeAllSubWindows();
    // A data window whose save question was cancelled keeps the program running.
    for (QMdiSubWindow* sub : AreaMDI->subWindowList()) {
        // A window still visible kept itself open, so the main window stays open as well.
        if (sub->isVisible()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void TVP::About1Click() { ShowMessage(this, "Zavik Lumetra " + kVersion); }

// ---- tool bars ---------------------------------------------------------------------------------

void TVP::AlternaBarra(QAction* item, QToolBar* barra) {
    // Flips the item's check and shows the bar exactly when the item is now checked.
    item->setChecked(!item->isChecked());
    barra->setVisible(item->isChecked());
}

void TVP::CierraBarra(QAction* item, QToolBar* barra) {
    // Hides the bar and unchecks its item, whatever state they were in.
    barra->hide();
    item->setChecked(false);
}

// Each handler ties one View > Toolbars item to its bar.
void TVP::ToolbarCommunicationClick() { AlternaBarra(ToolbarCommunication, Comms); }
void TVP::ToolbarMainClick() { AlternaBarra(ToolbarMain, Main); }
void TVP::ToolbarEventsClick() { AlternaBarra(ToolbarEvents, Events); }
void TVP::ToolbarChannelsClick() { AlternaBarra(ToolbarChannels, BarraCanales); }
void TVP::ToolbarGraphicControlClick() { AlternaBarra(ToolbarGraphicControl, BarraGraphicControl); }

void TVP::CommsClose() { CierraBarra(ToolbarCommunication, Comms); }
void TVP::MainClose() { CierraBarra(ToolbarMain, Main); }
void TVP::EventsClose() { CierraBarra(ToolbarEvents, Events); }
void TVP::BarraCanalesClose() { CierraBarra(ToolbarChannels, BarraCanales); }
void TVP::BarraGraphicControlClose() { CierraBarra(ToolbarGraphicControl, BarraGraphicControl); }

QMenu* TVP::createPopupMenu() {
    // The tool bars' context menu offers the View > Toolbars items, so a bar hidden there
    // unchecks its item like the close button of a floating bar.
    auto* menu = new QMenu(this);
    // Each bar is listed with its item and its close handler.
    const struct {
        QAction* item;
        QToolBar* barra;
        void (TVP::*cierra)();
    } barras[] = {
        {ToolbarCommunication, Comms, &TVP::CommsClose},
        {ToolbarMain, Main, &TVP::MainClose},
        {ToolbarEvents, Events, &TVP::EventsClose},
        {ToolbarChannels, BarraCanales, &TVP::BarraCanalesClose},
        {ToolbarGraphicControl, BarraGraphicControl, &TVP::BarraGraphicControlClose},
    };
    for (const auto& b : barras) {
        // Only visible bars are offered, each under its item's caption with the & accelerator
        // marks removed; choosing one hides the bar and unchecks its item.
        if (!b.barra->isVisible()) continue;
        QAction* cerrar = menu->addAction(QString(b.item->text()).remove('&'));
        connect(cerrar, &QAction::triggered, this, b.cierra);
    }
    // The caller owns the returned menu.
    return menu;
}

// ---- document commands -------------------------------------------------------------------------

void TVP::ConectaComandosDocumento() {
    // Menu items and tool buttons for the same command share one handler; Open and Save reach
    // theirs through BotonLoad2Click and BotonGrabarClick.
    connect(FileOpen, &QAction::triggered, this, &TVP::FileOpenClick);
    connect(BotonLoad, &QToolButton::clicked, this, &TVP::BotonLoad2Click);
    connect(FileSaveAs, &QAction::triggered, this, &TVP::FileSaveAsClick);
    connect(BotonGrabar, &QToolButton::clicked, this, &TVP::BotonGrabarClick);
    connect(FilePrintSetup, &QAction::triggered, this, &TVP::FilePrintSetupClick);
    connect(FilePrintReport, &QAction::triggered, this, &TVP::imprime_informe);
    connect(FilePrint, &QAction::triggered, this, &TVP::FilePrintClick);
    connect(FilePrintPreview, &QAction::triggered, this, &TVP::FilePrintPreviewClick);
    connect(BotonImprimir, &QToolButton::clicked, this, &TVP::FilePrintClick);
    connect(FileExport, &QAction::triggered, this, &TVP::FileExportClick);
    connect(BotonExportar, &QToolButton::clicked, this, &TVP::BotonExportarClick);
    connect(FileDown, &QAction::triggered, this, &TVP::FileDownClick);
    connect(BotonDownload2, &QToolButton::clicked, this, &TVP::FileDownClick);
    connect(ButtonSettingsM620, &QToolButton::clicked, this, &TVP::ButtonSettingsM620Click);
}

// ---- download and RQM620 settings ----------------------------------------------------------------

void TVP::FileDownClick() {
    // With no ports listed or none chosen, the no-instrument message is shown and nothing starts.
    if (SelectorPserie->count() == 0 || SelectorPserie->currentIndex() < 0) {
        ShowMessage(this, CadenaNoInstDetected->text());
        return;
    }
    // Nothing happens when the download dialog does not exist.
    if (!DialDescarga) return;
    // The identity is reset before the dialog identifies the instrument anew.
    BorraIdentificacion();
    // The modem, phone number and cancel controls are hidden for this download.
    DialDescarga->InicModem->hide();
    DialDescarga->NumeroTelefono->hide();
    DialDescarga->Cancelar->hide();
    DialDescarga->show();
    DialDescarga->IdentificaEquipo();
}

void TVP::ButtonSettingsM620Click() {
    // Shown only when the dialog exists.
    if (DlgSettingsM620) DlgSettingsM620->show();
}

// A recording downloaded while a work runs opens once the work has ended (TrabajosEnCurso.h).
void TVP::EntregaDescarga(const std::vector<std::uint8_t>& imagen, double desfaseReloj, const Configuration& config) {
    // The image, offset and configuration are captured by copy, and the QPointer makes the delayed
    // step do nothing if the main window is gone by then.
    TrabajoEnCurso::CuandoTerminen([vp = QPointer<TVP>(this), imagen, desfaseReloj, config] {
        if (vp == nullptr) return;
        // Stored in members because AbreDescarga reads DatosDescarga and DesfaseReloj from there.
        vp->DatosDescarga = imagen;
        vp->DesfaseReloj = desfaseReloj;
        vp->AbreDescarga(config);
    });
}

void TVP::EntregaDescargaG6x(const QString& almacen, const QString& pantalla) {
    TrabajoEnCurso::CuandoTerminen([vp = QPointer<TVP>(this), almacen, pantalla] {
        if (vp != nullptr) vp->AbreDescargaG6x(almacen, pantalla);
    });
}

// Null when no sub window is current or the current one is not a TVen1.
TVen1* TVP::VentanaDatosActiva() const { return dynamic_cast<TVen1*>(AreaMDI->currentSubWindow()); }

namespace {

void Avisa(QWidget* parent, const QString& texto, MessageIcon icono) {
    // Shows one message with the given icon.
    MessageRequest aviso;
    aviso.texto = texto;
    aviso.icono = icono;
    ShowMessage(parent, aviso);
}

// The message for a data file that opened with trouble; empty when there is nothing to say.
QString TextoLectura(const QString& fichero, const ReadResult& r, bool hayDatos) {
    const QString motivo = TraduceMotivoLectura(r.motivo);
    // Ok with data and Cancelled give no message; Damaged with data reports how many records were
    // read before the damage.
    switch (r.status) {
        case ReadStatus::Ok: return hayDatos ? QString() : Traduce("The file %1 holds no records.").arg(fichero);
        case ReadStatus::CannotOpen: return Traduce("The file %1 could not be opened: %2").arg(fichero, motivo);
        case ReadStatus::NotADataFile: return Traduce("The file %1 is not a Lumetra data file.").arg(fichero);
        case ReadStatus::UnknownVersion:
            return Traduce("The file %1 is a data file of a version this program does not read.").arg(fichero);
        case ReadStatus::Cancelled: return {};
        case ReadStatus::Damaged:
            if (!hayDatos) return Traduce("The file %1 is damaged (%2) and holds no readable records.").arg(fichero, motivo);
            return Traduce("The file %1 is damaged (%2). The %3 records before the damage were opened; the rest of "
                           "the file was skipped.")
                .arg(fichero, motivo, QString::number(r.records));
    }
    return {};
}

// The same for a log store of the handheld analysers.
QString TextoLecturaG6x(const QString& fichero, const ResultadoG6x& r, bool hayDatos) {
    const QString motivo = TraduceMotivoLectura(r.Motivo);
    // Codigo 0 is reported as a file that could not be opened, and no Motivo as a file read
    // without damage.
    if (r.Codigo == 0) return Traduce("The file %1 could not be opened: %2").arg(fichero, motivo);
    if (!r.Motivo) return hayDatos ? QString() : Traduce("The file %1 holds no records.").arg(fichero);
    if (!hayDatos) return Traduce("The file %1 is damaged (%2) and holds no readable records.").arg(fichero, motivo);
    return Traduce("The file %1 is damaged (%2). The records before the damage were opened; the rest of the file "
                   "was skipped.")
        .arg(fichero, motivo);
}

IdentidadInstrumento IdentidadDe(const TVP& vp) {
    // Model, firmware and serial number of the main window, in that order, converted to file text.
    return {ATextoFichero(vp.Modelo), ATextoFichero(vp.Firmware), ATextoFichero(vp.NumeroSerie)};
}

}  // namespace

std::unique_ptr<TVen1> TVP::LeeVentana(const QString& fichero, bool almacenG6x, bool avisoSobreVentana) {
    // While a window is being read, the memory is not given back under it.
    ++ventanasEnLectura_;
    // The guard undoes the count on every return path.
    auto enLectura = qScopeGuard([this] { --ventanasEnLectura_; });
    // The window is owned here until the caller shows it; on failure it is destroyed along with
    // the unique_ptr.
    auto ventana = std::make_unique<TVen1>(this);
    // The path in the file system's encoding.
    const QByteArray ruta = QFile::encodeName(fichero);
    // The message is only built inside the block and shown after it, once the progress and busy
    // pointer are gone.
    QString aviso;
    {  // the progress and its busy pointer go before any message
        bool cancelado = false;
        AvanceTrabajo avance(this, Traduce("Opening %1").arg(QFileInfo(fichero).fileName()));
        // Reading takes most of the time, then the walk for the pages.
        const Avance lectura = avance.Funcion(0.0, 0.8);
        // A store of the handheld analysers is read with the current model and firmware; any other
        // file is read as KVD data with its bitmaps.
        if (almacenG6x) {
            const ResultadoG6x r = LeeFicheroG6x(ruta.toStdString(), ventana->Registros, ventana->Configuracion,
                                                 {ATextoFichero(Modelo), ATextoFichero(Firmware)}, lectura);
            cancelado = r.Cancelado;
            aviso = TextoLecturaG6x(fichero, r, !ventana->Registros.empty());
        } else {
            const ReadResult r =
                LeeFicheroKVD(ruta.constData(), ventana->Registros, ventana->Bitmaps, &ventana->Configuracion, lectura);
            cancelado = r.status == ReadStatus::Cancelled;
            // For KVD files, bitmaps alone count as data.
            aviso = TextoLectura(fichero, r, !ventana->Registros.empty() || !ventana->Bitmaps.empty());
        }
        // The walk runs only when reading was not cancelled, and it gets the remaining fifth of
        // the progress.
        const bool recorrida = !cancelado && ventana->Recorre(avance.Funcion(0.8, 1.0));
        // If Termina fails or the walk fails, nothing opens.
        if (!avance.Termina() || !recorrida) {
            // Nothing opens, and what the records took goes back when no other window holds any.
            ventana.reset();
            // The window is destroyed before the guard is dismissed and the count lowered by hand,
            // so VentanaDatosDestruida sees both the window gone and no read running.
            enLectura.dismiss();
            --ventanasEnLectura_;
            VentanaDatosDestruida();
            return nullptr;
        }
    }
    // A file with neither records nor bitmaps opens no window.
    const bool vacia = ventana->Registros.empty() && ventana->Bitmaps.empty();
    if (!aviso.isEmpty()) {
        // An error icon when nothing opens, and a warning when a window still opens.
        const MessageIcon icono = vacia ? MessageIcon::Error : MessageIcon::Warning;
        // When the caller asks for it and the main window is not yet shown, the message waits in
        // AvisosPendientes until showEvent.
        if (avisoSobreVentana && !isVisible()) {
            AvisosPendientes.push_back({aviso, {}, icono, MessageButtons::Ok});
        } else {
            Avisa(this, aviso, icono);
        }
    }
    // An empty file returns null after its message.
    if (vacia) return nullptr;
    return ventana;
}

TVen1* TVP::MuestraVentanaNueva(std::unique_ptr<TVen1> ventana) {
    // Ownership passes to the MDI area.
    TVen1* v = ventana.release();
    AreaMDI->addSubWindow(v);
    // Queued: the slot runs once the window and everything it owns are gone.
    connect(v, &QObject::destroyed, this, &TVP::VentanaDatosDestruida, Qt::QueuedConnection);
    // The window is maximised and made the active one.
    v->showMaximized();
    AreaMDI->setActiveSubWindow(v);
    return v;
}

// With the last data window gone, the memory its records and charts held and that was kept for
// reuse goes back to the system.
void TVP::VentanaDatosDestruida() {
    // Memory goes back only when no sub window is left, no read is running and the releaser is not
    // busy.
    if (AreaMDI->subWindowList().isEmpty() && ventanasEnLectura_ == 0 && !(liberador_ && liberador_->Ocupado())) {
        DevuelveMemoriaLiberada();
    }
}

// Zooming needs records: a window of screen pictures alone has none.
void TVP::HabilitaZoomMas(const TVen1& ventana) {
    // Zoom In is possible only when the window allows it and has records.
    const bool posible = ventana.ZoomMasPosible && !ventana.SinRegistros();
    for (QAction* a : {ToolsZoomIn, ZoomIn2}) a->setEnabled(posible);
    BotonZoomMas->setEnabled(posible);
}

void TVP::CascadaSiVarias() {
    // Cascades only when more than one window is open.
    if (AreaMDI->subWindowList().size() > 1) AreaMDI->cascadeSubWindows();
}

// Each long command is a work (TrabajosEnCurso.h) from its chooser to its last message: a close
// asked meanwhile waits for its end.
void TVP::FileOpenClick() {
    // Held for the whole command, so a close asked for meanwhile waits until it ends.
    const TrabajoEnCurso trabajo;
    const std::optional<QString> fichero = ChooseFile(this, OpenDialog1);
    if (!fichero) return;
    BorraIdentificacion();
    // The last three letters, in capitals, choose the reader. Any other extension opens nothing
    // and shows no message, and DAT files are read as handheld analyser stores.
    const QString extension = fichero->right(3).toUpper();
    if (extension != "DAT" && extension != "ZLB" && extension != "KVD") return;
    std::unique_ptr<TVen1> leida = LeeVentana(*fichero, extension == "DAT");
    if (!leida) return;
    // The window is captioned before it is shown.
    leida->PonTitulo(*fichero);
    TVen1* ventana = MuestraVentanaNueva(std::move(leida));
    // Set before HabilitaZoomMas, which reads it.
    ventana->ZoomMasPosible = true;
    HabilitaZoomMas(*ventana);
    HabilitaComandos(true);
    // Presented first, then the windows are cascaded when there are several, then the commands are
    // synced with the new active window.
    ventana->MuestraDocumento();
    CascadaSiVarias();
    RefrescaVentanaActiva();
}

void TVP::BotonLoad2Click() { FileOpenClick(); }

void TVP::AbreFicheroInicial() {
    // Opens the file named on the command line, if there is one; its messages can wait until the
    // main window is shown.
    const QString fichero = FicheroInicial();
    if (fichero.isEmpty()) return;
    std::unique_ptr<TVen1> leida = LeeVentana(fichero, false, true);
    if (!leida) return;
    // Captioned before the presentation, so that its Windows-menu item names the file.
    leida->PonTitulo(fichero);
    TVen1* ventana = MuestraVentanaNueva(std::move(leida));
    ventana->MuestraDocumento();
    ventana->ZoomMasPosible = true;
    HabilitaZoomMas(*ventana);
    HabilitaComandos(true);
    RefrescaVentanaActiva();
}

void TVP::FileSaveAsClick() {
    // Needs an active data window; a cancelled chooser saves nothing.
    const TrabajoEnCurso trabajo;
    TVen1* ventana = VentanaDatosActiva();
    if (ventana == nullptr) return;
    const std::optional<QString> fichero = ChooseFile(this, SaveDialog1);
    if (!fichero) return;
    ventana->GrabaComo(*fichero);
}

void TVP::BotonGrabarClick() { FileSaveAsClick(); }

// Print Setup, Print Report and Print: VAMO_vp_imprime.cpp.

// BotonExportarClick and FileExportClick: VAMO_vp_exportar.cpp.

int TVP::AbreDescarga(Configuration cfg) {
    // Builds a data window from DatosDescarga with the download's configuration.
    auto ventana = std::make_unique<TVen1>(this);
    ventana->Configuracion.Asigna(cfg);
    // The counter numbers the window titles and rises even when the data then turn out to hold
    // nothing.
    ++ContadorVentanas;
    ventana->PonTitulo(Traduce("Recorded data") + QString::number(ContadorVentanas));
    const IdentidadInstrumento identidad = IdentidadDe(*this);
    InformeConversion informe;
    bool convertida = false;
    // cfg.Tipo picks the converter; any other type converts nothing and ends in the no-recording
    // message.
    switch (cfg.Tipo) {
        case '1': {
            const ResultadoM620 r = ConvierteDatosM620(ventana->Configuracion, ventana->Registros, DatosDescarga, identidad);
            convertida = r.MarcaVista;
            informe = r.Informe;
            if (convertida) {
                // Each record's time is shifted by the clock offset DesfaseReloj, and only after a
                // successful conversion.
                for (const auto& registro : ventana->Registros) registro->Tiempo += DesfaseReloj;
            }
            break;
        }
        case '3': {
            // Converter messages are shown as errors as they arise, and rejected items are
            // reported together in one warning afterwards.
            const ResultadoQ58 r = ConvierteDatosQ58(
                ventana->Configuracion, ventana->Registros, ventana->Bitmaps, DatosDescarga, identidad,
                QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(),
                [this](const std::string& texto) { Avisa(this, TextoAvisoQ58(texto), MessageIcon::Error); });
            convertida = r.Valida;
            informe = r.Informe;
            if (!r.Rechazos.empty()) {
                Avisa(this, TextoRechazosQ58(r.Rechazos), MessageIcon::Warning);
            }
            break;
        }
        case 'F': {
            const ResultadoM640 r = ConvierteDatosM640(ventana->Configuracion, ventana->Registros, DatosDescarga,
                                                       ventana->Bitmaps, identidad);
            // Counted as converted when the total is not 0.
            convertida = r.Total != 0;
            informe = r.Informe;
            break;
        }
        default: break;
    }
    // No conversion, or neither records nor bitmaps, gives a warning and returns 0 without a
    // window.
    if (!convertida || (ventana->Registros.empty() && ventana->Bitmaps.empty())) {
        Avisa(this, Traduce("The downloaded data hold no recording that this program can show."), MessageIcon::Warning);
        return 0;
    }
    // A damaged download still opens, after a warning that lists the damage.
    if (informe.Danado()) {
        Avisa(this, TextoDanos(informe), MessageIcon::Warning);
    }
    TVen1* v = MuestraVentanaNueva(std::move(ventana));
    v->MuestraDocumento();
    // Set as modified once the window is presented.
    v->Modificado = true;
    HabilitaComandos(true);
    CascadaSiVarias();
    RefrescaVentanaActiva();
    // 1 tells the caller that a window was shown.
    return 1;
}

void TVP::AbreDescargaG6x(const QString& ficheroDatos, const QString& ficheroPantalla) {
    auto ventana = std::make_unique<TVen1>(this);
    // Reads the log store with the current model and firmware; any reported reason gives a
    // warning, but loading goes on.
    const ResultadoG6x r = LeeFicheroG6x(QFile::encodeName(ficheroDatos).toStdString(), ventana->Registros,
                                         ventana->Configuracion, {ATextoFichero(Modelo), ATextoFichero(Firmware)});
    if (r.Motivo) Avisa(this, TextoLecturaG6x(ficheroDatos, r, !ventana->Registros.empty()), MessageIcon::Warning);
    MotivoLectura motivo;
    // The main screen picture is loaded next; a failure gives a warning but does not stop the
    // loading.
    if (!CargaPantallaG6x(QFile::encodeName(ficheroPantalla).toStdString(), ventana->Bitmaps, &motivo)) {
        Avisa(this,
              Traduce("The screen picture %1 could not be loaded: %2").arg(ficheroPantalla, TraduceMotivoLectura(motivo)),
              MessageIcon::Warning);
    }
    // The numbered screens were downloaded into the folder of the log-store file.
    const QDir carpeta = QFileInfo(ficheroDatos).dir();
    // Then every readable G6xScreen1.bmp to G6xScreen49.bmp in that folder is added; absent or
    // unreadable ones are skipped without a message.
    for (int n = 1; n <= 49; ++n) {
        const QString pantalla = carpeta.filePath("G6xScreen" + QString::number(n) + ".bmp");
        if (QFileInfo(pantalla).isReadable()) CargaPantallaG6x(QFile::encodeName(pantalla).toStdString(), ventana->Bitmaps);
    }
    // With nothing to show, only a warning appears and no window opens, and the counter is not
    // raised in that case.
    if (ventana->Registros.empty() && ventana->Bitmaps.empty()) {
        Avisa(this, Traduce("The downloaded data hold no recording that this program can show."), MessageIcon::Warning);
        return;
    }
    ventana->ZoomMasPosible = true;
    ++ContadorVentanas;
    ventana->PonTitulo(Traduce("Recorded data") + QString::number(ContadorVentanas));
    TVen1* v = MuestraVentanaNueva(std::move(ventana));
    HabilitaZoomMas(*v);
    HabilitaComandos(true);
    // Set as modified before the window is presented.
    v->Modificado = true;
    v->MuestraDocumento();
    CascadaSiVarias();
    RefrescaVentanaActiva();
}
