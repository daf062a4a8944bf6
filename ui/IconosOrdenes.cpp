/*
 * Builds the icon for each tool-bar command from a table indexed by the command's OrdenBarra
 * value, whose rows give a theme icon name, a style pixmap and an optional drawing function.
 * IconoOrden uses the desktop theme's icon when there is one. Otherwise it renders the row's
 * drawing into a multi-size QIcon through IconoDibujado, or, when the row has no drawing, asks the
 * style for its standard icon. The drawings paint on a 16-unit grid that IconoDibujado scales to
 * each pixel size.
 */
#include "IconosOrdenes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <array>

namespace {

// The drawings use a 16 x 16 grid, scaled to each size of the icon.
using Dibujo = void (*)(QPainter&);

const QColor kContorno(0x55, 0x57, 0x53);
const QColor kPapel(Qt::white);
const QColor kTexto(0x88, 0x8a, 0x85);

// Strokes one 1-unit line in the text colour from x0 to x1 at each y, to suggest printed text; it
// leaves that pen set on the painter.
void Lineas(QPainter& p, double x0, double x1, std::initializer_list<double> ys) {
    p.setPen(QPen(kTexto, 1));
    for (double y : ys) p.drawLine(QPointF(x0, y), QPointF(x1, y));
}

// A printer with a sheet going in at the top and a printed one coming out at the front.
void DibujaImpresora(QPainter& p) {
    p.setPen(QPen(kContorno, 1));
    p.setBrush(kPapel);
    // Coordinates end in .5 so that a 1-wide pen at scale 1 covers exactly one pixel row or
    // column. The input sheet is drawn before the body, so the body's outline at y 6.5 lies over
    // the sheet's bottom edge.
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(0xba, 0xbd, 0xb6));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
    p.setBrush(QColor(0x4e, 0x9a, 0x06));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12.5, 8.5), 0.9, 0.9);
    p.setPen(QPen(kContorno, 1));
    p.setBrush(kPapel);
    // Drawn after the body, so the output sheet (y 10.5 to 14.5) covers the body's lower part
    // (which ends at y 12.5).
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    Lineas(p, 6, 10, {12.5});
}

// A text sheet with an arrow leaving it to the right.
void DibujaExportacion(QPainter& p) {
    // The outline runs straight from (7.5, 1.5) to (10.5, 4.5), cutting off the top-right corner
    // for the fold.
    QPainterPath hoja;
    hoja.moveTo(1.5, 1.5);
    hoja.lineTo(7.5, 1.5);
    hoja.lineTo(10.5, 4.5);
    hoja.lineTo(10.5, 14.5);
    hoja.lineTo(1.5, 14.5);
    hoja.closeSubpath();
    p.setPen(QPen(kContorno, 1));
    p.setBrush(kPapel);
    p.drawPath(hoja);
    // With no brush, the fold is drawn as an open line and the corner triangle stays unfilled.
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(7.5, 1.5), QPointF(7.5, 4.5), QPointF(10.5, 4.5)}));
    Lineas(p, 3, 6, {4.5});
    Lineas(p, 3, 8.5, {6.5, 12.5});
    // The shaft spans x 5.5 to 10.5 between y 8.5 and 10.5, and the head spans y 6 to 13 with its
    // tip at (15, 9.5). It is drawn last, so it covers the text lines.
    const QPolygonF flecha({QPointF(5.5, 8.5), QPointF(10.5, 8.5), QPointF(10.5, 6), QPointF(15, 9.5),
                            QPointF(10.5, 13), QPointF(10.5, 10.5), QPointF(5.5, 10.5)});
    p.setPen(QPen(QColor(0x20, 0x4a, 0x87), 1));
    p.setBrush(QColor(0x34, 0x65, 0xa4));
    p.drawPolygon(flecha);
}

// Each size gets its own pixmap, scaled by lado/16; for example, 24 gives 1.5, so the 16-unit grid
// fills 24 pixels. The transparent fill leaves only the strokes visible. end() finishes painting
// before the pixmap is added.
QIcon IconoDibujado(Dibujo dibujo) {
    QIcon icono;
    for (int lado : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(lado, lado);
        pixmap.fill(Qt::transparent);
        QPainter pintor(&pixmap);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.scale(lado / 16.0, lado / 16.0);
        dibujo(pintor);
        pintor.end();
        icono.addPixmap(pixmap);
    }
    return icono;
}

struct IconoBarra {
    const char* tema;
    QStyle::StandardPixmap estandar;  // the style's icon, where no drawing is given
    Dibujo dibujo;
};

// In the order of OrdenBarra.
constexpr std::array<IconoBarra, 10> kIconos{{
    {"go-down", QStyle::SP_ArrowDown, nullptr},
    {"document-properties", QStyle::SP_FileDialogDetailedView, nullptr},
    {"document-open", QStyle::SP_DialogOpenButton, nullptr},
    {"document-save", QStyle::SP_DialogSaveButton, nullptr},
    {"document-print", QStyle::SP_CustomBase, DibujaImpresora},
    {"document-export", QStyle::SP_CustomBase, DibujaExportacion},
    {"media-skip-backward", QStyle::SP_MediaSkipBackward, nullptr},
    {"media-seek-backward", QStyle::SP_MediaSeekBackward, nullptr},
    {"media-seek-forward", QStyle::SP_MediaSeekForward, nullptr},
    {"media-skip-forward", QStyle::SP_MediaSkipForward, nullptr},
}};
// Checks only that the table has one row per enumerator; keeping the rows in enum order is up to
// the table.
static_assert(static_cast<std::size_t>(OrdenBarra::UltimoEvento) + 1 == kIconos.size());

const IconoBarra& IconoDe(OrdenBarra orden) { return kIconos[static_cast<std::size_t>(orden)]; }

}  // namespace


// The style's SP_CustomBase rows are never passed to standardIcon, because those rows carry a
// drawing.
QIcon IconoOrden(OrdenBarra orden, const QStyle& estilo) {
    const IconoBarra& icono = IconoDe(orden);
    const QString tema = QString::fromLatin1(icono.tema);
    if (QIcon::hasThemeIcon(tema)) return QIcon::fromTheme(tema);
    return icono.dibujo != nullptr ? IconoDibujado(icono.dibujo) : estilo.standardIcon(icono.estandar);
}
