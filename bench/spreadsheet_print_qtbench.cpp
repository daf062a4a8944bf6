// The year's Spreadsheet printed by File > Print to a PDF file on A4, offscreen, one core: a year of
// 10-minute records, the whole year in view, every row on paper (some 11,500 pages).
// Goal: the paper check that weighs every row the printout prints makes the job no slower than
// the check of its first two pages did, with the job's progress shown from its first second.
// Counters: job_s (File > Print until the PDF is written), first_progress_s (until the progress
// dialog showed), pages.
// Figures (Release, one core pinned with taskset, the machine shared, load 9-11; the code before the
// check of every row and after it run at the same time on two cores): 11,531 pages on A4 across
// with the window's own column boxes.
//   before (the first two pages checked):      81.4 s, 69.6 s CPU, progress after 0.52 s
//   every row's shape checked, the job reading the span again (run alone, load 12): 111 s, 75.3 s CPU,
//     progress after 8.8 s
//   the job taking the shapes the check found:  82.5 s, 69.5 s CPU, progress after 5.2 s
// The job is no slower; what still delays its first page is the check's one pass over the year's
// records (every row formatted to find its shape), about 4.5 s here, before the job opens.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

#include <memory>
#include <string>

#include "AnyoEnFichero.h"
#include "Dialogs.h"
#include "FicheroBench.h"
#include "Impresora.h"
#include "KvdFile.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

namespace {

const std::string& Anyo() { return lumetra::bench::AnyoEnFichero("grid-print"); }

// The pages of a PDF file, as pdfinfo reads them; -1 when it cannot.
int PaginasPdf(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(120000)) return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The main window on the year, the whole year in view on its Spreadsheet page; null, the state
// told, when it did not open.
std::unique_ptr<TVP> AbreEnRejilla(benchmark::State& state) {
    auto vp = std::make_unique<TVP>(QStringList{QString::fromStdString(Anyo())});
    vp->resize(1400, 900);
    vp->show();
    vp->AbreFicheroInicial();
    TVen1* v = vp->VentanaDatosActiva();
    if (v == nullptr) {
        state.SkipWithError("the year did not open");
        return nullptr;
    }
    vp->RestoreZoom1Click();
    v->HojaPestanyas->setCurrentIndex(lumetra::kHojaRejilla);
    QApplication::processEvents();
    return vp;
}

void BM_SpreadsheetYearPrint(benchmark::State& state) {
    if (Anyo().empty()) {
        state.SkipWithError("the year could not be written");
        return;
    }
    const QString pdf = QStringLiteral("/tmp/lumetra-grid-print-year-%1.pdf").arg(::getpid());
    lumetra::informe::FijaRespuestaImpresion([&pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setPageSize(QPageSize(QPageSize::A4));
        return true;
    });
    const auto vp = AbreEnRejilla(state);
    if (vp == nullptr) return;
    TVen1* v = vp->VentanaDatosActiva();
    // The report dialog that File > Print prints the page with.
    TDlgInforme informe(nullptr, vp.get());
    double progreso = -1, total = 0;
    for (auto _ : state) {
        QElapsedTimer reloj;
        progreso = -1;
        // Runs whenever the job lets events through, between its pages.
        QTimer mira;
        mira.setInterval(20);
        QObject::connect(&mira, &QTimer::timeout, [&] {
            if (progreso >= 0) return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<QProgressDialog*>(w) != nullptr && w->isVisible()) progreso = reloj.elapsed() / 1000.0;
            }
        });
        mira.start();
        reloj.start();
        vp->FilePrintClick();
        total = reloj.elapsed() / 1000.0;
    }
    state.counters["job_s"] = total;
    state.counters["first_progress_s"] = progreso;
    state.counters["pages"] = PaginasPdf(pdf);
    if (!QFile::exists(pdf)) state.SkipWithError("nothing was printed");
    QFile::remove(pdf);
    lumetra::informe::FijaRespuestaImpresion({});
    v->Modificado = false;
}
BENCHMARK(BM_SpreadsheetYearPrint)->Unit(benchmark::kSecond)->Iterations(1);

// File > Print of the year's Spreadsheet on a paper too small for it, 58 x 47 mm: the paper check
// and the search for the least paper, until the refusal is told. Goal: seconds.
// Counters: refusal_s (the click until the message), named_w_mm, named_h_mm.
// Figures (Release, not pinned, the machine shared with three builds): before, 143 s of CPU were
// reported through File > Print (not run here); each paper weighed once:
// 5.9 s, 5.1 s CPU, 193 x 169 mm named.
void BM_SpreadsheetYearPaperSearch(benchmark::State& state) {
    if (Anyo().empty()) {
        state.SkipWithError("the year could not be written");
        return;
    }
    const QString pdf = QStringLiteral("/tmp/lumetra-grid-paper-year-%1.pdf").arg(::getpid());
    lumetra::informe::FijaRespuestaImpresion([&pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setPageSize(QPageSize(QSizeF(47, 58), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        return true;
    });
    const auto vp = AbreEnRejilla(state);
    if (vp == nullptr) return;
    TVen1* v = vp->VentanaDatosActiva();
    TDlgInforme informe(nullptr, vp.get());
    lumetra::ScriptedDialogs dialogos;
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        vp->FilePrintClick();
        state.counters["refusal_s"] = reloj.elapsed() / 1000.0;
    }
    if (QFile::exists(pdf) || dialogos.Messages().empty()) state.SkipWithError("the paper was not refused");
    if (!dialogos.Messages().empty()) {
        const auto m = QRegularExpression(QStringLiteral("(\\d+)\\D{1,8}?(\\d+)")).match(dialogos.Messages().back().texto);
        state.counters["named_w_mm"] = m.captured(1).toInt();
        state.counters["named_h_mm"] = m.captured(2).toInt();
    }
    QFile::remove(pdf);
    lumetra::informe::FijaRespuestaImpresion({});
    v->Modificado = false;
}
BENCHMARK(BM_SpreadsheetYearPaperSearch)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
