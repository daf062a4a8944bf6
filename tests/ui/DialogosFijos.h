#pragma once
// The program's dialogs of fixed size, each in every state in which a user sees it, checked for
// controls not seen whole (ControlesCortados): the colour preferences, the RQM620 settings, the
// vertical scale, the report writer, and the download dialog at rest, with its end question in
// view and with its area choice in view.

#include <QStringList>

#include <string>

#include "ControlesCortados.h"
#include "Startup.h"

namespace lumetra::test {

// One entry per form and state with faults, "<form>[ <state>]: <faults>", joined by " || ".
inline std::string DialogosFijosCortados(const Formularios& forms) {
    QStringList faltas;
    const auto revisa = [&faltas](QWidget& form, const char* estado) {
        const std::string f = ControlesCortados(form);
        if (!f.empty()) faltas << form.objectName() + estado + ": " + QString::fromStdString(f);
    };
    revisa(*forms.DialPreferences, "");
    revisa(*forms.DlgSettingsM620, "");
    revisa(*forms.DialogoGraficos, "");
    revisa(*forms.DlgInforme, "");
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
