#include "Impresora.h"

#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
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

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "BusyCursor.h"
#include "DialogoPagina.h"
#include "Dialogs.h"
#include "MotivosGrabacion.h"
#include "ProgresoImpresion.h"
#include "SaveFile.h"
#include "TerminationCleanup.h"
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

// True when the printer's own engine draws the job as a PDF document: a PDF file or a printer of
// the system, not the print preview, which paints on the printer with an engine of its own.
bool MotorPdf(QPrinter& impresora) {
    const QPaintEngine* motor = impresora.paintEngine();
    return motor != nullptr && motor->type() == QPaintEngine::Pdf;
}

// The PDF file a job on the printer writes; empty when the job goes to a printer or the preview.
QString FicheroPdf(QPrinter& impresora) {
    if (impresora.outputFormat() != QPrinter::PdfFormat || !MotorPdf(impresora)) return {};
    return impresora.outputFileName();
}

// True when the job goes to a printer of the system's print server.
bool ACola(QPrinter& impresora) { return impresora.outputFormat() == QPrinter::NativeFormat && MotorPdf(impresora); }

// The key of the print dialog's options in the printer's engine, Qt's own, kept out of its API:
// a list of option names and values.
constexpr auto kOpcionesCups = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);

// The print server's name for the printer's sides, two-sided ones by the edge they turn on.
QByteArray Caras(QPrinter::DuplexMode caras, QPageLayout::Orientation orientacion) {
    switch (caras) {
        case QPrinter::DuplexNone: return "one-sided";
        case QPrinter::DuplexLongSide: return "two-sided-long-edge";
        case QPrinter::DuplexShortSide: return "two-sided-short-edge";
        case QPrinter::DuplexAuto: break;
    }
    return orientacion == QPageLayout::Portrait ? "two-sided-long-edge" : "two-sided-short-edge";
}

