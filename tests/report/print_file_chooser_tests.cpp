// The name of the file printed to, typed into the print dialog or picked with its file chooser:
// the dialog touches nothing at that name, reads a relative name in the folder it shows, and asks
// the program's question before a file there is replaced; the printout is then written at that
// name by the program's save alone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "Dialogs.h"
#include "Impresora.h"
#include "fixtures/ChooserListing.h"
#include "fixtures/OtherUser.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
namespace fs = std::filesystem;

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

std::string Lee(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Every name under `base`, links as links (with where they lead), files with their contents.
std::string Arbol(const fs::path& base) {
    std::string texto;
    for (auto i = fs::recursive_directory_iterator(base); i != fs::recursive_directory_iterator(); ++i) {
        texto += "\n  " + i->path().lexically_relative(base).string();
        if (i->is_symlink()) {
            texto += " -> " + fs::read_symlink(i->path()).string();
        } else if (i->is_regular_file()) {
            texto += ": " + Lee(i->path());
        }
    }
    return texto;
}

bool Crea(const fs::path& p, const std::string& contenido) {
    std::ofstream f(p, std::ios::binary);
    f << contenido;
    return f.good();
}

// What the print dialog did with the name typed into its file field and Print pressed.
struct Impresion {
    bool aceptada = false;
    QString mostrado;      // the field's text when the dialog opened on the file
    QStringList cajas;     // the texts of the boxes the dialog showed
    QString fichero;       // the printer's file once the dialog was accepted
};

class PrintDialogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::App();
        ASSERT_TRUE(raiz_.isValid());
        base = QFile::encodeName(raiz_.path()).toStdString();
        anteriorHome_ = qgetenv("HOME");
        anteriorTrabajo_ = QDir::currentPath();
        informe::FijaRespuestaImpresion({});
        QPrinter& impresora = informe::Impresora();
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName({});
    }
    void TearDown() override {
        QDir::setCurrent(anteriorTrabajo_);
        qputenv("HOME", anteriorHome_);
        informe::Impresora().setOutputFileName({});
    }
    static QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

    // Opens the print dialog, picks "Print to File (PDF)", types `tecleado` into its file field
    // and presses Print; a box the dialog shows is answered `respuesta` (OK where it has only
    // that). A dialog still open after a box is cancelled.
    Impresion Imprime(const QString& tecleado, QMessageBox::StandardButton respuesta = QMessageBox::Yes) {
        Impresion r;
        bool pulsado = false;
        QTimer atiende;
        QObject::connect(&atiende, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* caja = qobject_cast<QMessageBox*>(modal)) {
                r.cajas << caja->text();
                QAbstractButton* boton = caja->button(respuesta);
                (boton != nullptr ? boton : caja->button(QMessageBox::Ok))->click();
                return;
            }
            auto* dialogo = qobject_cast<QPrintDialog*>(modal);
            if (dialogo == nullptr) return;
            if (std::exchange(pulsado, true)) {
                dialogo->reject();
                return;
            }
            auto* salidas = dialogo->findChild<QComboBox*>("printers");
            auto* nombre = dialogo->findChild<QLineEdit*>("filename");
            auto* botones = dialogo->findChild<QDialogButtonBox*>();
            if (salidas == nullptr || nombre == nullptr || botones == nullptr) {
                ADD_FAILURE() << "not Qt's own print dialog";
                dialogo->reject();
                return;
            }
            salidas->setCurrentIndex(salidas->count() - 1);
            r.mostrado = nombre->text();
            nombre->setText(tecleado);
            // Pressed once this handler has returned: a timer does not fire again while its handler runs,
            // and the box that Print may show waits for it.
            QMetaObject::invokeMethod(botones->button(QDialogButtonBox::Ok), &QAbstractButton::click, Qt::QueuedConnection);
        });
        atiende.start(0);
        r.aceptada = informe::DialogoImprimir(nullptr);
        r.fichero = informe::Impresora().outputFileName();
        return r;
    }
    static QString Pregunta(const QString& fichero) {
        return QString("%1 already exists.\nDo you want to replace it?").arg(fichero);
    }

    fs::path base;

