// The data window and the document commands of the main window, offscreen: opening good, bad
// and damaged files, saving, the close question, and the presentation of the sample recording.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolButton>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <fstream>

#include "Dialogs.h"
#include "KvdFile.h"
#include "LiberadorRegistros.h"
#include "fixtures/TimeLimit.h"
#include "fixtures/m620_image/M620ImageBuilder.h"
#include "MainWindowTest.h"
#include "ProcessMemory.h"
#include "RecordPool.h"
#include "TrabajosEnCurso.h"
#include "UiTestApp.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using lumetra::test::ProcessEventsUntil;

namespace {

// Path of the sample recording, taken from the build definition; the window menu shows it as
// sample-week.kvd.
const QString kSample = QStringLiteral(LUMETRA_SAMPLE);

// Each test gets a fresh temporary folder, scripted dialogs that hand out queued file names and
// answers and record every message, and a new main window.
class DataWindowTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Built after the base set-up; one test replaces it with a window given a command line.
        vp = std::make_unique<TVP>();
    }
    void TearDown() override {
        // The main window goes before the base tear-down runs.
        test::CierraSinPreguntar(vp);
        UiTest::TearDown();
    }

    // Number of data windows in the MDI area; a refused or failed open must leave it unchanged.
    int Open() const { return static_cast<int>(vp->AreaMDI->subWindowList().size()); }
    TVen1* Active() const { return vp->VentanaDatosActiva(); }

    // Queues the name so the open command's file chooser returns it, then runs the command. The
    // result is whatever data window is active afterwards, not one tied to this open, so tests
    // check Open() for failures.
    TVen1* OpenFile(const QString& fichero) {
        dialogs.QueueFile(fichero);
        vp->FileOpenClick();
        return Active();
    }

    // Binary mode, so the bytes land unchanged; the temporary stream is closed at the end of the
    // statement, so the file is complete before its path is returned.
    QString Write(const char* name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        return path;
    }

    // Whole contents, or an empty string when the file cannot be opened.
    static std::string Read(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll().toStdString();
    }

    // A small recording: three days of RMS voltages, a dip and a swell.
    static std::string SmallRecording() {
        ListaRegistros registros;
        for (int i = 0; i < 3; ++i) {
            auto m = std::make_unique<Medida>();
            // One day apart (46000.5, 46001.5, 46002.5), so the recording spans three days and the
            // day selectors get three entries.
            m->Tiempo = 46000.5 + i;
            m->Presente[0] = true;
            m->Maximo[0] = 240;
            registros.push_back(std::move(m));
        }
        // The dip and the swell fall on the third day, after the last voltage record.
        auto dip = std::make_unique<Dip>();
        dip->Tiempo = 46002.6;
        registros.push_back(std::move(dip));
        auto pico = std::make_unique<Pico>();
        pico->Tiempo = 46002.7;
        registros.push_back(std::move(pico));
        Configuration cfg;
        cfg.Tipo = 'F';
        // The one non-ASCII byte checks that the summary shows the client as "Café".
        cfg.Cliente = "Caf\xE9";
        cfg.Notas = {"one", "two"};
        return DatosKVD(registros, {}, cfg);
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TVP> vp;
};

