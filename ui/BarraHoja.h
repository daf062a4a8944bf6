#pragma once
// The tool bar across the top of a data-window page. Its controls stand in rows: one that does
// not fit beside the others starts the next row, so the bar never hides a control behind its
// overflow button, whatever the language makes of the captions. The bar is as high as its rows
// need for the width the page gives it.

#include <QToolBar>

namespace lumetra {

class BarraHoja : public QToolBar {
    Q_OBJECT
public:
    BarraHoja(QWidget* hoja, const char* nombre);

    // Adds `control` after the controls added before it.
    void Anyade(QWidget* control);
    void Separa();

    // Spans the bar over the top of a page `ancho` wide; returns the bar's height.
    int Coloca(int ancho);

signals:
    // The bar's rows changed their height by themselves (another font, another caption): a page
    // that places the bar by hand lays itself out again.
    void AltoCambiado();

protected:
    // A page that lays its bar out gives it its width; the bar takes the height of its rows.
    void resizeEvent(QResizeEvent* event) override;
    // A control's new size (another font, another caption) may change the rows.
    bool event(QEvent* event) override;

private:
    bool AjustaAlto();  // true when the height changed

    QWidget* filas_;
    int ancho_ = QWIDGETSIZE_MAX;  // the page's width; until known, the controls stand in one row
};

}  // namespace lumetra
