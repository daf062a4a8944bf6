// Every text the program shows comes from the catalogue: in a pseudo-language made from the
// template, where each text's letters are full-width and the text stands between ⟦ ⟧, a message
// that holds a plain Latin letter outside what was put into it (a file name, the system's words)
// was written past the catalogue.

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ByteWriter.h"
#include "Dialogs.h"
#include "Idioma.h"
#include "Impresora.h"
#include "KvdFile.h"
#include "MotivosGrabacion.h"
#include "MotivosLectura.h"
#include "Records.h"
#include "TextosConversion.h"
#include "Translation.h"
#include "UiTestApp.h"
#include "VAMO_dlgdown.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "convert/G6xLogStoreBuilder.h"
#include "ui/MainWindowTest.h"

using namespace lumetra;

namespace {

// A text of the template in the pseudo-language: its letters full-width, escapes and
// placeholders kept as they are.
QString Marca(const QString& crudo) {
    QString out = QStringLiteral("⟦");
    for (qsizetype i = 0; i < crudo.size(); ++i) {
        const QChar c = crudo[i];
        if ((c == '\\' || c == '%') && i + 1 < crudo.size()) {
            out += c;
            out += crudo[++i];
        } else if (c.unicode() < 128 && c.isLetter()) {
            out += QChar(c.unicode() + (c.isUpper() ? 0xFF21 - 'A' : 0xFF41 - 'a'));
        } else {
            out += c;
        }
    }
    return out + QStringLiteral("⟧");
}

// The catalogue of the pseudo-language, made from the template: every entry's text marked.
QString CataloguePseudo(const QString& plantilla) {
    QFile pot(plantilla);
    if (!pot.open(QIODevice::ReadOnly)) return {};
    QString out;
    QTextStream in(&pot);
    QString msgid;
    bool enMsgid = false;
    while (!in.atEnd()) {
        const QString linea = in.readLine();
        if (linea.startsWith("msgid \"")) {
            msgid = linea.mid(7, linea.size() - 8);
            enMsgid = true;
            out += linea + '\n';
        } else if (enMsgid && linea.startsWith('"')) {
            msgid += linea.mid(1, linea.size() - 2);
            out += linea + '\n';
        } else if (linea.startsWith("msgstr ")) {
            enMsgid = false;
            out += msgid.isEmpty() ? QStringLiteral("msgstr \"Language: eo\\nContent-Type: text/plain; charset=UTF-8\\n\"\n")
                                   : "msgstr \"" + Marca(msgid) + "\"\n";
        } else if (!linea.startsWith('"')) {
            out += linea + '\n';
        }
    }
    return out;
}

// The part of a message outside the catalogue's texts and outside what was put into them (`libres`:
// file names, the system's words, numbers): empty for a message wholly from the catalogue, each of
// its places filled.
QString SinMarcar(QString texto, const QStringList& libres) {
    if (!texto.contains(QStringLiteral("⟦"))) return texto.isEmpty() ? QStringLiteral("(empty)") : texto;
    for (const QString& libre : libres) texto.remove(libre);
    texto.remove(QRegularExpression("0x[0-9A-F]+"));
    return texto.contains(QRegularExpression("[A-Za-z]|%L?\\d")) ? texto : QString();
}

// What a name from outside may hold that a text's places, markup, a title's mark of changes or a
// shortcut look like: every file name and every typed text of these tests begins with it, and must
// reach the message as it is.
const QString kComoPlazas = QStringLiteral("Site%2C1 a%1b %99 %L1 %% %n <b>b a&lt;b x<br>y st[*]ar & ");

// The system's words for its errors, which the system translates.
QStringList PalabrasDelSistema() {
    QStringList palabras;
    for (int e = 1; e < 134; ++e) palabras << QString::fromUtf8(std::strerror(e));
    std::sort(palabras.begin(), palabras.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return palabras;
}

class PseudoLanguage : public test::MainWindowTest {
protected:
    static void SetUpTestSuite() {
        test::App();
        carpeta_ = new QTemporaryDir;
        ASSERT_TRUE(QDir(carpeta_->path()).mkpath("eo/LC_MESSAGES"));
        QFile po(carpeta_->filePath("eo.po"));
        ASSERT_TRUE(po.open(QIODevice::WriteOnly));
        const QString texto = CataloguePseudo(LUMETRA_TEMPLATE);
        ASSERT_FALSE(texto.isEmpty());
        po.write(texto.toUtf8());
        po.close();
        const QString mo = carpeta_->filePath("eo/LC_MESSAGES/lumetra.mo");
        ASSERT_EQ(QProcess::execute(LUMETRA_MSGFMT, {"-o", mo, po.fileName()}), 0);
    }
    static void TearDownTestSuite() { delete carpeta_; }

    void SetUp() override {
        test::StartTranslation("eo.UTF-8", carpeta_->path());
        ASSERT_EQ(Traduce("Voltage"), Marca("Voltage")) << "the pseudo-language is not spoken";
        sistema_ = PalabrasDelSistema();  // in the language now spoken
        ASSERT_TRUE(dir.isValid());
        MainWindowTest::SetUp();
    }

    // The path of a file of the test, its name beginning with what looks like places of a text.
    QString Ruta(const QString& nombre) const { return dir.filePath(kComoPlazas + nombre); }

    QString Escribe(const QString& nombre, const std::string& bytes) {
        const QString ruta = Ruta(nombre);
        std::ofstream(ruta.toStdString(), std::ios::binary) << bytes;
        return ruta;
    }
    QString Escribe(const QString& nombre, const std::vector<std::uint8_t>& bytes) {
        return Escribe(nombre, std::string(bytes.begin(), bytes.end()));
    }

    // Every message shown since the last call, each wholly in the pseudo-language.
    void ExpectMarked(const QString& caso, const QStringList& libres) {
        const QStringList mensajes = dialogs.MessageTexts().mid(vistos_);
        vistos_ = dialogs.MessageTexts().size();
        EXPECT_FALSE(mensajes.isEmpty()) << caso.toStdString() << ": no message";
        for (const QString& m : mensajes) {
            EXPECT_EQ(SinMarcar(m, libres + sistema_).toStdString(), "")
                << caso.toStdString() << ": " << m.toStdString();
        }
    }

    static inline QTemporaryDir* carpeta_ = nullptr;
    QTemporaryDir dir;
    qsizetype vistos_ = 0;
    QStringList sistema_;
};

std::string Serializa(const BaseEvent& registro) {
    ByteWriter out;
    registro.EscribeFichero(out);
    return out.buffer();
}

// A recording of `n` measurements, and the bytes of its records.
std::string Grabacion(int n, std::string* registrosBytes = nullptr) {
    ListaRegistros registros;
    for (int i = 0; i < n; ++i) {
        auto m = std::make_unique<Medida>();
        m->Tiempo = 46000.5 + i;
        m->Presente[0] = true;
        if (registrosBytes) *registrosBytes += Serializa(*m);
        registros.push_back(std::move(m));
    }
    return DatosKVD(registros, {}, Configuration{});
}

// Every outcome of reading a data file (.kvd, .zlb, .dat) told through File > Open.
TEST_F(PseudoLanguage, EveryReadingOutcomeIsToldInTheLanguage) {
    std::string registros;
    const std::string buena = Grabacion(2, &registros);
    const std::size_t inicioRegistros = buena.size() - registros.size();
    const std::size_t segundo = inicioRegistros + registros.size() / 2;
    std::string claseDesconocida = buena;
    claseDesconocida[segundo] = 'E';
    std::string cuentaNegativa = buena;
    cuentaNegativa.replace(inicioRegistros - 4, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    auto dip = std::make_unique<Dip>();
    dip->Canal = 9;
    std::string canal = Grabacion(1) + Serializa(*dip);
    canal.replace(inicioRegistros - 4, 4, std::string("\x02\x00\x00\x00", 4));
    ByteWriter texto;
    texto.bytes("Fichero KVD V 2.0");
    texto.i32(1000);

    G6xLogStoreBuilder sinCableado, fechaMala, horaMala, configuracionCortada, bloqueCortado;
    sinCableado.tag(257).u16(2005).u8(3).u8(4).tag(258).u8(9).u8(5).u8(7).u16(42).end();
    fechaMala.tag(256).u8(4).tag(257).u16(2005).u8(13).u8(4).tag(258).u8(9).u8(5).u8(7).u16(42).end();
    horaMala.tag(256).u8(4).tag(257).u16(2005).u8(3).u8(4).tag(258).u8(25).u8(5).u8(7).u16(42).end();
    configuracionCortada.tag(256).u8(4).tag(257).u16(2005).u8(3).u8(4).tag(258).u8(9).u8(5).u8(7).u16(42).tag(266);
    bloqueCortado.configuration(5, {{266, 0, 1, 0}});
    bloqueCortado.tag(259).u48(1000).entry(266, 0, 1, 2, 3).end();
    bloqueCortado.tag(259).u48(2000).entry(266, 0, 1, 2, 3);

    ASSERT_EQ(::mkfifo(Ruta("pipe.kvd").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(Ruta("folder.kvd")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(Ruta("folder.dat")));
    // The kernel refuses to read a process's memory at its first byte.
    ASSERT_TRUE(QFile::link("/proc/self/mem", Ruta("unreadable.kvd")));
    ASSERT_TRUE(QFile::link("/proc/self/mem", Ruta("unreadable.dat")));

    const QString casos[] = {
        Ruta("missing.kvd"),
        Ruta("folder.kvd"),
        Ruta("pipe.kvd"),
        Ruta("unreadable.kvd"),
        Escribe("empty.kvd", std::string()),
        Escribe("text.kvd", std::string("a letter, not a recording")),
        Escribe("version.kvd", "Fichero KVD V 3.0" + std::string(100, '\0')),
        Escribe("norecords.kvd", Grabacion(0)),
        Escribe("cut.kvd", buena.substr(0, buena.size() - 3)),
        Escribe("cutheader.kvd", buena.substr(0, 30)),
        Escribe("kind.kvd", claseDesconocida),
        Escribe("count.kvd", cuentaNegativa),
        Escribe("channel.kvd", canal),
        Escribe("length.kvd", texto.buffer() + "abc"),
        Escribe("old.zlb", "Fichero ZLB V 1.0" + std::string("\x05\x00\x00\x00", 4) + std::string(10, '\0')),
        Escribe("old3.zlb", "Fichero ZLB V 3.0" + std::string(10, '\0')),
        Ruta("missing.dat"),
        Ruta("folder.dat"),
        Ruta("unreadable.dat"),
        Escribe("empty.dat", std::string()),
        Escribe("wiring.dat", sinCableado.bytes),
        Escribe("date.dat", fechaMala.bytes),
        Escribe("time.dat", horaMala.bytes),
        Escribe("configuration.dat", configuracionCortada.bytes),
        Escribe("block.dat", bloqueCortado.bytes),
    };
    for (const QString& fichero : casos) {
        dialogs.QueueFile(fichero);
        vp->FileOpenClick();
        ExpectMarked(QFileInfo(fichero).fileName(), {fichero});
    }
}

// A log store larger than the memory is refused before it is read, in the language.
TEST_F(PseudoLanguage, AFileLargerThanTheMemoryIsRefusedInTheLanguage) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer stops the program where the memory would throw";
#endif
    const QString fichero = Ruta("huge.dat");
    const bool grande = std::ofstream(fichero.toStdString()).good() &&
                        ::truncate(fichero.toLocal8Bit().constData(), off_t{1} << 42) == 0;
    if (!grande) GTEST_SKIP() << "the file system holds no sparse file of that size";
    dialogs.QueueFile(fichero);
    vp->FileOpenClick();
    ExpectMarked("huge.dat", {fichero});
}

// What a download of a handheld analyser tells: a damaged log store, a screen picture that is
// missing or no picture, nothing to show.
TEST_F(PseudoLanguage, TheHandheldDownloadsTroublesAreToldInTheLanguage) {
    G6xLogStoreBuilder bloqueCortado;
    bloqueCortado.configuration(5, {{266, 0, 1, 0}});
    bloqueCortado.tag(259).u48(1000).entry(266, 0, 1, 2, 3).end();
    bloqueCortado.tag(259).u48(2000).entry(266, 0, 1, 2, 3);
    const QString almacen = Escribe("Data1.DAT", bloqueCortado.bytes);
    const QString noImagen = Escribe("G6xScreen.bmp", std::string("BM not a picture"));
    const QString falta = Ruta("none.bmp");
    vp->AbreDescargaG6x(almacen, noImagen);
    ExpectMarked("damaged log store, no picture", {almacen, noImagen});
    vp->AbreDescargaG6x(Ruta("none.dat"), falta);
    ExpectMarked("nothing downloaded", {Ruta("none.dat"), falta});
}

// Every reason a reader gives, and every reason of a save, told in the language.
TEST_F(PseudoLanguage, EveryReasonOfAReadOrASaveIsToldInTheLanguage) {
    for (int t = 1; t <= static_cast<int>(MotivoLectura::Tipo::NoEsImagen); ++t) {
        const MotivoLectura m{.tipo = static_cast<MotivoLectura::Tipo>(t), .valor = 69, .byte = 812, .total = 4096,
                              .error = EIO};
        // As the window shows it: the system's own words are never shown alone.
        const QString texto =
            Traduce("The file %1 could not be opened: %2").arg(Ruta("week.kvd"), TraduceMotivoLectura(m));
        EXPECT_EQ(SinMarcar(texto, QStringList{Ruta("week.kvd")} + sistema_).toStdString(), "") << m;
    }
    // The save's reasons as its code words them: each wording of the template's, its places
    // filled with the system's words, a path, or another reason.
    QFile pot(LUMETRA_TEMPLATE);
    ASSERT_TRUE(pot.open(QIODevice::ReadOnly));
    const QString plantilla = QString::fromUtf8(pot.readAll());
    const QRegularExpression entrada("msgctxt \"save\"\nmsgid \"([^\"]*)\"");
    const QString ruta = Ruta(".week.kvd.tmp");
    const QString otro = "write failed: " + QString::fromUtf8(std::strerror(ENOSPC));
    int motivos = 0;
    for (auto it = entrada.globalMatch(plantilla); it.hasNext(); ++motivos) {
        QString motivo = it.next().captured(1);
        motivo.replace("%1", motivo.contains("%2") ? otro : QString::fromUtf8(std::strerror(EACCES)));
        const bool temporal = motivo.startsWith(otro) && motivo.contains("temporary");
        motivo.replace("%2", temporal ? ruta : QString::fromUtf8(std::strerror(EXDEV)));
        const QString texto = TraduceMotivoGrabacion(motivo.toStdString());
        EXPECT_EQ(SinMarcar(texto, QStringList{ruta} + sistema_).toStdString(), "") << motivo.toStdString();
        AvisaNotaGrabacion(vp.get(), ruta, motivo.toStdString());
        ExpectMarked(motivo, {ruta});
    }
    ASSERT_GT(motivos, 0) << "no reason of a save found in the template";
}

// What a conversion of a download tells: the damage it skipped, the screens the library refused,
// a library it could not use.
TEST_F(PseudoLanguage, EveryWarningOfAConversionIsToldInTheLanguage) {
    InformeConversion uno, varios, sinEscala;
    uno.FechasInvalidas = 1;
    varios.FueraDeImagen = 3;
    sinEscala.EscalaInvalida = true;
    const QString textos[] = {
        TextoDanos(uno),
        TextoDanos(varios),
        TextoDanos(sinEscala),
        TextoRechazosQ58({{3, 100}}),
        TextoRechazosQ58({{1, 1}, {4, 2}, {9, 3}}),
        TextoAvisoQ58(kAvisoSinBibliotecaQ58),
        TextoAvisoQ58(kAvisoSinFuncionQ58),
    };
    for (const QString& texto : textos) EXPECT_EQ(SinMarcar(texto, {}).toStdString(), "") << texto.toStdString();
}

// A paper too small for the pages is refused, naming the least paper, and saying so when the same
// paper turned prints them.
TEST_F(PseudoLanguage, EveryRefusalOfAPaperIsToldInTheLanguage) {
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setPageSize(QPageSize(QPageSize::A4));
    impresora.setPageOrientation(QPageLayout::Portrait);
    using informe::PruebaPapel;
    const PruebaPapel pruebas[] = {
        {[](QSizeF mm) { return mm.width() >= 300 && mm.height() >= 400; }, false},
        {[](QSizeF mm) { return mm.width() >= 250; }, true},
    };
    for (const PruebaPapel& prueba : pruebas) {
        EXPECT_FALSE(informe::PapelAdmitido(impresora, vp.get(), prueba));
        ExpectMarked(prueba.girable ? "paper refused, turned prints" : "paper refused", {});
    }
}

// The choosers' questions: a file to replace, a file or a folder not found.
TEST_F(PseudoLanguage, EveryQuestionOfTheChoosersIsAskedInTheLanguage) {
    const QString semana = Escribe("week.kvd", Grabacion(1));
    struct Caso {
        const FileRequest& peticion;
        QString escrito;
    };
    const Caso casos[] = {
        {vp->SaveDialog1, kComoPlazas + "week.kvd"},
        {vp->OpenDialog1, kComoPlazas + "missing.kvd"},
        {vp->OpenDialog1, kComoPlazas + "nofolder/"},
    };
    for (const Caso& c : casos) {
        const std::unique_ptr<QFileDialog> chooser = CreateFileChooser(vp.get(), c.peticion);
        chooser->setDirectory(dir.path());
        auto* nombre = chooser->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nombre, nullptr);
        nombre->setText(c.escrito);
        QStringList preguntas;
        QTimer responde;
        QObject::connect(&responde, &QTimer::timeout, [&preguntas] {
            if (auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                preguntas << caja->windowTitle() << caja->text();
                EXPECT_EQ(caja->textFormat(), Qt::PlainText) << caja->text().toStdString();
                caja->done(QMessageBox::No);
            }
        });
        responde.start(0);
        AcceptNamedFile(*chooser);
        ASSERT_EQ(preguntas.size(), 2) << c.escrito.toStdString() << ": no question";
        for (const QString& p : preguntas) {
            EXPECT_EQ(SinMarcar(p, {semana, c.escrito, kComoPlazas + "week.kvd"}).toStdString(), "") << p.toStdString();
        }
    }
}

// Every error of the handheld analysers' library, and one it does not know.
TEST_F(PseudoLanguage, EveryErrorOfTheHandheldLibraryIsToldInTheLanguage) {
    for (int codigo = 0; codigo <= 16; ++codigo) {
        EXPECT_EQ(SinMarcar(TextoErrorG6x(codigo), {}).toStdString(), "") << codigo;
    }
}

}  // namespace
