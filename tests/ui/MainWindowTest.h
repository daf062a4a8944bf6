#pragma once
// A shown main window (1200 x 800 unless a fixture asks for another size) with scripted dialogs;
// `Abre` opens a file through File > Open. Windows left open are marked unmodified, so closing the
// main window asks nothing.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSize>

#include <memory>

#include "Dialogs.h"
#include "UiTestApp.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

namespace lumetra::test {

// Closes the main window with its data windows, marked unmodified first so that nothing asks
// about saving.
inline void CierraSinPreguntar(std::unique_ptr<TVP>& vp) {
    for (QMdiSubWindow* sub : vp->AreaMDI->subWindowList()) {
        if (auto* w = dynamic_cast<TVen1*>(sub)) w->Modificado = false;
    }
    vp.reset();
}

class MainWindowTest : public UiTest {
protected:
    explicit MainWindowTest(QSize tamano = {1200, 800}) : tamano_(tamano) {}
    void SetUp() override {
        UiTest::SetUp();
        vp = std::make_unique<TVP>();
        vp->resize(tamano_);
        vp->show();
    }
    void TearDown() override {
        CierraSinPreguntar(vp);
        UiTest::TearDown();
    }
    TVen1* Abre(const QString& fichero) {
        dialogs.QueueFile(fichero);
        vp->FileOpenClick();
        QApplication::processEvents();
        return vp->VentanaDatosActiva();
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TVP> vp;

private:
    QSize tamano_;
};

}  // namespace lumetra::test
