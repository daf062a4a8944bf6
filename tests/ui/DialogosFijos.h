#pragma once
// The program's dialogs of fixed size, each in every state in which a user sees it, checked for
// controls not seen whole (ControlesCortados) and for a size that a 1024 x 768 screen does not
// hold: the colour preferences, the RQM620 settings, the vertical scale, the report writer, the
// page set-up with and without its printer list, and the download dialog at rest, with its end
// question in view and with its area choice in view.

#include <QSize>
#include <QStringList>

#include <string>

#include "ControlesCortados.h"
#include "DialogoPagina.h"
#include "Impresora.h"
#include "Startup.h"

namespace lumetra::test {

// A 1024 x 768 screen less the window's frame and title.
inline constexpr QSize kPantallaPequena(1000, 720);

// One entry per form and state with faults, "<form>[ <state>]: <faults>", joined by " || ".
inline std::string DialogosFijosCortados(const Formularios& forms) {
    QStringList faltas;
    const auto revisa = [&faltas](QWidget& form, const char* estado) {
        std::string f = ControlesCortados(form);
        if (form.width() > kPantallaPequena.width() || form.height() > kPantallaPequena.height()) {
            f += (f.empty() ? "" : " | ") + std::to_string(form.width()) + " x " + std::to_string(form.height()) +
                 " does not fit a 1024 x 768 screen";
        }
        if (!f.empty()) faltas << form.objectName() + estado + ": " + QString::fromStdString(f);
    };
    revisa(*forms.DialPreferences, "");
    revisa(*forms.DlgSettingsM620, "");
    revisa(*forms.DialogoGraficos, "");
    revisa(*forms.DlgInforme, "");
    informe::DialogoPagina pagina(informe::Impresora(), forms.VP.get());
    revisa(pagina, "");
    pagina.EtiquetaImpresora->show();
    pagina.Impresoras->show();
    revisa(pagina, " with its printer list");
    TDialDescarga& descarga = *forms.DialDescarga;
    revisa(descarga, " at rest");
    descarga.MuestraPregunta();
    revisa(descarga, " asking to keep measuring");
    descarga.OcultaPregunta();
    descarga.MuestraAreas(true, true, true);
    revisa(descarga, " offering the areas");
    descarga.OcultaAreas();
    return faltas.join(QStringLiteral(" || ")).toStdString();
}

}  // namespace lumetra::test
