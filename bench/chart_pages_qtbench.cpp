// The chart pages of a data window on a long recording, offscreen, one core.
// Goals: opening a 1,000,000-record KVD file until its Voltage and Amps page with 4 charts is
// drawn costs at most 1 s; one step of the graph scroll bar over a one-day span of 1-second
// records, repaint of the page into an offscreen image included, costs at most 50 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <malloc.h>
#include <sys/wait.h>

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QPixmap>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>

#include <cstdio>
#include <ctime>
#include <vector>
#include <map>
#include <memory>
#include <string>

#include "AnyoDeRegistros.h"
#include "Chart.h"
#include "FicheroBench.h"
#include "KvdFile.h"
#include "MemoriaResidente.h"
#include "ProcessMemory.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "Vigia.h"

using namespace lumetra;

namespace {

constexpr int kRecords = 1'000'000;

// One-second RMS records of three voltages and one current.
std::string WriteRecording() {
    ListaRegistros records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto m = std::make_unique<Medida>();
        m->Tiempo = 46000.0 + i / 86400.0;
        for (int c : {0, 1, 2, 4}) {
            const float v = c < 4 ? 230.0f + static_cast<float>(i % 97) * 0.05f : 40.0f + static_cast<float>(i % 3600) / 90.0f;
            m->Presente[c] = true;
            m->Minimo[c] = v - 1;
            m->Maximo[c] = v + 1;
            m->Medio[c] = v;
        }
        records.push_back(std::move(m));
    }
    Configuration cfg;
    cfg.PeriodoIntegracion = 1.0 / 86400;
    cfg.Tipo = 'F';
    const std::string path = "/tmp/lumetra-pages-bench-" + std::to_string(::getpid()) + ".kvd";
    if (!GrabaFicheroKVD(path.c_str(), records, {}, &cfg)) return {};
    return path;
}

// The recording, written on first use and removed when the program ends.
const std::string& Recording() {
    static const lumetra::bench::FicheroBench file{WriteRecording()};
    return file.ruta;
}

// Opens the file in a main window and shows its Voltage and Amps page, drawn.
TVen1* OpenOnVoltagePage(std::unique_ptr<TVP>& vp) {
    vp = std::make_unique<TVP>(QStringList{QString::fromStdString(Recording())});
    vp->resize(1400, 900);
    vp->show();
    vp->AbreFicheroInicial();
    TVen1* v = vp->VentanaDatosActiva();
    if (v == nullptr) return nullptr;
    v->HojaPestanyas->setCurrentIndex(2);
    QApplication::processEvents();
    return v;
}

