#pragma once
// A shown main window (1200 x 800) with scripted dialogs; `Abre` opens a file through File > Open.
// Windows left open are marked unmodified, so closing the main window asks nothing.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

#include "Dialogs.h"
#include "UiTestApp.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

namespace lumetra::test {

class MainWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        vp = std::make_unique<TVP>();
        vp->resize(1200, 800);
        vp->show();
    }
    void TearDown() override {
        for (QMdiSubWindow* sub : vp->AreaMDI->subWindowList()) {
            if (auto* w = dynamic_cast<TVen1*>(sub)) w->Modificado = false;
        }
        vp.reset();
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
};

}  // namespace lumetra::test
