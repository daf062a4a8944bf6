#pragma once
// The spreadsheet page's grid: a table whose first two columns stay in place while the others
// scroll sideways, that never scrolls vertically (the page refills its rows from a scroll bar of
// its own), and that hands the mouse wheel and the Up and Down keys to the page. A column is never
// narrower than the text of any cell or header written into it: the widths the page sets are
// minimums, and a longer text widens its column at once.

#include <QTableWidget>

#include <functional>

class QTableView;

class RejillaDatos : public QTableWidget {
    Q_OBJECT
public:
    RejillaDatos(int filas, int columnas, int columnasFijas, QWidget* parent);

    // One wheel step down (true) or up, and the keys the grid does not handle itself.
    std::function<void(bool abajo)> Rueda;
    std::function<void(int key)> Tecla;
    // The viewport changed its size (a column hidden takes the bottom scroll bar away): it may show
    // another number of whole rows.
    std::function<void()> VistaCambiada;

    // The number of rows the viewport shows whole.
    int FilasCompletas() const;
    // Keeps the overlay of the fixed columns in step with the grid (call after column changes).
    void AjustaFijas();

protected:
    void dataChanged(const QModelIndex& desde, const QModelIndex& hasta, const QList<int>& roles) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) override;
    void scrollTo(const QModelIndex& indice, ScrollHint hint = EnsureVisible) override;

private:
    int AnchoFijas() const;
    void EnsanchaColumna(int columna, int ancho);
    void EnsanchaPorTextos(int primeraFila, int ultimaFila, int primeraColumna, int ultimaColumna);

    QTableView* fijas_;
    int columnasFijas_;
    int ruedaAcumulada_ = 0;
};
