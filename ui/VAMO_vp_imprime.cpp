// The main window's printing commands: Print Setup, Print Report and Print (the active page of
// the active data window on one page, by the report dialog's page printers).

#include <QPrinter>

#include "Impresora.h"
#include "InformeVentana.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using namespace lumetra::informe;

namespace {

// Gives the printer back its orientation on every way out of the command.
class RestauraOrientacion {
public:
    explicit RestauraOrientacion(QPrinter& impresora)
        : impresora_(impresora), orientacion_(impresora.pageLayout().orientation()) {}
    ~RestauraOrientacion() { impresora_.setPageOrientation(orientacion_); }
    RestauraOrientacion(const RestauraOrientacion&) = delete;
    RestauraOrientacion& operator=(const RestauraOrientacion&) = delete;

private:
    QPrinter& impresora_;
    QPageLayout::Orientation orientacion_;
};

// The screen picture shown on the Screens page, stretched from a quarter to three quarters of the
// page.
void ImprimePantalla(Lienzo& c, const TVen1& ventana) {
    const int indice = ventana.BitmapActual;
    if (indice < 0 || indice >= static_cast<int>(ventana.Bitmaps.size())) return;
    const std::vector<std::uint8_t>& bytes = ventana.Bitmaps[static_cast<std::size_t>(indice)]->Datos;
    const QImage imagen = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    if (imagen.isNull()) return;
    const int W = c.Ancho();
    const int H = c.Alto();
    c.Imagen(QRect(QPoint(W / 4, H / 4), QPoint(3 * W / 4 - 1, 3 * H / 4 - 1)), imagen);
}

// The pages the Print command prints.
bool PaginaImprimible(int pagina) { return pagina >= 0 && pagina < kNumHojas; }

}  // namespace

void TVP::FilePrintSetupClick() { DialogoConfigurarImpresora(this); }

void TVP::imprime_informe() {
    auto* informe = findChild<TDlgInforme*>();
    TVen1* ventana = VentanaDatosActiva();
    if (informe == nullptr || ventana == nullptr) return;
    informe->Formatos = Formatos;
    InformeVentana fuente(*ventana);
    informe->Muestra(fuente);
}

void TVP::FilePrintClick() {
    TVen1* ventana = VentanaDatosActiva();
    auto* informe = findChild<TDlgInforme*>();
    if (ventana == nullptr || informe == nullptr) return;
    const int pagina = ventana->PaginaActiva();
    if (!PaginaImprimible(pagina)) return;
    if (pagina == kHojaSumario && ventana->SinRegistros()) return;
    if (Imprimiendo() || !DialogoImprimir(this)) return;
    QPrinter& impresora = Impresora();
    RestauraOrientacion orientacion(impresora);
    // The title stays on the printer for later jobs, the report's too.
    impresora.setDocName("Power Quality Monitor report");
    impresora.setPageOrientation(pagina == kHojaSumario ? QPageLayout::Portrait : QPageLayout::Landscape);
    informe->Formatos = Formatos;
    TrabajoImpresion trabajo(impresora);
    if (!trabajo.Abierto()) return;
    trabajo.Canvas().FijaFuente("Arial");
    if (pagina == kHojaBitmaps) {
        ImprimePantalla(trabajo.Canvas(), *ventana);
    } else {
        InformeVentana fuente(*ventana);
        informe->ImprimePagina(trabajo.Canvas(), fuente, pagina);
    }
    trabajo.Termina();
}
