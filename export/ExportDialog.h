#pragma once
// The export dialog: Qt's own save-file dialog (never the platform's) with a panel of check boxes
// under its file list, one box per line of CheckBoxesNames(). The caller sets each box's checked
// and enabled state for the next showing, runs the dialog and reads the chosen file and the boxes.
// The boxes stand in columns, read down each column, as many columns as the dialog's width holds;
// the panel scrolls when they need more height than the screen leaves.

#include <QFileDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QScrollArea;
class QWidget;

namespace lumetra {
class EmptyStartFolder;
}

class TExportDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TExportDialog(QWidget* parent = nullptr);

    const QStringList& CheckBoxesNames() const { return FLines; }
    void SetCheckBoxesNames(const QStringList& nombres) { FLines = nombres; }
    // The checked state of box `indice`; false out of range and before the box first showed.
    bool Checked(int indice) const;
    // The checked and enabled states box `indice` gets at the next showing (true by default);
    // a negative index is ignored.
    void SetInitVal(int indice, bool valor);
    void SetEnabled(int indice, bool valor);
    // Box `indice` once it exists (from the first showing on), else null.
    QCheckBox* CheckBox(int indice) const;
    // The panel that carries the boxes, and the scrolling frame that shows it.
    QWidget* Panel() const { return FPanel; }
    QScrollArea* PanelFrame() const { return FMarco; }

    // Sizes the dialog for a screen's free room `area`: as large as its layout wishes, at most the
    // area less the window frame's room. Each showing does this for its screen.
    void FitInto(const QRect& area);

    // Lays out the boxes with their states, shows the dialog modally and answers whether the
    // user chose a file; FileName() is then the file the user named.
    bool Execute();
    QString FileName() const;
    void accept() override;

    // Tests run the dialog without a screen: the answerer is called in place of the modal loop,
    // after the boxes are laid out, and answers as the user would (null restores the dialog).
    using Answerer = std::function<bool(TExportDialog&)>;
    static void SetAnswerer(Answerer answerer);

signals:
    // The user toggled box `indice`, with the mouse or the keyboard.
    void CajaPulsada(int indice);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Made in `inicio`, which lives until the constructor has sent the dialog to its own folder.
    TExportDialog(QWidget* parent, const lumetra::EmptyStartFolder& inicio);

    // Creates the boxes that are missing and applies names and states.
    void DoShow();
    // Places the shown boxes in as many columns as the frame's width holds.
    void Reparte();
    // The shown boxes, in order.
    std::vector<QCheckBox*> CajasVisibles() const;
    static bool Estado(const std::vector<bool>& estados, int indice);
    static void Guarda(std::vector<bool>& estados, int indice, bool valor);

    QScrollArea* FMarco = nullptr;
    QWidget* FPanel = nullptr;
    std::vector<bool> FInitVal;
    std::vector<bool> FEnabled;
    QStringList FLines;
    std::vector<QCheckBox*> FCheckBoxes;
    QString FElegido;
};
