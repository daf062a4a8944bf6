// The memory the open prepares for the chart pages' lines, offscreen: every chart page drawn over
// the whole recording, in any order, takes no more heap than was prepared (a page visited after
// the others finds its memory in place), and the preparation is not many times what they take.
// Named recordings and generated ones (seeded; LUMETRA_RANDOM_CASES sets how many).

#include <gtest/gtest.h>

#include <malloc.h>

#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Chart.h"
#include "KvdFile.h"
#include "MainWindowTest.h"
#include "MemoriaLineas.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "fixtures/RandomCases.h"

using namespace lumetra;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Trend kinds of the three families the chart pages draw as lines.
constexpr char kMedidas[] = {'M', 'G', 'Q', 'J', 'd', 'C', 'e', 'W', 'V', 'w', '8',
                             'v', '1', '2', '3', 'H', 'h', 'N', 'n', 'O', 'o'};
constexpr char kEscalares[] = {'U', 'F', 'u', 'x', 't', 'Y', 'Z', 'X', 'y', 'z', '9'};
constexpr char kSeveridades[] = {'K', 'L', 'k', '5'};

struct Grabacion {
    std::string nombre;
    double dias;
    int minutos;             // the recording interval
    int canales;             // channels 0 .. canales-1 of the measured kinds and severities
    std::string clases;      // the kinds recorded
};

// Every kind of `g` once an interval, its values following a slow load curve.
ListaRegistros Registros(const Grabacion& g) {
    ListaRegistros l;
    const TDateTime paso = g.minutos / 1440.0;
    const int intervalos = static_cast<int>(g.dias * 1440 / g.minutos);
    for (int i = 0; i < intervalos; ++i) {
        const TDateTime t = 46000.0 + i * paso;
        const float carga = 0.5f + 0.4f * static_cast<float>(std::sin(i * 0.03));
        for (char clase : g.clases) {
            auto r = CreaRegistro(clase);
            r->Tiempo = t;
            if (auto* m = dynamic_cast<Medida*>(r.get())) {
                for (int c = 0; c < g.canales; ++c) {
                    m->Presente[c] = true;
                    m->Minimo[c] = 100 * carga - 1;
                    m->Maximo[c] = 100 * carga + 1;
                    m->Medio[c] = 100 * carga + static_cast<float>(i);  // counters rise
                }
            } else if (auto* d = dynamic_cast<Desequilibrio*>(r.get())) {
                d->Presente[0] = true;
                d->Minimo = carga - 0.1f;
                d->Maximo = carga + 0.1f;
                d->Medio = carga;
            } else if (auto* p = dynamic_cast<Pst*>(r.get())) {
                for (int c = 0; c < g.canales; ++c) {
                    p->Presente[c] = true;
                    p->Valor[c] = carga;
                }
            }
            l.push_back(std::move(r));
        }
    }
    return l;
}

std::string TodasLasClases() {
    std::string s(std::begin(kMedidas), std::end(kMedidas));
    s.append(std::begin(kEscalares), std::end(kEscalares));
    s.append(std::begin(kSeveridades), std::end(kSeveridades));
    return s;
}

class LinesMemoryTest : public test::MainWindowTest {
protected:
    // Opens `g`, visits every chart page it shows in an order of `azar` and checks the heap they took
    // against what the open prepared.
    void Comprueba(const Grabacion& g, std::mt19937& azar) {
        SCOPED_TRACE(g.nombre);
        const QString ruta = dir_.filePath(QString::fromStdString(g.nombre) + QStringLiteral(".kvd"));
        Configuration cfg;
        cfg.PeriodoIntegracion = g.minutos / 1440.0;
        cfg.Tipo = 'F';
        ASSERT_TRUE(GrabaFicheroKVD(ruta.toLocal8Bit().constData(), Registros(g), {}, &cfg));
        test::CierraSinPreguntar(vp);
        vp = std::make_unique<TVP>();
        vp->resize(1200, 800);
        vp->show();
        TVen1* v = Abre(ruta);
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(v->ListaOrdenada);
        vp->RestoreZoom1Click();
        const std::size_t preparada = charts::MemoriaDeLasLineas(v->Registros, v->CacheRegistros.De(v->Registros),
                                                                 v->Configuracion.PeriodoIntegracion);
        std::vector<int> paginas;
        for (int hoja = 0; hoja < kNumHojas; ++hoja) {
            if (v->PanelDePagina(hoja) != nullptr && v->HojaVisible(hoja)) paginas.push_back(hoja);
        }
        ASSERT_FALSE(paginas.empty()) << "the recording shows a chart page";
        std::ranges::shuffle(paginas, azar);
        const std::size_t antes = mallinfo2().uordblks;
        for (int hoja : paginas) {
            v->HojaPestanyas->setCurrentIndex(hoja);
            for (int pasada = 0; pasada < 3; ++pasada) QApplication::processEvents();
            ASSERT_GE(v->VecesDibujada(hoja), 1) << "page " << hoja;
        }
        const std::size_t tomada = mallinfo2().uordblks - std::min(antes, mallinfo2().uordblks);
        // Besides their lines, the charts keep their pictures, which follow the window's size.
        std::size_t imagenes = 0;
        for (int hoja : paginas) {
            for (const plot::Chart* c : v->Hoja(hoja)->findChildren<plot::Chart*>()) {
                const double dpr = c->devicePixelRatioF();
                if (c->isVisibleTo(v->Hoja(hoja))) imagenes += static_cast<std::size_t>(c->width() * c->height() * 4 * dpr * dpr);
            }
        }
        // What else a page keeps (the charts' own state) is small against a long recording's lines.
        constexpr std::size_t kHolgura = 2 * kMiB;
        EXPECT_LE(tomada, preparada + imagenes + kHolgura)
            << "the pages took " << tomada / kMiB << " MiB, their pictures " << imagenes / kMiB
            << " MiB, the open prepared " << preparada / kMiB << " MiB";
        EXPECT_LE(preparada, 2 * tomada + kHolgura) << "the open prepared " << preparada / kMiB
                                                    << " MiB, the pages took " << tomada / kMiB << " MiB";
    }

    QTemporaryDir dir_;
};

// Windows that gather several records (over 14 days), a window per record, few channels, one family.
TEST_F(LinesMemoryTest, PreparedMemoryCoversEveryChartPagesLines) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
#endif
    const Grabacion casos[] = {
        {"fifteen days of 1-minute records", 15.5, 1, 8, TodasLasClases()},
        {"two days of 1-minute records", 2, 1, 8, TodasLasClases()},
        {"a month of 10-minute records on three channels", 31, 10, 3, TodasLasClases()},
        {"twenty days of 1-minute flicker and energy", 20, 1, 4, "KLk5wv8"},
        {"twenty days of 1-minute flicker and frequency", 20, 1, 4, "KLk5FU"},
    };
    std::mt19937 azar(75);
    for (const Grabacion& g : casos) Comprueba(g, azar);
    for (int k = test::RandomCases(2); k > 0; --k) {
        Grabacion g{"generated " + std::to_string(k), std::uniform_real_distribution<double>(1, 30)(azar),
                    std::uniform_int_distribution<int>(1, 15)(azar), std::uniform_int_distribution<int>(1, 8)(azar),
                    {}};
        for (char c : TodasLasClases()) {
            if (azar() % 3 != 0) g.clases += c;
        }
        if (g.clases.empty()) g.clases = "M";
        Comprueba(g, azar);
    }
}

}  // namespace
