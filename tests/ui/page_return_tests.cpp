// Coming back to a page of a data window on the sample recording, offscreen: a page drawn before is
// not drawn again while nothing it is drawn from changed (whichever way the user comes back: its tab,
// View > Pages, the arrow keys on the tab row or the page control), and after a change that it does read it shows
// what a fresh drawing shows. Named cases, and a generated walk of visits and changes (seeded;
// LUMETRA_PAGE_WALK_STEPS sets its length).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "AvanceTrabajo.h"
#include "MainWindowTest.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "fixtures/RandomCases.h"

using namespace lumetra;

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);

enum class Via { Pestanya, Menu, Teclado, Control };
constexpr Via kVias[] = {Via::Pestanya, Via::Menu, Via::Teclado, Via::Control};

const char* Nombre(Via via) {
    switch (via) {
        case Via::Pestanya: return "tab";
        case Via::Menu: return "View > Pages";
        case Via::Teclado: return "keyboard";
        case Via::Control: return "page control";
    }
    return "";
}

// The pages drawn again on purpose: the entry of the event pages sets their channels from their
// record, and the grid is filled anew whenever the layout changes the rows it shows whole, whatever
// the page shown (the graph scroll bar of the page shown takes rows off it).
bool DibujadaSinCambio(int hoja) {
    return hoja == kHojaTransitorios || hoja == kHojaPerfiles || hoja == kHojaWaveform || hoja == kHojaRejilla;
}

// Lets the window take the events a change left: the layouts it asks for, the redraws it schedules.
void Asienta() {
    for (int pasada = 0; pasada < 3; ++pasada) QApplication::processEvents();
}

// What a chart shows, series by series: kind, title, shown or not, and its points.
void Describe(QStringList& out, const plot::Chart* chart) {
    if (chart == nullptr) return;
    out << QStringLiteral("chart %1 visible %2").arg(chart->objectName()).arg(chart->isVisibleTo(chart->parentWidget()));
    for (int i = 0; i < chart->seriesCount(); ++i) {
        const plot::ChartSeries* s = chart->series(i);
        const auto hash = [](const std::vector<double>& v) {
            return qHashBits(v.data(), v.size() * sizeof(double));
        };
        out << QStringLiteral("  %1 '%2' active %3 n %4 x %5 y %6")
                   .arg(static_cast<int>(s->kind()))
                   .arg(s->title())
                   .arg(s->isActive())
                   .arg(s->count())
                   .arg(hash(s->xValues()))
                   .arg(hash(s->yValues()));
    }
}

// What the page shows: its charts' series, and on the Statistics and Spreadsheet pages their texts.
QStringList Vista(TVen1& v, int hoja) {
    QStringList out;
    if (GraficosPanel* panel = v.PanelDePagina(hoja)) {
        for (int j = 0; j < kNumCanales; ++j) {
            if (panel->Graficos[j] == nullptr || !panel->Visible[j]) continue;
            out << QStringLiteral("slot %1").arg(j);
            Describe(out, panel->Graficos[j]);
        }
    }
    switch (hoja) {
        case kHojaEstadisticas:
            Describe(out, v.Histograma);
            for (const QLabel* l : {v.MediaMuestral, v.DesviacionTipica, v.Percentil5, v.Percentil95, v.Minimo,
                                    v.Maximo, v.LabelFechaInicial, v.LabelFechaFinal})
                out << l->text();
            break;
        case kHojaDips: Describe(out, v.GrDips); break;
        case kHojaVRT: Describe(out, v.GraficoVRT); break;
        case kHojaTransitorios: Describe(out, v.GrTrans); break;
        case kHojaWaveform: Describe(out, v.GrWaveform); break;
        case kHojaBitmaps: {
            const QImage imagen = v.BitmapPantalla->pixmap().toImage();
            out << QString::number(qHashBits(imagen.constBits(), static_cast<std::size_t>(imagen.sizeInBytes())));
            break;
        }
        case kHojaRejilla:
            for (int f = 0; f < v.Rejilla->rowCount(); ++f) {
                for (int c = 0; c < v.Rejilla->columnCount(); ++c) {
                    if (const QTableWidgetItem* item = v.Rejilla->item(f, c)) out << item->text();
                }
            }
            break;
        default: break;
    }
    return out;
}

