#include "VAMO_dlgsettingsM620.h"

#include "Translation.h"

TDlgSettingsM620::TDlgSettingsM620(lumetra::MainWindowLink& vp, QWidget* parent)
    : QDialog(parent), VP(vp) {
    setObjectName("DlgSettingsM620");
    setWindowTitle("Zavik RQM620 Settings");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    // The main window stays disabled while the dialog runs.
    setWindowModality(Qt::ApplicationModal);
    resize(489, 285);
    FormCreate();
}

void TDlgSettingsM620::FormCreate() { lumetra::TranslateComponent(this); }
