#include "VAMO_dlgreport.h"

#include "Translation.h"

TDlgInforme::TDlgInforme(const std::function<void()>& abreFicheroInicial, QWidget* parent)
    : QDialog(parent) {
    setObjectName("DlgInforme");
    setWindowTitle("Report Writer Assistant");
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    resize(477, 488);
    FormCreate();
    if (abreFicheroInicial) abreFicheroInicial();
}

void TDlgInforme::FormCreate() { lumetra::TranslateComponent(this); }
