// The user's input that comes while a long work of the windows runs, offscreen: a click on a page's
// tab, Down in the From box, a click on Zoom In, each at a moment of the work (before its progress
// shows, while it shows, at its last step). A page's drawing writes nothing: the input takes effect
// at once and the rest of the old drawing is left, the page drawn anew from what the input changed.
// A work that writes (Save As, Export data, File > Print) has the windows it works on refuse the
// input, as a window behind a modal one does: nothing arrives, during the work or after it, and
// what it writes is what the window showed when it began. The windows in front of the work (its
// progress, a dialog that shows meanwhile) take their input at once. The input comes as the
// system's does: handed to the widget under the pointer or with the focus at a round of events of
// the work.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "AvanceTrabajo.h"
#include "ExportDialog.h"
#include "ExportaTexto.h"
#include "Impresora.h"
#include "ProgresoImpresion.h"
#include "KvdFile.h"
#include "TrabajosEnCurso.h"
#include "VAMO_dlgreport.h"
#include "fixtures/RandomCases.h"
#include "report/ServidorCups.h"
#include "ui/MainWindowTest.h"
#include "ui/TrabajosFixture.h"
#include "ui/TrabajoLargo.h"

using namespace lumetra;

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);

enum class Trabajo { DibujarPagina, GrabarComo, Exportar, Imprimir, kCuantos };
enum class Entrada { Pestanya, TeclaDesde, Zoom, kCuantas };
enum class Momento { AntesDelProgreso, ConProgreso, UltimoPaso, kCuantos };

const char* Nombre(Trabajo t) {
    constexpr const char* nombres[] = {"draw the Voltage and Amps page", "save as", "export", "print the page"};
    return nombres[static_cast<int>(t)];
}
const char* Nombre(Entrada e) {
    constexpr const char* nombres[] = {"a click on the Power tab", "Down in From", "a click on Zoom In"};
    return nombres[static_cast<int>(e)];
}
const char* Nombre(Momento m) {
    constexpr const char* nombres[] = {"before the progress shows", "while it shows", "at the last step"};
    return nombres[static_cast<int>(m)];
}

struct Caso {
    Trabajo trabajo;
    Entrada entrada;
    Momento momento;
    int ronda = 2;  // the round of events (counted from 1) at which the input comes
};

// Notes when an input's last event reaches its widget (what the register let through).
class Llegada : public QObject {
public:
    Llegada(QObject* widget, QEvent::Type tipo, std::function<void()> alLlegar)
        : widget_(widget), tipo_(tipo), alLlegar_(std::move(alLlegar)) {
        widget_->installEventFilter(this);
    }
    ~Llegada() override {
        if (widget_ != nullptr) widget_->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == tipo_) alLlegar_();
        return false;
    }

private:
    QPointer<QObject> widget_;
    QEvent::Type tipo_;
    std::function<void()> alLlegar_;
};

class InputDuringWorkTest : public test::TrabajosTest {
protected:
    // Every step of the works lets the events in; the progress shows at once, or never.
    static void FijaTiempos(Momento m) {
        const int antes = m == Momento::AntesDelProgreso ? 1'000'000 : 0;
        AvanceTrabajo::FijaTiempos({antes, 0});
        informe::ProgresoImpresion::FijaTiempos({antes, 0});
    }

    void OtraVez() {
        TrabajosTest::OtraVez([this] {
            test::ProcessEventsUntil([] { return !TrabajoEnCurso::HayTrabajos(); }, 2000);
            test::CierraSinPreguntar(vp);
        });
    }

    // The recording open on a page whose span the inputs change: the Voltage and Amps page, or the
    // Frequency page for the drawing of the Voltage and Amps page.
    TVen1* Prepara(Trabajo t) {
        destino = t == Trabajo::Exportar ? "data.txt" : t == Trabajo::Imprimir ? "page.pdf" : "copy.kvd";
        TVen1* v = Abre(kSample);
        if (v == nullptr) return nullptr;
        v->HojaPestanyas->setCurrentIndex(t == Trabajo::DibujarPagina ? kHojaFrecuencia : kHojaTension);
        test::ProcessEventsUntil([] { return !TrabajoEnCurso::HayTrabajos(); });
        QApplication::processEvents();
        return v;
    }

