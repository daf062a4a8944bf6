#include "VAMO_dlgpreferences.h"

#include "Settings.h"
#include "Translation.h"

using namespace lumetra;

namespace {
const QString kSubclave = QStringLiteral("Color");
}

TDialPreferences::TDialPreferences(TablaColores& colores, QWidget* parent)
    : QDialog(parent), Colores(colores) {
    setObjectName("DialPreferences");
    setWindowTitle("Preferences");
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    resize(922, 457);
    FormCreate();
    LeeColores();
}

void TDialPreferences::FormCreate() { TranslateComponent(this); }

void TDialPreferences::LeeColores() {
    auto clave = SettingsKey::Open(kSubclave);
    if (!clave) {
        if (!SettingsKey::Create(kSubclave)) return;
        BotonColorDefaultClick();
        BotonColorOKClick();
        return;
    }
    for (int i = 0; i < kColores; ++i) {
        if (auto valor = clave->ReadDword(QString::fromStdString(NombreValorColor(i)))) {
            Colores.Entrada(i) = *valor;
        }
    }
    for (int i = 0; i < kColores; ++i) {
        if (TieneBotonColor(i)) ColoresBotones[i] = Colores.Entrada(i);
    }
}

void TDialPreferences::BotonColorDefaultClick() {
    for (int i = 0; i < kColores; ++i) {
        if (TieneBotonColor(i)) ColoresBotones[i] = ColorPorDefecto(i);
    }
}

void TDialPreferences::BotonColorOKClick() {
    for (int i = 0; i < kColores; ++i) {
        if (TieneBotonColor(i)) Colores.Entrada(i) = ColoresBotones[i];
    }
    if (auto clave = SettingsKey::Open(kSubclave)) {
        for (int i = 0; i < kColores; ++i) {
            clave->WriteDword(QString::fromStdString(NombreValorColor(i)), Colores.Entrada(i));
        }
        clave->Flush();
    }
    if (isVisible()) close();
}

void TDialPreferences::BotonColorCancelClick() { close(); }
