#include "DockBarras.h"

#include <QLayout>
#include <QToolBar>

#include <algorithm>
#include <memory>
#include <vector>

namespace lumetra {

namespace {

// Lays its items out in rows, left to right, each at its preferred size; an item that does not
// fit on the current row starts the next one. Hidden items take no room.
class FlujoBarras : public QLayout {
public:
    explicit FlujoBarras(QWidget* parent) : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(6);
    }
    ~FlujoBarras() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= count()) return nullptr;
        QLayoutItem* item = items_[static_cast<std::size_t>(index)];
        items_.erase(items_.begin() + index);
        return item;
    }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return Coloca(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        Coloca(rect, true);
    }
    QSize sizeHint() const override {
        // All bars on one row.
        QSize total;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty()) continue;
            const QSize s = item->sizeHint();
            total.rwidth() += s.width() + (total.width() > 0 ? spacing() : 0);
            total.setHeight(std::max(total.height(), s.height()));
        }
        return total;
    }
    QSize minimumSize() const override {
        QSize minimo;
        for (QLayoutItem* item : items_) {
            if (!item->isEmpty()) minimo = minimo.expandedTo(item->minimumSize());
        }
        return minimo;
    }

private:
    struct Fila {
        int primero = 0, fin = 0;  // items [primero, fin)
        int alto = 0;
    };

    // Splits the items into rows for `rect`'s width, places them when `aplica`, and returns the
    // height the rows take.
    int Coloca(const QRect& rect, bool aplica) const {
        std::vector<Fila> filas;
        int x = 0;
        for (int i = 0; i < count(); ++i) {
            QLayoutItem* item = items_[static_cast<std::size_t>(i)];
            if (item->isEmpty()) continue;
            const int ancho = std::min(item->sizeHint().width(), rect.width());
            if (filas.empty() || (x > 0 && x + spacing() + ancho > rect.width())) {
                filas.push_back({i, i, 0});
                x = 0;
            } else {
                x += spacing();
            }
            x += ancho;
            filas.back().fin = i + 1;
            filas.back().alto = std::max(filas.back().alto, item->sizeHint().height());
        }
        int y = rect.y();
        for (const Fila& fila : filas) {
            if (aplica) ColocaFila(fila, rect, y);
            y += fila.alto + spacing();
        }
        return filas.empty() ? 0 : y - rect.y() - spacing();
    }

    void ColocaFila(const Fila& fila, const QRect& rect, int y) const {
        int x = rect.x();
        for (int i = fila.primero; i < fila.fin; ++i) {
            QLayoutItem* item = items_[static_cast<std::size_t>(i)];
            if (item->isEmpty()) continue;
            const int ancho = std::min(item->sizeHint().width(), rect.width());
            item->setGeometry(QRect(x, y, ancho, fila.alto));
            x += ancho + spacing();
        }
    }

    std::vector<QLayoutItem*> items_;
};

}  // namespace

DockBarras::DockBarras(QWidget* parent) : QWidget(parent) {
    new FlujoBarras(this);
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Fixed);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

void DockBarras::Anyade(QToolBar* barra) {
    barra->setParent(this);
    barra->setMovable(false);
    layout()->addWidget(barra);
}

}  // namespace lumetra
