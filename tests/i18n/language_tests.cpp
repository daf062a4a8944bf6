// The program speaks the language that its environment names: the main window's menus and the data
// window's page captions come from the catalogue of that language, regions told apart (pt_BR and
// pt_PT, zh_CN and zh_TW) also where the locale is not installed on the machine; under C or a
// language without a catalogue they stay English. The program's own catalogues, where built, give
// every menu a translated title and accelerators that differ within each menu, and fixed-size
// dialogs in which every control shows whole.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QPrinter>
#include <QProgressDialog>
#include <QFontDatabase>
#include <QStyle>

#include <map>
#include <memory>
#include <set>

#include "AvanceTrabajo.h"
#include "Chart.h"
#include "ColumnasExportar.h"
#include "DialogoPagina.h"
#include "Dialogs.h"
#include "DibujaFormasOnda.h"
#include "ExportDialog.h"
#include "Impresora.h"
#include "InformeVentana.h"
#include "LocaleFormats.h"
#include "MotivosGrabacion.h"
#include "ProgresoImpresion.h"
#include "Startup.h"
#include "SummaryPage.h"
#include "Translation.h"
#include "BarraHoja.h"
#include "VAMO_dlgsettingsM620.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "fixtures/EventLoop.h"
#include "report/LienzoGrabador.h"
#include "ui/DialogosFijos.h"
#include "ui/Idioma.h"
#include "ui/MainWindowTest.h"
#include "ui/UiTestApp.h"

using namespace lumetra;
using namespace lumetra::test;

namespace {

struct Captions {
    QString file;
    QString summary;
};

Captions CaptionsOfNewWindows() {
    TVP vp;
    TVen1 window(&vp);
    return {vp.File1->title(), window.HojaPestanyas->tabText(0)};
}

class LanguageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(locale.isValid());
        const std::map<QString, Captions> catalogues = {
            {"de", {"&Datei", QString::fromUtf8("Übersicht")}},
            {"pt_BR", {"&Arquivo", "Resumo"}},
            {"pt_PT", {"&Ficheiro", QString::fromUtf8("Sumário")}},
            {"zh_CN", {QString::fromUtf8("文件(&F)"), QString::fromUtf8("概要")}},
            {"zh_TW", {QString::fromUtf8("檔案(&F)"), QString::fromUtf8("摘要")}},
        };
        for (const auto& [language, captions] : catalogues) Compile(language, captions);
    }
    void TearDown() override {
        StartTranslation("C", locale.path());
        UiTest::TearDown();
    }

    void Compile(const QString& language, const Captions& captions) {
        const QString po = locale.filePath(language + ".po");
        QFile file(po);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n");
        file.write("msgid \"&File\"\nmsgstr \"" + captions.file.toUtf8() + "\"\n\n");
        file.write("msgid \"Summary\"\nmsgstr \"" + captions.summary.toUtf8() + "\"\n");
        file.close();
        const QString folder = language + "/LC_MESSAGES";
        ASSERT_TRUE(QDir(locale.path()).mkpath(folder));
        ASSERT_EQ(QProcess::execute(LUMETRA_MSGFMT, {"--check", "-o", locale.filePath(folder + "/lumetra.mo"), po}), 0);
    }

    QTemporaryDir locale;
};

TEST_F(LanguageTest, MenusAndPagesFollowTheEnvironmentsLanguage) {
    const struct {
        const char* lang;
        const char* language;  // LANGUAGE, or none
        const char* file;
        const char* summary;
    } cases[] = {
        {"de_DE.UTF-8", nullptr, "&Datei", "Übersicht"},   // installed on the machine
        {"de_AT.UTF-8", nullptr, "&Datei", "Übersicht"},   // not installed: the language still counts
        {"de_DE", nullptr, "&Datei", "Übersicht"},
        {"pt_BR.UTF-8", nullptr, "&Arquivo", "Resumo"},
        {"pt_PT.UTF-8", nullptr, "&Ficheiro", "Sumário"},
        {"zh_CN.UTF-8", nullptr, "文件(&F)", "概要"},
        {"zh_TW.UTF-8", nullptr, "檔案(&F)", "摘要"},
        {"zh_TW.Big5", nullptr, "檔案(&F)", "摘要"},
        {"de_DE.UTF-8", "zh_TW", "檔案(&F)", "摘要"},     // LANGUAGE comes first
        {"C", nullptr, "&File", "Summary"},
        {"C.UTF-8", nullptr, "&File", "Summary"},
        {"POSIX", nullptr, "&File", "Summary"},
        {"", nullptr, "&File", "Summary"},
        {"fr_FR.UTF-8", nullptr, "&File", "Summary"},      // no catalogue
        {"xx_YY.UTF-8", nullptr, "&File", "Summary"},      // no such language
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + c.lang + (c.language ? std::string(" LANGUAGE=") + c.language : ""));
        StartTranslation(c.lang, locale.path(), c.language);
        const Captions captions = CaptionsOfNewWindows();
        EXPECT_EQ(captions.file, QString::fromUtf8(c.file));
        EXPECT_EQ(captions.summary, QString::fromUtf8(c.summary));
    }
}

