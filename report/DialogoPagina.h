#pragma once
// The printer set-up dialog of the Print Setup command: the paper size and orientation of the next
// printouts, and the printer when the machine has any. It works on printing to a PDF file as well
// as on a printer; confirmed, it sets the printer that Print and Print Report print to.

#include <QDialog>
#include <QPageSize>

class QComboBox;
class QLabel;
class QPrinter;
class QRadioButton;

namespace lumetra::informe {

// A paper's width and height in millimetres as a user reads them, in the language's numbers and
// unit: "100 x 150 mm", to a tenth of a millimetre.
QString TextoMedidaPapel(const QSizeF& milimetros);

class DialogoPagina : public QDialog {
    Q_OBJECT
public:
    DialogoPagina(QPrinter& impresora, QWidget* padre);

    // Gives the printer the choices, then closes.
    void accept() override;

    // The printer list (the PDF file first, then the machine's printers; an item's data is the
    // printer's name, empty for the PDF file) shows only when the machine has a printer.
    QLabel* EtiquetaImpresora = nullptr;
    QComboBox* Impresoras = nullptr;
    // An item's data is the QPageSize::PageSizeId; QPageSize::Custom for the printer's own size.
    QComboBox* Papel = nullptr;
    QRadioButton* Vertical = nullptr;
    QRadioButton* Horizontal = nullptr;

private:
    // The sizes the chosen printer takes (common sizes for a PDF file), keeping `elegido` chosen.
    void LlenaPapeles(const QPageSize& elegido);
    // The size of the chosen item.
    QPageSize PapelElegido() const;

    QPrinter& impresora_;
    // The printer's paper when the dialog opened: the custom item stands for it.
    QPageSize propio_;
};

}  // namespace lumetra::informe
