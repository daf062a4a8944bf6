/*
 * Checks the main window offscreen: how its menus, tool bars and controls start out, where its
 * tool bar icons come from, how commands are switched as a group, the hidden string labels, the
 * serial port list, the Windows menu with data windows, the About box, and a start and quit that
 * logs no Qt warning. MainWindowTest builds a new TVP for each test and reads a control's state by
 * its object name, looking for an action first and then a widget. TemaDePrueba installs a
 * temporary icon theme for as long as it lives, so a window built inside its scope takes its icons
 * from that theme. FakeDataWindow stands in for a data window and records each call the main
 * window makes on it. WindowsTest adds these windows to the MDI area and to the Windows menu the
 * same way each time.
 */
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "DataWindowLink.h"
#include "Dialogs.h"
#include "UiTestApp.h"

using namespace lumetra;
using namespace lumetra::test;

namespace {

// Enabled, checked and shown state of a named action or widget of the main window.
struct State {
    bool enabled;
    // Only a QCheckBox can report true here; for any other widget StateOf gives false.
    bool checked;
    // Means what Shown reports: for a control on a tool bar, the visibility of its place on the
    // bar.
    bool shown;
};

class MainWindowTest : public UiTest {
protected:
    // The window is created after the base fixture's setup and released before its teardown, so it
    // lives entirely within them, and no state carries over from one test to the next.
    void SetUp() override {
        UiTest::SetUp();
        vp = std::make_unique<TVP>();
    }
    void TearDown() override {
        vp.reset();
        UiTest::TearDown();
    }

    // A control on a tool bar is shown when its place on the bar is (the bar's layout may still
    // keep it out of sight); anything else when it is not hidden.
    static bool Shown(QWidget* widget) {
        // If the widget sits on a tool bar but no action on that bar owns it, the check falls
        // through to the widget's own hidden flag.
        if (auto* bar = qobject_cast<QToolBar*>(widget->parentWidget())) {
            for (QAction* place : bar->actions()) {
                if (bar->widgetForAction(place) == widget) return place->isVisible();
            }
        }
        return !widget->isHidden();
    }
    // A name that matches both an action and a widget is always read as the action, so the
    // action's visibility is used and not Shown.
    State StateOf(const char* name) const {
        // A menu is found as its action, which carries its enabled state.
        if (auto* action = vp->findChild<QAction*>(name)) {
            return {action->isEnabled(), action->isChecked(), action->isVisible()};
        }
        auto* widget = vp->findChild<QWidget*>(name);
        if (widget == nullptr) {
            ADD_FAILURE() << "no control " << name;
            // A missing control gives an all-false State, so its row fails as well unless every
            // expected field is false.
            return {};
        }
        auto* box = qobject_cast<QCheckBox*>(widget);
        return {widget->isEnabled(), box != nullptr && box->isChecked(), Shown(widget)};
    }

    struct Row {
        const char* name;
        State state;
    };
    // Every field of every row is checked with non-fatal expectations. One mismatch does not stop
    // the other rows, and each message names the phase, the control and the field.
    void ExpectStates(const std::vector<Row>& rows, const char* when) const {
        for (const Row& row : rows) {
            const State s = StateOf(row.name);
            EXPECT_EQ(s.enabled, row.state.enabled) << when << ": " << row.name << " enabled";
            EXPECT_EQ(s.checked, row.state.checked) << when << ": " << row.name << " checked";
            EXPECT_EQ(s.shown, row.state.shown) << when << ": " << row.name << " shown";
        }
    }

