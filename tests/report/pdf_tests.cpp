// Real print jobs of the sample recording into PDF files, read back with pdfinfo and pdftotext:
// single pages through the main window's Print command and a report through the report dialog,
// and printouts that cannot be written.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLocale>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Chart.h"
#include "DialogoPagina.h"
#include "Dialogs.h"
#include "Fuentes.h"
#include "Impresora.h"
#include "InformeVentana.h"
#include "LienzoGrabador.h"
#include "MuestraImpresa.h"
#include "PalabrasPdf.h"
#include "ServidorCups.h"
#include "SaveFile.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using lumetra::test::GraficoVisto;
using lumetra::test::LienzoGrabador;
using lumetra::test::Operacion;
using lumetra::test::Caja;
using lumetra::test::PaginaCajas;
using lumetra::test::BuscaTexto;

namespace {


QString Ejecuta(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString CampoPdfinfo(const QString& info, const QString& campo) {
    const QRegularExpression re("^" + campo + ":\\s*(.*)$", QRegularExpression::MultilineOption);
    return re.match(info).captured(1).trimmed();
}

// The footers "Page 1" to "Page n" stand in the text in that order.
::testing::AssertionResult PaginasEnOrden(const QString& texto, int paginas) {
    qsizetype desde = 0;
    for (int n = 1; n <= paginas; ++n) {
        const qsizetype en = texto.indexOf("Page " + QString::number(n), desde);
        if (en < 0) return ::testing::AssertionFailure() << "Page " << n << " of " << paginas;
        desde = en;
    }
    return ::testing::AssertionSuccess();
}

QByteArray Lee(const QString& fichero) {
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A soft file-size limit for its lifetime.
class LimiteTamano {
public:
    explicit LimiteTamano(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &anterior_);
        const rlimit limite{bytes, anterior_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~LimiteTamano() { ::setrlimit(RLIMIT_FSIZE, &anterior_); }
    LimiteTamano(const LimiteTamano&) = delete;
    LimiteTamano& operator=(const LimiteTamano&) = delete;

private:
    rlimit anterior_{};
};

// A process running as root acts as "nobody" for its lifetime, so that a folder closed to others
// is closed to it.
class SinPrivilegios {
public:
    SinPrivilegios() {
        constexpr uid_t kNadie = 65534;
        cambiado_ = ::geteuid() == 0 && ::setegid(kNadie) == 0 && ::seteuid(kNadie) == 0;
    }
    ~SinPrivilegios() {
        if (cambiado_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) ADD_FAILURE() << "root again";
    }
    SinPrivilegios(const SinPrivilegios&) = delete;
    SinPrivilegios& operator=(const SinPrivilegios&) = delete;

private:
    bool cambiado_ = false;
};

// The streams of a PDF file, each with its dictionary and its data, inflated where the
// dictionary names the Flate filter.
struct StreamPdf {
    QByteArray diccionario;
    QByteArray datos;
};
std::vector<StreamPdf> StreamsPdf(const QByteArray& pdf) {
    std::vector<StreamPdf> streams;
    const QRegularExpression stream(R"re(<<((?:[^<>]|<<(?:[^<>]|<<[^<>]*>>)*>>|<[^<>]*>)*)>>\s*stream\r?\n)re");
    for (auto it = stream.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype desde = m.capturedEnd();
        const qsizetype hasta = pdf.indexOf("endstream", desde);
        if (hasta < 0) break;
        StreamPdf s{m.captured(1).toLatin1(), pdf.mid(desde, hasta - desde)};
        if (s.diccionario.contains("/FlateDecode")) {
            // qUncompress wants the length first; a guess too short is grown.
            QByteArray conLargo(4, '\0');
            qToBigEndian<quint32>(static_cast<quint32>(s.datos.size() * 8), conLargo.data());
            s.datos = qUncompress(conLargo + s.datos);
        }
        streams.push_back(std::move(s));
    }
    return streams;
}

// The colour operands of the content streams: each set of three numbers before a colour operator.
QList<std::array<double, 3>> ColoresPdf(const std::vector<StreamPdf>& streams) {
    const QRegularExpression color(R"(([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+(?:/\w+\s+)?(?:rg|RG|sc|SC|scn|SCN)\b)");
    QList<std::array<double, 3>> colores;
    for (const StreamPdf& s : streams) {
        if (s.diccionario.contains("/Subtype /Image")) continue;
        for (auto it = color.globalMatch(QString::fromLatin1(s.datos)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            colores.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
        }
    }
    return colores;
}

class PdfTest : public test::MuestraImpresaTest {
protected:
    void SetUp() override {
        MuestraImpresaTest::SetUp();
        informe::FijaRespuestaImpresion([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPageSize(QPageSize(QPageSize::Letter));
            return true;
        });
    }
    // The print dialog answered with the PDF file, on the paper Print Setup chose.
    void ImprimeEnElPapelElegido() {
        informe::FijaRespuestaImpresion([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        });
    }
    QString Info() const { return Ejecuta("pdfinfo", {pdf}); }
    void Muestra(int pagina) {
        ventana->HojaPestanyas->setCurrentIndex(pagina);
        QApplication::processEvents();
    }
    // The report of the dialog's defaults (changed by `elige`) on a recording canvas of a
    // 300 dpi Letter page.
    LienzoGrabador Informe(const std::function<void()>& elige = {}) {
        InformeVentana fuente(*ventana);
        informe->FormShow(fuente);
        if (elige) elige();
        LienzoGrabador lienzo(2550, 3300);
        informe->EscribeInforme(lienzo, fuente);
        return lienzo;
    }
    // Ticks the one family box and unticks the others.
    void SoloFamilia(QCheckBox* marcada) {
        for (QCheckBox* caja : {informe->CBVoltsAmps, informe->CBArmonicos, informe->CBFreqUnb, informe->CBUnbalance,
                                informe->CBPotencia, informe->CBFlicker, informe->CBEnergia, informe->CBMainsSign,
                                informe->CBArmPotencia, informe->CBDipsSwells, informe->CBStatistics,
                                informe->CBTransit, informe->CBEventProf, informe->CBWaveform}) {
            caja->setChecked(caja == marcada);
        }
    }

    // The printout's page in whole points, its shorter side first: "283 x 425".
    QString Pagina() const {
        QStringList medida = CampoPdfinfo(Info(), "Page size").split(' ');
        if (medida.size() < 3) return {};
        if (medida[0].toDouble() > medida[2].toDouble()) std::swap(medida[0], medida[2]);
        return medida[0] + " x " + medida[2];
    }
    // Answers the page properties of Qt's print dialog: `cambia` has the paper list and the width
    // and height of a paper of no name, in the units the dialog shows.
    using CambioPapel = std::function<void(QComboBox& papeles, QDoubleSpinBox& ancho, QDoubleSpinBox& alto)>;
    // Picks in the print dialog's list of printers, "Print to File (PDF)" last.
    using EleccionSalida = std::function<void(QComboBox& salidas)>;
    // Accepts the next print dialog, Qt's own, after `elige` has had its list of printers and
    // `cambia` its page properties (each left alone when empty); true, once the dialog has been,
    // when it was shown. `abierto`, when given, gets the printer the dialog opened on.
    std::shared_ptr<bool> AceptaDialogoImprimir(CambioPapel cambia = {}, EleccionSalida elige = {},
                                                std::shared_ptr<QString> abierto = {}) {
        informe::FijaRespuestaImpresion({});
        auto visto = std::make_shared<bool>(false);
        QTimer::singleShot(0, [visto, cambia, elige, abierto] {
            auto* dialogo = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (dialogo == nullptr) return;
            *visto = true;
            auto* salidas = dialogo->findChild<QComboBox*>("printers");
            if (abierto && salidas != nullptr) *abierto = salidas->currentText();
            if (elige && salidas != nullptr) elige(*salidas);
            auto* propiedades = dialogo->findChild<QPushButton*>("properties");
            if (cambia && propiedades != nullptr) {
                QTimer::singleShot(0, [cambia] {
                    auto* pagina = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    if (pagina == nullptr) return;
                    auto* papeles = pagina->findChild<QComboBox*>("pageSizeCombo");
                    auto* ancho = pagina->findChild<QDoubleSpinBox*>("pageWidth");
                    auto* alto = pagina->findChild<QDoubleSpinBox*>("pageHeight");
                    if (papeles != nullptr && ancho != nullptr && alto != nullptr) cambia(*papeles, *ancho, *alto);
                    pagina->accept();
                });
                propiedades->click();
            }
            dialogo->accept();
        });
        return visto;
    }
    QString Texto() const { return Ejecuta("pdftotext", {"-layout", pdf, "-"}); }
    // The recording's summary alone on one page of `papel`, as Print prints it, read back word by
    // word; an empty page when it was not printed on one page.
    PaginaCajas Sumario(QPageSize::PageSizeId papel, QPageLayout::Orientation orientacion) {
        QPrinter& impresora = informe::Impresora();
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        impresora.setPageSize(QPageSize(papel));
        impresora.setPageOrientation(orientacion);
        {
            InformeVentana fuente(*ventana);
            informe::TrabajoImpresion trabajo(impresora, vp.get());
            if (!trabajo.Abierto()) return {};
            const ListaRegistros& r = fuente.Registros();
            informe->ImprimeSumario(trabajo.Canvas(), fuente, r.front()->Tiempo, r.back()->Tiempo);
            if (!trabajo.Termina()) return {};
        }
        impresora.setPageSize(QPageSize(QPageSize::A4));
        impresora.setPageOrientation(QPageLayout::Portrait);
        const QList<PaginaCajas> paginas = test::PaginasDePdf(pdf);
        return paginas.size() == 1 ? paginas.front() : PaginaCajas{};
    }
};

TEST_F(PdfTest, PrintCommandPrintsTheActivePageOnOnePage) {
    ASSERT_NE(ventana, nullptr);
    const struct {
        int pagina;
        const char* texto;
        bool vertical;
    } casos[] = {
        {kHojaTension, "Voltage and Amps. From", false},
        {kHojaSumario, "First recording", true},
    };
    for (const auto& c : casos) {
        ventana->HojaPestanyas->setCurrentIndex(c.pagina);
        QApplication::processEvents();
        vp->FilePrintClick();
        const QString info = Info();
        EXPECT_EQ(CampoPdfinfo(info, "Pages"), "1") << c.texto;
        EXPECT_EQ(CampoPdfinfo(info, "Title"), "Power Quality Monitor report") << c.texto;
        const QStringList medida = CampoPdfinfo(info, "Page size").split(' ');
        ASSERT_GE(medida.size(), 3) << info.toStdString();
        EXPECT_EQ(medida[0].toDouble() < medida[2].toDouble(), c.vertical) << c.texto;
        const QString texto = Texto();
        EXPECT_TRUE(texto.contains(c.texto)) << texto.toStdString();
        EXPECT_TRUE(texto.contains("Page 1")) << c.texto;
        EXPECT_TRUE(texto.contains("sample-week.kvd")) << c.texto;
        QFile::remove(pdf);
    }
}

TEST_F(PdfTest, PreviewShowsThePagePrintWouldPrintAndKeepsAnEarlierFile) {
    ASSERT_NE(ventana, nullptr);
    ventana->HojaPestanyas->setCurrentIndex(kHojaTension);
    QApplication::processEvents();
    vp->FilePrintClick();
    const QByteArray impreso = Lee(pdf);
    ASSERT_FALSE(impreso.isEmpty());
    int paginas = -1;
    QTimer::singleShot(0, [&paginas] {
        auto* dialogo = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (dialogo == nullptr) return;
        if (auto* vista = dialogo->findChild<QPrintPreviewWidget*>()) paginas = vista->pageCount();
        dialogo->reject();
    });
    vp->FilePrintPreviewClick();
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(informe::Impresora().outputFileName(), pdf) << "the printer keeps its output file";
    EXPECT_EQ(Lee(pdf), impreso) << "the preview writes no file";
}

TEST_F(PdfTest, SpreadsheetPrintsTheVisibleSpanAsRowsUnderItsHeadings) {
    ASSERT_NE(ventana, nullptr);
    ventana->HojaPestanyas->setCurrentIndex(kHojaRejilla);
    QApplication::processEvents();
    vp->FilePrintClick();
    const QString info = Info();
    EXPECT_EQ(CampoPdfinfo(info, "Title"), "Power Quality Monitor report");
    const int paginas = CampoPdfinfo(info, "Pages").toInt();
    ASSERT_GE(paginas, 1) << info.toStdString();
    const QString texto = Texto();
    ASSERT_TRUE(PaginasEnOrden(texto, paginas));
    EXPECT_TRUE(texto.contains("Function")) << "headings";
    const QRegularExpression fila(R"(\d\d/\d\d/\d{4} \d{1,2}:\d\d:\d\d \d{1,3}ms)");
    EXPECT_TRUE(fila.match(texto).hasMatch()) << "a row's time stamp";

    // Every row's time stamp ends left of the Function column, and no word of a row runs across
    // that column's left edge.
    double columna = -1;
    int filas = 0;
    QList<QList<Caja>> lineas;
    for (const PaginaCajas& pagina : test::PaginasDePdf(pdf)) lineas << test::Lineas(pagina);
    for (const QList<Caja>& linea : lineas) {
        if (columna < 0) {
            for (const Caja& p : linea) {
                if (p.texto == "Function") columna = p.xMin;
            }
            continue;
        }
        if (!QRegularExpression(R"(^\d\d/\d\d/\d{4}$)").match(linea.front().texto).hasMatch()) continue;
        ++filas;
        for (const Caja& p : linea) {
            EXPECT_FALSE(p.xMin < columna && p.xMax > columna) << p.texto.toStdString() << " crosses the Function column";
            if (p.texto.endsWith("ms")) {
                EXPECT_LT(p.xMax, columna) << p.texto.toStdString();
            }
        }
    }
    EXPECT_GT(columna, 0) << "the Function heading";
    EXPECT_GT(filas, 0) << "rows under the headings";
}

TEST_F(PdfTest, ReportNumbersItsPagesInOrderAndTitlesItsCharts) {
    ASSERT_NE(ventana, nullptr);
    InformeVentana fuente(*ventana);
    informe->FormShow(fuente);
    ASSERT_TRUE(informe->CBVoltsAmps->isChecked());
    informe->BotonInformeOKClick();
    const int paginas = CampoPdfinfo(Info(), "Pages").toInt();
    ASSERT_GE(paginas, 2);
    const QString texto = Texto();
    ASSERT_TRUE(PaginasEnOrden(texto, paginas));
    // "msec" names the transient's time axis; "fi" of "Profiles" comes back as a ligature.
    for (const char* titulo : {"First recording", "Voltage and Amps. From", "Harmonics. From", "Power Harmonics. From",
                               "Harmonic Order", "Frequency/Unbalance%. From", "Power. From",
                               "Energy. From", "Aggregation interval:10m. 0s.", "msec", "Event Pro", "Statistics. From",
                               "Dips and Swells. From"}) {
        EXPECT_TRUE(texto.contains(titulo)) << titulo;
    }
}

TEST_F(PdfTest, AnErrorInsideTheJobLeavesTheEarlierFile) {
    ASSERT_NE(ventana, nullptr);
    QFile anterior(pdf);
    ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
    anterior.write("%PDF an earlier printout");
    anterior.close();
    QFile roto(dir.filePath("logo.bmp"));
    ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
    roto.write("not a picture");
    roto.close();
    InformeVentana fuente(*ventana);
    informe->FormShow(fuente);
    informe->CBLogotipo->setChecked(true);
    informe->FicheroLogotipo = roto.fileName();
    EXPECT_THROW(informe->BotonInformeOKClick(), std::runtime_error);
    EXPECT_EQ(Lee(pdf), "%PDF an earlier printout");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left";
    EXPECT_FALSE(informe::Imprimiendo());
}

// A printout that cannot be written whole is reported, and the file stays as it was: beyond the
// file-size limit the earlier printout is kept byte for byte, in a folder the user may not write
// no file appears. With the cause gone, the same command writes the file.
TEST_F(PdfTest, PrintoutThatCannotBeWrittenIsReportedAndChangesNoFile) {
    ASSERT_NE(ventana, nullptr);
    IgnoraLimiteTamanoFichero();  // as the program does at its start
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);  // "nobody" may look in
    ventana->HojaPestanyas->setCurrentIndex(kHojaTension);
    QApplication::processEvents();
    InformeVentana fuente(*ventana);
    informe->FormShow(fuente);
    const struct {
        const char* carpeta;
        bool informe;  // the report, or the Print command
        const char* anterior;
        const char* motivo;
    } casos[] = {
        {"limit", true, "%PDF an earlier printout", "write failed: File too large"},
        {"closed", false, nullptr, "Permission denied"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.carpeta);
        const QString carpeta = dir.filePath(c.carpeta);
        ASSERT_TRUE(QDir().mkdir(carpeta));
        pdf = carpeta + "/out.pdf";
        if (c.anterior != nullptr) {
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.anterior);
        }
        const bool limite = c.anterior != nullptr;
        if (!limite) {
            ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0555), 0);
        }
        const auto imprime = [&] { c.informe ? informe->BotonInformeOKClick() : vp->FilePrintClick(); };
        const std::size_t avisos = dialogs.Messages().size();
        {
            std::optional<LimiteTamano> tamano;
            std::optional<SinPrivilegios> usuario;
            if (limite) {
                tamano.emplace(4096);
            } else {
                usuario.emplace();
            }
            imprime();
        }
        ASSERT_EQ(dialogs.Messages().size(), avisos + 1);
        EXPECT_EQ(dialogs.Messages().back().texto.toStdString(),
                  ("The printout could not be written to " + pdf + ": " + c.motivo).toStdString());
        EXPECT_EQ(Lee(pdf), c.anterior != nullptr ? QByteArray(c.anterior) : QByteArray());
        EXPECT_EQ(QDir(carpeta).entryList(QDir::Files).size(), limite ? 1 : 0) << "no temporary file is left";

        ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0755), 0);
        imprime();
        EXPECT_EQ(dialogs.Messages().size(), avisos + 1);
        EXPECT_GE(CampoPdfinfo(Info(), "Pages").toInt(), 1);
    }
}