TEST_F(DataWindowTest, SampleOpensFromTheCommandLineWithItsSummary) {
    // Replaces the fixture's window with one given the sample path as its argument;
    // AbreFicheroInicial then opens it.
    vp = std::make_unique<TVP>(QStringList{kSample});
    vp->AbreFicheroInicial();
    TVen1* v = Active();
    ASSERT_NE(v, nullptr);
    // The title holds the full path and the Windows menu item only the file name; the item is in
    // that menu, Save As is enabled, nothing is marked changed and no message was shown.
    EXPECT_EQ(v->windowTitle(), kSample);
    EXPECT_EQ(v->ItemMenuVentana()->text(), "sample-week.kvd");
    EXPECT_TRUE(vp->Windows1->actions().contains(v->ItemMenuVentana()));
    EXPECT_TRUE(vp->FileSaveAs->isEnabled());
    EXPECT_FALSE(v->Modificado);
    EXPECT_TRUE(dialogs.Messages().empty());

    // The counts of the summary against an independent count of the file.
    ListaRegistros registros;
    ListaPantallas pantallas;
    Configuration cfg;
    ASSERT_TRUE(LeeFicheroKVD(kSample.toLocal8Bit().constData(), registros, pantallas, &cfg).ok());
    // Counts the records of one class and returns the number as text, to match the summary cells.
    auto cuenta = [&](char clase) {
        return QString::number(std::count_if(registros.begin(), registros.end(),
                                             [clase](const auto& r) { return r->Clase == clase; }));
    };
    // Summary rows, read in column 1, paired with the record class they count; row 8 holds the
    // dips, as the one-dip test below shows with "1".
    const std::pair<int, char> filas[] = {{6, 'F'}, {8, 'D'}, {9, 'P'}, {10, 'I'}, {11, 'T'}, {12, 'R'}, {15, 'S'}};
    HojaSumario* s = v->Summary;
    for (const auto& [fila, clase] : filas) {
        EXPECT_EQ(HojaSumario::Celda(s->RejillaFileSumm, 1, fila), cuenta(clase)) << clase;
    }
    // Row 4 must not read "0" for the sample.
    EXPECT_NE(HojaSumario::Celda(s->RejillaFileSumm, 1, 4), "0");
    EXPECT_EQ(HojaSumario::Celda(s->RejillaInstInfo, 0, 0), "Model number");

    // Pages: the sample has every main kind but waveforms; the VRT and THD pages are never shown.
    for (int hoja : {kHojaSumario, kHojaRejilla, kHojaTension, kHojaEstadisticas, kHojaDips, kHojaTransitorios,
                     kHojaArmonicos, kHojaFrecuencia, kHojaPotencia, kHojaFlicker, kHojaPerfiles, kHojaEnergia,
                     kHojaBitmaps}) {
        EXPECT_TRUE(v->HojaVisible(hoja)) << hoja;
    }
    // All kNumHojas tabs are still counted while some pages are hidden, so hiding a page keeps its
    // tab index, and tabText can be read by page constant.
    for (int hoja : {kHojaDistorsion, kHojaVRT, kHojaWaveform}) EXPECT_FALSE(v->HojaVisible(hoja)) << hoja;
    EXPECT_EQ(v->HojaPestanyas->count(), kNumHojas);
    EXPECT_EQ(v->HojaPestanyas->tabText(kHojaFrecuencia), "Frequency/Unbalance");

    // A week: the day selectors list the days and start at the first and the last.
    EXPECT_GE(vp->SelectorDiaInic->count(), 7);
    EXPECT_EQ(vp->SelectorDiaInic->count(), vp->SelectorDiaFin->count());
    EXPECT_EQ(vp->SelectorDiaInic->currentIndex(), 0);
    EXPECT_EQ(vp->SelectorDiaFin->currentIndex(), vp->SelectorDiaFin->count() - 1);
    // Inicio and Fin match the first and last records as the file reader returns them.
    EXPECT_DOUBLE_EQ(v->Inicio, registros.front()->Tiempo);
    EXPECT_DOUBLE_EQ(v->Fin, registros.back()->Tiempo);
    // One picture per screen read, with the first one current.
    EXPECT_EQ(v->NumBitmaps, static_cast<int>(pantallas.size()));
    EXPECT_EQ(v->BitmapActual, 0);
}