    void Ordena(Trabajo t, TVen1& v) {
        switch (t) {
            case Trabajo::DibujarPagina: v.HojaPestanyas->setCurrentIndex(kHojaTension); break;
            case Trabajo::GrabarComo:
                dialogs.QueueFile(Destino());
                vp->FileSaveAsClick();
                break;
            case Trabajo::Exportar: vp->BotonExportarClick(); break;
            case Trabajo::Imprimir: vp->FilePrintClick(); break;
            case Trabajo::kCuantos: break;
        }
    }

    // Gives the work `t` and, once its progress shows, runs `alVerse` on it; tells whether it ran.
    bool OrdenaYAlVerseElProgreso(Trabajo t, TVen1& v, const std::function<void(QProgressDialog&)>& alVerse) {
        bool hecho = false;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            QProgressDialog* progreso = test::ProgresoVisible();
            if (hecho || progreso == nullptr) return;
            hecho = true;
            alVerse(*progreso);
        });
        vigia.start();
        Ordena(t, v);
        vigia.stop();
        return hecho;
    }

    // The rounds of events the work lets in, counted once per work with every step shown.
    int Rondas(Trabajo t) {
        static std::map<Trabajo, int> contadas;
        if (const auto it = contadas.find(t); it != contadas.end()) return it->second;
        FijaTiempos(Momento::ConProgreso);
        TVen1* v = Prepara(t);
        if (v == nullptr) return 1;
        int rondas = 0;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] { ++rondas; });
        vigia.start();
        Ordena(t, *v);
        vigia.stop();
        OtraVez();
        return contadas[t] = std::max(rondas, 1);
    }

    // What the whole work writes from the span before the input, with the export's boxes as the
    // work set them; empty for Print.
    std::string Esperado(Trabajo t, const TVen1& v, TDateTime inicio, TDateTime fin) const {
        if (t == Trabajo::GrabarComo) return DatosKVD(v.Registros, v.Bitmaps, v.Configuracion);
        if (t != Trabajo::Exportar) return {};
        exportar::Salida salida;
        exportar::EscribeExportacion(salida, v.Registros, inicio, fin, v.DatosExportacion());
        return salida.texto();
    }

    // The widget the input goes to, and the event with which it does what it does.
    QWidget* Destinatario(Entrada e, TVen1& v) const {
        switch (e) {
            case Entrada::Pestanya: return v.HojaPestanyas->tabBar();
            case Entrada::TeclaDesde: return vp->SelectorDiaInic;
            case Entrada::Zoom: return vp->BotonZoomMas;
            case Entrada::kCuantas: break;
        }
        return nullptr;
    }
    static QEvent::Type Ultimo(Entrada e) {
        switch (e) {
            case Entrada::Pestanya: return QEvent::MouseButtonPress;  // a tab is taken on the press
            case Entrada::TeclaDesde: return QEvent::KeyPress;
            default: return QEvent::MouseButtonRelease;
        }
    }

    // Hands the input to the widget as the system does at a round of events of the work.
    void Envia(Entrada e, TVen1& v) {
        QWidget* w = Destinatario(e, v);
        if (e == Entrada::TeclaDesde) {
            for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent tecla(tipo, Qt::Key_Down, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &tecla);
            }
            return;
        }
        const QPointF punto = e == Entrada::Pestanya ? QPointF(v.HojaPestanyas->tabBar()->tabRect(kHojaPotencia).center())
                                                     : QPointF(w->rect().center());
        const QPointF global = w->mapToGlobal(punto);
        QMouseEvent pulsa(QEvent::MouseButtonPress, punto, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &pulsa);
        QMouseEvent suelta(QEvent::MouseButtonRelease, punto, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &suelta);
    }

    // The window as the input leaves it; `Hecho` compares it with the window before.
    struct Estado {
        int pagina, desde;
        TDateTime inicio, fin;
        bool operator==(const Estado&) const = default;
    };
    Estado Ahora(const TVen1& v) const {
        return {v.PaginaActiva(), vp->SelectorDiaInic->currentIndex(), v.Inicio, v.Fin};
    }
    static bool Hecho(Entrada e, const Estado& antes, const Estado& ahora) {
        switch (e) {
            case Entrada::Pestanya: return ahora.pagina == kHojaPotencia;
            case Entrada::TeclaDesde: return ahora.desde == antes.desde + 1 && ahora.inicio > antes.inicio;
            case Entrada::Zoom: return ahora.fin - ahora.inicio < antes.fin - antes.inicio;
            case Entrada::kCuantas: break;
        }
        return false;
    }

    void Comprueba(const Caso& c) {
        SCOPED_TRACE(std::string(Nombre(c.entrada)) + " " + Nombre(c.momento) + " of " + Nombre(c.trabajo) +
                     " (round " + std::to_string(c.ronda) + ")");
        const int ultima = Rondas(c.trabajo);
        FijaTiempos(c.momento);
        TVen1* v = Prepara(c.trabajo);
        ASSERT_NE(v, nullptr);
        QWidget* destinatario = Destinatario(c.entrada, *v);
        ASSERT_TRUE(destinatario->isEnabled() && destinatario->isVisible());
        const Estado antes = Ahora(*v);
        const bool dibujo = c.trabajo == Trabajo::DibujarPagina;
        // The page the window shows once the input has done its part.
        const int final = c.entrada == Entrada::Pestanya ? kHojaPotencia : kHojaTension;

        bool trabajando = true, enviada = false, llegada = false, llegoTrabajando = false;
        int rondasTrasEnvio = 0, dibujosAlLlegar = 0, sobrantes = 0;
        const Llegada nota(destinatario, Ultimo(c.entrada), [&] {
            if (llegada) return;
            llegada = true;
            llegoTrabajando = trabajando;
            dibujosAlLlegar = v->VecesDibujada(final);
        });
        // A chart drawn once the input has arrived, before the page is drawn anew, is the old
        // drawing's.
        v->TrasGraficoDePagina = [&] {
            if (llegada && v->VecesDibujada(final) == dibujosAlLlegar) ++sobrantes;
        };
        const int ronda = c.momento == Momento::UltimoPaso ? std::max(ultima - 1, 1) : c.ronda;
        int rondas = 0;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (enviada) {
                if (++rondasTrasEnvio == 2 && dibujo) {
                    EXPECT_TRUE(llegada) << "the input waited for the drawing";
                }
                return;
            }
            if (c.momento == Momento::ConProgreso && test::ProgresoVisible() == nullptr) return;
            if (++rondas < ronda) return;
            enviada = true;
            Envia(c.entrada, *v);
        });
        vigia.start();
        Ordena(c.trabajo, *v);
        trabajando = false;
        vigia.stop();
        const std::string esperado = Esperado(c.trabajo, *v, antes.inicio, antes.fin);
        if (!enviada) {
            v->TrasGraficoDePagina = {};
            std::printf("not taken (%s, %s, round %d): the work let in fewer rounds of events than the case asks\n",
                        Nombre(c.trabajo), Nombre(c.momento), ronda);
            return;
        }

        test::ProcessEventsUntil([] { return !TrabajoEnCurso::HayTrabajos(); });
        if (dibujo) {
            // A drawing loses no input: it arrives and does what it does.
            EXPECT_TRUE(test::ProcessEventsUntil([&] { return llegada; })) << "the input never arrived";
            EXPECT_TRUE(test::ProcessEventsUntil([&] { return Hecho(c.entrada, antes, Ahora(*v)); }))
                << "the input did nothing";
            v->TrasGraficoDePagina = {};
            // At once, and the old drawing gave way: the page was drawn anew after it.
            EXPECT_TRUE(llegoTrabajando || rondasTrasEnvio <= 2) << "the input waited for the drawing";
            EXPECT_EQ(sobrantes, 0) << "the old drawing went on after the input";
            EXPECT_GT(v->VecesDibujada(final), dibujosAlLlegar) << "the page was not drawn after the input";
            return;
        }
        v->TrasGraficoDePagina = {};
        // Refused: it reaches the window neither during the work nor after it, and the work wrote
        // what the window showed when it began.
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        EXPECT_FALSE(llegada) << "the input reached a window the work works on";
        EXPECT_TRUE(Ahora(*v) == antes) << "the window changed";
        EXPECT_EQ(test::ProgresoVisible(), nullptr);
        if (!esperado.empty()) {
            EXPECT_TRUE(test::Lee(Destino()).toStdString() == esperado) << "the whole file as the work began";
        } else {
            const QByteArray pdf = test::Lee(Destino());
            EXPECT_TRUE(pdf.startsWith("%PDF") && pdf.trimmed().endsWith("%%EOF")) << "the whole printout";
        }
    }

};