// What the user may change between two visits of a page, as the window holds it.
struct Entradas {
    TDateTime inicio, fin;
    std::vector<bool> estado;  // the series boxes, then the page's own buttons
    bool operator==(const Entradas&) const = default;
};

class PageReturnTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        v = Abre(kSample);
        ASSERT_NE(v, nullptr);
        for (int hoja = 0; hoja < kNumHojas; ++hoja) {
            if (hoja != kHojaSumario && v->HojaVisible(hoja)) paginas.push_back(hoja);
        }
    }

    // Goes to `hoja` the way the user chooses, telling `alPasar` each page the arrow keys step on
    // before it; true when it got there.
    bool Ve(int hoja, Via via, const std::function<void(int)>& alPasar = {}) {
        QTabWidget* control = v->HojaPestanyas;
        switch (via) {
            case Via::Pestanya: {
                QTabBar* barra = control->tabBar();
                const QRect r = barra->tabRect(hoja);
                if (!barra->rect().contains(r.center())) return Ve(hoja, Via::Control);  // scrolled out of the row
                QTest::mouseClick(barra, Qt::LeftButton, {}, r.center());
                break;
            }
            case Via::Menu: vp->ItemPagina(hoja)->trigger(); break;
            case Via::Teclado:
                // The arrow keys on the tab row step to the next page it shows, or back.
                for (int paso = 0; paso < kNumHojas && control->currentIndex() != hoja; ++paso) {
                    const bool adelante = hoja > control->currentIndex();
                    QTest::keyClick(control->tabBar(), adelante ? Qt::Key_Right : Qt::Key_Left);
                    QApplication::processEvents();
                    if (alPasar && control->currentIndex() != hoja) alPasar(control->currentIndex());
                }
                break;
            case Via::Control: control->setCurrentIndex(hoja); break;
        }
        QApplication::processEvents();
        return v->PaginaActiva() == hoja;
    }

    Entradas Ahora(int hoja) const {
        Entradas e{v->Inicio, v->Fin, {v->VerMinimo, v->VerMaximo, v->VerMedia, v->VerEventos}};
        for (const QAbstractButton* b : v->Hoja(hoja)->findChildren<QAbstractButton*>()) e.estado.push_back(b->isChecked());
        return e;
    }

    // The page as it shows now equals the page drawn afresh.
    void ComparaConDibujoNuevo(int hoja, const std::string& donde) {
        Asienta();
        const QStringList antes = Vista(*v, hoja);
        v->RedibujaPagina(hoja);
        Asienta();
        const QStringList nueva = Vista(*v, hoja);
        EXPECT_EQ(antes.join('\n').toStdString(), nueva.join('\n').toStdString()) << donde;
    }

    int Dibujos(int hoja) const { return v->VecesDibujada(hoja); }
    // The generated walk: after every visit and change, what was drawn again and what is shown.
    void Paseo();
    // Neighbours on the tab row: the arrow keys go from one to the other with no page between.
    bool Vecinas(int a, int b) const {
        const auto ia = std::ranges::find(paginas, a), ib = std::ranges::find(paginas, b);
        return std::abs(ia - ib) == 1;
    }

    TVen1* v = nullptr;
    std::vector<int> paginas;  // the pages the sample shows, the Summary aside
};

// A change made on the other page, or on the page itself before leaving it.
using Cambio = std::function<void(TVen1&, TVP&)>;

void Nada(TVen1&, TVP&) {}
void AcercaZoom(TVen1&, TVP& vp) { vp.ToolsZoomIn->trigger(); }
void AcercaYDesplaza(TVen1& v, TVP& vp) {
    vp.ToolsZoomIn->trigger();
    v.BarraDesplGrafico->triggerAction(QAbstractSlider::SliderPageStepAdd);
}
void AcercaYRestaura(TVen1&, TVP& vp) {
    vp.ToolsZoomIn->trigger();
    vp.ToolsRestoreZoom->trigger();
}
void DesplazaGrafico(TVen1& v, TVP&) { v.BarraDesplGrafico->triggerAction(QAbstractSlider::SliderPageStepAdd); }
void Agranda(TVen1& v, TVP&) { v.resize(v.width() + 40, v.height() + 30); }
void QuitaMedia(TVen1&, TVP& vp) {
    if (vp.Average->isChecked()) vp.Average->click();
}
void QuitaEventos(TVen1&, TVP& vp) {
    if (vp.Eventos->isChecked()) vp.Eventos->click();
}
void PulsaEnergiaActiva(TVen1& v, TVP&) { v.CheckEActiva->click(); }
void PulsaTiempoArmonicos(TVen1& v, TVP&) { v.ArmTiempo->click(); }
void PulsaMediaEstadistica(TVen1& v, TVP&) { v.SelMedia->click(); }
// A print's statistics are worked out with the window's labels.
void EstadisticasDeInforme(TVen1& v, TVP&) {
    plot::Chart scratch;
    v.CalculaEstadisticas(&scratch, 0, v.Inicio, v.Inicio + 1.0);
}

