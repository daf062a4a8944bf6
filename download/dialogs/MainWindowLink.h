#pragma once
// What the download dialog and the RQM620 settings dialog use of the main window: its port
// selector with the parallel list of port names, the RQM620 settings button rule, and the initial
// folder of its save dialog. The main window implements it.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "Configuration.h"
#include "FormatSettings.h"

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
    // The user's number and date formats.
    virtual FormatSettings FormatosUsuario() const { return {}; }
    virtual void SetDirectorioGrabar(const QString& carpeta) = 0;

    // The identity of the instrument last identified (model, firmware, serial number).
    virtual void SetModelo(const QString& texto) { (void)texto; }
    virtual void SetFirmware(const QString& texto) { (void)texto; }
    virtual void SetNumeroSerie(const QString& texto) { (void)texto; }
    // Hand-over of a serial download: the main window keeps the memory image and the clock
    // offset (days, whole seconds) and opens the recording in a new data window.
    virtual void EntregaDescarga(const std::vector<std::uint8_t>& imagen, double desfaseReloj,
                                 const Configuration& config) {
        (void)imagen, (void)desfaseReloj, (void)config;
    }
    // Hand-over of a handheld download: the log-store file and the screen picture (full paths;
    // the stored screens "G6xScreen<n>.bmp" lie in the same folder).
    virtual void EntregaDescargaG6x(const QString& almacen, const QString& pantalla) {
        (void)almacen, (void)pantalla;
    }
};

}  // namespace lumetra
