// The main window's Edit menu and the summary popup: Cut, Copy and Paste on the Summary page's
// text fields, and Copy of the active page's charts or screen picture.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "Dialogs.h"
#include "GraficosPagina.h"
#include "Translation.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

namespace {

bool PortapapelesConTexto() {
    const QMimeData* datos = QApplication::clipboard()->mimeData();
    return datos != nullptr && datos->hasText();
}

}  // namespace

// Maps EditActivo to the Summary page field it names: 1 gives LugarMedida, 2 Cliente and 3
// MemoNotas. Any other value, or no data window, gives null, and then Cut, Copy and Paste leave
// all text alone.
QWidget* TVP::CampoActivo() const {
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return nullptr;
    switch (EditActivo) {
        case 1: return v->Summary->LugarMedida;
        case 2: return v->Summary->Cliente;
        case 3: return v->Summary->MemoNotas;
        default: return nullptr;
    }
}

// Sets the Edit menu items and the summary popup items together, so both offer the same commands.
void TVP::HabilitaEdicion(bool cortarCopiar, bool pegar) {
    for (QAction* a : {EditCut, EditCopy, CutSummary, CopySummary}) a->setEnabled(cortarCopiar);
    for (QAction* a : {EditPaste, PasteSummary}) a->setEnabled(pegar);
}

// Runs as the Edit menu or the summary popup opens. Outside the Summary page the items keep their
// last state. Cut and Copy are enabled when the active field holds any text, selected or not, and
// Paste when the clipboard holds text.
void TVP::Edit1Click() {
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr || v->PaginaActiva() != kHojaSumario) return;
    QString texto;
    // qobject_cast of a null widget gives null, so with no active field the text stays empty and
    // Cut and Copy are switched off.
    if (auto* linea = qobject_cast<QLineEdit*>(CampoActivo())) texto = linea->text();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(CampoActivo())) texto = memo->toPlainText();
    HabilitaEdicion(!texto.isEmpty(), PortapapelesConTexto());
}

void TVP::EditCutClick() {
    if (auto* linea = qobject_cast<QLineEdit*>(CampoActivo())) linea->cut();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(CampoActivo())) memo->cut();
    // After a cut the clipboard holds text, so Paste goes on and Cut and Copy go off until
    // Edit1Click recomputes them on the next opening.
    for (QAction* a : {EditCut, EditCopy, CutSummary, CopySummary}) a->setEnabled(false);
    for (QAction* a : {EditPaste, PasteSummary}) a->setEnabled(true);
}

void TVP::EditCopyClick() {
    TVen1* v = VentanaDatosActiva();
    if (v == nullptr) return;
    // What Copy takes depends on the active page: the Summary page copies field text, and the
    // pictures page copies the image. Other pages copy their charts, except the grid and VRT
    // pages, which copy nothing.
    switch (v->PaginaActiva()) {
        case kHojaSumario:
            if (auto* linea = qobject_cast<QLineEdit*>(CampoActivo())) linea->copy();
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(CampoActivo())) memo->copy();
            HabilitaEdicion(true, true);
            return;
        case kHojaRejilla:
        case kHojaVRT: return;
        case kHojaBitmaps:
            // The screen picture itself, not the page around it.
            if (v->BitmapPantalla != nullptr && !v->BitmapPantalla->pixmap().isNull()) {
                QApplication::clipboard()->setImage(v->BitmapPantalla->pixmap().toImage());
            }
            return;
        default: break;
    }
    // A lone chart on a page with no panel is copied by itself. Several charts, or a chart with a
    // panel, go to the clipboard as one stack. A page with no charts copies nothing.
    const QList<plot::Chart*> graficos = GraficosDePagina(*v);
    if (graficos.size() == 1 && v->PanelDePagina(v->PaginaActiva()) == nullptr) graficos.front()->copyToClipboard();
    else if (!graficos.isEmpty()) plot::Chart::copyStackToClipboard(graficos);
}

void TVP::EditPasteClick() {
    // Paste is refused with a message, not silently, when the clipboard has no text.
    if (!PortapapelesConTexto()) {
        ShowMessage(this, {Traduce("The clipboard does not contain text."), QStringLiteral("Lumetra"),
                           MessageIcon::Error, MessageButtons::Ok});
        return;
    }
    if (auto* linea = qobject_cast<QLineEdit*>(CampoActivo())) linea->paste();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(CampoActivo())) memo->paste();
}

// The summary popup items run the same handlers as the Edit menu items.
void TVP::CutSummaryClick() { EditCutClick(); }
void TVP::CopySummaryClick() { EditCopyClick(); }
void TVP::PasteSummaryClick() { EditPasteClick(); }

void TVP::ConectaComandosEdicion() {
    // Runs before the menu appears, so the enabled states match the field and the clipboard at
    // that moment.
    connect(Edit1, &QMenu::aboutToShow, this, &TVP::Edit1Click);
    // The popup's items follow the Edit menu's; bringing them up to date when it opens costs nothing.
    connect(PopupMenuSummary, &QMenu::aboutToShow, this, &TVP::Edit1Click);
    connect(EditCut, &QAction::triggered, this, &TVP::EditCutClick);
    connect(EditCopy, &QAction::triggered, this, &TVP::EditCopyClick);
    connect(EditPaste, &QAction::triggered, this, &TVP::EditPasteClick);
    connect(CutSummary, &QAction::triggered, this, &TVP::CutSummaryClick);
    connect(CopySummary, &QAction::triggered, this, &TVP::CopySummaryClick);
    connect(PasteSummary, &QAction::triggered, this, &TVP::PasteSummaryClick);
}