// The printout's draft is made in the temporary folder. Where it cannot be made there (TMPDIR an
// ordinary file, or a folder that does not exist), it is made beside the file instead; a name as
// long as the folder allows prints too. The file is written whole, and no draft is left beside
// it, nor in the root folder.
TEST_F(PdfTest, PrintoutIsWrittenWholeWhereTheDraftOrTheNameIsUnusual) {
    ASSERT_NE(ventana, nullptr);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);  // "nobody" may look in
    const QString ordinario = dir.filePath("ordinary");
    ASSERT_TRUE(QFile(ordinario).open(QIODevice::WriteOnly));
    const auto borradoresEnRaiz = [] { return QDir("/").entryList({"lumetra-*"}, QDir::Files | QDir::Hidden); };
    const QStringList antes = borradoresEnRaiz();
    const QByteArray tmpdir = qgetenv("TMPDIR");
    const struct {
        const char* nombre;
        QString fichero;
        QString temporal;  // TMPDIR; empty: as it is
        bool sinPrivilegios;
    } casos[] = {
        {"a 255-byte name", QString(251, 'p') + ".pdf", {}, false},
        {"TMPDIR an ordinary file", "out.pdf", ordinario, false},
        {"TMPDIR a folder that does not exist", "out.pdf", dir.filePath("missing"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString carpeta = dir.filePath(c.nombre);
        ASSERT_TRUE(QDir().mkdir(carpeta));
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(carpeta).constData(), 65534, 65534), 0);
        }
        pdf = carpeta + "/" + c.fichero;
        if (!c.temporal.isEmpty()) qputenv("TMPDIR", QFile::encodeName(c.temporal));
        const std::size_t avisos = dialogs.Messages().size();
        {
            std::optional<SinPrivilegios> usuario;
            if (c.sinPrivilegios) usuario.emplace();
            vp->FilePrintClick();
        }
        if (tmpdir.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", tmpdir);
        }
        EXPECT_EQ(dialogs.Messages().size(), avisos) << (dialogs.Messages().empty() ? QString() : dialogs.Messages().back().texto).toStdString();
        EXPECT_EQ(CampoPdfinfo(Info(), "Pages"), "1");
        EXPECT_TRUE(Lee(pdf).trimmed().endsWith("%%EOF"));
        EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList{c.fichero}) << "no draft is left";
        EXPECT_EQ(borradoresEnRaiz(), antes) << "no draft in the root folder";
    }
}

