#pragma once
// The fixture of the tests that act during a long work of the windows (Save As, Export data,
// File > Print, a page's drawing): the works write into a folder of the test's own, the export and
// the print ask nothing, and a page's drawing lets events in between its charts at once.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "AvanceTrabajo.h"
#include "ExportDialog.h"
#include "Impresora.h"
#include "ProgresoImpresion.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "report/ServidorCups.h"
#include "ui/MainWindowTest.h"

namespace lumetra::test {

class TrabajosTest : public MainWindowTest {
protected:
    void SetUp() override {
        ServidorCups::DelProceso();  // the print system sees no printer of the machine
        MainWindowTest::SetUp();
        ASSERT_TRUE(carpeta.isValid());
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
        TVen1::FijaEsperaDibujoPorPasos(0);
        NuevoInforme();
    }
    void TearDown() override {
        TVen1::FijaEsperaDibujoPorPasos(TVen1::kEsperaDibujoPorPasos);
        informe.reset();
        informe::FijaRespuestaImpresion({});
        TExportDialog::SetAnswerer({});
        AvanceTrabajo::FijaTiempos({});
        informe::ProgresoImpresion::FijaTiempos({});
        MainWindowTest::TearDown();
    }

    QString Destino() const { return carpeta.filePath(destino); }

    // The report dialog of the main window (File > Print prints through it).
    void NuevoInforme() { informe = std::make_unique<TDlgInforme>(nullptr, vp.get()); }

    // A fresh main window and an empty folder for the next case; `cierra` closes the old window.
    template <typename Cierra>
    void OtraVez(Cierra cierra) {
        informe.reset();
        cierra();
        vp = std::make_unique<TVP>();
        vp->resize(1200, 800);
        vp->show();
        NuevoInforme();
        for (const QString& f : QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(carpeta.filePath(f));
    }

    QTemporaryDir carpeta;
    QString destino;
    std::unique_ptr<TDlgInforme> informe;
};

}  // namespace lumetra::test
