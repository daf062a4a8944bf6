#pragma once
// The "Download" dialog. At start-up it reads the three download settings (creating the key with
// the defaults when it is missing), selects the stored port in the main window's selector, builds
// its identification and modem protocols and loads the handheld-analyser library from the
// program's folder. Whenever it closes it stores the three settings again.

#include <QDialog>
#include <QString>

#include <memory>

#include "DynamicLibrary.h"
#include "MainWindowLink.h"
#include "ProtocoloIdent.h"
#include "ProtocoloMODEM.h"

class QLineEdit;
class QPushButton;

class TDialDescarga : public QDialog {
    Q_OBJECT
public:
    explicit TDialDescarga(lumetra::MainWindowLink& vp, QWidget* parent = nullptr);
    ~TDialDescarga() override;

    void FormCreate();
    void IdentificaEquipo();

    // The dormant modem link and the identification, members for the dialog's whole life.
    ProtocoloMODEM Modem;
    ProtocoloIdent Ident;
    // The last instrument type ("M620", "Zavik Q58", "M640", "M640USB" or "G6x").
    QString TipoInstrumento;
    // The handheld-analyser library, null when it could not be loaded.
    std::unique_ptr<lumetra::DynamicLibrary> LibreriaG6x;

    QLineEdit* InicModem = nullptr;
    QLineEdit* NumeroTelefono = nullptr;
    QPushButton* Cancelar = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    void CancelarClick();

    lumetra::MainWindowLink& VP;
};
