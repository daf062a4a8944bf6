// A full report of the sample week to a PDF file, offscreen, one core.
// Goals: at most 5 s with the default group interval and at most 20 s with 12-hour groups.
// A year of 10-minute records: the job's first page within a second whatever the groups (by
// hour too), the paper check adding at most a fifth to the job (by day, checked against
// unchecked), and the search for a paper that fits ending in seconds however late the page refused.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>

#include "AnyoEnFichero.h"
#include "Dialogs.h"
#include "FicheroBench.h"
#include "Impresora.h"
#include "KvdFile.h"
#include "InformeVentana.h"
#include "Translation.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "Vigia.h"

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);

// Prints the report of the sample with the group interval item `intervalo` (-1: the default).
void ImprimeInforme(benchmark::State& state, int intervalo) {
    const QString pdf = QStringLiteral("/tmp/lumetra-report-bench-%1.pdf").arg(::getpid());
    lumetra::informe::FijaRespuestaImpresion([&pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
    auto vp = std::make_unique<TVP>(QStringList{kSample});
    vp->resize(1400, 900);
    vp->show();
    vp->AbreFicheroInicial();
    TVen1* v = vp->VentanaDatosActiva();
    if (v == nullptr) {
        state.SkipWithError("the sample did not open");
        return;
    }
    TDlgInforme informe(nullptr, vp.get());
    InformeVentana fuente(*v);
    for (auto _ : state) {
        informe.FormShow(fuente);
        if (intervalo >= 0) informe.SelIntervalo->setCurrentIndex(intervalo);
        informe.BotonInformeOKClick();
    }
    state.counters["bytes"] = static_cast<double>(QFile(pdf).size());
    QFile::remove(pdf);
    lumetra::informe::FijaRespuestaImpresion({});
    v->Modificado = false;
}

// The pages a print job's progress dialog tells written; -1 while none shows (0 while it looks for
// a paper).
int PaginasDelProgreso() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* p = qobject_cast<QProgressDialog*>(w);
        if (p == nullptr || !p->isVisible()) continue;
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)")).match(p->labelText());
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    return -1;
}

const std::string& Anyo() { return lumetra::bench::AnyoEnFichero("report"); }

// The main window with the year's recording opened in its data window.
// Null, the benchmark told why, when the year could not be written or opened.
std::unique_ptr<TVP> AbreAnyo(benchmark::State& state) {
    if (Anyo().empty()) {
        state.SkipWithError("the year could not be written");
        return nullptr;
    }
    auto vp = std::make_unique<TVP>(QStringList{QString::fromStdString(Anyo())});
    vp->resize(1400, 900);
    vp->show();
    vp->AbreFicheroInicial();
    if (vp->VentanaDatosActiva() != nullptr) return vp;
    state.SkipWithError("the year did not open");
    return nullptr;
}

// The groups of the report dialog's list.
constexpr int kPorSemana = 0, kPorDia = 1, kPorHora = 5;

