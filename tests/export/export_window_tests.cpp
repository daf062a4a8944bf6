// The export commands of the main window on the sample recording, offscreen: File > Export data
// with the boxes the recording offers, read back by an independent reader (Python's csv module);
// the Events box against the quantity boxes; a failed export; Export waveform of a transient.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>

#include "Dialogs.h"
#include "ExportBoxes.h"
#include "ExportDialog.h"
#include "ui/MainWindowTest.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

namespace {

// Both paths come from macros; kLector is run with python3 and given the export file and then the
// reference file.
const QString kSample = QStringLiteral(LUMETRA_SAMPLE);
const QString kLector = QStringLiteral(LUMETRA_LECTOR_EXPORT);

// Returns the whole file, or an empty array when it cannot be opened, so a missing export fails
// the later startsWith checks instead of stopping the test.
QByteArray Lee(const QString& fichero) {
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExportWindowTest : public test::MainWindowTest {
protected:
    // Opens the sample the way File > Open does: the scripted dialogs hand out kSample as the
    // chosen file. Every test then works on the active data window kept in v, which must exist.
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(carpeta.isValid());
        dialogs.QueueFile(kSample);
        vp->FileOpenClick();
        v = vp->VentanaDatosActiva();
        ASSERT_NE(v, nullptr);
    }
    void TearDown() override {
        // The answerer captures this fixture, so it is cleared before the fixture goes away.
        TExportDialog::SetAnswerer({});
        MainWindowTest::TearDown();
    }
    // The user chooses `fichero`, after `antes` has had its way with the boxes.
    void Elige(const QString& fichero, std::function<void(TExportDialog&)> antes = {}) {
        // Stands in for the user at the dialog. It records each title shown, lets antes read or
        // click the boxes, selects the file and returns true as an accepted dialog. An answerer
        // returning false is a cancel, as the failed-export test shows.
        TExportDialog::SetAnswerer([this, fichero, antes](TExportDialog& d) {
            titulos << d.windowTitle();
            if (antes) antes(d);
            d.selectFile(fichero);
            return true;
        });
    }
    // The records of the window's span as the reader's reference lines.
    void EscribeReferencia(const QString& fichero) const {
        // Each reference line is time, record class, channel and then the values, with tabs
        // between them and commas between the values. For example, a Medida with channel 0 present
        // gives "t<TAB>C<TAB>0<TAB>min,avg,max".
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream s(&f);
        // Seventeen significant digits carry a double's exact value, so the reference loses
        // nothing against the export's rounded cells.
        const auto num = [](double x) { return QString::number(x, 'g', 17); };
        for (const auto& r : v->Registros) {
            // Only records with Inicio <= Tiempo <= Fin are kept, both ends included.
            if (r->Tiempo < v->Inicio || r->Tiempo > v->Fin) continue;
            const QString inicio = num(r->Tiempo) + '\t' + QChar(r->Clase) + '\t';
            if (const auto* m = dynamic_cast<const Medida*>(r.get())) {
                for (int c = 0; c < kNumCanales; ++c)
                    if (m->Presente[c])
                        s << inicio << c << '\t' << num(m->Minimo[c]) << ',' << num(m->Medio[c]) << ',' << num(m->Maximo[c]) << '\n';
            } else if (const auto* d = dynamic_cast<const Desequilibrio*>(r.get()); d != nullptr && d->Presente[0]) {
                // An unbalance record gives a line only when Presente[0] is set, always as channel
                // 0 with a single triple.
                s << inicio << "0\t" << num(d->Minimo) << ',' << num(d->Medio) << ',' << num(d->Maximo) << '\n';
            } else if (const auto* p = dynamic_cast<const Pst*>(r.get())) {
                for (int c = 0; c < kNumCanales; ++c)
                    if (p->Presente[c]) s << inicio << c << '\t' << num(p->Valor[c]) << '\n';
            } else if (const auto* e = dynamic_cast<const Espectro*>(r.get())) {
                for (int c = 0; c < kNumCanales; ++c) {
                    // An absent channel, or one with no spectrum values, gives no line at all.
                    if (!e->Presente[c] || e->Valores[c].empty()) continue;
                    QStringList valores;
                    for (float x : e->Valores[c]) valores << num(x);
                    s << inicio << c << '\t' << valores.join(',') << '\n';
                }
            }
        }
    }

    // Holds every file the tests write and is removed with the fixture.
    QTemporaryDir carpeta;
    TVen1* v = nullptr;
    // The window title of each dialog the answerer sees, in order.
    QStringList titulos;
};

TEST_F(ExportWindowTest, ExportDataOfTheSampleReadsBackWithAnIndependentReader) {
    const QString fichero = carpeta.filePath("sample.txt");
    std::vector<std::pair<bool, bool>> estados;  // enabled, checked per box as the user sees them
    Elige(fichero, [&estados](TExportDialog& d) {
        // Read when the dialog opens, before any box is changed, so this is the state the user
        // first sees.
        for (int i = 0; i < kNumCajasExportar; ++i) estados.emplace_back(d.CheckBox(i)->isEnabled(), d.Checked(i));
    });
    vp->FileExport->trigger();
    EXPECT_EQ(titulos, QStringList{"Export Data"});
    // The expected state of each box for this recording and its configured type. Each dialog box
    // must match it in order, and a failure names the box.
    const auto cajas = CajasExportar(*v, v->Configuracion.Tipo);
    ASSERT_EQ(estados.size(), cajas.size());
    for (std::size_t i = 0; i < cajas.size(); ++i) {
        EXPECT_EQ(estados[i], std::make_pair(cajas[i].habilitada, cajas[i].marcada)) << kNombresCajasExportar[i];
    }
    const QByteArray texto = Lee(fichero);
    ASSERT_TRUE(texto.startsWith("Date\tTime\tVoltage L1 Min\tVoltage L1 Avg\t")) << texto.left(80).toStdString();

    const QString referencia = carpeta.filePath("reference.txt");
    EscribeReferencia(referencia);
    QProcess lector;
    lector.start("python3", {kLector, fichero, referencia});
    // Allows the reader up to 120000 ms, that is two minutes.
    ASSERT_TRUE(lector.waitForFinished(120000));
    // Both output streams are joined so that a failure shows whatever the reader printed.
    const QString salida = QString::fromUtf8(lector.readAllStandardOutput() + lector.readAllStandardError());
    EXPECT_EQ(lector.exitCode(), 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(" 0 faults")) << salida.toStdString();
}

TEST_F(ExportWindowTest, EventsExcludeTheQuantitiesAndWriteEventLines) {
    const QString fichero = carpeta.filePath("events.txt");
    Elige(fichero, [](TExportDialog& d) {
        d.CheckBox(kCajaEventos)->click();  // the user checks Events: every quantity goes
        EXPECT_TRUE(d.Checked(kCajaEventos));
        for (int i = 0; i < kCajaEventos; ++i) EXPECT_FALSE(d.Checked(i)) << i;
        d.CheckBox(0)->click();  // and a quantity again: Events goes
        EXPECT_FALSE(d.Checked(kCajaEventos));
        // Unchecking box 0 and then checking Events leaves Events as the only checked box for the
        // export.
        d.CheckBox(0)->click();
        d.CheckBox(kCajaEventos)->click();
    });
    vp->BotonExportar->click();
    const QByteArray texto = Lee(fichero);
    // Event lines end with a tab followed by CRLF, the header included.
    EXPECT_TRUE(texto.startsWith("Date\tTime\tType\tDuration\tL1\tL2\tL3\t\r\n")) << texto.left(80).toStdString();
    EXPECT_TRUE(texto.contains("\tDip\t")) << texto.left(300).toStdString();
    // A transient has no duration, so its Duration cell is empty and two tabs follow its type.
    EXPECT_TRUE(texto.contains("\tTransient\t\t"));
    // There is one CRLF per line and the header adds one more, so this fails if any dip or
    // transient line is dropped.
    EXPECT_GE(texto.count("\r\n"), v->NumDip + v->NumTransitorio);
}

TEST_F(ExportWindowTest, AFailedExportIsToldToTheUser) {
    // The folder above the file does not exist, so the write must fail and be reported.
    Elige(carpeta.filePath("no such folder/x.txt"));
    vp->BotonExportarClick();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].icono, MessageIcon::Error);
    // The file is named once, then the reason.
    const QString texto = dialogs.Messages()[0].texto;
    EXPECT_TRUE(texto.startsWith("The data could not be exported to /")) << texto.toStdString();
    EXPECT_TRUE(texto.endsWith("/no such folder/x.txt: a folder on the way to the file does not exist"))
        << texto.toStdString();
    // The path appears only once, even though the reason follows it.
    EXPECT_EQ(texto.count("x.txt"), 1) << texto.toStdString();

    // A cancelled dialog writes nothing.
    TExportDialog::SetAnswerer([](TExportDialog&) { return false; });
    vp->BotonExportarClick();
    // Nothing was written, not even a temporary file, because the folder stays empty.
    EXPECT_TRUE(QDir(carpeta.path()).isEmpty());
    // A cancel adds no message to the one already shown.
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