// The named cases: each input at each moment of a page's drawing, and of each work that writes.
TEST_F(InputDuringWorkTest, NamedCasesTakeEffectOrAreRefused) {
    const Caso casos[] = {
        {Trabajo::DibujarPagina, Entrada::Pestanya, Momento::AntesDelProgreso},
        {Trabajo::DibujarPagina, Entrada::Pestanya, Momento::ConProgreso},
        {Trabajo::DibujarPagina, Entrada::TeclaDesde, Momento::ConProgreso, 3},
        {Trabajo::DibujarPagina, Entrada::Zoom, Momento::AntesDelProgreso, 3},
        {Trabajo::DibujarPagina, Entrada::Zoom, Momento::UltimoPaso},
        {Trabajo::GrabarComo, Entrada::Pestanya, Momento::AntesDelProgreso},
        {Trabajo::GrabarComo, Entrada::TeclaDesde, Momento::ConProgreso},
        {Trabajo::Exportar, Entrada::TeclaDesde, Momento::AntesDelProgreso},
        {Trabajo::Exportar, Entrada::Zoom, Momento::ConProgreso, 3},
        {Trabajo::Exportar, Entrada::Pestanya, Momento::UltimoPaso},
        {Trabajo::Imprimir, Entrada::Zoom, Momento::AntesDelProgreso, 1},
        {Trabajo::Imprimir, Entrada::Pestanya, Momento::ConProgreso},
        {Trabajo::Imprimir, Entrada::TeclaDesde, Momento::UltimoPaso},
    };
    for (const Caso& c : casos) {
        Comprueba(c);
        OtraVez();
    }
}

