/*
 * The Vertical Scale dialog for one axis of a chart. Prepara fills it from the panel's manual
 * flags, or from the axis itself for a chart outside the panels. The edits are checked on leaving
 * them, on Enter and on OK, all through ValidaEdiciones. OK then sets the axis directly, or stores
 * manual limits in the panel's arrays and reapplies them with AjustaEjes, for one slot or its
 * group of four. Numbers are read and written with SeparadorDecimal.
 */
#include "VAMO_dlggraficos.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "AjusteEjes.h"
#include "CaptionRoom.h"
#include "Dialogs.h"
#include "EjesGraficos.h"
#include "GraficosPanel.h"
#include "NumberFormat.h"
#include "Translation.h"

using lumetra::plot::AxisSide;
using lumetra::plot::Chart;

namespace {

// The last dialog built; the destructor clears it only while it still points to that dialog.
TDialogoGraficos* gDialogo = nullptr;

constexpr QSize kTamanoDialogo(300, 196);
// The room the settings group keeps right of its last edit, as on its left.
constexpr int kMargenGrupo = 10;

template <typename T>
T* Control(QWidget* padre, const char* nombre, const QRect& lugar, const QString& texto = {}) {
    auto* control = new T(padre);
    control->setObjectName(nombre);
    control->setGeometry(lugar);
    // Chosen at compile time: types without setText, the group boxes here, get their caption
    // through setTitle.
    if constexpr (requires { control->setText(texto); }) control->setText(texto);
    else control->setTitle(texto);
    return control;
}

}  // namespace

TDialogoGraficos::TDialogoGraficos(QWidget* parent) : QDialog(parent) {
    setObjectName("DialogoGraficos");
    setWindowTitle("Vertical Scale");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(kTamanoDialogo);

    GroupBoxAxis = Control<QGroupBox>(this, "GroupBoxAxis", {8, 4, 284, 44}, "Axis");
    LabelChannel = Control<QLabel>(GroupBoxAxis, "LabelChannel", {10, 18, 264, 18});
    GroupBoxSettings = Control<QGroupBox>(this, "GroupBoxSettings", {8, 52, 284, 100}, "Settings");
    EscalaAutomatica = Control<QRadioButton>(GroupBoxSettings, "EscalaAutomatica", {10, 20, 120, 20}, "Automatic");
    EscalaManual = Control<QRadioButton>(GroupBoxSettings, "EscalaManual", {10, 46, 60, 20}, "From");
    EscalaInf = Control<QLineEdit>(GroupBoxSettings, "EscalaInf", {72, 46, 80, 22});
    StaticText2 = Control<QLabel>(GroupBoxSettings, "StaticText2", {158, 48, 24, 18}, "to ");
    EscalaSup = Control<QLineEdit>(GroupBoxSettings, "EscalaSup", {184, 46, 80, 22});
    CheckTodosGraficos = Control<QCheckBox>(GroupBoxSettings, "CheckTodosGraficos", {10, 74, 200, 20},
                                            "Apply to all graphs");
    BotonOK = Control<QPushButton>(this, "BotonOK", {60, 160, 80, 26}, "O.K.");
    BotonCancelarDlgGraf = Control<QPushButton>(this, "BotonCancelarDlgGraf", {160, 160, 80, 26}, "Cancel");
    LabelMaxMustBe = Control<QLabel>(this, "LabelMaxMustBe", {}, "Maximum must be higher than minimum");
    LabelMinInvFormat = Control<QLabel>(this, "LabelMinInvFormat", {}, "Minimum value: Invalid format. (Use ##,###)");
    LabelMaxInvFormat = Control<QLabel>(this, "LabelMaxInvFormat", {}, "Maximum value: Invalid format. (Use ##,###)");
    LabelLimitsMustBe = Control<QLabel>(this, "LabelLimitsMustBe", {},
                                        "Minimum and maximum must be between %1 and %2, at least %3 apart");
    // These labels are never shown: they only carry the translatable texts that the checks read
    // back with text().
    for (QLabel* oculta : {LabelMaxMustBe, LabelMinInvFormat, LabelMaxInvFormat, LabelLimitsMustBe}) oculta->hide();
    EscalaInf->setEnabled(false);
    EscalaSup->setEnabled(false);
    BotonOK->setDefault(true);

    connect(EscalaAutomatica, &QRadioButton::clicked, this, &TDialogoGraficos::EscalaAutomaticaClick);
    connect(EscalaManual, &QRadioButton::clicked, this, &TDialogoGraficos::EscalaManualClick);
    connect(EscalaInf, &QLineEdit::editingFinished, this, &TDialogoGraficos::EscalaInfExit);
    connect(EscalaSup, &QLineEdit::editingFinished, this, &TDialogoGraficos::EscalaSupExit);
    // The filter catches Enter in the edits before the default button does (see eventFilter).
    EscalaInf->installEventFilter(this);
    EscalaSup->installEventFilter(this);
    connect(BotonOK, &QPushButton::clicked, this, &TDialogoGraficos::BotonOKClick);
    connect(BotonCancelarDlgGraf, &QPushButton::clicked, this, &TDialogoGraficos::BotonCancelarDlgGrafClick);
    gDialogo = this;
    // Translation comes before AjustaTamano, so that the translated "From" caption is the one
    // measured.
    FormCreate();
    AjustaTamano();
}