// A draft that runs out of room in the temporary folder (a small file system of its own, mounted
// where only this thread sees it) is told as that folder's failure, not the file's, and the
// earlier file stays as it was.
TEST_F(PdfTest, DraftThatRunsOutOfRoomIsToldAsTheTemporaryFoldersFailure) {
    ASSERT_NE(ventana, nullptr);
    const QString llena = dir.filePath("full");
    ASSERT_TRUE(QDir().mkdir(llena));
    const QByteArray montaje = QFile::encodeName(llena);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", montaje.constData(), "tmpfs", 0, "size=4k") != 0) {
        GTEST_SKIP() << "needs a small file system of its own: root, where mounts are allowed";
    }
    {
        QFile anterior(pdf);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("%PDF an earlier printout");
    }
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", montaje);
    vp->FilePrintClick();
    if (tmpdir.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", tmpdir);
    }
    const QStringList enLaLlena = QDir(llena).entryList(QDir::Files | QDir::Hidden);
    ::umount2(montaje.constData(), MNT_DETACH);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages().back().texto.toStdString(),
              ("The printout could not be written to " + llena + ": write failed: No space left on device").toStdString());
    EXPECT_EQ(Lee(pdf), "%PDF an earlier printout");
    EXPECT_EQ(enLaLlena, QStringList()) << "no draft is left";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
}