// Texts that the program sets while it runs, after its forms have translated themselves: an axis
// title of a chart, a status text of the RQM620 settings, the names of the export boxes.
class RunTimeTextTest : public UiTest {
protected:
    void TearDown() override {
        StartTranslation("C", folder);
        UiTest::TearDown();
    }
    // The sample recording opened in `vp` as the Open command opens it; its window, or null.
    static TVen1* OpenSample(TVP& vp, ScriptedDialogs& dialogs) {
        vp.show();
        dialogs.QueueFile(QStringLiteral(LUMETRA_SAMPLE));
        vp.FileOpenClick();
        QApplication::processEvents();
        return vp.VentanaDatosActiva();
    }
    const QString folder = LUMETRA_LOCALE_DIR;
};

TEST_F(RunTimeTextTest, TextsSetWhileTheProgramRunsFollowTheLanguage) {
    if (!QFile::exists(folder + "/de/LC_MESSAGES/lumetra.mo")) GTEST_SKIP() << "no catalogue po/de.po";
    StartTranslation("de_DE.UTF-8", folder);
    const auto german = [](const char* english, const QString& shown) {
        EXPECT_EQ(shown.toStdString(), Traduce(english).toStdString());
        EXPECT_NE(shown.toStdString(), english);
    };
    plot::Chart chart;
    charts::PreparaGraficoFormaOnda(chart, false);
    german("Volts", chart.leftAxis().style().title);
    german("Amps", chart.rightAxis().style().title);
    TVP vp;
    german("Peak Voltage", vp.ExportDialog->CheckBoxesNames().value(2));
    // The names the choosers propose for a new file, their extensions kept.
    EXPECT_EQ(vp.SaveDialog1.fichero.toStdString(), "Unbenannt.kvd");
    const auto* exportado = vp.ExportDialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(exportado, nullptr);
    EXPECT_EQ(exportado->text().toStdString(), "Unbenannt.txt");
    TDlgSettingsM620 settings(vp, &vp);
    settings.ClickBotonCancelar();
    german("Closing", settings.StatusBarM620->currentMessage());
}

// What the pages write themselves after the forms' translation reaches the screen in the language:
// the unit after the Statistics page's percentiles (apart from the axis title of the same English
// word), the Dips and Swells legend, and the Energy page's units of its aggregation interval.
TEST_F(RunTimeTextTest, PagesWriteUnitsAndLegendsInTheLanguage) {
    const struct {
        const char* language;
        const char* volts;   // after the percentile's number
        const char* legend;  // of the third class of durations
        const char* minutes;
        const char* seconds;
    } cases[] = {
        {"ru", " V", "0,5s < t < 1s", "мин", "с"},
        {"tr", " V", "0,5s < t < 1s", "dk", "sn"},
        {"zh_CN", " V", "0.5s < t < 1s", "分", "秒"},
        {"zh_TW", " V", "0.5s < t < 1s", "分", "秒"},
        {"es", " V", "0,5s < t < 1s", "min", "s"},
        {"de", " V", "0,5s < t < 1s", "min", "s"},
        {"fr", " V", "0,5s < t < 1s", "min", "s"},
    };
    for (const auto& c : cases) {
        if (!QFile::exists(folder + "/" + c.language + "/LC_MESSAGES/lumetra.mo")) continue;
        SCOPED_TRACE(c.language);
        StartTranslation((QString(c.language) + ".UTF-8").toUtf8().constData(), folder);
        ScriptedDialogs dialogs;
        auto vp = std::make_unique<TVP>();
        TVen1* v = OpenSample(*vp, dialogs);
        ASSERT_NE(v, nullptr);
        v->AseguraPaginaDibujada(kHojaEstadisticas);
        v->AseguraPaginaDibujada(kHojaDips);
        EXPECT_TRUE(v->Percentil5->text().endsWith(QString::fromUtf8(c.volts))) << v->Percentil5->text().toStdString();
        ASSERT_EQ(v->GrDips->seriesCount(), 7);
        EXPECT_EQ(v->GrDips->series(2)->title().toStdString(), c.legend);
        QStringList units;
        for (const QLabel* label : v->ToolBar5->findChildren<QLabel*>()) units << label->text();
        EXPECT_TRUE(units.contains(QString::fromUtf8(c.minutes)) && units.contains(QString::fromUtf8(c.seconds)))
            << units.join(" | ").toStdString();
        test::CierraSinPreguntar(vp);
    }
}