// The year's report with groups of the list's item `intervalo`, to a PDF file through the dialog's
// OK. `segundos` > 0 cancels the job that long after it began. Counters: the seconds until the job
// drew its first page (the first moment events are handled) and until it ended, the longest time
// the window went unanswered meanwhile, and the printout's bytes.
void ImprimeAnyo(benchmark::State& state, int intervalo, double segundos) {
    const QString pdf = QStringLiteral("/tmp/lumetra-report-year-%1.pdf").arg(::getpid());
    lumetra::informe::FijaRespuestaImpresion([&pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setPageSize(QPageSize(QPageSize::A4));
        return true;
    });
    auto vp = AbreAnyo(state);
    if (vp == nullptr) return;
    TVen1* v = vp->VentanaDatosActiva();
    TDlgInforme informe(nullptr, vp.get());
    InformeVentana fuente(*v);
    double primera = 0, total = 0, sinRespuesta = 0;
    for (auto _ : state) {
        informe.FormShow(fuente);
        informe.SelIntervalo->setCurrentIndex(intervalo);
        QElapsedTimer reloj;
        primera = -1;
        QTimer::singleShot(0, [&] { primera = reloj.elapsed() / 1000.0; });
        QTimer cancela;
        cancela.setInterval(100);
        QObject::connect(&cancela, &QTimer::timeout, [&] {
            if (reloj.elapsed() < segundos * 1000) return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* progreso = qobject_cast<QProgressDialog*>(w); progreso != nullptr && progreso->isVisible()) progreso->cancel();
            }
        });
        if (segundos > 0) cancela.start();
        reloj.start();
        lumetra::bench::Vigia vigia;
        informe.BotonInformeOKClick();
        total = reloj.elapsed() / 1000.0;
        sinRespuesta = vigia.MasLargoMs();
    }
    state.counters["longest_unanswered_ms"] = sinRespuesta;
    state.counters["first_page_s"] = primera;
    state.counters["job_s"] = total;
    state.counters["bytes"] = static_cast<double>(QFile(pdf).size());
    QFile::remove(pdf);
    lumetra::informe::FijaRespuestaImpresion({});
    v->Modificado = false;
}

void BM_ReportYearByWeek(benchmark::State& state) { ImprimeAnyo(state, kPorSemana, 0); }
BENCHMARK(BM_ReportYearByWeek)->Unit(benchmark::kSecond)->Iterations(1);

// The longest time unanswered (Release, one core pinned, load 6-9), 4,887 pages, 45 MB: before,
// 102, 207 and 329 ms in three runs, the end of the job taking 27-40 ms in the PDF writer's end
// (one call, which Qt does not split), up to 110 ms per piece copied from the draft and 100-210 ms
// in the closing sync of the file; with the save on a thread of its own while events are handled,
// 61 and 76 ms.
void BM_ReportYearByDay(benchmark::State& state) { ImprimeAnyo(state, kPorDia, 0); }
BENCHMARK(BM_ReportYearByDay)->Unit(benchmark::kSecond)->Iterations(1);

// By hour the job runs for long: its first 30 seconds, then Cancel.
void BM_ReportYearByHourFirst30s(benchmark::State& state) { ImprimeAnyo(state, kPorHora, 30); }
BENCHMARK(BM_ReportYearByHourFirst30s)->Unit(benchmark::kSecond)->Iterations(1);

// The year's report by day drawn into a PDF draft by the job itself, its pages weighed as they
// are drawn (1) or not at all (0): the check's share of the job. With 2 the measure draws each
// chart again after the search that chose its size (as it did before it took the search's texts).
// Figures (Release, one core pinned with taskset, the machine shared at load 9-12, CPU seconds,
// the median of 5 runs each):
//   unchecked (0) 19.7 s; charts drawn again (2) 23.3 s, +18 %; the search's texts taken (1)
//   17.7 s: the check's share is lost in the machine's noise (single runs of 1 lay between -27 %
//   and +24 % of the run of 0 before them; those of 2 between +10 % and +55 %).
// The round before measured 15.3 s unchecked against 18.3 s checked (+20 %).
void BM_ReportYearByDayCheck(benchmark::State& state) {
    const QString pdf = QStringLiteral("/tmp/lumetra-report-check-%1.pdf").arg(::getpid());
    auto vp = AbreAnyo(state);
    if (vp == nullptr) return;
    TVen1* v = vp->VentanaDatosActiva();
    TDlgInforme informe(nullptr, vp.get());
    InformeVentana fuente(*v);
    QPrinter& impresora = lumetra::informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    impresora.setPageSize(QPageSize(QPageSize::A4));
    informe.FormShow(fuente);
    informe.SelIntervalo->setCurrentIndex(kPorDia);
    lumetra::informe::MideGraficosDeNuevo(state.range(0) == 2);
    for (auto _ : state) {
        const lumetra::informe::PruebaPapel prueba = state.range(0) != 0 ? informe.PruebaInforme(fuente) : lumetra::informe::PruebaPapel{};
        lumetra::informe::TrabajoImpresion trabajo(impresora, nullptr, prueba);
        trabajo.Imprime([&](lumetra::informe::Lienzo& c) {
            c.FijaFuente("Arial");
            informe.EscribeInforme(c, fuente);
        });
    }
    lumetra::informe::MideGraficosDeNuevo(false);
    QFile::remove(pdf);
    v->Modificado = false;
}
BENCHMARK(BM_ReportYearByDayCheck)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);

