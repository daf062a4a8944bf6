#include "VAMO_dlgdown.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "SerialPorts.h"
#include "Settings.h"
#include "Translation.h"

using namespace lumetra;

TDialDescarga::TDialDescarga(MainWindowLink& vp, QWidget* parent) : QDialog(parent), VP(vp) {
    setObjectName("DialDescarga");
    setWindowTitle("Download");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    // The main window stays disabled while the dialog runs.
    setWindowModality(Qt::ApplicationModal);
    resize(497, 103);

    InicModem = new QLineEdit(this);
    InicModem->setObjectName("InicModem");
    InicModem->hide();
    NumeroTelefono = new QLineEdit(this);
    NumeroTelefono->setObjectName("NumeroTelefono");
    NumeroTelefono->hide();
    Cancelar = new QPushButton("Cancel", this);
    Cancelar->setObjectName("Cancelar");
    Cancelar->setGeometry(88, 136, 75, 25);
    connect(Cancelar, &QPushButton::clicked, this, &TDialDescarga::CancelarClick);
    FormCreate();

    const ProgramSettings ajustes = ReadProgramSettings();
    QComboBox* selector = VP.SelectorPuertos();
    // A stored index that names no present port selects nothing.
    selector->setCurrentIndex(ValidPortIndex(ajustes.PuertoSerie, selector->count()).value_or(-1));
    VP.ActualizaBotonSettingsM620();
    VP.SetDirectorioGrabar(ajustes.DirectorioGrabar);
    TipoInstrumento = ajustes.TipoInstrumento;

    LibreriaG6x = DynamicLibrary::Load(QStringLiteral("Zavik_G6x"));
}

TDialDescarga::~TDialDescarga() = default;

void TDialDescarga::FormCreate() { TranslateComponent(this); }

void TDialDescarga::IdentificaEquipo() {
    // The link choice and the identification arrive with the download protocols.
}

void TDialDescarga::CancelarClick() { close(); }

void TDialDescarga::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TDialDescarga::FormClose() {
    const int indice = VP.SelectorPuertos()->currentIndex();
    ProgramSettings ajustes;
    // Nothing selected is stored as the index -1, which selects nothing at the next start.
    ajustes.PuertoSerie = static_cast<std::uint32_t>(indice);
    ajustes.DirectorioGrabar = VP.DirectorioGrabar();
    ajustes.TipoInstrumento = TipoInstrumento;
    WriteProgramSettings(ajustes);
}