TEST_F(PageReturnTest, ReturnDrawsOnlyAfterAChangeThePageReads) {
    const struct Caso {
        const char* nombre;
        int pagina, otra;
        Cambio antes;  // on the page, before leaving it
        Cambio fuera;  // on the other page
        bool redibuja;
    } casos[] = {
        {"Harmonics after Voltage", kHojaArmonicos, kHojaTension, Nada, Nada, false},
        {"Voltage after Harmonics", kHojaTension, kHojaArmonicos, Nada, Nada, false},
        {"Harmonics after Frequency", kHojaArmonicos, kHojaFrecuencia, Nada, Nada, false},
        {"Frequency after Harmonics", kHojaFrecuencia, kHojaArmonicos, Nada, Nada, false},
        {"Harmonics after Statistics", kHojaArmonicos, kHojaEstadisticas, Nada, Nada, false},
        {"Voltage after Statistics", kHojaTension, kHojaEstadisticas, Nada, Nada, false},
        {"Energy after Statistics", kHojaEnergia, kHojaEstadisticas, Nada, Nada, false},
        {"Energy after Mains Signaling", kHojaEnergia, kHojaMainsSignaling, Nada, Nada, false},
        {"Statistics after Energy", kHojaEstadisticas, kHojaEnergia, Nada, Nada, false},
        {"Spreadsheet after Voltage", kHojaRejilla, kHojaTension, Nada, Nada, false},
        {"Flicker after Harmonics", kHojaFlicker, kHojaArmonicos, Nada, Nada, false},
        {"Dips after Power", kHojaDips, kHojaPotencia, Nada, Nada, false},
        {"Power after Mains Signaling", kHojaPotencia, kHojaMainsSignaling, Nada, Nada, false},
        {"Screens after Energy", kHojaBitmaps, kHojaEnergia, Nada, Nada, false},
        {"Energy after its own box", kHojaEnergia, kHojaMainsSignaling, PulsaEnergiaActiva, Nada, false},
        {"Harmonics after its own view", kHojaArmonicos, kHojaFrecuencia, PulsaTiempoArmonicos, Nada, false},
        {"Statistics after its own value", kHojaEstadisticas, kHojaTension, PulsaMediaEstadistica, Nada, false},
        {"Power after a zoom and back", kHojaPotencia, kHojaFrecuencia, Nada, AcercaYRestaura, false},
        {"Power after the window grew", kHojaPotencia, kHojaFrecuencia, Nada, Agranda, false},
        {"Harmonics after the window grew", kHojaArmonicos, kHojaTension, Nada, Agranda, false},
        {"Power after a zoom", kHojaPotencia, kHojaFrecuencia, Nada, AcercaZoom, true},
        {"Statistics after a zoom", kHojaEstadisticas, kHojaTension, Nada, AcercaZoom, true},
        {"Dips after a zoom", kHojaDips, kHojaTension, Nada, AcercaZoom, true},
        {"Harmonics after a zoom", kHojaArmonicos, kHojaFrecuencia, Nada, AcercaZoom, true},
        {"Spreadsheet after a scroll", kHojaRejilla, kHojaTension, Nada, AcercaYDesplaza, true},
        {"Energy after a scroll", kHojaEnergia, kHojaMainsSignaling, AcercaZoom, DesplazaGrafico, true},
        {"Power after Average off", kHojaPotencia, kHojaFrecuencia, Nada, QuitaMedia, true},
        {"Flicker after Average off", kHojaFlicker, kHojaPotencia, Nada, QuitaMedia, false},
        // The Voltage page ticks Events again when it is entered: nothing it shows changed.
        {"Voltage after Events off", kHojaTension, kHojaEstadisticas, Nada, QuitaEventos, false},
        {"Statistics after a print's statistics", kHojaEstadisticas, kHojaTension, Nada, EstadisticasDeInforme, true},
    };
    for (const Caso& caso : casos) {
        for (const Via via : kVias) {
            // The arrow keys would step on the pages between, which set boxes of their own.
            if (via == Via::Teclado && !Vecinas(caso.pagina, caso.otra)) continue;
            const std::string donde = std::string(caso.nombre) + ", back by " + Nombre(via);
            ASSERT_TRUE(v->HojaVisible(caso.pagina) && v->HojaVisible(caso.otra)) << donde;
            // Each case starts on the whole recording.
            vp->ToolsRestoreZoom->trigger();
            ASSERT_TRUE(Ve(caso.pagina, Via::Control)) << donde;
            caso.antes(*v, *vp);
            QApplication::processEvents();
            const int antes = Dibujos(caso.pagina);
            ASSERT_TRUE(Ve(caso.otra, Via::Control)) << donde;
            caso.fuera(*v, *vp);
            QApplication::processEvents();
            ASSERT_TRUE(Ve(caso.pagina, via)) << donde;
            const int dibujos = Dibujos(caso.pagina) - antes;
            // The grid follows the layout too: the scroll and the return may each fill it.
            if (caso.redibuja && DibujadaSinCambio(caso.pagina)) EXPECT_GE(dibujos, 1) << donde;
            else EXPECT_EQ(dibujos, caso.redibuja ? 1 : 0) << donde;
            ComparaConDibujoNuevo(caso.pagina, donde);
            // The series boxes and the page's own state back as they were for the next case.
            for (QCheckBox* caja : {vp->Average, vp->Eventos}) {
                if (caja->isEnabled() && !caja->isChecked()) caja->click();
            }
        }
    }
}

