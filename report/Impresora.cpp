#include "Impresora.h"

#include <QChildEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "DialogoPagina.h"
#include "Dialogs.h"
#include "MotivosGrabacion.h"
#include "SaveFile.h"
#include "Translation.h"

namespace lumetra::informe {

namespace {

RespuestaImpresion& Respuesta() {
    static RespuestaImpresion respuesta;
    return respuesta;
}

bool& BanderaImprimiendo() {
    static bool imprimiendo = false;
    return imprimiendo;
}

// The PDF file a job on the printer writes; empty when the job goes to a printer (or to the
// print preview, which paints on the printer with its own engine).
QString FicheroPdf(QPrinter& impresora) {
    if (impresora.outputFormat() != QPrinter::PdfFormat) return {};
    const QPaintEngine* motor = impresora.paintEngine();
    if (motor == nullptr || motor->type() != QPaintEngine::Pdf) return {};
    return impresora.outputFileName();
}

// A printer of its own for one job to a PDF file, writing `borrador` with the settings of
// `impresora` (page, resolution, colour mode, document). The printer's PDF engine stops writing
// for good after one failed write, so a full disk must not spoil the program's printer.
std::unique_ptr<QPrinter> ImpresoraPdfComo(const QPrinter& impresora, const QString& borrador) {
    auto pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pdf->setOutputFormat(QPrinter::PdfFormat);
    pdf->setOutputFileName(borrador);
    pdf->setPdfVersion(impresora.pdfVersion());
    pdf->setResolution(impresora.resolution());
    pdf->setFullPage(impresora.fullPage());
    pdf->setPageLayout(impresora.pageLayout());
    pdf->setColorMode(impresora.colorMode());
    pdf->setDocName(impresora.docName());
    pdf->setCreator(impresora.creator());
    return pdf;
}

// True when the bytes end as a whole PDF does: "startxref", the offset of the cross-reference
// table, and "%%EOF", with the table standing at that offset. A piece of the file lost on the way
// moves the table or cuts the end.
bool PdfCompleto(const QByteArray& pdf) {
    const QByteArray cola = pdf.right(64).trimmed();
    if (!cola.endsWith("%%EOF")) return false;
    const qsizetype marca = cola.lastIndexOf("startxref");
    if (marca < 0) return false;
    bool ok = false;
    const qint64 tabla = cola.mid(marca + 9, cola.size() - 5 - marca - 9).trimmed().toLongLong(&ok);
    return ok && tabla >= 0 && tabla < pdf.size() && pdf.mid(tabla, 4) == "xref";
}

// Why the printer's engine, which keeps its write errors to itself, left the draft short: the
// error that one more byte at its end meets (the file-size limit, a full disk); 0 when none.
int ErrorBorradorCorto(QTemporaryFile& borrador) {
    const char cero = 0;
    errno = 0;
    return ::pwrite(borrador.handle(), &cero, 1, borrador.size()) == 1 ? 0 : errno;
}

// True when the printer's page, as it prints, is narrower or lower than `minimo` (a paper of no
// size included).
bool PapelDemasiadoPequeno(const QPrinter& impresora, const MinimoPapel& minimo) {
    const QSizeF papel = impresora.pageLayout().fullRect(QPageLayout::Millimeter).size();
    // A paper that Print Setup rounds to a tenth of a millimetre is not refused for the rounding.
    constexpr double kHolgura = 0.05;
    return papel.width() + kHolgura < minimo.ancho || papel.height() + kHolgura < minimo.alto;
}

// A length in millimetres as Print Setup writes it: whole, or to a tenth.
QString Milimetros(double mm) { return QString::number(std::round(mm * 10) / 10, 'g', 6); }

// The folder of the temporary files, TMPDIR or /tmp, as named: one that does not exist stays so.
QString CarpetaTemporal() {
    const QString carpeta = qEnvironmentVariable("TMPDIR");
    return QDir::cleanPath(carpeta.isEmpty() ? QStringLiteral("/tmp") : carpeta);
}

// A draft opened in `carpeta`; nothing, with the reason in `motivo`, where none can be made there.
std::unique_ptr<QTemporaryFile> BorradorEn(const QString& carpeta, QString& motivo) {
    auto borrador = std::make_unique<QTemporaryFile>(carpeta + QStringLiteral("/lumetra-XXXXXX.pdf"));
    if (borrador->open()) return borrador;
    motivo = borrador->errorString();
    return nullptr;
}

// Qt's print dialog, accepted, sets the paper of its page properties on the printer even when the
// user never opened them, and those properties show a paper that their list lacks (one of no
// name, as Print Setup keeps) as the first paper of the list. So the properties are made to show
// the printer's paper by its size when they open, and the printer keeps its paper unless the user
// confirmed the properties or chose another printer.
class PapelDelDialogo : public QObject {
public:
    PapelDelDialogo(QPrintDialog& dialogo, const QPrinter& impresora)
        : pagina_(impresora.pageLayout()), formato_(impresora.outputFormat()), nombre_(impresora.printerName()) {
        dialogo.installEventFilter(this);
    }
    // Gives the accepted printer its paper back when the user left it alone.
    void Conserva(QPrinter& impresora) const {
        if (elegido_ || impresora.outputFormat() != formato_ || impresora.printerName() != nombre_) return;
        impresora.setPageSize(pagina_.pageSize());
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // The page properties are a dialog of the print dialog's own, polished before first shown.
        if (evento->type() == QEvent::ChildPolished) {
            auto* hijo = qobject_cast<QDialog*>(static_cast<QChildEvent*>(evento)->child());
            if (EsPropiedades(hijo)) {
                MuestraPapel(*hijo);
                connect(hijo, &QDialog::accepted, this, &PapelDelDialogo::Elegido, Qt::UniqueConnection);
            }
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    // The print dialog's own dialogs besides its page properties are questions and file choosers.
    static bool EsPropiedades(QDialog* hijo) {
        return hijo != nullptr && qobject_cast<QMessageBox*>(hijo) == nullptr &&
               qobject_cast<QFileDialog*>(hijo) == nullptr;
    }
    // Sets the properties' paper list to its paper of no name, of the printer's paper's width and
    // height in the units the properties show, when the list shows another paper.
    void MuestraPapel(QDialog& propiedades) const {
        auto* papeles = propiedades.findChild<QComboBox*>("pageSizeCombo");
        auto* unidades = propiedades.findChild<QComboBox*>("unitCombo");
        auto* ancho = propiedades.findChild<QDoubleSpinBox*>("pageWidth");
        auto* alto = propiedades.findChild<QDoubleSpinBox*>("pageHeight");
        if (papeles == nullptr || unidades == nullptr || ancho == nullptr || alto == nullptr) return;
        if (papeles->currentData().value<QPageSize>().isEquivalentTo(pagina_.pageSize())) return;
        for (int i = 0; i < papeles->count(); ++i) {
            if (papeles->itemData(i).isValid()) continue;  // the paper of no name has no size of its own
            papeles->setCurrentIndex(i);
            const QSizeF medida = pagina_.fullRect(unidades->currentData().value<QPageLayout::Unit>()).size();
            ancho->setValue(medida.width());
            alto->setValue(medida.height());
            return;
        }
    }
    void Elegido() { elegido_ = true; }

    QPageLayout pagina_;
    QPrinter::OutputFormat formato_;
    QString nombre_;
    bool elegido_ = false;
};

}  // namespace

QPrinter& Impresora() {
    static QPrinter* impresora = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        p->setResolution(300);
        p->setFullPage(true);
        return p;
    }();
    return *impresora;
}

void FijaRespuestaImpresion(RespuestaImpresion respuesta) { Respuesta() = std::move(respuesta); }

bool DialogoImprimir(QWidget* padre) {
    if (Respuesta()) return Respuesta()(Impresora());
    QPrintDialog dialogo(&Impresora(), padre);
    const PapelDelDialogo papel(dialogo, Impresora());
    if (dialogo.exec() != QDialog::Accepted) return false;
    papel.Conserva(Impresora());
    return true;
}

bool DialogoConfigurarImpresora(QWidget* padre) {
    DialogoPagina dialogo(Impresora(), padre);
    return dialogo.exec() == QDialog::Accepted;
}

bool Imprimiendo() { return BanderaImprimiendo(); }

MinimoPapel MinimoPapel::Union(const MinimoPapel& o) const {
    return {std::max(ancho, o.ancho), std::max(alto, o.alto)};
}

TrabajoImpresion::TrabajoImpresion(QPrinter& impresora, QWidget* padre, const MinimoPapel& minimo)
    : impresora_(impresora), padre_(padre), fichero_(FicheroPdf(impresora)) {
    if (BanderaImprimiendo()) return;
    if (PapelDemasiadoPequeno(impresora_, minimo)) {
        MessageRequest aviso;
        // The size as Print Setup writes a paper of no name, kept on one line.
        const QString papel = QStringLiteral("%1\u00a0x\u00a0%2\u00a0mm").arg(Milimetros(minimo.ancho), Milimetros(minimo.alto));
        aviso.texto = Traduce("The paper is too small to print on. Choose a paper of at least %1.").arg(papel);
        aviso.icono = MessageIcon::Warning;
        ShowMessage(padre_, aviso);
        return;
    }
    QPrinter* dispositivo = &impresora_;
    if (!fichero_.isEmpty()) {
        if (!AbreBorrador()) return;
        impresoraPdf_ = ImpresoraPdfComo(impresora_, borrador_->fileName());
        dispositivo = impresoraPdf_.get();
    }
    if (!painter_.begin(dispositivo)) {
        Avisa(Traduce("The printer reported an error."));
        return;
    }
    abierto_ = true;
    BanderaImprimiendo() = true;
    lienzo_ = std::make_unique<LienzoPainter>(painter_, *dispositivo);
}

bool TrabajoImpresion::AbreBorrador() {
    carpetaTemporal_ = CarpetaTemporal();
    QString motivo;
    borrador_ = BorradorEn(carpetaTemporal_, motivo);
    if (borrador_) return true;
    // A temporary folder that is read-only, full, not a folder or missing: the file's own folder
    // takes the draft. Where neither does, the temporary folder's reason is told.
    QString motivoJunto;
    borrador_ = BorradorEn(QFileInfo(fichero_).absolutePath(), motivoJunto);
    if (!borrador_) Avisa(motivo, carpetaTemporal_);
    carpetaTemporal_.clear();
    return borrador_ != nullptr;
}

void TrabajoImpresion::CierraPintura() {
    painter_.end();
    abierto_ = false;
    BanderaImprimiendo() = false;
}

bool TrabajoImpresion::Termina() {
    if (!abierto_) return false;
    CierraPintura();
    // A printer tells of a failure only through its state.
    if ((impresoraPdf_ ? *impresoraPdf_ : impresora_).printerState() == QPrinter::Error) {
        Avisa(Traduce("The printer reported an error."));
        return false;
    }
    return fichero_.isEmpty() || GrabaPdf();
}

bool TrabajoImpresion::GrabaPdf() const {
    borrador_->seek(0);
    const QByteArray bytes = borrador_->readAll();
    std::string error;
    QString lugar;  // where the printout failed, when not in the file
    bool ok = PdfCompleto(bytes);
    if (!ok) {
        const int causa = ErrorBorradorCorto(*borrador_);
        error = causa == 0 ? "write failed" : std::string("write failed: ") + std::strerror(causa);
        if (causa == ENOSPC || causa == EDQUOT) lugar = carpetaTemporal_;
    } else {
        ok = GrabaFichero(QFile::encodeName(fichero_).toStdString(), [&bytes](std::FILE* f) {
            return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), f) == static_cast<std::size_t>(bytes.size());
        }, &error);
    }
    if (!ok) Avisa(TraduceMotivoGrabacion(error), lugar);
    return ok;
}

void TrabajoImpresion::Avisa(const QString& motivo, QString lugar) const {
    if (lugar.isEmpty()) lugar = fichero_;
    MessageRequest aviso;
    aviso.texto = lugar.isEmpty() ? motivo : Traduce("The printout could not be written to %1: %2").arg(lugar, motivo);
    aviso.icono = MessageIcon::Error;
    ShowMessage(padre_, aviso);
}

TrabajoImpresion::~TrabajoImpresion() {
    if (abierto_) CierraPintura();
}

}  // namespace lumetra::informe
