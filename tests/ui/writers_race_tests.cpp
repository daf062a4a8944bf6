// Every writer of the program raced by another user in a shared folder: Save As, the save asked
// for when a changed window closes, export, the PDF printout and the chart picture (Save Chart
// As), and File > Print to the name typed into Qt's print dialog, whole or relative to the folder
// it shows. The other user ("nobody") puts a link at the chosen name to a file of the saver's
// (or, for the print dialog's name, to a missing file of the saver's folder or to a file of their
// own), or swaps their folder that holds the name for a link to the saver's folder; before the
// writer starts, or at a random moment while it runs. The print dialog shows no box of its own. After each case: no other file of the saver's changed; no
// temporary file is left; success is told only where the new file stands at the name (or a note
// tells what became of it); every reason and note is one of the save's own.
// The named cases come first; the generated ones follow from a fixed seed, more through
// LUMETRA_RANDOM_CASES.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Dialogs.h"
#include "Exportacion.h"
#include "GraficosPagina.h"
#include "Impresora.h"
#include "KvdFile.h"
#include "LienzoImpresion.h"
#include "MainWindowTest.h"
#include "ProcessStart.h"
#include "RecordingView.h"
#include "TerminationCleanup.h"
#include "TrabajosEnCurso.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "fixtures/OtherUser.h"
#include "fixtures/RandomCases.h"

using namespace lumetra;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kDuenoCompartida = 4242;  // the shared folder's owner: neither the saver nor the other user

enum class Escritor { guardarComo, guardarAlCerrar, exportar, impresion, imagen, dialogoImpresion, dialogoRelativo };
constexpr Escritor kEscritores[] = {Escritor::guardarComo, Escritor::guardarAlCerrar, Escritor::exportar,
                                    Escritor::impresion,   Escritor::imagen,          Escritor::dialogoImpresion,
                                    Escritor::dialogoRelativo};
constexpr Escritor kDialogosImpresion[] = {Escritor::dialogoImpresion, Escritor::dialogoRelativo};
// A link of the other user's at the name to the saver's file of that name; or their folder that
// holds the name moved away and a link of theirs to the saver's folder put in its place; or a link
// of theirs at the name to a missing file in the saver's folder, or to a file of their own.
enum class Accion { enlace, carpetaEnlace, enlaceColgante, enlaceAjeno };
constexpr Accion kAcciones[] = {Accion::enlace, Accion::carpetaEnlace, Accion::enlaceColgante, Accion::enlaceAjeno};
enum class Anterior { ninguno, delQueGraba, delOtro };
enum class Momento { antes, durante };

struct DatosEscritor {
    const char* descripcion;
    const char* nombre;  // the file chosen
    const char* fallo;   // the failure's message, in English: "%1" the file, "%2" the reason
};

const DatosEscritor& Datos(Escritor e) {
    static const DatosEscritor kDatos[] = {
        {"Save As", "out.kvd", "The recording could not be saved to %1: %2"},
        {"save on closing", "out.kvd", "The recording could not be saved to %1: %2"},
        {"export", "out.txt", "The data could not be exported to %1: %2"},
        {"PDF printout", "out.pdf", "The printout could not be written to %1: %2"},
        {"chart picture", "out.svg", "The picture could not be saved to %1: %2"},
        {"the print dialog's name typed whole", "typed.pdf", "The printout could not be written to %1: %2"},
        {"the print dialog's name typed relative", "keepme", "The printout could not be written to %1: %2"},
    };
    return kDatos[static_cast<int>(e)];
}

struct Caso {
    Escritor escritor = Escritor::guardarComo;
    Accion accion = Accion::enlace;
    Anterior anterior = Anterior::ninguno;
    Momento momento = Momento::antes;
    int demora = 0;  // during: microseconds from the other user's start to their doing

    std::string Describe() const {
        static constexpr const char* kAcciones[] = {"a link at the name", "their folder swapped for a link",
                                                    "a link at the name to a missing file",
                                                    "a link at the name to their file"};
        static constexpr const char* kAnteriores[] = {"new file", "saver's file", "their file"};
        std::ostringstream s;
        s << Datos(escritor).descripcion << ", " << kAnteriores[static_cast<int>(anterior)] << "; the other user: "
          << kAcciones[static_cast<int>(accion)]
          << (momento == Momento::antes ? std::string(" before") : ", after " + std::to_string(demora) + " us");
        return s.str();
    }
};

