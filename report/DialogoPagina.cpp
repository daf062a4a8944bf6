/*
 * Runs the print set-up dialog on a QPrinter it holds by reference, with a printer list headed by
 * a PDF entry, a paper-size list and portrait/landscape radios. The constructor presets the
 * controls from the printer's current output, paper and orientation. It also keeps the opening
 * paper size in propio_, so a size no list names can still be offered and given back. LlenaPapeles
 * rebuilds the size list whenever the user picks another output, carrying the current size over
 * through PapelElegido. Nothing reaches the printer before accept, so Cancel leaves it as it was.
 */
#include "DialogoPagina.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Translation.h"

namespace lumetra::informe {

namespace {

// The sizes offered for a PDF file.
const QPageSize::PageSizeId kPapelesPdf[] = {QPageSize::A3,     QPageSize::A4,    QPageSize::A5,
                                             QPageSize::B5,     QPageSize::Letter, QPageSize::Legal,
                                             QPageSize::Executive, QPageSize::Tabloid};

// A size of no name by its width and height, as the named sizes give theirs: "100 x 150 mm".
QString NombrePapelPropio(const QPageSize& papel) { return TextoMedidaPapel(papel.size(QPageSize::Millimeter)); }

}  // namespace

// Each side is rounded to a tenth, then formatted with 'g' and six significant digits, so trailing
// zeros drop: 100.04 gives "100" and 215.9 gives "215.9". Group separators are left out so 1000
// never prints as "1,000", while the decimal sign follows the default locale.
QString TextoMedidaPapel(const QSizeF& milimetros) {
    QLocale numeros;
    numeros.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto medida = [&numeros](qreal v) { return numeros.toString(std::round(v * 10) / 10, 'g', 6); };
    return TraduceEnContexto("paper size", "%1 x %2 mm").arg(medida(milimetros.width()), medida(milimetros.height()));
}

// propio_ is never reassigned here, so it keeps the size the printer had on opening whatever the
// user picks.
DialogoPagina::DialogoPagina(QPrinter& impresora, QWidget* padre)
    : QDialog(padre), impresora_(impresora), propio_(impresora.pageLayout().pageSize()) {
    setObjectName("DialogoPagina");
    setWindowTitle(Traduce("Print Setup"));

    auto* campos = new QFormLayout;
    EtiquetaImpresora = new QLabel(Traduce("Printer:"), this);
    Impresoras = new QComboBox(this);
    Impresoras->setObjectName("Impresoras");
    Impresoras->addItem(Traduce("PDF file"), QString());
    for (const QString& nombre : QPrinterInfo::availablePrinterNames()) Impresoras->addItem(nombre, nombre);
    if (impresora.outputFormat() == QPrinter::NativeFormat) {
        // A native printer whose name is no longer listed falls back to the PDF entry, since
        // findData gives -1 and max turns it into 0. For any other format the first item added,
        // the PDF entry, stays current.
        Impresoras->setCurrentIndex(std::max(0, Impresoras->findData(impresora.printerName())));
    }
    campos->addRow(EtiquetaImpresora, Impresoras);
    // With only the PDF entry there is nothing to choose, so the row is hidden but the combo still
    // reads as the PDF file in accept.
    const bool conImpresoras = Impresoras->count() > 1;
    EtiquetaImpresora->setVisible(conImpresoras);
    Impresoras->setVisible(conImpresoras);

    Papel = new QComboBox(this);
    Papel->setObjectName("Papel");
    campos->addRow(new QLabel(Traduce("Paper size:"), this), Papel);

    auto* orientacion = new QGroupBox(Traduce("Orientation"), this);
    Vertical = new QRadioButton(Traduce("Portrait"), orientacion);
    Vertical->setObjectName("Vertical");
    Horizontal = new QRadioButton(Traduce("Landscape"), orientacion);
    Horizontal->setObjectName("Horizontal");
    auto* radios = new QHBoxLayout(orientacion);
    radios->addWidget(Vertical);
    radios->addWidget(Horizontal);
    radios->addStretch();
    const bool apaisado = impresora.pageLayout().orientation() == QPageLayout::Landscape;
    (apaisado ? Horizontal : Vertical)->setChecked(true);

    auto* botones = new QDialogButtonBox(this);
    botones->addButton(Traduce("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    botones->addButton(Traduce("Cancel"), QDialogButtonBox::RejectRole);
    // The pointer to the virtual QDialog::accept still dispatches to the override below, which is
    // what writes the choices into the printer.
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* todo = new QVBoxLayout(this);
    todo->addLayout(campos);
    todo->addWidget(orientacion);
    todo->addStretch();
    todo->addWidget(botones);
    todo->setSizeConstraint(QLayout::SetFixedSize);

    // The printer combo must already show its entry here, because LlenaPapeles reads the output
    // from it.
    LlenaPapeles(propio_);
    // Only user choices refill the sizes, and the size showing at that moment is carried into the
    // new list.
    connect(Impresoras, &QComboBox::activated, this, [this] { LlenaPapeles(PapelElegido()); });
}

void DialogoPagina::LlenaPapeles(const QPageSize& elegido) {
    const QString impresora = Impresoras->currentData().toString();
    QList<QPageSize> papeles;
    if (impresora.isEmpty()) {
        for (const QPageSize::PageSizeId id : kPapelesPdf) papeles.append(QPageSize(id));
    } else {
        papeles = QPrinterInfo::printerInfo(impresora).supportedPageSizes();
    }
    Papel->clear();
    for (const QPageSize& papel : papeles) {
        // Custom sizes from the printer are dropped; the only custom item is the one standing for
        // propio_, inserted below.
        if (papel.id() != QPageSize::Custom) Papel->addItem(papel.name(), static_cast<int>(papel.id()));
    }
    // A size the list lacks (set elsewhere, of a name or of none) stays on offer while it is the
    // printer's.
    const int id = static_cast<int>(elegido.id());
    if (elegido.isValid() && Papel->findData(id) < 0) {
        Papel->insertItem(0, elegido.id() == QPageSize::Custom ? NombrePapelPropio(elegido) : elegido.name(), id);
    }
    // An id that is not listed (an invalid size) selects the first entry, and an empty list stays
    // at index -1.
    Papel->setCurrentIndex(std::max(0, Papel->findData(id)));
}

QPageSize DialogoPagina::PapelElegido() const {
    const auto id = static_cast<QPageSize::PageSizeId>(Papel->currentData().toInt());
    // The custom id maps back to propio_, the only size that item stands for; any other id builds
    // the standard size.
    return id == QPageSize::Custom ? propio_ : QPageSize(id);
}

void DialogoPagina::accept() {
    const QString nombre = Impresoras->currentData().toString();
    if (!nombre.isEmpty()) {
        impresora_.setOutputFileName({});  // back to the system's printers
        impresora_.setPrinterName(nombre);
    } else if (impresora_.outputFormat() != QPrinter::PdfFormat) {
        impresora_.setOutputFormat(QPrinter::PdfFormat);
    }
    // With no size selected the printer keeps its paper. The output is set first so the size and
    // orientation go to the output just chosen.
    if (Papel->currentIndex() >= 0) impresora_.setPageSize(PapelElegido());
    impresora_.setPageOrientation(Horizontal->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QDialog::accept();
}

}  // namespace lumetra::informe
