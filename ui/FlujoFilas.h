#pragma once
// A layout that sets its items in rows, left to right, each at its preferred size: an item that
// does not fit on the current row starts the next one, so nothing ever needs more width than the
// widest item. Items that are empty (hidden widgets, unless they keep their size when hidden)
// take no room.

#include <QLayout>

#include <vector>

namespace lumetra {

class FlujoFilas : public QLayout {
public:
    explicit FlujoFilas(QWidget* parent);
    ~FlujoFilas() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;  // every item on one row
    QSize minimumSize() const override;

private:
    struct Fila {
        int primero = 0, fin = 0;  // items [primero, fin)
        int alto = 0;
    };
    int Coloca(const QRect& rect, bool aplica) const;
    void ColocaFila(const Fila& fila, const QRect& rect, int y) const;

    std::vector<QLayoutItem*> items_;
};

}  // namespace lumetra