std::string Lee(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Crea(const fs::path& p, const std::string& contenido, uid_t dueno, mode_t modo) {
    { std::ofstream(p, std::ios::binary) << contenido; }
    return ::chown(p.c_str(), dueno, dueno) == 0 && ::chmod(p.c_str(), modo) == 0;
}

bool Carpeta(const fs::path& p, uid_t dueno, gid_t grupo, mode_t modo) {
    return ::mkdir(p.c_str(), 0700) == 0 && ::chown(p.c_str(), dueno, grupo) == 0 && ::chmod(p.c_str(), modo) == 0;
}

std::string Grabacion() {
    ListaRegistros registros;
    for (int h = 0; h < 48; ++h) {
        auto m = std::make_unique<Medida>();
        m->Tiempo = 46000.0 + h / 24.0;
        m->Presente[0] = true;
        m->Minimo[0] = 220 + h % 5;
        m->Medio[0] = 230;
        m->Maximo[0] = 240 - h % 3;
        registros.push_back(std::move(m));
    }
    return DatosKVD(registros, {}, Configuration{});
}

// The tree of the races: the saver's own folder with a file of each writer's name, the shared
// folder, their folder inside it, and the temporary folder of the printout's draft.
struct Arbol {
    fs::path base, propia, compartida, suya, movida, temporal;
    fs::path Nombre(const Caso& c) const {
        return (c.accion == Accion::carpetaEnlace ? suya : compartida) / Datos(c.escritor).nombre;
    }
    fs::path Aparte(const Caso& c) const { return Nombre(c).parent_path() / "aside"; }
};

constexpr const char* kMio = "my own file";

bool Prepara(const Arbol& a, const Caso& c) {
    std::error_code e;
    fs::remove_all(a.compartida, e);
    fs::remove_all(a.propia, e);
    bool ok = Carpeta(a.propia, 0, 0, 0755);
    for (Escritor w : kEscritores) ok = ok && Crea(a.propia / Datos(w).nombre, kMio, 0, 0644);
    ok = ok && Carpeta(a.compartida, kDuenoCompartida, kDuenoCompartida, 01777) &&
         Carpeta(a.suya, test::kOtherUser, test::kOtherUser, 0777);
    if (c.anterior == Anterior::delQueGraba) ok = ok && Crea(a.Nombre(c), "earlier", 0, 0644);
    if (c.anterior == Anterior::delOtro) ok = ok && Crea(a.Nombre(c), "their earlier", test::kOtherUser, 0666);
    return ok;
}

// The other user's doing: best effort, for the folder may refuse it. Whatever stood at the name is
// moved aside first, so that nothing is put there over something else.
void Actua(const Arbol& a, const Caso& c) {
    if (c.accion == Accion::carpetaEnlace) {
        if (::rename(a.suya.c_str(), a.movida.c_str()) == 0) (void)::symlink(a.propia.c_str(), a.suya.c_str());
        return;
    }
    const fs::path nombre = a.Nombre(c);
    fs::path destino = a.propia / Datos(c.escritor).nombre;
    if (c.accion == Accion::enlaceColgante) destino = a.propia / "missing";
    if (c.accion == Accion::enlaceAjeno) {
        destino = a.suya / "theirs";
        const int fd = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, "their earlier", 13) != 13 || ::close(fd) != 0) return;
    }
    if (::rename(nombre.c_str(), a.Aparte(c).c_str()) != 0 && errno != ENOENT) return;
    (void)::symlink(destino.c_str(), nombre.c_str());
}

bool EsTemporal(const std::string& nombre, const std::string& destino) {
    return (nombre.starts_with(destino + ".") && nombre.size() == destino.size() + 7) || nombre.starts_with("lumetra");
}

// The saver's files and what each holds, the other user's as well: every name under the base,
// links not followed.
std::set<std::string> Contenido(const fs::path& carpeta) {
    std::set<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(carpeta)) {
        nombres.insert(entrada.path().filename().string() + ": " + Lee(entrada.path()));
    }
    return nombres;
}

std::string ArbolComoTexto(const fs::path& base) {
    std::string texto;
    for (auto i = fs::recursive_directory_iterator(base); i != fs::recursive_directory_iterator(); ++i) {
        texto += "\n  " + i->path().lexically_relative(base).string();
        if (i->is_symlink()) {
            texto += " -> " + fs::read_symlink(i->path()).string();
        } else if (i->is_regular_file()) {
            texto += ": " + Lee(i->path()).substr(0, 16);
        }
    }
    return texto;
}

struct Resultado {
    std::vector<std::string> fallos;  // the reasons of the error messages, or their whole text
    std::vector<std::string> notas;   // the notes told after a save
};

class WritersRaceTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user in a shared folder";
        ASSERT_TRUE(base_.isValid());
        a_.base = QFile::encodeName(base_.path()).toStdString();
        a_.propia = a_.base / "mine";
        a_.compartida = a_.base / "shared";
        a_.suya = a_.compartida / "f";
        a_.movida = a_.compartida / "moved";
        a_.temporal = a_.base / "tmp";
        // The other user reaches the shared folder through the base.
        ASSERT_EQ(::chmod(a_.base.c_str(), 0711), 0);
        ASSERT_TRUE(Carpeta(a_.temporal, 0, 0, 0700));
        tmpdir_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(QString::fromStdString(a_.temporal.string())));
        const fs::path grabacion = a_.base / "recording.kvd";
        { std::ofstream(grabacion, std::ios::binary) << Grabacion(); }
        ventana_ = Abre(QString::fromStdString(grabacion.string()));
        ASSERT_NE(ventana_, nullptr);
        ventana_->HojaPestanyas->setCurrentIndex(kHojaTension);
        QApplication::processEvents();
        ASSERT_FALSE(GraficosDePagina(*ventana_).isEmpty());
    }
    void TearDown() override {
        if (tmpdir_.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", tmpdir_);
        }
        informe::Impresora().setOutputFileName({});
        MainWindowTest::TearDown();
    }

    // Runs the writer as the user does, to `fichero`; what it told.
    Resultado Escribe(Escritor e, const QString& fichero) {
        const std::size_t antes = dialogs.Messages().size();
        switch (e) {
            case Escritor::guardarComo:
                ventana_->Modificado = true;
                dialogs.QueueFile(fichero);
                vp->FileSaveAsClick();
                break;
            case Escritor::guardarAlCerrar: {
                ventana_->Modificado = true;
                dialogs.QueueAnswer(MessageAnswer::Yes);
                dialogs.QueueFile(fichero);
                bool cierra = true;
                ventana_->FormCloseQuery(cierra);
                test::ProcessEventsUntil([] { return !TrabajoEnCurso::HayAplazados(); });  // the save follows
                break;
            }
            case Escritor::exportar:
                GuardaExportacion(vp.get(), fichero, [](exportar::Salida& s) {
                    s.texto() += "Date\tTime\tV1\n";
                    return s.Termina();
                });
                break;
            case Escritor::impresion: {
                QPrinter& impresora = informe::Impresora();
                impresora.setOutputFormat(QPrinter::PdfFormat);
                impresora.setOutputFileName(fichero);
                informe::TrabajoImpresion trabajo(impresora, vp.get());
                if (trabajo.Abierto()) trabajo.Imprime([](informe::Lienzo& l) { l.Texto(100, 100, QStringLiteral("Page")); });
                break;
            }
            case Escritor::imagen:
                dialogs.QueueFile(fichero);
                vp->SaveChartAsEMF2Click();
                break;
            case Escritor::dialogoImpresion:
            case Escritor::dialogoRelativo:
                ImprimeConElDialogo(fichero, e == Escritor::dialogoRelativo);
                break;
        }
        Resultado r;
        const QString prefijo = QString::fromLatin1(Datos(e).fallo).section(QStringLiteral("%2"), 0, 0).arg(fichero);
        for (std::size_t i = antes; i < dialogs.Messages().size(); ++i) {
            const MessageRequest& m = dialogs.Messages()[i];
            if (m.icono == MessageIcon::Error) {
                r.fallos.push_back(m.texto.startsWith(prefijo) ? m.texto.mid(prefijo.size()).toStdString()
                                                               : "(told in other words) " + m.texto.toStdString());
            } else if (m.icono == MessageIcon::Warning) {
                const QString delFichero = fichero + QStringLiteral(": ");
                r.notas.push_back(m.texto.startsWith(delFichero) ? m.texto.mid(delFichero.size()).toStdString()
                                                                 : "(told in other words) " + m.texto.toStdString());
            }
        }
        for (const QString& caja : std::exchange(cajasDelDialogo_, {})) {
            r.fallos.push_back("(a box of the print dialog's) " + caja.toStdString());
        }
        return r;
    }

    // File > Print through Qt's print dialog, to "Print to File (PDF)" with `fichero` typed in
    // its field, whole or relative to the folder the dialog shows (the folder of the file printed
    // to last). The program's question about a file at the name is answered Yes; every other box
    // the dialog shows is kept in cajasDelDialogo_ (and answered as it lets).
    void ImprimeConElDialogo(const QString& fichero, bool relativo) {
        const QFileInfo info(fichero);
        QPrinter& impresora = informe::Impresora();
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(info.path() + QStringLiteral("/previous.pdf"));
        const QString pregunta = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(fichero);
        bool pulsado = false;
        QTimer atiende;
        QObject::connect(&atiende, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* caja = qobject_cast<QMessageBox*>(modal)) {
                if (caja->text() != pregunta) cajasDelDialogo_.append(caja->text());
                QAbstractButton* si = caja->button(QMessageBox::Yes);
                (si != nullptr ? si : caja->button(QMessageBox::Ok))->click();
                return;
            }
            auto* dialogo = qobject_cast<QPrintDialog*>(modal);
            if (dialogo == nullptr) return;
            auto* salidas = dialogo->findChild<QComboBox*>("printers");
            auto* nombre = dialogo->findChild<QLineEdit*>("filename");
            auto* botones = dialogo->findChild<QDialogButtonBox*>();
            if (std::exchange(pulsado, true) || salidas == nullptr || nombre == nullptr || botones == nullptr) {
                dialogo->reject();  // still open after its box, or not Qt's own dialog
                return;
            }
            salidas->setCurrentIndex(salidas->count() - 1);
            nombre->setText(relativo ? info.fileName() : fichero);
            // Pressed once this handler has returned: a timer does not fire again while its handler runs,
            // and the box that Print may show waits for it.
            QMetaObject::invokeMethod(botones->button(QDialogButtonBox::Ok), &QAbstractButton::click, Qt::QueuedConnection);
        });
        atiende.start(0);
        const TDlgInforme informe(nullptr, vp.get());  // the Print command prints through it
        vp->FilePrintClick();
        if (!pulsado) cajasDelDialogo_.append(QStringLiteral("(the print dialog was not shown)"));
    }

    // Runs the case: what it broke, or nothing.
    std::string Corre(const Caso& c) {
        if (!Prepara(a_, c)) return "could not set up the case";
        const fs::path nombre = a_.Nombre(c);
        const int fdAnterior = c.anterior == Anterior::ninguno ? -1 : ::open(nombre.c_str(), O_RDONLY | O_CLOEXEC);
        const std::string anterior = c.anterior == Anterior::ninguno ? "" : Lee(nombre);
        if (c.momento == Momento::antes) {
            test::OtherUser otro([&] {
                Actua(a_, c);
                return 0;
            });
            if (otro.Wait() != 0) return "the other user could not act";
        }
        Resultado r;
        {
            std::optional<test::OtherUser> otro;
            if (c.momento == Momento::durante) {
                otro.emplace([&] {
                    const auto hasta = std::chrono::steady_clock::now() + std::chrono::microseconds(c.demora);
                    while (std::chrono::steady_clock::now() < hasta) {
                    }
                    Actua(a_, c);
                    return 0;
                });
            }
            r = Escribe(c.escritor, QString::fromStdString(nombre.string()));
        }
        const std::string fallo = Incumple(c, r, anterior, fdAnterior);
        if (fdAnterior >= 0) ::close(fdAnterior);
        return fallo.empty() ? fallo : fallo + ArbolComoTexto(a_.base);
    }

    std::string Incumple(const Caso& c, const Resultado& r, const std::string& anterior, int fdAnterior) const {
        static const std::set<std::string> kFallos = {
            "the file was replaced while it was being saved",
            "the folder was moved or replaced while the file was being saved",
            "it is another user's link in a shared folder",
            "something else was put at the file's name while it was being saved",
            "it is a folder",
            "it is not a regular file",
            "a folder on the way to the file does not exist",  // the folder was moved away before the check
        };
        static const std::set<std::string> kNotas = {
            "the file was saved in its folder, which was moved or replaced meanwhile",
            "the file was saved, then it was removed or renamed",
            "the file was saved, then another file was put in its place",
            "the file was saved, then a link was put in its place",
            "the file was saved, then a folder was put in its place",
            "the file was saved, then something other than a file was put in its place",
        };
        std::set<std::string> mios;
        for (Escritor w : kEscritores) mios.insert(std::string(Datos(w).nombre) + ": " + kMio);
        if (Contenido(a_.propia) != mios) return "a file of the saver's changed";
        const std::string destino = Datos(c.escritor).nombre;
        if (!fs::is_empty(a_.temporal)) return "the printout's draft is left";
        // What the writer wrote: a regular file that is neither the saver's nor the other user's.
        const auto esNuevo = [&](const fs::path& p) {
            std::error_code e;
            if (!fs::is_regular_file(fs::symlink_status(p, e))) return false;
            const std::string leido = Lee(p);
            return !leido.empty() && leido != kMio && leido != anterior && leido != "their earlier" && leido != "earlier";
        };
        std::vector<fs::path> conLoNuevo;
        for (auto i = fs::recursive_directory_iterator(a_.base); i != fs::recursive_directory_iterator(); ++i) {
            if (EsTemporal(i->path().filename().string(), destino)) return "a temporary file is left: " + i->path().string();
            const bool grabacion = i->path() == a_.base / "recording.kvd";
            if (!grabacion && !i->path().string().starts_with(a_.temporal.string()) && esNuevo(i->path())) {
                conLoNuevo.push_back(i->path());
            }
        }
        for (const std::string& n : r.notas) {
            // Or where the saved file was moved to: a file that holds what the writer wrote.
            const std::string kMovido = "the file was saved, then it was moved to ";
            const bool movido = n.starts_with(kMovido) && esNuevo(n.substr(kMovido.size()));
            if (!kNotas.contains(n) && !movido) return "a note not of the save's own: " + n;
        }
        if (!r.fallos.empty()) {
            if (r.fallos.size() > 1) return "more than one failure told";
            if (!kFallos.contains(r.fallos[0])) return "a failure not told in the save's own words: " + r.fallos[0];
            if (!r.notas.empty()) return "a failure told with a note";
            if (!conLoNuevo.empty()) return "failed (" + r.fallos[0] + "), yet the new file is at " + conLoNuevo[0].string();
            if (fdAnterior >= 0) {
                std::string leido(anterior.size() + 1, '\0');
                if (::pread(fdAnterior, leido.data(), leido.size(), 0) != static_cast<ssize_t>(anterior.size()) ||
                    leido.compare(0, anterior.size(), anterior) != 0) {
                    return "failed (" + r.fallos[0] + "), yet the earlier file changed";
                }
            }
            return {};
        }
        if (!r.notas.empty()) return conLoNuevo.empty() ? "saved with a note, yet the new file stands nowhere" : "";
        const fs::path nombre = a_.Nombre(c);
        for (const fs::path& p : {nombre, a_.Aparte(c), a_.movida / destino, a_.movida / "aside"}) {
            if (esNuevo(p)) return {};
        }
        return "success told, yet the new file is not at the name";
    }

    QTemporaryDir base_;
    Arbol a_;
    QByteArray tmpdir_;
    TVen1* ventana_ = nullptr;
    QStringList cajasDelDialogo_;  // the boxes the print dialog showed, other than the program's question
};

