// The Download command of the main window end to end: a simulated M640 logger or RQM620 recorder
// on a pseudo-terminal that joins the port list through LUMETRA_EXTRA_PORTS, and a download that
// ends in a new data window holding the recording the instrument's memory converts to.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>

#include "ConvierteM640.h"
#include "ExportDialog.h"
#include "InformeVentana.h"
#include "KorvatRecorder.h"
#include "M640Logger.h"
#include "PtyLine.h"
#include "RecorderMemory.h"
#include "UiTestApp.h"
#include "VAMO_dlgdown.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "report/LienzoGrabador.h"
#include "fixtures/m640_image/M640ImageBuilder.h"
#include "fixtures/RandomBytes.h"

using namespace lumetra;
using lumetra::test::ProcessEventsUntil;
using lumetra::test::RandomBytes;

namespace {

class DownloadCommand : public test::UiTest {
protected:
    void TearDown() override {
        qunsetenv("LUMETRA_EXTRA_PORTS");
        TExportDialog::SetAnswerer({});
        test::UiTest::TearDown();
    }
    // The program's forms with `linea` among the serial ports as `nombre`, the port selector on
    // the item that shows `mostrado`.
    static std::unique_ptr<Formularios> FormasConPuerto(const test::PtyLine& linea, const char* nombre,
                                                        const QString& mostrado) {
        qputenv("LUMETRA_EXTRA_PORTS", QByteArray::fromStdString(linea.Path() + "=" + nombre));
        auto forms = CreaFormularios({});
        QComboBox* selector = forms->VP->SelectorPserie;
        selector->setCurrentIndex(selector->findText(mostrado));
        return forms;
    }
};

// The value range of the charts a report draws: its series and its left axis.
struct RangoGrafico {
    double minimo = 0, maximo = 0, ejeMinimo = 0, ejeMaximo = 0;
};
class LienzoRangos : public test::LienzoGrabador {
public:
    using LienzoGrabador::LienzoGrabador;
    void Grafico(const QRect& d, plot::Chart& grafico, QSize logico) override {
        LienzoGrabador::Grafico(d, grafico, logico);
        if (grafico.seriesCount() == 0) return;
        grafico.recalcLayout();
        rangos.push_back({grafico.series(0)->minY(), grafico.series(0)->maxY(), grafico.leftAxis().minimum(),
                          grafico.leftAxis().maximum()});
    }
    std::vector<RangoGrafico> rangos;
};

}  // namespace

TEST_F(DownloadCommand, M640DownloadOpensANewDataWindowWithTheLoggersRecords) {
    M640ImageBuilder b;
    b.LogMode(4).Setup16(8, 41).Setup16(14, 105);
    for (int i = 0; i < 3; ++i) b.Record(RandomBytes(22, 10 + static_cast<unsigned>(i)));
    peers::M640Logger logger(b.Build());
    test::PtyLine linea(&logger);
    ASSERT_TRUE(linea.Ok());
    ScriptedDialogs dialogs;
    auto forms = FormasConPuerto(linea, "Zavik M640", "ZAVIK M640");
    TVP& vp = *forms->VP;
    ASSERT_GE(vp.SelectorPserie->currentIndex(), 0);

    vp.FileDown->trigger();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !forms->DialDescarga->isVisible(); }, 20000));
    EXPECT_EQ(forms->DialDescarga->TipoInstrumento, "M640USB");
    EXPECT_EQ(vp.DatosDescarga, logger.expectedDownload());

    // The records of the new window are those the logger's memory converts to.
    Configuration config;
    ListaRegistros esperados;
    ListaPantallas pantallas;
    ConvierteDatosM640(config, esperados, logger.expectedDownload(), pantallas, {"X", "X", "X"});
    ASSERT_EQ(vp.AreaMDI->subWindowList().size(), 1) << dialogs.MessageTexts().join("|").toStdString();
    auto* ventana = dynamic_cast<TVen1*>(vp.AreaMDI->subWindowList().first());
    ASSERT_NE(ventana, nullptr);
    EXPECT_EQ(ventana->windowTitle(), "Recorded data1");
    ASSERT_EQ(ventana->Registros.size(), esperados.size());
    ASSERT_FALSE(esperados.empty());
    for (std::size_t i = 0; i < esperados.size(); ++i) {
        EXPECT_EQ(ventana->Registros[i]->Tiempo, esperados[i]->Tiempo) << i;
    }
    EXPECT_TRUE(ventana->Modificado);
}

