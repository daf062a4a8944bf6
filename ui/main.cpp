// Lumetra: program start.

#include <QApplication>
#include <QScreen>

#include <exception>

#include "Fuentes.h"
#include "ProcessStart.h"
#include "Startup.h"
#include "Translation.h"

int main(int argc, char* argv[]) {
    lumetra::PreparaProceso();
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
