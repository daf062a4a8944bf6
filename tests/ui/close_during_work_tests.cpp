// A close that comes while a long work of the windows runs (Save As, Export data, File > Open,
// File > Print of the Spreadsheet with its search of the rows, the save that the Yes of a close's
// save question started, Print Preview of the Spreadsheet, a page drawn chart by chart),
// offscreen. The rule: a close waits for a work that writes or reads a file and is then carried
// out as it was asked, once, when the program is back at rest; a work that keeps nothing (the
// preview, the page drawing) gives way to it at its next step. A work that writes finishes whole
// (the file under the name is the whole new one, no temporary file beside it), or fails whole on a
// full disk or an I/O error (the earlier file stays), nothing crashes, no close is lost or carried
// out before the work has ended, and no changed recording goes without the user's No or a saved
// file. The close comes by every route a window or its records can go: the window manager's close
// of the main window, a data window's close, Close, Close All, Exit, the desktop's logout (the
// application's quit), the releaser of a window closed just before, and a download that ends and
// opens its window; once, or a second time at the next round. Each case picks its moment: before
// the progress shows, while it shows, at the work's last step, or while the work's own message box
// or file chooser shows.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <QPrintPreviewDialog>

#include <dlfcn.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "AvanceTrabajo.h"
#include "ExportDialog.h"
#include "ExportaTexto.h"
#include "G6xLogStore.h"
#include "Impresora.h"
#include "KvdFile.h"
#include "LiberadorRegistros.h"
#include "ProgresoImpresion.h"
#include "SaveFile.h"
#include "SummaryPage.h"
#include "TrabajosEnCurso.h"
#include "VAMO_dlgreport.h"
#include "convert/G6xLogStoreBuilder.h"
#include "fixtures/RandomCases.h"
#include "report/ServidorCups.h"
#include "ui/MainWindowTest.h"
#include "ui/TrabajosFixture.h"
#include "ui/TrabajoLargo.h"

using namespace lumetra;

namespace {

bool fsyncFalla = false;

}  // namespace

// Armed, the test program's fsync fails with EIO, as a failing disk's does.
extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    if (!fsyncFalla) return real(fd);
    errno = EIO;
    return -1;
}

namespace {

const QByteArray kAnterior = "the file as it was before";

enum class Trabajo { GrabarComo, Exportar, Abrir, Imprimir, DibujarPagina, GrabarAlCerrar, VistaPrevia, kCuantos };
enum class Ruta {
    CierreDelGestor,     // the window manager closes the main window
    CierreVentanaDatos,  // a data window's own close
    Cerrar,              // File > Close
    CerrarTodas,         // File > Close All
    Salir,               // File > Exit
    FinDeSesion,         // the desktop's logout: the application quits
    Liberador,           // another window closed just before: its records are freed meanwhile
    Descarga,            // a download ends and opens its window
    kCuantas
};
enum class Momento { AntesDelProgreso, ConProgreso, UltimoPaso, EnSuMensaje, EnSuSelector, kCuantos };
enum class Fallo { Ninguno, DiscoLleno, ErrorES, kCuantos };

const char* Nombre(Trabajo t) {
    constexpr const char* nombres[] = {"save as", "export", "open", "print the spreadsheet",
                                       "draw the Voltage and Amps page", "save after Yes to a close's question",
                                       "preview the spreadsheet"};
    return nombres[static_cast<int>(t)];
}
const char* Nombre(Ruta r) {
    constexpr const char* nombres[] = {"window manager's close", "data window's close", "Close", "Close All",
                                       "Exit",   "logout", "releaser", "download"};
    return nombres[static_cast<int>(r)];
}
const char* Nombre(Momento m) {
    constexpr const char* nombres[] = {"before the progress shows", "while it shows", "at the last step",
                                       "while its message box shows", "while its chooser shows"};
    return nombres[static_cast<int>(m)];
}
const char* Nombre(Fallo f) {
    constexpr const char* nombres[] = {"", ", the disk full", ", an I/O error"};
    return nombres[static_cast<int>(f)];
}

// A work that keeps nothing gives way to a close; the others make it wait.
bool Cede(Trabajo t) { return t == Trabajo::DibujarPagina || t == Trabajo::VistaPrevia; }
bool Graba(Trabajo t) { return t == Trabajo::GrabarComo || t == Trabajo::GrabarAlCerrar; }

struct Caso {
    Trabajo trabajo;
    Ruta ruta;
    Momento momento;
    int ronda = 2;              // the round of events (counted from 1) at which the route comes
    bool modificada = false;    // the window worked on has a change not saved
    Fallo fallo = Fallo::Ninguno;  // how a work that writes a file fails
    bool segunda = false;       // a close route is taken again at the next round
};

// The writing works fail as the case says.
bool Falla(const Caso& c) {
    return c.fallo != Fallo::Ninguno && (Graba(c.trabajo) || c.trabajo == Trabajo::Exportar);
}

// While it lives, the files the test program writes fail as `fallo` says: past a few KiB (the
// size limit of the process, as `ulimit -f` sets it), or at their sync with EIO.
class FalloDeEscritura {
public:
    explicit FalloDeEscritura(Fallo fallo) {
        fsyncFalla = fallo == Fallo::ErrorES;
        if (fallo != Fallo::DiscoLleno || ::getrlimit(RLIMIT_FSIZE, &antes_) != 0) return;
        IgnoraLimiteTamanoFichero();
        rlimit limite = antes_;
        limite.rlim_cur = 8 * 1024;
        limitado_ = ::setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }
    ~FalloDeEscritura() {
        fsyncFalla = false;
        if (limitado_) ::setrlimit(RLIMIT_FSIZE, &antes_);
    }
    FalloDeEscritura(const FalloDeEscritura&) = delete;
    FalloDeEscritura& operator=(const FalloDeEscritura&) = delete;

private:
    rlimit antes_{};
    bool limitado_ = false;
};

bool EsPreguntaDeGuardar(const MessageRequest& m) { return m.texto.startsWith(QStringLiteral("Save changes to ")); }

// The user closes a preview once it is drawn.
void CierraVistaDibujada() {
    if (informe::Imprimiendo()) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* vista = qobject_cast<QPrintPreviewDialog*>(w);
        if (vista != nullptr && vista->isVisible()) vista->reject();
    }
}