// A real recorder sends a 325 V peak mains wave as counts of 2.5 raw units: 5,884 at the peak. The
// Transients page, the report and the waveform export all show it at 5,884 x 2.5 / 45.254833 =
// 325.0482 V, the same for the RQM620 as for every family.
TEST_F(DownloadCommand, RQM620TransientIsShownPrintedAndExportedAtTheRecordersVoltage) {
    constexpr double kPico = 5884 * 2.5 / 45.254833;
    ASSERT_EQ(peers::TransientCounts(325.0), 5884);
    peers::RecorderState estado;
    estado.data = peers::TransientMemory(325.0);
    peers::KorvatRecorder recorder(estado);
    test::PtyLine linea(&recorder);
    ASSERT_TRUE(linea.Ok());
    ScriptedDialogs dialogs;
    auto forms = FormasConPuerto(linea, "ZAVIK M620 recorder", "ZAVIK RQM620");
    TVP& vp = *forms->VP;
    ASSERT_GE(vp.SelectorPserie->currentIndex(), 0);

    vp.FileDown->trigger();
    TDialDescarga& descarga = *forms->DialDescarga;
    // The end question stands once the memory is in; the recorder goes on measuring.
    ASSERT_TRUE(ProcessEventsUntil([&] { return descarga.NoMedir->isVisible() && descarga.NoMedir->y() == 64; }, 30000))
        << descarga.Memo1->toPlainText().toStdString();
    descarga.NoMedir->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !descarga.isVisible(); }, 5000));
    ASSERT_EQ(vp.AreaMDI->subWindowList().size(), 1) << dialogs.MessageTexts().join("|").toStdString();
    auto* v = dynamic_cast<TVen1*>(vp.AreaMDI->subWindowList().first());
    ASSERT_NE(v, nullptr);

    // The Transients page: the wave and the axis that holds it.
    v->HojaPestanyas->setCurrentIndex(kHojaTransitorios);
    QApplication::processEvents();
    ASSERT_GE(v->TransitorioActual, 0);
    plot::Chart& grafico = *v->GrTrans;
    ASSERT_GE(grafico.seriesCount(), 1);
    EXPECT_NEAR(grafico.series(0)->maxY(), kPico, 1e-3);
    EXPECT_NEAR(grafico.series(0)->minY(), -kPico, 1e-3);
    grafico.recalcLayout();
    EXPECT_GE(grafico.leftAxis().maximum(), kPico);
    EXPECT_LT(grafico.leftAxis().maximum(), 2 * kPico);

    // The report's transient chart.
    TDlgInforme& informe = *forms->DlgInforme;
    InformeVentana fuente(*v);
    informe.FormShow(fuente);
    ASSERT_TRUE(informe.CBTransit->isChecked());
    for (QCheckBox* caja : informe.findChildren<QCheckBox*>()) caja->setChecked(caja == informe.CBTransit);
    LienzoRangos lienzo(3000, 2000);
    informe.EscribeInforme(lienzo, fuente);
    ASSERT_EQ(lienzo.rangos.size(), 1u);
    const RangoGrafico& impreso = lienzo.rangos[0];
    EXPECT_NEAR(impreso.maximo, kPico, 1e-3);
    EXPECT_NEAR(impreso.minimo, -kPico, 1e-3);
    EXPECT_GE(impreso.ejeMaximo, kPico);
    EXPECT_LT(impreso.ejeMaximo, 2 * kPico);

    // The waveform export: the peak sample a quarter cycle in, and nothing above it.
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString fichero = carpeta.filePath("transient.txt");
    TExportDialog::SetAnswerer([&fichero](TExportDialog& d) {
        d.selectFile(fichero);
        return true;
    });
    vp.ExportTransient3->trigger();
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    EXPECT_TRUE(texto.contains("\r\n.0250\t325.0482\t\r\n")) << texto.left(200).toStdString();
    double mayor = 0;
    for (const QByteArray& fila : texto.split('\n').mid(1)) {
        const QList<QByteArray> celdas = fila.split('\t');
        if (celdas.size() > 1) mayor = std::max(mayor, celdas[1].toDouble());
    }
    EXPECT_DOUBLE_EQ(mayor, 325.0482);
}
