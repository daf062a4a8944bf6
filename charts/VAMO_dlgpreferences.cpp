#include "VAMO_dlgpreferences.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

#include "QtColor.h"
#include "Settings.h"
#include "Translation.h"

using namespace lumetra;

namespace {

const QString kSubclave = QStringLiteral("Color");
constexpr int kLadoBoton = 13;
constexpr int kLadoMuestra = 9;
constexpr int kColumnasDialogo = 4;
constexpr QSize kTamanoDialogo(922, 457);
// The widest the dialog grows for long row labels: a 1024 px screen with the window's frame.
constexpr int kAnchoMaximo = 1000;

// One line of the dialog, in table order. The label shows `cadena` + `separador` + `cadena2` of
// the main window's string table (`cadena2` may be absent); without `cadena` it keeps `ingles`.
struct FilaDialogo {
    const char* etiqueta;
    const char* ingles;
    const char* cadena;
    const char* separador;
    const char* cadena2;
};

constexpr FilaDialogo kFilasDialogo[kFilasColor] = {
    {"LabelColorTension", "Voltage", "CadenaTension", "", nullptr},
    {"LabelColorCorriente", "Current", "CadenaCorriente", "", nullptr},
    {"LabelColorFCresta", "Crest Factor     ", nullptr, "", nullptr},
    {"LabelColorFrecuencia", "Frequency", "CadenaFrecuencia", "", nullptr},
    {"LabelColorDesequilibrioVn", "Unbalance Vn", "CadenaDesequilibrio", " ", "CadenaVn"},
    {"LabelColorDesequilibrioAn", "Unbalance An", "CadenaDesequilibrio", " ", "CadenaAn"},
    {"LabelColorUnbVpos", "Unbalance Vpos", "CadenaDesequilibrio", " ", "CadenaVpos"},
    {"LabelColorUnbVneg", "Unbalance Vneg", "CadenaDesequilibrio", " ", "CadenaVneg"},
    {"LabelColorUnbVzero", "Unbalance Vzero", "CadenaDesequilibrio", " ", "CadenaVzero"},
    {"LabelColorUnbApos", "Unbalance Apos", "CadenaDesequilibrio", " ", "CadenaApos"},
    {"LabelColorUnbAneg", "Unbalance Aneg", "CadenaDesequilibrio", " ", "CadenaAneg"},
    {"LabelColorUnbAzero", "Unbalance Azero", "CadenaDesequilibrio", " ", "CadenaAzero"},
    {"LabelColorPAct", "Active Power", "CadenaPActiva", "", nullptr},
    {"LabelColorPReact", "Reactive Power", "CadenaPReactiva", "", nullptr},
    {"LabelColorPAppar", "Apparent Power", "CadenaSPower", "", nullptr},
    {"LabelColorDPotencia", "Distortion Power", "CadenaDPotencia", "", nullptr},
    {"LabelColorPF", "Power Factor", "CadenaFPotencia", "", nullptr},
    {"LabelColorDPF", "DPF", "CadenaDPF", "", nullptr},
    {"LabelColorCosPhi", "Cos Phi", "CadenaCosPhi", "", nullptr},
    {"LabelColorMS1V3s", "Mains Signaling 1V3s", "CadenaMainsPreferences", "", "Cadena1V3s"},
    {"LabelColorMS2V3s", "Mains Signaling 2V3s", "CadenaMainsPreferences", "", "Cadena2V3s"},
    {"LabelColorMS1", "Mains Signaling 1%", "CadenaMainsPreferences", "", "CadenaMains1"},
    {"LabelColorMS2", "Mains Signaling 2%", "CadenaMainsPreferences", "", "CadenaMains2"},
    {"LabelColorPst", "Pst", "CadenaPst", "", nullptr},
    {"LabelColorPlt", "Plt", "CadenaPlt", "", nullptr},
    {"LabelColorPst1min", "Pst1min", "CadenaPst1min", "", nullptr},
    {"LabelColorPF5", "PF5", "CadenaPF5", "", nullptr},
    {"LabelColorEActiva", "Active Energy", "CadenaEActiva", "", nullptr},
    {"LabelColorEReactiva", "Reactive Energy", "CadenaEReactiva", "", nullptr},
    {"LabelColorEAparente", "Apparent Energy", "CadenaEAparente", "", nullptr},
    {"LabelColorEventProf", "Voltage", "CadenaTension", "", nullptr},
};

// One group box: rows `primera` to `ultima`, placed in column `columna` of the dialog.
struct Grupo {
    QGroupBox* TDialPreferences::*campo;
    const char* nombre;
    const char* titulo;
    FilaColor primera;
    FilaColor ultima;
    int columna;
    bool encabezados;
};

constexpr Grupo kGrupos[] = {
    {&TDialPreferences::RMSTab, "RMSTab", "Voltage and Amps", ColorTension, ColorFCresta, 0, true},
    {&TDialPreferences::MainsSignalingTab, "MainsSignalingTab", "Mains Signaling", ColorMS1V3s,
     ColorMS2, 0, true},
    {&TDialPreferences::EventProfilesTab, "EventProfilesTab", "Event Profiles", ColorEventProf,
     ColorEventProf, 0, true},
    {&TDialPreferences::FrecUnbalTab, "FrecUnbalTab", "Frequency/Unbalance", ColorFrecuencia,
     ColorUnbAzero, 1, true},
    {&TDialPreferences::GroupBox1, "GroupBox1", "Power", ColorPAct, ColorCosPhi, 2, true},
    {&TDialPreferences::FlickerTab, "FlickerTab", "Flicker", ColorPst, ColorPF5, 3, false},
    {&TDialPreferences::EnergyTab, "EnergyTab", "Energy", ColorEAct, ColorEApar, 3, true},
};

// The button columns left to right: minimum, average, maximum.
struct ColumnaBotones {
    ColumnaColor columna;
    const char* encabezado;
};
constexpr ColumnaBotones kColumnasBotones[] = {
    {ColorMin, "Min"}, {ColorAvg, "Avg"}, {ColorMax, "Max"}};

bool GrupoTieneColumna(const Grupo& grupo, ColumnaColor columna) {
    for (int fila = grupo.primera; fila <= grupo.ultima; ++fila) {
        if (TieneBotonColor(fila * 3 + columna)) return true;
    }
    return false;
}

bool IndiceValido(int indice) { return indice >= 0 && indice < kColores; }

}  // namespace

