// A name from outside (a file's, a folder's) reaches every message, window title, Windows-menu item
// and progress text that carries it as it is: markup in it is not read as markup ("<b>", "&lt;",
// "<br>"), a "[*]" is not taken for the place of Qt's mark of unsaved changes, an "&" is no
// shortcut, and what looks like a text's places ("%1", "{0}") stays. Every file of these tests lies
// in a folder whose name holds such pieces too. The message boxes are the real ones, answered as
// they show: the scripted answerer sees the text handed to a box, not how the box shows it.
// Named names first; generated ones from a fixed seed follow, more through LUMETRA_RANDOM_CASES.

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "AvanceTrabajo.h"
#include "Dialogs.h"
#include "Exportacion.h"
#include "Impresora.h"
#include "KvdFile.h"
#include "LienzoImpresion.h"
#include "MainWindowTest.h"
#include "Records.h"
#include "RecordingView.h"
#include "Startup.h"
#include "Translation.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "fixtures/RandomCases.h"

using namespace lumetra;

namespace {

const QString kNombres[] = {
    QStringLiteral("<b>bold"),       QStringLiteral("a&lt;b"),      QStringLiteral("line<br>break"),
    QStringLiteral("st[*]ar"),       QStringLiteral("[*][*]"),      QStringLiteral("salt & pepper"),
    QStringLiteral("a&&b"),          QStringLiteral("Site%2C1"),    QStringLiteral("a%1b"),
    QStringLiteral("m%L1n"),         QStringLiteral("p%%q"),        QStringLiteral("br{}ace{0}"),
    QStringLiteral("back\\slash"),   QStringLiteral("<i>x<u>&amp;y"),
    QString::fromUtf8("\u05E9\u05DC%1\u05D5\u05DD"),  // right to left, with a place
    QString(196, u'n'),
};

// Names made of the pieces that markup, titles, shortcuts and places are made of.
std::vector<QString> NombresGenerados(int cuantos) {
    static const char* const kPiezas[] = {"<b>", "<u>", "<br>", "&lt;", "&amp;", "&", "[*]", "[", "*]", "%1",
                                          "%L1", "{0}", "<", ">", "a", "Z", " ", "'", ";", "\u00e9", "\u05e9"};
    std::mt19937 azar(87);
    std::uniform_int_distribution<int> pieza(0, static_cast<int>(std::size(kPiezas)) - 1), largo(1, 6);
    std::vector<QString> nombres;
    for (int i = 0; i < cuantos; ++i) {
        QString nombre = QStringLiteral("g");
        for (int n = largo(azar); n > 0; --n) nombre += QString::fromUtf8(kPiezas[pieza(azar)]);
        nombres.push_back(nombre);
    }
    return nombres;
}

std::vector<QString> TodosLosNombres() {
    std::vector<QString> nombres(std::begin(kNombres), std::end(kNombres));
    for (const QString& n : NombresGenerados(test::RandomCases(8))) {
        // Each name once: a case leaves its files behind.
        if (std::find(nombres.begin(), nombres.end(), n) == nombres.end()) nombres.push_back(n);
    }
    return nombres;
}

// What a label shows of its text: the text itself when read as plain text, else what the markup
// leaves.
QString Mostrado(const QString& texto, Qt::TextFormat formato) {
    const bool marcado = formato == Qt::RichText || (formato == Qt::AutoText && Qt::mightBeRichText(texto));
    return marcado ? QTextDocumentFragment::fromHtml(texto).toPlainText() : texto;
}

// What a window shows in its title bar for `titulo`.
QString TituloMostrado(const QString& titulo) {
    QWidget sonda;
    sonda.winId();
    sonda.setWindowTitle(titulo);
    return sonda.windowHandle()->title();
}

// What a menu item shows for its text: "&&" an "&", a lone "&" the shortcut's mark.
QString TextoDeItem(const QString& texto) {
    QString s = texto;
    return s.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

struct Caja {
    Qt::TextFormat formato;
    QString mostrado;  // what the box's text label shows
};

std::string Grabacion() {
    ListaRegistros registros;
    for (int h = 0; h < 4; ++h) {
        auto m = std::make_unique<Medida>();
        m->Tiempo = 46000.0 + h / 24.0;
        m->Presente[0] = true;
        m->Minimo[0] = 220;
        m->Medio[0] = 230;
        m->Maximo[0] = 240;
        registros.push_back(std::move(m));
    }
    return DatosKVD(registros, {}, Configuration{});
}

class OutsideNames : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SetMessageAnswerer({});  // the real boxes; the choosers stay scripted
        ASSERT_TRUE(base.isValid());
        carpeta = base.filePath(QStringLiteral("d%1ir %2C <b>[*]&amp;"));
        ASSERT_TRUE(QDir().mkpath(carpeta));
    }

