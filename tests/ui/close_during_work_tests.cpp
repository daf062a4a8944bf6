// A close that comes while a long work of the windows runs (Save As, Export data, File > Open,
// File > Print of the Spreadsheet with its search of the rows, a page drawn chart by chart),
// offscreen. The rule: the close waits for the work's end and is then carried out as it was asked.
// The work finishes whole (the file under the name is the whole new one, no temporary file beside
// it), nothing crashes, and the close is neither lost nor carried out before the work has ended.
// The close comes by every route a window or its records can go: the window manager's close of the
// main window, a data window's close, Close, Close All, Exit, the desktop's logout (the
// application's quit), the releaser of a window closed just before, and a download that ends and
// opens its window. Each case picks its moment: before the progress shows, while it shows, or at
// the work's last step.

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
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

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
#include "SummaryPage.h"
#include "TrabajosEnCurso.h"
#include "VAMO_dlgreport.h"
#include "convert/G6xLogStoreBuilder.h"
#include "fixtures/RandomCases.h"
#include "report/ServidorCups.h"
#include "ui/MainWindowTest.h"
#include "ui/TrabajoLargo.h"

using namespace lumetra;

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);
const QByteArray kAnterior = "the file as it was before";

enum class Trabajo { GrabarComo, Exportar, Abrir, Imprimir, DibujarPagina, kCuantos };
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
enum class Momento { AntesDelProgreso, ConProgreso, UltimoPaso, kCuantos };

const char* Nombre(Trabajo t) {
    constexpr const char* nombres[] = {"save as", "export", "open", "print the spreadsheet",
                                       "draw the Voltage and Amps page"};
    return nombres[static_cast<int>(t)];
}
const char* Nombre(Ruta r) {
    constexpr const char* nombres[] = {"window manager's close", "data window's close", "Close", "Close All",
                                       "Exit",   "logout", "releaser", "download"};
    return nombres[static_cast<int>(r)];
}
const char* Nombre(Momento m) {
    constexpr const char* nombres[] = {"before the progress shows", "while it shows", "at the last step"};
    return nombres[static_cast<int>(m)];
}

struct Caso {
    Trabajo trabajo;
    Ruta ruta;
    Momento momento;
    int ronda = 2;              // the round of events (counted from 1) at which the route comes
    bool modificada = false;    // the window worked on has a change not saved
};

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

class CloseDuringWorkTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        test::ServidorCups::DelProceso();  // the print system sees no printer of the machine
        MainWindowTest::SetUp();
        ASSERT_TRUE(carpeta.isValid());
        ASSERT_TRUE(muestras.isValid());
        almacen = EscribeAlmacen(muestras.path());
        ASSERT_FALSE(almacen.isEmpty());
        TExportDialog::SetAnswerer([this](TExportDialog& d) {
            d.selectFile(Destino());
            return true;
        });
        informe::FijaRespuestaImpresion([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(Destino());
            p.setPageSize(QPageSize(QPageSize::A4));
            return true;
        });
        // A page's drawing lets events in between its charts at once, as a long one does.
        TVen1::FijaEsperaDibujoPorPasos(0);
        Nueva();
    }
    void TearDown() override {
        TVen1::FijaEsperaDibujoPorPasos(100);
        informe.reset();
        informe::FijaRespuestaImpresion({});
        TExportDialog::SetAnswerer({});
        AvanceTrabajo::FijaTiempos({});
        MainWindowTest::TearDown();
    }

    QString Destino() const { return carpeta.filePath(destino); }

    // A fresh main window with its report dialog (the Print command prints through it).
    void Nueva() {
        informe = std::make_unique<TDlgInforme>(nullptr, vp.get());
    }
    void Limpia() {
        informe.reset();
        test::CierraSinPreguntar(vp);
        test::ProcessEventsUntil([] { return !TrabajoEnCurso::HayAplazados(); }, 2000);
    }
    void OtraVez() {
        Limpia();
        vp = std::make_unique<TVP>();
        vp->resize(1200, 800);
        vp->show();
        Nueva();
        for (const QString& f : QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(carpeta.filePath(f));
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
                dialogs.QueueFile(kSample);
                vp->FileOpenClick();
                break;
            case Trabajo::Imprimir: vp->FilePrintClick(); break;
            case Trabajo::DibujarPagina: vp->VentanaDatosActiva()->HojaPestanyas->setCurrentIndex(kHojaTension); break;
            case Trabajo::kCuantos: break;
        }
    }

    // The rounds of events the work lets in, counted once per work with every step shown.
    int Rondas(Trabajo t) {
        static std::map<Trabajo, int> contadas;
        if (const auto it = contadas.find(t); it != contadas.end()) return it->second;
        AvanceTrabajo::FijaTiempos({0, 0});
        TVen1* v = Prepara(t);
        if (v == nullptr) return 1;
        int rondas = 0;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] { ++rondas; });
        vigia.start();
        Ordena(t);
        vigia.stop();
        OtraVez();
        return contadas[t] = std::max(rondas, 1);
    }

    // The window the work reads (the one to read into a second, for Open) and its target.
    TVen1* Prepara(Trabajo t) {
        destino = t == Trabajo::Exportar ? "data.txt" : t == Trabajo::Imprimir ? "page.pdf" : "copy.kvd";
        TVen1* v = Abre(kSample);
        if (v == nullptr) return nullptr;
        if (t == Trabajo::Imprimir) {
            // Six hours of the Spreadsheet: pages enough for many steps, few enough for many cases.
            v->HojaPestanyas->setCurrentIndex(kHojaRejilla);
            v->Fin = v->Inicio + 0.25;
            v->Intervalo = v->Fin - v->Inicio;
            QApplication::processEvents();
        }
        if (t != Trabajo::Abrir) {
            QFile f(Destino());
            if (!f.open(QIODevice::WriteOnly)) return nullptr;
            f.write(kAnterior);
        }
        return v;
    }

    // What the whole work writes under the name; empty for Open and Print (checked otherwise).
    std::string Esperado(Trabajo t, const TVen1& v) const {
        if (t == Trabajo::GrabarComo) return DatosKVD(v.Registros, v.Bitmaps, v.Configuracion);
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

    void Comprueba(const Caso& c) {
        SCOPED_TRACE(std::string(Nombre(c.trabajo)) + ", " + Nombre(c.ruta) + " " + Nombre(c.momento) + " (round " +
                     std::to_string(c.ronda) + ")" + (c.modificada ? ", the window changed" : ""));
        const int ultima = Rondas(c.trabajo);
        AvanceTrabajo::FijaTiempos(c.momento == Momento::AntesDelProgreso ? AvanceTrabajo::Tiempos{1'000'000, 0}
                                                                          : AvanceTrabajo::Tiempos{0, 0});
        TVen1* v = Prepara(c.trabajo);
        ASSERT_NE(v, nullptr);
        if (c.ruta == Ruta::Liberador) {
            // A second window, closed before the work: the releaser frees its records meanwhile.
            TVen1* otra = Abre(kSample);
            ASSERT_NE(otra, nullptr);
            otra->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            vp->AreaMDI->setActiveSubWindow(v);
        }
        if (c.modificada) v->Summary->Cliente->setText("a client not yet saved");
        // The recording saved as it was before the work; the export as its boxes were set by it.
        const std::string grabado = c.trabajo == Trabajo::GrabarComo ? Esperado(c.trabajo, *v) : std::string();
        const int ventanas = static_cast<int>(vp->AreaMDI->subWindowList().size());
        const std::size_t preguntas = dialogs.Messages().size();

        const int ronda = c.momento == Momento::UltimoPaso ? std::max(ultima - 1, 1) : c.ronda;
        std::vector<QPointer<QMdiSubWindow>> cerradas;
        bool tomada = false;
        int rondas = 0;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (tomada) return;
            if (c.momento == Momento::ConProgreso && ProgresoVisible() == nullptr) return;
            if (++rondas < ronda) return;
            tomada = true;
            if (c.momento == Momento::ConProgreso) {
                // Nothing modal stands before the main window: the window manager's close reaches it.
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            }
            TomaRuta(c.ruta, v, cerradas);
        });
        vigia.start();
        const QPointer<TVen1> leida(v);
        Ordena(c.trabajo);
        vigia.stop();
        ASSERT_NE(leida, nullptr) << "the window read went during the work";
        const std::string esperado = c.trabajo == Trabajo::GrabarComo ? grabado : Esperado(c.trabajo, *v);
        if (c.ruta == Ruta::Liberador) {
            EXPECT_TRUE(test::ProcessEventsUntil([this] { return !vp->Liberador()->Ocupado(); }));
        } else if (!tomada) {
            std::printf("not taken: the work let in fewer rounds of events than the case asks\n");
            return;
        }

        // The work ended whole before any close.
        EXPECT_EQ(ProgresoVisible(), nullptr);
        if (!esperado.empty()) {
            EXPECT_TRUE(Lee(Destino()).toStdString() == esperado) << "the whole new file";
        }
        if (c.trabajo == Trabajo::Imprimir) {
            const QByteArray pdf = Lee(Destino());
            EXPECT_TRUE(pdf.startsWith("%PDF") && pdf.trimmed().endsWith("%%EOF")) << "the whole printout";
        }
        const QStringList ficheros = QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
        if (c.trabajo == Trabajo::Abrir) {
            EXPECT_TRUE(ficheros.isEmpty()) << ficheros.join(' ').toStdString();
        } else {
            EXPECT_EQ(ficheros, QStringList{destino}) << "no temporary file";
        }
        const bool cierraLaCambiada = std::ranges::find(cerradas, v) != cerradas.end();
        const bool cierraTodo = c.ruta == Ruta::CierreDelGestor || c.ruta == Ruta::Salir || c.ruta == Ruta::FinDeSesion;
        if (cierraTodo) {
            EXPECT_TRUE(vp->isVisible()) << "the main window waited for the work";
        }
        for (const auto& sub : cerradas) EXPECT_NE(sub, nullptr) << "a data window waited for the work";
        const int abiertas = ventanas + (c.trabajo == Trabajo::Abrir ? 1 : 0) - (c.ruta == Ruta::Liberador ? 1 : 0);

        // Then the close is carried out as it was asked, the save question of a changed window included.
        if (c.modificada) dialogs.QueueAnswer(MessageAnswer::No);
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
        EXPECT_FALSE(TrabajoEnCurso::HayAplazados());
        // A changed window is asked about once it closes, unless the work saved it.
        const bool pregunta = c.modificada && (cierraTodo || cierraLaCambiada) && c.trabajo != Trabajo::GrabarComo;
        const bool sinPantalla = c.ruta == Ruta::Descarga;  // the download left no screen picture: told
        EXPECT_EQ(dialogs.Messages().size(), preguntas + (pregunta ? 1 : 0) + (sinPantalla ? 1 : 0)) << dialogs.MessageTexts().join('|').toStdString();
    }

    QTemporaryDir carpeta;
    QTemporaryDir muestras;
    QString almacen;
    QString destino;
    std::unique_ptr<TDlgInforme> informe;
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
    };
    for (const Caso& c : casos) {
        Comprueba(c);
        OtraVez();
    }
}

// Random cases over the axes: the work, the route, the moment and its round, a changed window.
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
        Comprueba(c);
        OtraVez();
    }
}

}  // namespace

namespace {

// While the progress shows, the other windows take no input (the dialog is not modal, so that the
// window manager's close reaches the main window): a key typed into the Summary of the window being
// saved changes nothing, while a click on the dialog's Cancel ends the save.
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
