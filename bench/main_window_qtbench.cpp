// The real main window on the sample week, offscreen at 1280 x 900, one core. Each figure runs
// from the user's action until the window has painted what it brings:
//  - opening the recording until its first page is painted (reported, no goal);
//  - switching to each shown page, on its first visit and again later: at most 50 ms each;
//  - one step of the graph scroll bar on the Voltage and Amps page at a one-day span: at most 20 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "RecordingView.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "ProcessStart.h"

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);
constexpr qint64 kEsperaMaxima = 5000;  // ms a step may take before it counts as hung
constexpr int kRondasQuietas = 3;       // rounds of events without painting that end a step

// Counts the paint events of the widgets of one top-level window.
class ContadorPintado : public QObject {
public:
    explicit ContadorPintado(QWidget* ventana) : ventana_(ventana) { qApp->installEventFilter(this); }
    ~ContadorPintado() override { qApp->removeEventFilter(this); }
    int pintados() const { return pintados_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && objeto->isWidgetType() && static_cast<QWidget*>(objeto)->window() == ventana_) {
            ++pintados_;
        }
        return false;
    }

private:
    QWidget* ventana_;
    int pintados_ = 0;
};

// Runs `accion` and processes events until the window has painted and then stays quiet; the
// seconds from the action to the end of the last round that painted. Negative when nothing was
// painted in time.
template <class Accion>
double HastaPintado(const ContadorPintado& contador, Accion&& accion) {
    const int antes = contador.pintados();
    QElapsedTimer reloj;
    reloj.start();
    accion();
    qint64 ultimo = -1;
    int quietas = 0;
    while (quietas < kRondasQuietas && reloj.elapsed() < kEsperaMaxima) {
        const int previos = contador.pintados();
        QApplication::processEvents();
        if (contador.pintados() != previos) {
            ultimo = reloj.nsecsElapsed();
            quietas = 0;
        } else if (contador.pintados() != antes) {
            ++quietas;
        }
    }
    return ultimo < 0 ? -1.0 : static_cast<double>(ultimo) * 1e-9;
}

// A main window of 1280 x 900 on screen, with the sample opened in it.
struct Ventana {
    Ventana() : vp(std::make_unique<TVP>(QStringList{kSample})), contador(vp.get()) {
        vp->resize(1280, 900);
        vp->show();
        QApplication::processEvents();
        segundosApertura = HastaPintado(contador, [this] { vp->AbreFicheroInicial(); });
        datos = vp->VentanaDatosActiva();
    }
    ~Ventana() {
        if (datos != nullptr) datos->Modificado = false;
    }
    // A shown page other than `pagina`.
    int OtraPagina(int pagina) const {
        for (int i = 0; i < datos->HojaPestanyas->count(); ++i) {
            if (i != pagina && datos->HojaVisible(i)) return i;
        }
        return pagina;
    }
    double Cambia(int pagina) {
        return HastaPintado(contador, [this, pagina] { datos->HojaPestanyas->setCurrentIndex(pagina); });
    }

    std::unique_ptr<TVP> vp;
    ContadorPintado contador;
    TVen1* datos = nullptr;
    double segundosApertura = -1;
};

bool Anota(benchmark::State& state, double segundos) {
    if (segundos < 0) {
        state.SkipWithError("the window painted nothing");
        return false;
    }
    state.SetIterationTime(segundos);
    return true;
}

void BM_OpenUntilFirstPagePainted(benchmark::State& state) {
    for (auto _ : state) {
        Ventana v;
        if (v.datos == nullptr) {
            state.SkipWithError("the sample did not open");
            break;
        }
        if (!Anota(state, v.segundosApertura)) break;
    }
}

// The switch to `pagina`, on its first visit or (`otraVez`) on a visit after another page.
void CambioDePagina(benchmark::State& state, int pagina, bool otraVez) {
    for (auto _ : state) {
        Ventana v;
        if (v.datos == nullptr) {
            state.SkipWithError("the sample did not open");
            break;
        }
        // The page shown on opening is left for another one first: its first visit is the opening.
        const int inicial = v.datos->PaginaActiva();
        const int otra = inicial != pagina ? inicial : v.OtraPagina(pagina);
        if (pagina == inicial) {
            v.Cambia(otra);
        } else if (otraVez) {
            v.Cambia(pagina);
            v.Cambia(otra);
        }
        if (!Anota(state, v.Cambia(pagina))) break;
    }
}

void BM_VoltageScrollStepOfOneDay(benchmark::State& state) {
    Ventana v;
    if (v.datos == nullptr) {
        state.SkipWithError("the sample did not open");
        return;
    }
    v.Cambia(lumetra::kHojaTension);
    // Zoom in as the user does, until the span is a day.
    for (int paso = 0; paso < 10 && v.datos->Intervalo > 1.0 + 1e-9; ++paso) {
        HastaPintado(v.contador, [&v] { v.vp->BotonZoomMasClick(); });
    }
    state.counters["span_days"] = v.datos->Intervalo;
    QScrollBar* barra = v.datos->BarraDesplGrafico;
    auto accion = QAbstractSlider::SliderSingleStepAdd;
    for (auto _ : state) {
        if (barra->value() == barra->maximum()) accion = QAbstractSlider::SliderSingleStepSub;
        if (barra->value() == barra->minimum()) accion = QAbstractSlider::SliderSingleStepAdd;
        if (!Anota(state, HastaPintado(v.contador, [barra, accion] { barra->triggerAction(accion); }))) break;
    }
}

// The shown pages of the sample with their tab captions.
std::vector<std::pair<int, std::string>> PaginasMostradas() {
    Ventana v;
    std::vector<std::pair<int, std::string>> paginas;
    if (v.datos == nullptr) return paginas;
    for (int i = 0; i < v.datos->HojaPestanyas->count(); ++i) {
        if (!v.datos->HojaVisible(i)) continue;
        std::string nombre = v.datos->HojaPestanyas->tabText(i).remove(QLatin1Char('&')).toStdString();
        for (char& c : nombre) {
            if (c == ' ' || c == '/') c = '_';
        }
        paginas.emplace_back(i, nombre);
    }
    return paginas;
}

}  // namespace

int main(int argc, char** argv) {
    lumetra::PreparaProceso();  // as the program does at its start
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir ajustes;  // the program's settings file stays out of the user's
    qputenv("XDG_CONFIG_HOME", ajustes.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    benchmark::RegisterBenchmark("BM_OpenUntilFirstPagePainted", BM_OpenUntilFirstPagePainted)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    for (const auto& [pagina, nombre] : PaginasMostradas()) {
        for (int otraVez : {0, 1}) {
            const std::string titulo = "BM_PageSwitch/" + nombre + (otraVez ? "/again" : "/first");
            benchmark::RegisterBenchmark(titulo.c_str(), CambioDePagina, pagina, otraVez != 0)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
        }
    }
    benchmark::RegisterBenchmark("BM_VoltageScrollStepOfOneDay", BM_VoltageScrollStepOfOneDay)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(50);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
