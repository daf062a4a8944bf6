#include "VAMO_dlggraficos.h"

#include "Translation.h"

TDialogoGraficos::TDialogoGraficos(QWidget* parent) : QDialog(parent) {
    setObjectName("DialogoGraficos");
    setWindowTitle("Vertical Scale");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(300, 196);
    FormCreate();
}

void TDialogoGraficos::FormCreate() { lumetra::TranslateComponent(this); }