    QString Ruta(const QString& nombre) const { return carpeta + u'/' + nombre; }
    QString Escribe(const QString& nombre, const std::string& bytes) const {
        const QString ruta = Ruta(nombre);
        std::ofstream(QFile::encodeName(ruta).toStdString(), std::ios::binary) << bytes;
        return ruta;
    }

    // Runs `accion`, answering each message box that shows with Cancel (No), and gives the boxes.
    std::vector<Caja> Cajas(const std::function<void()>& accion) {
        std::vector<Caja> cajas;
        QTimer responde;
        QObject::connect(&responde, &QTimer::timeout, [&cajas] {
            auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (caja == nullptr) return;
            const auto* etiqueta = caja->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            const QString mostrado = etiqueta != nullptr ? Mostrado(etiqueta->text(), etiqueta->textFormat())
                                                         : QStringLiteral("(no label)");
            cajas.push_back({caja->textFormat(), mostrado});
            caja->done(QMessageBox::Cancel);
        });
        responde.start(0);
        accion();
        return cajas;
    }

    TVen1* AbreGrabacion(const QString& nombre) {
        const QString ruta = Escribe(nombre, Grabacion());
        dialogs.QueueFile(ruta);
        vp->FileOpenClick();
        QApplication::processEvents();
        return vp->VentanaDatosActiva();
    }

    QTemporaryDir base;
    QString carpeta;
};

// Each kind of message that names a file, for a name: what the user does, and the name it must show.
struct Mensaje {
    const char* que;
    std::function<void(const QString& nombre)> haz;
};

// Every message that names a file shows the name as it is, in a box that reads its text as plain.
TEST_F(OutsideNames, EveryMessageShowsTheNameAsItIs) {
    const Mensaje mensajes[] = {
        {"open a missing file",
         [this](const QString& n) {
             dialogs.QueueFile(Ruta(n + ".kvd"));
             vp->FileOpenClick();
         }},
        {"open a file that holds no recording",
         [this](const QString& n) {
             dialogs.QueueFile(Escribe(n + ".kvd", "a letter, not a recording"));
             vp->FileOpenClick();
         }},
        {"Save As into a missing folder",
         [this](const QString& n) {
             dialogs.QueueFile(Ruta(n + "/missing/out.kvd"));
             vp->FileSaveAsClick();
         }},
        {"close a changed window",
         [this](const QString& n) {
             TVen1* v = AbreGrabacion(n + ".kvd");
             ASSERT_NE(v, nullptr);
             v->Modificado = true;
             bool cierra = true;
             v->FormCloseQuery(cierra);
             v->Modificado = false;
         }},
        {"export into a missing folder",
         [this](const QString& n) {
             GuardaExportacion(vp.get(), Ruta(n + "/missing/out.txt"), [](exportar::Salida& s) {
                 s.texto() += "Date\n";
                 return s.Termina();
             });
         }},
        {"save a chart picture into a missing folder",
         [this](const QString& n) {
             vp->VentanaDatosActiva()->HojaPestanyas->setCurrentIndex(kHojaTension);
             QApplication::processEvents();
             dialogs.QueueFile(Ruta(n + "/missing/out.svg"));
             vp->SaveChartAsEMF2Click();
         }},
        {"print to a PDF file in a missing folder",
         [this](const QString& n) {
             QPrinter& impresora = informe::Impresora();
             impresora.setOutputFormat(QPrinter::PdfFormat);
             impresora.setOutputFileName(Ruta(n + "/missing/out.pdf"));
             informe::TrabajoImpresion trabajo(impresora, vp.get());
             if (trabajo.Abierto()) {
                 trabajo.Imprime([](informe::Lienzo& l) { l.Texto(100, 100, QStringLiteral("Page")); });
             }
             impresora.setOutputFileName({});
         }},
        {"type a missing file's name into the open chooser",
         [this](const QString& n) {
             const std::unique_ptr<QFileDialog> chooser = CreateFileChooser(vp.get(), vp->OpenDialog1);
             chooser->setDirectory(carpeta);
             chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(n + "missing.kvd");
             AcceptNamedFile(*chooser);
         }},
        {"type an existing file's name into the save chooser",
         [this](const QString& n) {
             Escribe(n + "old.kvd", "earlier");
             const std::unique_ptr<QFileDialog> chooser = CreateFileChooser(vp.get(), vp->SaveDialog1);
             chooser->setDirectory(carpeta);
             chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(n + "old.kvd");
             AcceptNamedFile(*chooser);
         }},
    };
    ASSERT_NE(AbreGrabacion(QStringLiteral("recording.kvd")), nullptr);
    for (const QString& nombre : TodosLosNombres()) {
        for (const Mensaje& m : mensajes) {
            const std::vector<Caja> cajas = Cajas([&] { m.haz(nombre); });
            const std::string caso = std::string(m.que) + ", name " + nombre.toStdString();
            ASSERT_FALSE(cajas.empty()) << caso << ": no message";
            for (const Caja& c : cajas) {
                EXPECT_EQ(c.formato, Qt::PlainText) << caso;
                EXPECT_TRUE(c.mostrado.contains(nombre)) << caso << ": " << c.mostrado.toStdString();
            }
        }
    }
}

