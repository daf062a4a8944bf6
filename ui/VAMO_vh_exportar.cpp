// The text export of the data window: the checked boxes of the main window's export dialog, the
// window's span, set-up, channel flags and the string table's captions go to the export writer.

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>

#include "AvanceTrabajo.h"
#include "BusyCursor.h"
#include "Dialogs.h"
#include "ExportDialog.h"
#include "ExportaTexto.h"
#include "Exportacion.h"
#include "MotivosGrabacion.h"
#include "Translation.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using exportar::TextosExportar;

namespace {

// The captions of the main window's string table that the export writes; names match.
#define LUMETRA_TEXTO(nombre) {&TextosExportar::nombre, &TVP::nombre}
// Pairs each caption field of TextosExportar with the TVP label member of the same name, so
// TextosDe can copy them all in one loop; a new caption needs a field in both types and one entry
// here.
constexpr std::pair<std::string TextosExportar::*, QLabel* TVP::*> kTextos[] = {
    LUMETRA_TEXTO(CadenaDate), LUMETRA_TEXTO(CadenaTime), LUMETRA_TEXTO(CadenaMin), LUMETRA_TEXTO(CadenaAvg),
    LUMETRA_TEXTO(CadenaMax), LUMETRA_TEXTO(CadenaTension), LUMETRA_TEXTO(CadenaCorriente),
    LUMETRA_TEXTO(CadenaMedioCiclo), LUMETRA_TEXTO(CadenaTensionPico), LUMETRA_TEXTO(CadenaCorrientePico),
    LUMETRA_TEXTO(CadenaDC), LUMETRA_TEXTO(CadenaFundamental), LUMETRA_TEXTO(CadenaFactorCresta),
    LUMETRA_TEXTO(CadenaFrecuencia), LUMETRA_TEXTO(CadenaDesequilibrio), LUMETRA_TEXTO(CadenaVn),
    LUMETRA_TEXTO(CadenaAn), LUMETRA_TEXTO(CadenaVpos), LUMETRA_TEXTO(CadenaVneg), LUMETRA_TEXTO(CadenaVzero),
    LUMETRA_TEXTO(CadenaApos), LUMETRA_TEXTO(CadenaAneg), LUMETRA_TEXTO(CadenaAzero), LUMETRA_TEXTO(CadenaPActiva),
    LUMETRA_TEXTO(CadenaPReactiva), LUMETRA_TEXTO(CadenaSPower), LUMETRA_TEXTO(CadenaDPotencia),
    LUMETRA_TEXTO(CadenaFPotencia), LUMETRA_TEXTO(CadenaPst), LUMETRA_TEXTO(CadenaPlt), LUMETRA_TEXTO(CadenaPst1min),
    LUMETRA_TEXTO(CadenaPF5), LUMETRA_TEXTO(CadenaEActiva), LUMETRA_TEXTO(CadenaEAparente),
    LUMETRA_TEXTO(CadenaEReactiva), LUMETRA_TEXTO(CadenaArmonicoTension), LUMETRA_TEXTO(CadenaArmonicoCorriente),
    LUMETRA_TEXTO(CadenaArmonicoPotencia), LUMETRA_TEXTO(CadenaKFactorA), LUMETRA_TEXTO(CadenaKFactorW),
    LUMETRA_TEXTO(CadenaFaseArmV), LUMETRA_TEXTO(CadenaFaseArmA), LUMETRA_TEXTO(LabelFaseArmW),
    LUMETRA_TEXTO(CadenaSignaling), LUMETRA_TEXTO(Cadena1V3s), LUMETRA_TEXTO(Cadena2V3s), LUMETRA_TEXTO(CadenaMains1),
    LUMETRA_TEXTO(CadenaMains2), LUMETRA_TEXTO(CadenaType), LUMETRA_TEXTO(CadenaDuration), LUMETRA_TEXTO(CadenaDip),
    LUMETRA_TEXTO(CadenaLowCurrent), LUMETRA_TEXTO(CadenaSwell), LUMETRA_TEXTO(CadenaHighCurrent),
    LUMETRA_TEXTO(CadenaInterruption), LUMETRA_TEXTO(CadenaRapidVoltageChange), LUMETRA_TEXTO(CadenaTransient),
    LUMETRA_TEXTO(CadenaNoMeasurements),
};
#undef LUMETRA_TEXTO

void LeeFases(std::array<std::string, 5>& fases, const QPlainTextEdit* memo) {
    for (std::size_t i = 0; i < fases.size(); ++i) {
        const QString linea = TVP::Linea(memo, static_cast<int>(i));
        if (!linea.isEmpty()) fases[i] = linea.toStdString();
    }
}

// Starts from a default-built TextosExportar and overwrites only what the main window supplies, so
// a missing label or an empty memo line keeps the default text.
TextosExportar TextosDe(const TVP& vp) {
    TextosExportar textos;
    for (const auto& [campo, etiqueta] : kTextos) {
        // A null label member is skipped and its field keeps its default.
        if (const QLabel* l = vp.*etiqueta) textos.*campo = l->text().toStdString();
    }
    // The four phase-name sets come from four memos, each read line by line into its five slots.
    LeeFases(textos.FasesEuro, vp.Fases_Euro);
    LeeFases(textos.FasesUS, vp.Fases_US);
    LeeFases(textos.FasesEuroDelta, vp.Fases_Euro_Delta);
    LeeFases(textos.FasesUSDelta, vp.Fases_US_Delta);
    // The unbalance and sequence titles read as the boxes of the export dialog.
    static const TextosExportar ingles;
    // Only the boxes from kPrimeraCajaDesequilibrio up to, but not including,
    // kFinCajasDesequilibrio get a composed title. The box number is used directly as the index
    // into TitulosEnteros.
    for (int caja = exportar::kPrimeraCajaDesequilibrio; caja < exportar::kFinCajasDesequilibrio; ++caja) {
        textos.TitulosEnteros[static_cast<std::size_t>(caja)] =
            TraduceCompuesto(QString::fromStdString(exportar::TituloCajaUnido(caja, ingles)),
                             QString::fromStdString(exportar::TituloCajaUnido(caja, textos)))
                .toStdString();
    }
    return textos;
}

}  // namespace