// The labels of the interruption bands on a chart: the marks of its label series.
QStringList BandLabels(const plot::Chart& chart) {
    QStringList labels;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        const plot::ChartSeries& s = *chart.series(i);
        if (s.kind() != plot::SeriesKind::Point || s.pointerVisible() || s.marks().style != plot::MarkStyle::Label) continue;
        for (int k = 0; k < s.count(); ++k) labels << s.label(k);
    }
    return labels;
}

// Durations read in the units of the language: the label of the sample's interruption band on the
// Voltage and Amps page, and the recording interval on the Summary page and the printed summary.
// Without a catalogue they keep their English letters.
TEST_F(RunTimeTextTest, DurationsReadInTheLanguagesUnits) {
    const struct {
        const char* lang;
        const char* catalogue;  // none for English
        const char* band;
        const char* interval;
    } cases[] = {
        {"C", nullptr, "3m:20s", "0h 10m 0s 0ms"},
        {"de_DE.UTF-8", "de", "3 min 20 s", "0 h 10 min 0 s 0 ms"},
        {"ru_RU.UTF-8", "ru", "3 мин 20 с", "0 ч 10 мин 0 с 0 мс"},
    };
    for (const auto& c : cases) {
        if (c.catalogue != nullptr && !QFile::exists(folder + "/" + c.catalogue + "/LC_MESSAGES/lumetra.mo")) continue;
        SCOPED_TRACE(c.lang);
        StartTranslation(c.lang, folder);
        ScriptedDialogs dialogs;
        std::unique_ptr<Formularios> forms = CreaFormularios({});
        TVen1* v = OpenSample(*forms->VP, dialogs);
        ASSERT_NE(v, nullptr);
        v->AseguraPaginaDibujada(kHojaTension);
        QStringList bands;
        for (const plot::Chart* chart : v->Panel(kPanelTension).Graficos) {
            if (chart != nullptr) bands << BandLabels(*chart);
        }
        EXPECT_TRUE(bands.contains(QString::fromUtf8(c.band))) << bands.join(" | ").toStdString();

        const QString interval = QString::fromUtf8(c.interval);
        EXPECT_EQ(v->Summary->RejillaSumario(1, 2), interval);
        EXPECT_EQ(HojaSumario::Celda(v->Summary->RejillaFileSumm, 1, 2), interval);
        InformeVentana source(*v);
        LienzoGrabador canvas(2550, 3300);
        forms->DlgInforme->ImprimeSumario(canvas, source, v->Registros.front()->Tiempo, v->Registros.back()->Tiempo);
        EXPECT_TRUE(canvas.Textos().contains(interval)) << canvas.Textos().join(" | ").toStdString();
        v->Modificado = false;
    }
}

// Why a save failed is told in the language of the message around it; what the system said
// stays as the system said it.
TEST_F(RunTimeTextTest, SaveFailuresAreToldInTheLanguage) {
    if (!QFile::exists(folder + "/de/LC_MESSAGES/lumetra.mo")) GTEST_SKIP() << "no catalogue po/de.po";
    StartTranslation("de_DE.UTF-8", folder);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner.kvd"));
    QFile geschuetzt(dir.filePath("geschuetzt.kvd"));
    ASSERT_TRUE(geschuetzt.open(QIODevice::WriteOnly));
    geschuetzt.close();
    ASSERT_TRUE(geschuetzt.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ScriptedDialogs dialogs;
    std::unique_ptr<Formularios> forms = CreaFormularios({});
    TVen1* v = OpenSample(*forms->VP, dialogs);
    ASSERT_NE(v, nullptr);
    const struct {
        QString fichero;
        const char* motivo;
    } saves[] = {
        {dir.filePath("ordner.kvd"), "Es ist ein Ordner"},
        {geschuetzt.fileName(), "Die Datei ist schreibgeschützt"},
        {dir.filePath("fehlt/x.kvd"), "Ein Ordner auf dem Weg zur Datei existiert nicht"},
    };
    for (const auto& c : saves) {
        const std::size_t before = dialogs.Messages().size();
        EXPECT_FALSE(v->GrabaComo(c.fichero));
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages().back().texto,
                  QString::fromUtf8("Die Aufzeichnung konnte nicht unter %1 gespeichert werden: %2")
                      .arg(c.fichero, QString::fromUtf8(c.motivo)));
    }
    const struct {
        const char* motivo;
        const char* deutsch;
    } reasons[] = {
        {"the file was replaced while it was being saved", "Die Datei wurde während des Speicherns ersetzt"},
        {"the folder was moved or replaced while the file was being saved",
         "Der Ordner wurde während des Speicherns verschoben oder ersetzt"},
        {"it is another user's link in a shared folder",
         "Es ist eine Verknüpfung eines anderen Benutzers in einem gemeinsamen Ordner"},
        {"rename failed: Read-only file system", "Umbenennen fehlgeschlagen: Read-only file system"},
        {"write failed: No space left on device; the earlier contents could not be put back either (File too large)",
         "Schreiben fehlgeschlagen: No space left on device; auch der frühere Inhalt konnte nicht wiederhergestellt "
         "werden (File too large)"},
        {"Permission denied", "Permission denied"},
        {"write failed:", "write failed:"},
        {"it is the system's name for an open file, not a file in a folder",
         "Es ist der Systemname einer geöffneten Datei, keine Datei in einem Ordner"},
        {"something else was put at the file's name while it was being saved",
         "Während des Speicherns wurde etwas anderes unter dem Dateinamen abgelegt"},
        {"the temporary file was replaced while the file was being saved",
         "Die temporäre Datei wurde während des Speicherns ersetzt"},
        {"the file was saved, then it was moved to /x/a b.kvd",
         "Die Datei wurde gespeichert, dann wurde sie nach /x/a b.kvd verschoben"},
        {"the folder does not let the saved file be put under its name; the temporary file /x/t.kvd.Ab12Cd could not "
         "be removed",
         "Der Ordner erlaubt nicht, die gespeicherte Datei unter ihrem Namen abzulegen; die temporäre Datei "
         "/x/t.kvd.Ab12Cd konnte nicht entfernt werden"},
    };
    for (const auto& c : reasons) {
        EXPECT_EQ(TraduceMotivoGrabacion(c.motivo), QString::fromUtf8(c.deutsch)) << c.motivo;
    }
    // A save that succeeded and then found the folder moved says so, as a warning naming the file.
    const std::size_t before = dialogs.Messages().size();
    AvisaNotaGrabacion(v, "/x/week.kvd", "");
    EXPECT_EQ(dialogs.Messages().size(), before) << "nothing to tell";
    AvisaNotaGrabacion(v, "/x/week.kvd", "the file was saved in its folder, which was moved or replaced meanwhile");
    ASSERT_EQ(dialogs.Messages().size(), before + 1);
    EXPECT_EQ(dialogs.Messages().back().texto,
              QString::fromUtf8("/x/week.kvd: Die Datei wurde in ihrem Ordner gespeichert, der inzwischen verschoben "
                                "oder ersetzt wurde"));
    EXPECT_EQ(dialogs.Messages().back().icono, MessageIcon::Warning);
    v->Modificado = false;
}

