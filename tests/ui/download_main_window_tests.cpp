// The Download command of the main window end to end: a simulated M640 logger on a
// pseudo-terminal that joins the port list through LUMETRA_EXTRA_PORTS, and a download that ends
// in a new data window holding the recording the logger's memory converts to.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>


#include "ConvierteM640.h"
#include "M640Logger.h"
#include "PtyLine.h"
#include "UiTestApp.h"
#include "VAMO_vh.h"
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
        test::UiTest::TearDown();
    }
};

}  // namespace

TEST_F(DownloadCommand, M640DownloadOpensANewDataWindowWithTheLoggersRecords) {
    M640ImageBuilder b;
    b.LogMode(4).Setup16(8, 41).Setup16(14, 105);
    for (int i = 0; i < 3; ++i) b.Record(RandomBytes(22, 10 + static_cast<unsigned>(i)));
    peers::M640Logger logger(b.Build());
    test::PtyLine linea(&logger);
    ASSERT_TRUE(linea.Ok());
    qputenv("LUMETRA_EXTRA_PORTS", QByteArray::fromStdString(linea.Path() + "=Zavik M640"));
    ScriptedDialogs dialogs;
    auto forms = CreaFormularios({});
    TVP& vp = *forms->VP;
    vp.SelectorPserie->setCurrentIndex(vp.SelectorPserie->findText("ZAVIK M640"));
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