TEST_F(DataWindowTest, OpenShowsTheFileAndItsTexts) {
    TVen1* v = OpenFile(Write("small.KVD", SmallRecording()));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), dir.filePath("small.KVD"));
    EXPECT_EQ(v->ItemMenuVentana()->text(), "small.KVD");
    EXPECT_EQ(v->Summary->Cliente->text(), QString::fromUtf8("Café"));
    EXPECT_EQ(v->Summary->MemoNotas->toPlainText(), "one\ntwo");
    EXPECT_FALSE(v->Modificado);
    // Three voltage records written, so three counted; the single dip makes the dips page visible,
    // while harmonics, absent from the file, stay hidden.
    EXPECT_EQ(v->NumMedidaV, 3);
    EXPECT_TRUE(v->HojaVisible(kHojaDips));
    EXPECT_FALSE(v->HojaVisible(kHojaArmonicos));
    EXPECT_EQ(vp->SelectorDiaInic->count(), 3);
    EXPECT_EQ(vp->SelectorDiaInic->itemText(1), "10/12/2025");
    // Row 8 counts dips: the one dip of SmallRecording.
    EXPECT_EQ(HojaSumario::Celda(v->Summary->RejillaFileSumm, 1, 8), "1");

    // The same text again changes nothing; another text, an edited note or a deleted one does.
    v->Summary->Cliente->setText(QString::fromUtf8("Café"));
    EXPECT_FALSE(v->Modificado);
    v->Summary->LugarMedida->setText("Substation 4");
    EXPECT_TRUE(v->Modificado);
    EXPECT_EQ(v->Configuracion.LugarMedida, "Substation 4");
    // Cleared by hand so the next change is seen on its own.
    v->Modificado = false;
    // The notes are split at line breaks into Configuracion.Notas; a shorter text replaces the
    // whole list.
    v->Summary->MemoNotas->setPlainText("one\nTWO");
    EXPECT_TRUE(v->Modificado);
    EXPECT_EQ(v->Configuracion.Notas, (std::vector<std::string>{"one", "TWO"}));
    v->Summary->MemoNotas->setPlainText("only");
    EXPECT_EQ(v->Configuracion.Notas, (std::vector<std::string>{"only"}));

    // Names the open command does not take do nothing.
    dialogs.QueueFile(dir.filePath("notes.txt"));
    vp->FileOpenClick();
    EXPECT_EQ(Open(), 1);
}

TEST_F(DataWindowTest, BadFilesOpenNoWindowAndSaySo) {
    const std::string kvd = SmallRecording();
    // File name, bytes to write, and a fragment the error message must hold.
    struct Caso {
        const char* name;
        std::string bytes;
        const char* message;
    } casos[] = {
        {"garbage.kvd", "this is not a recording at all", "is not a Lumetra data file"},
        {"empty.kvd", "", "is not a Lumetra data file"},
        {"cut.kvd", kvd.substr(0, 60), "holds no readable records"},
        {"garbage.Dat", "this is not a log store either", "garbage.Dat"},
    };
    // The message count is taken before each open so that exactly one new message per case is
    // required, and each names the file's full path.
    for (const Caso& caso : casos) {
        const QString path = Write(caso.name, caso.bytes);
        const std::size_t antes = dialogs.Messages().size();
        OpenFile(path);
        EXPECT_EQ(Open(), 0) << caso.name;
        ASSERT_EQ(dialogs.Messages().size(), antes + 1) << caso.name;
        const QString texto = dialogs.Messages().back().texto;
        EXPECT_TRUE(texto.contains(path)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(caso.message)) << texto.toStdString();
    }
    // A file that does not exist is reported as not openable.
    OpenFile(dir.filePath("missing.kvd"));
    EXPECT_EQ(Open(), 0);
    EXPECT_TRUE(dialogs.MessageTexts().back().contains("could not be opened"));
}

TEST_F(DataWindowTest, FifoOrFolderIsRefusedWithoutWaiting) {
    // Opening a FIFO for reading would wait for a writer for good.
    struct Caso {
        const char* name;
        bool fifo;
        const char* message;
    } casos[] = {
        {"pipe.kvd", true, "could not be opened: it is not a regular file"},
        {"pipe.Dat", true, "could not be opened: it is not a regular file"},
        {"folder.zlb", false, "could not be opened: it is a folder"},
        {"folder.DAT", false, "could not be opened: it is a folder"},
    };
    // Each case creates a FIFO or a folder, lower- and upper-case extensions alike; the assert
    // fails if the name already exists.
    for (const Caso& caso : casos) {
        const QString path = dir.filePath(caso.name);
        ASSERT_EQ(caso.fifo ? ::mkfifo(QFile::encodeName(path), 0600) : ::mkdir(QFile::encodeName(path), 0700), 0);
        const std::size_t antes = dialogs.Messages().size();
        {
            // The time limit covers only the open, ending with this block, so a blocking read of
            // the FIFO fails the test instead of hanging it.
            const test::TimeLimit limite(20);
            OpenFile(path);
        }
        EXPECT_EQ(Open(), 0) << caso.name;
        ASSERT_EQ(dialogs.Messages().size(), antes + 1) << caso.name;
        // The whole text is checked: "The file", the path, then the case's reason.
        EXPECT_EQ(dialogs.Messages().back().texto.toStdString(), QString("The file %1 %2").arg(path, caso.message).toStdString());
    }
}

