#pragma once
// What the download dialog and the RQM620 settings dialog use of the main window: its port
// selector with the parallel list of port names, the RQM620 settings button rule, and the initial
// folder of its save dialog. The main window implements it.

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace lumetra {

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    virtual QWidget* Ventana() = 0;
    virtual QComboBox* SelectorPuertos() = 0;
    // The port names of the selector's items, null when the list is absent.
    virtual const QStringList* NombresPuertos() const = 0;
    virtual void RecargaPuertosSerie() = 0;
    // The RQM620 settings button is enabled, with its picture, only while the selector shows
    // "ZAVIK RQM620".
    virtual void ActualizaBotonSettingsM620() = 0;
    virtual QString DirectorioGrabar() const = 0;
    virtual void SetDirectorioGrabar(const QString& carpeta) = 0;
};

}  // namespace lumetra
