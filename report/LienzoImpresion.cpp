#include "LienzoImpresion.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include "Chart.h"

namespace lumetra::informe {

FuenteLienzo& FuenteImpresora() {
    static FuenteLienzo fuente;
    return fuente;
}

LienzoPainter::LienzoPainter(QPainter& painter, QPagedPaintDevice& dispositivo)
    : painter_(painter), dispositivo_(dispositivo) {
    painter_.resetTransform();
    AplicaFuente();
    FijaGrosorLapiz(0);
    painter_.setBrush(Qt::NoBrush);
}

int LienzoPainter::Ancho() const { return dispositivo_.width(); }
int LienzoPainter::Alto() const { return dispositivo_.height(); }

void LienzoPainter::NuevaPagina() {
    if (avance_ && !avance_(pagina_)) throw ImpresionCancelada{};
    dispositivo_.newPage();
    ++pagina_;
    painter_.resetTransform();
}

QFont LienzoPainter::Fuente() const {
    QFont fuente(FuenteImpresora().nombre);
    fuente.setPointSize(FuenteImpresora().puntos);
    return fuente;
}

void LienzoPainter::AplicaFuente() { painter_.setFont(QFont(Fuente(), &dispositivo_)); }

void LienzoPainter::FijaFuente(const QString& nombre) {
    FuenteImpresora().nombre = nombre;
    AplicaFuente();
}

void LienzoPainter::FijaTamanoFuente(int puntos) {
    if (puntos <= 0) return;
    FuenteImpresora().puntos = puntos;
    AplicaFuente();
}

int LienzoPainter::AltoTexto(const QString&) { return QFontMetrics(Fuente(), &dispositivo_).height(); }

int LienzoPainter::AnchoTexto(const QString& texto) {
    return QFontMetrics(Fuente(), &dispositivo_).horizontalAdvance(texto);
}

void LienzoPainter::Texto(int x, int y, const QString& texto) {
    painter_.setPen(QPen(Qt::black));
    painter_.drawText(QPoint(x, y + QFontMetrics(Fuente(), &dispositivo_).ascent()), texto);
}

void LienzoPainter::FijaGrosorLapiz(int grosor) { grosor_ = grosor < 0 ? 0 : grosor; }

void LienzoPainter::Marco(int izquierda, int arriba, int derecha, int abajo) {
    painter_.setPen(QPen(Qt::black, grosor_));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRect(QPoint(izquierda, arriba), QPoint(derecha - 1, abajo - 1)));
}

void LienzoPainter::Linea(int x0, int y0, int x1, int y1) {
    painter_.setPen(QPen(Qt::black, grosor_));
    painter_.drawLine(x0, y0, x1, y1);
}

void LienzoPainter::RellenaBlanco(int izquierda, int arriba, int derecha, int abajo) {
    painter_.fillRect(QRect(QPoint(izquierda, arriba), QPoint(derecha - 1, abajo - 1)), Qt::white);
}

void LienzoPainter::Imagen(const QRect& destino, const QImage& imagen) { painter_.drawImage(destino, imagen); }

void LienzoPainter::Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) {
    painter_.save();
    grafico.render(painter_, QRectF(destino), QSizeF(logico));
    painter_.restore();
    AplicaFuente();
}

LienzoMedida::LienzoMedida(QSizeF milimetros, int ppp)
    : ancho_(static_cast<int>(milimetros.width() / 25.4 * ppp)),
      alto_(static_cast<int>(milimetros.height() / 25.4 * ppp)),
      dispositivo_(1, 1, QImage::Format_RGB32),
      fuente_(FuenteImpresora()) {
    dispositivo_.setDotsPerMeterX(qRound(ppp / 0.0254));
    dispositivo_.setDotsPerMeterY(qRound(ppp / 0.0254));
}

void LienzoMedida::FijaTamanoFuente(int puntos) {
    if (puntos > 0) fuente_.puntos = puntos;
}

QFont LienzoMedida::Fuente() const {
    QFont fuente(fuente_.nombre);
    fuente.setPointSize(fuente_.puntos);
    return fuente;
}

int LienzoMedida::AltoTexto(const QString&) { return QFontMetrics(Fuente(), &dispositivo_).height(); }

int LienzoMedida::AnchoTexto(const QString& texto) {
    return QFontMetrics(Fuente(), &dispositivo_).horizontalAdvance(texto);
}

}  // namespace lumetra::informe