// The note after a save joins the file's name and what happened in the language's own way, and a
// reason that names the temporary file left keeps the name as it is.
TEST_F(RunTimeTextTest, SaveNotesJoinTheNameAsTheLanguageWrites) {
    const struct {
        const char* lang;
        const char* nota;
        const char* texto;
    } casos[] = {
        {"fr_FR.UTF-8", "the file was saved, then it was removed or renamed", "/x/a b.kvd\u00a0: "},
        {"zh_CN.UTF-8", "the file was saved, then it was removed or renamed", "/x/a b.kvd\uff1a"},
        {"de_DE.UTF-8", "the file was saved, but its temporary file /x/a b.kvd.Ab12Cd could not be removed",
         "/x/a b.kvd: Die Datei wurde gespeichert, aber ihre temporäre Datei /x/a b.kvd.Ab12Cd konnte nicht entfernt "
         "werden"},
    };
    ScriptedDialogs dialogs;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lang);
        const QString idioma = QString::fromLatin1(c.lang).left(QString::fromLatin1(c.lang).indexOf('.'));
        const QString corto = idioma.startsWith("zh") ? idioma : idioma.left(2);
        if (!QFile::exists(folder + "/" + corto + "/LC_MESSAGES/lumetra.mo")) GTEST_SKIP() << "no catalogue";
        StartTranslation(c.lang, folder);
        AvisaNotaGrabacion(nullptr, "/x/a b.kvd", c.nota);
        ASSERT_FALSE(dialogs.Messages().empty());
        const QString texto = dialogs.Messages().back().texto;
        EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.texto))) << texto.toStdString();
        EXPECT_FALSE(texto.contains("the file was saved")) << "the note is translated: " << texto.toStdString();
    }
}