// Printed to a PDF file in greyscale, a red picture and a red bar come out grey: the picture as a
// one-component grey image, every colour with three equal parts. Printed in colour they stay red.
TEST_F(PdfTest, GreyscalePrintoutHoldsOnlyGreyColoursAndPictures) {
    QImage rojo(40, 30, QImage::Format_RGB32);
    rojo.fill(Qt::red);
    plot::Chart grafico;
    plot::ChartSeries* barras = grafico.addSeries(plot::SeriesKind::Bar);
    barras->setColor(Qt::red);
    for (int x = 1; x <= 3; ++x) barras->add(x, x, QString::number(x), QColor(Qt::red));
    QPrinter& impresora = informe::Impresora();
    const struct {
        QPrinter::ColorMode modo;
        bool gris;
    } casos[] = {{QPrinter::GrayScale, true}, {QPrinter::Color, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.gris ? "greyscale" : "colour");
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        impresora.setColorMode(c.modo);
        {
            informe::TrabajoImpresion trabajo(impresora, vp.get());
            ASSERT_TRUE(trabajo.Abierto());
            trabajo.Canvas().Imagen(QRect(300, 300, 800, 600), rojo);
            trabajo.Canvas().Grafico(QRect(300, 1200, 1800, 1200), grafico, QSize(1000, 600));
            ASSERT_TRUE(trabajo.Termina());
        }
        EXPECT_EQ(impresora.outputFileName(), pdf) << "the printer keeps its output file";
        const std::vector<StreamPdf> streams = StreamsPdf(Lee(pdf));
        const auto imagen = std::find_if(streams.begin(), streams.end(), [](const StreamPdf& s) {
            return s.diccionario.contains("/Subtype /Image") && s.diccionario.contains("/Width 40");
        });
        ASSERT_NE(imagen, streams.end());
        if (c.gris) {
            EXPECT_TRUE(imagen->diccionario.contains("/ColorSpace /DeviceGray")) << imagen->diccionario.toStdString();
            EXPECT_TRUE(imagen->datos == QByteArray(40 * 30, static_cast<char>(qGray(qRgb(255, 0, 0)))))
                << "one grey byte a pixel";
        } else {
            EXPECT_TRUE(imagen->diccionario.contains("/ColorSpace /DeviceRGB")) << imagen->diccionario.toStdString();
        }
        const QList<std::array<double, 3>> colores = ColoresPdf(streams);
        ASSERT_FALSE(colores.isEmpty());
        bool rojoVisto = false;
        for (const auto& [r, g, b] : colores) {
            if (c.gris) {
                EXPECT_TRUE(r == g && g == b) << r << " " << g << " " << b;
            }
            rojoVisto = rojoVisto || (r == 1 && g == 0 && b == 0);
        }
        EXPECT_EQ(rojoVisto, !c.gris) << "the red bar";
    }
}

// Print Setup opens its dialog also when printing goes to a PDF file: the paper and orientation
// chosen there are the pages of the next Print and Print Report (Print still turns the summary
// upright); a cancelled dialog changes nothing.
TEST_F(PdfTest, PrintSetupChoosesThePaperOfTheNextPrintouts) {
    ASSERT_NE(ventana, nullptr);
    ImprimeEnElPapelElegido();
    QPrinter& impresora = informe::Impresora();
    impresora.setPageSize(QPageSize(QPageSize::A4));
    impresora.setPageOrientation(QPageLayout::Portrait);
    // Answers the dialog of the command with a paper size and an orientation; true when it was shown.
    const auto configura = [this](QPageSize::PageSizeId papel, bool apaisado, bool confirma) {
        bool visto = false;
        QTimer::singleShot(0, [&] {
            auto* dialogo = qobject_cast<informe::DialogoPagina*>(QApplication::activeModalWidget());
            if (dialogo == nullptr) return;
            visto = dialogo->Papel->isVisible() && dialogo->Horizontal->isVisible();
            EXPECT_EQ(dialogo->Impresoras->isVisible(), !QPrinterInfo::availablePrinterNames().isEmpty());
            const int indice = dialogo->Papel->findData(static_cast<int>(papel));
            EXPECT_GE(indice, 0) << dialogo->Papel->currentText().toStdString();
            dialogo->Papel->setCurrentIndex(indice);
            (apaisado ? dialogo->Horizontal : dialogo->Vertical)->click();
            confirma ? dialogo->accept() : dialogo->reject();
        });
        vp->FilePrintSetupClick();
        return visto;
    };
    // The printout's page in whole points.
    const auto pagina = [this] {
        const QStringList medida = CampoPdfinfo(Info(), "Page size").split(' ');
        return medida.size() >= 3 ? QSizeF(medida[0].toDouble(), medida[2].toDouble()).toSize() : QSize();
    };
    const QSize a5(420, 595);
    ASSERT_TRUE(configura(QPageSize::A5, true, true));
    Muestra(kHojaSumario);
    vp->FilePrintClick();
    EXPECT_EQ(pagina(), a5) << "the summary";
    InformeVentana fuente(*ventana);
    informe->FormShow(fuente);
    informe->BotonInformeOKClick();
    EXPECT_EQ(pagina(), a5.transposed()) << "the report";

    ASSERT_TRUE(configura(QPageSize::A3, false, false));
    informe->FormShow(fuente);
    informe->BotonInformeOKClick();
    EXPECT_EQ(pagina(), a5.transposed()) << "after a cancelled set-up";
    impresora.setPageSize(QPageSize(QPageSize::A4));
    impresora.setPageOrientation(QPageLayout::Portrait);
}