TEST_F(ExportWindowTest, ExportWaveformOfTheCurrentTransient) {
    // Showing the transients page and processing events must leave a transient selected.
    v->HojaPestanyas->setCurrentIndex(kHojaTransitorios);
    QApplication::processEvents();
    ASSERT_GE(v->TransitorioActual, 0);
    const QString fichero = carpeta.filePath("transient.txt");
    bool cajasApagadas = true;
    Elige(fichero, [&cajasApagadas](TExportDialog& d) {
        // Stays true only if every quantity box before kCajaEventos is both unchecked and
        // disabled.
        for (int i = 0; i < kCajaEventos; ++i) cajasApagadas = cajasApagadas && !d.Checked(i) && !d.CheckBox(i)->isEnabled();
    });
    vp->ExportTransient3->trigger();
    EXPECT_EQ(titulos, QStringList{"File for Transient data"});
    EXPECT_TRUE(cajasApagadas);
    const QByteArray texto = Lee(fichero);
    const auto& t = dynamic_cast<const Transitorio&>(*v->Registros[static_cast<std::size_t>(v->TransitorioActual)]);
    EXPECT_TRUE(texto.startsWith("Time\tChannel 1\tChannel 2\tChannel 3\t\r\n.0000\t")) << texto.left(80).toStdString();
    // One line per sample of channel 0, plus the header line.
    EXPECT_EQ(texto.count("\r\n"), static_cast<qsizetype>(t.Muestras[0].size() + 1));
    EXPECT_TRUE(texto.endsWith("\t\r\n"));

    // Replacing the file is asked once more; No leaves it as it was.
    dialogs.QueueAnswer(MessageAnswer::No);
    // Cutting the file to 10 bytes makes any rewrite show up as a change of size.
    QFile::resize(fichero, 10);
    vp->ExportTransient3->trigger();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].texto, fichero + " already exists. Replace it?");
    EXPECT_EQ(dialogs.Messages()[0].titulo, "Export Data");
    EXPECT_EQ(QFileInfo(fichero).size(), 10);

    // A current transient index that names no transient writes no samples.
    v->TransitorioActual = static_cast<int>(v->Registros.size());
    dialogs.QueueAnswer(MessageAnswer::Yes);
    vp->ExportTransient3->trigger();
    EXPECT_EQ(Lee(fichero), "Time\t");
}

}  // namespace
