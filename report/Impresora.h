#pragma once
// The program's one printer (the class library's Printer object) and what goes with it: the print
// and printer set-up dialogs, which tests answer through a seam, the "printing" flag, and a job
// that writes a PDF file whole or not at all.

#include <QPainter>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "LienzoImpresion.h"

class QPrinter;
class QTemporaryFile;
class QWidget;

namespace lumetra::informe {

// The printer every command prints to; its settings (printer, page, orientation, output file,
// document title) stay from one job to the next.
QPrinter& Impresora();

// Runs the print dialog on the printer: true when the user confirmed it. The dialog opens on the
// printer or the PDF file printed to last; the printer keeps its paper, whichever printer or file
// the user picks, unless the user changed it in the dialog's page properties; Cancel leaves the
// printer as it was. The file printed to is the name typed in the dialog (or picked with the button
// beside it), a relative one read in the folder the dialog shows (the folder of the file it opened
// on); Print asks the program's question before something at that name is replaced, and nothing
// is made, opened or removed there until the job saves the printout (TrabajoImpresion). A test
// installs an answerer in its place (an empty function restores the real dialog).
using RespuestaImpresion = std::function<bool(QPrinter&)>;
void FijaRespuestaImpresion(RespuestaImpresion respuesta);
bool DialogoImprimir(QWidget* padre);
// The printer set-up dialog (DialogoPagina.h) on the printer, also when it prints to a PDF file:
// true when the user confirmed it. Tests drive the real dialog.
bool DialogoConfigurarImpresora(QWidget* padre);

// Lays the printer's page across (`apaisada`) or upright whatever the shape and orientation its
// paper was set with: a paper set wider than tall is kept by its upright size, so that the
// orientation tells the page's shape to the print dialogs and the preview as it does for a named
// paper.
void OrientaPapel(QPrinter& impresora, bool apaisada);
// True when the printer's page prints across: wider than tall, or square and laid across.
bool PaginaApaisada(const QPrinter& impresora);

// True while a job is open.
bool Imprimiendo();

// The least paper a printout takes: the width and height of its pages as they print, in
// millimetres.
struct MinimoPapel {
    double ancho = 50, alto = 50;
    bool operator==(const MinimoPapel&) const = default;
};

// Whether a job's pages print legibly on a paper of a size in millimetres, as the pages print
// (ImprimeLegible draws them to tell). `girable`: the job's pages keep the paper's orientation, so
// the same paper turned the other way is the user's to choose.
// `paginas`, where given, weighs pages of the job (PaginasAPesar) on a paper and tells the first
// that prints illegibly (0 when none does): the job's own pages are then weighed as the job draws
// them (LienzoComprobado) instead of before it begins, and a refused paper is told once the job
// has found it, before anything is written or sent.
using PaginasLegibles = std::function<int(QSizeF milimetros, const PaginasAPesar& cuales)>;
struct PruebaPapel {
    std::function<bool(QSizeF)> legible;
    bool girable = false;
    PaginasLegibles paginas = {};
};

// The least paper of the pages' own shape (across or upright) on which `legible` holds, as the
// pages print, from 50 to 1000 mm: the least sheet of an A paper's proportions, then its long side
// shortened as far as it prints, down to the short side, then brought down 1 mm at a time while
// it still prints (a layout need not print on every paper larger than one it prints on). The pages
// print on it, set to that size exactly or typed into a print dialog that takes the named paper
// next to it; the same shape 1 mm smaller both ways, or 1 mm shorter, does not print set one of
// those ways. `apaisada`: the orientation the print lays the pages in (PaginaApaisada), also on a
// square paper.
MinimoPapel MenorPapel(const std::function<bool(QSizeF)>& legible, bool apaisada);

// Where `prueba` finds the job's pages illegible on the printer's page: the least paper that prints
// them, and whether the paper set prints them turned the other way (for a `girable` job). Nothing
// where they print: laid out on the page, or, where the page is at least as large both ways as the
// least paper but its own layout illegible, laid out on the least paper and placed in the middle of
// the page by the job that follows on that printer and page (its canvas). So every paper at least
// as large both ways as one that prints the pages prints them. The pages are drawn to tell, with
// the steps of the drawings (PasosDeDibujo).
struct PapelCorto {
    MinimoPapel minimo;
    bool girada = false;
};
std::optional<PapelCorto> RechazoDelPapel(const QPrinter& impresora, const PruebaPapel& prueba);
// Tells the user over `padre` that the paper is too small, naming the least paper.
void AvisaRechazo(QWidget* padre, const PapelCorto& rechazo);
// False, the user told over `padre` with the least paper named, when `prueba` finds the job's pages
// illegible on the printer's page.
bool PapelAdmitido(const QPrinter& impresora, QWidget* padre, const PruebaPapel& prueba);

// The least paper of the pages' own shape on which `paginas` finds the pages legible, searched on
// the first pages up to `hasta` (the first page found illegible on the user's paper), at most 16,
// and on `hasta` itself, and confirmed on every page of the job: a page that does not print there
// is taken into the search, which starts again. Each paper is weighed once on each set of pages:
// a search from a late page of a year's report weighs a few dozen pages per paper tried, and the
// whole job only on the papers it would name.
MinimoPapel MenorPapelDePaginas(const PaginasLegibles& paginas, bool apaisada, int hasta);

// One open print job on the printer. Printed to a PDF file, a printer's PDF engine with the
// printer's settings (the print dialog's colour mode too) writes a draft in the temporary folder
// (TMPDIR), or beside the file where none can be made there, and the draft, when whole, is saved
// as the recordings are (SaveFile.h), on a thread of its own while the windows handle their events:
// the file is replaced only when all of it was written, so a full disk, the file-size limit or a
// closed folder leave the earlier file as it was. A draft that runs out of room in the temporary
// folder is told as that folder's failure. Printed to a printer
// of the system, the printer's engine writes its draft in the temporary folder and the draft, when
// whole, is handed to the printer's queue: until then no print server hears of the job. Termina()
// ends the job and tells the user over `padre` when it failed; leaving without it (an error)
// writes and sends nothing.
// A paper on which `prueba` finds the job's pages illegible is refused before the job begins, the
// user told the least paper that prints them.
// The job's progress (ProgresoImpresion) runs from the paper check to the last page, and at every
// step inside a page (PasosDeDibujo): a Cancel during the check begins no job, as during the pages
// it ends the job with nothing written.
class ProgresoImpresion;
class TrabajoImpresion {
public:
    TrabajoImpresion(QPrinter& impresora, QWidget* padre, const PruebaPapel& prueba = {});
    ~TrabajoImpresion();
    TrabajoImpresion(const TrabajoImpresion&) = delete;
    TrabajoImpresion& operator=(const TrabajoImpresion&) = delete;

