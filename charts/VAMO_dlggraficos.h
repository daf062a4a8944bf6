#pragma once
// The "Vertical Scale" dialog: automatic or fixed range of a chart's vertical axis, for that chart
// alone or for the charts of its group of four. A fixed range is kept as a manual scale of the
// chart's panel, so the page routines leave it in place on every redraw.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>

#include "Chart.h"

class GraficosPanel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TDialogoGraficos : public QDialog {
    Q_OBJECT
public:
    explicit TDialogoGraficos(QWidget* parent = nullptr);
    ~TDialogoGraficos() override;

    // The dialog of the program; none before it is made or after it is gone.
    static TDialogoGraficos* Actual();

    void FormCreate();

    QGroupBox* GroupBoxAxis = nullptr;
    QLabel* LabelChannel = nullptr;
    QGroupBox* GroupBoxSettings = nullptr;
    QRadioButton *EscalaAutomatica = nullptr, *EscalaManual = nullptr;
    QLineEdit *EscalaInf = nullptr, *EscalaSup = nullptr;
    QLabel* StaticText2 = nullptr;
    QCheckBox* CheckTodosGraficos = nullptr;
    QPushButton *BotonOK = nullptr, *BotonCancelarDlgGraf = nullptr;
    QLabel *LabelMaxMustBe = nullptr, *LabelMinInvFormat = nullptr, *LabelMaxInvFormat = nullptr;
    QLabel* LabelLimitsMustBe = nullptr;

    // The axis edited, its chart, the chart's slot and its panel.
    lumetra::plot::AxisSide EjeSeleccionado = lumetra::plot::AxisSide::Left;
    int IndiceGrafico = -1;
    QPointer<lumetra::plot::Chart> GraficoSeleccionado;
    GraficosPanel* PanelGraficos = nullptr;

    // The decimal separator of the user's number format, with which the edits show and read numbers.
    QString SeparadorDecimal = QStringLiteral(".");

    // Fills the dialog for an axis of a chart of the panel, without showing it. `porEje`: opened by
    // a click on the axis, where an automatic axis leaves the edits' texts as they were.
    void Prepara(GraficosPanel* panel, lumetra::plot::Chart* chart, lumetra::plot::AxisSide eje, bool porEje);

    void EscalaAutomaticaClick();
    void EscalaManualClick();
    void EscalaInfExit();
    void EscalaSupExit();
    void BotonOKClick();
    void BotonCancelarDlgGrafClick();

    // A number typed in the user's format; nothing for a text that is not one, which a thousands
    // separator makes it too.
    std::optional<double> Numero(const QString& texto) const;
    QString Texto(double valor) const;
    // A format message whose hint "##,###" shows the decimal separator that the edits take.
    QString MensajeFormato(const QLabel* etiqueta) const;
    // The message of limits the axis cannot draw, with the accepted ones in the user's format.
    QString MensajeLimites() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void AjustaTamano();
    lumetra::plot::ChartAxis* Eje() const;
    // Whether inf..sup are the limits that the edits show for the axis as it stands: these are
    // taken back whatever their size, as the data may range beyond the limits that can be typed.
    bool SonLimitesDelEje(double inf, double sup) const;
    // Whether the edits can show inf..sup as two texts that they take again: limits that the
    // "0.###" texts round together, or closer than the least span, could not be taken back on the
    // next opening.
    bool SeReescriben(double inf, double sup) const;
    // Why the numbers in the edits are refused; empty when they are taken.
    QString FalloLimites(double inf, double sup) const;
    // The limits that OK applies: the texts as the dialog wrote them stand for the axis's own
    // limits, which the rounding of those texts must not move.
    std::pair<double, double> LimitesElegidos() const;
    // Checks both edits on leaving `dejada`. On a fault tells the user once, naming the edit whose
    // text is not a number (else the order of the two, else the limits the axis can draw), and
    // puts that edit (else the one left) back to the axis limit.
    bool ValidaEdiciones(QLineEdit* dejada);
    void AplicaEleccion(lumetra::plot::Chart& grafico, int slot, double sup, double inf);

    bool avisando_ = false;  // a message of the checks is open
};