TDialogoGraficos::~TDialogoGraficos() {
    if (gDialogo == this) gDialogo = nullptr;
}

TDialogoGraficos* TDialogoGraficos::Actual() { return gDialogo; }

void TDialogoGraficos::FormCreate() { lumetra::TranslateComponent(this); }

// A "From" caption longer than the English one widens its option and moves the edits right; where
// they then pass the group's margin, the groups and the dialog grow by as much and the buttons stay
// centred. In English nothing moves.
void TDialogoGraficos::AjustaTamano() {
    lumetra::MakeRoomInRow({EscalaManual, EscalaInf, StaticText2, EscalaSup});
    // With the starting geometry, EscalaSup ends at x 263, and 264 + 10 - 284 = -10, so nothing
    // grows. If the edits move 16 px right, the sum is 6 and everything grows by 6.
    const int crece = std::max(0, EscalaSup->geometry().right() + 1 + kMargenGrupo - GroupBoxSettings->width());
    if (crece == 0) return;
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBoxAxis, LabelChannel, GroupBoxSettings}) {
        w->resize(w->width() + crece, w->height());
    }
    // The buttons move by half the growth, rounded down, so they stay centred.
    for (QPushButton* b : {BotonOK, BotonCancelarDlgGraf}) b->move(b->x() + crece / 2, b->y());
    setFixedSize(kTamanoDialogo + QSize(crece, 0));
}

lumetra::plot::ChartAxis* TDialogoGraficos::Eje() const {
    // The QPointer turns null once the chart is destroyed, and no axis is returned then.
    return GraficoSeleccionado ? &GraficoSeleccionado->axis(EjeSeleccionado) : nullptr;
}

std::optional<double> TDialogoGraficos::Numero(const QString& texto) const {
    QString t = texto.trimmed();
    if (SeparadorDecimal != QStringLiteral(".")) {
        // With another separator, a dot is refused outright, and the separator is turned into the
        // dot the C locale reads. With ",", "1,5" reads 1.5 while "1.5" reads nothing.
        // RejectGroupSeparator refuses "1,234" when the separator is ".". Infinity and NaN are
        // refused too.
        if (t.contains('.')) return std::nullopt;
        t.replace(SeparadorDecimal, QStringLiteral("."));
    }
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double valor = c.toDouble(t, &ok);
    if (!ok || !std::isfinite(valor)) return std::nullopt;
    return valor;
}