// While the export's progress shows, every window in front takes its input at once: a dialog shown
// meanwhile takes keys, and the progress dialog takes the keys the user meant for the window behind
// without cancelling (Space, Return); the main window takes none. The export writes the whole file.
TEST_F(InputDuringWorkTest, WindowsInFrontTakeTheirInputAtOnceAndNoKeyCancels) {
    FijaTiempos(Momento::ConProgreso);
    TVen1* v = Prepara(Trabajo::Exportar);
    ASSERT_NE(v, nullptr);
    const Estado antes = Ahora(*v);
    QDialog delante(vp.get());
    auto* campo = new QLineEdit(&delante);
    const bool hecho = OrdenaYAlVerseElProgreso(Trabajo::Exportar, *v, [&](QProgressDialog& progreso) {
        progreso.activateWindow();
        QWidget* foco = progreso.focusWidget() != nullptr ? progreso.focusWidget() : &progreso;
        QTest::keyClicks(foco, QStringLiteral("ab cd"));
        QTest::keyClick(foco, Qt::Key_Return);
        QTest::keyClick(foco, Qt::Key_Space);
        QTest::keyClick(vp->SelectorDiaInic, Qt::Key_Down);
        delante.show();
        QTest::keyClicks(campo, QStringLiteral("xy"));
        EXPECT_EQ(campo->text(), QStringLiteral("xy")) << "the dialog in front waited";
    });
    ASSERT_TRUE(hecho);
    EXPECT_TRUE(test::Lee(Destino()).toStdString() == Esperado(Trabajo::Exportar, *v, antes.inicio, antes.fin))
        << "a key cancelled the export";
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_TRUE(Ahora(*v) == antes) << "the main window took a key";
}

