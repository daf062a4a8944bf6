#include "BarraHoja.h"

#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyleOption>

#include "FlujoFilas.h"

namespace lumetra {

namespace {

// The line between two groups of controls, as a tool bar draws it.
class Separador : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override {
        QStyleOption opcion;
        opcion.initFrom(this);
        return {style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, &opcion, this), fontMetrics().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter pintor(this);
        QStyleOption opcion;
        opcion.initFrom(this);
        opcion.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &opcion, &pintor, this);
    }
};

}  // namespace

BarraHoja::BarraHoja(QWidget* hoja, const char* nombre) : QToolBar(hoja), filas_(new QWidget(this)) {
    setObjectName(nombre);
    setMovable(false);
    setIconSize(QSize(16, 16));
    filas_->setObjectName(QStringLiteral("%1Filas").arg(QLatin1String(nombre)));
    // The rows take the bar's whole width.
    filas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    new FlujoFilas(filas_);
    addWidget(filas_);
    AjustaAlto();
}

void BarraHoja::Anyade(QWidget* control) {
    control->setParent(filas_);
    filas_->layout()->addWidget(control);
    filas_->layout()->setAlignment(control, Qt::AlignVCenter);
    AjustaAlto();
}

void BarraHoja::Separa() {
    auto* separador = new Separador(filas_);
    Anyade(separador);
    // The line spans the row's height.
    filas_->layout()->setAlignment(separador, {});
}

int BarraHoja::Coloca(int ancho) {
    // The caller lays the page out with the height returned: a change of height on the way is
    // not announced again, which would lay the page out from inside its own layout.
    const QSignalBlocker callado(this);
    // The width first, so that the resize sees the new width and not the old one.
    setGeometry(0, 0, ancho, height());
    ancho_ = ancho;
    AjustaAlto();
    return height();
}

void BarraHoja::resizeEvent(QResizeEvent* event) {
    QToolBar::resizeEvent(event);
    ancho_ = event->size().width();
    if (AjustaAlto()) emit AltoCambiado();
}

bool BarraHoja::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && AjustaAlto()) emit AltoCambiado();
    return QToolBar::event(event);
}

bool BarraHoja::AjustaAlto() {
    const QMargins margen = layout()->contentsMargins();
    const int alto = filas_->layout()->heightForWidth(ancho_ - margen.left() - margen.right()) + margen.top() +
                     margen.bottom();
    if (alto == height() && minimumHeight() == maximumHeight()) return false;
    setFixedHeight(alto);
    return true;
}

}  // namespace lumetra