// The data window's title, its Windows-menu item and the question on closing name the file as it
// is, after an open and after Save As.
TEST_F(OutsideNames, TitlesAndMenuItemsShowTheNameAsItIs) {
    for (const QString& nombre : TodosLosNombres()) {
        const std::string caso = "name " + nombre.toStdString();
        const QString ruta = Ruta(nombre + ".kvd");
        TVen1* v = nullptr;
        for (const Caja& c : Cajas([&] { v = AbreGrabacion(nombre + ".kvd"); })) {
            ADD_FAILURE() << caso << ": " << c.mostrado.toStdString();
        }
        ASSERT_NE(v, nullptr) << caso;
        EXPECT_EQ(v->Titulo(), ruta) << caso;
        EXPECT_EQ(TituloMostrado(v->windowTitle()), ruta) << caso;
        EXPECT_EQ(TextoDeItem(v->ItemMenuVentana()->text()), QFileInfo(ruta).fileName()) << caso;

        const QString copia = Ruta(nombre + " copy.kvd");
        dialogs.QueueFile(copia);
        for (const Caja& c : Cajas([&] { vp->FileSaveAsClick(); })) {
            ADD_FAILURE() << caso << ": " << c.mostrado.toStdString();
        }
        EXPECT_EQ(v->Titulo(), copia) << caso;
        EXPECT_EQ(TituloMostrado(v->windowTitle()), copia) << caso;
        EXPECT_EQ(TextoDeItem(v->ItemMenuVentana()->text()), QFileInfo(copia).fileName()) << caso;
        v->close();
        QApplication::processEvents();
    }
}

// The progress of a long work shows the file's name as it is.
TEST_F(OutsideNames, ProgressShowsTheNameAsItIs) {
    const AvanceTrabajo::Tiempos antes = AvanceTrabajo::TiemposActuales();
    AvanceTrabajo::FijaTiempos({0, 0});  // every step shows
    for (const QString& nombre : TodosLosNombres()) {
        const QString texto = Traduce("Opening %1").arg(nombre + ".kvd");
        AvanceTrabajo avance(vp.get(), texto);
        avance.Funcion()(1, 2);
        const auto* dialogo = vp->findChild<QProgressDialog*>(QStringLiteral("AvanceTrabajo"));
        ASSERT_NE(dialogo, nullptr);
        const auto* rotulo = dialogo->findChild<QLabel*>();
        ASSERT_NE(rotulo, nullptr);
        EXPECT_EQ(rotulo->textFormat(), Qt::PlainText) << nombre.toStdString();
        EXPECT_EQ(Mostrado(rotulo->text(), rotulo->textFormat()), texto) << nombre.toStdString();
        avance.Termina();
    }
    AvanceTrabajo::FijaTiempos(antes);
}

}  // namespace

// Every label of the program's forms reads its text as plain text: none is written as markup, and
// any may take a text from outside (a file's name, the instrument's words, a printer's name).
TEST(ProgramLabels, EveryLabelOfTheFormsIsPlainText) {
    test::App();
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    SetPortSource([] { return test::ThreePorts(); });
    {
        ScriptedDialogs dialogs;
        auto forms = CreaFormularios({});
        dialogs.QueueFile(QStringLiteral(LUMETRA_SAMPLE));
        forms->VP->FileOpenClick();
        QApplication::processEvents();
        ASSERT_NE(forms->VP->VentanaDatosActiva(), nullptr);
        int etiquetas = 0;
        for (QWidget* w : QApplication::allWidgets()) {
            const auto* etiqueta = qobject_cast<QLabel*>(w);
            if (etiqueta == nullptr || !etiqueta->pixmap().isNull()) continue;
            ++etiquetas;
            EXPECT_EQ(etiqueta->textFormat(), Qt::PlainText)
                << etiqueta->objectName().toStdString() << " in " << etiqueta->window()->objectName().toStdString()
                << ": " << etiqueta->text().toStdString();
        }
        EXPECT_GT(etiquetas, 0);
        for (QMdiSubWindow* sub : forms->VP->AreaMDI->subWindowList()) {
            if (auto* v = dynamic_cast<TVen1*>(sub)) v->Modificado = false;
        }
    }
    SetPortSource({});
}