void BM_OpenUntilVoltagePageIsDrawn(benchmark::State& state) {
    if (Recording().empty()) state.SkipWithError("the recording could not be written");
    for (auto _ : state) {
        std::unique_ptr<TVP> vp;
        TVen1* v = OpenOnVoltagePage(vp);
        if (v == nullptr) {
            state.SkipWithError("the recording did not open");
            break;
        }
        benchmark::DoNotOptimize(v->HojaTension->grab());
        state.PauseTiming();
        v->Modificado = false;
        vp.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenUntilVoltagePageIsDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollStepOfOneDay(benchmark::State& state) {
    std::unique_ptr<TVP> vp;
    TVen1* v = OpenOnVoltagePage(vp);
    if (v == nullptr) {
        state.SkipWithError("the recording did not open");
        return;
    }
    v->Intervalo = 1.0;
    v->Inicio = v->Registros.front()->Tiempo;
    v->Fin = v->Inicio + 1.0;
    v->RedibujaPaginaActiva();
    int position = 0;
    for (auto _ : state) {
        position = (position + 250) % 500000;
        v->BarraDesplGraficoScroll(position);
        v->AseguraPaginaDibujada(2);
        benchmark::DoNotOptimize(v->HojaTension->grab());
    }
    v->Modificado = false;
}
BENCHMARK(BM_ScrollStepOfOneDay)->Unit(benchmark::kMillisecond);

// ---- a year of records in the real window ------------------------------------------------------
// Every page's first visit and a change of the span (From, To, Zoom In) on a year of 10-minute
// records (`porIntervalo` 1, 1,735,993 records of 33 trend kinds and the events) and of 1-minute
// records (10, 17,346,313 records), each opened once in a main window of 1400 x 900 and kept for
// all the benchmarks of that year.
// Arguments: page (2 Voltage and Amps, 6 Harmonics, 7 Frequency, 8 Power, 9 Flicker, 13 Energy,
// 15 Mains Signaling, 16 Power Harmonics, 4 Dips...), change (0 From, 1 To, 2 Zoom In), records per 10 minutes.
// Goals, on one core: at most 100 ms on the 10-minute year and 1 s on the 1-minute year.
// CPU ms on one core of a machine loaded by other work (load 9-12 on 8 cores; a figure moves
// 30-50% run to run), before (main's code) -> after each kind of a sorted list was aggregated from
// its own records, the window ends found in the list's table of times, and the energy and
// unbalance windows plotted without a record per window. First visit / span changes:
//   10-minute year (3 runs before, 3 after; the first visits of the after run under the heaviest
//   load were the upper ends, the two runs interleaved with the before runs gave Voltage and Amps
//   124-145, Power 76-103, Flicker 32-53):
//     Voltage and Amps 189-266 -> 124-281 / 88-139 -> 45-58;  Frequency 71-96 -> 66-119 / 41-64 -> 25-39;
//     Power 79-106 -> 76-151 / 54-75 -> 37-53;  Flicker 26-43 -> 32-90 / 13-19 -> 15-20;
//     Energy 82-121 -> 58-81 / 51-61 -> 33-46;  Mains Signaling 111-172 -> 74-137 / 72-95 -> 35-47;
//     Dips 14-20 -> 19-26 / 11-15 -> 14-20;  Spreadsheet 40-55 -> 50-64;  Statistics 21-33 -> 34-52.
//   1-minute year (1 run before, 2 after):
//     Voltage and Amps 1293 -> 483-606 / 636-714 -> 198-285;  Frequency 163 -> 113-180 / 137-161 -> 91-130;
//     Power 407 -> 254-324 / 350-369 -> 218-482;  Flicker 280 -> 229-464 / 102-123 -> 130-222;
//     Energy 783 -> 598-926 / 518-615 -> 378-570;  Mains Signaling 400 -> 204-252 / 407-419 -> 193-353;
//     Dips 105 -> 100-151 / 83-95 -> 92-125;  Spreadsheet 38 -> 39-46;  Statistics 159 -> 134-225.
//   A first visit is the mean of its iterations, and only the first holds the one-time costs: the
//   index of kinds (one read of every record, on the first chart page visited) and the first touch
//   of the memory of the page's lines. Flicker, Dips, Spreadsheet and Statistics kept their code.
// Then the index of kinds made at the end of the open, inside its progress (a 1-minute year's open
// then keeps its window without an answer at most 318 ms), and the harmonic histograms reading
// only their kinds, one run at load 3: 10-minute year Voltage and Amps 92, Power 100, Mains
// Signaling 98, Energy 66, Frequency 53; Harmonics (before, walking every record) 52 -> 33,
// Power Harmonics 21 -> 35; 1-minute year Harmonics 1019 -> 176, Power Harmonics 1012 -> 189.
// Then each measured kind read once for every channel where its windows hold several records (the
// windows of all channels kept for the page's other charts, within 4 bytes a record), the walks
// over one kind asking for their records ahead, and the chart lines taking over their points'
// vectors. Two runs before and two after, interleaved, on one core of a machine at load 5-9 (the
// second pair beside the whole test suite); before -> after, first visit / span changes:
//   1-minute year: Voltage and Amps 312-598 -> 75-77 / 247-452 -> 40-105;
//     Frequency 185-330 -> 94-150 / 144-197 -> 67-118;  Power 333-521 -> 108-123 / 258-380 -> 43-62;
//     Energy 698-1093 -> 498-632 / 410-516 -> 250-447;  Mains Signaling 304-329 -> 83-133 / 218-338 -> 37-59;
//     Dips 153-260 -> 88-120 / 102-183 -> 70-100;  Flicker (its own code) 252-733 -> 169-225 / 111-215 -> 89-171.
//   10-minute year (a window per record: the same reads as before): Voltage and Amps 71-72 -> 64-119 /
//     34-47 -> 27-43;  Frequency 43-62 -> 38-58 / 17-25 -> 16-33;  Power 64-79 -> 66-86 / 31-46 -> 21-32;
//     Energy 42-71 -> 39-66 / 26-45 -> 21-49;  Mains Signaling 62-64 -> 55-76 / 29-47 -> 20-30.
//   Energy on the 1-minute year stays over 0.5 s on its first visit: its default lines rise per
//   recording interval, 525,600 points for each counter of each chart, which each chart reads and
//   copies into its lines on its own (about 220 ms of counter reads and 175 ms of the lines'
//   memory per visit in a profile).
// Then the shown page drawn chart by chart, letting the events in between its charts once it has
// run 100 ms: `longest_unanswered_ms` is the longest the window went without an answer in any
// iteration (the first visit's one-time costs included). One run at load 2-3, ms total /
// longest unanswered: 1-minute year, first visits: Energy 450 / 170, Power 103 / 124, Harmonics
// 175 / 122, Flicker 179 / 120, Voltage and Amps 69 / 93, Statistics 104 / 93; Energy's span
// changes 267-287 / 143-168. 10-minute year, first visits: Voltage and Amps 70-91 / 108-143 (its
// first visit reads its two kinds' records for the first time), Power 61 / 96, Mains Signaling
// 58 / 92, every other page under 55; span changes of Voltage and Amps 34-37, Energy 22.
// Then the memory of a chart page's lines prepared inside the open's progress (a page's first
// drawing went mostly on the page faults of fresh heap: 13 ms a chart against 3 once in memory).
// One run at load 2: 10-minute year, first visits, ms total / longest unanswered: Voltage and
// Amps 70-91 / 108-146 -> 46 / 45; the pages visited after it take fresh memory again: Power 66 /
// 104, Mains Signaling 66 / 106, every other page at most 41 / 56. The open of the 1-minute year
// takes 100-150 ms more (3.29-3.31 s -> 3.41-3.44 s), its longest unanswered time unchanged (200-252 ms).
// Then the lines drawn from the same windows sharing one vector of times (the three lines of a
// kind, and the kinds of a chart whose windows open at the same times) instead of a copy each:
// `first_visit_faults` counts the pages of fresh memory the first visit touched. 10-minute year,
// first visits after the pages before them in the list below, load 18-27 on 8 cores, CPU ms (the
// mean of the 3 iterations) / faults / longest unanswered ms, before (three runs) -> after (two
// runs, the second beside the whole test suite):
//   Power 105-181 / 6598-6638 / 138-210 -> 77-102 / 4005-4670 / 129-147;  Mains Signaling 111-146 /
//   6575-6584 / 162-271 -> 80-117 / 4086-4504 / 178-234;  Frequency 53-101 / 3750 / 85-533 -> 40-90 /
//   2396-2415 / 41-160;  Energy 49-57 / 2775-2795 / 63-68 -> 42-61 / 1954-2034 / 74-76.
//   Instructions of the pages' drawing (callgrind, every first visit of the 10-minute year): 6.12 ->
//   5.57 G, of the lines' making 1.05 -> 0.96 G. Still over the goal on a loaded machine: Power and
//   Mains Signaling (about 4,500 pages of fresh memory each: the lines' values, a double a point),
//   and the 1-minute year's Energy, 801 / 19,440 / 1065 after, at load 25.
// Where the 1-minute year's Energy first visit takes its fresh memory (the page faults of every
// first visit of that year recorded with their call stacks, load 12-14): all in its default
// lines, which rise per recording interval. Each of the four charts reads its counter into a list
// of windows of its own (24 bytes a reading, 525,600 readings: 3,080 pages a counter; about 12,300
// over the page's two iterations), and then copies the list into its lines' values and times
// (a double a point each; about 10,600). The table of every channel's windows kept for the page's
// other charts takes about 600 pages over all the first visits of the year, and none on this page
// (its default lines read no such table). Then the cumulative lines made straight from the
// readings as a line's times and values, which the line takes over, without the list of windows
// in between. 1-minute year's Energy, CPU ms / faults / longest unanswered ms, before (four runs)
// -> after (two runs; the first pair side by side in the same minute, load 9-14):
//   512-1142 / 19,057-21,336 / 210-501 -> 402-519 / 18,436-20,268 / 142-256.
//   The faults stay: the page's counters share their windows' times, and each line still writes
//   a vector of times of its own before it finds the one its chart shares (about 4,100 pages a
//   chart, half of them freed again at once); reading each chart's times once would spare them.
//   10-minute year, the same pair (its before run slower on every page, Power 130 against 59):
//   Energy 80 -> 33 / 2,278 -> 1,997 faults, no change beyond the spread.
// Then each counter read for several charts in one walk over its readings (the channels taking
// turns a stretch of 512 readings at a time, so that the later channels find the records in the
// cache), spread over the page's charts: chart k reads the k-th counter for itself and the charts
// after it, a later counter for itself alone (6 walks of a counter's readings for the page instead
// of 12, and never more in one chart than before: reading all 12 lines in the first chart made it
// one stretch of up to 765 ms without an answer). Every line of the page holds one vector of times
// where their windows open together (the counters are read together), and a reading past its
// window's end closes it without a search. A profile of the span changes: 60% of the CPU in the
// counters' walks, mostly waiting for the records (the readings of a kind lie a record of each of
// the other 32 kinds apart), the lines' bookkeeping and drawing 15%. Two runs before and two
// after, interleaved (load 4-6 on 8 cores), before -> after, CPU ms / faults / longest unanswered ms:
//   1-minute year's Energy, first visit (after the pages before it in the list of the first
//     visits): 455-530 / 18,248-18,887 / 184-189 -> 288-343 / 15,592-16,073 / 148-251; span
//     changes 272-669 / 138-356 -> 158-209 / 120-194; the return to the page 9-13 -> 2.
//   10-minute year's Energy: first visit 36-55 / 1,997-2,100 / 38-63 -> 31-56 / 1,586 / 30-50; span
//     changes 22-32 -> 17-25.
//   Still over the goal on the 1-minute year: the three counters' readings (525,600 each) are read
//   from their records on every drawing, about 30-50 ms a walk, and the twelve lines' values take
//   12 vectors of 4.2 MB (about 12,300 pages of fresh memory on the first visit).
// Then the lines of measured values kept as the floats they are (4 bytes a point instead of 8),
// the open preparing the memory of every chart page's lines in that layout (each measured kind's
// records times the channels they hold, within the 64 MiB the preparation may take) instead of one
// page's lines in the old one, the windows of one channel written straight into its line's windows,
// the Flicker lines made from the recorded values without a record a point, and the Statistics
// reading only their sample kinds through the index of kinds. First visits after the pages before
// them in the list below, CPU ms / faults / longest unanswered ms, before (main's code) -> after,
// runs side by side in the same minutes on one core, load 6-9 on 8 cores:
//   10-minute year (four runs before, four after): Power 50-124 / 4,160-4,589 / 69-152 -> 30-41 / 0 /
//   33-44;  Mains Signaling 46-150 / 3,836-4,277 / 63-156 -> 44-68 / 2,636 / 50-86;  Frequency 33-87 /
//   2,396-2,415 / 35-121 -> 18-27 / 0 / 19-38;  Flicker 23-43 / 1,323-1,426 / 21-73 -> 12-16 / 0-1 / 13-18;
//   Power Harmonics 20-55 / 753-878 / 17-65 -> 15-19 / 0 / 15-21;  Statistics 17-34 -> 10-13;  Dips
//   14-19 / 158 -> 13-18 / 4;  Voltage and Amps 37-57 and Harmonics 15-22 unchanged. Mains Signaling,
//   visited last, still takes fresh memory: the pages before it, Energy's double lines among them,
//   fill the 64 MiB prepared. Span changes unchanged (every page and change 8-50 ms).
//   1-minute year (four runs before, three after; the Statistics and Flicker steps came after the
//   first two): Power 90-132 / 4,492-5,384 / 128-228 -> 71-82 / 895-1,829 / 101-110;  Statistics
//   104-148 / 1,028 -> 34 / 1;  Flicker 192-279 / 7,926-8,213 / 137-238 -> 137 / 7,859 / 158 with its
//   values straight from the records, and 52 / 0 / 68 with room for its points taken at once and
//   the prepared memory in place (its Pst1min lines have a point a minute);  Mains Signaling 77-112 /
//   4,087-5,534 / 107-153 -> 65-148 / 3,411-4,007 / 124-205 and Frequency 80-113 -> 75-119 (no gain
//   beyond the spread);  Dips 84-117 unchanged. Still over 100 ms: Harmonics and Power Harmonics
//   (154-213, no change: the histograms add up every order of every spectrum of the year, half a
//   million spectra), Dips, the pages visited late, and Energy (its own work). The year's lines
//   outgrow the memory the open may prepare (their values alone take several times the 64 MiB),
//   so a page visited late still takes fresh memory. A further pair beside the whole test suite
//   (load 13) doubled every page alike.
// Then the Dips page's counts read only the span's dips, swells and interruptions through the index
// of kinds (before, the walk read every record of the span for its kind code: 17 million on the
// 1-minute year, all of the page's time in a profile). Runs side by side in the same minutes on one
// core, load 3-5 on 8 cores, two before and two after, CPU ms / longest unanswered ms:
//   1-minute year: Dips first visit 95-103 / 96-106 -> 7-8 / 11-12; span changes 83-96 -> 3-3.3.
//   10-minute year: Dips first visit 16 / 20 -> 6 / 10-11; span changes 10.5-12 -> 2.6-3.2.
//   Frequency (83-126 on the 1-minute year, span change From 87-110) and Mains Signaling (41-64) stay
//   over the goal or near it on a loaded machine: in a profile three quarters of Frequency's visit
//   is its walk over the 525,600 frequency and unbalance records, each a record apart from the
//   others of its kind, waiting on memory for every record's pointer and fields (the record ahead
//   asked for 16 or 32 records on instead of 8 changed nothing beyond the spread).
// Then the harmonic histograms of a span summed for every channel in one walk over its spectra
// and kept in the list's cache, where the page's other charts find them (each chart walked the
// year's spectra on its own: a profile showed the walk waiting on each record's first load).
// The later iterations of a first visit find the sums kept, so the first drawing is read from the
// longest unanswered time (the whole drawing, under 100 ms). Two runs before and two after,
// interleaved on one core, load 3-5, CPU ms (mean of the iterations) / longest unanswered ms:
//   1-minute year: Harmonics 203-219 / 117-128 -> 21-26 / 30-44;  Power Harmonics 175-235 /
//   124-131 -> 17-21 / 28-30.  10-minute year: Harmonics 15-17 / 17-18 -> 7-9 / 11-16;  Power
//   Harmonics 13-15 / 14-17 -> 6-10 / 8-13.
// Then the open preparing the memory of the chart pages' lines as the pages draw them over the whole
// recording: a point per display window of each measured, frequency and unbalance kind (at most one
// per record), a point per record of the energy counters and the flicker severities, and the windows
// of every channel a page keeps for its other charts; and up to 512 MiB of freed heap kept instead
// of 128, so that it holds what was prepared. Before, a point per record of each measured kind was
// counted (1,684 MiB on the 1-minute year), cut at the 64 MiB the preparation could take: the pages
// take 179 MiB together, so the pages visited after the first few took fresh memory again (about
// 116 MiB; a fault costs 10-20 us on this machine). BM_VisitasEnOrdenAnyo, every page visited once
// in the order of the tabs and in the reverse, each order in a process of its own, two runs before
// and two after in the same minutes, load 7-11 on 8 cores (the whole test suite beside the second
// pair), CPU ms / faults / longest unanswered ms:
//   1-minute year, tab order: the visits' faults 29,635-30,566 -> 8-10;  Flicker 286-411 / 6,342-6,560
//     / 165-239 -> 70-80 / 0 / 70-79;  Energy 766-806 / 16,854 / 311-433 -> 223-351 / 0-1 / 146-228;
//     Mains Signaling 240-312 / 5,872-5,882 / 154-201 -> 69-82 / 0 / 69-82;  Power Harmonics 40-53 /
//     558 -> 32-50 / 0;  the pages before them (memory prepared before too) alike.
//   1-minute year, reverse order: the visits' faults 29,788-29,801 -> 7;  Flicker 251-490 / 6,368 /
//     152-232 -> 65-175 / 0-1 / 64-174;  Power 196-513 / 5,863-5,929 / 117-316 -> 85-103 / 0 / 84-102;
//     Frequency 132-212 / 1,468-1,481 / 113-177 -> 83-137 / 0 / 94-135;  Voltage and Amps 210-540 /
//     5,223-5,264 / 147-256 -> 60-117 / 0 / 59-117;  Energy 628-675 / 7,691-7,799 / 243-382 -> 278-294
//     / 0 / 203-251.
//   10-minute year (one run each, load 10): faults 4,799-4,978 -> 7-10; Mains Signaling visited late
//     365 / 3,756 / 176 -> 69 / 1 / 68; Voltage and Amps visited last 309 / 3,778 / 194 -> 104 / 0 / 103.
//   BM_PrimeraVisitaAnyo, 1-minute year (one run each): Power 136 / 1,799 / 130 -> 76 / 0 / 98;
//     Flicker 282 / 6,047 / 280 -> 85 / 0 / 96;  Energy 946 / 16,660 / 611 -> 254 / 0 / 186;  Mains
//     Signaling 106 / 1,049 / 112 -> 77 / 0 / 127.
//   The memory prepared: 1-minute year 64 -> 249 MiB (the pages take 179 MiB), 10-minute year 64 ->
//   113 MiB (the pages take 79 MiB): the kinds the Voltage and Amps page shows one at a time are all
//   counted, and the windows kept up to their whole budget. Resident after every page visited 2,086
//   -> 2,151 MiB and 320 -> 350 MiB. The open prepares about 47,000 pages more on the 1-minute year
//   (0.5-0.9 s of faults on this machine, within the open's spread under this load: CPU 7.7-12.8 s
//   before, 8.8-21 s after). The open of the 1,000,000 one-second records (one kind, windows of
//   2 minutes) prepares 1.3 MiB instead of 64: BM_OpenUntilVoltagePageIsDrawn 551-737 -> 480-504 ms
//   CPU (two runs each, load 10). Still over 100 ms: Energy (its own work), and on
//   a loaded machine the pages near the goal (Power, Frequency, Voltage and Amps): a drawing lets
//   the events in only after 100 ms, so one that ends near 100 ms goes that long without an answer.
//   A year opened after another in the same process still meets the freed heap of the first, not
//   in memory, where the lines may be placed before the prepared memory (faults again on late pages).
// Then the Frequency page's kinds (frequency, unbalance, sequences: every ticked one of both charts)
// read in one walk over their records in list order and kept in the list's cache for the second
// chart and the span before; the measured kinds a chart asks for together (Voltage and Amps, Power,
// Mains Signaling) read in one walk where each chart reads its own channel; and the tables of
// every channel of a measured kind taking their memory once, for as many windows as they may hold.
// What made Mains Signaling's spread: its first chart makes the tables of all 8 channels of its 4
// kinds (a walk over 525,600 records each, and about 22 MB of tables grown by doubling and copied
// once more to shrink them), the other charts read them; the first visit's figure followed the
// memory the pages before it left free (3 to 3,067 faults). In a profile three quarters of the
// Frequency walk wait on the list's pointer to a record 8 positions on; on its own (the four
// default kinds, the whole 1-minute year, load 10) one walk for them all takes 68-82 ms against
// 74-107 for a walk each, and a joint walk that writes the tables of several kinds (36 vectors)
// was no faster, so those are still made a kind at a time. Three runs before and three after,
// interleaved on one core; the first pair was disturbed by the start of the test suite on the
// other cores, the second ran beside it (load 8-9), the third at load 5. CPU ms (mean of the
// iterations) / longest unanswered ms, second pair; third pair:
//   1-minute year: Frequency first visit 135 / 178 -> 83 / 122; 126 / 137 -> 80 / 126.  Span changes
//     76-87 / 75-99 -> 38-67 / 64-75; 71-82 / 70-90 -> 38-69 / 65-68.  Mains Signaling first visit
//     75 / 118 -> 53 / 84; 72 / 120 -> 71 / 117.  Span changes 41-60 / 64-104 -> 38-50 / 59-83;
//     39-48 / 60-73 -> 46-56 / 58-76 (no change beyond the spread).
//   10-minute year: Frequency first visit 21 / 25 -> 17 / 23; 20 / 23 -> 17 / 24.  Span changes 24-25
//     / 30-32 -> 12-14 / 18; 16-17 / 16-17 -> 13-15 / 19-22.  Mains Signaling first visit 34 / 38 ->
//     34 / 45; 30 / 31 -> 33 / 35.  Span changes 30-41 / 36-61 -> 27-31 / 26-36; 26-28 / 26-29 -> 32-41 /
//     32-49 (within the spread, and the goal).
//   The span changes of From alternate two spans, so the later iterations find the kept series:
//   the longest unanswered time holds the walk. Harmonics and Power Harmonics (after only, their
//   sums kept per span): span changes 1-minute year 12-20 / 21-36, 10-minute year 3 / 5-7.
//   Still over the goal on the 1-minute year: the first drawing of Frequency and of Mains
//   Signaling (84-126 ms unanswered), their walks over 2.1 million records waiting on memory.
// Then the Energy page's three counters kept side by side in the recording's cache, read in the
// open's progress from the index of kinds: the time of every record of a counter (one vector for
// the three, which are recorded together) and a float reading per channel of the page (0-3), so
// that a drawing walks arrays, not records among those of 32 other kinds. On the 1-minute year
// they take 29.4 MB (4.2 MB of times and 3 x 4 x 2.1 MB of readings; 2.9 MB on the 10-minute
// year), and the open reads them in about 60 ms (its time 6.6-6.9 s -> 5.9-7.5 s, within the
// spread; its longest unanswered time no longer). The lines keep the energies as the floats they
// are (2.1 MB a line instead of 4.2), and with the readings at hand each chart makes its own three
// lines, so that the page's work spreads evenly over its charts. Two runs before and two after,
// side by side in the same minutes on one core, load 8-9 on 8 cores, CPU ms / faults / longest
// unanswered ms:
//   1-minute year's Energy, first visit after the pages before it in the list: 414-712 / 16,468 /
//   229-414 -> 277-328 / 10,445 / 243-254 (170 / 10,261 / 162 in a quieter minute); span changes
//   197-284 / 134-265 -> 78-137 / 77-122. The return to the page stays 3-4 ms (100 iterations:
//   2.8; the first return after the first visits takes about 35 ms once, which the mean of two
//   iterations shows as 17-20). Mains Signaling, visited next, takes fresh memory where it found
//   the memory freed by Energy's drawing (1,316 -> 5,790 faults, 61-64 -> 147-181 ms): before,
//   the first chart made six lines before the others freed theirs, and left 25 MB behind; the two
//   pages' faults together fell from 17,784 to 16,235.
//   10-minute year's Energy: first visit 46-53 / 1,484-1,585 -> 30-52 / 1,187-1,208; span changes
//   21-37 -> 16-24.
//   Still over the goal: the first visit's fresh memory, 12 lines of 2.1 MB and their times, about
//   7,400 pages, which cost 100-200 ms on this machine; they would need the memory the open
//   prepares for the pages' lines, or lines that read the kept readings in place. A span change
//   walks 12 x 525,600 readings and writes the lines into memory freed by the lines before them
//   (a profile: half of it in the walk, waiting on the lines' stores, the rest in the lines'
//   summaries and the painting).
// The three together (the pages' memory prepared, Energy's counters kept, Frequency's kinds read
// in one walk), one core, the other cores idle, CPU ms / faults / longest unanswered ms:
//   BM_VisitasEnOrdenAnyo, 1-minute year: tab order, slowest visit 70-75 (Energy 70-75 / 0 / 69-75,
//     Frequency 69 / 0 / 68, Power 59 / 0 / 58); reverse order, slowest 72 (Energy 73 / 0 / 72,
//     Frequency 69 / 0 / 68); 7-10 faults over all visits. 10-minute year, slowest 35-40. With a
//     sanitizer build on five other cores sharing the memory: slowest 75-178 (Frequency 119-144).
//   BM_PrimeraVisitaAnyo, 1-minute year: every page 9-88 (Energy 88 / 0 / 87); Frequency's longest
//     unanswered 72-118. BM_CambioSpanAnyo, 1-minute year: 4-91 on every page and change (Energy
//     83-91) but Frequency's To change, a fresh walk over 2.1 million records each time, 80-115
//     ms CPU and 86-118 unanswered: its kinds kept side by side, as Energy's counters are, is the
//     way on.
// Then, on another machine of the same kind (its runs vary more: a page's figures from one run to
// the next by up to a third), one core, the other cores idle, CPU ms / faults / longest unanswered ms:
//   The Frequency page's kinds kept side by side (min, max and mean of every record of its nine
//   kinds, made in the open's progress; 54 MiB on the 1-minute year, where all nine are recorded),
//   each chart's windows walked over an array. 1-minute year: first visit 73 / 3 / 120 -> 20-26 / 0
//   / 24-33; span changes From 58 / 101, To 103 / 104, Zoom In 63 / 111 -> 15-22 / 19-27, 20-30 /
//   19-30, 15-20 / 19-24; in the page order 69-73 -> 22-24. The open's CPU within its spread
//   (4.4-4.8 s before, 4.4-5.1 s after), resident memory after every page 2,155 -> 2,209 MiB.
//   A drawing lets the events in after 40 ms instead of 100, and no longer draws the whole window
//   when it starts to (a repaint of every chart the window shows, unasked for). 1-minute
//   year, longest unanswered ms before -> after, one run of every page's benchmarks each: first
//   visits Voltage and Amps 124 -> 62, Power 103 -> 59, Flicker 104 -> 64, Energy 100 -> 69, Mains
//   Signaling 81 -> 60; span changes Power 77-118 -> 55-64, Flicker 89-124 -> 58-59, Energy 89-103
//   -> 62-64, Mains Signaling 85-101 -> 56-62; every page and change now 4-69 unanswered, 4-95 ms
//   CPU (Energy's first visit and span changes 84-95 the slowest). 10-minute year, all three
//   changes: every first visit and span change 2-37 ms CPU, 3-39 unanswered.
//   A year opened after another in the same program (BM_VisitasEnOrdenAnyo's second run: the
//   first year's window closed, the freed heap given back): the return had left the freed heap
//   full of holes without memory (glibc gives back the freed chunks between blocks still in
//   use too), which the second year's lines took first while the open had prepared 4 MiB blocks at
//   the heap's end. The open now prepares 64 KiB blocks, which the library hands out from the
//   smallest hole up, until the heap grows (or twice what was asked for). Reverse order after the
//   tab order, two runs each, interleaved: 3,854-4,424 -> 200 faults, slowest visit 87-111 -> 72-88
//   (Mains Signaling 87-93 / 1,945-2,501 -> 59-64 / 67-89), longest unanswered 86-110 -> 57-65.
//   Energy, the slowest page left (a sampled profile: about half in the walk over the kept
//   readings, a third in the lines' summaries): a line read the order, extremes and finiteness of
//   its times again though all 12 lines of the page share one vector of them; now worked out once
//   per vector. Two runs each, interleaved: first visit 91 / 69-72 -> 81-83 / 62-64; span changes
//   83-90 / 62-67 -> 72-79 / 54-56.

// Written by a child process, so that building the records leaves nothing in this one.
std::string EscribeAnyo(int porIntervalo) {
    const std::string ruta =
        "/tmp/lumetra-pages-year-" + std::to_string(porIntervalo) + "-" + std::to_string(::getpid()) + ".kvd";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        Configuration cfg;
        cfg.PeriodoIntegracion = lumetra::bench::kDiezMinutos / porIntervalo;
        cfg.Tipo = 'F';
        ::_exit(GrabaFicheroKVD(ruta.c_str(), lumetra::bench::AnyoDeRegistros(porIntervalo), {}, &cfg) ? 0 : 1);
    }
    int estado = 0;
    if (pid < 0 || ::waitpid(pid, &estado, 0) != pid || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return {};
    return ruta;
}

// The year open in a main window; one year at a time, so that both never share the memory. The
// window of the last year is left to the end of the process: the application is gone before
// the static objects, and a window must not outlive it.
struct AnyoAbierto {
    int porIntervalo = 0;
    std::unique_ptr<TVP> vp;
    TVen1* v = nullptr;

    void Cierra() {
        if (v != nullptr) v->Modificado = false;
        v = nullptr;
        vp.reset();
    }
};

// The year's file, written when `porIntervalo` changes.
const std::string& FicheroAnyo(int porIntervalo) {
    static std::unique_ptr<lumetra::bench::FicheroBench> fichero;
    static int escrito = 0;
    if (escrito != porIntervalo) {
        fichero.reset();
        fichero = std::make_unique<lumetra::bench::FicheroBench>(EscribeAnyo(porIntervalo));
        escrito = porIntervalo;
    }
    return fichero->ruta;
}

// Opens the year's file in a new main window, as the command line opens it.
AnyoAbierto* Abre(AnyoAbierto* abierto, int porIntervalo) {
    abierto->Cierra();
    // As when the program's last data window has closed: the next open starts from memory as fresh
    // as a new program's.
    lumetra::DevuelveMemoriaLiberada();
    abierto->porIntervalo = porIntervalo;
    const std::string& ruta = FicheroAnyo(porIntervalo);
    if (ruta.empty()) return nullptr;
    abierto->vp = std::make_unique<TVP>(QStringList{QString::fromStdString(ruta)});
    abierto->vp->resize(1400, 900);
    abierto->vp->show();
    abierto->vp->AbreFicheroInicial();
    abierto->v = abierto->vp->VentanaDatosActiva();
    if (abierto->v != nullptr) abierto->v->Modificado = false;
    QApplication::processEvents();
    return abierto->v != nullptr ? abierto : nullptr;
}

AnyoAbierto* ElAnyoAbierto() {
    static auto* abierto = new AnyoAbierto;
    return abierto;
}

// The year kept open for the benchmarks of that year.
AnyoAbierto* Anyo(int porIntervalo) {
    AnyoAbierto* abierto = ElAnyoAbierto();
    if (abierto->porIntervalo == porIntervalo) return abierto->v != nullptr ? abierto : nullptr;
    return Abre(abierto, porIntervalo);
}

// The whole recording in view, on the Summary page, every page to be drawn again.
void VistaCompleta(AnyoAbierto& a) {
    a.v->HojaPestanyas->setCurrentIndex(kHojaSumario);
    a.vp->RestoreZoom1Click();
    a.v->RedibujaPaginaActiva();
    QApplication::processEvents();
}

// The year with `porIntervalo` records per 10 minutes, opened, or nullptr with the benchmark told why.
AnyoAbierto* AnyoOSalta(benchmark::State& state, int porIntervalo) {
    AnyoAbierto* a = Anyo(porIntervalo);
    if (a == nullptr) state.SkipWithError("the year could not be written or opened");
    return a;
}

// True when the window shows the page, as its page control and page menu do; otherwise the
// benchmark is told why. A hidden page keeps its tab (disabled, with no width), and a tab made
// current from code would draw a page no user can reach.
bool PaginaVisibleOSalta(benchmark::State& state, const TVen1& v, int pagina) {
    if (v.HojaVisible(pagina)) return true;
    state.SkipWithError("the window does not show this page");
    return false;
}

// Arguments: the page, and records per 10 minutes.
void BM_PrimeraVisitaAnyo(benchmark::State& state) {
    const int pagina = static_cast<int>(state.range(0));
    AnyoAbierto* a = AnyoOSalta(state, static_cast<int>(state.range(1)));
    if (a == nullptr || !PaginaVisibleOSalta(state, *a->v, pagina)) return;
    TVen1* v = a->v;
    double masLargo = 0;
    long faltas = -1;
    for (auto _ : state) {
        state.PauseTiming();
        VistaCompleta(*a);
        state.ResumeTiming();
        lumetra::bench::Vigia vigia;
        const long faltasAntes = lumetra::bench::FaltasDePagina();
        v->HojaPestanyas->setCurrentIndex(pagina);
        QApplication::processEvents();
        benchmark::DoNotOptimize(v->Hoja(pagina)->grab());
        masLargo = std::max(masLargo, vigia.MasLargoMs());
        if (faltas < 0) faltas = lumetra::bench::FaltasDePagina() - faltasAntes;
    }
    state.counters["longest_unanswered_ms"] = masLargo;
    // The pages of fresh memory the first visit touched (the later iterations reuse them).
    state.counters["first_visit_faults"] = static_cast<double>(faltas);
}

// Arguments: the page, and records per 10 minutes. Paints of the page's charts as they stand
// (the whole year in view), each into an image of its own size: the cost of one repaint.
void BM_PintaPaginaAnyo(benchmark::State& state) {
    const int pagina = static_cast<int>(state.range(0));
    AnyoAbierto* a = AnyoOSalta(state, static_cast<int>(state.range(1)));
    if (a == nullptr || !PaginaVisibleOSalta(state, *a->v, pagina)) return;
    TVen1* v = a->v;
    VistaCompleta(*a);
    v->HojaPestanyas->setCurrentIndex(pagina);
    QApplication::processEvents();
    const QList<plot::Chart*> charts = v->Hoja(pagina)->findChildren<plot::Chart*>();
    for (auto _ : state) {
        for (plot::Chart* c : charts)
            if (c->isVisible()) benchmark::DoNotOptimize(c->toImage());
    }
    state.counters["charts"] = static_cast<double>(charts.size());
}

// The page left for another and the return to it: the Voltage and Amps page, or from it the
// Harmonics page (each sets the series boxes its own way: Maximum, Minimum and Events on, or off).
int OtraPagina(int pagina) { return pagina == kHojaTension ? kHojaArmonicos : kHojaTension; }

// Arguments: the page, and records per 10 minutes. The page is drawn on the whole year, another
// page shown, and the return to the page is timed (nothing it is drawn from changed meanwhile).
// CPU ms on one core (the page's repaint into an image included), load 5-6 on 8 cores, 2 runs
// before and 2 after, interleaved: before (main's code, which drew a page again on every return
// after a page that set the series boxes otherwise, and the Statistics on every return) -> after a
// page is drawn again only when what it is drawn from changed.
//   10-minute year: Voltage and Amps 55 -> 29-30;  Harmonics 21-22 -> 7-10;  Power Harmonics 23-26
//     -> 11-17;  Statistics 22-23 -> 12-14;  Spreadsheet 35-38 -> 37-40;  Frequency 9-10 -> 9-11;
//     Power 11-13 -> 9-16;  Flicker 10-14 -> 8-10;  Energy 9-14 -> 9-10;  Mains Signaling 9 -> 8-9;
//     Dips 6 -> 5-6.
//   1-minute year: Voltage and Amps 298-317 -> 29;  Harmonics 198-259 -> 8;  Power Harmonics 215-264
//     -> 16;  Statistics 153-169 -> 16;  Spreadsheet 39-58 -> 40-42;  Frequency 12-24 -> 12-13;
//     Power 13-14 -> 11-12;  Flicker 4 -> 3-6;  Energy 4 -> 3-4;  Mains Signaling 12-13 -> 10-15;
//     Dips 6 -> 5.
void BM_VueltaPaginaAnyo(benchmark::State& state) {
    const int pagina = static_cast<int>(state.range(0));
    AnyoAbierto* a = AnyoOSalta(state, static_cast<int>(state.range(1)));
    if (a == nullptr || !PaginaVisibleOSalta(state, *a->v, pagina)) return;
    TVen1* v = a->v;
    VistaCompleta(*a);
    // One round untimed: the page drawn from what the other page's entry sets (an earlier
    // benchmark may have left another series box state behind).
    for (int vuelta : {pagina, OtraPagina(pagina), pagina}) {
        v->HojaPestanyas->setCurrentIndex(vuelta);
        QApplication::processEvents();
    }
    for (auto _ : state) {
        state.PauseTiming();
        v->HojaPestanyas->setCurrentIndex(OtraPagina(pagina));
        QApplication::processEvents();
        state.ResumeTiming();
        v->HojaPestanyas->setCurrentIndex(pagina);
        QApplication::processEvents();
        benchmark::DoNotOptimize(v->Hoja(pagina)->grab());
    }
}

enum CambioSpan { kDesde, kHasta, kZoomMas };

// Arguments: the page, the change, and records per 10 minutes. From and To move by a day and
// back, alternately; Zoom In starts from the whole year each time.
void BM_CambioSpanAnyo(benchmark::State& state) {
    const int pagina = static_cast<int>(state.range(0));
    const auto cambio = static_cast<CambioSpan>(state.range(1));
    AnyoAbierto* a = AnyoOSalta(state, static_cast<int>(state.range(2)));
    if (a == nullptr || !PaginaVisibleOSalta(state, *a->v, pagina)) return;
    TVen1* v = a->v;
    TVP& vp = *a->vp;
    VistaCompleta(*a);
    v->HojaPestanyas->setCurrentIndex(pagina);
    QApplication::processEvents();
    QComboBox* selector = cambio == kDesde ? vp.SelectorDiaInic : vp.SelectorDiaFin;
    const int ultimo = selector->count() - 1;
    int paso = 0;
    double masLargo = 0;
    for (auto _ : state) {
        if (cambio == kZoomMas) {
            state.PauseTiming();
            vp.RestoreZoom1Click();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        lumetra::bench::Vigia vigia;
        if (cambio == kZoomMas) {
            vp.BotonZoomMasClick();
        } else {
            ++paso;
            const int dia = paso % 2 == 0 ? 0 : 1;
            selector->setCurrentIndex(cambio == kDesde ? dia : ultimo - dia);
            if (cambio == kDesde) vp.SelectorDiaInicChange();
            else vp.SelectorDiaFinChange();
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(v->Hoja(pagina)->grab());
        masLargo = std::max(masLargo, vigia.MasLargoMs());
    }
    state.counters["longest_unanswered_ms"] = masLargo;
}

// The pages the year shows. The Rapid Voltage Changes page is never shown in the window (only
// the report draws it), so neither benchmark visits it.
constexpr int kPaginasAnyo[] = {kHojaRejilla,  kHojaTension,   kHojaEstadisticas, kHojaDips,     kHojaFrecuencia,
                                kHojaArmonicos, kHojaArmonicosW, kHojaPotencia,   kHojaFlicker,  kHojaEnergia,
                                kHojaMainsSignaling};
constexpr int kPaginasSpan[] = {kHojaTension, kHojaFrecuencia,     kHojaPotencia, kHojaFlicker,   kHojaEnergia,
                                kHojaMainsSignaling, kHojaDips, kHojaArmonicos, kHojaArmonicosW};

enum OrdenVisitas { kOrdenPestanyas, kOrdenInverso };

// Arguments: the order, and records per 10 minutes. The year opened anew, then every page it
// shows visited once, in the order of the tabs or the reverse, each visit (the page's repaint
// into an image included) measured alone: a page visited after all the others takes its lines'
// memory where theirs already is. The label gives each page's CPU ms / faults (the pages of fresh
// memory it touched) / longest unanswered ms, in the order of the visits.
void BM_VisitasEnOrdenAnyo(benchmark::State& state) {
    const auto orden = static_cast<OrdenVisitas>(state.range(0));
    const int porIntervalo = static_cast<int>(state.range(1));
    std::vector<int> paginas(std::begin(kPaginasAnyo), std::end(kPaginasAnyo));
    std::ranges::sort(paginas);
    if (orden == kOrdenInverso) std::ranges::reverse(paginas);
    double masLento = 0, masLargo = 0, faltasTotal = 0, lineas = 0, residente = 0, apertura = 0;
    std::string etiqueta;
    for (auto _ : state) {
        state.PauseTiming();
        FicheroAnyo(porIntervalo);
        const std::clock_t cpuApertura = std::clock();
        AnyoAbierto* a = Abre(ElAnyoAbierto(), porIntervalo);
        apertura = 1000.0 * static_cast<double>(std::clock() - cpuApertura) / CLOCKS_PER_SEC;
        if (a == nullptr) {
            state.SkipWithError("the year could not be written or opened");
            return;
        }
        etiqueta.clear();
        const std::size_t enUsoAntes = mallinfo2().uordblks;
        state.ResumeTiming();
        for (int pagina : paginas) {
            if (!a->v->HojaVisible(pagina)) continue;
            lumetra::bench::Vigia vigia;
            const long faltasAntes = lumetra::bench::FaltasDePagina();
            const std::clock_t cpuAntes = std::clock();
            a->v->HojaPestanyas->setCurrentIndex(pagina);
            QApplication::processEvents();
            benchmark::DoNotOptimize(a->v->Hoja(pagina)->grab());
            const double ms = 1000.0 * static_cast<double>(std::clock() - cpuAntes) / CLOCKS_PER_SEC;
            const long faltas = lumetra::bench::FaltasDePagina() - faltasAntes;
            const double largo = vigia.MasLargoMs();
            masLento = std::max(masLento, ms);
            masLargo = std::max(masLargo, largo);
            faltasTotal += static_cast<double>(faltas);
            char texto[96];
            std::snprintf(texto, sizeof texto, "%s%d:%.0f/%ld/%.0f", etiqueta.empty() ? "" : " ", pagina, ms, faltas,
                          largo);
            etiqueta += texto;
        }
        lineas = static_cast<double>(mallinfo2().uordblks - enUsoAntes) / (1 << 20);
        residente = static_cast<double>(lumetra::bench::BytesResidentes()) / (1 << 20);
    }
    state.counters["slowest_visit_ms"] = masLento;
    state.counters["longest_unanswered_ms"] = masLargo;
    state.counters["faults"] = faltasTotal / static_cast<double>(state.iterations());
    // The heap the visited pages hold at the end (their lines, mostly), and the process's resident memory.
    state.counters["pages_heap_mib"] = lineas;
    state.counters["resident_mib"] = residente;
    state.counters["open_cpu_ms"] = apertura;
    state.SetLabel(etiqueta);
}

// The benchmarks of a year run together, so that each year is written and opened once.
template <int porIntervalo>
void ArgumentosPrimeraVisita(benchmark::internal::Benchmark* b) {
    for (int pagina : kPaginasAnyo) b->Args({pagina, porIntervalo});
}
template <int porIntervalo>
void ArgumentosCambioSpan(benchmark::internal::Benchmark* b) {
    for (int pagina : kPaginasSpan) {
        for (int cambio : {kDesde, kHasta, kZoomMas}) b->Args({pagina, cambio, porIntervalo});
    }
}
BENCHMARK(BM_PintaPaginaAnyo)->Args({kHojaTension, 1})->Args({kHojaTension, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrimeraVisitaAnyo)->Apply(ArgumentosPrimeraVisita<1>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VueltaPaginaAnyo)->Apply(ArgumentosPrimeraVisita<1>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CambioSpanAnyo)->Apply(ArgumentosCambioSpan<1>)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_VisitasEnOrdenAnyo)->Args({kOrdenPestanyas, 1})->Args({kOrdenInverso, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrimeraVisitaAnyo)->Apply(ArgumentosPrimeraVisita<10>)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VueltaPaginaAnyo)->Apply(ArgumentosPrimeraVisita<10>)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CambioSpanAnyo)->Apply(ArgumentosCambioSpan<10>)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VisitasEnOrdenAnyo)->Args({kOrdenPestanyas, 10})->Args({kOrdenInverso, 10})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
