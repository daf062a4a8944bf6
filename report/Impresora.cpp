#include "Impresora.h"

#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QToolButton>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "DialogoPagina.h"
#include "Dialogs.h"
#include "MotivosGrabacion.h"
#include "ProgresoImpresion.h"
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
// name, as Print Setup keeps) as the first paper of the list; where they show inches, the
// printer's paper comes back from them rounded. So the properties are made to show the printer's
// paper by its size when they open, and the printer keeps the paper it had before the dialog,
// whichever printer or file the user picks, unless the user changed the paper or its orientation
// in the properties of the printer or file printed to.
class PapelDelDialogo : public QObject {
public:
    // `pagina`: the printer's page before the dialog was made.
    PapelDelDialogo(QPrintDialog& dialogo, const QPageLayout& pagina) : pagina_(pagina) {
        dialogo.installEventFilter(this);
    }
    // Gives the accepted printer its paper back when the user left it alone.
    void Conserva(QPrinter& impresora) const {
        if (elegido_) return;
        impresora.setPageSize(pagina_.pageSize());
        impresora.setPageOrientation(pagina_.orientation());
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // The page properties are a dialog of the print dialog's own, polished before first shown.
        if (evento->type() == QEvent::ChildPolished) {
            auto* hijo = qobject_cast<QDialog*>(static_cast<QChildEvent*>(evento)->child());
            if (EsPropiedades(hijo)) {
                MuestraPapel(*hijo);
                const Eleccion mostrada = EleccionDe(*hijo);
                connect(hijo, &QDialog::accepted, this, [this, hijo, mostrada] {
                    if (!EleccionDe(*hijo).Igual(mostrada)) elegido_ = true;
                });
                // Another printer picked drops the properties, and the paper chosen there with them.
                connect(hijo, &QObject::destroyed, this, [this] { elegido_ = false; });
            }
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    // What the page properties show of the paper: the item of the list, the size in millimetres
    // and the orientation.
    struct Eleccion {
        int papel = -1;
        QSizeF mm;
        QString orientacion;
        // The same paper shown, its size to the rounding of the units shown.
        bool Igual(const Eleccion& otra) const {
            constexpr double kRedondeoMm = 0.5;
            return papel == otra.papel && orientacion == otra.orientacion &&
                   std::abs(mm.width() - otra.mm.width()) < kRedondeoMm &&
                   std::abs(mm.height() - otra.mm.height()) < kRedondeoMm;
        }
    };
    static Eleccion EleccionDe(const QDialog& propiedades) {
        Eleccion e;
        auto* papeles = propiedades.findChild<QComboBox*>("pageSizeCombo");
        auto* unidades = propiedades.findChild<QComboBox*>("unitCombo");
        auto* ancho = propiedades.findChild<QDoubleSpinBox*>("pageWidth");
        auto* alto = propiedades.findChild<QDoubleSpinBox*>("pageHeight");
        if (papeles == nullptr || unidades == nullptr || ancho == nullptr || alto == nullptr) return e;
        e.papel = papeles->currentIndex();
        const auto unidad = static_cast<QPageSize::Unit>(unidades->currentData().value<QPageLayout::Unit>());
        e.mm = QPageSize(QSizeF(ancho->value(), alto->value()), unidad, QString(), QPageSize::ExactMatch)
                   .size(QPageSize::Millimeter);
        for (const char* nombre : {"portrait", "landscape", "reversePortrait", "reverseLandscape"}) {
            auto* boton = propiedades.findChild<QRadioButton*>(nombre);
            if (boton != nullptr && boton->isChecked()) e.orientacion = nombre;
        }
        return e;
    }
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

    QPageLayout pagina_;
    bool elegido_ = false;
};

// Qt's print engine for CUPS cannot abort a job: ending it hands the print server whatever was
// drawn. The server refuses a job of no copies before making it, so the job ends asking for none,
// through the engine's list of CUPS options (its key is Qt's own, kept out of its API). The printer
// asks for its copies and options again for the next job.
class SinCopias {
public:
    explicit SinCopias(QPrinter& impresora)
        : motor_(impresora.printEngine()),
          opciones_(motor_->property(kOpcionesCups)),
          copias_(motor_->property(QPrintEngine::PPK_CopyCount)) {
        const QStringList ninguna{QStringLiteral("copies"), QStringLiteral("0")};
        motor_->setProperty(QPrintEngine::PPK_CopyCount, 1);  // no copies option of the engine's own
        motor_->setProperty(kOpcionesCups, opciones_.toStringList() + ninguna);
    }
    ~SinCopias() {
        motor_->setProperty(kOpcionesCups, opciones_);
        motor_->setProperty(QPrintEngine::PPK_CopyCount, copias_);
    }
    SinCopias(const SinCopias&) = delete;
    SinCopias& operator=(const SinCopias&) = delete;

private:
    static constexpr auto kOpcionesCups = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);
    QPrintEngine* motor_;
    QVariant opciones_;
    QVariant copias_;
};

// The button beside the print dialog's file name opens Qt's file chooser with Qt's icon provider,
// which opens files to tell their type: it opens the program's chooser instead, as Qt's did (no
// question about replacing a file: the print dialog asks that itself).
void EligeFicheroConElSelector(QPrintDialog& dialogo) {
    auto* boton = dialogo.findChild<QToolButton*>(QStringLiteral("fileBrowser"));
    auto* nombre = dialogo.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* salidas = dialogo.findChild<QComboBox*>(QStringLiteral("printers"));
    if (boton == nullptr || nombre == nullptr || salidas == nullptr) return;
    boton->disconnect();
    QObject::connect(boton, &QToolButton::clicked, &dialogo, [&dialogo, nombre, salidas] {
        const QFileInfo actual(nombre->text());
        FileRequest peticion;
        peticion.kind = FileChooserKind::Save;
        peticion.titulo = QCoreApplication::translate("QPrintDialog", "Print To File ...");
        peticion.carpeta = nombre->text().isEmpty() ? QString() : actual.path();
        peticion.fichero = actual.fileName();
        peticion.confirmaReemplazo = false;
        const std::optional<QString> fichero = ChooseFile(&dialogo, peticion);
        if (!fichero) return;
        nombre->setText(*fichero);
        salidas->setCurrentIndex(salidas->count() - 1);  // the file, last of the list
    });
}

// Where the printer printed before Qt's print dialog was made: that dialog, made, puts the printer
// on the system's default printer, and opens there, even when the last printout went to a file;
// and it moves the printer to each printer the user picks, also when the user then cancels.
class SalidaAnterior {
public:
    explicit SalidaAnterior(const QPrinter& impresora)
        : formato_(impresora.outputFormat()),
          fichero_(impresora.outputFileName()),
          nombre_(impresora.printerName()),
          pagina_(impresora.pageLayout()) {}
    // Puts the printer back where it printed, with its page.
    void Devuelve(QPrinter& impresora) const {
        if (formato_ == QPrinter::PdfFormat) {
            impresora.setOutputFormat(QPrinter::PdfFormat);
            // No name yet (Print Setup's "PDF file"): the dialog offers one; an empty name would
            // put the printer back on the system's printers.
            if (!fichero_.isEmpty()) impresora.setOutputFileName(fichero_);
        } else {
            impresora.setOutputFileName({});  // back to the system's printers
            impresora.setPrinterName(nombre_);
        }
        impresora.setPageLayout(pagina_);
    }
    const QPageLayout& Pagina() const { return pagina_; }

private:
    QPrinter::OutputFormat formato_;
    QString fichero_;
    QString nombre_;
    QPageLayout pagina_;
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
    QPrinter& impresora = Impresora();
    if (Respuesta()) return Respuesta()(impresora);
    const SalidaAnterior antes(impresora);
    QPrintDialog dialogo(&impresora, padre);
    EligeFicheroConElSelector(dialogo);
    antes.Devuelve(impresora);
    const PapelDelDialogo papel(dialogo, antes.Pagina());
    if (dialogo.exec() != QDialog::Accepted) {
        antes.Devuelve(impresora);
        return false;
    }
    papel.Conserva(impresora);
    return true;
}

void OrientaPapel(QPrinter& impresora, bool apaisada) {
    const QPageSize papel = impresora.pageLayout().pageSize();
    const QSizeF medida = papel.definitionSize();
    if (medida.width() > medida.height()) {
        impresora.setPageSize(QPageSize(medida.transposed(), papel.definitionUnits(), QString(), QPageSize::ExactMatch));
    }
    // A printer that refuses the turned paper keeps it as it was: the orientation then goes by its
    // shape.
    const QSizeF puesta = impresora.pageLayout().pageSize().definitionSize();
    const bool anchaDeFabrica = puesta.width() > puesta.height();
    impresora.setPageOrientation(apaisada != anchaDeFabrica ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool PaginaApaisada(const QPrinter& impresora) {
    const QSizeF hoja = impresora.pageLayout().fullRect().size();
    return hoja.width() > hoja.height();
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
        const QString papel =
            TextoMedidaPapel({minimo.ancho, minimo.alto}).replace(QLatin1Char(' '), QChar::Nbsp);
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

bool TrabajoImpresion::Imprime(const std::function<void(Lienzo&)>& paginas) {
    if (!abierto_) return false;
    if (!DibujaConProgreso(paginas)) {
        Cancela();
        return false;
    }
    return Termina();
}

bool TrabajoImpresion::DibujaConProgreso(const std::function<void(Lienzo&)>& paginas) {
    ProgresoImpresion progreso(padre_);
    lienzo_->FijaAvance([&progreso](int escritas) { return progreso.Pagina(escritas); });
    const auto sinAvance = qScopeGuard([this] { lienzo_->FijaAvance({}); });
    try {
        paginas(*lienzo_);
    } catch (const ImpresionCancelada&) {
        return false;
    }
    return true;
}

void TrabajoImpresion::Cancela() {
    std::optional<SinCopias> ninguna;
    if (!impresoraPdf_ && !impresora_.abort()) ninguna.emplace(impresora_);
    CierraPintura();
    borrador_.reset();  // the draft goes with its file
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