    std::unique_ptr<TVP> vp;
};

// Fields are in the order enabled, checked, shown. kOff means disabled but still shown, and
// kHidden means enabled but out of sight.
constexpr State kOn{true, false, true};
constexpr State kOff{false, false, true};
constexpr State kCheckedOn{true, true, true};
constexpr State kHidden{true, false, false};
constexpr State kHiddenOff{false, false, false};

TEST_F(MainWindowTest, DesignTimeStateOfMenusAndToolBars) {
    ExpectStates(
        {
            {"File1", kOn}, {"FileDown", kOn}, {"FileOpen", kOn}, {"FileSaveAs", kOff},
            {"FileExport", kOff}, {"FileClose", kOff}, {"FileCloseAll", kOff},
            {"FilePrintSetup", kOn}, {"FilePrintReport", kOff}, {"FilePrint", kOff},
            {"FileExit", kOn}, {"EditCut", kOff}, {"EditCopy", kOff}, {"EditPaste", kOff},
            {"EditPreferences", kOff}, {"View1", kOff}, {"ToolbarCommunication", kCheckedOn},
            {"ToolbarMain", kCheckedOn}, {"ToolbarEvents", kCheckedOn},
            {"ToolbarChannels", kCheckedOn}, {"ToolbarGraphicControl", kCheckedOn},
            {"ToolsFirstEvent", kOff}, {"ToolsPreviousEvent", kOff}, {"ToolsNextEvent", kOff},
            {"ToolsLastEvent", kOff}, {"ToolsZoomIn", kOff}, {"ToolsZoomOut", kOff},
            {"ToolsRestoreZoom", kOff}, {"WindowsTile", kOn}, {"WindowsCascade", kOn},
            {"WindowsArrangeIcons", kOn}, {"About1", kOn},
            {"Comms", kOn}, {"SelectorPserie", kOn}, {"BotonDownload2", kOn},
            {"Main", kOn}, {"BotonLoad", kOn}, {"BotonGrabar", kOff}, {"BotonImprimir", kOff},
            {"BotonExportar", kOff}, {"BarraCanales", kHidden}, {"CheckCanal1", kOn},
            {"Events", kOn}, {"BotonPrimerEvento", kOff}, {"BotonEventoPrevio", kOff},
            {"BotonSiguienteEvento", kOff}, {"BotonUltimoEvento", kOff},
            {"SelectorDiaInic", kOff}, {"SelectorDiaFin", kOff}, {"BotonZoomMas", kOff},
            {"BotonZoomMenos", kOff}, {"BarraGraphicControl", kHidden},
            {"Maximum", kCheckedOn}, {"Average", kCheckedOn}, {"Minimum", kCheckedOn},
            {"Eventos", kCheckedOn}, {"RestoreZoom2", kOff}, {"LeftAxisVerticalScale", kOff},
            {"RightAxisVerticalScale", kOff}, {"ZoomIn2", kOn}, {"RestoreZoom3", kOff},
            {"ExportTransient3", kOn}, {"UndoSummary", kHiddenOff}, {"CutSummary", kOn},
            {"SelectallSummary", kHiddenOff},
        },
        "design time");
    EXPECT_EQ(vp->FileDown->text(), "&Download");
    EXPECT_EQ(vp->N3->title(), "?");
    EXPECT_EQ(vp->BotonDownload2->toolTip(), "Download recorded data.");
    EXPECT_EQ(vp->SelectorPserie->toolTip(), "Select serial port");
    EXPECT_EQ(vp->Label1->text(), "Display channels:");
    EXPECT_EQ(vp->ViewPages->actions().size(), 17);
    EXPECT_EQ(vp->Modelo, "X");
    EXPECT_EQ(vp->Version, 0);
    EXPECT_TRUE(vp->ControlesListos);
}

// An icon theme of a test's own, the theme while it lives: `nombres` as 16 x 16 icons.
class TemaDePrueba {
public:
    // The current search paths and theme name are saved before anything is changed, so the
    // destructor can put them back.
    explicit TemaDePrueba(const QStringList& nombres)
        : rutas_(QIcon::themeSearchPaths()), nombre_(QIcon::themeName()) {
        const QDir tema(carpeta_.filePath("prueba"));
        tema.mkpath("16x16/actions");
        QFile indice(tema.filePath("index.theme"));
        // The index declares one directory of fixed 16 pixel icons. It is written only when the
        // file opens; otherwise the folder holds just the images.
        if (indice.open(QIODevice::WriteOnly)) {
            indice.write("[Icon Theme]\nName=prueba\nDirectories=16x16/actions\n\n"
                         "[16x16/actions]\nSize=16\nType=Fixed\n");
        }
        QImage muestra(16, 16, QImage::Format_ARGB32);
        muestra.fill(Qt::red);
        // Each name becomes a PNG file under 16x16/actions, so a theme lookup of that name finds a
        // plain red square.
        for (const QString& n : nombres) muestra.save(tema.filePath("16x16/actions/" + n + ".png"));
        QIcon::setThemeSearchPaths({carpeta_.path()});
        QIcon::setThemeName("prueba");
    }
    // After this body runs, carpeta_ is destroyed last of the members, so the folder is removed
    // only once Qt no longer points at it.
    ~TemaDePrueba() {
        QIcon::setThemeSearchPaths(rutas_);
        QIcon::setThemeName(nombre_);
    }
    // A copy would restore the saved theme a second time when it was destroyed, so copying is
    // ruled out.
    TemaDePrueba(const TemaDePrueba&) = delete;
    TemaDePrueba& operator=(const TemaDePrueba&) = delete;

private:
    QTemporaryDir carpeta_;
    QStringList rutas_;
    QString nombre_;
};

// The tool bars show the desktop theme's icon of each command. Where the theme has none, print
// and export are not the blank sheet and the magnifier of the style.
TEST_F(MainWindowTest, ToolBarIconsComeFromTheDesktopTheme) {
    // Each pair is a tool button's object name and the theme icon name that button is expected to
    // carry.
    const std::pair<const char*, const char*> botones[] = {
        {"BotonDownload2", "go-down"},
        {"ButtonSettingsM620", "document-properties"},
        {"BotonLoad", "document-open"},
        {"BotonGrabar", "document-save"},
        {"BotonImprimir", "document-print"},
        {"BotonExportar", "document-export"},
        {"BotonPrimerEvento", "media-skip-backward"},
        {"BotonEventoPrevio", "media-seek-backward"},
        {"BotonSiguienteEvento", "media-seek-forward"},
        {"BotonUltimoEvento", "media-skip-forward"},
    };
    // A missing button gives a null icon, so the checks below fail for that button instead of
    // crashing.
    const auto icono = [this](const char* boton) {
        auto* b = vp->findChild<QToolButton*>(boton);
        return b != nullptr ? b->icon() : QIcon();
    };
    {
        QStringList nombres;
        for (const auto& [boton, nombre] : botones) nombres << nombre;
        TemaDePrueba tema(nombres);
        // The window is rebuilt while the test theme is current, so its buttons are made under
        // that theme.
        vp = std::make_unique<TVP>();
        for (const auto& [boton, nombre] : botones) EXPECT_EQ(icono(boton).name(), nombre) << boton;
    }
    // This theme has no icons at all, yet every button must still get an icon that is not null.
    TemaDePrueba sinIconos({});
    vp = std::make_unique<TVP>();
    for (const auto& [boton, nombre] : botones) EXPECT_FALSE(icono(boton).isNull()) << boton;
    // Icons are compared as rendered 16 x 16 images, because QIcon offers no equality of its own.
    const auto imagen = [](const QIcon& i) { return i.pixmap(16, 16).toImage(); };
    EXPECT_NE(imagen(icono("BotonImprimir")), imagen(vp->style()->standardIcon(QStyle::SP_FileIcon)));
    EXPECT_NE(imagen(icono("BotonExportar")), imagen(vp->style()->standardIcon(QStyle::SP_FileDialogContentsView)));
}

TEST_F(MainWindowTest, HabilitaComandosSwitchesTheDocumentCommandsTogether) {
    const std::vector<const char*> together = {
        "BotonGrabar", "BotonImprimir", "BotonExportar", "FileSaveAs", "FileExport",
        "FileClose", "FileCloseAll", "FilePrintReport", "FilePrint", "EditCopy", "CopySummary",
        "EditPreferences", "View1", "ViewPages", "ViewChannels", "ToolsFirstEvent",
        "ToolsPreviousEvent", "ToolsNextEvent", "ToolsLastEvent", "ToolsZoomIn", "ToolsZoomOut",
        "WindowsTile", "WindowsCascade", "WindowsArrangeIcons", "SelectorDiaInic",
        "SelectorDiaFin", "Average", "Maximum", "Minimum", "Eventos"};
    // A selected day and an enabled event button are set up first, so the final checks can show
    // that switching the commands off clears both.
    vp->SelectorDiaInic->addItems({"01/03/2026", "02/03/2026"});
    vp->SelectorDiaInic->setCurrentIndex(1);
    vp->BotonUltimoEvento->setEnabled(true);

    // The loop runs on first and then off, so the state left at the end is the one after
    // HabilitaComandos(false).
    for (bool on : {true, false}) {
        vp->HabilitaComandos(on);
        for (const char* name : together) {
            EXPECT_EQ(StateOf(name).enabled, on) << name << " with " << on;
        }
        // These two tool bar items follow the switch in both enabled and checked state.
        for (const char* name : {"ToolbarGraphicControl", "ToolbarChannels"}) {
            EXPECT_EQ(StateOf(name).enabled, on) << name;
            EXPECT_EQ(StateOf(name).checked, on) << name;
        }
        EXPECT_EQ(!vp->BarraGraphicControl->isHidden(), on);
        // Not part of the group.
        EXPECT_FALSE(vp->EditCut->isEnabled());
        EXPECT_FALSE(vp->ToolsRestoreZoom->isEnabled());
    }
    EXPECT_EQ(vp->SelectorDiaInic->currentIndex(), -1);
    EXPECT_FALSE(vp->BotonUltimoEvento->isEnabled());
}

TEST_F(MainWindowTest, StringTableHoldsTheHiddenTexts) {
    int labels = 0;
    for (QLabel* label : vp->findChildren<QLabel*>()) {
        const QString name = label->objectName();
        // Label1 is skipped because it is the visible "Display channels:" label. Every other label
        // whose name starts with Cadena or Label counts, and all 131 must be hidden.
        if (name == "Label1" || !(name.startsWith("Cadena") || name.startsWith("Label"))) continue;
        ++labels;
        EXPECT_TRUE(label->isHidden()) << name.toStdString();
    }
    EXPECT_EQ(labels, 131);
    EXPECT_EQ(vp->CadenaNoInstDetected->text(), "No instrument detected");
    EXPECT_EQ(vp->CadenaMainsPreferences->text(), "Mains Signaling ");
    EXPECT_EQ(vp->CadenaFrom->text(), "From ");
    EXPECT_EQ(vp->CadenaTo->text(), " to ");
    EXPECT_EQ(vp->CadenaMessageBoxExportar->text(), " already exists. Replace it?");
    EXPECT_EQ(vp->CadenaPorcentaje->text(), "%H1");
    EXPECT_TRUE(vp->LabelLUSplash->text().endsWith(
        ". Switch the instrument on BEFORE connecting the serial cable."));

    EXPECT_TRUE(vp->Fases_US_Delta->isHidden());
    EXPECT_EQ(TVP::Linea(vp->Fases_US_Delta, 2), "C-A");
    EXPECT_EQ(TVP::Linea(vp->Fases_Euro, 4), "Total");
    EXPECT_EQ(TVP::Linea(vp->CabecerasSumario, 4), "Number of DC recordings");
    EXPECT_EQ(TVP::Linea(vp->CabecerasSumario, 14), "Number of rapid voltage changes");
    EXPECT_EQ(TVP::Linea(vp->CabecerasRejilla, 1), "Function");
    EXPECT_EQ(TVP::Linea(vp->CabecerasRejilla, 3), "");
}

TEST_F(MainWindowTest, ToolBarItemsToggleTheirBars) {
    vp->show();
    // Triggering the checkable item flips its check first, and the handler then hides or shows the
    // bar to match.
    vp->ToolbarMain->trigger();
    EXPECT_FALSE(vp->ToolbarMain->isChecked());
    EXPECT_TRUE(vp->Main->isHidden());
    vp->ToolbarMain->trigger();
    EXPECT_TRUE(vp->ToolbarMain->isChecked());
    EXPECT_FALSE(vp->Main->isHidden());

    // Called from code, the handler inverts the check itself.
    vp->ToolbarEventsClick();
    EXPECT_FALSE(vp->ToolbarEvents->isChecked());
    EXPECT_TRUE(vp->Events->isHidden());

    // Closing the bar itself also unchecks its item in the menu.
    vp->CommsClose();
    EXPECT_FALSE(vp->ToolbarCommunication->isChecked());
    EXPECT_TRUE(vp->Comms->isHidden());
}

TEST_F(MainWindowTest, SelectorListsThePortsInPathOrder) {
    // The selector shows a device name for the first two ports and the path itself for the third.
    // PuertosSerie holds the paths in the same order, so entry i of the selector maps to path i.
    EXPECT_EQ(vp->SelectorPserie->count(), 3);
    EXPECT_EQ(vp->SelectorPserie->itemText(0), "ZAVIK RQM620");
    EXPECT_EQ(vp->SelectorPserie->itemText(1), "ZAVIK M640");
    EXPECT_EQ(vp->SelectorPserie->itemText(2), "/dev/ttyUSB1");
    ASSERT_NE(vp->PuertosSerie, nullptr);
    EXPECT_EQ(*vp->PuertosSerie, (QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
}

// A data window as far as the main window sees it; it records the calls it receives.
class FakeDataWindow : public QMdiSubWindow, public DataWindowLink {
public:
    // With delete-on-close, a closed window disappears from the MDI area's list once events are
    // processed; item_ is parented to the window and is deleted with it.
    explicit FakeDataWindow(bool empty) : empty_(empty) {
        setAttribute(Qt::WA_DeleteOnClose);
        item_ = new QAction(this);
    }
    QMdiSubWindow* Ventana() override { return this; }
    QAction* ItemMenuVentana() override { return item_; }
    bool SinRegistros() const override { return empty_; }
    void LlenaSelectoresDia() override { calls.append("LlenaSelectoresDia"); }
    void SincronizaSelectoresDia() override { calls.append("SincronizaSelectoresDia"); }
    void MuestraOpcionesSeries() override { calls.append("MuestraOpcionesSeries"); }
    void ActualizaBotonesZoom() override { calls.append("ActualizaBotonesZoom"); }
    void CambioPaginaPestanyas() override { calls.append("CambioPaginaPestanyas"); }
    void MarcaVerCursores(bool on) override { calls.append(on ? "Cursores on" : "Cursores off"); }

    // When set, the close event is ignored, so the window stays open and a close or exit that
    // reaches it is refused.
    bool refuseClose = false;
    QStringList calls;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (refuseClose) {
            event->ignore();
            return;
        }
        // The menu item is taken out before the close goes ahead, so the Windows menu loses it at
        // once, before the deferred deletion.
        VP->QuitaVentanaDeMenu(item_);
        QMdiSubWindow::closeEvent(event);
    }

private:
    bool empty_;
    QAction* item_;
};

class WindowsTest : public MainWindowTest {
protected:
    // Opens a window the way the tests need: added to the MDI area, shown, commands enabled, and
    // listed in the Windows menu under its caption.
    FakeDataWindow* Add(const QString& caption, bool empty = false) {
        auto* window = new FakeDataWindow(empty);
        window->setWindowTitle(caption);
        vp->AreaMDI->addSubWindow(window);
        window->show();
        vp->HabilitaComandos(true);
        vp->AnadeVentanaAMenu(caption, window);
        return window;
    }
    int Open() const { return static_cast<int>(vp->AreaMDI->subWindowList().size()); }
    // Deletion is deferred, so events are processed until no sub window is left.
    bool AllClosed() { return ProcessEventsUntil([this] { return Open() == 0; }); }
};

TEST_F(WindowsTest, WindowsMenuListsAndShowsTheDataWindows) {
    vp->show();
    FakeDataWindow* a = Add("a.kvd");
    FakeDataWindow* b = Add("b.kvd");
    EXPECT_TRUE(vp->Windows1->actions().contains(a->ItemMenuVentana()));
    EXPECT_EQ(b->ItemMenuVentana()->text(), "b.kvd");

    // Triggering a window's menu item makes that window the current one.
    a->ItemMenuVentana()->trigger();
    EXPECT_EQ(vp->AreaMDI->currentSubWindow(), a);

    // Closing a window that is not the last changes only the menu.
    QAction* itemA = a->ItemMenuVentana();
    a->close();
    EXPECT_FALSE(vp->Windows1->actions().contains(itemA));
    // While one window is still open, the document commands stay enabled.
    ASSERT_TRUE(ProcessEventsUntil([this] { return Open() == 1; }));
    EXPECT_TRUE(vp->FileSaveAs->isEnabled());

    // These controls are switched on first so the check after the last close shows that it turns
    // them off again.
    vp->ZoomIn2->setEnabled(true);
    vp->BarraCanales->show();
    b->close();
    ASSERT_TRUE(AllClosed());
    ExpectStates({{"FileSaveAs", kOff}, {"FileClose", kOff}, {"View1", kOff},
                  {"ToolsZoomIn", kOff}, {"ZoomIn2", kOff}, {"RestoreZoom2", kOff},
                  {"BarraCanales", kHiddenOff}, {"BarraGraphicControl", kHidden},
                  {"ToolbarChannels", kOff}},
                 "after the last close");
}

TEST_F(WindowsTest, RefrescaVentanaActivaFollowsTheActiveWindow) {
    vp->show();
    FakeDataWindow* empty = Add("empty", true);
    // A window that reports it has no records receives no calls.
    vp->RefrescaVentanaActiva();
    EXPECT_TRUE(empty->calls.isEmpty());

    FakeDataWindow* full = Add("full");
    vp->AreaMDI->setActiveSubWindow(full);
    vp->VerCursores2->setChecked(true);
    vp->RefrescaVentanaActiva();
    // The six calls arrive in this order, and the last one carries the state of VerCursores2.
    EXPECT_EQ(full->calls, (QStringList{"LlenaSelectoresDia", "SincronizaSelectoresDia",
                                        "MuestraOpcionesSeries", "ActualizaBotonesZoom",
                                        "CambioPaginaPestanyas", "Cursores on"}));
}

TEST_F(WindowsTest, CloseAllClosesEveryWindow) {
    vp->show();
    Add("1");
    Add("2");
    Add("3");
    vp->FileCloseAll->trigger();
    EXPECT_TRUE(AllClosed());
}

TEST_F(WindowsTest, RefusedExitKeepsRunningAndThePortListIsRebuilt) {
    vp->show();
    vp->SelectorPserie->setCurrentIndex(2);
    Add("saved");
    FakeDataWindow* modified = Add("modified");
    modified->refuseClose = true;

    vp->FileExit->trigger();
    // Exit closes the window that allows it, stops at the one that refuses, and leaves the main
    // window visible with PuertosSerie released.
    ASSERT_TRUE(ProcessEventsUntil([this] { return Open() == 1; }));
    EXPECT_TRUE(vp->isVisible());
    EXPECT_EQ(vp->PuertosSerie, nullptr);

    vp->RecargaPuertosSerie();
    ASSERT_NE(vp->PuertosSerie, nullptr);
    // The rebuilt list keeps the selection at index 2, which still maps to the same path.
    EXPECT_EQ(vp->SelectorPserie->currentIndex(), 2);
    EXPECT_EQ(vp->PuertosSerie->at(2), "/dev/ttyUSB1");
    EXPECT_EQ(vp->SelectorPserie->count(), vp->PuertosSerie->size());

    modified->refuseClose = false;
    vp->FileExitClick();
    EXPECT_TRUE(AllClosed());
    EXPECT_FALSE(vp->isVisible());
}

TEST_F(WindowsTest, TileCascadeAndArrangeKeepEveryWindow) {
    vp->resize(800, 600);
    vp->show();
    Add("1");
    // A minimized window is included, so arranging icons has something to act on; all three
    // commands must keep both windows open.
    Add("2")->showMinimized();
    vp->WindowsTile->trigger();
    vp->WindowsCascade->trigger();
    vp->WindowsArrangeIcons->trigger();
    EXPECT_EQ(Open(), 2);
}

TEST_F(MainWindowTest, AboutNamesTheVersion) {
    // Captures the texts of message boxes instead of showing them.
    ScriptedDialogs dialogs;
    vp->About1->trigger();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Zavik Lumetra 2.9.2"});
}

TEST_F(UiTest, ProgramStartsAndQuitsCleanlyWithoutQtWarnings) {
    // Static, because a lambda with no captures is needed to convert to a QtMessageHandler
    // function pointer. It is cleared here since it outlives each run.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) {
            // The offscreen platform notes that it cannot pass size hints to a window manager.
            if (text.contains("does not support propagateSizeHints")) return;
            // Debug and info messages are dropped; warnings and anything more severe are
            // collected.
            if (type != QtDebugMsg && type != QtInfoMsg) warnings.append(text);
        });
    {
        ScriptedDialogs dialogs;
        auto forms = CreaFormularios({});
        forms->VP->showMaximized();
        ASSERT_TRUE(ProcessEventsUntil([&] { return forms->VP->isVisible(); }));
        forms->SplashScreen->Image1Click();
        forms->VP->FileExit->trigger();
        EXPECT_TRUE(ProcessEventsUntil([&] { return !forms->VP->isVisible(); }));
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

}  // namespace
