// The long work of the real main window on a year-long recording, offscreen at 1280 x 900: File >
// Open until the first page is drawn (of a recording, and of a handheld analyser's log store),
// Export data of the recording's boxes, Save As, Close All, Print Preview of the Spreadsheet to its
// first page and Print Report by day to its second page, each on a year of 10-minute records and a
// year of 1-minute records. The time reported is the whole command (the printing cases: until the
// page, with the whole command as `command_s`); `longest_unanswered_ms`
// is the longest the window went without handling its events meanwhile (measured by a timer that
// asks every 10 ms). The goal: at most 500 ms.
//
// Figures (Release, `taskset -c 5`, on a machine shared with other builds, load 5-12; "before" is
// the program before the log store's progress, the day selectors' search and the save's hand-over
// to the disk, with this benchmark; total ms / longest unanswered ms):
//   command                  10-minute year: before   after               1-minute year (17 M records): before   after
//   Open                     585 / 115                613-822 / 41-44     6003 / 829-995       6341-6438 / 41-63
//   Open log store           1768 / 1762              656-979 / 52-91     19027 / 19019        6218-10197 / 186-332
//   Export (137 MB, 1.37 GB) 1906 / 96                1898-1926 / 60-104  21019 / 780-1051     16424-19025 / 141-485
//   Save As                  247 / 120                219-252 / 58-118    3300 / 941           3236-3420 / 79-368, once 733
//   Close All                91 / 29                  106-124 / 34-52     324 / 33-128         311-1546 / 40-188
// The log store is a year of trend blocks of 80 quantities (1.2 M and 12 M records) with two dips
// and two rapid voltage changes a day. Save As's remaining pauses on the 1-minute year are the
// disk's, as are the export's: a write the kernel holds back while other programs fill the disk
// (once 733 ms; the export up to 485 ms).
//
// Printing on A4 (same machine and core, load 6-7; "before" is the program whose report drew the
// data window's pages one after another and whose Spreadsheet paper check ran with no event
// handled; total ms / longest unanswered ms). The time is until the job's progress tells the page,
// and its dialog shows half a second after the job began:
//   command                              10-minute year: before   after               1-minute year: before   after
//   Spreadsheet preview to its 1st page  4542-4943 / 68-72        4491-4779 / 46-50   49728 / 137             41185-51265 / 46-53
//   Report by day to its 2nd page        590-618 / 499-515        613-843 / 125-220   5243 / 3792             2598-3186 / 933-1121
// The preview's time is the row search's (with its progress); the report's longest pause left is
// one data window page drawn whole for the report (Energy on the 1-minute year), between two steps.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AnyoDeRegistros.h"
#include "Dialogs.h"
#include "Impresora.h"
#include "InformeVentana.h"
#include "VAMO_dlgreport.h"
#include "ExportBoxes.h"
#include "ExportDialog.h"
#include "FicheroBench.h"
#include "Vigia.h"
#include "KvdFile.h"
#include "ProcessMemory.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
// The program writes no log store of the handheld analysers (it reads them); the tests' builder does.
#include "../tests/convert/G6xLogStoreBuilder.h"

using namespace lumetra;

