#include "ExportDialog.h"

#include <QCheckBox>
#include <QGridLayout>

#include <algorithm>

namespace {

TExportDialog::Answerer& AnswererActual() {
    static TExportDialog::Answerer answerer;
    return answerer;
}

// Three columns of 19 boxes, 20 pixels apart.
constexpr int kCajasPorColumna = 19;
constexpr int kPasoCajas = 20;
constexpr int kMargen = 2;
constexpr int kAnchoArchivos = 520;  // the file part of the dialog

}  // namespace

TExportDialog::TExportDialog(QWidget* parent) : QFileDialog(parent) {
    setObjectName("ExportDialog");
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowTitle("Export Dialog");
    FPanel = new QWidget(this);
    FPanel->setObjectName("FPanel");
    FPanel->setFixedSize(kAnchoPanel, kAltoPanel);
    if (auto* rejilla = qobject_cast<QGridLayout*>(layout())) {
        rejilla->addWidget(FPanel, 0, rejilla->columnCount(), rejilla->rowCount(), 1, Qt::AlignTop);
    }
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
        const int columna = i / kCajasPorColumna;
        caja->setGeometry(kMargen + kAnchoCaja * columna, kPasoCajas * (i - kCajasPorColumna * columna) + kMargen,
                          kAnchoCaja, kPasoCajas - 3);
        caja->setText(FLines[i]);
        caja->setChecked(Estado(FInitVal, i));
        caja->setEnabled(Estado(FEnabled, i));
        caja->show();
    }
    // More names than three columns hold widen the panel by further columns.
    const int columnas = (static_cast<int>(FLines.size()) + kCajasPorColumna - 1) / kCajasPorColumna;
    FPanel->setFixedSize(std::max(kAnchoPanel, kMargen + kAnchoCaja * columnas + 3), kAltoPanel);
    // Boxes of names that are gone since an earlier showing stay hidden.
    for (std::size_t n = static_cast<std::size_t>(FLines.size()); n < FCheckBoxes.size(); ++n) FCheckBoxes[n]->hide();
}

void TExportDialog::showEvent(QShowEvent* event) {
    DoShow();
    // Room for the file list beside the panel.
    resize(std::max(width(), FPanel->width() + kAnchoArchivos), std::max(height(), kAltoPanel + 60));
    QFileDialog::showEvent(event);
}

bool TExportDialog::Execute() {
    if (AnswererActual()) {
        DoShow();
        return AnswererActual()(*this);
    }
    return exec() == QDialog::Accepted && !selectedFiles().isEmpty();
}

QString TExportDialog::FileName() const {
    const QStringList ficheros = selectedFiles();
    return ficheros.isEmpty() ? QString() : ficheros.constFirst();
}

void TExportDialog::SetAnswerer(Answerer answerer) { AnswererActual() = std::move(answerer); }