TEST_F(DataWindowTest, DamagedFileOpensWhatWasReadAndSaysWhatWasSkipped) {
    const std::string kvd = SmallRecording();
    // The last 10 bytes cut off: the window still opens with the records read before the cut, and
    // one message names the file as damaged.
    TVen1* v = OpenFile(Write("damaged.kvd", kvd.substr(0, kvd.size() - 10)));
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->SinRegistros());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(dialogs.MessageTexts().back().contains("is damaged"));
    EXPECT_TRUE(dialogs.MessageTexts().back().contains("damaged.kvd"));
}

TEST_F(DataWindowTest, PicturesAloneOpenWithoutZoom) {
    ListaPantallas pantallas;
    pantallas.push_back(std::make_unique<MapaDeBits>());
    pantallas.back()->Tiempo = 46000.25;
    // One 54-byte screen and no records; the window opens on the pictures page with Inicio taken
    // from the screen's time, and zoom in stays disabled.
    pantallas.back()->Datos.assign(54, 0);
    TVen1* v = OpenFile(Write("screens.kvd", DatosKVD({}, pantallas, Configuration{})));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->SinRegistros());
    EXPECT_TRUE(v->HojaVisible(kHojaBitmaps));
    EXPECT_EQ(v->BitmapActual, 0);
    EXPECT_DOUBLE_EQ(v->Inicio, 46000.25);
    EXPECT_FALSE(vp->BotonZoomMas->isEnabled());
}

TEST_F(DataWindowTest, SaveAsWritesTheSameRecording) {
    const QString original = Write("small.kvd", SmallRecording());
    TVen1* v = OpenFile(original);
    ASSERT_NE(v, nullptr);
    // Set by hand so the save has a change mark to clear.
    v->Modificado = true;
    const QString copia = dir.filePath("copy.zlb");  // a .zlb name gets the KVD format too
    dialogs.QueueFile(copia);
    vp->FileSaveAsClick();
    EXPECT_FALSE(v->Modificado);
    EXPECT_EQ(v->windowTitle(), copia);
    EXPECT_EQ(v->ItemMenuVentana()->text(), "copy.zlb") << "the Windows menu names the new file";
    // The copy must equal the original byte for byte.
    EXPECT_EQ(Read(copia), Read(original));

    // A failed save says so and keeps the window as it was.
    v->Modificado = true;
    // A folder on the path does not exist, so the save fails; title and menu keep the last saved
    // name, Modificado stays set, and the message names the path.
    const QString imposible = dir.filePath("no/such/folder/x.kvd");
    dialogs.QueueFile(imposible);
    vp->FileSaveAsClick();
    EXPECT_TRUE(v->Modificado);
    EXPECT_EQ(v->windowTitle(), copia);
    EXPECT_EQ(v->ItemMenuVentana()->text(), "copy.zlb");
    EXPECT_TRUE(dialogs.MessageTexts().back().contains(imposible));

    // An "&" in the name shows as one, not as an accelerator.
    dialogs.QueueFile(dir.filePath("R&D.kvd"));
    vp->FileSaveAsClick();
    // Qt action text treats a single "&" as an accelerator mark, so the menu holds it doubled.
    EXPECT_EQ(v->ItemMenuVentana()->text(), "R&&D.kvd");
}