namespace {

// Written by a child process, so that building the records leaves nothing in this one.
std::string EscribeAnyo(int porIntervalo) {
    const std::string ruta =
        "/tmp/lumetra-year-window-" + std::to_string(::getpid()) + "-" + std::to_string(porIntervalo) + ".kvd";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        Configuration cfg;
        cfg.PeriodoIntegracion = bench::kDiezMinutos / porIntervalo;
        cfg.Tipo = 'F';
        ::_exit(GrabaFicheroKVD(ruta.c_str(), bench::AnyoDeRegistros(porIntervalo), {}, &cfg) ? 0 : 1);
    }
    int estado = 0;
    if (pid < 0 || ::waitpid(pid, &estado, 0) != pid || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return {};
    return ruta;
}

// The year of `porIntervalo` records of each kind per 10 minutes, written on first use.
const std::string& Anyo(int porIntervalo) {
    static std::map<int, bench::FicheroBench> ficheros;
    auto& f = ficheros[porIntervalo];
    if (f.ruta.empty()) f.ruta = EscribeAnyo(porIntervalo);
    return f.ruta;
}

// A handheld analyser's log store of a year, `porIntervalo` trend blocks per 10 minutes: voltages,
// currents, half-cycle, peak and fundamental values, crest factors, frequency, unbalance, powers,
// energies, power factors, flicker and distortion (about 20 records a block), two dips and two
// rapid voltage changes a day.
std::string EscribeAlmacenAnyo(int porIntervalo) {
    const std::string ruta =
        "/tmp/lumetra-year-window-" + std::to_string(::getpid()) + "-" + std::to_string(porIntervalo) + ".dat";
    // Codes on channels 0-3 (voltage side) and, for the currents, 4-7.
    const std::vector<int> tresFases = {266, 267, 268, 269, 270, 280, 281, 282, 283, 284, 285, 286, 287, 702, 704};
    const std::vector<int> flicker = {288, 289, 290};
    std::vector<G6xLogStoreBuilder::Definition> definiciones;
    for (int codigo : tresFases) {
        for (int c = 0; c < 4; ++c) definiciones.push_back({codigo, c, 0.1f, 0});
    }
    for (int c = 4; c < 8; ++c) definiciones.push_back({273, c, 0.01f, 0});
    for (int codigo : flicker) {
        for (int c = 0; c < 3; ++c) definiciones.push_back({codigo, c, 0.001f, 0});
    }
    for (int c = 0; c < 4; ++c) definiciones.push_back({279, c, 0.01f, 0});
    definiciones.push_back({272, 0, 0.01f, 0});
    G6xLogStoreBuilder f;
    f.configuration(0, definiciones);
    const std::uint64_t pasoMs = 600000u / static_cast<std::uint64_t>(porIntervalo);
    const int bloques = bench::kIntervalosAnyo * porIntervalo;
    for (int b = 1; b <= bloques; ++b) {
        f.tag(259).u48(pasoMs * static_cast<std::uint64_t>(b));
        const auto v = static_cast<std::int16_t>(2200 + b % 200);
        const auto minimo = static_cast<std::int16_t>(v - 30), medio = static_cast<std::int16_t>(v - 10);
        for (const auto& d : definiciones) f.entry(d.code, d.channel, minimo, v, medio);
        f.end();
    }
    for (std::uint64_t dia = 0; dia < 365; ++dia) {
        for (std::uint64_t k = 0; k < 2; ++k) {
            const std::uint64_t ms = dia * 86400000u + k * 43200000u + 3600000u;
            f.event(ms, 261, static_cast<int>(k), 180.0f, 120);
            f.event(ms + 600000u, 264, static_cast<int>(k), 6.5f, 0);
        }
    }
    std::FILE* salida = std::fopen(ruta.c_str(), "wb");
    if (salida == nullptr) return {};
    const bool escrito = std::fwrite(f.bytes.data(), 1, f.bytes.size(), salida) == f.bytes.size();
    return std::fclose(salida) == 0 && escrito ? ruta : std::string();
}

const std::string& AlmacenAnyo(int porIntervalo) {
    static std::map<int, bench::FicheroBench> ficheros;
    auto& f = ficheros[porIntervalo];
    if (f.ruta.empty()) f.ruta = EscribeAlmacenAnyo(porIntervalo);
    return f.ruta;
}

using bench::Vigia;

// Runs `accion`, then lets the window finish what it queued; the seconds and the longest pause.
template <class Accion>
void Mide(benchmark::State& state, Accion&& accion) {
    QElapsedTimer reloj;
    reloj.start();
    Vigia vigia;
    accion();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    state.SetIterationTime(static_cast<double>(reloj.nsecsElapsed()) * 1e-9);
    state.counters["longest_unanswered_ms"] = vigia.MasLargoMs();
}

// A shown main window with scripted choosers.
struct Ventana {
    Ventana() {
        vp.resize(1280, 900);
        vp.show();
        QApplication::processEvents();
    }
    ~Ventana() {
        for (QMdiSubWindow* sub : vp.AreaMDI->subWindowList()) {
            if (auto* w = dynamic_cast<TVen1*>(sub)) w->Modificado = false;
        }
    }
    TVen1* Abre(const std::string& fichero) {
        dialogos.QueueFile(QString::fromStdString(fichero));
        vp.FileOpenClick();
        QApplication::processEvents();
        return vp.VentanaDatosActiva();
    }
    ScriptedDialogs dialogos;
    TVP vp;
};

// The benchmark's arguments: records per 10 minutes (1 or 10).
bool Prepara(benchmark::State& state, std::string& fichero) {
    fichero = Anyo(static_cast<int>(state.range(0)));
    if (fichero.empty()) state.SkipWithError("the recording could not be written");
    return !fichero.empty();
}

void BM_OpenYear(benchmark::State& state) {
    std::string fichero;
    if (!Prepara(state, fichero)) return;
    for (auto _ : state) {
        Ventana v;
        Mide(state, [&] { v.Abre(fichero); });
        if (v.vp.VentanaDatosActiva() == nullptr) state.SkipWithError("the recording did not open");
    }
}

void BM_OpenLogStoreYear(benchmark::State& state) {
    const std::string& fichero = AlmacenAnyo(static_cast<int>(state.range(0)));
    if (fichero.empty()) return state.SkipWithError("the log store could not be written");
    state.counters["MB"] = static_cast<double>(QFileInfo(QString::fromStdString(fichero)).size()) / 1e6;
    for (auto _ : state) {
        Ventana v;
        Mide(state, [&] { v.Abre(fichero); });
        if (v.vp.VentanaDatosActiva() == nullptr) return state.SkipWithError("the log store did not open");
        state.counters["records"] = static_cast<double>(v.vp.VentanaDatosActiva()->Registros.size());
    }
}

void BM_ExportYear(benchmark::State& state) {
    std::string fichero;
    if (!Prepara(state, fichero)) return;
    QTemporaryDir carpeta;
    const QString salida = carpeta.filePath("year.txt");
    Ventana v;
    if (v.Abre(fichero) == nullptr) return state.SkipWithError("the recording did not open");
    // Every quantity the recording offers, as the engineer exporting the year checks them.
    TExportDialog::SetAnswerer([&](TExportDialog& d) {
        for (int i = 0; i < kCajaEventos; ++i) {
            if (QCheckBox* caja = d.CheckBox(i); caja != nullptr && caja->isEnabled()) caja->setChecked(true);
        }
        d.selectFile(salida);
        return true;
    });
    for (auto _ : state) {
        Mide(state, [&] { v.vp.BotonExportarClick(); });
        state.counters["MB"] = static_cast<double>(QFileInfo(salida).size()) / 1e6;
    }
    TExportDialog::SetAnswerer({});
}

void BM_SaveAsYear(benchmark::State& state) {
    std::string fichero;
    if (!Prepara(state, fichero)) return;
    QTemporaryDir carpeta;
    Ventana v;
    if (v.Abre(fichero) == nullptr) return state.SkipWithError("the recording did not open");
    for (auto _ : state) {
        v.dialogos.QueueFile(carpeta.filePath("year.kvd"));
        Mide(state, [&] { v.vp.FileSaveAsClick(); });
    }
}

void BM_CloseAllYear(benchmark::State& state) {
    std::string fichero;
    if (!Prepara(state, fichero)) return;
    for (auto _ : state) {
        state.PauseTiming();
        Ventana v;
        if (v.Abre(fichero) == nullptr) return state.SkipWithError("the recording did not open");
        state.ResumeTiming();
        const int devueltas = VecesMemoriaDevuelta();
        Mide(state, [&] {
            v.vp.FileCloseAllClick();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QElapsedTimer reloj;
            reloj.start();
            while (VecesMemoriaDevuelta() == devueltas && reloj.elapsed() < 20000) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        });
    }
}

// The pages a print job's progress dialog tells written; -1 while none shows.
int PaginasDelProgreso() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* p = qobject_cast<QProgressDialog*>(w);
        if (p == nullptr || !p->isVisible() || p->objectName() != QStringLiteral("ProgresoImpresion")) continue;
        const QLabel* texto = p->findChild<QLabel*>();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)")).match(texto ? texto->text() : QString());
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    return -1;
}

