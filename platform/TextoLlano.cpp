/*
 * Keeps outside text literal: it doubles and undoes "[*]" in window titles and sets progress
 * labels to plain text.
 */
#include "TextoLlano.h"

#include <QLabel>
#include <QProgressDialog>

namespace lumetra {

namespace {
const QString kMarca = QStringLiteral("[*]");
}

QString TituloLiteral(const QString& texto) {
    QString titulo = texto;
    // "a[*]b" becomes "a[*][*]b"; TextoDeTitulo turns it back.
    return titulo.replace(kMarca, kMarca + kMarca);
}

QString TextoDeTitulo(const QString& titulo) {
    QString texto = titulo;
    return texto.replace(kMarca + kMarca, kMarca);
}

void RotuloLlano(QProgressDialog& dialogo) {
    for (QLabel* rotulo : dialogo.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        rotulo->setTextFormat(Qt::PlainText);
    }
}

}  // namespace lumetra
