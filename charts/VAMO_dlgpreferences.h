#pragma once
// The "Preferences" dialog of the trace colours. Its constructor loads the stored colours into
// the main window's table, creating the stored key with the default colours on the first run.

#include <QDialog>

#include <array>

#include "TraceColours.h"

class TDialPreferences : public QDialog {
    Q_OBJECT
public:
    // `colores` is the main window's table, which the dialog loads and changes.
    TDialPreferences(lumetra::TablaColores& colores, QWidget* parent = nullptr);

    void FormCreate();
    // Loads the table from the settings subkey "Color" into the main window and the buttons.
    void LeeColores();
    void BotonColorDefaultClick();
    void BotonColorOKClick();
    void BotonColorCancelClick();

    lumetra::TColor ColorBoton(int indice) const { return ColoresBotones[indice]; }

private:
    lumetra::TablaColores& Colores;
    // The colours of the dialog's buttons; entries without a button are never used.
    std::array<lumetra::TColor, lumetra::kColores> ColoresBotones{};
};
