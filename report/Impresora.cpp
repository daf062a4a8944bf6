#include "Impresora.h"

#include <QFile>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>

#include "Dialogs.h"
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

// A PDF writer into `destino` with the printer's page, resolution and document settings.
std::unique_ptr<QPdfWriter> EscritorComo(const QPrinter& impresora, QBuffer& destino) {
    auto escritor = std::make_unique<QPdfWriter>(&destino);
    escritor->setPdfVersion(impresora.pdfVersion());
    escritor->setResolution(impresora.resolution());
    escritor->setPageLayout(impresora.pageLayout());
    escritor->setTitle(impresora.docName());
    escritor->setCreator(impresora.creator());
    return escritor;
}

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
    return dialogo.exec() == QDialog::Accepted;
}

bool DialogoConfigurarImpresora(QWidget* padre) {
    if (Respuesta()) return Respuesta()(Impresora());
    QPageSetupDialog dialogo(&Impresora(), padre);
    return dialogo.exec() == QDialog::Accepted;
}

bool Imprimiendo() { return BanderaImprimiendo(); }

TrabajoImpresion::TrabajoImpresion(QPrinter& impresora, QWidget* padre)
    : impresora_(impresora), padre_(padre), fichero_(FicheroPdf(impresora)) {
    if (BanderaImprimiendo()) return;
    QPagedPaintDevice* dispositivo = &impresora_;
    if (!fichero_.isEmpty()) {
        pdf_.open(QIODevice::WriteOnly);
        escritor_ = EscritorComo(impresora_, pdf_);
        dispositivo = escritor_.get();
    }
    if (!painter_.begin(dispositivo)) {
        Avisa(Traduce("The printer reported an error."));
        return;
    }
    abierto_ = true;
    BanderaImprimiendo() = true;
    lienzo_ = std::make_unique<LienzoPainter>(painter_, *dispositivo);
}

bool TrabajoImpresion::Termina() {
    if (!abierto_) return false;
    painter_.end();
    abierto_ = false;
    BanderaImprimiendo() = false;
    if (fichero_.isEmpty()) {
        // A printer tells of a failure only through its state.
        if (impresora_.printerState() != QPrinter::Error) return true;
        Avisa(Traduce("The printer reported an error."));
        return false;
    }
    return GrabaPdf();
}

bool TrabajoImpresion::GrabaPdf() const {
    const QByteArray& bytes = pdf_.data();
    std::string error;
    const bool ok = GrabaFichero(QFile::encodeName(fichero_).toStdString(), [&bytes](std::FILE* f) {
        return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), f) == static_cast<std::size_t>(bytes.size());
    }, &error);
    if (!ok) Avisa(QString::fromStdString(error));
    return ok;
}

void TrabajoImpresion::Avisa(const QString& motivo) const {
    MessageRequest aviso;
    aviso.texto = fichero_.isEmpty() ? motivo : Traduce("The printout could not be written to %1: %2").arg(fichero_, motivo);
    aviso.icono = MessageIcon::Error;
    ShowMessage(padre_, aviso);
}

TrabajoImpresion::~TrabajoImpresion() {
    if (!abierto_) return;
    painter_.end();
    BanderaImprimiendo() = false;
}

}  // namespace lumetra::informe