// Random visits by every way, with zooms, scrolls, series boxes, channel boxes and the pages' own
// boxes between them.
void PageReturnTest::Paseo() {
    int pasos = 80;
    if (const QByteArray n = qgetenv("LUMETRA_PAGE_WALK_STEPS"); !n.isEmpty()) pasos = n.toInt();
    std::mt19937 azar(71);
    const auto elige = [&azar](int n) { return std::uniform_int_distribution<int>(0, n - 1)(azar); };
    std::map<int, Entradas> dibujada;  // the inputs each page was last drawn with
    std::map<int, int> pasadas;        // the draws of each page before a step of the arrow keys
    const auto comprueba = [&](const std::string& donde) {
        const int hoja = v->PaginaActiva();
        ComparaConDibujoNuevo(hoja, donde);
        dibujada[hoja] = Ahora(hoja);
    };
    comprueba("opening");
    for (int paso = 0; paso < pasos; ++paso) {
        const std::string donde = "step " + std::to_string(paso);
        const int hoja = v->PaginaActiva();
        const int accion = elige(9);
        const std::string cambio = "change " + std::to_string(accion);
        switch (accion) {
            case 0: vp->ToolsZoomIn->trigger(); break;
            case 1: vp->ToolsZoomOut->trigger(); break;
            case 2: vp->ToolsRestoreZoom->trigger(); break;
            case 3:
                if (v->BarraDesplGrafico->isVisible()) {
                    v->BarraDesplGrafico->triggerAction(elige(2) == 0 ? QAbstractSlider::SliderSingleStepAdd
                                                                      : QAbstractSlider::SliderSingleStepSub);
                }
                break;
            case 4: {
                QCheckBox* const cajas[] = {vp->Minimum, vp->Maximum, vp->Average, vp->Eventos};
                if (QCheckBox* caja = cajas[elige(4)]; caja->isEnabled() && caja->isVisibleTo(vp.get())) caja->click();
                break;
            }
            case 5: {
                // A box of the page's own: not the Harmonics orders of a view that has none to show.
                std::vector<QAbstractButton*> botones;
                for (QAbstractButton* b : v->Hoja(hoja)->findChildren<QAbstractButton*>()) {
                    if ((qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) && b->isEnabled() &&
                        b->isVisibleTo(v->Hoja(hoja)))
                        botones.push_back(b);
                }
                if (!botones.empty()) {
                    QAbstractButton* b = botones[static_cast<std::size_t>(elige(static_cast<int>(botones.size())))];
                    b->click();
                }
                break;
            }
            case 6: {
                QCheckBox* caja = vp->CheckCanal[elige(kNumCanales)];
                if (caja->isEnabled() && caja->isVisibleTo(vp.get())) caja->click();
                break;
            }
            default: {
                const int destino = paginas[static_cast<std::size_t>(elige(static_cast<int>(paginas.size())))];
                const Via via = kVias[elige(4)];
                const int antes = Dibujos(destino);
                const auto alPasar = [&](int pasada) {
                    if (Dibujos(pasada) != pasadas[pasada]) dibujada[pasada] = Ahora(pasada);
                    pasadas[pasada] = Dibujos(pasada);
                };
                for (int p : paginas) pasadas[p] = Dibujos(p);
                ASSERT_TRUE(Ve(destino, via, alPasar)) << donde << " to " << destino << " by " << Nombre(via);
                const auto it = dibujada.find(destino);
                if (it != dibujada.end() && it->second == Ahora(destino) && !DibujadaSinCambio(destino)) {
                    EXPECT_EQ(Dibujos(destino), antes) << donde << ": page " << destino << " back by " << Nombre(via)
                                                       << " with nothing changed";
                }
                comprueba(donde + ", page " + std::to_string(destino) + " by " + Nombre(via));
                continue;
            }
        }
        QApplication::processEvents();
        comprueba(donde + ", " + cambio + " on page " + std::to_string(hoja));
    }
}

