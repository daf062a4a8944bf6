// The main window follows the data window that the window system makes active, and the
// hand-over of a handheld analyser's download into a new data window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "ByteWriter.h"
#include "Dialogs.h"
#include "KvdFile.h"
#include "MainWindowTest.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using lumetra::test::ProcessEventsUntil;

namespace {

class ActiveWindowTest : public test::MainWindowTest {
protected:
    ActiveWindowTest() : MainWindowTest({1000, 700}) {}
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    QString Write(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        return path;
    }

    // A recording of `dias` days of RMS values on channel `canal`, from day `primerDia`.
    QString Recording(const QString& name, double primerDia, int dias, int canal) {
        ListaRegistros registros;
        for (int i = 0; i < dias; ++i) {
            auto m = std::make_unique<Medida>();
            m->Tiempo = primerDia + 0.5 + i;
            m->Presente[static_cast<std::size_t>(canal)] = true;
            m->Maximo[static_cast<std::size_t>(canal)] = 240;
            registros.push_back(std::move(m));
        }
        Configuration cfg;
        cfg.Tipo = 'F';
        return Write(name, DatosKVD(registros, {}, cfg));
    }

    TVen1* OpenFile(const QString& fichero) {
        dialogs.QueueFile(fichero);
        vp->FileOpenClick();
        return vp->VentanaDatosActiva();
    }

    // What the main window shows of the active window: day selectors, channel bar and boxes.
    struct Vista {
        QStringList dias;
        int desde = -1, hasta = -1;
        bool barraCanales = false;
        std::vector<bool> canales;
        bool operator==(const Vista&) const = default;
    };
    Vista Muestra() const {
        Vista v;
        for (int i = 0; i < vp->SelectorDiaInic->count(); ++i) v.dias << vp->SelectorDiaInic->itemText(i);
        v.desde = vp->SelectorDiaInic->currentIndex();
        v.hasta = vp->SelectorDiaFin->currentIndex();
        v.barraCanales = vp->BarraCanales->isEnabled() && vp->BarraCanales->isVisible();
        for (QCheckBox* box : vp->CheckCanal) v.canales.push_back(box->isEnabled() && box->isChecked());
        return v;
    }

    // Activates a data window as the window system does: keyboard focus moves into it.
    bool Activa(TVen1* ventana) {
        ventana->HojaPestanyas->setFocus(Qt::MouseFocusReason);
        return ProcessEventsUntil([&] { return vp->AreaMDI->activeSubWindow() == ventana; });
    }

    QTemporaryDir dir;
};

TEST_F(ActiveWindowTest, ActivationByTheWindowSystemShowsThatWindowsState) {
    QApplication::setActiveWindow(vp.get());
    ASSERT_TRUE(ProcessEventsUntil([&] { return vp->isActiveWindow(); }));
    TVen1* a = OpenFile(Recording("a.kvd", 46000, 3, 0));
    ASSERT_NE(a, nullptr);
    a->HojaPestanyas->setCurrentIndex(kHojaTension);  // shows the channel bar; b stays on the Summary
    const Vista deA = Muestra();
    ASSERT_TRUE(deA.barraCanales);
    TVen1* b = OpenFile(Recording("b.kvd", 46100, 2, 1));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    const Vista deB = Muestra();
    ASSERT_FALSE(deB.barraCanales);
    ASSERT_EQ(deA.dias.size(), 3);
    ASSERT_EQ(deB.dias.size(), 2);

    vp->AreaMDI->tileSubWindows();
    ASSERT_TRUE(Activa(a));
    EXPECT_TRUE(Muestra() == deA) << "first day shown: " << vp->SelectorDiaInic->currentText().toStdString();
    ASSERT_TRUE(Activa(b));
    EXPECT_TRUE(Muestra() == deB) << "first day shown: " << vp->SelectorDiaInic->currentText().toStdString();
}

TEST_F(ActiveWindowTest, ChannelBarWorksAgainInAWindowOpenedAfterTheLastOneClosed) {
    const QString fichero = Recording("a.kvd", 46000, 2, 0);
    TVen1* a = OpenFile(fichero);
    ASSERT_NE(a, nullptr);
    a->HojaPestanyas->setCurrentIndex(kHojaTension);
    const Vista primera = Muestra();
    ASSERT_TRUE(primera.barraCanales);
    ASSERT_TRUE(primera.canales[0]);
    a->close();
    ASSERT_TRUE(ProcessEventsUntil([&] { return vp->AreaMDI->subWindowList().isEmpty(); }));
    EXPECT_FALSE(vp->BarraCanales->isEnabled());

    TVen1* b = OpenFile(fichero);
    ASSERT_NE(b, nullptr);
    b->HojaPestanyas->setCurrentIndex(kHojaTension);
    EXPECT_TRUE(Muestra() == primera) << "bar enabled " << vp->BarraCanales->isEnabled() << ", box 1 enabled "
                                      << vp->CheckCanal[0]->isEnabled();
}

// An 8-bit BMP of w x 2 pixels, stored top row first as the analyser's library writes it.
std::string Bmp8(int w) {
    const int stride = (w + 3) & ~3;
    lumetra::ByteWriter out;
    out.u8('B');
    out.u8('M');
    out.u32(static_cast<std::uint32_t>(1078 + stride * 2));
    out.u32(0);
    out.u32(1078);
    out.u32(40);
    out.i32(w);
    out.i32(-2);
    out.u16(1);
    out.u16(8);
    for (int i = 0; i < 4; ++i) out.u32(0);
    out.u32(256);
    out.u32(0);
    for (int i = 0; i < 256; ++i) out.u32(static_cast<std::uint32_t>(i * 0x010101));
    for (int i = 0; i < stride * 2; ++i) out.u8(static_cast<std::uint8_t>(i));
    return out.buffer();
}

TEST_F(ActiveWindowTest, HandheldDownloadOpensNumberedWindowsWithItsScreens) {
    // The log store holds nothing readable; the pictures alone make the window.
    const QString almacen = Write("Data1.dat", "not a log store");
    const QString principal = Write("G6xscreen.bmp", Bmp8(5));
    Write("G6xScreen1.bmp", Bmp8(6));
    Write("G6xScreen49.bmp", Bmp8(7));  // 2 to 48 are missing
    Write("G6xScreen50.bmp", Bmp8(8));  // beyond the numbered screens

    vp->AbreDescargaG6x(almacen, principal);
    TVen1* v = vp->VentanaDatosActiva();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), "Recorded data1");
    EXPECT_TRUE(v->Modificado);
    ASSERT_EQ(v->Bitmaps.size(), 3u);
    const std::size_t anchos[] = {5, 6, 7};  // the main screen, then screens 1 and 49 in order
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& datos = v->Bitmaps[i]->Datos;
        ASSERT_GE(datos.size(), 22u);
        EXPECT_EQ(datos[18], anchos[i]) << "picture " << i;
    }

    // A second download counts on; a missing main screen is said and the rest still opens.
    vp->AbreDescargaG6x(almacen, dir.filePath("none.bmp"));
    TVen1* otra = vp->VentanaDatosActiva();
    ASSERT_NE(otra, v);
    EXPECT_EQ(otra->windowTitle(), "Recorded data2");
    EXPECT_EQ(otra->Bitmaps.size(), 2u);
    EXPECT_TRUE(dialogs.MessageTexts().contains("The screen picture " + dir.filePath("none.bmp") +
                                                 " could not be loaded: " + QString::fromUtf8(std::strerror(ENOENT))))
        << dialogs.MessageTexts().join('\n').toStdString();
}

}  // namespace