private:
    QTemporaryDir raiz_;
    QByteArray anteriorHome_;
    QString anteriorTrabajo_;
};

// The name typed, as it stands: new, an earlier file, a link that leads nowhere, to a file of the
// saver's, or (as root) a link of another user's in a shared folder or in their own. The dialog
// makes, removes and writes nothing, asks the program's question where something stands at the
// name (No keeps the dialog open), and gives the printer the name typed.
TEST_F(PrintDialogFileTest, DialogTouchesNothingAtTheNameAndAsksBeforeReplacing) {
    const fs::path mia = base / "mine";
    const fs::path compartida = base / "shared";
    const fs::path suya = base / "theirs";
    ASSERT_TRUE(fs::create_directory(mia));
    ASSERT_TRUE(Crea(mia / "kept.pdf", "my own file"));
    ASSERT_TRUE(Crea(mia / "earlier.pdf", "earlier"));
    ASSERT_TRUE(fs::create_directory(compartida));
    ASSERT_EQ(::chmod(compartida.c_str(), 01777), 0);
    ASSERT_TRUE(fs::create_directory(suya));
    ASSERT_EQ(::chmod(suya.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(base.c_str(), 0711), 0);
    fs::create_symlink(mia / "absent.pdf", mia / "dangling.pdf");
    fs::create_symlink(mia / "kept.pdf", mia / "link.pdf");
    const bool otro = ::geteuid() == 0;
    if (otro) {
        test::OtherUser enlaza([&] {
            const bool ok = ::symlink((mia / "absent.pdf").c_str(), (compartida / "dangling.pdf").c_str()) == 0 &&
                            ::symlink((mia / "kept.pdf").c_str(), (compartida / "mine.pdf").c_str()) == 0 &&
                            ::symlink((mia / "absent.pdf").c_str(), (suya / "dangling.pdf").c_str()) == 0;
            return ok ? 0 : 1;
        });
        ASSERT_EQ(enlaza.Wait(), 0);
    }
    const struct {
        const char* caso;
        fs::path nombre;
        bool pregunta;
        bool deOtro = false;
    } casos[] = {
        {"a new name", mia / "new.pdf", false},
        {"an earlier file", mia / "earlier.pdf", true},
        {"a link that leads nowhere", mia / "dangling.pdf", true},
        {"a link to a file of the saver's", mia / "link.pdf", true},
        {"another user's link that leads nowhere, in a shared folder", compartida / "dangling.pdf", true, true},
        {"another user's link to the saver's file, in a shared folder", compartida / "mine.pdf", true, true},
        {"another user's link that leads nowhere, in their folder", suya / "dangling.pdf", true, true},
    };
    const std::string antes = Arbol(base);
    for (const auto& c : casos) {
        if (c.deOtro && !otro) continue;
        SCOPED_TRACE(c.caso);
        const QString nombre = Q(c.nombre);
        const Impresion r = Imprime(nombre);
        EXPECT_TRUE(r.aceptada);
        EXPECT_EQ(r.fichero, nombre);
        EXPECT_EQ(r.cajas, c.pregunta ? QStringList{Pregunta(nombre)} : QStringList{});
        EXPECT_EQ(Arbol(base), antes);
        if (!c.pregunta) continue;
        // No: the dialog stays for another name, and the printer keeps its file.
        informe::Impresora().setOutputFileName(Q(mia / "before.pdf"));
        const Impresion no = Imprime(nombre, QMessageBox::No);
        EXPECT_FALSE(no.aceptada);
        EXPECT_EQ(no.cajas, QStringList{Pregunta(nombre)});
        EXPECT_EQ(no.fichero, Q(mia / "before.pdf"));
        EXPECT_EQ(Arbol(base), antes);
    }
}

// A relative name is read in the folder the dialog shows: the working folder where it lies in the
// home folder, else the home folder, or the folder of the file printed to last. The printout is
// written there, and a file of that name in the home folder is left alone.
TEST_F(PrintDialogFileTest, RelativeNameIsReadInTheFolderTheDialogShows) {
    const fs::path casa = base / "home";
    const fs::path trabajo = casa / "work";
    const fs::path fuera = base / "elsewhere";
    const fs::path ultima = base / "last";
    for (const fs::path& carpeta : {casa, trabajo, fuera, ultima, trabajo / "sub"}) fs::create_directories(carpeta);
    ASSERT_TRUE(Crea(casa / "keepme", "the user's file"));
    qputenv("HOME", QFile::encodeName(Q(casa)));
    const struct {
        const char* caso;
        fs::path trabajo;
        QString anterior;  // the file printed to last
        QString tecleado;
        fs::path esperado;
    } casos[] = {
        {"the working folder in the home folder", trabajo, {}, "keepme", trabajo / "keepme"},
        {"a folder under the working folder", trabajo, {}, "sub/keepme.pdf", trabajo / "sub" / "keepme.pdf"},
        {"the working folder outside the home folder", fuera, {}, "new.pdf", casa / "new.pdf"},
        {"the folder printed to last", fuera, Q(ultima / "report.pdf"), "keepme", ultima / "keepme"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(QDir::setCurrent(Q(c.trabajo)));
        informe::Impresora().setOutputFormat(QPrinter::PdfFormat);
        if (!c.anterior.isEmpty()) informe::Impresora().setOutputFileName(c.anterior);
        const Impresion r = Imprime(c.tecleado);
        ASSERT_TRUE(r.aceptada);
        EXPECT_TRUE(r.cajas.isEmpty()) << r.cajas.join("|").toStdString();
        EXPECT_EQ(r.fichero.toStdString(), c.esperado.string());
        {
            informe::TrabajoImpresion trabajo(informe::Impresora(), nullptr);
            ASSERT_TRUE(trabajo.Abierto());
            EXPECT_TRUE(trabajo.Imprime([](informe::Lienzo& l) { l.Texto(100, 100, QStringLiteral("Page")); }));
        }
        EXPECT_TRUE(Lee(c.esperado).starts_with("%PDF")) << c.esperado;
        EXPECT_TRUE(Lee(casa / "keepme") == "the user's file") << "the file in the home folder changed";
        informe::Impresora().setOutputFileName({});
    }
    // A file of the name typed in the folder shown is asked about by its whole name.
    ASSERT_TRUE(QDir::setCurrent(Q(trabajo)));
    const Impresion r = Imprime("keepme", QMessageBox::No);
    EXPECT_FALSE(r.aceptada);
    EXPECT_EQ(r.cajas, QStringList{Pregunta(Q(trabajo / "keepme"))});
}

// The file chooser of the print dialog opens on the folder the dialog shows, with the name typed.
TEST_F(PrintDialogFileTest, FileChooserOpensOnTheFolderShownWithTheNameTyped) {
    const fs::path ultima = base / "last";
    fs::create_directories(ultima);
    informe::Impresora().setOutputFileName(Q(ultima / "report.pdf"));
    ScriptedDialogs dialogs;
    dialogs.QueueFile(Q(base / "chosen.pdf"));
    QString elegido;
    QTimer::singleShot(0, [&] {
        auto* dialogo = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialogo == nullptr) return;
        auto* nombre = dialogo->findChild<QLineEdit*>("filename");
        auto* boton = dialogo->findChild<QToolButton*>("fileBrowser");
        if (nombre != nullptr && boton != nullptr) {
            nombre->setText("keepme");
            boton->click();
            elegido = nombre->text();
        }
        dialogo->reject();
    });
    EXPECT_FALSE(informe::DialogoImprimir(nullptr));
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    EXPECT_EQ(dialogs.FileRequests()[0].carpeta, Q(ultima));
    EXPECT_EQ(dialogs.FileRequests()[0].fichero, "keepme");
    EXPECT_EQ(elegido, Q(base / "chosen.pdf"));
}

}  // namespace