QString TDialogoGraficos::Texto(double valor) const {
    return QString::fromStdString(lumetra::FormatNumber("0.###", valor, SeparadorDecimal.toStdString()));
}

QString TDialogoGraficos::MensajeFormato(const QLabel* etiqueta) const {
    QString mensaje = etiqueta->text();
    // With separator "." the hint reads "##.###".
    return mensaje.replace(QStringLiteral("##,###"), QStringLiteral("##") + SeparadorDecimal + QStringLiteral("###"));
}

QString TDialogoGraficos::MensajeLimites() const {
    using namespace lumetra::charts;
    // Fills %1, %2 and %3 with the typable range and the least span, each in the user's format.
    return LabelLimitsMustBe->text().arg(Texto(-kLimiteEscalaManual), Texto(kLimiteEscalaManual),
                                         Texto(kAnchoMinimoEscalaManual));
}

bool TDialogoGraficos::SonLimitesDelEje(double inf, double sup) const {
    const lumetra::plot::ChartAxis* a = Eje();
    // Both axis limits go through the same text round trip as the edits, so texts the dialog wrote
    // itself compare equal. A nullopt from Numero equals no number.
    return a != nullptr && Numero(Texto(a->minimum())) == inf && Numero(Texto(a->maximum())) == sup;
}

bool TDialogoGraficos::SeReescriben(double inf, double sup) const {
    const std::optional<double> escritoInf = Numero(Texto(inf)), escritoSup = Numero(Texto(sup));
    return escritoInf && escritoSup && lumetra::charts::EscalaManualDibujable(*escritoInf, *escritoSup);
}

QString TDialogoGraficos::FalloLimites(double inf, double sup) const {
    if (SonLimitesDelEje(inf, sup)) return {};
    // Written as !(inf < sup), so equal limits are refused here too.
    if (!(inf < sup)) return LabelMaxMustBe->text();
    // A pair is refused both when the axis cannot draw it and when its rewritten texts could not
    // be taken back.
    if (!lumetra::charts::EscalaManualDibujable(inf, sup) || !SeReescriben(inf, sup)) return MensajeLimites();
    return {};
}

std::pair<double, double> TDialogoGraficos::LimitesElegidos() const {
    // Both edits must already hold numbers: BotonOKClick calls this only after ValidaEdiciones has
    // passed.
    const double inf = *Numero(EscalaInf->text()), sup = *Numero(EscalaSup->text());
    if (!SonLimitesDelEje(inf, sup)) return {inf, sup};
    const lumetra::plot::ChartAxis* a = Eje();
    // Untouched texts give back the axis's own limits. A minimum of 0.12345 shown as "0.123" is
    // applied as 0.12345.
    return {a->minimum(), a->maximum()};
}