// The other user acts before the writer starts: the saver's own file behind the link, or in the
// folder the link leads to, is never written, and the writer fails in the save's own words.
TEST_F(WritersRaceTest, LinkPutBeforeTheWriterStartsIsNotFollowed) {
    for (Escritor e : kEscritores) {
        for (Accion accion : {Accion::enlace, Accion::carpetaEnlace}) {
            for (Anterior anterior : {Anterior::ninguno, Anterior::delOtro}) {
                const Caso c{e, accion, anterior, Momento::antes, 0};
                SCOPED_TRACE(c.Describe());
                EXPECT_EQ(Corre(c), "");
            }
        }
    }
}

// The print dialog's name, typed whole or relative: a link of the other user's at it that leads
// nowhere, to the saver's file or to a file of their own, put before the dialog opens, is never
// followed, neither by the dialog nor by the save; nothing is made where it leads, and the only
// box the dialog shows is the program's question.
TEST_F(WritersRaceTest, PrintDialogsNameWithALinkAtItIsLeftToTheSave) {
    for (Escritor e : kDialogosImpresion) {
        for (Accion accion : kAcciones) {
            for (Anterior anterior : {Anterior::ninguno, Anterior::delQueGraba}) {
                const Caso c{e, accion, anterior, Momento::antes, 0};
                SCOPED_TRACE(c.Describe());
                EXPECT_EQ(Corre(c), "");
            }
        }
    }
}

