/*
 * Creates each form as an owned pointer inside Formularios and appends its raw pointer to Orden as
 * it goes. The main window comes first, because every later form takes it as parent or reference.
 * The callbacks handed to the splash, preferences and report forms capture raw pointers to the
 * Formularios object and the main window, so they must not run after those are destroyed.
 * LumetraApplication catches exceptions thrown while an event is delivered.
 */
#include "Startup.h"

#include "Dialogs.h"

#include <QLabel>

#include <exception>

std::unique_ptr<Formularios> CreaFormularios(const QStringList& argumentos) {
    auto f = std::make_unique<Formularios>();
    f->VP = std::make_unique<TVP>(argumentos);
    f->Orden.push_back(f->VP.get());
    TVP* vp = f->VP.get();
    // The object keeps this address after the unique_ptr is returned, so the splash callback can
    // hold it.
    Formularios* formularios = f.get();

    f->SplashScreen = std::make_unique<TSplashScreen>(
        [formularios] {
            // DialDescarga is still null until it is created below, so a call before then gives an
            // empty type.
            return formularios->DialDescarga ? formularios->DialDescarga->TipoInstrumento
                                             : QString();
        },
        [vp] { return vp->LabelLUSplash->text(); });
    f->Orden.push_back(f->SplashScreen.get());

    f->DialDescarga = std::make_unique<TDialDescarga>(*vp, vp);
    f->Orden.push_back(f->DialDescarga.get());
    f->DialogoGraficos = std::make_unique<TDialogoGraficos>(vp);
    f->DialogoGraficos->SeparadorDecimal = QString::fromStdString(vp->Formatos.decimalSeparator);
    f->Orden.push_back(f->DialogoGraficos.get());
    // The row labels take the captions of the main window's string table.
    f->DialPreferences = std::make_unique<TDialPreferences>(vp->Colores, vp, [vp](const QString& nombre) {
        // Looks only among the main window's direct children, by object name. A missing label
        // gives an empty text.
        const auto* etiqueta = vp->findChild<QLabel*>(nombre, Qt::FindDirectChildrenOnly);
        return etiqueta != nullptr ? etiqueta->text() : QString();
    });
    f->Orden.push_back(f->DialPreferences.get());
    f->DlgSettingsM620 = std::make_unique<TDlgSettingsM620>(*vp, vp);
    f->Orden.push_back(f->DlgSettingsM620.get());
    f->DlgInforme = std::make_unique<TDlgInforme>([vp] { vp->AbreFicheroInicial(); }, vp);
    f->Orden.push_back(f->DlgInforme.get());
    return f;
}

void MuestraExcepcion(const QString& texto) {
    lumetra::ShowMessage(nullptr, {texto, "Lumetra", lumetra::MessageIcon::Error,
                                   lumetra::MessageButtons::Ok});
}

bool LumetraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        MuestraExcepcion(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        MuestraExcepcion(QString());
    }
    // After an exception, the event is reported as not handled.
    return false;
}