// A paper that the dialog's list lacks, set in the print dialog, is on offer by its size and chosen
// when Print Setup opens: OK without a change keeps it for the next printout.
TEST_F(PdfTest, PrintSetupKeepsACustomPaperItsListLacks) {
    ASSERT_NE(ventana, nullptr);
    ImprimeEnElPapelElegido();
    QPrinter& impresora = informe::Impresora();
    const QPageSize propio(QSizeF(160, 240), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    ASSERT_EQ(propio.id(), QPageSize::Custom);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setPageSize(propio);
    QString mostrado;
    QTimer::singleShot(0, [&mostrado] {
        auto* dialogo = qobject_cast<informe::DialogoPagina*>(QApplication::activeModalWidget());
        if (dialogo == nullptr) return;
        mostrado = dialogo->Papel->currentText();
        dialogo->accept();
    });
    vp->FilePrintSetupClick();
    EXPECT_EQ(mostrado, "160 x 240 mm");
    EXPECT_TRUE(impresora.pageLayout().pageSize().isEquivalentTo(propio))
        << impresora.pageLayout().pageSize().name().toStdString();
    Muestra(kHojaSumario);
    vp->FilePrintClick();
    EXPECT_EQ(CampoPdfinfo(Info(), "Page size"), "454 x 680 pts") << "160 x 240 mm";
    impresora.setPageSize(QPageSize(QPageSize::A4));
}

// Qt's own print dialog, accepted without a change, keeps a paper that its list lacks: Print and
// the report's OK print on it, also the second time. A paper picked in the dialog's page properties
// replaces it.
TEST_F(PdfTest, PrintDialogKeepsAPaperTheUserLeftAlone) {
    ASSERT_NE(ventana, nullptr);
    QPrinter& impresora = informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    impresora.setPageSize(QPageSize(QSizeF(160, 240), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    // The report's charts take the paper across.
    impresora.setPageOrientation(QPageLayout::Landscape);
    InformeVentana fuente(*ventana);
    Muestra(kHojaSumario);
    for (int vez = 1; vez <= 2; ++vez) {
        auto visto = AceptaDialogoImprimir();
        vp->FilePrintClick();
        EXPECT_TRUE(*visto);
        EXPECT_EQ(Pagina(), "454 x 680") << "Print, time " << vez;
        QFile::remove(pdf);
        visto = AceptaDialogoImprimir();
        informe->FormShow(fuente);
        informe->BotonInformeOKClick();
        EXPECT_TRUE(*visto);
        EXPECT_EQ(Pagina(), "454 x 680") << "the report, time " << vez;
        QFile::remove(pdf);
    }

    // The page properties show the paper by its size, and OK there without a change keeps it.
    QSizeF mostrado;
    bool propio = false;
    auto visto = AceptaDialogoImprimir([&](QComboBox& papeles, QDoubleSpinBox& ancho, QDoubleSpinBox& alto) {
        propio = !papeles.currentData().isValid();  // "Custom"
        mostrado = QSizeF(ancho.value(), alto.value());
    });
    vp->FilePrintClick();
    EXPECT_TRUE(*visto);
    EXPECT_TRUE(propio);
    EXPECT_NEAR(std::min(mostrado.width(), mostrado.height()) / std::max(mostrado.width(), mostrado.height()), 100.0 / 150,
                0.01)
        << mostrado.width() << " x " << mostrado.height();
    EXPECT_EQ(Pagina(), "454 x 680") << "OK in the page properties";

    // A5 chosen in the page properties of the dialog.
    visto = AceptaDialogoImprimir([](QComboBox& papeles, QDoubleSpinBox&, QDoubleSpinBox&) {
        papeles.setCurrentIndex(papeles.findText(QPageSize(QPageSize::A5).name()));
    });
    vp->FilePrintClick();
    EXPECT_TRUE(*visto);
    EXPECT_EQ(Pagina(), "420 x 595") << "A5 picked in the dialog";
    impresora.setPageSize(QPageSize(QPageSize::A4));
}

// On a desktop with a printer (the test's own print server, with one queue as the default), Qt's
// print dialog opens on the PDF file when the last printout went there, and the paper of Print
// Setup applies to whichever printer or file the user picks unless the page properties picked
// another; confirmed unchanged, the properties keep the exact paper also where they show inches.
TEST_F(PdfTest, PrintDialogWithAPrinterInstalledKeepsThePaperOfPrintSetup) {
    ASSERT_NE(ventana, nullptr);
    const test::ColaDePrueba cola("Oficina");
    if (!cola.Lista()) GTEST_SKIP() << "no print server of its own: " << cola.Motivo().toStdString();
    ASSERT_EQ(QPrinterInfo::availablePrinterNames(), QStringList{"Oficina"});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // the properties in inches
    const QString fichero = QPrintDialog::tr("Print to File (PDF)");
    const auto alFichero = [](QComboBox& salidas) { salidas.setCurrentIndex(salidas.count() - 1); };
    const auto deImpresoraAFichero = [](QComboBox& salidas) {
        salidas.setCurrentIndex(0);
        salidas.setCurrentIndex(salidas.count() - 1);
    };
    // A5 picked in the page properties, then another printer and the file again: Qt's dialog
    // drops the properties of the printer left.
    const auto a5LuegoOtraImpresora = [alFichero](QComboBox& salidas) {
        QTimer::singleShot(0, [] {
            auto* pagina = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (pagina == nullptr) return;
            if (auto* papeles = pagina->findChild<QComboBox*>("pageSizeCombo")) {
                papeles->setCurrentIndex(papeles->findText(QPageSize(QPageSize::A5).name()));
            }
            pagina->accept();
        });
        if (auto* propiedades = salidas.window()->findChild<QPushButton*>("properties")) propiedades->click();
        salidas.setCurrentIndex(0);
        alFichero(salidas);
    };
    const auto confirma = [](QComboBox&, QDoubleSpinBox&, QDoubleSpinBox&) {};
    const auto a5 = [](QComboBox& papeles, QDoubleSpinBox&, QDoubleSpinBox&) {
        papeles.setCurrentIndex(papeles.findText(QPageSize(QPageSize::A5).name()));
    };
    const struct {
        const char* caso;
        EleccionSalida elige;
        CambioPapel cambia;
        const char* pagina;
    } casos[] = {
        {"left alone", {}, {}, "454 x 680"},
        {"the file picked again", alFichero, {}, "454 x 680"},
        {"the printer, then the file", deImpresoraAFichero, {}, "454 x 680"},
        {"the properties confirmed", {}, confirma, "454 x 680"},
        {"the printer, then the file, the properties confirmed", deImpresoraAFichero, confirma, "454 x 680"},
        {"A5 picked in the properties", {}, a5, "420 x 595"},
        {"the printer, then the file, A5 picked in the properties", deImpresoraAFichero, a5, "420 x 595"},
        {"A5 picked in the properties, then the printer and the file", a5LuegoOtraImpresora, {}, "454 x 680"},
    };
    const QPageSize propio(QSizeF(160, 240), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPrinter& impresora = informe::Impresora();
    InformeVentana fuente(*ventana);
    const struct {
        const char* orden;
        std::function<void()> imprime;
    } ordenes[] = {
        {"Print", [this] { vp->FilePrintClick(); }},
        {"the report",
         [this, &fuente] {
             informe->FormShow(fuente);
             informe->BotonInformeOKClick();
         }},
    };
    Muestra(kHojaSumario);
    // Print Setup's "PDF file", before any file was named: the dialog opens on the file too.
    {
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName({});
        ASSERT_EQ(impresora.outputFormat(), QPrinter::NativeFormat) << "Qt's own rule";
        QTimer::singleShot(0, [] {
            auto* dialogo = qobject_cast<informe::DialogoPagina*>(QApplication::activeModalWidget());
            if (dialogo == nullptr) return;
            dialogo->Impresoras->setCurrentIndex(dialogo->Impresoras->findData(QString()));
            dialogo->accept();
        });
        vp->FilePrintSetupClick();
        ASSERT_EQ(impresora.outputFormat(), QPrinter::PdfFormat);
        auto abierto = std::make_shared<QString>();
        const auto visto = AceptaDialogoImprimir({}, [this](QComboBox& salidas) {
            if (auto* nombre = salidas.window()->findChild<QLineEdit*>("filename")) nombre->setText(pdf);
        }, abierto);
        vp->FilePrintClick();
        EXPECT_TRUE(*visto);
        EXPECT_EQ(*abierto, fichero) << "Print Setup's PDF file";
        EXPECT_TRUE(QFile::exists(pdf)) << "Print Setup's PDF file";
        QFile::remove(pdf);
    }
    for (const auto& o : ordenes) {
        for (const auto& c : casos) {
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(pdf);
            impresora.setPageSize(propio);
            // The report's charts take the paper across; Print sets the page's own orientation.
            impresora.setPageOrientation(QPageLayout::Landscape);
            auto abierto = std::make_shared<QString>();
            const auto visto = AceptaDialogoImprimir(c.cambia, c.elige, abierto);
            o.imprime();
            EXPECT_TRUE(*visto) << o.orden << ", " << c.caso;
            EXPECT_EQ(*abierto, fichero) << o.orden << ", " << c.caso;
            EXPECT_EQ(Pagina(), QString(c.pagina)) << o.orden << ", " << c.caso;
            QFile::remove(pdf);
        }
    }

    // The printer picked, then Cancel: nothing changes.
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    impresora.setPageSize(propio);
    bool cancelado = false;
    QTimer::singleShot(0, [&cancelado] {
        auto* dialogo = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialogo == nullptr) return;
        if (auto* salidas = dialogo->findChild<QComboBox*>("printers")) salidas->setCurrentIndex(0);
        cancelado = true;
        dialogo->reject();
    });
    vp->FilePrintClick();
    EXPECT_TRUE(cancelado);
    EXPECT_EQ(impresora.outputFormat(), QPrinter::PdfFormat) << "after Cancel";
    EXPECT_EQ(impresora.outputFileName(), pdf) << "after Cancel";
    EXPECT_TRUE(impresora.pageLayout().pageSize().isEquivalentTo(propio)) << "after Cancel";
    EXPECT_FALSE(QFile::exists(pdf)) << "after Cancel";

    // The printer picked: the job goes there, on the paper of Print Setup.
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    impresora.setPageSize(propio);
    const auto visto = AceptaDialogoImprimir({}, [](QComboBox& salidas) { salidas.setCurrentIndex(0); });
    vp->FilePrintClick();
    EXPECT_TRUE(*visto);
    EXPECT_EQ(impresora.outputFormat(), QPrinter::NativeFormat);
    EXPECT_EQ(impresora.printerName(), "Oficina");
    EXPECT_TRUE(impresora.pageLayout().pageSize().isEquivalentTo(propio))
        << impresora.pageLayout().pageSize().name().toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// Print Preview's own Print button goes through the paper handling of File > Print: a paper of no
// name stays for the printout, for later jobs and in Print Setup.
TEST_F(PdfTest, PreviewPrintButtonKeepsThePaperOfPrintSetup) {
    ASSERT_NE(ventana, nullptr);
    const QPageSize propio(QSizeF(160, 240), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPrinter& impresora = informe::Impresora();
    const struct {
        int pagina;
        const char* medida;
    } casos[] = {{kHojaSumario, "454 x 680 pts"}, {kHojaTension, "680 x 454 pts"}};
    for (const auto& c : casos) {
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        impresora.setPageSize(propio);
        Muestra(c.pagina);
        std::shared_ptr<bool> visto;
        QTimer::singleShot(0, [this, &visto] {
            auto* vista = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (vista == nullptr) return;
            const QString imprime = QCoreApplication::translate("QPrintPreviewDialog", "Print");
            for (QAction* accion : vista->findChildren<QAction*>()) {
                if (accion->text() != imprime) continue;
                visto = AceptaDialogoImprimir();
                accion->trigger();
                break;
            }
            if (vista->isVisible()) vista->reject();
        });
        vp->FilePrintPreviewClick();
        ASSERT_TRUE(visto && *visto) << c.medida;
        EXPECT_EQ(CampoPdfinfo(Info(), "Page size"), QString(c.medida));
        EXPECT_TRUE(impresora.pageLayout().pageSize().isEquivalentTo(propio))
            << impresora.pageLayout().pageSize().name().toStdString();
        QString mostrado;
        QTimer::singleShot(0, [&mostrado] {
            auto* dialogo = qobject_cast<informe::DialogoPagina*>(QApplication::activeModalWidget());
            if (dialogo == nullptr) return;
            mostrado = dialogo->Papel->currentText();
            dialogo->reject();
        });
        vp->FilePrintSetupClick();
        EXPECT_EQ(mostrado, QString("160 x 240 mm")) << c.medida;
        QFile::remove(pdf);
    }
}

// Print Preview's Page setup button is Print Setup: it shows a paper of no name by its size and,
// confirmed, keeps it; the preview goes on showing the page across as it prints.
TEST_F(PdfTest, PreviewPageSetupButtonKeepsThePaperOfPrintSetup) {
    ASSERT_NE(ventana, nullptr);
    const QPageSize propio(QSizeF(160, 240), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPrinter& impresora = informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    impresora.setPageSize(propio);
    impresora.setPageOrientation(QPageLayout::Portrait);
    Muestra(kHojaTension);
    QString mostrado;
    std::optional<bool> apaisada;
    QTimer::singleShot(0, [&] {
        auto* vista = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (vista == nullptr) return;
        const QString configura = QCoreApplication::translate("QPrintPreviewDialog", "Page setup");
        for (QAction* accion : vista->findChildren<QAction*>()) {
            if (accion->text() != configura) continue;
            QTimer::singleShot(0, [&mostrado, vista] {
                auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (auto* pagina = qobject_cast<informe::DialogoPagina*>(dialogo)) {
                    mostrado = pagina->Papel->currentText();
                    pagina->accept();
                } else if (dialogo != nullptr && dialogo != vista) {
                    mostrado = dialogo->metaObject()->className();
                    dialogo->reject();
                }
            });
            accion->trigger();
        }
        apaisada = informe::PaginaApaisada(impresora);
        vista->reject();
    });
    vp->FilePrintPreviewClick();
    EXPECT_EQ(mostrado, QString("160 x 240 mm"));
    EXPECT_EQ(apaisada, std::optional<bool>(true)) << "the chart page across in the preview";
    EXPECT_TRUE(impresora.pageLayout().pageSize().isEquivalentTo(propio))
        << impresora.pageLayout().pageSize().name().toStdString();
    impresora.setPageSize(QPageSize(QPageSize::A4));
}

// Chart pages print across and the Summary upright whatever the shape of the paper and the
// orientation it was set with: File > Print and the preview agree, the preview's Portrait and
// Landscape buttons tell the page's shape, and the printer keeps its paper afterwards.
TEST_F(PdfTest, EachPageTurnsTheSameWayInPrintAndPreviewOnEveryPaperShape) {
    ASSERT_NE(ventana, nullptr);
    ImprimeEnElPapelElegido();
    const auto propio = [](double ancho, double alto) {
        return QPageSize(QSizeF(ancho, alto), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    };
    const struct {
        const char* caso;
        QPageSize papel;
        QPageLayout::Orientation orientacion;
    } papeles[] = {
        {"A5", QPageSize(QPageSize::A5), QPageLayout::Portrait},
        {"A5 across", QPageSize(QPageSize::A5), QPageLayout::Landscape},
        {"160 x 240 mm", propio(160, 240), QPageLayout::Portrait},
        {"240 x 160 mm set as Landscape", propio(240, 160), QPageLayout::Landscape},
        {"445 x 150 mm set as Portrait", propio(445, 150), QPageLayout::Portrait},
    };
    QPrinter& impresora = informe::Impresora();
    for (const auto& p : papeles) {
        for (const int pagina : {kHojaSumario, kHojaTension, kHojaEstadisticas}) {
            const bool apaisada = pagina != kHojaSumario;
            const std::string caso = std::string(p.caso) + ", page " + std::to_string(pagina);
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(pdf);
            impresora.setPageSize(p.papel);
            impresora.setPageOrientation(p.orientacion);
            const QSizeF antes = impresora.pageLayout().fullRect(QPageLayout::Millimeter).size();
            Muestra(pagina);

            vp->FilePrintClick();
            const QStringList medida = CampoPdfinfo(Info(), "Page size").split(' ');
            ASSERT_GE(medida.size(), 3) << caso;
            EXPECT_EQ(medida[0].toDouble() > medida[2].toDouble(), apaisada) << caso << ": File > Print";

            std::optional<bool> vistaApaisada, botonApaisado;
            QTimer::singleShot(0, [&] {
                auto* vista = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
                if (vista == nullptr) return;
                const QSizeF hoja = impresora.pageLayout().fullRect().size();
                vistaApaisada = hoja.width() > hoja.height();
                const QString apaisado = QCoreApplication::translate("QPrintPreviewDialog", "Landscape");
                for (QAction* accion : vista->findChildren<QAction*>()) {
                    if (accion->text() == apaisado) botonApaisado = accion->isChecked();
                }
                vista->reject();
            });
            vp->FilePrintPreviewClick();
            EXPECT_EQ(vistaApaisada, std::optional<bool>(apaisada)) << caso << ": the preview";
            EXPECT_EQ(botonApaisado, std::optional<bool>(apaisada)) << caso << ": the preview's buttons";
            const QSizeF despues = impresora.pageLayout().fullRect(QPageLayout::Millimeter).size();
            EXPECT_NEAR(despues.width(), antes.width(), 0.1) << caso << ": the paper kept";
            EXPECT_NEAR(despues.height(), antes.height(), 0.1) << caso << ": the paper kept";
            QFile::remove(pdf);
        }
    }
    impresora.setPageSize(QPageSize(QPageSize::A4));
    impresora.setPageOrientation(QPageLayout::Portrait);
}

// A paper too small for the page's frame and header, as Qt's print dialog takes it, is refused
// with a message before the job begins: nothing is written, an earlier file stays and no draft is
// left. Print, the report and the preview all refuse it (the preview does not open); 100 x 150 mm
// prints.
TEST_F(PdfTest, PaperTooSmallToPrintOnIsRefusedBeforeTheJob) {
    ASSERT_NE(ventana, nullptr);
    QPrinter& impresora = informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    // The dialog's page properties in millimetres.
    QPageLayout milimetros = impresora.pageLayout();
    milimetros.setUnits(QPageLayout::Millimeter);
    impresora.setPageLayout(milimetros);
    const QByteArray anterior = "%PDF an earlier printout";
    const auto escribeAnterior = [&] {
        QFile f(pdf);
        return f.open(QIODevice::WriteOnly) && f.write(anterior) == anterior.size();
    };
    // The message names the least paper of what is printed.
    const auto aviso = [](const informe::MinimoPapel& m) {
        return QStringLiteral("The paper is too small to print on. Choose a paper of at least %1\u00a0x\u00a0%2\u00a0mm.")
            .arg(m.ancho)
            .arg(m.alto);
    };
    Muestra(kHojaSumario);
    InformeVentana fuente(*ventana);
    const informe::MinimoPapel sumario = informe::MenorPapel(informe->PruebaPagina(fuente, kHojaSumario).legible, false);
    ASSERT_LE(sumario.ancho, 100);
    ASSERT_LE(sumario.alto, 150);
    const struct {
        double ancho, alto;
        bool imprime;
    } casos[] = {{0, 0, false}, {1, 1, false}, {160, 240, true}};
    for (const auto& c : casos) {
        const QString papel = QStringLiteral("%1 x %2 mm").arg(c.ancho).arg(c.alto);
        ASSERT_TRUE(escribeAnterior());
        const std::size_t avisos = dialogs.Messages().size();
        const auto visto = AceptaDialogoImprimir([&c](QComboBox& papeles, QDoubleSpinBox& ancho, QDoubleSpinBox& alto) {
            for (int i = 0; i < papeles.count(); ++i) {
                if (!papeles.itemData(i).isValid()) papeles.setCurrentIndex(i);  // "Custom"
            }
            ancho.setValue(c.ancho);
            alto.setValue(c.alto);
        });
        vp->FilePrintClick();
        ASSERT_TRUE(*visto) << papel.toStdString();
        if (c.imprime) {
            EXPECT_EQ(dialogs.Messages().size(), avisos) << papel.toStdString();
            EXPECT_EQ(Pagina(), "454 x 680") << papel.toStdString();
            EXPECT_GE(CampoPdfinfo(Info(), "Pages").toInt(), 1) << papel.toStdString();
            continue;
        }
        ASSERT_EQ(dialogs.Messages().size(), avisos + 1) << papel.toStdString();
        EXPECT_EQ(dialogs.Messages().back().texto, aviso(sumario)) << papel.toStdString();
        EXPECT_EQ(Lee(pdf), anterior) << papel.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.pdf"}) << papel.toStdString();
    }

    // 1 x 1 mm, left alone in the print dialog of the report and in the preview.
    impresora.setPageSize(QPageSize(QSizeF(1, 1), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    ASSERT_TRUE(escribeAnterior());
    std::size_t avisos = dialogs.Messages().size();
    const auto visto = AceptaDialogoImprimir();
    informe->FormShow(fuente);
    informe->BotonInformeOKClick();
    EXPECT_TRUE(*visto);
    ASSERT_EQ(dialogs.Messages().size(), avisos + 1) << "the report";
    EXPECT_EQ(dialogs.Messages().back().texto, aviso(informe::MenorPapel(informe->PruebaInforme(fuente).legible, false))) << "the report";
    EXPECT_EQ(Lee(pdf), anterior) << "the report";

    avisos = dialogs.Messages().size();
    bool previsto = false;
    QTimer vista;
    vista.setSingleShot(true);
    QObject::connect(&vista, &QTimer::timeout, [&previsto] {
        auto* dialogo = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (dialogo == nullptr) return;
        previsto = true;
        dialogo->reject();
    });
    vista.start(0);
    vp->FilePrintPreviewClick();
    EXPECT_FALSE(previsto) << "no preview of what does not print";
    ASSERT_GE(dialogs.Messages().size(), avisos + 1) << "the preview";
    EXPECT_EQ(dialogs.Messages().back().texto, aviso(sumario)) << "the preview";
    impresora.setPageSize(QPageSize(QPageSize::A4));
}

// On every paper of the Print Setup dialog's PDF list, upright and across, the summary of the
// sample week stands on its one page: every label is there, whole and inside the page, and no other
// text runs into it (A5 across used to lose the rows from "Number of dips" on, A5 upright ran the
// long labels into their values).
TEST_F(PdfTest, SummaryOnEveryPaperPrintsEveryLabelClearOfItsValue) {
    ASSERT_NE(ventana, nullptr);
    const informe::TextosSumarioImpreso t = InformeVentana(*ventana).TextosSumario();
    QStringList etiquetas = {t.etiquetaLugar, t.etiquetaCliente, t.etiquetaNotas};
    for (const auto& [etiqueta, valor] : t.instrumento) etiquetas << etiqueta;
    etiquetas << t.cabeceras;
    etiquetas.removeAll(QString());
    ASSERT_GE(etiquetas.size(), 20);
    for (const QPageSize::PageSizeId papel : {QPageSize::A5, QPageSize::B5, QPageSize::Executive, QPageSize::A4,
                                              QPageSize::Letter, QPageSize::Legal, QPageSize::A3, QPageSize::Tabloid}) {
        for (const auto orientacion : {QPageLayout::Landscape, QPageLayout::Portrait}) {
            SCOPED_TRACE(QPageSize::name(papel).toStdString() + (orientacion == QPageLayout::Landscape ? " across" : " upright"));
            const PaginaCajas pagina = Sumario(papel, orientacion);
            ASSERT_FALSE(pagina.palabras.isEmpty());
            for (const Caja& p : pagina.palabras) {
                EXPECT_TRUE(p.xMin >= 0 && p.xMax <= pagina.ancho && p.yMin >= 0 && p.yMax <= pagina.alto)
                    << p.texto.toStdString() << " outside the page";
            }
            for (const QString& etiqueta : etiquetas) {
                const qsizetype i = BuscaTexto(pagina, etiqueta);
                if (i < 0) {
                    ADD_FAILURE() << etiqueta.toStdString() << " is missing";
                    continue;
                }
                const qsizetype n = etiqueta.split(' ', Qt::SkipEmptyParts).size();
                Caja caja = pagina.palabras[i];
                caja.xMax = pagina.palabras[i + n - 1].xMax;
                for (qsizetype j = 0; j < pagina.palabras.size(); ++j) {
                    if (j >= i && j < i + n) continue;
                    EXPECT_FALSE(caja.Cruza(pagina.palabras[j]))
                        << etiqueta.toStdString() << " runs into " << pagina.palabras[j].texto.toStdString();
                }
            }
        }
    }
}

// The papers the summary was made for print it as they always did, at 12 points: the location
// caption, the last row's label and its value stand where they stood (points from the page's
// top-left corner).
TEST_F(PdfTest, SummaryOnA4AndLetterKeepsItsPlacesAndSize) {
    ASSERT_NE(ventana, nullptr);
    const struct {
        QPageSize::PageSizeId papel;
        QPageLayout::Orientation orientacion;
        double x, lugarY, ultimaY, valorX;
    } casos[] = {
        {QPageSize::A4, QPageLayout::Portrait, 23.76, 75.537, 538.257, 285.36},
        {QPageSize::A4, QPageLayout::Landscape, 33.6, 68.097, 530.817, 403.92},
        {QPageSize::Letter, QPageLayout::Portrait, 24.48, 74.097, 536.817, 293.76},
        {QPageSize::Letter, QPageLayout::Landscape, 31.68, 68.577, 531.297, 380.16},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QPageSize::name(c.papel).toStdString() + (c.orientacion == QPageLayout::Landscape ? " across" : " upright"));
        const PaginaCajas pagina = Sumario(c.papel, c.orientacion);
        const qsizetype lugar = BuscaTexto(pagina, "Recording location");
        const qsizetype ultima = BuscaTexto(pagina, "Number of rapid voltage changes");
        ASSERT_GE(lugar, 0);
        ASSERT_GE(ultima, 0);
        const Caja& l = pagina.palabras[lugar];
        const Caja& u = pagina.palabras[ultima];
        EXPECT_NEAR(l.xMin, c.x, 0.01);
        EXPECT_NEAR(l.yMin, c.lugarY, 0.01);
        EXPECT_NEAR(l.yMax - l.yMin, 13.406, 0.01) << "12 points";
        EXPECT_NEAR(u.xMin, c.x, 0.01);
        EXPECT_NEAR(u.yMin, c.ultimaY, 0.01);
        EXPECT_NEAR(u.yMax - u.yMin, 13.406, 0.01) << "12 points";
        const auto valor = std::find_if(pagina.palabras.begin(), pagina.palabras.end(), [&](const Caja& p) {
            return p.yMin == u.yMin && p.xMin > pagina.palabras[ultima + 4].xMax;
        });
        ASSERT_NE(valor, pagina.palabras.end());
        EXPECT_NEAR(valor->xMin, c.valorX, 0.01);
    }
}

}  // namespace

namespace {

// The printed chart whose title is `titulo`.
const Operacion* GraficoTitulado(const LienzoGrabador& lienzo, const QStringList& titulo) {
    for (const Operacion& o : lienzo.ops) {
        if (o.tipo == Operacion::Grafico && o.grafico.titulo == titulo) return &o;
    }
    return nullptr;
}

bool Entero(const QString& texto) {
    bool ok = false;
    texto.toInt(&ok);
    return ok;
}

}  // namespace

// The default report prints the statistics histograms just before the dips chart: the dips chart
// still names the page's voltage classes, titles and counts, and its title on the page stands in
// the gap above its cell, clear of the histogram over it.
TEST_F(PdfTest, ReportDipsChartShowsThePagesClassesTitlesAndCounts) {
    ASSERT_NE(ventana, nullptr);
    Muestra(kHojaDips);
    const GraficoVisto pagina = test::LeeGrafico(*ventana->GrDips);
    ASSERT_EQ(pagina.abajo.etiquetas.size(), 10);
    ASSERT_EQ(pagina.abajo.etiquetas.front(), "[1000,460]");

    const LienzoGrabador lienzo = Informe();
    ASSERT_TRUE(informe->CBStatistics->isChecked() && informe->CBDipsSwells->isChecked());
    const std::vector<Operacion> graficos = lienzo.De(Operacion::Grafico);
    ASSERT_GE(graficos.size(), 2u);
    const Operacion& dips = graficos.back();
    const GraficoVisto& impreso = dips.grafico;
    EXPECT_EQ(impreso.abajo.etiquetas, pagina.abajo.etiquetas) << impreso.abajo;
    EXPECT_EQ(impreso.abajo.titulo, pagina.abajo.titulo);
    EXPECT_EQ(impreso.izquierdo.titulo, pagina.izquierdo.titulo);
    EXPECT_EQ(impreso.izquierdo.minimo, pagina.izquierdo.minimo);
    EXPECT_EQ(impreso.izquierdo.maximo, pagina.izquierdo.maximo);
    EXPECT_GT(impreso.izquierdo.etiquetas.size(), 1) << impreso.izquierdo;
    for (const QString& e : impreso.izquierdo.etiquetas) EXPECT_TRUE(Entero(e)) << e.toStdString();
    EXPECT_EQ(impreso.leyenda, pagina.leyenda);

    const Operacion* titulo = nullptr;
    for (const Operacion& o : lienzo.De(Operacion::Texto)) {
        if (o.texto.startsWith("Dips and Swells. From")) titulo = &o;
    }
    ASSERT_NE(titulo, nullptr);
    const Operacion& antes = graficos[graficos.size() - 2];
    ASSERT_LT(antes.d, dips.b) << "the histogram stands on the same page above the dips chart";
    EXPECT_GE(titulo->b, antes.d) << "under the histogram's cell";
    EXPECT_LE(titulo->b + 10 * titulo->puntos, dips.b) << "above the dips chart's cell";
}

// Printed after the harmonics histograms (the default report ticks both), a transient shows the
// same axes, labels and legend as printed alone, with the range and channels of the page's chart.
TEST_F(PdfTest, ReportTransientKeepsItsOwnAxesAfterTheHarmonicsHistogram) {
    ASSERT_NE(ventana, nullptr);
    Muestra(kHojaTransitorios);
    const GraficoVisto pagina = test::LeeGrafico(*ventana->GrTrans);
    QStringList canales;
    for (int i = 0; i < ventana->GrTrans->seriesCount(); ++i) canales << ventana->GrTrans->series(i)->title();
    ASSERT_FALSE(canales.isEmpty());

    const LienzoGrabador completo = Informe();
    ASSERT_EQ(informe->ComboArmonicos->currentText(), "Histogram");
    ASSERT_TRUE(informe->CBArmonicos->isChecked() && informe->CBTransit->isChecked());
    const LienzoGrabador solo = Informe([this] { SoloFamilia(informe->CBTransit); });
    const Operacion* despues = GraficoTitulado(completo, pagina.titulo);
    const Operacion* aislado = GraficoTitulado(solo, pagina.titulo);
    ASSERT_NE(despues, nullptr);
    ASSERT_NE(aislado, nullptr);
    const GraficoVisto& t = despues->grafico;
    const GraficoVisto& a = aislado->grafico;
    EXPECT_EQ(t.izquierdo.etiquetas, a.izquierdo.etiquetas) << t.izquierdo;
    EXPECT_EQ(t.abajo.etiquetas, a.abajo.etiquetas) << t.abajo;
    EXPECT_FALSE(t.abajo.etiquetas.isEmpty()) << "milliseconds";
    for (const auto& [eje, aparte] : {std::pair{&t.izquierdo, &a.izquierdo}, std::pair{&t.abajo, &a.abajo},
                                      std::pair{&t.derecho, &a.derecho}}) {
        EXPECT_EQ(eje->titulo, aparte->titulo);
        EXPECT_EQ(eje->visible, aparte->visible);
    }
    EXPECT_EQ(t.leyenda, canales);
    EXPECT_EQ(a.leyenda, canales);
    EXPECT_EQ(t.izquierdo.titulo, pagina.izquierdo.titulo);
    EXPECT_DOUBLE_EQ(t.abajo.minimo, pagina.abajo.minimo);
    EXPECT_DOUBLE_EQ(t.abajo.maximo, pagina.abajo.maximo);
}

// The report's transients set the main window's channel boxes as they are printed; afterwards the
// boxes follow the active page again: Voltage and Amps shows all eight channels.
TEST_F(PdfTest, ChannelBoxesFollowTheActivePageAfterTheReport) {
    ASSERT_NE(ventana, nullptr);
    Muestra(kHojaTension);
    const auto cajas = [this] {
        std::vector<std::pair<bool, bool>> estado;
        for (const QCheckBox* caja : vp->CheckCanal) estado.emplace_back(caja->isEnabled(), caja->isChecked());
        return estado;
    };
    const auto antes = cajas();
    ASSERT_EQ(antes.size(), 8u);
    ASSERT_EQ(antes[7], std::make_pair(true, true)) << "the page shows channel 8";
    const LienzoGrabador lienzo = Informe([this] { SoloFamilia(informe->CBTransit); });
    ASSERT_FALSE(lienzo.De(Operacion::Grafico).empty()) << "a transient was printed";
    EXPECT_EQ(cajas(), antes);
}