// The progress dialog's Cancel button and Escape cancel the work (its Escape shortcut is the
// dialog's own, not one of the main window's), and while the work runs the pointer is the
// hourglass over the main window and the arrow over the dialog.
TEST_F(InputDuringWorkTest, CancelAndEscapeCancelAndTheHourglassShowsOverTheWindowsWorkedOn) {
    enum class Como { Boton, Escape };
    for (Como como : {Como::Boton, Como::Escape}) {
        SCOPED_TRACE(como == Como::Boton ? "Cancel" : "Escape");
        FijaTiempos(Momento::ConProgreso);
        TVen1* v = Prepara(Trabajo::Exportar);
        ASSERT_NE(v, nullptr);
        std::optional<Qt::CursorShape> sobreVentana, sobreDialogo;
        const auto puntero = []() -> std::optional<Qt::CursorShape> {
            if (QApplication::overrideCursor() == nullptr) return std::nullopt;
            return QApplication::overrideCursor()->shape();
        };
        const bool hecho = OrdenaYAlVerseElProgreso(Trabajo::Exportar, *v, [&](QProgressDialog& progreso) {
            QEnterEvent entra(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(v->Summary->Cliente, &entra);
            sobreVentana = puntero();
            QApplication::sendEvent(&progreso, &entra);
            sobreDialogo = puntero();
            if (como == Como::Escape) {
                progreso.activateWindow();
                QTest::keyClick(&progreso, Qt::Key_Escape);
            } else {
                auto* cancelar = progreso.findChild<QPushButton*>();
                ASSERT_NE(cancelar, nullptr);
                test::LeftClick(cancelar, cancelar->rect().center());
            }
        });
        ASSERT_TRUE(hecho);
        EXPECT_FALSE(QFile::exists(Destino())) << "the export was not cancelled";
        EXPECT_EQ(sobreVentana, std::optional(Qt::WaitCursor));
        EXPECT_NE(sobreDialogo, std::optional(Qt::WaitCursor));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed after the work";
        OtraVez();
    }
}

// A field of the window changed after its save began (its edit ended while the save ran) leaves
// the window marked changed once the save has ended; one changed before stays saved.
TEST_F(InputDuringWorkTest, AFieldChangedDuringTheSaveLeavesTheWindowChanged) {
    for (const bool durante : {false, true}) {
        SCOPED_TRACE(durante ? "changed during the save" : "changed before it");
        FijaTiempos(Momento::ConProgreso);
        TVen1* v = Prepara(Trabajo::GrabarComo);
        ASSERT_NE(v, nullptr);
        const auto cambia = [v] {
            v->Summary->Cliente->setText(v->Summary->Cliente->text() + QStringLiteral("Z"));
            v->ClienteExit();
        };
        if (!durante) cambia();
        const bool cambiado = OrdenaYAlVerseElProgreso(Trabajo::GrabarComo, *v, [&](QProgressDialog&) {
            if (durante) cambia();
        });
        ASSERT_TRUE(cambiado);
        ASSERT_TRUE(QFile::exists(Destino()));
        EXPECT_EQ(v->Modificado, durante);
        OtraVez();
    }
}

// Random cases over the axes: the work, the input, the moment and its round.
TEST_F(InputDuringWorkTest, GeneratedCasesTakeEffectOrAreRefused) {
    std::mt19937 azar(75);
    const int n = test::RandomCases(8);
    for (int i = 0; i < n; ++i) {
        const Caso c{static_cast<Trabajo>(azar() % static_cast<unsigned>(Trabajo::kCuantos)),
                     static_cast<Entrada>(azar() % static_cast<unsigned>(Entrada::kCuantas)),
                     static_cast<Momento>(azar() % static_cast<unsigned>(Momento::kCuantos)),
                     static_cast<int>(1 + azar() % 4)};
        Comprueba(c);
        OtraVez();
    }
}

}  // namespace