namespace lumetra {

// Has three outcomes. A successful write passes the writer's message to AvisaNotaGrabacion and
// returns true. A failed write that the progress reports as cancelled returns false with no
// message. Any other failure shows the translated reason and returns false.
bool GuardaExportacion(QWidget* padre, const QString& fichero, const std::function<bool(exportar::Salida&)>& escribe,
                       AvanceTrabajo* avance) {
    std::string error;
    bool ok = false;
    {
        // The inner block ends the busy cursor before any note or error box is shown.
        BusyCursor reloj;
        // QFile::encodeName turns the name into the local file system's byte encoding before it
        // reaches the writer.
        ok = exportar::EscribeFichero(QFile::encodeName(fichero).toStdString(), escribe, &error);
    }
    // Termina runs whenever a progress object is given, success or not; a false result counts as a
    // cancel. With no progress object, a failure is never taken as a cancel.
    const bool cancelado = avance != nullptr && !avance->Termina();
    if (!ok && cancelado) return false;  // the save gave up: nothing was written
    if (ok) {
        // Even on success the writer's error text is passed on, so the caller can be told of any
        // note it holds.
        AvisaNotaGrabacion(padre, fichero, error);
        return true;
    }
    MessageRequest aviso;
    aviso.texto = Traduce("The data could not be exported to %1: %2").arg(fichero, TraduceMotivoGrabacion(error));
    aviso.icono = MessageIcon::Error;
    ShowMessage(padre, aviso);
    return false;
}

}  // namespace lumetra

// Without the main window the boxes, texts and formats keep their defaults. Without its export
// dialog only the boxes do; the texts are still read.
exportar::Exportacion TVen1::DatosExportacion() const {
    exportar::Exportacion e;
    if (vp_ != nullptr && vp_->ExportDialog != nullptr) {
        // Box i of the dialog maps to slot i of `marcadas`, for kNumCajas boxes.
        for (int i = 0; i < exportar::kNumCajas; ++i) e.marcadas[static_cast<std::size_t>(i)] = vp_->ExportDialog->Checked(i);
    }
    if (vp_ != nullptr) {
        e.textos = TextosDe(*vp_);
        e.formatos = vp_->Formatos;
    }
    e.cfg = Configuracion;
    // Only each panel's has-data flag is copied; Paneles must have at least as many entries as
    // e.paneles.
    for (std::size_t p = 0; p < e.paneles.size(); ++p) e.paneles[p] = Paneles[p].ConDatos;
    e.eventosCanales = EventosCanales;
    return e;
}

bool TVen1::ExportaTexto(const QString& fichero) {
    const exportar::Exportacion e = DatosExportacion();
    // The export holds the records it writes, and the span as it was asked.
    const std::shared_ptr<const DatosGrabacion> datos = Datos;
    const TDateTime desde = Inicio, hasta = Fin;
    AvanceTrabajo avance(this, Traduce("Exporting to %1").arg(QFileInfo(fichero).fileName()));
    const Avance paso = avance.Funcion();
    // The lambda captures these locals by reference; they live until GuardaExportacion returns.
    return GuardaExportacion(this, fichero, [&](exportar::Salida& salida) {
        return exportar::EscribeExportacion(salida, datos->Registros, desde, hasta, e, paso);
    }, &avance);
}