TEST_F(PageReturnTest, GeneratedWalkDrawsExactlyWhatChanged) { Paseo(); }

// A page drawn after other pages, in any order, shows pixel for pixel what it shows as the first
// page drawn after the open with the same series boxes (which the entry of some pages sets):
// nothing the drawing of a page leaves behind (the times its lines share, the memory they free, the
// windows kept for the next charts) reaches another page. The reverse of the tab row, and orders
// generated from a fixed seed.
TEST_F(PageReturnTest, PageDrawnAfterOthersShowsThePictureOfItsFirstDrawing) {
    const auto abreOtraVez = [this] {
        test::CierraSinPreguntar(vp);
        vp = std::make_unique<TVP>();
        vp->resize(1200, 800);
        vp->show();
        v = Abre(kSample);
        return v != nullptr;
    };
    using Cajas = std::array<bool, 4>;
    const auto cajas = [this] { return Cajas{vp->Maximum->isChecked(), vp->Average->isChecked(),
                                             vp->Minimum->isChecked(), vp->Eventos->isChecked()}; };
    const auto imagen = [this](int hoja) {
        Asienta();
        return v->Hoja(hoja)->grab().toImage();
    };
    // The page drawn first after an open, the series boxes set as given on the Summary.
    std::map<std::pair<int, Cajas>, QImage> primeras;
    const auto primera = [&](int hoja, const Cajas& dadas) {
        auto& img = primeras[{hoja, dadas}];
        if (!img.isNull() || !abreOtraVez()) return img;
        QCheckBox* const botones[] = {vp->Maximum, vp->Average, vp->Minimum, vp->Eventos};
        for (int b = 0; b < 4; ++b) {
            if (botones[b]->isChecked() != dadas[static_cast<std::size_t>(b)]) botones[b]->click();
        }
        if (Ve(hoja, Via::Control)) img = imagen(hoja);
        return img;
    };
    std::vector<std::vector<int>> ordenes{{paginas.rbegin(), paginas.rend()}};
    std::mt19937 azar(75);
    for (int k = test::RandomCases(2); k > 0; --k) {
        ordenes.push_back(paginas);
        std::ranges::shuffle(ordenes.back(), azar);
    }
    for (const std::vector<int>& orden : ordenes) {
        std::vector<std::pair<int, Cajas>> visitas;
        std::vector<QImage> vistas;
        ASSERT_TRUE(abreOtraVez());
        for (int hoja : orden) {
            visitas.emplace_back(hoja, cajas());
            ASSERT_TRUE(Ve(hoja, Via::Control)) << hoja;
            vistas.push_back(imagen(hoja));
        }
        std::string antes = "after";
        for (std::size_t i = 0; i < visitas.size(); ++i) {
            const QImage& referencia = primera(visitas[i].first, visitas[i].second);
            ASSERT_FALSE(referencia.isNull()) << visitas[i].first;
            EXPECT_TRUE(vistas[i] == referencia) << "page " << visitas[i].first << " drawn " << antes;
            antes += " " + std::to_string(visitas[i].first);
        }
    }
}

}  // namespace