// The usual case stays as it was: each writer writes the chosen new name in the shared folder and
// tells nothing but success.
TEST_F(WritersRaceTest, EveryWriterSavesANewNameInASharedFolder) {
    for (Escritor e : kEscritores) {
        Caso c{e, Accion::enlace, Anterior::ninguno, Momento::antes, 0};
        SCOPED_TRACE(c.Describe());
        ASSERT_TRUE(Prepara(a_, c));
        const fs::path nombre = a_.Nombre(c);
        const Resultado r = Escribe(e, QString::fromStdString(nombre.string()));
        EXPECT_TRUE(r.fallos.empty() && r.notas.empty()) << (r.fallos.empty() ? r.notas : r.fallos).front();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(nombre)));
        EXPECT_FALSE(Lee(nombre).empty());
        if (e == Escritor::imagen) {
            EXPECT_EQ(Lee(nombre), SvgDeGraficos(GraficosDePagina(*ventana_)).toStdString());
        }
    }
}

// The generated races: every writer, both doings, every earlier file, at random moments.
TEST_F(WritersRaceTest, WriterRacedByAnotherUserLeavesTheSaversFilesAlone) {
    std::mt19937 azar(61);
    int fallos = 0;
    const int casos = test::RandomCases(60);
    for (int i = 0; i < casos && fallos < 5; ++i) {
        Caso c;
        c.escritor = kEscritores[azar() % std::size(kEscritores)];
        const bool dialogo = c.escritor == Escritor::dialogoImpresion || c.escritor == Escritor::dialogoRelativo;
        c.accion = kAcciones[azar() % (dialogo ? std::size(kAcciones) : 2)];
        c.anterior = static_cast<Anterior>(azar() % 3);
        c.momento = azar() % 4 == 0 ? Momento::antes : Momento::durante;
        c.demora = static_cast<int>(azar() % 20000);
        const std::string fallo = Corre(c);
        if (!fallo.empty()) {
            ++fallos;
            ADD_FAILURE() << "case " << i << " (" << c.Describe() << "): " << fallo;
        }
    }
}

