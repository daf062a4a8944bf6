/*
 * A layout that keeps its items in a vector in the order added and wraps them into rows; it owns
 * the items and deletes them when destroyed. heightForWidth and setGeometry both go through
 * Coloca, which splits the items into rows. Only setGeometry also places the items, through
 * ColocaFila, so the measured height and the applied height always agree. sizeHint puts every
 * visible item on one row, and minimumSize is the largest single item.
 */
#include "FlujoFilas.h"

#include <algorithm>

namespace lumetra {

FlujoFilas::FlujoFilas(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    // The spacing of 6 pixels is used both between items in a row and between rows.
    setSpacing(6);
}

FlujoFilas::~FlujoFilas() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlujoFilas::addItem(QLayoutItem* item) { items_.push_back(item); }

int FlujoFilas::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* FlujoFilas::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* FlujoFilas::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

int FlujoFilas::heightForWidth(int width) const { return Coloca(QRect(0, 0, width, 0), false); }

void FlujoFilas::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    Coloca(rect, true);
}

QSize FlujoFilas::sizeHint() const {
    QSize total;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        total.rwidth() += s.width() + (total.width() > 0 ? spacing() : 0);
        total.setHeight(std::max(total.height(), s.height()));
    }
    return total;
}

QSize FlujoFilas::minimumSize() const {
    QSize minimo;
    for (QLayoutItem* item : items_) {
        if (!item->isEmpty()) minimo = minimo.expandedTo(item->minimumSize());
    }
    return minimo;
}

// Splits the items into rows for `rect`'s width, places them when `aplica`, and returns the
// height the rows take.
int FlujoFilas::Coloca(const QRect& rect, bool aplica) const {
    std::vector<Fila> filas;
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem* item = items_[static_cast<std::size_t>(i)];
        if (item->isEmpty()) continue;
        // An item wider than the rectangle is cut to the rectangle's width, so it ends up on a row
        // of its own instead of overflowing.
        const int ancho = std::min(item->sizeHint().width(), rect.width());
        // For example, with a width of 100, spacing 6 and items 40, 40 and 30 wide: the first
        // opens a row (x = 40) and the second fits (40 + 6 + 40 = 86). The third would reach 86 +
        // 6 + 30 = 122, so it starts row two. The test x > 0 keeps a row's first item from opening
        // yet another row.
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
    // Spacing is added after every row, so it is taken back once for the last row; with no visible
    // items the height is 0.
    return filas.empty() ? 0 : y - rect.y() - spacing();
}

void FlujoFilas::ColocaFila(const Fila& fila, const QRect& rect, int y) const {
    int x = rect.x();
    for (int i = fila.primero; i < fila.fin; ++i) {
        QLayoutItem* item = items_[static_cast<std::size_t>(i)];
        if (item->isEmpty()) continue;
        const int ancho = std::min(item->sizeHint().width(), rect.width());
        // Each item gets its preferred width and the full height of its row.
        item->setGeometry(QRect(x, y, ancho, fila.alto));
        x += ancho + spacing();
    }
}

}  // namespace lumetra
