#pragma once
// The cells of a table whose text the item delegate would cut (elide) at the column's present
// width: "row,column: text" each, joined by " | ". Hidden columns and empty cells are left out.

#include <QAbstractItemView>
#include <QApplication>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <string>

namespace lumetra::test {

inline std::string CeldasCortadas(const QTableView& tabla, int filas) {
    QStringList cortadas;
    const QAbstractItemModel* modelo = tabla.model();
    for (int f = 0; f < filas && f < modelo->rowCount(); ++f) {
        for (int c = 0; c < modelo->columnCount(); ++c) {
            if (tabla.isColumnHidden(c)) continue;
            const QModelIndex celda = modelo->index(f, c);
            const QString texto = celda.data().toString();
            if (texto.isEmpty()) continue;
            QStyleOptionViewItem opcion;
            opcion.initFrom(&tabla);
            opcion.font = tabla.font();
            opcion.fontMetrics = QFontMetrics(opcion.font);
            opcion.rect = QRect(0, 0, tabla.columnWidth(c) - (tabla.showGrid() ? 1 : 0), tabla.rowHeight(f));
            opcion.features = QStyleOptionViewItem::HasDisplay;
            opcion.text = texto;
            opcion.index = celda;
            opcion.widget = &tabla;
            const QRect zona = tabla.style()->subElementRect(QStyle::SE_ItemViewItemText, &opcion, &tabla);
            // The style keeps a margin inside the text rectangle before it elides.
            const int margen = tabla.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &opcion, &tabla) + 1;
            if (opcion.fontMetrics.horizontalAdvance(texto) > zona.width() - 2 * margen) {
                cortadas << QStringLiteral("%1,%2: %3").arg(f).arg(c).arg(texto);
            }
        }
    }
    return cortadas.join(QStringLiteral(" | ")).toStdString();
}

}  // namespace lumetra::test
