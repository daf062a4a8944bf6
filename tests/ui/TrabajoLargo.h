#pragma once
// What the tests of long works look at: the progress dialog that shows, and a file's bytes.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QProgressDialog>
#include <QString>
#include <QWidget>

namespace lumetra::test {

inline QProgressDialog* ProgresoVisible() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* progreso = qobject_cast<QProgressDialog*>(w);
        if (progreso != nullptr && progreso->isVisible()) return progreso;
    }
    return nullptr;
}

inline QByteArray Lee(const QString& fichero) {
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace lumetra::test