using test::Lee;
using test::ProgresoVisible;

// A log store of a handheld analyser, as a finished download leaves it.
QString EscribeAlmacen(const QString& carpeta) {
    G6xLogStoreBuilder f;
    f.configuration(0, {{266, 0, 0.1f, 0}, {266, 1, 0.1f, 0}, {266, 2, 0.1f, 0}});
    for (std::uint64_t bloque = 1; bloque <= 200; ++bloque) {
        const auto v = static_cast<std::int16_t>(2300 + bloque % 17);
        f.tag(259).u48(600000u * bloque);
        for (int fase = 0; fase < 3; ++fase) f.entry(266, fase, static_cast<std::int16_t>(v - 20), v, v);
        f.end();
    }
    const QString ruta = carpeta + "/Data1.DAT";
    QFile fichero(ruta);
    if (!fichero.open(QIODevice::WriteOnly)) return {};
    fichero.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<qint64>(f.bytes.size()));
    return ruta;
}

class CloseDuringWorkTest : public test::TrabajosTest {
protected:
    void SetUp() override {
        TrabajosTest::SetUp();
        ASSERT_TRUE(muestras.isValid());
        almacen = EscribeAlmacen(muestras.path());
        ASSERT_FALSE(almacen.isEmpty());
        // A copy of the sample recording: no save of a case can reach the one of the sources.
        muestra = muestras.filePath("sample-week.kvd");
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMETRA_SAMPLE), muestra));
    }
    void TearDown() override {
        dialogs.OnRequest({});
        TrabajosTest::TearDown();
    }

    void OtraVez() {
        TrabajosTest::OtraVez([this] {
            test::CierraSinPreguntar(vp);
            test::ProcessEventsUntil([] { return !TrabajoEnCurso::HayAplazados(); }, 2000);
        });
    }

    // Starts the case's work; returns once the command has returned.
    void Ordena(Trabajo t) {
        switch (t) {
            case Trabajo::GrabarComo:
                dialogs.QueueFile(Destino());
                vp->FileSaveAsClick();
                break;
            case Trabajo::Exportar: vp->BotonExportarClick(); break;
            case Trabajo::Abrir:
                dialogs.QueueFile(muestra);
                vp->FileOpenClick();
                break;
            case Trabajo::Imprimir: vp->FilePrintClick(); break;
            case Trabajo::DibujarPagina: vp->VentanaDatosActiva()->HojaPestanyas->setCurrentIndex(kHojaTension); break;
            case Trabajo::GrabarAlCerrar: {
                // The window manager closes the main window: Yes to the save question, then a name.
                dialogs.QueueAnswer(MessageAnswer::Yes);
                dialogs.QueueFile(Destino());
                const std::size_t pedidos = dialogs.FileRequests().size();
                QCoreApplication::postEvent(vp->windowHandle(), new QCloseEvent);
                EXPECT_TRUE(test::ProcessEventsUntil([this, pedidos] {
                    return dialogs.FileRequests().size() > pedidos && !TrabajoEnCurso::HayTrabajos();
                })) << "the save after Yes ran";
                break;
            }
            case Trabajo::VistaPrevia: vp->FilePrintPreviewClick(); break;
            case Trabajo::kCuantos: break;
        }
    }

    // The rounds of events the work lets in, counted once per work with every step shown.
    int Rondas(Trabajo t) {
        static std::map<Trabajo, int> contadas;
        if (const auto it = contadas.find(t); it != contadas.end()) return it->second;
        AvanceTrabajo::FijaTiempos({0, 0});
        informe::ProgresoImpresion::FijaTiempos({0, 0});
        TVen1* v = Prepara(t);
        if (v == nullptr) return 1;
        int rondas = 0;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            ++rondas;
            CierraVistaDibujada();
        });
        vigia.start();
        Ordena(t);
        vigia.stop();
        OtraVez();
        return contadas[t] = std::max(rondas, 1);
    }

    // The window the work reads (the one to read into a second, for Open) and its target.
    TVen1* Prepara(Trabajo t) {
        destino = t == Trabajo::Exportar ? "data.txt" : t == Trabajo::Imprimir ? "page.pdf" : "copy.kvd";
        TVen1* v = Abre(muestra);
        if (v == nullptr) return nullptr;
        if (t == Trabajo::GrabarAlCerrar) v->Summary->Cliente->setText("a client not yet saved");
        if (t == Trabajo::Imprimir || t == Trabajo::VistaPrevia) {
            // Six hours of the Spreadsheet: pages enough for many steps, few enough for many cases.
            v->HojaPestanyas->setCurrentIndex(kHojaRejilla);
            v->Fin = v->Inicio + 0.25;
            v->Intervalo = v->Fin - v->Inicio;
            QApplication::processEvents();
        }
        if (t != Trabajo::Abrir && t != Trabajo::VistaPrevia) {
            QFile f(Destino());
            if (!f.open(QIODevice::WriteOnly)) return nullptr;
            f.write(kAnterior);
        }
        return v;
    }

    // What the whole work writes under the name; empty for Open and Print (checked otherwise).
    std::string Esperado(Trabajo t, const TVen1& v) const {
        if (Graba(t)) return DatosKVD(v.Registros, v.Bitmaps, v.Configuracion);
        if (t != Trabajo::Exportar) return {};
        exportar::Salida salida;
        exportar::EscribeExportacion(salida, v.Registros, v.Inicio, v.Fin, v.DatosExportacion());
        return salida.texto();
    }

    // Takes the route; `cerradas` gets the windows the route closes.
    void TomaRuta(Ruta r, TVen1* v, std::vector<QPointer<QMdiSubWindow>>& cerradas) {
        switch (r) {
            case Ruta::CierreDelGestor:
                QCoreApplication::postEvent(vp->windowHandle(), new QCloseEvent);
                break;
            case Ruta::CierreVentanaDatos:
                cerradas.emplace_back(v);
                v->close();
                break;
            case Ruta::Cerrar:
                cerradas.emplace_back(vp->AreaMDI->currentSubWindow());
                vp->FileCloseClick();
                break;
            case Ruta::CerrarTodas:
                for (QMdiSubWindow* sub : vp->AreaMDI->subWindowList()) cerradas.emplace_back(sub);
                vp->FileCloseAllClick();
                break;
            case Ruta::Salir: vp->FileExitClick(); break;
            case Ruta::FinDeSesion: QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); break;
            case Ruta::Descarga: vp->EntregaDescargaG6x(almacen, QString()); break;
            case Ruta::Liberador:
            case Ruta::kCuantas: break;
        }
    }

    // The route, and at the next round again when the case asks.
    // `cierraV`: the route closes the window `v`.
    void Toma(const Caso& c, TVen1* v, std::vector<QPointer<QMdiSubWindow>>& cerradas, int vez, bool& cierraV) {
        const bool cierre = c.ruta != Ruta::Liberador && c.ruta != Ruta::Descarga;
        if (vez == 1 || (cierre && c.segunda)) TomaRuta(c.ruta, v, cerradas);
        cierraV = cierraV || std::ranges::any_of(cerradas, [v](const auto& sub) { return sub == v; });
    }

    void Comprueba(const Caso& c) {
        SCOPED_TRACE(std::string(Nombre(c.trabajo)) + ", " + Nombre(c.ruta) + (c.segunda ? " twice " : " ") +
                     Nombre(c.momento) + " (round " + std::to_string(c.ronda) + ")" +
                     (c.modificada ? ", the window changed" : "") + Nombre(c.fallo));
        const int ultima = Rondas(c.trabajo);
        const bool sinProgreso = c.momento == Momento::AntesDelProgreso;
        AvanceTrabajo::FijaTiempos(sinProgreso ? AvanceTrabajo::Tiempos{1'000'000, 0} : AvanceTrabajo::Tiempos{0, 0});
        informe::ProgresoImpresion::FijaTiempos(sinProgreso ? informe::ProgresoImpresion::Tiempos{1'000'000, 0}
                                                            : informe::ProgresoImpresion::Tiempos{0, 0});
        TVen1* v = Prepara(c.trabajo);
        ASSERT_NE(v, nullptr);
        if (c.ruta == Ruta::Liberador) {
            // A second window, closed before the work: the releaser frees its records meanwhile.
            TVen1* otra = Abre(muestra);
            ASSERT_NE(otra, nullptr);
            otra->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            vp->AreaMDI->setActiveSubWindow(v);
        }
        const bool cambiada = c.modificada || c.trabajo == Trabajo::GrabarAlCerrar;
        if (cambiada) v->Summary->Cliente->setText("a client not yet saved");
        // The recording saved as it was before the work; the export as its boxes were set by it.
        const std::string grabado = Graba(c.trabajo) ? Esperado(c.trabajo, *v) : std::string();
        const int ventanas = static_cast<int>(vp->AreaMDI->subWindowList().size());
        const std::size_t mensajes = dialogs.Messages().size();
        const bool falla = Falla(c);

        const int ronda = c.momento == Momento::UltimoPaso ? std::max(ultima - 1, 1) : c.ronda;
        std::vector<QPointer<QMdiSubWindow>> cerradas;
        const bool cierraTodo = c.ruta == Ruta::CierreDelGestor || c.ruta == Ruta::Salir || c.ruta == Ruta::FinDeSesion;
        bool enOrden = false, tomada = false, cerradaEnTrabajo = false, preguntaEnTrabajo = false, no = false;
        bool cierraV = false;
        int vez = 0, rondas = 0, rondasTrasRuta = 0, preguntas = 0;
        std::size_t ficheros = dialogs.FileRequests().size();
        // The boxes and choosers: a later save question is answered No; the route comes while the
        // work's own box or chooser shows, its loop letting events in.
        dialogs.OnRequest([&] {
            const std::size_t antes = std::exchange(ficheros, dialogs.FileRequests().size());
            const bool esFichero = antes != ficheros;
            if (!esFichero && EsPreguntaDeGuardar(dialogs.Messages().back())) {
                if (TrabajoEnCurso::HayTrabajos()) preguntaEnTrabajo = true;
                if (++preguntas > 1 || c.trabajo != Trabajo::GrabarAlCerrar) {
                    dialogs.QueueAnswer(MessageAnswer::No);
                    no = true;
                }
            }
            const Momento aqui = esFichero ? Momento::EnSuSelector : Momento::EnSuMensaje;
            if (!enOrden || tomada || c.momento != aqui) return;
            // The data window's own close button cannot be reached while its save question shows
            // (the box is modal), and Qt would take that close as done without a close event.
            if (c.ruta == Ruta::CierreVentanaDatos && !esFichero && EsPreguntaDeGuardar(dialogs.Messages().back())) return;
            tomada = true;
            Toma(c, v, cerradas, vez = 1, cierraV);
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            if (vez == 1) Toma(c, v, cerradas, vez = 2, cierraV);
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        });
        const auto sinGancho = qScopeGuard([this] { dialogs.OnRequest({}); });
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (tomada) {
                ++rondasTrasRuta;
                if (vez == 1) Toma(c, v, cerradas, ++vez, cierraV);
                // Nothing closes while a work that writes or reads a file runs.
                if (!Cede(c.trabajo) && TrabajoEnCurso::HayTrabajos()) {
                    const bool fuera = std::ranges::any_of(cerradas, [](const auto& sub) { return sub == nullptr; });
                    cerradaEnTrabajo = cerradaEnTrabajo || fuera || (cierraTodo && !vp->isVisible());
                }
                return;
            }
            // A preview drawn before a progress or a box came: the user closes it (the other
            // moments come at a round of their own, the preview on show too).
            if (c.momento != Momento::AntesDelProgreso && c.momento != Momento::UltimoPaso) CierraVistaDibujada();
            if (c.momento == Momento::EnSuMensaje || c.momento == Momento::EnSuSelector) return;
            if (c.momento == Momento::ConProgreso && ProgresoVisible() == nullptr) return;
            if (++rondas < ronda) return;
            tomada = true;
            if (c.momento == Momento::ConProgreso) {
                // Nothing modal stands before the main window: the window manager's close reaches it.
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            }
            Toma(c, v, cerradas, vez = 1, cierraV);
        });
        const QPointer<TVen1> leida(v);
        {
            const FalloDeEscritura fallo(Falla(c) ? c.fallo : Fallo::Ninguno);
            vigia.start();
            enOrden = true;
            Ordena(c.trabajo);
            enOrden = false;
            vigia.stop();
        }
        if (c.trabajo != Trabajo::GrabarAlCerrar) {
            ASSERT_NE(leida, nullptr) << "the window read went during the work";
        }
        const std::string esperado = Graba(c.trabajo) ? grabado : Esperado(c.trabajo, *v);
        if (c.ruta == Ruta::Liberador) {
            EXPECT_TRUE(test::ProcessEventsUntil([this] { return !vp->Liberador()->Ocupado(); }));
        } else if (!tomada) {
            std::printf("not taken: the work let in fewer rounds of events than the case asks, or showed no box\n");
            return;
        }

        // A work that writes ended whole, or failed whole, before any close; one that keeps
        // nothing gave way at its next step.
        EXPECT_FALSE(cerradaEnTrabajo) << "a window closed while the work ran";
        EXPECT_FALSE(preguntaEnTrabajo) << "a close asked its save question while the work ran";
        EXPECT_EQ(ProgresoVisible(), nullptr);
        if (Cede(c.trabajo) && c.ruta != Ruta::Liberador && c.ruta != Ruta::Descarga) {
            EXPECT_LE(rondasTrasRuta, 3) << "the work went on after the close";
        }
        if (falla) {
            EXPECT_EQ(Lee(Destino()), kAnterior) << "the earlier file stays";
            EXPECT_TRUE(std::ranges::any_of(dialogs.Messages(), [](const MessageRequest& m) {
                return m.icono == MessageIcon::Error;
            })) << "the failure was told";
        } else if (!esperado.empty()) {
            EXPECT_TRUE(Lee(Destino()).toStdString() == esperado) << "the whole new file";
        }
        if (c.trabajo == Trabajo::Imprimir) {
            const QByteArray pdf = Lee(Destino());
            EXPECT_TRUE(pdf.startsWith("%PDF") && pdf.trimmed().endsWith("%%EOF")) << "the whole printout";
        }
        const QStringList enCarpeta =
            QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
        if (c.trabajo == Trabajo::Abrir || c.trabajo == Trabajo::VistaPrevia) {
            EXPECT_TRUE(enCarpeta.isEmpty()) << enCarpeta.join(' ').toStdString();
        } else {
            EXPECT_EQ(enCarpeta, QStringList{destino}) << "no temporary file";
        }
        const int abiertas = ventanas + (c.trabajo == Trabajo::Abrir ? 1 : 0) - (c.ruta == Ruta::Liberador ? 1 : 0);

        // Then the close is carried out as it was asked, once, the save question of a changed
        // window included (answered No).
        if (cierraTodo) {
            EXPECT_TRUE(test::ProcessEventsUntil([this] { return !vp->isVisible(); })) << "the main window closed";
            EXPECT_TRUE(vp->AreaMDI->subWindowList().isEmpty());
        } else if (!cerradas.empty()) {
            EXPECT_TRUE(test::ProcessEventsUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return std::ranges::all_of(cerradas, [](const auto& sub) { return sub == nullptr; });
            })) << "the windows closed";
        } else if (c.ruta == Ruta::Descarga) {
            EXPECT_TRUE(test::ProcessEventsUntil([&] {
                return static_cast<int>(vp->AreaMDI->subWindowList().size()) == abiertas + 1;
            })) << "the downloaded recording opened after the work";
        }
        EXPECT_TRUE(test::ProcessEventsUntil([] { return !TrabajoEnCurso::HayAplazados(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // No changed recording closed without the user's No or a saved file.
        const bool guardada = Graba(c.trabajo) && !falla;
        if (cambiada && leida == nullptr) {
            EXPECT_TRUE(no || guardada) << "a changed recording closed without No or a saved file";
        }
        // A changed window is asked about once it closes, unless the work saved it; the save after
        // a close's Yes was asked about before.
        const bool cierraLaCambiada = cierraTodo || cierraV;
        const int esperadas = (c.trabajo == Trabajo::GrabarAlCerrar ? 1 : 0) +
                              (cambiada && !guardada && cierraLaCambiada ? 1 : 0);
        EXPECT_EQ(preguntas, esperadas) << dialogs.MessageTexts().join('|').toStdString();
        const int otros = (falla ? 1 : 0) + (c.ruta == Ruta::Descarga ? 1 : 0);  // the failure; no screen picture
        EXPECT_EQ(dialogs.Messages().size(), mensajes + static_cast<std::size_t>(esperadas + otros))
            << dialogs.MessageTexts().join('|').toStdString();
    }

    QTemporaryDir muestras;
    QString almacen;
    QString muestra;
};

// The named cases: each work with the routes that hurt it most today, at each moment.
TEST_F(CloseDuringWorkTest, NamedCasesWaitForTheWorkAndThenClose) {
    const Caso casos[] = {
        {Trabajo::GrabarComo, Ruta::CierreDelGestor, Momento::AntesDelProgreso},
        {Trabajo::GrabarComo, Ruta::CierreDelGestor, Momento::ConProgreso, 2, true},
        {Trabajo::GrabarComo, Ruta::CierreVentanaDatos, Momento::UltimoPaso},
        {Trabajo::GrabarComo, Ruta::FinDeSesion, Momento::ConProgreso},
        {Trabajo::Exportar, Ruta::CierreDelGestor, Momento::AntesDelProgreso},
        {Trabajo::Exportar, Ruta::Cerrar, Momento::ConProgreso, 3, true},
        {Trabajo::Exportar, Ruta::Liberador, Momento::ConProgreso},
        {Trabajo::Abrir, Ruta::CerrarTodas, Momento::ConProgreso},
        {Trabajo::Abrir, Ruta::Salir, Momento::UltimoPaso},
        {Trabajo::Abrir, Ruta::Descarga, Momento::ConProgreso},
        {Trabajo::Imprimir, Ruta::CierreVentanaDatos, Momento::ConProgreso},
        {Trabajo::Imprimir, Ruta::CierreDelGestor, Momento::UltimoPaso},
        {Trabajo::DibujarPagina, Ruta::CierreDelGestor, Momento::ConProgreso},
        {Trabajo::DibujarPagina, Ruta::CerrarTodas, Momento::UltimoPaso, 2, true},
        {Trabajo::DibujarPagina, Ruta::Liberador, Momento::AntesDelProgreso},
        // The save that a close's Yes started: a close during it, once or twice, on a full disk,
        // with an I/O error, during its question and its chooser.
        {Trabajo::GrabarAlCerrar, Ruta::CierreDelGestor, Momento::ConProgreso, 2, true, Fallo::DiscoLleno, true},
        {Trabajo::GrabarAlCerrar, Ruta::CierreDelGestor, Momento::ConProgreso, 3, true, Fallo::ErrorES},
        {Trabajo::GrabarAlCerrar, Ruta::CierreDelGestor, Momento::AntesDelProgreso, 2, true, Fallo::Ninguno, true},
        {Trabajo::GrabarAlCerrar, Ruta::CierreVentanaDatos, Momento::ConProgreso, 2, true, Fallo::DiscoLleno},
        {Trabajo::GrabarAlCerrar, Ruta::FinDeSesion, Momento::EnSuMensaje, 2, true, Fallo::ErrorES},
        {Trabajo::GrabarAlCerrar, Ruta::Salir, Momento::EnSuSelector, 2, true, Fallo::Ninguno, true},
        {Trabajo::GrabarAlCerrar, Ruta::CerrarTodas, Momento::EnSuMensaje, 2, false, Fallo::ErrorES, true},
        // A work that fails, and a close during its message box or chooser.
        {Trabajo::GrabarComo, Ruta::CierreDelGestor, Momento::EnSuMensaje, 2, true, Fallo::DiscoLleno, true},
        {Trabajo::GrabarComo, Ruta::CerrarTodas, Momento::ConProgreso, 2, true, Fallo::ErrorES},
        {Trabajo::Exportar, Ruta::FinDeSesion, Momento::ConProgreso, 2, true, Fallo::DiscoLleno},
        {Trabajo::Abrir, Ruta::CierreDelGestor, Momento::EnSuSelector, 2, false, Fallo::Ninguno, true},
        // The preview gives way: during the search of the rows, during its drawing.
        {Trabajo::VistaPrevia, Ruta::CierreDelGestor, Momento::ConProgreso, 2, true},
        {Trabajo::VistaPrevia, Ruta::FinDeSesion, Momento::ConProgreso, 12},
        {Trabajo::VistaPrevia, Ruta::Salir, Momento::AntesDelProgreso, 30, false, Fallo::Ninguno, true},
    };
    for (const Caso& c : casos) {
        Comprueba(c);
        OtraVez();
    }
}

// Random cases over the axes: the work, the route, the moment and its round, a changed window, a
// failure of the work, a second close.
// LUMETRA_CLOSE_CASES (or LUMETRA_RANDOM_CASES) asks for more.
TEST_F(CloseDuringWorkTest, GeneratedCasesWaitForTheWorkAndThenClose) {
    std::mt19937 azar(68);
    const char* pedidos = std::getenv("LUMETRA_CLOSE_CASES");
    const int n = pedidos != nullptr ? std::atoi(pedidos) : test::RandomCases(8);
    for (int i = 0; i < n; ++i) {
        Caso c{static_cast<Trabajo>(azar() % static_cast<unsigned>(Trabajo::kCuantos)),
               static_cast<Ruta>(azar() % static_cast<unsigned>(Ruta::kCuantas)),
               static_cast<Momento>(azar() % static_cast<unsigned>(Momento::kCuantos)), static_cast<int>(1 + azar() % 4),
               azar() % 3 == 0};
        c.fallo = static_cast<Fallo>(azar() % static_cast<unsigned>(Fallo::kCuantos));
        c.segunda = azar() % 2 == 0;
        Comprueba(c);
        OtraVez();
    }
}

}  // namespace

namespace {

// While the progress shows, the other windows take no input (the dialog is not modal, so that the
// window manager's close reaches the main window): a key typed into the Summary of the window being
// saved does not reach it while the save runs (the register hands it on afterwards), while a click
// on the dialog's Cancel ends the save.
TEST_F(CloseDuringWorkTest, InputWaitsWhileTheProgressShowsButReachesItsCancel) {
    AvanceTrabajo::FijaTiempos({0, 0});
    TVen1* v = Prepara(Trabajo::GrabarComo);
    ASSERT_NE(v, nullptr);
    const QString cliente = v->Summary->Cliente->text();
    bool tecleado = false, pulsado = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QProgressDialog* progreso = ProgresoVisible();
        if (progreso == nullptr) return;
        if (!tecleado) {
            tecleado = true;
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(v->Summary->Cliente, &tecla);
            return;
        }
        if (pulsado) return;
        pulsado = true;
        auto* cancelar = progreso->findChild<QPushButton*>();
        ASSERT_NE(cancelar, nullptr);
        test::LeftClick(cancelar, cancelar->rect().center());
    });
    vigia.start();
    Ordena(Trabajo::GrabarComo);
    vigia.stop();
    ASSERT_TRUE(pulsado) << "the save showed its progress";
    EXPECT_EQ(v->Summary->Cliente->text(), cliente) << "the key reached the window being saved";
    EXPECT_FALSE(v->Modificado);
    EXPECT_EQ(Lee(Destino()), kAnterior) << "Cancel ended the save: the earlier file stays";
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{destino});
}

}  // namespace