    // False when the printer could not begin the job (the user has been told).
    bool Abierto() const { return abierto_; }
    // True when the paper was refused, before the job began or once it found a page illegible.
    bool PapelRechazado() const { return rechazado_; }
    // The job's canvas: its page, or, where the check laid the pages out on a smaller paper, that
    // paper placed in the middle of the page.
    Lienzo& Canvas() { return colocado_ ? *colocado_ : static_cast<Lienzo&>(*lienzo_); }
    // False when the job could not be completed (the user has been told).
    bool Termina();
    // Draws `paginas` on the canvas and ends the job. A long job shows its progress between
    // pages; its Cancel, while the dialog shows, stops the job: nothing is written or sent and no
    // draft stays. With the test's `paginas`, a page that prints illegibly stops the job in the
    // same way and the user is told the least paper, which prints every page of the job; a page
    // at least as large both ways as that paper prints the job again from its first page, laid
    // out on that paper and placed in the middle of the page. False when the job was cancelled or
    // could not be completed (the user has been told).
    bool Imprime(const std::function<void(Lienzo&)>& paginas);

private:
    // Opens the draft, its name ending in `sufijo`; false, the user told, when it cannot be made.
    bool AbreBorrador(const char* sufijo = ".pdf");
    // True when the engine wrote the draft whole; false, the user told, when it did not.
    bool BorradorEntero() const;
    // Hands the whole draft to the printer's queue: false, the user told, when it was not taken.
    bool EnviaBorrador() const;
    // Tells the user why the printout could not be written to `lugar` (the file when empty).
    void Avisa(const QString& motivo, QString lugar = {}) const;
    void CierraPintura();
    // Draws the pages with the progress shown between them: false when the user cancelled or a
    // page printed illegibly (`ilegible` tells which).
    bool DibujaConProgreso(const std::function<void(Lienzo&)>& paginas, int& ilegible);
    // Ends the job without a printout.
    void Cancela();
    bool GrabaPdf() const;
    // False when the paper is refused (the user told) or the check was cancelled.
    bool Admitido(const PruebaPapel& prueba);
    // Opens the job on the printer, the pages laid out on `disposicion` (millimetres) where given:
    // false, the user told, when it cannot.
    bool Abre(std::optional<QSizeF> disposicion);
    // The least paper of the job's pages, searched from page `ilegible`, the first found illegible;
    // nothing when the user cancelled the search.
    std::optional<PapelCorto> PapelDePaginas(int ilegible);
    // Tells the refusal, the progress gone first.
    void AvisaRechazado(const PapelCorto& rechazo);

    QPrinter& impresora_;
    QWidget* padre_;
    std::unique_ptr<ProgresoImpresion> progreso_;
    QString fichero_;  // the PDF file the job writes; empty when it goes to the printer
    std::unique_ptr<QTemporaryFile> borrador_;  // the PDF as drawn, before it is saved
    QString carpetaTemporal_;  // the temporary folder that holds the draft; empty when it is beside the file
    std::unique_ptr<QPrinter> impresoraPdf_;    // draws the job to a PDF file into the draft
    QPainter painter_;
    QPagedPaintDevice* dispositivo_ = nullptr;
    std::unique_ptr<LienzoPainter> lienzo_;
    std::unique_ptr<LienzoColocado> colocado_;
    PaginasLegibles paginas_;  // weighs the pages as they are drawn, where given
    bool girable_ = false;
    bool rechazado_ = false;
    bool abierto_ = false;
    bool aCola_ = false;  // the job goes to a printer's queue through the draft
};

}  // namespace lumetra::informe