// A paper's size reads in the language's unit: a paper of no name in Print Setup's list, and the
// least paper in the refusal of one too small to print on.
TEST_F(RunTimeTextTest, PaperSizesReadInTheLanguagesUnit) {
    if (!QFile::exists(folder + "/ru/LC_MESSAGES/lumetra.mo")) GTEST_SKIP() << "no catalogue po/ru.po";
    StartTranslation("ru_RU.UTF-8", folder);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedDialogs dialogs;
    std::unique_ptr<Formularios> forms = CreaFormularios({});
    TVen1* v = OpenSample(*forms->VP, dialogs);
    ASSERT_NE(v, nullptr);
    QPrinter& impresora = informe::Impresora();
    const QPageLayout pagina = impresora.pageLayout();
    const auto milimetros = [](double ancho, double alto) {
        return QPageSize(QSizeF(ancho, alto), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    };
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setPageSize(milimetros(100, 150));
    QString mostrado;
    QTimer::singleShot(0, [&mostrado] {
        auto* dialogo = qobject_cast<informe::DialogoPagina*>(QApplication::activeModalWidget());
        if (dialogo == nullptr) return;
        mostrado = dialogo->Papel->currentText();
        dialogo->reject();
    });
    forms->VP->FilePrintSetupClick();
    EXPECT_EQ(mostrado.toStdString(), "100 x 150 мм");

    informe::FijaRespuestaImpresion([&](QPrinter& p) {
        p.setOutputFileName(dir.filePath("out.pdf"));
        p.setPageSize(milimetros(30, 30));
        return true;
    });
    const std::size_t before = dialogs.Messages().size();
    forms->VP->FilePrintClick();
    informe::FijaRespuestaImpresion({});
    impresora.setPageLayout(pagina);
    ASSERT_EQ(dialogs.Messages().size(), before + 1);
    // The least paper depends on the page; its size is written with the language's unit, on one line.
    const QString plantilla = Traduce("The paper is too small to print on. Choose a paper of at least %1.");
    const QString texto = dialogs.Messages().back().texto;
    const qsizetype donde = plantilla.indexOf("%1");
    ASSERT_GE(donde, 0);
    const QString cola = plantilla.mid(donde + 2);
    ASSERT_TRUE(texto.startsWith(plantilla.left(donde)) && texto.endsWith(cola)) << texto.toStdString();
    const QString medida = texto.mid(donde, texto.size() - donde - cola.size());
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^\\d+(,\\d)?\u00a0x\u00a0\\d+(,\\d)?\u00a0мм$"))
                    .match(medida)
                    .hasMatch())
        << medida.toStdString();
    v->Modificado = false;
}

// A caption that the program joins from two texts ("Unbalance" + " " + "Vpos") reads as the check
// box of the same quantity: in the chart's legend, in the trace-colour preferences and in the
// report's chart heading alike.
TEST_F(RunTimeTextTest, JoinedCaptionsReadAsTheCheckBoxes) {
    if (!QFile::exists(folder + "/ru/LC_MESSAGES/lumetra.mo")) GTEST_SKIP() << "no catalogue po/ru.po";
    StartTranslation("ru_RU.UTF-8", folder);
    ScriptedDialogs dialogs;
    std::unique_ptr<Formularios> forms = CreaFormularios({});
    TVen1* v = OpenSample(*forms->VP, dialogs);
    ASSERT_NE(v, nullptr);
    const QString vpos = v->CheckUnbVpos->text();
    EXPECT_EQ(vpos.toStdString(), "Напряжение прямой последовательности Vpos");
    forms->DialPreferences->FormShow();
    const QLabel* colour = forms->DialPreferences->findChild<QLabel*>("LabelColorUnbVpos");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->text(), vpos);
    v->CheckUnbVpos->setChecked(true);
    v->CheckUnbApos->setChecked(true);
    v->AseguraPaginaDibujada(kHojaFrecuencia);
    plot::Chart* sequences = v->Panel(kPanelFrecuencia).Graficos[1];
    ASSERT_NE(sequences, nullptr);
    QStringList legends;
    for (int i = 0; i < sequences->seriesCount(); ++i) legends << sequences->series(i)->title();
    EXPECT_TRUE(legends.contains(vpos + " " + Traduce("Max"))) << legends.join(" | ").toStdString();
    // The sequence chart's axes name the components, not the unbalance.
    EXPECT_EQ(sequences->rightAxis().style().title.toStdString(), "Симметричные составляющие напряжения (V)");
    EXPECT_EQ(sequences->leftAxis().style().title.toStdString(), "Симметричные составляющие тока (A)");

    // The spreadsheet's Function column and the export's column titles name the row as its box.
    std::size_t first = 0;
    while (first < v->Registros.size() && v->Registros[first]->Clase != 'Y') ++first;
    ASSERT_LT(first, v->Registros.size());
    v->HojaPestanyas->setCurrentIndex(kHojaRejilla);
    QApplication::processEvents();
    v->BarraRejillaScroll(static_cast<int>(first));
    EXPECT_EQ(v->Rejilla->item(0, 1)->text(), vpos);
    EXPECT_EQ(exportar::TituloCaja(15, v->DatosExportacion().textos), vpos.toStdString());

    // The report's families of these charts are titled as their boxes in the report dialog.
    TDlgInforme& report = *forms->DlgInforme;
    InformeVentana source(*v);
    report.FormShow(source);
    for (QCheckBox* box : {report.CBVoltsAmps, report.CBArmonicos, report.CBFreqUnb, report.CBPotencia,
                           report.CBFlicker, report.CBEnergia, report.CBMainsSign, report.CBArmPotencia,
                           report.CBDipsSwells, report.CBStatistics, report.CBTransit, report.CBEventProf,
                           report.CBWaveform}) {
        box->setChecked(false);
    }
    ASSERT_TRUE(report.CBUnbalance->isEnabled() && report.CBFreqUnb->isEnabled());
    report.CBFreqUnb->setChecked(true);
    report.CBUnbalance->setChecked(true);
    LienzoGrabador canvas(2550, 3300);
    report.EscribeInforme(canvas, source);
    const QString frequency = report.CBFreqUnb->text() + ". ";
    const QString sequence = report.CBUnbalance->text() + ". ";
    EXPECT_EQ(frequency.toStdString(), "Частота/несимметрия, %. ");
    EXPECT_EQ(sequence.toStdString(), "Симметричные составляющие V/A. ");
    const std::vector<Operacion> charts = canvas.De(Operacion::Grafico);
    ASSERT_EQ(charts.size(), 2u);
    const QString titles[] = {charts[0].grafico.titulo.join(" "), charts[1].grafico.titulo.join(" ")};
    EXPECT_TRUE(titles[0].startsWith(frequency)) << titles[0].toStdString();
    EXPECT_TRUE(titles[1].startsWith(sequence)) << titles[1].toStdString();
    v->Modificado = false;
}

