#include "ExportDialog.h"

#include "ChooserIcons.h"
#include "Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>
#include <numeric>

namespace {

TExportDialog::Answerer& AnswererActual() {
    static TExportDialog::Answerer answerer;
    return answerer;
}

constexpr int kPasoCajas = 20;       // least distance between two rows of boxes
constexpr int kMargen = 2;           // around the boxes
constexpr int kHueco = 8;            // between two columns
constexpr int kFilasPreferidas = 13; // the panel's widest shape has at least this many rows
constexpr int kFilasMinimas = 4;     // the frame shows at least this many rows
constexpr int kAnchoPreferido = 760; // room for the file list's columns, where the screen has it
// Room that a window manager's frame and title bar take around the dialog.
constexpr QSize kSitioMarcoVentana(16, 48);

// The scrolling frame of the boxes: it asks for the width of the panel's widest shape and the
// height of its shape at its present width, makes do with one column of a few rows (or with the
// height the dialog's screen leaves it, where that is more), and re-flows the boxes whenever its
// size changes.
class MarcoCajas : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    std::function<void()> alCambiarTamano;
    QSize deseado{0, 0}, minimo{0, 0};
    int altoDisponible = 0;  // what the screen leaves the frame beside the dialog's other rows
    QSize sizeHint() const override { return deseado; }
    QSize minimumSizeHint() const override { return minimo; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        if (alCambiarTamano) alCambiarTamano();
    }
};

// Where the boxes stand in a number of columns: read down each column, each column as wide as its
// widest box.
struct Reparto {
    int filas = 0;
    std::vector<int> anchos;  // of each column in use
    QSize tamano;             // of the panel
};

Reparto RepartoEnColumnas(const std::vector<QSize>& cajas, int columnas, int paso) {
    Reparto r;
    const int n = static_cast<int>(cajas.size());
    if (n == 0) return r;
    r.filas = (n + std::clamp(columnas, 1, n) - 1) / std::clamp(columnas, 1, n);
    r.anchos.assign(static_cast<std::size_t>((n + r.filas - 1) / r.filas), 0);
    for (int i = 0; i < n; ++i) {
        int& ancho = r.anchos[static_cast<std::size_t>(i / r.filas)];
        ancho = std::max(ancho, cajas[static_cast<std::size_t>(i)].width());
    }
    const int total = std::accumulate(r.anchos.begin(), r.anchos.end(), 0);
    r.tamano = QSize(2 * kMargen + total + kHueco * (static_cast<int>(r.anchos.size()) - 1), 2 * kMargen + paso * r.filas);
    return r;
}

// The most columns, up to `maximo`, whose shape is no wider than `ancho`; one column when none is.
Reparto RepartoParaAncho(const std::vector<QSize>& cajas, int paso, int ancho, int maximo) {
    for (int columnas = maximo; columnas > 1; --columnas) {
        Reparto r = RepartoEnColumnas(cajas, columnas, paso);
        if (r.tamano.width() <= ancho) return r;
    }
    return RepartoEnColumnas(cajas, 1, paso);
}

// Puts `marco` in a row of its own under `lista`; the rows below move one down. Without the list
// the frame goes under everything.
void InsertaBajo(QGridLayout& rejilla, const QWidget* lista, QWidget* marco) {
    int fila = rejilla.rowCount() - 1, columna = 0, filas = 1, columnas = 1;
    const int indice = lista != nullptr ? rejilla.indexOf(lista) : -1;
    if (indice >= 0) {
        rejilla.getItemPosition(indice, &fila, &columna, &filas, &columnas);
        fila += filas - 1;
    }
    struct Sitio {
        QLayoutItem* item;
        int fila, columna, filas, columnas;
    };
    std::vector<Sitio> debajo;
    for (int i = rejilla.count() - 1; i >= 0; --i) {
        Sitio s{nullptr, 0, 0, 1, 1};
        rejilla.getItemPosition(i, &s.fila, &s.columna, &s.filas, &s.columnas);
        if (s.fila <= fila) continue;
        s.item = rejilla.takeAt(i);
        debajo.push_back(s);
    }
    for (const Sitio& s : debajo) rejilla.addItem(s.item, s.fila + 1, s.columna, s.filas, s.columnas, s.item->alignment());
    rejilla.addWidget(marco, fila + 1, 0, 1, rejilla.columnCount());
}

}  // namespace

