#pragma once
// Program start: the seven forms that live for the whole run, created once in this order: the
// main window, the splash screen, the download dialog, the vertical-scale dialog, the preferences
// dialog, the RQM620 settings dialog and the report dialog. The order matters: the download
// dialog selects the stored port in the selector that the main window filled, the preferences
// dialog loads the trace colours into the main window, and the report dialog, made last, has the
// main window open the file named on the command line.

#include <QApplication>
#include <QStringList>

#include <memory>
#include <vector>

#include "LumetraSplash.h"
#include "VAMO_dlgdown.h"
#include "VAMO_dlggraficos.h"
#include "VAMO_dlgpreferences.h"
#include "VAMO_dlgreport.h"
#include "VAMO_dlgsettingsM620.h"
#include "VAMO_vp.h"

struct Formularios {
    // Destroyed in reverse order, the main window last.
    std::unique_ptr<TVP> VP;
    std::unique_ptr<TSplashScreen> SplashScreen;
    std::unique_ptr<TDialDescarga> DialDescarga;
    std::unique_ptr<TDialogoGraficos> DialogoGraficos;
    std::unique_ptr<TDialPreferences> DialPreferences;
    std::unique_ptr<TDlgSettingsM620> DlgSettingsM620;
    std::unique_ptr<TDlgInforme> DlgInforme;
    // The forms in the order in which they were created.
    std::vector<QWidget*> Orden;
};

// Creates the seven forms; `argumentos` are the command-line arguments after the program name.
std::unique_ptr<Formularios> CreaFormularios(const QStringList& argumentos);

// Shows the application's exception box with the text.
void MuestraExcepcion(const QString& texto);

// The application object: an exception that escapes an event handler is shown in the exception
// box (its text for a standard exception, an empty text for any other), and the program goes on.
class LumetraApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
