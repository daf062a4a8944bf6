/*
 * Builds the data grid as a QTableWidget with a second QTableView laid over its left edge. The
 * overlay shares the grid's model and selection model and shows only the first columnasFijas_
 * columns, so those columns stay put while the grid scrolls sideways pixel by pixel. AjustaFijas
 * copies row height, column widths and geometry to the overlay; it runs at construction, on every
 * section resize and on every resize. Columns only ever grow: data, header and font changes
 * measure texts and widen. The wheel and all keys except Left and Right go to the Rueda and Tecla
 * callbacks.
 */
#include "RejillaDatos.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

namespace {
// In angleDelta units (eighths of a degree).
constexpr int kPasoRueda = 120;  // one notch of a mouse wheel
}

RejillaDatos::RejillaDatos(int filas, int columnas, int columnasFijas, QWidget* parent)
    : QTableWidget(filas, columnas, parent), fijas_(new QTableView(this)), columnasFijas_(columnasFijas) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-pixel scrolling lets moveCursor shift the view by exact pixel differences.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Only the keys move the groups sideways (moveCursor); a current cell set by the program
    // never scrolls them.
    setAutoScroll(false);
    // The fixed columns are a second view of the same cells laid over the grid's left edge.
    fijas_->setObjectName(QStringLiteral("RejillaFijas"));
    fijas_->setModel(model());
    // With one selection model, a selection shows the same in both views.
    fijas_->setSelectionModel(selectionModel());
    fijas_->setFocusPolicy(Qt::NoFocus);
    fijas_->setAutoScroll(false);
    fijas_->verticalHeader()->hide();
    fijas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fijas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fijas_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fijas_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Keeps the overlay painted above the grid's cells.
    viewport()->stackUnder(fijas_);
    // The wheel over the fixed columns moves the records too.
    fijas_->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { AjustaFijas(); });
    // A changed header text widens its column to the header's size hint. Vertical header changes
    // are ignored.
    connect(model(), &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int primera, int ultima) {
        if (o != Qt::Horizontal) return;
        for (int c = primera; c <= ultima; ++c) EnsanchaColumna(c, horizontalHeader()->sectionSizeHint(c));
    });
    // Keeps the overlay's rows level with the grid's, even though both scroll bars are hidden; the
    // link runs one way only.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, fijas_->verticalScrollBar(), &QAbstractSlider::setValue);
    AjustaFijas();
    fijas_->show();
}

int RejillaDatos::AnchoFijas() const {
    int ancho = 0;
    // Sum of the fixed column widths; for example, 80 and 120 give 200.
    for (int c = 0; c < columnasFijas_; ++c) ancho += columnWidth(c);
    return ancho;
}

void RejillaDatos::AjustaFijas() {
    // The same row height keeps the overlay's rows aligned with the grid's.
    fijas_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    for (int c = 0; c < columnCount(); ++c) {
        fijas_->setColumnHidden(c, c >= columnasFijas_);
        if (c < columnasFijas_) fijas_->setColumnWidth(c, columnWidth(c));
    }
    fijas_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // Placed inside the frame, one pixel wider than the fixed columns, and tall enough for the
    // header plus the viewport.
    fijas_->setGeometry(frameWidth(), frameWidth(), AnchoFijas() + 1, viewport()->height() + horizontalHeader()->height());
}

void RejillaDatos::EnsanchaColumna(int columna, int ancho) {
    // Never narrows, so any width the page sets acts as a minimum.
    if (ancho > columnWidth(columna)) setColumnWidth(columna, ancho);
}

void RejillaDatos::EnsanchaPorTextos(int primeraFila, int ultimaFila, int primeraColumna, int ultimaColumna) {
    // Adds a pixel for the grid line when lines are shown. Empty cells are not measured.
    const int linea = showGrid() ? 1 : 0;
    for (int f = primeraFila; f <= ultimaFila; ++f) {
        for (int c = primeraColumna; c <= ultimaColumna; ++c) {
            const QModelIndex celda = model()->index(f, c);
            if (!celda.data(Qt::DisplayRole).toString().isEmpty()) EnsanchaColumna(c, sizeHintForIndex(celda).width() + linea);
        }
    }
}