// Save As and the save on closing keep to the names of recordings: another name saves nothing and
// the user is told why; the window stays open and changed, and the next close asks again.
TEST_F(DataWindowTest, NameThatIsNotARecordingsIsNotSavedAndTheUserIsTold) {
    TVen1* v = OpenFile(Write("small.kvd", SmallRecording()));
    ASSERT_NE(v, nullptr);
    const QString titulo = v->windowTitle();
    // Neither name ends in .kvd or .zlb; each must produce an error-icon message with the exact
    // text and leave no file behind.
    for (const char* nombre : {"keep.svg", "site.b"}) {
        SCOPED_TRACE(nombre);
        const QString fichero = dir.filePath(nombre);
        const QString aviso = "The recording could not be saved to " + fichero + ": the name must end in .kvd or .zlb";
        v->Modificado = true;
        std::size_t mensajes = dialogs.Messages().size();
        dialogs.QueueFile(fichero);
        vp->FileSaveAsClick();
        ASSERT_EQ(dialogs.Messages().size(), mensajes + 1);
        EXPECT_EQ(dialogs.Messages().back().texto, aviso);
        EXPECT_EQ(dialogs.Messages().back().icono, MessageIcon::Error);
        EXPECT_FALSE(QFile::exists(fichero));
        EXPECT_TRUE(v->Modificado);
        EXPECT_EQ(v->windowTitle(), titulo);

        // Closing: Yes, the name, the message; the window stays, and closing again asks again.
        mensajes = dialogs.Messages().size();
        dialogs.QueueAnswer(MessageAnswer::Yes);
        dialogs.QueueFile(fichero);
        v->close();
        EXPECT_TRUE(ProcessEventsUntil([] { return !TrabajoEnCurso::HayAplazados(); }));
        EXPECT_EQ(Open(), 1);
        ASSERT_EQ(dialogs.Messages().size(), mensajes + 2);
        EXPECT_EQ(dialogs.Messages().back().texto, aviso);
        EXPECT_FALSE(QFile::exists(fichero));
        EXPECT_TRUE(v->Modificado);
        // Cancel on the next close shows that the question is asked again and the window stays.
        dialogs.QueueAnswer(MessageAnswer::Cancel);
        v->close();
        EXPECT_EQ(Open(), 1);
        EXPECT_EQ(dialogs.Messages().back().texto, "Save changes to " + titulo + "?");
    }
}

TEST_F(DataWindowTest, CloseQuestionAnswers) {
    TVen1* v = OpenFile(Write("small.kvd", SmallRecording()));
    ASSERT_NE(v, nullptr);
    const QString titulo = v->windowTitle();

    // Unchanged: closes without a question (checked last). Changed: Cancel keeps it open.
    v->Modificado = true;
    dialogs.QueueAnswer(MessageAnswer::Cancel);
    v->close();
    EXPECT_EQ(Open(), 1);
    // Only the question was shown, with Yes, No and Cancel buttons.
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].texto, "Save changes to " + titulo + "?");
    EXPECT_EQ(dialogs.Messages()[0].botones, MessageButtons::YesNoCancel);

    // Yes with a cancelled chooser, then Yes with a file that cannot be written: open, modified.
    dialogs.QueueAnswer(MessageAnswer::Yes);
    // An empty optional stands for a chooser closed without a name.
    dialogs.QueueFile(std::nullopt);
    v->close();
    EXPECT_TRUE(ProcessEventsUntil([] { return !TrabajoEnCurso::HayAplazados(); }));
    dialogs.QueueAnswer(MessageAnswer::Yes);
    dialogs.QueueFile(dir.filePath("no/such/x.kvd"));
    v->close();
    EXPECT_TRUE(ProcessEventsUntil([] { return !TrabajoEnCurso::HayAplazados(); }));
    EXPECT_EQ(Open(), 1);
    EXPECT_TRUE(v->Modificado);
    // The file is named once.
    EXPECT_EQ(dialogs.Messages().back().texto.toStdString(),
              ("The recording could not be saved to " + dir.filePath("no/such/x.kvd") +
               ": a folder on the way to the file does not exist")
                  .toStdString());

    // Yes with a good name saves and keeps the window; the next close asks nothing.
    const QString guardado = dir.filePath("saved.Kvd");
    dialogs.QueueAnswer(MessageAnswer::Yes);
    dialogs.QueueFile(guardado);
    v->close();
    EXPECT_TRUE(ProcessEventsUntil([] { return !TrabajoEnCurso::HayAplazados(); }));
    EXPECT_EQ(Open(), 1);
    EXPECT_FALSE(v->Modificado);
    EXPECT_EQ(v->windowTitle(), guardado);
    EXPECT_TRUE(QFile::exists(guardado));
    // Messages are counted and the menu item kept so that the last close can be shown to ask
    // nothing and to remove the item; with no window left, Save As is disabled.
    const std::size_t preguntas = dialogs.Messages().size();
    QAction* item = v->ItemMenuVentana();
    v->close();
    // The window leaves the MDI area only once events are processed.
    EXPECT_TRUE(ProcessEventsUntil([this] { return Open() == 0; }));
    EXPECT_EQ(dialogs.Messages().size(), preguntas);
    EXPECT_FALSE(vp->Windows1->actions().contains(item));
    EXPECT_FALSE(vp->FileSaveAs->isEnabled());

    // No closes without saving.
    TVen1* w = OpenFile(guardado);
    ASSERT_NE(w, nullptr);
    w->Modificado = true;
    dialogs.QueueAnswer(MessageAnswer::No);
    w->close();
    EXPECT_TRUE(ProcessEventsUntil([this] { return Open() == 0; }));
}