void TDialogoGraficos::Prepara(GraficosPanel* panel, Chart* chart, AxisSide eje, bool porEje) {
    GraficoSeleccionado = chart;
    // Any side other than Right is taken as Left.
    EjeSeleccionado = eje == AxisSide::Right ? AxisSide::Right : AxisSide::Left;
    CheckTodosGraficos->setChecked(panel != nullptr && panel->MismaEscala);
    PanelGraficos = panel;
    // A chart that is not one of the panel's would leave the last slot in place: no slot then.
    IndiceGrafico = panel != nullptr ? panel->SlotDe(chart) : -1;
    const lumetra::plot::ChartAxis* a = Eje();
    // A chart outside the panels (the rapid voltage changes) keeps its scale in its axis alone.
    bool manual = panel == nullptr && a != nullptr && !a->isAutomatic();
    // A slot's manual flag comes from the panel array of the selected side. A panel chart without
    // a slot stays automatic.
    if (IndiceGrafico >= 0) {
        manual = EjeSeleccionado == AxisSide::Left ? panel->ManualIzq[IndiceGrafico] : panel->ManualDer[IndiceGrafico];
    }
    // A manual axis shows "From" checked: the radio buttons always show the state of the axis.
    EscalaAutomatica->setChecked(!manual);
    EscalaManual->setChecked(manual);
    // Opened from a click on an automatic axis, the edits keep the texts they had.
    if (a != nullptr && (!porEje || manual)) {
        EscalaInf->setText(Texto(a->minimum()));
        EscalaSup->setText(Texto(a->maximum()));
    }
    EscalaInf->setEnabled(manual);
    EscalaSup->setEnabled(manual);
    QString titulo = a != nullptr ? a->style().title : QString();
    // A blank axis title falls back to the translated side name.
    if (titulo.trimmed().isEmpty()) titulo = EjeSeleccionado == AxisSide::Left ? lumetra::Traduce("Left Axis") : lumetra::Traduce("Right Axis");
    LabelChannel->setText(titulo);
    // Every showing stands centred on the owner form.
    if (const QWidget* owner = parentWidget(); owner != nullptr) {
        move(owner->window()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void TDialogoGraficos::EscalaAutomaticaClick() {
    EscalaInf->setEnabled(false);
    EscalaSup->setEnabled(false);
    if (PanelGraficos == nullptr || IndiceGrafico < 0) return;
    // The panel flag is cleared at once, not on OK: Cancel leaves it cleared, and only the
    // selected side is touched.
    if (EjeSeleccionado == AxisSide::Left) PanelGraficos->ManualIzq[IndiceGrafico] = false;
    else PanelGraficos->ManualDer[IndiceGrafico] = false;
}

void TDialogoGraficos::EscalaManualClick() {
    EscalaInf->setEnabled(true);
    EscalaSup->setEnabled(true);
    lumetra::plot::ChartAxis* a = Eje();
    if (a == nullptr) return;
    // Setting the axis to the limits it shows pins it there, so the edits start from the range
    // drawn now.
    a->setMinMax(a->minimum(), a->maximum());
    EscalaInf->setText(Texto(a->minimum()));
    EscalaSup->setText(Texto(a->maximum()));
}

bool TDialogoGraficos::ValidaEdiciones(QLineEdit* dejada) {
    // The message box takes the focus from the other edit, whose exit must not check again.
    if (avisando_) return false;
    QLineEdit* otra = dejada == EscalaInf ? EscalaSup : EscalaInf;
    const std::optional<double> inf = Numero(EscalaInf->text());
    const std::optional<double> sup = Numero(EscalaSup->text());
    // A text that is not a number is named and put back where it stands: the edit left first.
    QLineEdit* mala = nullptr;
    // When both texts are bad, the edit just left is the one named. Leaving EscalaSup with both
    // bad gives the maximum format message.
    if (!Numero(dejada->text())) mala = dejada;
    else if (!Numero(otra->text())) mala = otra;
    const QString fallo = mala != nullptr ? MensajeFormato(mala == EscalaInf ? LabelMinInvFormat : LabelMaxInvFormat)
                                          : FalloLimites(*inf, *sup);
    if (fallo.isEmpty()) return true;
    // A limits fault puts back the edit just left, since neither text is at fault alone.
    QLineEdit* restaurada = mala != nullptr ? mala : dejada;
    lumetra::MessageRequest aviso;
    aviso.texto = fallo;
    aviso.titulo = windowTitle();
    aviso.icono = lumetra::MessageIcon::Warning;
    // The modal message can move the focus, so other exits made meanwhile return at once.
    avisando_ = true;
    lumetra::ShowMessage(this, aviso);
    avisando_ = false;
    // Without an axis, the refused text stays in the edit. The result is false either way.
    if (const lumetra::plot::ChartAxis* a = Eje()) {
        restaurada->setText(Texto(restaurada == EscalaInf ? a->minimum() : a->maximum()));
    }
    return false;
}

void TDialogoGraficos::EscalaInfExit() {
    // In automatic mode the edits are disabled, and nothing is checked.
    if (EscalaManual->isChecked()) ValidaEdiciones(EscalaInf);
}

void TDialogoGraficos::EscalaSupExit() {
    if (EscalaManual->isChecked()) ValidaEdiciones(EscalaSup);
}

// Enter in an edit checks it as leaving it does, before the edit passes the key on to the default
// button: after a refusal that button would close the dialog on the limit the edit was put back to.
bool TDialogoGraficos::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && (objeto == EscalaInf || objeto == EscalaSup) &&
        EscalaManual->isChecked()) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Returning true swallows the key after a refusal; an accepted Enter goes on to the
        // default button.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !ValidaEdiciones(static_cast<QLineEdit*>(objeto)))
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Note the order: sup comes before inf.
void TDialogoGraficos::AplicaEleccion(Chart& grafico, int slot, double sup, double inf) {
    using namespace lumetra::charts;
    GraficosPanel& p = *PanelGraficos;
    if (EscalaAutomatica->isChecked()) {
        // Automatic clears both sides' manual flags, not only the selected one, and lets
        // AjustaEjes fit both axes.
        p.ManualDer[slot] = p.ManualIzq[slot] = false;
        AjustaEjes(grafico, true, true, kMaximoAutomatico, kMinimoAutomatico, &p, slot);
    } else if (EjeSeleccionado == AxisSide::Right) {
        p.ManualDer[slot] = true;
        p.MaxDer[slot] = sup;
        p.MinDer[slot] = inf;
        // The two flags passed to AjustaEjes differ only by the side being set.
        AjustaEjes(grafico, true, false, sup, inf, &p, slot);
    } else {
        p.ManualIzq[slot] = true;
        p.MaxIzq[slot] = sup;
        p.MinIzq[slot] = inf;
        AjustaEjes(grafico, false, true, sup, inf, &p, slot);
    }
    grafico.update();
}

void TDialogoGraficos::BotonOKClick() {
    // In automatic mode these stay 0, and nothing reads them.
    double sup = 0, inf = 0;
    if (!EscalaAutomatica->isChecked()) {
        // The default button skips the edits' exit checks: check again here.
        if (!ValidaEdiciones(EscalaSup)) return;
        // Checking as if EscalaSup had been left means that, on a limits fault, EscalaSup is the
        // edit put back.
        std::tie(inf, sup) = LimitesElegidos();
    }
    // A chart outside the panels keeps its scale in its axis alone; no panel array is written.
    if (PanelGraficos == nullptr && GraficoSeleccionado) {
        lumetra::plot::ChartAxis& eje = GraficoSeleccionado->axis(EjeSeleccionado);
        if (EscalaAutomatica->isChecked()) eje.setAutomatic(true);
        else eje.setMinMax(inf, sup);
    } else if (PanelGraficos != nullptr && GraficoSeleccionado && IndiceGrafico >= 0) {
        if (CheckTodosGraficos->isChecked()) {
            // The group of four holding the slot: slot 6 gives slots 4 to 7. Slots without data or
            // without a chart are skipped, the selected one included.
            const int grupo = IndiceGrafico / 4 * 4;
            for (int s = grupo; s < grupo + 4; ++s) {
                if (PanelGraficos->ConDatos[s] && PanelGraficos->Graficos[s] != nullptr) {
                    AplicaEleccion(*PanelGraficos->Graficos[s], s, sup, inf);
                }
            }
        } else {
            AplicaEleccion(*GraficoSeleccionado, IndiceGrafico, sup, inf);
        }
        // The panel's link redraws after every chart has taken its new scale.
        if (PanelGraficos->Enlace != nullptr) PanelGraficos->Enlace->RedibujaGraficos();
    }
    // The dialog closes even when the chart is gone and nothing was applied.
    accept();
}

// Cancel only closes; a manual flag already cleared by the Automatic option stays cleared.
void TDialogoGraficos::BotonCancelarDlgGrafClick() { reject(); }