// Hands `fichero`, a whole printout that the printer's engine drew, to the printer's queue with
// the options that engine gives a job it sends itself: paper, copies, collation, sides,
// orientation and the print dialog's options. True when the print server took the job.
bool EnviaACola(QPrinter& impresora, const QString& fichero) {
    const QPageLayout pagina = impresora.pageLayout();
    std::vector<std::pair<QByteArray, QByteArray>> opciones{{"media", pagina.pageSize().key().toLocal8Bit()}};
    if (impresora.copyCount() > 1) {
        opciones.emplace_back("copies", QByteArray::number(impresora.copyCount()));
        if (impresora.collateCopies()) opciones.emplace_back("Collate", "True");
    }
    opciones.emplace_back("sides", Caras(impresora.duplex(), pagina.orientation()));
    if (pagina.orientation() == QPageLayout::Landscape) opciones.emplace_back("landscape", "");
    const QStringList delDialogo = impresora.printEngine()->property(kOpcionesCups).toStringList();
    for (qsizetype i = 0; i + 1 < delDialogo.size(); i += 2) {
        opciones.emplace_back(delDialogo[i].toLocal8Bit(), delDialogo[i + 1].toLocal8Bit());
    }
    std::vector<cups_option_t> cups;
    for (auto& [nombre, valor] : opciones) cups.push_back({nombre.data(), valor.data()});
    // The queue by its name without the instance, which only chose the options.
    const QByteArray cola = impresora.printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    return cupsPrintFile(cola.constData(), QFile::encodeName(fichero).constData(), impresora.docName().toLocal8Bit().constData(),
                         static_cast<int>(cups.size()), cups.data()) > 0;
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

// True when the draft ends as a whole PDF does: "startxref", the offset of the cross-reference
// table, and "%%EOF", with the table standing at that offset. A piece of the file lost on the way
// moves the table or cuts the end. Only the end and the table are read.
bool PdfCompleto(QFile& pdf) {
    const qint64 largo = pdf.size();
    if (!pdf.seek(std::max<qint64>(0, largo - 64))) return false;
    const QByteArray cola = pdf.read(64).trimmed();
    if (!cola.endsWith("%%EOF")) return false;
    const qsizetype marca = cola.lastIndexOf("startxref");
    if (marca < 0) return false;
    bool ok = false;
    const qint64 tabla = cola.mid(marca + 9, cola.size() - 5 - marca - 9).trimmed().toLongLong(&ok);
    return ok && tabla >= 0 && tabla < largo && pdf.seek(tabla) && pdf.read(4) == "xref";
}

// Copies the file at `origen` from its start into `destino` in pieces: false when a piece could not
// be read or written.
bool CopiaEnTrozos(const QByteArray& origen, std::FILE* destino) {
    const int fd = ::open(origen.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const auto cierra = qScopeGuard([fd] { ::close(fd); });
    std::vector<char> trozo(std::size_t{4} << 20);
    for (;;) {
        const ssize_t n = ::read(fd, trozo.data(), trozo.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
        if (std::fwrite(trozo.data(), 1, static_cast<std::size_t>(n), destino) != static_cast<std::size_t>(n)) return false;
    }
}

// Runs `trabajo` on a thread of its own while the windows handle their events (the register of
// works holds the user's input meanwhile), and gives its answer: the save of a long printout
// (hundreds of megabytes), its closing wait for the disk too, keeps the windows answering.
bool ConEventos(const std::function<bool()>& trabajo) {
    std::future<bool> hecho = std::async(std::launch::async, trabajo);
    while (hecho.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return hecho.get();
}

// Why the printer's engine, which keeps its write errors to itself, left the draft short: the
// error that one more byte at its end meets (the file-size limit, a full disk); 0 when none.
int ErrorBorradorCorto(QTemporaryFile& borrador) {
    const char cero = 0;
    errno = 0;
    return ::pwrite(borrador.handle(), &cero, 1, borrador.size()) == 1 ? 0 : errno;
}

// The printer's page as it prints, in millimetres.
QSizeF PaginaImpresa(const QPrinter& impresora) { return impresora.pageLayout().fullRect(QPageLayout::Millimeter).size(); }

// The pages a paper named by its size in millimetres prints as, however the user sets it: of that
// size exactly, or as the print dialogs take a size typed there, the named paper within a
// millimetre or so of it (105 x 149 mm is A6, 105 x 148 mm), either way round.
std::vector<QSizeF> PapelesPuestos(QSizeF mm) {
    std::vector<QSizeF> papeles{mm};
    const bool apaisado = mm.width() > mm.height();
    for (const QSizeF tecleado : {mm, mm.transposed()}) {
        const QSizeF puesto = QPageSize(tecleado, QPageSize::Millimeter).size(QPageSize::Millimeter);
        papeles.push_back((puesto.width() > puesto.height()) == apaisado ? puesto : puesto.transposed());
    }
    return papeles;
}

// The least length in whole millimetres, from `desde` to `hasta`, for which `cabe` holds; `hasta`
// when none does.
int MenorQueCabe(int desde, int hasta, const std::function<bool(int)>& cabe) {
    if (cabe(desde)) return desde;
    if (!cabe(hasta)) return hasta;
    while (hasta - desde > 1) {
        const int medio = (desde + hasta) / 2;
        (cabe(medio) ? hasta : desde) = medio;
    }
    return hasta;
}

// The folder of the temporary files, TMPDIR or /tmp, as named: one that does not exist stays so.
QString CarpetaTemporal() {
    const QString carpeta = qEnvironmentVariable("TMPDIR");
    return QDir::cleanPath(carpeta.isEmpty() ? QStringLiteral("/tmp") : carpeta);
}

// A printout's draft, also removed when a signal ends the program while the draft exists.
class BorradorImpreso : public QTemporaryFile {
public:
    explicit BorradorImpreso(const QString& plantilla) : QTemporaryFile(plantilla) {}
    ~BorradorImpreso() override {
        if (nota_) remove();  // before the note goes (TerminationCleanup.h)
    }
    BorradorImpreso(const BorradorImpreso&) = delete;
    BorradorImpreso& operator=(const BorradorImpreso&) = delete;
    bool Abre() {
        const AplazaTerminacion aplazada;  // a signal between making the draft and noting it would leave it
        if (!open()) return false;
        nota_.emplace(QFile::encodeName(QFileInfo(fileName()).absoluteFilePath()).toStdString());
        return true;
    }

private:
    std::optional<AnotacionParaBorrar> nota_;
};

// A draft opened in `carpeta`, its name ending in `sufijo`; nothing, with the reason in `motivo`,
// where none can be made there.
std::unique_ptr<QTemporaryFile> BorradorEn(const QString& carpeta, const char* sufijo, QString& motivo) {
    auto borrador = std::make_unique<BorradorImpreso>(carpeta + QStringLiteral("/lumetra-XXXXXX") + QLatin1String(sufijo));
    if (borrador->Abre()) return borrador;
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

// The folder in which Qt's print dialog offers a file when the printer names none: the working
// folder where it lies in the home folder, else the home folder.
QString CarpetaPropuesta() {
    const QString casa = QDir::homePath();
    const QString actual = QDir::currentPath();
    return actual == casa || actual.startsWith(casa + u'/') ? actual : casa;
}

// Qt's print dialog, the name of the file printed to left to the program's save. Qt's own check
// of that name when Print is pressed opens it to append (making a file where a link leads, then
// removing the link), asks or refuses in its own words, and Qt reads a relative name in the home
// folder. Here Print asks only the program's question before something at the name is replaced,
// and the dialog's file is the name read in the folder the dialog shows: the folder of the file it
// opened on, or of the one picked with the button beside the name. That button opens the
// program's chooser in place of Qt's, whose icon provider opens files to tell their type.
class DialogoImpresion : public QPrintDialog {
public:
    DialogoImpresion(QPrinter& impresora, QWidget* padre) : QPrintDialog(&impresora, padre) {
        nombre_ = findChild<QLineEdit*>(QStringLiteral("filename"));
        salidas_ = findChild<QComboBox*>(QStringLiteral("printers"));
        auto* boton = findChild<QToolButton*>(QStringLiteral("fileBrowser"));
        auto* botones = findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
        if (nombre_ == nullptr || salidas_ == nullptr || boton == nullptr || botones == nullptr) return;
        carpeta_ = QFileInfo(QDir(CarpetaPropuesta()), nombre_->text()).absolutePath();
        boton->disconnect();
        connect(boton, &QToolButton::clicked, this, [this] { Elige(); });
        disconnect(botones, &QDialogButtonBox::accepted, this, nullptr);
        connect(botones, &QDialogButtonBox::accepted, this, [this] { Imprime(); });
    }

    // The file printed to; empty when the dialog prints to a printer.
    QString Fichero() const { return AlFichero() ? NombreTecleado(carpeta_, nombre_->text()) : QString(); }

private:
    // True when "Print to File (PDF)", last of the list, is picked.
    bool AlFichero() const {
        return nombre_ != nullptr && salidas_ != nullptr && salidas_->count() > 0 &&
               salidas_->currentIndex() == salidas_->count() - 1 && nombre_->isEnabledTo(this);
    }
    // Print: a printer's options are Qt's to check; a file is asked about when something stands
    // at its name.
    void Imprime() {
        if (!AlFichero()) {
            if (!QMetaObject::invokeMethod(this, "_q_checkFields")) accept();
            return;
        }
        const QString fichero = Fichero();
        const QFileInfo info(fichero);
        if (((info.exists() && !info.isDir()) || info.isSymLink()) && !ConfirmaReemplazo(*this, fichero)) return;
        accept();
    }
    void Elige() {
        const QString tecleado = nombre_->text();
        const QFileInfo actual(NombreTecleado(carpeta_, tecleado));
        FileRequest peticion;
        peticion.kind = FileChooserKind::Save;
        peticion.titulo = QCoreApplication::translate("QPrintDialog", "Print To File ...");
        peticion.carpeta = tecleado.isEmpty() ? carpeta_ : actual.path();
        peticion.fichero = tecleado.isEmpty() ? QString() : actual.fileName();
        peticion.confirmaReemplazo = false;  // Print asks
        const std::optional<QString> fichero = ChooseFile(this, peticion);
        if (!fichero) return;
        nombre_->setText(*fichero);
        carpeta_ = QFileInfo(*fichero).absolutePath();
        salidas_->setCurrentIndex(salidas_->count() - 1);  // the file, last of the list
    }

    QLineEdit* nombre_ = nullptr;
    QComboBox* salidas_ = nullptr;
    QString carpeta_;  // the folder the dialog shows
};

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
    DialogoImpresion dialogo(impresora, padre);
    antes.Devuelve(impresora);
    const PapelDelDialogo papel(dialogo, antes.Pagina());
    if (dialogo.exec() != QDialog::Accepted) {
        antes.Devuelve(impresora);
        return false;
    }
    // Qt reads a relative name in the home folder: the printer gets the name the dialog read.
    if (const QString nombrado = dialogo.Fichero(); !nombrado.isEmpty()) impresora.setOutputFileName(nombrado);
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
    // A square page has the shape of the orientation it is laid in.
    if (hoja.width() == hoja.height()) return impresora.pageLayout().orientation() == QPageLayout::Landscape;
    return hoja.width() > hoja.height();
}

bool DialogoConfigurarImpresora(QWidget* padre) {
    DialogoPagina dialogo(Impresora(), padre);
    return dialogo.exec() == QDialog::Accepted;
}

bool Imprimiendo() { return BanderaImprimiendo(); }

MinimoPapel MenorPapel(const std::function<bool(QSizeF)>& legible, bool apaisada) {
    constexpr int kMenor = 50, kMayor = 1000;
    const auto hoja = [apaisada](int corto, int largo) { return apaisada ? QSizeF(largo, corto) : QSizeF(corto, largo); };
    // Each page weighed once: a paper that no named paper lies near is set and typed alike, and the
    // search comes back to papers it weighed.
    std::map<std::pair<double, double>, bool> pesadas;
    const auto legibleUnaVez = [&](QSizeF p) {
        const auto [donde, nueva] = pesadas.try_emplace(std::pair(p.width(), p.height()), false);
        if (nueva) donde->second = legible(p);
        return donde->second;
    };
    const auto imprime = [&legibleUnaVez](QSizeF mm) { return std::ranges::all_of(PapelesPuestos(mm), legibleUnaVez); };
    const auto largoA = [](int corto) { return static_cast<int>(std::ceil(corto * std::sqrt(2.0))); };
    int corto = MenorQueCabe(kMenor, kMayor, [&](int mm) { return imprime(hoja(mm, largoA(mm))); });
    int largo = MenorQueCabe(corto, largoA(corto), [&](int mm) { return imprime(hoja(corto, mm)); });
    // The halving takes a page that prints on a paper to print on every larger one, which a
    // layout need not keep at every millimetre: the paper found comes down while one 1 mm smaller
    // both ways, or 1 mm shorter, still prints.
    for (;;) {
        if (corto > kMenor && imprime(hoja(corto - 1, largo - 1))) {
            --corto, --largo;
        } else if (largo > corto && imprime(hoja(corto, largo - 1))) {
            --largo;
        } else {
            break;
        }
    }
    const QSizeF menor = hoja(corto, largo);
    return {menor.width(), menor.height()};
}

namespace {

// The pages of a printout repeat their kinds, so its first pages, a few groups of a report, show
// what later pages need; the job weighs the rest as it prints them. A search weighs each paper on
// the first pages, at most this many, and on the later pages found illegible.
constexpr int kPrimerasBuscadas = 16;
// The kinds a job prints once, at its end (a report's statistics and dips), are weighed on the
// paper found, these last pages, before the whole job: a page of theirs that does not print joins
// the search without a pass over every page.
constexpr int kUltimasBuscadas = 16;
// True when every page of `q` before `antes` is among the pages of `s`.
bool Incluye(const PaginasAPesar& s, const PaginasAPesar& q, int antes) {
    if (s.Todas()) return true;
    if (q.Todas() && antes == std::numeric_limits<int>::max()) return false;
    const int primeras = q.Todas() ? antes - 1 : std::min(q.primeras, antes - 1);
    return primeras <= s.primeras &&
           std::ranges::all_of(q.sueltas, [&](int p) { return p >= antes || s.Contiene(p); });
}

// What the pages were found to need on each paper weighed: the first page illegible among the
// pages weighed there, or none, so that a search weighs no paper twice on the same pages.
class PaginasPesadas {
public:
    explicit PaginasPesadas(const PaginasLegibles& paginas) : paginas_(paginas) {}
    int operator()(QSizeF mm, const PaginasAPesar& cuales) {
        auto& pesadas = pesadas_[std::pair(mm.width(), mm.height())];
        // The last pages are known only once counted: they are weighed each time they are asked.
        if (cuales.ultimas > 0) return paginas_(mm, cuales);
        for (const auto& [pesadas_en, ilegible] : pesadas) {
            if (ilegible > 0 && cuales.Contiene(ilegible) && Incluye(pesadas_en, cuales, ilegible)) return ilegible;
            if (ilegible == 0 && Incluye(pesadas_en, cuales, std::numeric_limits<int>::max())) return 0;
        }
        const int ilegible = paginas_(mm, cuales);
        pesadas.emplace_back(cuales, ilegible);
        return ilegible;
    }

private:
    const PaginasLegibles& paginas_;
    std::map<std::pair<double, double>, std::vector<std::pair<PaginasAPesar, int>>> pesadas_;
};

}  // namespace

MinimoPapel MenorPapelDePaginas(const PaginasLegibles& dibujadas, bool apaisada, int hasta) {
    PaginasPesadas paginas(dibujadas);
    PaginasAPesar busqueda{std::min(hasta, kPrimerasBuscadas)};
    if (hasta > busqueda.primeras) busqueda.sueltas.push_back(hasta);
    for (;;) {
        const MinimoPapel minimo = MenorPapel([&](QSizeF mm) { return paginas(mm, busqueda) == 0; }, apaisada);
        const QSizeF papel(minimo.ancho, minimo.alto);
        if (const int alFinal = paginas(papel, {.ultimas = kUltimasBuscadas}); alFinal > 0 && !busqueda.Contiene(alFinal)) {
            busqueda.sueltas.insert(std::ranges::upper_bound(busqueda.sueltas, alFinal), alFinal);
            continue;
        }
        // The paper found is confirmed on every page of the job before it is named.
        const int ilegible = paginas(papel, {});
        // A page the search weighed prints on the paper it found.
        if (ilegible == 0 || busqueda.Contiene(ilegible)) return minimo;
        busqueda.sueltas.insert(std::ranges::upper_bound(busqueda.sueltas, ilegible), ilegible);
    }
}

namespace {

// Tells the user over `padre` that the paper is too small, naming `minimo`, and that the paper
// now set prints the pages in the other orientation where `girada` says so.
void AvisaPapelPequeno(QWidget* padre, const MinimoPapel& minimo, bool girada) {
    MessageRequest aviso;
    // The size as Print Setup writes a paper of no name, kept on one line.
    const QString papel = TextoMedidaPapel({minimo.ancho, minimo.alto}).replace(QLatin1Char(' '), QChar::Nbsp);
    // One message either way, so that each language joins its sentences as it writes them.
    aviso.texto = (girada ? Traduce("The paper is too small to print on. Choose a paper of at least %1. "
                                    "The paper now set prints it in the other orientation.")
                          : Traduce("The paper is too small to print on. Choose a paper of at least %1."))
                      .arg(papel);
    aviso.icono = MessageIcon::Warning;
    ShowMessage(padre, aviso);
}

}  // namespace

namespace {

// True when a page of `pagina` millimetres is at least as large both ways as the paper `minimo`.
bool CabeEn(QSizeF pagina, const MinimoPapel& minimo) {
    constexpr double kHolgura = 0.01;  // a page's size in millimetres, read back from points
    return pagina.width() + kHolgura >= minimo.ancho && pagina.height() + kHolgura >= minimo.alto;
}

// What the last paper check found for a printer's page: the paper the pages are laid out on, where
// the page's own layout prints them illegibly but the page is at least as large both ways as the
// least paper that prints them; none where they are laid out on the page itself.
struct DisposicionHallada {
    const QPrinter* impresora = nullptr;
    QSizeF pagina;
    std::optional<QSizeF> papel;
};
DisposicionHallada& UltimaDisposicion() {
    static DisposicionHallada disposicion;
    return disposicion;
}

// The paper the pages are laid out on for a job on the printer's page as it is now, from the check
// made before the job.
std::optional<QSizeF> DisposicionDe(const QPrinter& impresora) {
    const DisposicionHallada& d = UltimaDisposicion();
    if (d.impresora != &impresora || d.pagina != PaginaImpresa(impresora)) return std::nullopt;
    return d.papel;
}

}  // namespace

std::optional<PapelCorto> RechazoDelPapel(const QPrinter& impresora, const PruebaPapel& prueba) {
    // A job checked before keeps what its check found.
    if (!prueba.legible) return std::nullopt;
    const QSizeF pagina = PaginaImpresa(impresora);
    UltimaDisposicion() = {&impresora, pagina, std::nullopt};
    if (prueba.legible(pagina)) return std::nullopt;
    BusyCursor reloj;
    const MinimoPapel minimo = MenorPapel(prueba.legible, PaginaApaisada(impresora));
    // A page at least as large both ways as the least paper prints the pages laid out on that paper
    // and placed in its middle, where its own layout is less legible (a chart's cell too flat): so a
    // paper at least as large as one that prints them prints them too.
    if (CabeEn(pagina, minimo)) {
        UltimaDisposicion().papel = QSizeF(minimo.ancho, minimo.alto);
        return std::nullopt;
    }
    return PapelCorto{minimo, prueba.girable && prueba.legible(pagina.transposed())};
}

void AvisaRechazo(QWidget* padre, const PapelCorto& rechazo) { AvisaPapelPequeno(padre, rechazo.minimo, rechazo.girada); }

bool PapelAdmitido(const QPrinter& impresora, QWidget* padre, const PruebaPapel& prueba) {
    const std::optional<PapelCorto> rechazo = RechazoDelPapel(impresora, prueba);
    if (rechazo) AvisaRechazo(padre, *rechazo);
    return !rechazo;
}

TrabajoImpresion::TrabajoImpresion(QPrinter& impresora, QWidget* padre, const PruebaPapel& prueba)
    : impresora_(impresora), padre_(padre), fichero_(FicheroPdf(impresora)) {
    if (BanderaImprimiendo()) return;
    // Print Preview draws on an engine of its own, not the printer's PDF engine.
    progreso_ = std::make_unique<ProgresoImpresion>(padre_, !MotorPdf(impresora_));
    // A job that weighs its pages as it draws them is refused once it finds one illegible.
    paginas_ = prueba.paginas;
    girable_ = prueba.girable;
    if (!paginas_ && !Admitido(prueba)) return;
    // A job that weighs its pages lays them out on its page; another, as its check found.
    Abre(paginas_ ? std::nullopt : DisposicionDe(impresora_));
}

bool TrabajoImpresion::Abre(std::optional<QSizeF> disposicion) {
    QPrinter* dispositivo = &impresora_;
    if (!fichero_.isEmpty()) {
        if (!AbreBorrador()) return false;
        impresoraPdf_ = ImpresoraPdfComo(impresora_, borrador_->fileName());
        dispositivo = impresoraPdf_.get();
    } else if (ACola(impresora_)) {
        // The printer's engine draws into a draft, which the queue gets only once whole: ended, the
        // engine would hand the print server whatever was drawn, a cancelled job too. A name that
        // does not end in ".pdf" keeps the printer on its printer.
        if (!AbreBorrador(".prn")) return false;
        aCola_ = true;
        impresora_.setOutputFileName(borrador_->fileName());
    }
    if (!painter_.begin(dispositivo)) {
        Avisa(Traduce("The printer reported an error."));
        return false;
    }
    abierto_ = true;
    BanderaImprimiendo() = true;
    dispositivo_ = dispositivo;
    lienzo_ = std::make_unique<LienzoPainter>(painter_, *dispositivo);
    colocado_.reset();
    if (disposicion) {
        const QSizeF pagina = PaginaImpresa(impresora_);
        const QSize pixeles(static_cast<int>(dispositivo->width() * disposicion->width() / pagina.width()),
                            static_cast<int>(dispositivo->height() * disposicion->height() / pagina.height()));
        colocado_ = std::make_unique<LienzoColocado>(*lienzo_, pixeles);
    }
    return true;
}

bool TrabajoImpresion::Admitido(const PruebaPapel& prueba) {
    std::optional<PapelCorto> rechazo;
    try {
        const PasosDeDibujo pasos([this] { return progreso_->Paso(); });
        const ProgresoImpresion::BuscandoPapel buscando(*progreso_);
        rechazo = RechazoDelPapel(impresora_, prueba);
    } catch (const ImpresionCancelada&) {
        return false;
    }
    if (rechazo) AvisaRechazado(*rechazo);
    return !rechazo;
}

void TrabajoImpresion::AvisaRechazado(const PapelCorto& rechazo) {
    rechazado_ = true;
    progreso_.reset();
    AvisaRechazo(padre_, rechazo);
}

bool TrabajoImpresion::AbreBorrador(const char* sufijo) {
    carpetaTemporal_ = CarpetaTemporal();
    QString motivo;
    borrador_ = BorradorEn(carpetaTemporal_, sufijo, motivo);
    if (borrador_) return true;
    // A temporary folder that is read-only, full, not a folder or missing: the file's own folder
    // takes the draft (a job to a printer has none). Where neither does, the temporary folder's
    // reason is told.
    QString motivoJunto;
    if (!fichero_.isEmpty()) borrador_ = BorradorEn(QFileInfo(fichero_).absolutePath(), sufijo, motivoJunto);
    if (!borrador_) Avisa(motivo, carpetaTemporal_);
    carpetaTemporal_.clear();
    return borrador_ != nullptr;
}

void TrabajoImpresion::CierraPintura() {
    painter_.end();
    if (aCola_) impresora_.setOutputFileName({});  // back to printing on its printer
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
    if (aCola_) return EnviaBorrador();
    return fichero_.isEmpty() || GrabaPdf();
}

bool TrabajoImpresion::Imprime(const std::function<void(Lienzo&)>& paginas) {
    if (!abierto_) return false;
    int ilegible = 0;
    // A job that weighs its pages as it draws them may still refuse its paper, which is then the
    // one thing it tells: what its pages tell waits until they are all drawn.
    std::optional<AvisosRetenidos> retenidos;
    if (paginas_) retenidos.emplace();
    while (!DibujaConProgreso(paginas, ilegible)) {
        Cancela();
        if (ilegible == 0) return false;
        const std::optional<PapelCorto> rechazo = PapelDePaginas(ilegible);
        if (!rechazo) return false;
        // A page at least as large both ways as the least paper, which prints every page of the
        // job, prints the job laid out on that paper, drawn again from its first page.
        if (!CabeEn(PaginaImpresa(impresora_), rechazo->minimo)) {
            AvisaRechazado(*rechazo);
            return false;
        }
        paginas_ = {};
        ilegible = 0;
        if (!Abre(QSizeF(rechazo->minimo.ancho, rechazo->minimo.alto))) return false;
    }
    if (retenidos) retenidos->Suelta();
    return Termina();
}

std::optional<PapelCorto> TrabajoImpresion::PapelDePaginas(int ilegible) {
    // The least paper is searched on the job's pages with the job's progress: a Cancel there ends
    // the job untold.
    const QSizeF pagina = PaginaImpresa(impresora_);
    PapelCorto rechazo;
    try {
        const PasosDeDibujo pasos([this] { return progreso_->Paso(); });
        const ProgresoImpresion::BuscandoPapel buscando(*progreso_);
        BusyCursor reloj;
        rechazo.minimo = MenorPapelDePaginas(paginas_, PaginaApaisada(impresora_), ilegible);
        // Whether the paper set prints the whole job turned: asked only where it is refused.
        rechazo.girada = girable_ && !CabeEn(pagina, rechazo.minimo) && paginas_(pagina.transposed(), {}) == 0;
    } catch (const ImpresionCancelada&) {
        return std::nullopt;
    }
    return rechazo;
}

bool TrabajoImpresion::DibujaConProgreso(const std::function<void(Lienzo&)>& paginas, int& ilegible) {
    ProgresoImpresion& progreso = *progreso_;
    lienzo_->FijaAvance([&progreso](int escritas) { return progreso.Pagina(escritas); });
    const auto sinAvance = qScopeGuard([this] { lienzo_->FijaAvance({}); });
    const PasosDeDibujo pasos([&progreso] { return progreso.Paso(); });
    try {
        if (paginas_) {
            LienzoComprobado comprobado(*lienzo_, QSize(dispositivo_->width(), dispositivo_->height()),
                                        dispositivo_->logicalDpiY());
            paginas(comprobado);
            comprobado.Termina();
        } else {
            paginas(Canvas());
        }
    } catch (const ImpresionCancelada&) {
        return false;
    } catch (const PaginaIlegible& p) {
        ilegible = p.pagina;
        return false;
    }
    return progreso.Termina();
}

void TrabajoImpresion::Cancela() {
    CierraPintura();
    borrador_.reset();  // the draft goes with its file, and nothing reached a print server
}

bool TrabajoImpresion::BorradorEntero() const {
    if (PdfCompleto(*borrador_)) return true;
    const int causa = ErrorBorradorCorto(*borrador_);
    const std::string error = causa == 0 ? "write failed" : std::string("write failed: ") + std::strerror(causa);
    Avisa(TraduceMotivoGrabacion(error), causa == ENOSPC || causa == EDQUOT ? carpetaTemporal_ : QString());
    return false;
}

bool TrabajoImpresion::GrabaPdf() const {
    if (!BorradorEntero()) return false;
    std::string error;
    const std::string destino = QFile::encodeName(fichero_).toStdString();
    const QByteArray borrador = QFile::encodeName(borrador_->fileName());
    const bool ok = ConEventos([&] {
        return GrabaFichero(destino, [&borrador](std::FILE* f) { return CopiaEnTrozos(borrador, f); }, &error);
    });
    if (ok) AvisaNotaGrabacion(padre_, fichero_, error);
    if (!ok) Avisa(TraduceMotivoGrabacion(error));
    return ok;
}

bool TrabajoImpresion::EnviaBorrador() const {
    if (!BorradorEntero()) return false;
    if (EnviaACola(impresora_, borrador_->fileName())) return true;
    Avisa(Traduce("The printer reported an error."));
    return false;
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