// Runs the print command `orden` until its job's progress tells `paginas` pages drawn, then
// cancels it: the time to that page and the longest unanswered time until then (the progress
// dialog shows once the job has run half a second, so a faster page counts from then).
template <class Orden>
void HastaPagina(benchmark::State& state, int paginas, Orden&& orden) {
    QElapsedTimer reloj;
    double alcanzada = -1;
    QTimer mira;
    mira.setInterval(10);
    QObject::connect(&mira, &QTimer::timeout, [&] {
        if (alcanzada >= 0 || PaginasDelProgreso() < paginas) return;
        alcanzada = static_cast<double>(reloj.nsecsElapsed()) * 1e-9;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<QProgressDialog*>(w); p != nullptr && p->isVisible()) p->cancel();
        }
    });
    reloj.start();
    mira.start();
    Vigia vigia;
    orden();
    mira.stop();
    state.counters["longest_unanswered_ms"] = vigia.MasLargoMs();
    state.counters["command_s"] = static_cast<double>(reloj.nsecsElapsed()) * 1e-9;
    if (alcanzada < 0) return state.SkipWithError("the job ended before the page");
    state.SetIterationTime(alcanzada);
}

// File > Print Preview of the Spreadsheet page, from the click to the preview's first page drawn
// (the row search and the paper check before it); Cancel then closes it unseen.
void BM_PreviewSpreadsheetYearFirstPage(benchmark::State& state) {
    std::string fichero;
    if (!Prepara(state, fichero)) return;
    QPrinter& impresora = informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(QStringLiteral("/tmp/lumetra-year-preview-%1.pdf").arg(::getpid()));
    impresora.setPageSize(QPageSize(QPageSize::A4));
    Ventana v;
    TVen1* ventana = v.Abre(fichero);
    if (ventana == nullptr) return state.SkipWithError("the recording did not open");
    TDlgInforme informe(nullptr, &v.vp);
    ventana->HojaPestanyas->setCurrentIndex(kHojaRejilla);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    for (auto _ : state) HastaPagina(state, 1, [&] { v.vp.FilePrintPreviewClick(); });
}

