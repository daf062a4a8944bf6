// The file chooser that the print dialog opens for the name of the file printed to.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QPrintDialog>
#include <QTimer>
#include <QToolButton>

#include "Impresora.h"
#include "fixtures/ChooserListing.h"
#include "platform/QtTestApp.h"

using namespace lumetra;

namespace {

// The other user swaps a name between a file and a new named pipe in the folder the chooser
// lists: it tells the entries' types and icons without opening them.
TEST(PrintDialog, ItsFileChooserListsAFolderWhereANamedPipeComesAndGoesWithoutOpeningIt) {
    test::App();
    informe::FijaRespuestaImpresion({});
    bool shown = false;
    int opened = -1;
    QTimer::singleShot(0, [&] {
        auto* dialogo = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialogo == nullptr) return;
        auto* salidas = dialogo->findChild<QComboBox*>("printers");
        auto* boton = dialogo->findChild<QToolButton*>("fileBrowser");
        if (salidas != nullptr && boton != nullptr) {
            salidas->setCurrentIndex(salidas->count() - 1);  // "Print to File (PDF)"
            QTimer::singleShot(0, [&] {
                auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (chooser == nullptr) return;
                shown = true;
                opened = test::PipesOpenedWhileListing(*chooser);
                chooser->reject();
            });
            boton->click();
        }
        dialogo->reject();
    });
    EXPECT_FALSE(informe::DialogoImprimir(nullptr));
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened, 0);
}

}  // namespace
