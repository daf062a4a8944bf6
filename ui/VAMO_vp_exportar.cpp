// The export commands of the main window: Export data (menu item and tool button) with the export
// dialog's boxes offered by the active recording, and Export waveform of the Transients and
// Waveform pages' popup menu.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "Dialogs.h"
#include "ExportBoxes.h"
#include "ExportDialog.h"
#include "ExportaOnda.h"
#include "Exportacion.h"
#include "TrabajosEnCurso.h"
#include "Translation.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

// Builds the single export dialog the window reuses. Its type is tab-delimited text, its first
// name is the untitled name plus .txt, and its boxes are named in order from
// kNombresCajasExportar, translated.
void TVP::CreaDialogoExportar() {
    ExportDialog = new TExportDialog(this);
    ExportDialog->setDefaultSuffix("txt");
    ExportDialog->setNameFilter(Traduce("Text file, tab delimited") + " (*.txt)");
    ExportDialog->selectFile(NombreSinTitulo() + ".txt");
    QStringList nombres;
    for (const char* nombre : kNombresCajasExportar) nombres << Traduce(nombre);
    ExportDialog->SetCheckBoxesNames(nombres);
    // A click on the events box goes to the events handler. A click on any other box goes to the
    // quantities handler, which adjusts as if box 0 were clicked, whatever its index.
    connect(ExportDialog, &TExportDialog::CajaPulsada, this, [this](int indice) {
        if (indice == kCajaEventos) ExportDialogCheckBoxEventMouseUp();
        else ExportDialogCheckBoxParameterMouseUp();
    });
    connect(ExportTransient3, &QAction::triggered, this, &TVP::ExportTransient3Click);
}

// Sets each box's check and enabled state from CajasExportar for the active window and its
// recording type. With no active window, the boxes keep what they last had.
void TVP::PreparaDialogoExportar() {
    const TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return;
    const auto cajas = CajasExportar(*v, v->Configuracion.Tipo);
    for (int i = 0; i < kNumCajasExportar; ++i) {
        ExportDialog->SetInitVal(i, cajas[static_cast<std::size_t>(i)].marcada);
        ExportDialog->SetEnabled(i, cajas[static_cast<std::size_t>(i)].habilitada);
    }
}

namespace {

// The boxes' states after the user toggled box `indice`: quantities and events exclude each other.
void AjustaCajas(TExportDialog& dialogo, int indice) {
    // The checks are copied to plain flags for AjustaCajasTrasClic and then written back. A box
    // the dialog cannot give keeps its state.
    std::array<bool, kNumCajasExportar> marcadas{};
    for (int i = 0; i < kNumCajasExportar; ++i) marcadas[static_cast<std::size_t>(i)] = dialogo.Checked(i);
    AjustaCajasTrasClic(marcadas, indice);
    for (int i = 0; i < kNumCajasExportar; ++i) {
        if (QCheckBox* caja = dialogo.CheckBox(i)) caja->setChecked(marcadas[static_cast<std::size_t>(i)]);
    }
}

}  // namespace

void TVP::ExportDialogCheckBoxParameterMouseUp() { AjustaCajas(*ExportDialog, 0); }

void TVP::ExportDialogCheckBoxEventMouseUp() { AjustaCajas(*ExportDialog, kCajaEventos); }

// Does nothing without an active window, or on one with no records. The boxes are set anew on each
// opening, because the waveform export disables some of them.
void TVP::BotonExportarClick() {
    const TrabajoEnCurso trabajo;  // a close asked meanwhile waits for its end
    TVen1* ventana = VentanaDatosActiva();
    if (ventana == nullptr || ventana->SinRegistros()) return;
    PreparaDialogoExportar();
    ExportDialog->setWindowTitle(CadenaExportData->text());
    // False means the user cancelled, so nothing is written.
    if (!ExportDialog->Execute()) return;
    ventana->ExportaTexto(ExportDialog->FileName());
}

void TVP::FileExportClick() { BotonExportarClick(); }

// Reuses the export dialog with every box below kCajaEventos unchecked and disabled. Later boxes
// keep their state until PreparaDialogoExportar sets them all again.
void TVP::ExportTransient3Click() {
    const TrabajoEnCurso trabajo;
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return;
    for (int i = 0; i < kCajaEventos; ++i) {
        ExportDialog->SetEnabled(i, false);
        ExportDialog->SetInitVal(i, false);
    }
    ExportDialog->setWindowTitle(Traduce("File for Transient data"));
    if (ExportDialog->Execute()) {
        const QString fichero = ExportDialog->FileName();
        // An existing file is overwritten only on Yes. Any other answer returns before the page is
        // marked.
        if (QFileInfo::exists(fichero)) {
            MessageRequest pregunta{fichero + CadenaMessageBoxExportar->text(), CadenaExportData->text(),
                                    MessageIcon::Warning, MessageButtons::YesNo};
            if (ShowMessage(this, pregunta) != MessageAnswer::Yes) return;
        }
        const std::string separador = Formatos.decimalSeparator;
        const int pagina = v->PaginaActiva();
        const int indice = v->TransitorioActual;
        const Transitorio* transitorio = nullptr;
        // The current transient counts only when its index lies within Registros and its record's
        // class is 'T'. With an index of -1, it stays null and the Transients page gets only the
        // header.
        if (indice >= 0 && static_cast<std::size_t>(indice) < v->Registros.size() &&
            v->Registros[static_cast<std::size_t>(indice)]->Clase == 'T') {
            transitorio = dynamic_cast<const Transitorio*>(v->Registros[static_cast<std::size_t>(indice)].get());
        }
        GuardaExportacion(this, fichero, [&](exportar::Salida& salida) {
            if (pagina == kHojaTransitorios && transitorio != nullptr) {
                exportar::EscribeOndaTransitorio(salida, *transitorio, v->TransitorioCanales, separador);
            } else if (pagina == kHojaWaveform) {
                exportar::EscribeOndaWaveform(salida, v->Registros, v->FormaCanales, separador);
            } else {
                salida.texto() += "Time\t";  // no waveform on this page
            }
            return true;
        });
    }
    // Runs after a cancelled dialog too, but not after a declined overwrite.
    MarcaPaginaActiva();
}
