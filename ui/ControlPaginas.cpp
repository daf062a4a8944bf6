/*
 * Hidden tabs are tracked with one flag per tab in a tab bar subclass. The bar reports zero width
 * for a hidden tab and blanks its text, icon and rectangle in the style option, so the tab takes
 * no room and draws nothing. The page control installs that bar, and MuestraPagina pairs the flag
 * with setTabEnabled. PaginaVisible reads the flag back, and any index outside the tab range
 * counts as not visible.
 */
#include "ControlPaginas.h"

#include <QIcon>
#include <QStyleOptionTab>
#include <QTabBar>

namespace lumetra {

// A tab bar whose hidden tabs stand in the row with no width and draw nothing.
class ControlPaginas::Barra : public QTabBar {
public:
    using QTabBar::QTabBar;

    void Oculta(int indice, bool oculta) {
        if (indice < 0 || indice >= count()) return;
        // The flag vector only grows, to the current tab count, and new entries start as false, so
        // a tab added later counts as shown until it is flagged.
        if (ocultas_.size() < static_cast<std::size_t>(count())) ocultas_.resize(static_cast<std::size_t>(count()), false);
        if (ocultas_[static_cast<std::size_t>(indice)] == oculta) return;
        ocultas_[static_cast<std::size_t>(indice)] = oculta;
        // Setting a tab's text is what makes the bar measure its tabs again.
        setTabText(indice, tabText(indice));
    }
    bool Oculta(int indice) const {
        return indice >= 0 && static_cast<std::size_t>(indice) < ocultas_.size() && ocultas_[static_cast<std::size_t>(indice)];
    }

protected:
    // Both size hints go through SinAncho, so a hidden tab keeps its height in the row and loses
    // only its width.
    QSize tabSizeHint(int indice) const override { return SinAncho(indice, QTabBar::tabSizeHint(indice)); }
    QSize minimumTabSizeHint(int indice) const override {
        return SinAncho(indice, QTabBar::minimumTabSizeHint(indice));
    }
    void initStyleOption(QStyleOptionTab* opcion, int indice) const override {
        QTabBar::initStyleOption(opcion, indice);
        if (!Oculta(indice)) return;
        opcion->text.clear();
        opcion->icon = QIcon();
        opcion->rect = QRect();
    }

private:
    QSize SinAncho(int indice, QSize tamano) const {
        if (Oculta(indice)) tamano.setWidth(0);
        return tamano;
    }

    std::vector<bool> ocultas_;
};

ControlPaginas::ControlPaginas(QWidget* parent) : QTabWidget(parent), barra_(new Barra(this)) {
    setTabBar(barra_);
}

void ControlPaginas::MuestraPagina(int indice, bool visible) {
    barra_->Oculta(indice, !visible);
    setTabEnabled(indice, visible);
}

bool ControlPaginas::PaginaVisible(int indice) const {
    return indice >= 0 && indice < count() && !barra_->Oculta(indice);
}

}  // namespace lumetra
