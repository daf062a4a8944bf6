#pragma once
// The data window's page control. A page that the recording does not fill keeps its place in the
// control (page numbers are tab indexes) but takes no room in the tab row and cannot be chosen.
//
// Why not QTabWidget::setTabVisible: with the last tab hidden, the tab bar of this Qt scrolls the
// row to a wrong offset whenever the current tab changes, pushing the tabs up to the current one
// against the right end and the later ones out of reach.

#include <QTabWidget>

#include <vector>

class QStyleOptionTab;

namespace lumetra {

class ControlPaginas : public QTabWidget {
    Q_OBJECT
public:
    explicit ControlPaginas(QWidget* parent = nullptr);

    // A hidden page is also disabled, so the tab bar's keys and wheel never step onto it.
    void MuestraPagina(int indice, bool visible);
    bool PaginaVisible(int indice) const;

private:
    class Barra;
    Barra* barra_;
};

}  // namespace lumetra