TDialPreferences::TDialPreferences(TablaColores& colores, QWidget* parent, TextoCadena cadenas)
    : QDialog(parent), Colores(colores), Cadenas(std::move(cadenas)) {
    setObjectName("DialPreferences");
    setWindowTitle("Preferences");
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    CreaControles();
    FormCreate();
    LeeColores();
    AjustaTamano();
}

void TDialPreferences::CreaControles() {
    GroupBoxTraceColor = new QGroupBox("Trace Colours", this);
    GroupBoxTraceColor->setObjectName("GroupBoxTraceColor");
    (new QVBoxLayout(this))->addWidget(GroupBoxTraceColor);

    Columnas = new QHBoxLayout;
    std::array<QVBoxLayout*, kColumnasDialogo> pilas{};
    for (QVBoxLayout*& pila : pilas) {
        pila = new QVBoxLayout;
        Columnas->addLayout(pila);
    }
    for (int g = 0; g < static_cast<int>(std::size(kGrupos)); ++g) {
        pilas[kGrupos[g].columna]->addWidget(CreaGrupo(g));
    }
    for (QVBoxLayout* pila : pilas) pila->addStretch();

    auto boton = [this](const char* nombre, const char* texto, void (TDialPreferences::*handler)()) {
        auto* b = new QPushButton(texto, GroupBoxTraceColor);
        b->setObjectName(nombre);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    BotonColorDefault =
        boton("BotonColorDefault", "Default", &TDialPreferences::BotonColorDefaultClick);
    BotonColorOK = boton("BotonColorOK", "OK", &TDialPreferences::BotonColorOKClick);
    BotonColorCancel =
        boton("BotonColorCancel", "Cancel", &TDialPreferences::BotonColorCancelClick);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    for (QPushButton* b : {BotonColorDefault, BotonColorOK, BotonColorCancel}) botones->addWidget(b);
    botones->addStretch();

    auto* contenido = new QVBoxLayout(GroupBoxTraceColor);
    contenido->addLayout(Columnas, 1);
    contenido->addLayout(botones);
}

// A group box with its headings and one line per row.
QGroupBox* TDialPreferences::CreaGrupo(int g) {
    const Grupo& grupo = kGrupos[g];
    auto* caja = new QGroupBox(grupo.titulo, GroupBoxTraceColor);
    caja->setObjectName(grupo.nombre);
    this->*grupo.campo = caja;
    auto* rejilla = new QGridLayout(caja);
    rejilla->setColumnStretch(0, 1);
    int linea = 0;
    if (grupo.encabezados) {
        for (int c = 0; c < static_cast<int>(std::size(kColumnasBotones)); ++c) {
            if (!GrupoTieneColumna(grupo, kColumnasBotones[c].columna)) continue;
            rejilla->addWidget(new QLabel(kColumnasBotones[c].encabezado, caja), linea, c + 1,
                               Qt::AlignHCenter);
        }
        ++linea;
    }
    for (int fila = grupo.primera; fila <= grupo.ultima; ++fila) CreaFila(caja, fila, linea++);
    return caja;
}

// The row label and the buttons of one row, on line `linea` of the group's grid.
void TDialPreferences::CreaFila(QGroupBox* caja, int fila, int linea) {
    auto* rejilla = static_cast<QGridLayout*>(caja->layout());
    auto* etiqueta = new QLabel(kFilasDialogo[fila].ingles, caja);
    etiqueta->setObjectName(kFilasDialogo[fila].etiqueta);
    LabelColor[fila] = etiqueta;
    rejilla->addWidget(etiqueta, linea, 0);
    for (int c = 0; c < static_cast<int>(std::size(kColumnasBotones)); ++c) {
        const int indice = fila * 3 + kColumnasBotones[c].columna;
        if (!TieneBotonColor(indice)) continue;
        auto* boton = new QToolButton(caja);
        boton->setObjectName(QString::fromStdString("B" + NombreValorColor(indice)));
        boton->setFixedSize(kLadoBoton, kLadoBoton);
        boton->setIconSize(QSize(kLadoMuestra, kLadoMuestra));
        connect(boton, &QToolButton::clicked, this, [this, indice] { BColorTension0Click(indice); });
        BColor[indice] = boton;
        rejilla->addWidget(boton, linea, c + 1, Qt::AlignHCenter);
        AsignaColorBoton(indice, 0);
    }
}

void TDialPreferences::FormCreate() { TranslateComponent(this); }

void TDialPreferences::FormShow() {
    LeeColores();
    AjustaTamano();
}

// The dialog keeps its size unless a row label in the user's language needs more room; then it
// grows by what the labels need, and the columns right of the widened one move along. Where that
// would pass the widest it may be, the groups of the last column go under the other columns.
void TDialPreferences::AjustaTamano() {
    while (minimumSizeHint().width() > kAnchoMaximo && Columnas->count() > 2) JuntaUltimasColumnas();
    setFixedSize(kTamanoDialogo.expandedTo(minimumSizeHint()));
    // A hidden dialog lays its groups out again only when asked: they take the new size now.
    layout()->setGeometry(rect());
}

namespace {

// The height that the groups of a column stack take.
int AlturaPila(const QVBoxLayout* pila) {
    int alto = 0;
    for (int i = 0; i < pila->count(); ++i) {
        if (const QWidget* grupo = pila->itemAt(i)->widget()) alto += grupo->sizeHint().height() + pila->spacing();
    }
    return alto;
}

}  // namespace

// Each group of the last column goes, in order, under the column that is then the shortest, so
// that the dialog grows as little in height as it can.
void TDialPreferences::JuntaUltimasColumnas() {
    QLayoutItem* ultima = Columnas->takeAt(Columnas->count() - 1);
    auto* pila = static_cast<QVBoxLayout*>(ultima->layout());
    // Each stack ends in its stretch, which stays last.
    while (pila->count() > 1) {
        QWidget* grupo = pila->itemAt(0)->widget();
        pila->removeWidget(grupo);
        QVBoxLayout* destino = nullptr;
        for (int c = 0; c < Columnas->count(); ++c) {
            auto* otra = static_cast<QVBoxLayout*>(Columnas->itemAt(c)->layout());
            if (destino == nullptr || AlturaPila(otra) < AlturaPila(destino)) destino = otra;
        }
        destino->insertWidget(destino->count() - 1, grupo);
    }
    delete ultima;
    // The size hints that the layouts keep are asked for again.
    GroupBoxTraceColor->layout()->invalidate();
    GroupBoxTraceColor->updateGeometry();
    layout()->activate();
}

void TDialPreferences::setVisible(bool visible) {
    if (visible && !isVisible()) {
        FormShow();
        CentraEnPantalla();
    }
    QDialog::setVisible(visible);
}

void TDialPreferences::CentraEnPantalla() {
    if (const QScreen* pantalla = screen()) {
        // The frame is known only once the window has been shown.
        move(pos() + pantalla->availableGeometry().center() - frameGeometry().center());
    }
}

void TDialPreferences::LeeColores() {
    auto clave = SettingsKey::Open(kSubclave);
    if (!clave) {
        if (!SettingsKey::Create(kSubclave)) return;
        BotonColorDefaultClick();
        BotonColorOKClick();
        return;
    }
    for (int i = 0; i < kColores; ++i) {
        if (auto valor = clave->ReadDword(QString::fromStdString(NombreValorColor(i)))) {
            Colores.Entrada(i) = *valor & kMascaraRGB;
        }
    }
    for (int i = 0; i < kColores; ++i) {
        if (TieneBotonColor(i)) AsignaColorBoton(i, Colores.Entrada(i));
    }
    PonTextosEtiquetas();
}

// Each row label shows the main window's texts; the crest factor keeps its own caption. A label
// composed of two texts reads as the check box of its quantity where the catalogue has the whole.
void TDialPreferences::PonTextosEtiquetas() {
    auto texto = [this](const char* nombre) {
        return Cadenas ? Cadenas(QString::fromLatin1(nombre)) : QString();
    };
    for (int fila = 0; fila < kFilasColor; ++fila) {
        const FilaDialogo& f = kFilasDialogo[fila];
        if (!f.cadena) continue;
        const QString primera = texto(f.cadena);
        const QString segunda = f.cadena2 ? texto(f.cadena2) : QString("");
        if (primera.isNull() || segunda.isNull()) {
            LabelColor[fila]->setText(Traduce(f.ingles));
        } else {
            const QString compuesto = primera + QString::fromLatin1(f.separador) + segunda;
            LabelColor[fila]->setText(f.cadena2 ? TraduceCompuesto(f.ingles, compuesto) : compuesto);
        }
    }
}

void TDialPreferences::BColorTension0Click(int indice) {
    if (!IndiceValido(indice) || !BColor[indice]) return;
    const std::optional<QColor> elegido = ChooseColor(this, ColorDialog1);
    if (!elegido || !elegido->isValid()) return;  // the button keeps its colour
    ColorDialog1.color = *elegido;
    AsignaColorBoton(indice, TColorDe(*elegido));
}

void TDialPreferences::BotonColorDefaultClick() {
    for (int i = 0; i < kColores; ++i) {
        if (TieneBotonColor(i)) AsignaColorBoton(i, ColorPorDefecto(i));
    }
}

void TDialPreferences::BotonColorOKClick() {
    for (int i = 0; i < kColores; ++i) {
        if (TieneBotonColor(i)) Colores.Entrada(i) = ColoresBotones[i];
    }
    if (auto clave = SettingsKey::Open(kSubclave)) {
        for (int i = 0; i < kColores; ++i) {
            clave->WriteDword(QString::fromStdString(NombreValorColor(i)), Colores.Entrada(i));
        }
        clave->Flush();
    }
    if (isVisible()) close();
}

void TDialPreferences::BotonColorCancelClick() { close(); }

TColor TDialPreferences::ColorBoton(int indice) const {
    return IndiceValido(indice) ? ColoresBotones[indice] : 0;
}

void TDialPreferences::AsignaColorBoton(int indice, TColor color) {
    ColoresBotones[indice] = color;
    QPixmap muestra(kLadoMuestra, kLadoMuestra);
    muestra.fill(QColorDe(color));
    BColor[indice]->setIcon(QIcon(muestra));
}