// --- Every signal that ends the program, at any moment of a writer ------------------------------
// The writer runs in a child process of the test (the program's own start-up settings made there,
// the saver an ordinary user of a group the earlier file shares), and another process sends it a
// signal whose default action ends a program (every one the system has, the real-time ones
// included, as the program derives them) after a random delay, while the writer runs or once it is
// done, or just as the writer renames its file under the name. The file is saved through a
// temporary file, or in place where the saver may write the file but not its folder. The child
// ends by that signal; no temporary file or printout draft of the program's is left (a print
// server that the environment names may have the print system keep files of its own in the
// temporary folder meanwhile); the file at the name holds its earlier contents or the writer's
// whole, never a mix of the two, and the writer's with the earlier file's owner, group and mode.

constexpr gid_t kGrupoCompartido = 4243;  // the earlier file's group, of which the saver is a member
constexpr mode_t kModoAnterior = 0664;

const std::vector<int> kSenalesQueTerminan = SenalesQueTerminan();

// As the child renames a file under this name, it asks the test for the signal (writes to
// `pideSenal`) and goes on once the test has sent it (reads from `senalEnviada`: 'k'), or found
// that the child ignores it by then ('i': the child then ends with kSenalIgnorada once the writer
// is done). Empty: no signal at the rename.
std::string nombreAlRenombrar;
int pideSenal = -1;
int senalEnviada = -1;
bool senalIgnorada = false;
constexpr int kSenalIgnorada = 42;

constexpr int kAlEmpezar = -1;    // as the write starts
constexpr int kAlRenombrar = -2;  // as the finished file is renamed under the name

struct CasoDeSenal {
    Escritor escritor = Escritor::guardarComo;
    bool enSuSitio = false;  // the saver may write the file, not its folder
    int senal = SIGTERM;
    int demora = kAlEmpezar;  // microseconds from the writer's start to the signal, or one of the moments above

    std::string Describe() const {
        const std::string cuando = demora == kAlEmpezar    ? " as the write starts"
                                   : demora == kAlRenombrar ? " at the rename"
                                                            : " after " + std::to_string(demora) + " us";
        return std::string(Datos(escritor).descripcion) + (enSuSitio ? ", in place" : ", through a temporary file") +
               ", " + ::strsignal(senal) + cuando;
    }
};

// Whether the process ignores the signal, as the system tells.
bool Ignora(pid_t pid, int senal) {
    std::ifstream estado("/proc/" + std::to_string(pid) + "/status");
    for (std::string linea; std::getline(estado, linea);) {
        if (linea.starts_with("SigIgn:")) return (std::stoull(linea.substr(7), nullptr, 16) >> (senal - 1)) & 1;
    }
    return false;
}

// The program's own file of the moment (a printout's draft, "lumetra-XXXXXX.pdf", or the empty
// start folder of a chooser) left in the temporary folder; nothing when there is none. The print
// system puts files of its own there too while it asks a print server (its copy of a printer's
// description): they are its own to remove, and a signal that ends the program while one exists
// leaves it there. The longer the print system takes to ask (a busy machine), the likelier.
std::string DelPrograma(const fs::path& temporal) {
    for (const auto& entrada : fs::directory_iterator(temporal)) {
        const std::string nombre = entrada.path().filename().string();
        if (nombre.starts_with("lumetra-") || nombre.starts_with("Lumetra-")) return nombre;
    }
    return {};
}