// The accelerator letters of a menu's items that are not unique.
QStringList RepeatedAccelerators(const QList<QAction*>& actions) {
    std::set<QString> seen;
    QStringList repeated;
    for (const QAction* action : actions) {
        const QString text = QString(action->text()).replace("&&", "");
        const qsizetype at = text.indexOf('&');
        if (at < 0 || at + 1 >= text.size()) continue;
        const QString key = text.mid(at + 1, 1).toLower();
        if (!seen.insert(key).second) repeated << action->text();
    }
    return repeated;
}

class ProgramCatalogueTest : public UiTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (!QFile::exists(folder + "/" + language + "/LC_MESSAGES/lumetra.mo")) {
            GTEST_SKIP() << "no catalogue po/" << language.toStdString() << ".po";
        }
    }
    void TearDown() override {
        StartTranslation("C", folder);
        UiTest::TearDown();
    }
    // A main window with a data window in English, and the same in the language under test.
    struct BothLanguages {
        std::unique_ptr<TVP> englishMain;
        std::unique_ptr<TVen1> english;
        std::unique_ptr<TVP> main;
        std::unique_ptr<TVen1> window;
    };
    BothLanguages Windows() const {
        BothLanguages w;
        StartTranslation("C", folder);
        w.englishMain = std::make_unique<TVP>();
        w.english = std::make_unique<TVen1>(w.englishMain.get());
        StartTranslation((language + ".UTF-8").toUtf8().constData(), folder);
        w.main = std::make_unique<TVP>();
        w.window = std::make_unique<TVen1>(w.main.get());
        return w;
    }

    const QString language = GetParam();
    const QString folder = LUMETRA_LOCALE_DIR;
};

TEST_P(ProgramCatalogueTest, MenusAreTranslatedWithUniqueAccelerators) {
    const BothLanguages w = Windows();
    const TVP &english = *w.englishMain, &vp = *w.main;
    const TVen1 &englishWindow = *w.english, &window = *w.window;

    const QList<QAction*> titles = vp.menuBar()->actions();
    const QList<QAction*> englishTitles = english.menuBar()->actions();
    ASSERT_EQ(titles.size(), englishTitles.size());
    // A title may stand as in English (Italian "File"), so the menu bar as a whole must differ.
    qsizetype translated = 0;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (titles[i]->text() != englishTitles[i]->text()) ++translated;
    }
    EXPECT_GT(translated, titles.size() / 2) << "the menu bar stayed English";
    EXPECT_NE(window.HojaPestanyas->tabText(0), englishWindow.HojaPestanyas->tabText(0));
    const QStringList repeatedTitles = RepeatedAccelerators(titles);
    EXPECT_TRUE(repeatedTitles.isEmpty()) << "menu bar: " << repeatedTitles.join(", ").toStdString();
    for (const QMenu* menu : vp.findChildren<QMenu*>()) {
        const QStringList repeated = RepeatedAccelerators(menu->actions());
        EXPECT_TRUE(repeated.isEmpty()) << menu->title().toStdString() << ": " << repeated.join(", ").toStdString();
    }
}

