// Pictures of the program's forms in the language of the environment, for checking a translation
// by eye: the main window on a recording with each page of its data window, every dialog, and a
// message box, written as PNG files into a folder; the download dialog also with its end question
// and its area choice in view. Runs off screen unless told otherwise; the main window is 1280 x 900
// unless a size is given.
//
//   LANG=de_DE.UTF-8 form_pictures <folder> <recording> [<width>x<height>]

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

#include "DialogoPagina.h"
#include "Dialogs.h"
#include "ExportDialog.h"
#include "Impresora.h"
#include "SerialPorts.h"
#include "Startup.h"
#include "Translation.h"
#include "VAMO_vh.h"

namespace {

void Settle() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

bool Save(QWidget* widget, const QDir& folder, const QString& name) {
    widget->show();
    Settle();
    const bool saved = widget->grab().save(folder.filePath(name + ".png"));
    if (!saved) std::fprintf(stderr, "form_pictures: cannot write %s.png\n", qPrintable(name));
    return saved;
}

bool SavePages(TVP& vp, const QDir& folder) {
    auto* window = qobject_cast<TVen1*>(vp.AreaMDI->activeSubWindow());
    if (window == nullptr) window = qobject_cast<TVen1*>(vp.AreaMDI->subWindowList().value(0));
    if (window == nullptr) {
        std::fprintf(stderr, "form_pictures: the recording did not open\n");
        return false;
    }
    bool saved = true;
    QTabWidget* tabs = window->HojaPestanyas;
    for (int page = 0; page < tabs->count(); ++page) {
        if (!tabs->isTabVisible(page)) continue;
        tabs->setCurrentIndex(page);
        saved = Save(&vp, folder, QStringLiteral("main-page%1").arg(page, 2, 10, QLatin1Char('0'))) && saved;
    }
    return saved;
}

// The download dialog's end question and area choice, which it keeps out of view until needed.
bool SaveDownloadQuestions(TDialDescarga& download, const QDir& folder) {
    download.MuestraPregunta();
    bool saved = Save(&download, folder, "download-question");
    download.OcultaPregunta();
    download.MuestraAreas(true, true, true);
    saved = Save(&download, folder, "download-areas") && saved;
    download.OcultaAreas();
    download.hide();
    return saved;
}

bool SaveMessageBox(TVP& vp, const QDir& folder) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), vp.CadenaFWM640_1->text(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &vp);
    lumetra::TranslateComponent(&box);
    return Save(&box, folder, "message-box");
}

}  // namespace

int main(int argc, char* argv[]) {
    const QStringList size = argc == 4 ? QString::fromLocal8Bit(argv[3]).split('x') : QStringList{"1280", "900"};
    const int width = size.value(0).toInt(), height = size.size() == 2 ? size.value(1).toInt() : 0;
    if ((argc != 3 && argc != 4) || width < 320 || height < 240 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "usage: form_pictures <folder> <recording> [<width>x<height>]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(settings.path()));

    LumetraApplication app(argc, argv);
    QApplication::setApplicationName("Lumetra");
    lumetra::InicializaTraduccion(QStringLiteral(LUMETRA_PROGRAM_DIR "/locale"));
    lumetra::SetPortSource([] { return std::vector<lumetra::PortInfo>{}; });
    const QDir folder(QFile::decodeName(argv[1]));
    if (!folder.mkpath(".")) return 1;

    // Dialogs that talk to an instrument find none; their messages are answered, not shown.
    const lumetra::ScriptedDialogs answers;
    const std::unique_ptr<Formularios> forms = CreaFormularios({QFile::decodeName(argv[2])});
    TVP& vp = *forms->VP;
    vp.resize(width, height);
    lumetra::informe::DialogoPagina pageSetup(lumetra::informe::Impresora(), &vp);
    bool saved = SavePages(vp, folder);
    const struct {
        QWidget* form;
        const char* name;
    } dialogs[] = {
        {forms->SplashScreen.get(), "splash"},
        {forms->DialDescarga.get(), "download"},
        {forms->DialogoGraficos.get(), "vertical-scale"},
        {forms->DialPreferences.get(), "preferences"},
        {forms->DlgSettingsM620.get(), "settings-rqm620"},
        {forms->DlgInforme.get(), "report"},
        {vp.ExportDialog, "export"},
        {&pageSetup, "page-setup"},
    };
    for (const auto& d : dialogs) {
        saved = Save(d.form, folder, d.name) && saved;
        d.form->hide();
    }
    saved = SaveDownloadQuestions(*forms->DialDescarga, folder) && saved;
    saved = SaveMessageBox(vp, folder) && saved;
    return saved ? 0 : 1;
}