// The year's report by hour in German, printed by the job on a paper as the dialog's OK prints it,
// its pages weighed as they are drawn: on 75 x 110 mm (0), which a page refuses, until the job has
// searched the least paper and named it; on that paper (1), which prints the pages the refusal was
// found on, for the job's first 400 pages, then Cancel; and the search itself as a job that found
// page 4000 illegible starts it (2); and the measure's cost per page: the report's first 10000
// pages weighed on 85 x 121 mm, the paper the search finds first (3), and on 108 x 153 mm, the
// paper it names (4). Counters: the job's seconds, the longest time the window went unanswered,
// the papers the search weighed and the pages it weighed on them, and the paper named.
// Figures (Release, one core pinned with taskset, the machine at load 5-8):
//   before: (0) 2.96 s, 41 papers, 186 pages weighed, 58 ms unanswered, 85 x 121 mm named;
//   (1) 7.98 s, 41 ms unanswered; (2) stopped after 300 s (each paper drew every page up to 4000;
//   the whole report on 85 x 121 mm did not end in 22 minutes).
//   after (the search weighs the first 16 pages and the refused one, passing over those between):
//   (0) 2.13 s, 41 papers, 98 pages; (1) 9.09 s, 49 ms unanswered; (2) 5.48 s, 22 papers,
//   85 x 121 mm named.
//   with the charts drawn at a rung of legible sizes and the paper named confirmed on every page
//   of the report (Release, not pinned, the machine shared): (0) the paper is no longer refused, the
//   job ran to its Cancel after 400 pages in 2.2 s; (2) 665 s, 40 papers, 108 x 153 mm named: the
//   confirmation draws the whole year's report by hour on the paper found. Still to do: the pages'
//   needs measured once, the least paper from them.
//   Where (2)'s time goes (Release, not pinned, load 4-5): 22 papers on the first 16 pages and page 4000 (0.15 s
//   each) find 85 x 121 mm; its whole-report pass draws 119741 pages (420 s, some 3.5 ms a page,
//   nearly all of it laying out charts) to the first one it refuses; the search again, 18 papers each
//   passing over the pages up to 119741 (3.3 s a paper); a second whole pass confirms 108 x 153 mm.
//   with each chart laid out once for each size weighed (three times before): the first whole pass
//   282 s, the second 244 s; (2) 587 s (586 s CPU), 41 papers, 108 x 153 mm named.
//   with the measuring canvas keeping its texts' measures (each text's advance and ink per font, and
//   each text of its charts and pages with what it recorded, taken again where it is drawn again as
//   before; pinned, the machine idle, load 1): (3) 3.7 s against 16.5 s before; (2) 119 s, 41 papers,
//   108 x 153 mm named: the first whole pass 46 s, the papers passing over the pages up to 119741
//   1.3 s each, the confirming pass 50 s. No chart of the report by hour is drawn twice alike (its
//   title carries its hour, its time labels stand where the hour's times put them): what repeats is
//   each text, the scale numbers and axis titles of chart after chart, the header of page after page.
//   with each printout reading today's date once (not per page header) and the chart sizes whose
//   layout alone shows them illegible (the plot under its legible height, or a title line or a scale
//   number surely drawn under the least legible size) left undrawn (half the drawings of (3): 29997
//   of 59994); pinned, the machine at load 4-7, against the code before in the same conditions:
//   (3) 2.0 s against 2.9 s; (2) 71.7 s against 124 s, 40 papers and 108 x 153 mm named by both.
//   with the job's last 16 pages weighed on the paper found before the whole job (the page that
//   refused 85 x 121 mm was the report's last: it now joins the search without a whole pass), the
//   pages passed over cheaper (the painter's font set only where a text is drawn, no frames or
//   lines drawn on the measuring canvas, captions read once a printout) and a chart size whose
//   title surely prints too small refused before it is laid out; pinned, idle machine, against the
//   code before, both with the catalogues (German): (2) 39.0 s against 93.4 s, 42 papers (the two
//   more are the last pages' weighing) and 108 x 153 mm named: the papers passing over the pages to
//   119741 0.2 s each (0.75 s), then one whole pass, most of the time (the floor: every chart of
//   every page laid out and drawn once at its size; the symmetrical components' chart, which
//   prints at no rung and is searched over 18 sizes, takes a third of it); (3) 2.4 s against 2.9 s.
//   (0) is refused again since the named paper is confirmed on the whole report (its last page
//   needs 108 x 153 mm): the job until its refusal 47.7 s against 99.9 s, 108 x 153 mm named by
//   both, the window answering within 71 ms (75 ms before).
//   with a chart whose lowest rung prints illegibly tried at the rungs past the size asked (the
//   symmetrical components' chart, whose axis title takes a second line on a lower plot, prints
//   at the next rung: 2 drawings instead of 20), its texts drawn without its shapes, its overlaps
//   swept, its layout placing the title once and taking label widths from the memo; pinned,
//   against the code before in the same conditions (the machine some 60 % slower than in the
//   figures above, both runs alike): (2) 30 s against 64 s, 42 papers and 108 x 153 mm named by
//   both, that is some 18 s on the machine of the figures above; (3) 3.2 s against 4.0 s;
//   (4) 1.95 s against 2.84 s at the start (1.6 s on a quieter machine); (0) refused naming
//   108 x 153 mm after 37.6 s against 70.7 s, the window answering within 80 ms (85 ms before).
//   What is left is the one whole pass over the year's 119,741 pages that confirms the paper
//   named: each chart laid out and its texts weighed once (layout ~23 %, its texts ~28 %), the
//   charts' data gathered (~21 %), the pages' headers and checks.
void BM_ReportYearByHourPaper(benchmark::State& state) {
    const QString pdf = QStringLiteral("/tmp/lumetra-report-paper-%1.pdf").arg(::getpid());
    qputenv("LANGUAGE", "de");
    lumetra::InicializaTraduccion(QStringLiteral(LUMETRA_LOCALE_DIR));
    const auto ingles = qScopeGuard([] {
        qunsetenv("LANGUAGE");
        lumetra::InicializaTraduccion(QStringLiteral(LUMETRA_LOCALE_DIR));
    });
    auto vp = AbreAnyo(state);
    if (vp == nullptr) return;
    TVen1* v = vp->VentanaDatosActiva();
    TDlgInforme informe(nullptr, vp.get());
    InformeVentana fuente(*v);
    informe.FormShow(fuente);
    informe.SelIntervalo->setCurrentIndex(kPorHora);
    QPrinter& impresora = lumetra::informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    // The paper the refusal on 75 x 110 mm names, found once.
    static QSizeF nombrado;
    QSizeF papel(75, 110);
    if (state.range(0) == 3 || state.range(0) == 4) {
        lumetra::informe::PruebaPapel prueba = informe.PruebaInforme(fuente);
        const QSizeF medido = state.range(0) == 3 ? QSizeF(85, 121) : QSizeF(108, 153);
        for (auto _ : state) state.counters["illegible"] = prueba.paginas(medido, {10000});
        return;
    }
    if (state.range(0) == 2) {
        // The search as a job that found page 4000 illegible starts it.
        lumetra::informe::PruebaPapel prueba = informe.PruebaInforme(fuente);
        int tamanos = 0;
        const lumetra::informe::PaginasLegibles contadas = [&](QSizeF mm, const lumetra::informe::PaginasAPesar& cuales) {
            ++tamanos;
            return prueba.paginas(mm, cuales);
        };
        for (auto _ : state) {
            const lumetra::informe::MinimoPapel m = lumetra::informe::MenorPapelDePaginas(contadas, false, 4000);
            state.counters["named_w_mm"] = m.ancho;
            state.counters["named_h_mm"] = m.alto;
        }
        state.counters["sizes_weighed"] = tamanos;
        return;
    }
    if (state.range(0) == 1) {
        if (nombrado.isEmpty()) return state.SkipWithError("run with the refused paper first");
        papel = nombrado;
    }
    impresora.setPageSize(QPageSize(papel, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    lumetra::informe::OrientaPapel(impresora, papel.width() > papel.height());
    lumetra::ScriptedDialogs dialogos;
    int tamanos = 0, paginas = 0;
    for (auto _ : state) {
        lumetra::informe::PruebaPapel prueba = informe.PruebaInforme(fuente);
        prueba.paginas = [&, medida = prueba.paginas](QSizeF mm, const lumetra::informe::PaginasAPesar& cuales) {
            const int ilegible = medida(mm, cuales);
            ++tamanos;
            const int ultima = ilegible > 0 ? ilegible : cuales.Ultima();
            paginas += cuales.Todas() ? ultima
                                      : static_cast<int>(std::min(ultima, cuales.primeras) +
                                                         std::ranges::count_if(cuales.sueltas, [ultima](int p) { return p <= ultima; }));
            return ilegible;
        };
        QTimer cancela;
        cancela.setInterval(20);
        QObject::connect(&cancela, &QTimer::timeout, [&] {
            if (PaginasDelProgreso() < 400) return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* p = qobject_cast<QProgressDialog*>(w); p != nullptr && p->isVisible()) p->cancel();
            }
        });
        cancela.start();
        QElapsedTimer reloj;
        reloj.start();
        lumetra::bench::Vigia vigia;
        lumetra::informe::TrabajoImpresion trabajo(impresora, nullptr, prueba);
        trabajo.Imprime([&](lumetra::informe::Lienzo& c) {
            c.FijaFuente("Arial");
            informe.EscribeInforme(c, fuente);
        });
        state.counters["job_s"] = static_cast<double>(reloj.elapsed()) / 1000;
        state.counters["longest_unanswered_ms"] = vigia.MasLargoMs();
        state.counters["refused"] = trabajo.PapelRechazado();
    }
    state.counters["sizes_weighed"] = tamanos;
    state.counters["pages_weighed"] = paginas;
    if (!dialogos.Messages().empty()) {
        static const QRegularExpression medida(QStringLiteral("(\\d+)\\D{1,8}?(\\d+)"));
        const QRegularExpressionMatch m = medida.match(dialogos.Messages().back().texto);
        if (m.hasMatch() && state.range(0) == 0) nombrado = QSizeF(m.captured(1).toInt(), m.captured(2).toInt());
        state.counters["named_w_mm"] = m.captured(1).toInt();
        state.counters["named_h_mm"] = m.captured(2).toInt();
    }
    QFile::remove(pdf);
    v->Modificado = false;
}
BENCHMARK(BM_ReportYearByHourPaper)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReportDefaultGroups(benchmark::State& state) { ImprimeInforme(state, -1); }
BENCHMARK(BM_ReportDefaultGroups)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Report12HourGroups(benchmark::State& state) { ImprimeInforme(state, 2); }
BENCHMARK(BM_Report12HourGroups)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