// The short form in a page's caption, or an empty text: a word cut with an abbreviation point
// ("Harm.", "pot.") or a run of capitals that the English caption does not have ("OS" for
// Oberschwingungen). A page's tab and its View > Pages item have the room to spell the name out.
QString AbbreviationIn(const QString& caption, const QString& english) {
    static const QRegularExpression cut(QStringLiteral("\\w\\.(\\s|$)"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression capitals(QStringLiteral("\\b\\p{Lu}{2,}\\b"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    if (cut.match(caption).hasMatch()) return caption;
    for (auto it = capitals.globalMatch(caption); it.hasNext();) {
        if (!english.contains(it.next().captured())) return caption;
    }
    return {};
}

QString WithoutAccelerator(QString text) { return text.replace("&&", "\x01").remove('&').replace('\x01', '&'); }

TEST_P(ProgramCatalogueTest, PageCaptionsSpellTheirNamesOut) {
    const BothLanguages w = Windows();
    const TVP &english = *w.englishMain, &vp = *w.main;
    const TVen1 &englishWindow = *w.english, &window = *w.window;

    const QTabWidget* tabs = window.HojaPestanyas;
    ASSERT_EQ(tabs->count(), englishWindow.HojaPestanyas->count());
    QStringList abbreviated;
    for (int i = 0; i < tabs->count(); ++i) {
        const QString found = AbbreviationIn(tabs->tabText(i), englishWindow.HojaPestanyas->tabText(i));
        if (!found.isEmpty()) abbreviated << "tab " + found;
    }
    const QList<QAction*> items = vp.ViewPages->actions();
    const QList<QAction*> englishItems = english.ViewPages->actions();
    ASSERT_EQ(items.size(), englishItems.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString found =
            AbbreviationIn(WithoutAccelerator(items[i]->text()), WithoutAccelerator(englishItems[i]->text()));
        if (!found.isEmpty()) abbreviated << "View > Pages " + found;
    }
    EXPECT_TRUE(abbreviated.isEmpty()) << abbreviated.join(" | ").toStdString();
}

// The row labels of the colour preferences come from the main window's string table after the
// dialog's own translation; the other dialogs make room for captions longer than the English ones.
TEST_P(ProgramCatalogueTest, FixedDialogsShowEveryControlWhole) {
    StartTranslation((language + ".UTF-8").toUtf8().constData(), folder);
    ScriptedDialogs dialogs;
    const std::unique_ptr<Formularios> forms = CreaFormularios({});
    EXPECT_EQ(DialogosFijosCortados(*forms), "");
}

// The progress dialog that stands on the screen, or null.
QProgressDialog* ProgressShown() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(w);
        if (progress != nullptr && progress->isVisible()) return progress;
    }
    return nullptr;
}

// What a user would not read whole in a progress dialog on the 1024 x 768 screen: its title, in the
// bold title font of many title bars beside the bar's icon and three buttons; its caption; or the
// dialog past the screen's edge.
std::string ProgressCut(const QProgressDialog& dialog) {
    QStringList faults;
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const int bar = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
    if (dialog.width() < QFontMetrics(font).horizontalAdvance(dialog.windowTitle()) + 4 * bar) {
        faults << "title cut at " + QString::number(dialog.width()) + " px: " + dialog.windowTitle();
    }
    const auto* label = dialog.findChild<QLabel*>();
    if (label != nullptr && label->width() < label->sizeHint().width()) faults << "caption cut: " + label->text();
    if (!QGuiApplication::primaryScreen()->availableGeometry().contains(dialog.frameGeometry())) {
        faults << "past the screen's edge";
    }
    return faults.join(" | ").toStdString();
}

// Every progress dialog, of the long works of a window and of the print jobs, shows its whole title
// and its caption, the print job's with a count of thousands of pages.
TEST_P(ProgramCatalogueTest, ProgressDialogsShowTheirTitleAndCaptionWhole) {
    StartTranslation((language + ".UTF-8").toUtf8().constData(), folder);
    TVP vp;
    AvanceTrabajo::FijaTiempos({0, 0});  // the first step shows the dialog
    const QString works[] = {Traduce("Opening %1").arg("sample-week.kvd"), Traduce("Saving %1").arg("sample-week.kvd"),
                             Traduce("Exporting to %1").arg("sample-week.txt"), Traduce("Print"),
                             Traduce("Print Preview")};
    for (const QString& caption : works) {
        AvanceTrabajo work(&vp, caption);
        work.Funcion()(1, 2);
        const QProgressDialog* shown = ProgressShown();
        ASSERT_NE(shown, nullptr) << caption.toStdString();
        EXPECT_EQ(ProgressCut(*shown), "") << caption.toStdString();
        work.Termina();
    }
    AvanceTrabajo::FijaTiempos({});
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "print");
        informe::ProgresoImpresion job(&vp, preview);
        ASSERT_TRUE(ProcessEventsUntil([&job] { return job.Pagina(2553) && ProgressShown() != nullptr; }));
        EXPECT_EQ(ProgressCut(*ProgressShown()), "");
        job.Termina();
    }
}

