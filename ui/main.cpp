// Lumetra: program start.

#include <QApplication>
#include <QScreen>

#include <exception>

#include "ChooserIcons.h"
#include "Fuentes.h"
#include "ProcessStart.h"
#include "Startup.h"
#include "TerminationCleanup.h"
#include "Translation.h"

int main(int argc, char* argv[]) {
    lumetra::PreparaProceso();
    {
        // The choosers' empty folder is made before any thread starts, with the ending signals held
        // back until it is noted: a signal at any moment of the start leaves nothing behind.
        const lumetra::SenalesRetenidas retenidas;
        lumetra::EmptyStartFolder();
    }
    LumetraApplication app(argc, argv);
    // Only the name: a display name set as well would be appended to every window's title bar.
    QApplication::setApplicationName("Lumetra");
    lumetra::SustituyeFuentesArial();
    lumetra::InicializaTraduccion();
    try {
        const std::unique_ptr<Formularios> formularios =
            CreaFormularios(QApplication::arguments().mid(1));
        // The full screen also where no window manager maximises the window.
        if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
            formularios->VP->setGeometry(pantalla->availableGeometry());
        }
        formularios->VP->showMaximized();
        formularios->SplashScreen->raise();
        QApplication::exec();
    } catch (const std::exception& e) {
        MuestraExcepcion(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        MuestraExcepcion(QString());
    }
    return 0;
}