void RejillaDatos::dataChanged(const QModelIndex& desde, const QModelIndex& hasta, const QList<int>& roles) {
    QTableWidget::dataChanged(desde, hasta, roles);
    // An empty roles list means every role changed. Otherwise, only display or font changes can
    // alter a width.
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::FontRole)) return;
    EnsanchaPorTextos(desde.row(), hasta.row(), desde.column(), hasta.column());
}

// Another font measures every text and header again.
void RejillaDatos::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange) return;
    // With no rows, the last row is -1 and nothing is measured.
    EnsanchaPorTextos(0, rowCount() - 1, 0, columnCount() - 1);
    for (int c = 0; c < columnCount(); ++c) EnsanchaColumna(c, horizontalHeader()->sectionSizeHint(c));
}

int RejillaDatos::FilasCompletas() const {
    const int alto = verticalHeader()->defaultSectionSize();
    // Integer division counts only whole rows: a 250-pixel viewport with 24-pixel rows gives 10. A
    // zero row height gives 0.
    return alto > 0 ? viewport()->height() / alto : 0;
}

void RejillaDatos::wheelEvent(QWheelEvent* event) {
    event->accept();
    // Small deltas add up until they reach a full step; for example, three deltas of 40 give one
    // step. -240 gives two steps down, and any remainder waits for the next event.
    ruedaAcumulada_ += event->angleDelta().y();
    while (std::abs(ruedaAcumulada_) >= kPasoRueda) {
        const bool abajo = ruedaAcumulada_ < 0;
        ruedaAcumulada_ += abajo ? kPasoRueda : -kPasoRueda;
        if (Rueda) Rueda(abajo);
    }
}

bool RejillaDatos::eventFilter(QObject* watched, QEvent* event) {
    // Wheel events from the overlay go through the grid's handler. Returning true keeps the
    // overlay from scrolling itself.
    if (watched == fijas_->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

void RejillaDatos::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        // Only these keys reach the base handler, and through it moveCursor.
        case Qt::Key_Right: QTableWidget::keyPressEvent(event); return;
        default:
            // Every other key is taken here; the page decides what Up and Down do.
            event->accept();
            if (Tecla) Tecla(event->key());
            return;
    }
}

void RejillaDatos::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    AjustaFijas();
}

bool RejillaDatos::viewportEvent(QEvent* event) {
    const bool hecho = QTableWidget::viewportEvent(event);
    // Runs after the base handler, so the viewport already has its new size when the page counts
    // rows.
    if (event->type() == QEvent::Resize && VistaCambiada) VistaCambiada();
    return hecho;
}

// A cell moved to by the keys is never left hidden under the fixed columns.
QModelIndex RejillaDatos::moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) {
    const QModelIndex actual = QTableWidget::moveCursor(accion, modificadores);
    // Within the fixed columns, no scrolling is needed.
    if (actual.column() < columnasFijas_) return actual;
    const QRect celda = visualRect(actual);
    if (accion == MoveLeft && celda.left() < AnchoFijas()) {
        // A cell whose left edge is at 150 with 200 pixels of fixed columns lowers the scroll
        // value by 50, leaving the cell just right of the overlay.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + celda.left() - AnchoFijas());
    } else if (accion == MoveRight && celda.right() > viewport()->width()) {
        // A right edge at 900 in an 850-pixel viewport raises the scroll value by 50.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + celda.right() - viewport()->width());
    }
    return actual;
}

void RejillaDatos::scrollTo(const QModelIndex& indice, ScrollHint hint) {
    // A request for a fixed column does nothing, so reaching one never scrolls the other columns
    // back.
    if (indice.column() >= columnasFijas_) QTableWidget::scrollTo(indice, hint);
}