TEST_F(DataWindowTest, MemoryGoesBackToTheSystemWhenTheLastWindowIsGone) {
    TVen1* primera = OpenFile(Write("one.kvd", SmallRecording()));
    TVen1* segunda = OpenFile(Write("two.kvd", SmallRecording()));
    ASSERT_TRUE(primera != nullptr && segunda != nullptr && primera != segunda);
    // Counter of memory returns; closing the first of two windows must leave it unchanged, and
    // closing the last must raise it by exactly one.
    const int antes = VecesMemoriaDevuelta();
    // A closed window is deleted when its deletion comes up in the event loop; this test has none.
    const auto cierra = [](TVen1* ventana) {
        ventana->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // A QPointer turns null once its object is deleted, proving the deferred deletion ran.
    QPointer<TVen1> ida(primera);
    cierra(primera);
    ASSERT_TRUE(ida.isNull());
    QApplication::processEvents();  // what the window's end queued
    EXPECT_EQ(VecesMemoriaDevuelta(), antes) << "a window is still open";
    cierra(segunda);
    EXPECT_TRUE(ProcessEventsUntil([antes] { return VecesMemoriaDevuelta() == antes + 1; }));
}

// A closed window's records are freed after it has gone, a bounded number per turn of the event
// loop; a file opened meanwhile opens whole, and the memory goes back once the last is freed.
TEST_F(DataWindowTest, ClosedWindowsRecordsAreFreedInStepsAfterwards) {
    constexpr std::size_t kPorPaso = LiberadorRegistros::kPorPaso;
    // More than two steps' worth of records, so freeing takes several turns of the event loop.
    constexpr std::size_t kRegistros = 2 * kPorPaso + 1234;
    ListaRegistros registros;
    for (std::size_t i = 0; i < kRegistros; ++i) {
        auto m = std::make_unique<Medida>();
        // One minute apart, in day units.
        m->Tiempo = 46000.0 + static_cast<double>(i) / 1440;
        m->Presente[0] = true;
        m->Medio[0] = 230;
        registros.push_back(std::move(m));
    }
    Configuration cfg;
    cfg.Tipo = 'F';
    const QString fichero = Write("long.kvd", DatosKVD(registros, {}, cfg));
    // The test's own copies are dropped before any window opens.
    registros.clear();
    LiberadorRegistros& liberador = *vp->Liberador();
    const auto cierra = [](TVen1* ventana) {
        ventana->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    TVen1* primera = OpenFile(fichero);
    ASSERT_NE(primera, nullptr);
    // Baselines for memory returns and freeing steps.
    const int devueltas = VecesMemoriaDevuelta();
    const int pasos = liberador.PasosDados();
    cierra(primera);
    EXPECT_EQ(Open(), 0);
    // Right after the close every record of the window is still pending.
    EXPECT_EQ(liberador.Pendientes(), kRegistros) << "the close itself freed records";

    TVen1* segunda = OpenFile(fichero);
    ASSERT_NE(segunda, nullptr);
    // A file opened while the first window's records wait is read in full.
    EXPECT_EQ(segunda->Registros.size(), kRegistros);
    cierra(segunda);
    std::size_t pendientes = liberador.Pendientes();
    int dados = liberador.PasosDados();
    // More than one step's worth is pending, so freeing continues after the close.
    EXPECT_GT(pendientes, kPorPaso);
    EXPECT_TRUE(ProcessEventsUntil([&] {
        // On each turn the pending count may fall by at most kPorPaso per step taken since the
        // last check.
        EXPECT_LE(pendientes - liberador.Pendientes(), static_cast<std::size_t>(liberador.PasosDados() - dados) * kPorPaso);
        pendientes = liberador.Pendientes();
        dados = liberador.PasosDados();
        return !liberador.Ocupado() && VecesMemoriaDevuelta() > devueltas;
    }));
    EXPECT_EQ(liberador.Pendientes(), 0u);
    // At least enough steps for both windows' records, rounded up: 2 × kRegistros over kPorPaso.
    EXPECT_GE(liberador.PasosDados() - pasos, static_cast<int>((2 * kRegistros + kPorPaso - 1) / kPorPaso));
    EXPECT_EQ(VecesMemoriaDevuelta(), devueltas + 1);
    // The unused reserve can be released only if no record is still in use.
    EXPECT_TRUE(SueltaReservaSinUso()) << "a record is still in use";
}

TEST_F(DataWindowTest, DownloadThatYieldsNothingSaysSoAndOpensNoWindow) {
    Configuration cfg;
    cfg.Tipo = 'F';
    // 64 bytes of 0xAB with type 'F' give no records: AbreDescarga returns 0, no window opens, and
    // a message says so.
    vp->DatosDescarga.assign(64, 0xAB);
    EXPECT_EQ(vp->AbreDescarga(cfg), 0);
    EXPECT_EQ(Open(), 0);
    // The window counter advances even though nothing opened.
    EXPECT_EQ(vp->ContadorVentanas, 1);
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_TRUE(dialogs.MessageTexts().back().contains("hold no recording"));

    // Type 'Z' also opens nothing, and the counter advances again.
    cfg.Tipo = 'Z';
    EXPECT_EQ(vp->AbreDescarga(cfg), 0);
    EXPECT_EQ(vp->ContadorVentanas, 2);
    EXPECT_EQ(Open(), 0);
}

TEST_F(DataWindowTest, RQM620DownloadIsShiftedByTheClockOffsetAndMarkedModified) {
    M620ImageBuilder b;
    // A time mark followed by two measured entries; the expected half-cycle count is 2.
    b.Mark({2024, 3, 15, 10, 0, 0}).Measured(18, 0, 1840, 1800, 1760).Measured(18, 0, 8, 8, 8);
    vp->DatosDescarga = b.Build();
    // Clock offset in days, added to every record time: the first record lands at the mark plus
    // 1.25.
    vp->DesfaseReloj = 1.25;
    // The counter is raised before naming, so 4 gives the title "Recorded data5".
    vp->ContadorVentanas = 4;
    Configuration cfg;
    cfg.Tipo = '1';
    // Ten seconds expressed in days.
    cfg.PeriodoIntegracion = 10.0 / 86400;
    EXPECT_EQ(vp->AbreDescarga(cfg), 1);
    TVen1* v = Active();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), "Recorded data5");
    EXPECT_EQ(v->ItemMenuVentana()->text(), "Recorded data5");
    // A fresh download has no file yet, so it starts marked changed.
    EXPECT_TRUE(v->Modificado);
    ASSERT_FALSE(v->SinRegistros());
    const TDateTime marca = *EncodeDateTime({{2024, 3, 15}, {10, 0, 0, 0}});
    EXPECT_NEAR(v->Registros.front()->Tiempo, marca + 1.25, 1e-9);
    EXPECT_EQ(v->NumMedidaHalfCycleV, 2);
    EXPECT_EQ(HojaSumario::Celda(v->Summary->RejillaInstInfo, 1, 3), "N/A");  // RQM620: no wiring
}

// With no data window open, print, export and Save As ask for no file and show no message.
TEST_F(DataWindowTest, CommandsThatNeedRecordsDoNothingWithoutAWindow) {
    vp->FilePrintClick();
    vp->BotonExportarClick();
    vp->FileSaveAsClick();
    EXPECT_TRUE(dialogs.FileRequests().empty());
    EXPECT_TRUE(dialogs.Messages().empty());
}

}  // namespace
