#pragma once
// The sample recording opened in the main window by its Open command, with the report dialog, for
// tests that print it into a PDF file of a temporary folder. LUMETRA_KEEP_PDF keeps the folder for a
// look at the pages. The tests see the printers of their own print server only (none until a test
// adds one) and the numbers and units of the C locale, whatever the machine has.

#include <QLocale>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "Dialogs.h"
#include "Fuentes.h"
#include "Impresora.h"
#include "ServidorCups.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "ui/UiTestApp.h"

namespace lumetra::test {

class MuestraImpresaTest : public UiTest {
protected:
    void SetUp() override {
        ServidorCups::DelProceso();
        QLocale::setDefault(QLocale::c());
        UiTest::SetUp();
        SustituyeFuentesArial();  // as the program does at start
        ASSERT_TRUE(dir.isValid());
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("LUMETRA_KEEP_PDF"));
        pdf = dir.filePath("out.pdf");
        vp = std::make_unique<TVP>();
        vp->resize(1200, 800);
        vp->show();
        informe = std::make_unique<TDlgInforme>(nullptr, vp.get());
        dialogs.QueueFile(QStringLiteral(LUMETRA_SAMPLE));
        vp->FileOpenClick();
        ventana = vp->VentanaDatosActiva();
    }
    // The main window made anew on the recording at `ruta`, with its report dialog, in place of
    // the sample's.
    void Abre(const std::string& ruta) {
        if (ventana != nullptr) ventana->Modificado = false;
        informe.reset();
        vp.reset();
        vp = std::make_unique<TVP>(QStringList{QString::fromStdString(ruta)});
        vp->resize(1200, 800);
        vp->show();
        vp->AbreFicheroInicial();
        ventana = vp->VentanaDatosActiva();
        informe = std::make_unique<TDlgInforme>(nullptr, vp.get());
    }
    void TearDown() override {
        informe::FijaRespuestaImpresion({});
        if (ventana != nullptr) ventana->Modificado = false;
        informe.reset();
        vp.reset();
        QLocale::setDefault(QLocale::system());
        UiTest::TearDown();
    }

    QTemporaryDir dir;
    QString pdf;
    ScriptedDialogs dialogs;
    std::unique_ptr<TVP> vp;
    std::unique_ptr<TDlgInforme> informe;
    TVen1* ventana = nullptr;
};

}  // namespace lumetra::test