TExportDialog::TExportDialog(QWidget* parent) : TExportDialog(parent, lumetra::EmptyStartFolder()) {}

TExportDialog::TExportDialog(QWidget* parent, const lumetra::EmptyStartFolder& inicio)
    : QFileDialog(parent, QString(), inicio.Path()) {
    setObjectName("ExportDialog");
    setOption(QFileDialog::DontUseNativeDialog, true);
    lumetra::PrepareChooser(*this, QString());
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowTitle("Export Dialog");
    auto* marco = new MarcoCajas(this);
    marco->setObjectName("FMarco");
    marco->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    marco->alCambiarTamano = [this] { Reparte(); };
    FMarco = marco;
    FPanel = new QWidget(marco);
    FPanel->setObjectName("FPanel");
    marco->setWidget(FPanel);
    if (auto* rejilla = qobject_cast<QGridLayout*>(layout())) {
        InsertaBajo(*rejilla, findChild<QSplitter*>("splitter"), marco);
    }
    // The file type's list is as wide as its longest entry.
    if (auto* tipos = findChild<QComboBox*>("fileTypeCombo")) tipos->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The dialog sizes itself to the screen: the file list's columns fit into its width.
    lumetra::KeepDetailColumnsWhole(*this, lumetra::ChooserWidth::Keep);
}

bool TExportDialog::Estado(const std::vector<bool>& estados, int indice) {
    return indice < 0 || static_cast<std::size_t>(indice) >= estados.size() || estados[static_cast<std::size_t>(indice)];
}

void TExportDialog::Guarda(std::vector<bool>& estados, int indice, bool valor) {
    if (indice < 0) return;
    const auto i = static_cast<std::size_t>(indice);
    if (i >= estados.size()) estados.resize(i + 1, true);
    estados[i] = valor;
}

void TExportDialog::SetInitVal(int indice, bool valor) { Guarda(FInitVal, indice, valor); }

void TExportDialog::SetEnabled(int indice, bool valor) { Guarda(FEnabled, indice, valor); }

QCheckBox* TExportDialog::CheckBox(int indice) const {
    if (indice < 0 || indice >= FLines.size() || static_cast<std::size_t>(indice) >= FCheckBoxes.size()) return nullptr;
    return FCheckBoxes[static_cast<std::size_t>(indice)];
}

bool TExportDialog::Checked(int indice) const {
    const QCheckBox* caja = CheckBox(indice);
    return caja != nullptr && caja->isChecked();
}

std::vector<QCheckBox*> TExportDialog::CajasVisibles() const {
    const auto n = std::min(FCheckBoxes.size(), static_cast<std::size_t>(FLines.size()));
    return {FCheckBoxes.begin(), FCheckBoxes.begin() + static_cast<std::ptrdiff_t>(n)};
}

void TExportDialog::DoShow() {
    for (int i = 0; i < FLines.size(); ++i) {
        const auto n = static_cast<std::size_t>(i);
        if (n >= FCheckBoxes.size()) {
            auto* caja = new QCheckBox(FPanel);
            caja->setObjectName(QString("CheckBox%1").arg(i));
            connect(caja, &QCheckBox::clicked, this, [this, i] { emit CajaPulsada(i); });
            FCheckBoxes.push_back(caja);
        }
        QCheckBox* caja = FCheckBoxes[n];
        caja->setText(FLines[i]);
        caja->setChecked(Estado(FInitVal, i));
        caja->setEnabled(Estado(FEnabled, i));
        caja->show();
    }
    // Boxes of names that are gone since an earlier showing stay hidden.
    for (std::size_t n = static_cast<std::size_t>(FLines.size()); n < FCheckBoxes.size(); ++n) FCheckBoxes[n]->hide();
    Reparte();
}

