#pragma once
// The modeless "Zavik RQM620 Settings" dialog, shown by the main window's Settings button.

#include <QDialog>

#include "MainWindowLink.h"
#include "ProtocoloM620.h"

class TDlgSettingsM620 : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSettingsM620(lumetra::MainWindowLink& vp, QWidget* parent = nullptr);

    void FormCreate();

    ProtocoloM620 Protocolo;

private:
    [[maybe_unused]] lumetra::MainWindowLink& VP;
};
