#pragma once
// The "Preferences" dialog of the trace colours: one small colour button for each editable entry
// of the table (79 of the 93), grouped as the chart pages group their quantities. The constructor
// loads the stored colours into the main window's table, creating the stored key with the default
// colours on the first run; every showing loads them again, so choices left by Cancel are gone.

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

#include "Dialogs.h"
#include "TraceColours.h"

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace lumetra {
// The text of one of the main window's hidden string-table labels, by its name ("CadenaTension");
// a null string for a name it does not know.
using TextoCadena = std::function<QString(const QString& nombre)>;
}  // namespace lumetra

class TDialPreferences : public QDialog {
    Q_OBJECT
public:
    // `colores` is the main window's table, which the dialog loads and changes. `cadenas` gives the
    // row labels the main window's texts; without it, or for a text it does not give, a row shows
    // its English caption.
    explicit TDialPreferences(lumetra::TablaColores& colores, QWidget* parent = nullptr,
                              lumetra::TextoCadena cadenas = {});

    void FormCreate();
    void FormShow();
    // Loads the table from the settings subkey "Color" into the main window and the buttons, and
    // the row labels' texts; on the first run stores the default colours instead.
    void LeeColores();
    // The shared handler of the colour buttons; `indice` = row * 3 + column of the entry.
    void BColorTension0Click(int indice);
    void BotonColorDefaultClick();
    void BotonColorOKClick();
    void BotonColorCancelClick();

    // The colour a button shows; 0 for an entry without a button.
    lumetra::TColor ColorBoton(int indice) const;

    QGroupBox* GroupBoxTraceColor = nullptr;
    QGroupBox* RMSTab = nullptr;
    QGroupBox* FrecUnbalTab = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* MainsSignalingTab = nullptr;
    QGroupBox* FlickerTab = nullptr;
    QGroupBox* EnergyTab = nullptr;
    QGroupBox* EventProfilesTab = nullptr;
    // The row labels by row, and the colour buttons by entry (null where an entry has none).
    std::array<QLabel*, lumetra::kFilasColor> LabelColor{};
    std::array<QToolButton*, lumetra::kColores> BColor{};
    QPushButton* BotonColorDefault = nullptr;
    QPushButton* BotonColorOK = nullptr;
    QPushButton* BotonColorCancel = nullptr;
    // The colour chooser: it opens with the colour it last returned.
    lumetra::ColorRequest ColorDialog1;

    // Runs FormShow and centres the dialog on the screen before it becomes visible.
    void setVisible(bool visible) override;

private:
    void CreaControles();
    QGroupBox* CreaGrupo(int grupo);
    void CreaFila(QGroupBox* caja, int fila, int linea);
    void AsignaColorBoton(int indice, lumetra::TColor color);
    void PonTextosEtiquetas();
    void AjustaTamano();
    void JuntaUltimasColumnas();
    void CentraEnPantalla();

    lumetra::TablaColores& Colores;
    lumetra::TextoCadena Cadenas;
    // The columns of group boxes, each a stack of groups ending in a stretch.
    QHBoxLayout* Columnas = nullptr;
    // The colours of the buttons; entries without a button stay 0.
    std::array<lumetra::TColor, lumetra::kColores> ColoresBotones{};
};