void TExportDialog::Reparte() {
    const std::vector<QCheckBox*> cajas = CajasVisibles();
    std::vector<QSize> tamanos;
    int paso = kPasoCajas;
    for (const QCheckBox* caja : cajas) {
        tamanos.push_back(caja->sizeHint());
        paso = std::max(paso, tamanos.back().height());
    }
    const int columnasMaximas = std::max(1, (static_cast<int>(cajas.size()) + kFilasPreferidas - 1) / kFilasPreferidas);
    const QSize vista = FMarco->maximumViewportSize();
    const Reparto sinBarra = RepartoParaAncho(tamanos, paso, vista.width(), columnasMaximas);
    const int barra = FMarco->verticalScrollBar()->sizeHint().width();
    const Reparto r = sinBarra.tamano.height() <= vista.height()
                          ? sinBarra
                          : RepartoParaAncho(tamanos, paso, vista.width() - barra, columnasMaximas);
    int x = kMargen;
    for (std::size_t i = 0; i < cajas.size(); ++i) {
        const auto columna = i / static_cast<std::size_t>(r.filas);
        const int fila = static_cast<int>(i % static_cast<std::size_t>(r.filas));
        if (i > 0 && fila == 0) x += r.anchos[columna - 1] + kHueco;
        cajas[i]->setGeometry(x, kMargen + paso * fila, r.anchos[columna], tamanos[i].height());
    }
    FPanel->resize(r.tamano);

    auto* marco = static_cast<MarcoCajas*>(FMarco);
    const int borde = 2 * FMarco->frameWidth();
    const int ancho = RepartoEnColumnas(tamanos, columnasMaximas, paso).tamano.width();
    const int unaColumna = RepartoEnColumnas(tamanos, 1, paso).tamano.width();
    const int alto = sinBarra.tamano.height() + borde;
    const int pocasFilas = std::min(alto, 2 * kMargen + paso * kFilasMinimas + borde);
    marco->deseado = QSize(ancho + barra + borde, alto);
    marco->minimo = QSize(unaColumna + barra + borde, std::clamp(marco->altoDisponible, pocasFilas, std::max(alto, pocasFilas)));
    marco->updateGeometry();
}

void TExportDialog::FitInto(const QRect& area) {
    const QSize sitio = area.size() - kSitioMarcoVentana;
    // The boxes keep the height the screen leaves beside the least of the dialog's other rows,
    // so that the file list, which asks for more once shown, does not squeeze them.
    auto* marco = static_cast<MarcoCajas*>(FMarco);
    marco->altoDisponible = 0;
    Reparte();
    marco->altoDisponible = sitio.height() - (minimumSizeHint().height() - marco->minimumSizeHint().height());
    // The width settles the columns of the boxes, and they the height.
    for (int paso = 0; paso < 2; ++paso) {
        resize(sizeHint().expandedTo(QSize(kAnchoPreferido, 0)).boundedTo(sitio).expandedTo(minimumSizeHint()));
        if (layout() != nullptr) layout()->activate();
        Reparte();
    }
}

void TExportDialog::showEvent(QShowEvent* event) {
    DoShow();
    if (const QScreen* pantalla = screen()) FitInto(pantalla->availableGeometry());
    QFileDialog::showEvent(event);
}

void TExportDialog::accept() {
    if (!lumetra::AcceptNamedFile(*this)) QFileDialog::accept();
}

bool TExportDialog::Execute() {
    FElegido.clear();
    if (AnswererActual()) {
        DoShow();
        if (!AnswererActual()(*this)) return false;
        FElegido = selectedFiles().value(0);
        return true;
    }
    // Asked again while the dialog hands back another file than the one the user named.
    while (exec() == QDialog::Accepted) {
        if (const std::optional<QString> fichero = lumetra::ChosenFile(*this)) {
            FElegido = *fichero;
            return true;
        }
    }
    return false;
}

QString TExportDialog::FileName() const { return FElegido; }

void TExportDialog::SetAnswerer(Answerer answerer) { AnswererActual() = std::move(answerer); }