// Qt's file chooser titles the columns of its file list and names the computer's place in the
// language, from the program's catalogue also where Qt ships no catalogue of its own (pt_PT, ro, sv),
// and also where only LANGUAGE names the language under the C.UTF-8 locale, as in many containers.
TEST_P(ProgramCatalogueTest, FileChooserListSpeaksTheLanguage) {
    const QByteArray languageName = language.toUtf8();
    const struct {
        QByteArray lang;
        const char* language;  // LANGUAGE, or none
    } environments[] = {{languageName + ".UTF-8", nullptr}, {"C.UTF-8", languageName.constData()}};
    for (const auto& environment : environments) {
        SCOPED_TRACE("LANG=" + environment.lang.toStdString());
        StartTranslation(environment.lang.constData(), folder, environment.language);
        const QFileSystemModel model;
        const char* const english[] = {"Name", "Size", "Type", "Date Modified", "Computer"};
        QStringList shown;
        for (int column = 0; column < 4; ++column) shown << model.headerData(column, Qt::Horizontal).toString();
        shown << model.myComputer().toString();
        int translated = 0;
        for (int i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].toStdString(), TraduceEnContexto("QFileSystemModel", english[i]).toStdString());
            if (shown[i] != english[i]) ++translated;
        }
        EXPECT_GT(translated, 2) << shown.join(" | ").toStdString();
    }
}

// The file choosers write the dates of their Date Modified column as the program writes its own:
// in the language's way also where only LANGUAGE names the language under the C.UTF-8 locale
// (Qt's file list writes them in the system's locale, there English).
TEST_P(ProgramCatalogueTest, FileChooserDatesFollowTheProgramsDates) {
    QTemporaryDir files;
    const QDateTime modified(QDate(2026, 12, 16), QTime(0, 0, 20));
    {
        QFile file(files.filePath("week.kvd"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    StartTranslation("C.UTF-8", folder, language.toUtf8().constData());
    const std::unique_ptr<QFileDialog> chooser = CreateFileChooser(nullptr, FileRequest{});
    chooser->setDirectory(files.path());
    chooser->show();
    const auto* tree = chooser->findChild<QTreeView*>("treeView");
    ASSERT_NE(tree, nullptr);
    QString shown;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        const QModelIndex root = tree->rootIndex();
        for (int row = 0; row < tree->model()->rowCount(root); ++row) {
            if (tree->model()->index(row, 0, root).data().toString() == "week.kvd") {
                shown = tree->model()->index(row, 3, root).data().toString();
            }
        }
        return !shown.isEmpty();
    }));
    EXPECT_EQ(shown.toStdString(), TextoFechaHoraCorta(QLocale(language), modified).toStdString());
    EXPECT_NE(shown, QLocale::c().toString(modified, QLocale::ShortFormat));
}

INSTANTIATE_TEST_SUITE_P(Locales, ProgramCatalogueTest, testing::ValuesIn(kCatalogueLanguages));

// The boxes whose caption is cut, or which stand outside the width of the panel's frame.
QStringList CutBoxes(const TExportDialog& dialog) {
    const QWidget* view = dialog.PanelFrame()->viewport();
    QStringList cut;
    for (int i = 0; i < dialog.CheckBoxesNames().size(); ++i) {
        const QCheckBox* box = dialog.CheckBox(i);
        if (box == nullptr) return {"no box " + QString::number(i)};
        const int left = box->mapTo(view, QPoint()).x();
        if (box->width() < box->sizeHint().width() || left < 0 || left + box->width() > view->width()) {
            cut << box->text();
        }
    }
    return cut;
}

// True when the file list's size, type and date columns show whole beside the name column, within
// the list's width.
bool DetailColumnsWhole(const QFileDialog& dialog) {
    const auto* tree = dialog.findChild<QTreeView*>("treeView");
    if (tree == nullptr) return false;
    const QHeaderView* header = tree->header();
    for (int c = 1; c < 4; ++c) {
        if (header->sectionSize(c) < header->sectionSizeHint(c)) return false;
    }
    return header->sectionViewportPosition(3) + header->sectionSize(3) <= tree->viewport()->width();
}

// The test's screen is 1024 x 768: there the export dialog shows whole in English and in every
// catalogue's language, with every box's caption, the file list's columns and the file type's
// entry whole.
TEST_F(RunTimeTextTest, ExportDialogFitsTheSmallScreenInEveryLanguage) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 1024, 768));
    std::vector<const char*> languages{"C"};
    for (const char* language : kCatalogueLanguages) {
        if (QFile::exists(folder + "/" + language + "/LC_MESSAGES/lumetra.mo")) languages.push_back(language);
    }
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        StartTranslation((QString(language) + ".UTF-8").toUtf8().constData(), folder);
        TVP vp;
        TExportDialog& dialog = *vp.ExportDialog;
        dialog.show();
        ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.isVisible(); }));
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
            << dialog.frameGeometry().width() << " x " << dialog.frameGeometry().height();
        EXPECT_EQ(CutBoxes(dialog).join(" | ").toStdString(), "");
        EXPECT_TRUE(ProcessEventsUntil([&] { return DetailColumnsWhole(dialog); }));
        const auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        EXPECT_GE(types->width(), types->sizeHint().width()) << types->currentText().toStdString();
        dialog.hide();
    }
}

}  // namespace
