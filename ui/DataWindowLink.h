#pragma once
// What the main window asks of a data window: the data window implements it next to its
// QMdiSubWindow, so the main window can bring its own controls in line with the active one and
// list it in the Windows menu.

class QAction;
class QMdiSubWindow;

namespace lumetra {

class DataWindowLink {
public:
    virtual ~DataWindowLink() = default;

    virtual QMdiSubWindow* Ventana() = 0;
    // The window's own item of the Windows menu.
    virtual QAction* ItemMenuVentana() = 0;
    virtual bool SinRegistros() const = 0;

    virtual void LlenaSelectoresDia() = 0;
    virtual void SincronizaSelectoresDia() = 0;
    virtual void MuestraOpcionesSeries() = 0;
    virtual void ActualizaBotonesZoom() = 0;
    virtual void CambioPaginaPestanyas() = 0;
    virtual void MarcaVerCursores(bool on) = 0;
};

}  // namespace lumetra