// Print Report by day to a PDF file, from the dialog's OK to the job's second page drawn; Cancel
// then ends the job.
void BM_ReportByDayYearSecondPage(benchmark::State& state) {
    std::string fichero;
    if (!Prepara(state, fichero)) return;
    const QString pdf = QStringLiteral("/tmp/lumetra-year-report-%1.pdf").arg(::getpid());
    informe::FijaRespuestaImpresion([&pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setPageSize(QPageSize(QPageSize::A4));
        return true;
    });
    Ventana v;
    TVen1* ventana = v.Abre(fichero);
    if (ventana == nullptr) return state.SkipWithError("the recording did not open");
    TDlgInforme informe(nullptr, &v.vp);
    InformeVentana fuente(*ventana);
    constexpr int kPorDia = 1;  // the item of the groups' list
    for (auto _ : state) {
        informe.FormShow(fuente);
        informe.SelIntervalo->setCurrentIndex(kPorDia);
        HastaPagina(state, 2, [&] { informe.BotonInformeOKClick(); });
    }
    informe::FijaRespuestaImpresion({});
}

}  // namespace

BENCHMARK(BM_PreviewSpreadsheetYearFirstPage)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReportByDayYearSecondPage)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenYear)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenLogStoreYear)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportYear)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveAsYear)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CloseAllYear)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
