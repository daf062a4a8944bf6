// The long work of the windows on a recording, offscreen: File > Open (of a recording and of a
// handheld analyser's log store), Export data and Save As
// show their progress in steps while the windows keep handling events; Cancel leaves nothing of
// the work (no window and its memory given back, no file, no temporary file, an earlier file as it
// was) and says nothing; without Cancel the result is what the work gives without progress. The
// progress shows at every step here, so the sample week takes many steps.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <random>
#include <string>

#include "AvanceTrabajo.h"
#include "ExportDialog.h"
#include "ExportaTexto.h"
#include "G6xLogStore.h"
#include "KvdFile.h"
#include "ProcessMemory.h"
#include "convert/G6xLogStoreBuilder.h"
#include "fixtures/RandomCases.h"
#include "ui/MainWindowTest.h"
#include "ui/TrabajoLargo.h"

using namespace lumetra;

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);
const QByteArray kAnterior = "the file as it was before";

enum class Trabajo { Abrir, AbrirAlmacen, Exportar, GrabarComo };

const char* Nombre(Trabajo t) {
    switch (t) {
        case Trabajo::Abrir: return "open";
        case Trabajo::AbrirAlmacen: return "open a log store";
        case Trabajo::Exportar: return "export";
        case Trabajo::GrabarComo: return "save as";
    }
    return "";
}

using test::Lee;
using test::ProgresoVisible;

std::string Kvd(const TVen1& v) { return DatosKVD(v.Registros, v.Bitmaps, v.Configuracion); }

// A log store of a handheld analyser with days of 10-minute trend blocks (voltage of three
// phases, frequency) and a few dips: blocks enough for many steps of the progress.
QString EscribeAlmacen(const QString& carpeta) {
    G6xLogStoreBuilder f;
    f.configuration(0, {{266, 0, 0.1f, 0}, {266, 1, 0.1f, 0}, {266, 2, 0.1f, 0}, {272, 0, 0.01f, 0}});
    for (std::uint64_t bloque = 1; bloque <= 6000; ++bloque) {
        const auto v = static_cast<std::int16_t>(2300 + bloque % 17);
        f.tag(259).u48(600000u * bloque);
        const auto minimo = static_cast<std::int16_t>(v - 20), medio = static_cast<std::int16_t>(v - 5);
        for (int fase = 0; fase < 3; ++fase) f.entry(266, fase, minimo, v, medio);
        f.entry(272, 0, 4990, 5010, 5000).end();
    }
    for (std::uint64_t dip = 1; dip <= 5; ++dip) f.event(dip * 86400000u, 261, 1, 180.5f, 120);
    const QString ruta = carpeta + "/Data1.DAT";
    QFile fichero(ruta);
    if (!fichero.open(QIODevice::WriteOnly)) return {};
    fichero.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<qint64>(f.bytes.size()));
    return ruta;
}

// One case: the work, the progress step after which the user clicks Cancel (0: never), and
// whether a file of the target's name was there before.
struct Caso {
    Trabajo trabajo;
    int cancelaTrasPaso;
    bool habiaFichero;
};

class LongWorkTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(carpeta.isValid());
        ASSERT_TRUE(muestras.isValid());
        almacen = EscribeAlmacen(muestras.path());
        ASSERT_FALSE(almacen.isEmpty());
        AvanceTrabajo::FijaTiempos({0, 0});
        TExportDialog::SetAnswerer([this](TExportDialog& d) {
            d.selectFile(Destino());
            return true;
        });
    }
    void TearDown() override {
        TExportDialog::SetAnswerer({});
        AvanceTrabajo::FijaTiempos({});
        MainWindowTest::TearDown();
    }
    QString Destino() const { return carpeta.filePath(destino); }

    // Runs the case's work while a timer watches the application between the work's events:
    // the progress values the dialog shows, in order.
    std::vector<int> Ejecuta(const Caso& c) {
        std::vector<int> valores;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            QProgressDialog* progreso = ProgresoVisible();
            if (progreso == nullptr || progreso->wasCanceled()) return;
            if (valores.empty() || valores.back() != progreso->value()) valores.push_back(progreso->value());
            if (c.cancelaTrasPaso > 0 && static_cast<int>(valores.size()) >= c.cancelaTrasPaso) {
                if (auto* cancelar = progreso->findChild<QPushButton*>()) cancelar->click();
            }
        });
        vigia.start();
        switch (c.trabajo) {
            case Trabajo::Abrir:
            case Trabajo::AbrirAlmacen:
                dialogs.QueueFile(c.trabajo == Trabajo::Abrir ? kSample : almacen);
                vp->FileOpenClick();
                break;
            case Trabajo::Exportar: vp->BotonExportarClick(); break;
            case Trabajo::GrabarComo:
                dialogs.QueueFile(Destino());
                vp->FileSaveAsClick();
                break;
        }
        vigia.stop();
        EXPECT_EQ(ProgresoVisible(), nullptr) << "the progress dialog stays after the work";
        return valores;
    }

    // Runs the case and checks what it leaves.
    void Comprueba(const Caso& c) {
        SCOPED_TRACE(std::string(Nombre(c.trabajo)) + ", Cancel after step " + std::to_string(c.cancelaTrasPaso) +
                     (c.habiaFichero ? ", over an earlier file" : ""));
        destino = c.trabajo == Trabajo::Exportar ? "year.txt" : "year.kvd";
        const bool abre = c.trabajo == Trabajo::Abrir || c.trabajo == Trabajo::AbrirAlmacen;
        if (!abre) {
            ASSERT_NE(Abre(kSample), nullptr);
        }
        if (c.habiaFichero) {
            QFile f(Destino());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kAnterior);
        }
        const QStringList antes = QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden);
        const int ventanas = static_cast<int>(vp->AreaMDI->subWindowList().size());
        const int devueltas = VecesMemoriaDevuelta();
        const std::size_t mensajes = dialogs.Messages().size();

        const std::vector<int> valores = Ejecuta(c);

        // The progress moved forward in several steps.
        EXPECT_GE(valores.size(), c.cancelaTrasPaso > 0 ? std::size_t(c.cancelaTrasPaso) : std::size_t{4});
        EXPECT_TRUE(std::is_sorted(valores.begin(), valores.end()));
        if (c.cancelaTrasPaso > 0) {
            EXPECT_EQ(dialogs.Messages().size(), mensajes) << "a cancelled work says nothing";
            EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden), antes) << "no file, no temporary file";
            if (c.habiaFichero) {
                EXPECT_EQ(Lee(Destino()), kAnterior);
            }
            EXPECT_EQ(static_cast<int>(vp->AreaMDI->subWindowList().size()), ventanas);
            if (abre) {
                EXPECT_GT(VecesMemoriaDevuelta(), devueltas) << "the memory went back";
            }
            return;
        }
        EXPECT_EQ(dialogs.Messages().size(), mensajes);
        TVen1* v = vp->VentanaDatosActiva();
        ASSERT_NE(v, nullptr);
        switch (c.trabajo) {
            case Trabajo::Abrir: {
                EXPECT_EQ(static_cast<int>(vp->AreaMDI->subWindowList().size()), ventanas + 1);
                ListaRegistros registros;
                ListaPantallas pantallas;
                Configuration cfg = v->Configuracion;
                ASSERT_TRUE(LeeFicheroKVD(QFile::encodeName(kSample).constData(), registros, pantallas, &cfg).ok());
                EXPECT_TRUE(Kvd(*v) == DatosKVD(registros, pantallas, v->Configuracion));
                break;
            }
            case Trabajo::AbrirAlmacen: {
                EXPECT_EQ(static_cast<int>(vp->AreaMDI->subWindowList().size()), ventanas + 1);
                ListaRegistros registros;
                Configuration cfg;
                const ResultadoG6x r = LeeFicheroG6x(QFile::encodeName(almacen).toStdString(), registros, cfg, {"X", "X"});
                ASSERT_EQ(r.Codigo, 1);
                EXPECT_GT(registros.size(), 12000u);
                EXPECT_TRUE(Kvd(*v) == DatosKVD(registros, {}, cfg));
                break;
            }
            case Trabajo::Exportar: {
                exportar::Salida salida;
                exportar::EscribeExportacion(salida, v->Registros, v->Inicio, v->Fin, v->DatosExportacion());
                EXPECT_TRUE(Lee(Destino()).toStdString() == salida.texto());
                break;
            }
            case Trabajo::GrabarComo: EXPECT_TRUE(Lee(Destino()).toStdString() == Kvd(*v)); break;
        }
    }

    // A fresh main window and an empty folder for the next case.
    void OtraVez() {
        test::CierraSinPreguntar(vp);
        vp = std::make_unique<TVP>();
        vp->resize(1200, 800);
        vp->show();
        for (const QString& f : QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(carpeta.filePath(f));
    }

    QTemporaryDir carpeta;
    QTemporaryDir muestras;  // the log store opened, apart from the files the work leaves
    QString almacen;
    QString destino;
};

// The named cases: each work without Cancel, cancelled at once, and cancelled late over a file.
TEST_F(LongWorkTest, ProgressShownCancelLeavesNothingOtherwiseSameResult) {
    const Caso casos[] = {
        {Trabajo::Abrir, 0, false},       {Trabajo::Abrir, 1, false},      {Trabajo::Abrir, 5, false},
        {Trabajo::AbrirAlmacen, 0, false}, {Trabajo::AbrirAlmacen, 1, false}, {Trabajo::AbrirAlmacen, 7, false},
        {Trabajo::Exportar, 0, false},    {Trabajo::Exportar, 1, false},   {Trabajo::Exportar, 6, true},
        {Trabajo::GrabarComo, 0, true},   {Trabajo::GrabarComo, 1, true},  {Trabajo::GrabarComo, 4, false},
    };
    for (const Caso& c : casos) {
        Comprueba(c);
        OtraVez();
    }
}

// Random cases over the axes: the work, the step of the Cancel (or none), an earlier file.
TEST_F(LongWorkTest, GeneratedCasesKeepTheInvariant) {
    std::mt19937 azar(63);
    const int n = test::RandomCases(6);
    for (int i = 0; i < n; ++i) {
        const Caso c{static_cast<Trabajo>(azar() % 4), static_cast<int>(azar() % 12), azar() % 2 == 0};
        Comprueba(c);
        OtraVez();
    }
}

}  // namespace