// Waits for the child that was sent `senal` to end: true, with its status. False where it goes on
// because it ignores the signal by then (the print support ignores SIGPIPE once it has started); it
// is then ended for good, as is a child that hangs (its status tells).
bool TerminaONoLaAtiende(pid_t pid, int senal, int& estado) {
    const auto inicio = std::chrono::steady_clock::now();
    while (::waitpid(pid, &estado, WNOHANG) == 0) {
        const auto pasado = std::chrono::steady_clock::now() - inicio;
        const bool ignorada = pasado > std::chrono::seconds(10) && Ignora(pid, senal);
        if (ignorada || pasado > std::chrono::seconds(60)) {  // else a child that hangs: told as such
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &estado, 0);
            return !ignorada;
        }
        std::this_thread::yield();
    }
    return true;
}

// Sends the child its signal when it asks, as it renames its file (or nothing, where it ends
// without asking); tells it whether the signal was sent or would go unseen.
void EnviaAlRenombrar(pid_t pid, int senal, int pide, int enviada) {
    pollfd espera{pide, POLLIN, 0};
    char c = 0;
    if (::poll(&espera, 1, 60000) != 1 || ::read(pide, &c, 1) != 1) return;
    const bool ignorada = Ignora(pid, senal);
    if (!ignorada) ::kill(pid, senal);
    (void)!::write(enviada, ignorada ? "i" : "k", 1);
}

class WritersSignalTest : public WritersRaceTest {
protected:
    // Runs the case: what it broke, or nothing.
    std::string CorreConSenal(const CasoDeSenal& c) {
        const fs::path carpeta = a_.base / "sig";
        const fs::path nombre = carpeta / Datos(c.escritor).nombre;
        const std::string anterior(300000, 'o');
        std::error_code e;
        fs::remove_all(carpeta, e);
        // What an earlier case's child left in the temporary folder (the print system's files).
        for (const auto& entrada : fs::directory_iterator(a_.temporal)) fs::remove_all(entrada.path(), e);
        const uid_t elQueGraba = test::kOtherUser;
        if (!Carpeta(carpeta, c.enSuSitio ? 0 : elQueGraba, c.enSuSitio ? 0 : elQueGraba, 0755) ||
            !Crea(nombre, anterior, elQueGraba, kModoAnterior) || ::chown(nombre.c_str(), elQueGraba, kGrupoCompartido) != 0 ||
            ::chown(a_.temporal.c_str(), elQueGraba, elQueGraba) != 0) {
            return "could not set up the case";
        }
        int pide[2], enviada[2];
        if (::pipe2(pide, O_CLOEXEC) != 0 || ::pipe2(enviada, O_CLOEXEC) != 0) return "no pipe";
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit sinCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &sinCore);
            for (const int s : kSenalesQueTerminan) std::signal(s, SIG_DFL);
            const gid_t grupos[] = {kGrupoCompartido};
            if (::setgroups(1, grupos) != 0 || ::setgid(elQueGraba) != 0 || ::setuid(elQueGraba) != 0) ::_exit(2);
            PreparaProceso();  // as main() does
            if (c.demora == kAlRenombrar) {
                nombreAlRenombrar = Datos(c.escritor).nombre;
                pideSenal = pide[1];
                senalEnviada = enviada[0];
            }
            (void)Escribe(c.escritor, QString::fromStdString(nombre.string()));
            if (senalIgnorada) ::_exit(kSenalIgnorada);
            for (;;) ::pause();
        }
        // As the write starts: a temporary file beside the file, or the file's first bytes changed.
        const auto empezada = [&] {
            char primero = 'o';
            const int fd = ::open(nombre.c_str(), O_RDONLY | O_CLOEXEC);
            const bool cambiado = fd >= 0 && ::pread(fd, &primero, 1, 0) >= 0 && primero != 'o';
            if (fd >= 0) ::close(fd);
            return cambiado || std::distance(fs::directory_iterator(carpeta), {}) > 1;
        };
        const auto hasta = std::chrono::steady_clock::now() + std::chrono::microseconds(c.demora < 0 ? 5000000 : c.demora);
        while (c.demora != kAlRenombrar && std::chrono::steady_clock::now() < hasta &&
               (c.demora >= 0 || !empezada())) {
        }
        ::close(pide[1]);
        ::close(enviada[0]);
        if (c.demora == kAlRenombrar) EnviaAlRenombrar(pid, c.senal, pide[0], enviada[1]);
        ::close(pide[0]);
        ::close(enviada[1]);
        int estado = 0;
        if (c.demora != kAlRenombrar && Ignora(pid, c.senal)) {
            // It would go unseen (SIGXFSZ, which the program ignores): nothing to check.
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &estado, 0);
            return {};
        }
        if (c.demora != kAlRenombrar) ::kill(pid, c.senal);
        if (!TerminaONoLaAtiende(pid, c.senal, estado)) return {};
        const bool ignorada = WIFEXITED(estado) && WEXITSTATUS(estado) == kSenalIgnorada;
        if (!ignorada && (!WIFSIGNALED(estado) || WTERMSIG(estado) != c.senal)) {
            return "the child did not end by the signal: status " + std::to_string(estado);
        }
        if (const std::string borrador = DelPrograma(a_.temporal); !borrador.empty()) {
            return "the printout's draft is left: " + borrador + ArbolComoTexto(a_.base);
        }
        for (const auto& entrada : fs::directory_iterator(carpeta)) {
            if (entrada.path() != nombre) return "left beside the file: " + entrada.path().string();
        }
        const std::string ahora = Lee(nombre);
        if (ahora != anterior && (ahora.empty() || ahora.ends_with(std::string(64, 'o')))) {
            return "the file holds neither its earlier contents nor the writer's whole: " + std::to_string(ahora.size()) +
                   " bytes";
        }
        struct stat st {};
        if (::stat(nombre.c_str(), &st) != 0 || st.st_uid != elQueGraba || st.st_gid != kGrupoCompartido ||
            (st.st_mode & 07777) != kModoAnterior) {
            std::ostringstream visto;
            visto << "the file's owner, group and mode are " << st.st_uid << ", " << st.st_gid << ", " << std::oct
                  << (st.st_mode & 07777) << (ahora == anterior ? " (its earlier contents)" : " (the writer's)");
            return visto.str();
        }
        if (c.demora == kAlRenombrar && ahora == anterior) return "the writer never renamed its file under the name";
        return {};
    }
};

