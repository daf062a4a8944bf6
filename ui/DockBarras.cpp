#include "DockBarras.h"

#include <QAction>
#include <QToolBar>

#include "FlujoFilas.h"

namespace lumetra {

DockBarras::DockBarras(QWidget* parent) : QWidget(parent) {
    new FlujoFilas(this);
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Fixed);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

void DockBarras::Anyade(QToolBar* barra, QAction* item) {
    barra->setParent(this);
    barra->setMovable(false);
    layout()->addWidget(barra);
    GuardaSitio(barra, item->isChecked());
    connect(item, &QAction::toggled, barra, [this, barra](bool marcado) { GuardaSitio(barra, marcado); });
}

// A hidden bar that keeps its size holds its place in the rows.
void DockBarras::GuardaSitio(QToolBar* barra, bool guarda) {
    QSizePolicy politica = barra->sizePolicy();
    politica.setRetainSizeWhenHidden(guarda);
    barra->setSizePolicy(politica);
    // A hidden widget's change of policy does not reach the layout by itself.
    layout()->invalidate();
    updateGeometry();
}

}  // namespace lumetra