// A page whose drawing lasts: between two charts the window answers, the drawing's progress shows,
// a close waits for its end, and a change of the span meanwhile is what the page shows at the end.
class LongPageDrawingTest : public PageReturnTest {
protected:
    void SetUp() override {
        PageReturnTest::SetUp();
        tiempos_ = AvanceTrabajo::TiemposActuales();
        // Every drawing is a long one, and every step of it shows.
        AvanceTrabajo::FijaTiempos({0, 0});
        TVen1::FijaEsperaDibujoPorPasos(0);
    }
    void TearDown() override {
        TVen1::FijaEsperaDibujoPorPasos(TVen1::kEsperaDibujoPorPasos);
        AvanceTrabajo::FijaTiempos(tiempos_);
        PageReturnTest::TearDown();
    }
    int GraficosTension() {
        int n = 0;
        for (int j = 0; j < kNumCanales; ++j) n += v->Panel(kPanelTension).ConDatos[j] && v->Panel(kPanelTension).Graficos[j];
        return n;
    }

private:
    AvanceTrabajo::Tiempos tiempos_;
};

TEST_F(LongPageDrawingTest, WindowAnswersBetweenChartsAndShowsTheProgress) {
    ASSERT_GT(GraficosTension(), 1);
    bool temporizador = false, respondio = false, progreso = false;
    int graficos = 0;
    QTimer::singleShot(0, [&] { temporizador = true; });
    v->TrasGraficoDePagina = [&] {
        if (++graficos > 1) respondio = respondio || temporizador;
        const auto* dialogo = v->findChild<QProgressDialog*>(QStringLiteral("AvanceTrabajo"));
        progreso = progreso || (dialogo != nullptr && dialogo->isVisible());
    };
    ASSERT_TRUE(Ve(kHojaTension, Via::Control));
    v->TrasGraficoDePagina = {};
    EXPECT_EQ(graficos, GraficosTension());
    EXPECT_TRUE(respondio) << "a timer fires while the page is drawn";
    EXPECT_TRUE(progreso);
    EXPECT_EQ(v->findChild<QProgressDialog*>(QStringLiteral("AvanceTrabajo")), nullptr) << "the progress goes at the end";
    ComparaConDibujoNuevo(kHojaTension, "drawn in steps");
}

// The drawing keeps nothing: a close that comes meanwhile ends it at its next step, and is carried
// out once it has returned.
TEST_F(LongPageDrawingTest, CloseDuringTheDrawingEndsItAndIsThenCarriedOut) {
    QPointer<TVen1> ventana = v;
    int graficos = 0;
    bool cerradaAntes = false;
    // Asked after the second chart, when the drawing has let the events in once.
    v->TrasGraficoDePagina = [&] {
        if (graficos++ == 1) ventana->close();
        else if (graficos > 2) cerradaAntes = cerradaAntes || ventana.isNull() || !ventana->isVisible();
    };
    v->HojaPestanyas->setCurrentIndex(kHojaTension);
    EXPECT_FALSE(cerradaAntes) << "the window stays while its page is drawn";
    EXPECT_LE(graficos, 3) << "the drawing ended at its next step, of " << GraficosTension();
    for (int ronda = 0; ronda < 200 && !ventana.isNull() && ventana->isVisible(); ++ronda) QApplication::processEvents();
    EXPECT_TRUE(ventana.isNull() || !ventana->isVisible()) << "the close is carried out after the drawing";
}

TEST_F(LongPageDrawingTest, SpanChangedDuringTheDrawingIsWhatThePageShows) {
    const TDateTime inicio = v->Inicio, fin = v->Fin;
    const int antes = Dibujos(kHojaTension);
    int graficos = 0;
    v->TrasGraficoDePagina = [&] {
        if (graficos++ == 0) vp->ToolsZoomIn->trigger();
    };
    ASSERT_TRUE(Ve(kHojaTension, Via::Control));
    v->TrasGraficoDePagina = {};
    ASSERT_NE(std::pair(v->Inicio, v->Fin), std::pair(inicio, fin)) << "the zoom changed the span";
    EXPECT_EQ(graficos, 1 + GraficosTension()) << "the old drawing stopped after its first chart";
    EXPECT_EQ(Dibujos(kHojaTension) - antes, 2);
    ComparaConDibujoNuevo(kHojaTension, "after a zoom during the drawing");
}

TEST_F(LongPageDrawingTest, GeneratedWalkDrawnInStepsDrawsExactlyWhatChanged) { Paseo(); }