TEST_F(WritersSignalTest, EverySignalThatEndsTheProgramLeavesTheFileWhole) {
    std::vector<CasoDeSenal> casos;
    // The print dialog does not come up in the test's child process: it never reaches the rename
    // there. Its file is written as the PDF printout's is.
    constexpr Escritor kRenombran[] = {Escritor::guardarComo, Escritor::guardarAlCerrar, Escritor::exportar,
                                       Escritor::impresion, Escritor::imagen};
    // Named: every signal, as the write starts through a temporary file and in place, each with the
    // next writer; and at the rename, each with the next writer that gets there.
    int siguiente = 0;
    for (std::size_t i = 0; i < kSenalesQueTerminan.size(); ++i) {
        const int senal = kSenalesQueTerminan[i];
        for (const bool enSuSitio : {false, true}) {
            casos.push_back({kEscritores[siguiente++ % std::size(kEscritores)], enSuSitio, senal, kAlEmpezar});
        }
        casos.push_back({kRenombran[i % std::size(kRenombran)], false, senal, kAlRenombrar});
    }
    // Generated: writer, place, signal and moment at random.
    std::mt19937 azar(69);
    for (int i = 0, n = test::RandomCases(30); i < n; ++i) {
        CasoDeSenal c{kEscritores[azar() % std::size(kEscritores)], azar() % 2 == 0,
                      kSenalesQueTerminan[azar() % kSenalesQueTerminan.size()], static_cast<int>(azar() % 30000)};
        if (const unsigned momento = azar() % 6; momento < 2) c.demora = momento == 0 ? kAlEmpezar : kAlRenombrar;
        if (c.demora == kAlRenombrar) {
            c.escritor = kRenombran[azar() % std::size(kRenombran)];
            c.enSuSitio = false;  // a write in place renames nothing
        }
        casos.push_back(c);
    }
    int fallos = 0;
    for (std::size_t i = 0; i < casos.size() && fallos < 5; ++i) {
        const std::string fallo = CorreConSenal(casos[i]);
        if (!fallo.empty()) {
            ++fallos;
            ADD_FAILURE() << "case " << i << " (" << casos[i].Describe() << "): " << fallo;
        }
    }
}

}  // namespace

// The renames of the program, passed on to the system's; where the child was told to, the test
// sends it its signal just as the writer renames its file under the name.
extern "C" int renameat2(int desde, const char* viejo, int hacia, const char* nuevo, unsigned int banderas) noexcept {
    static const auto real =
        reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned int)>(::dlsym(RTLD_NEXT, "renameat2"));
    if (!nombreAlRenombrar.empty() && nombreAlRenombrar == nuevo) {
        nombreAlRenombrar.clear();
        char respuesta = 0;
        if (::write(pideSenal, "r", 1) == 1 && ::read(senalEnviada, &respuesta, 1) == 1) senalIgnorada = respuesta == 'i';
    }
    return real(desde, viejo, hacia, nuevo, banderas);
}
