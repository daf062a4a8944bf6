/*
 * Turns a saved instrument screen, stored as BMP bytes, into the Screens page picture. The
 * caller's canvas is reused when it already has the right size and format.
 */
#include "PantallaInstrumento.h"

#include <QPainter>

#include <limits>

namespace lumetra::charts {

bool DibujaPantalla(QImage& lienzo, const std::vector<std::uint8_t>& datos) {
    if (lienzo.size() != QSize(kAnchoPantalla, kAltoPantalla) || lienzo.format() != QImage::Format_RGB32) {
        lienzo = QImage(kAnchoPantalla, kAltoPantalla, QImage::Format_RGB32);
        lienzo.fill(Qt::white);
    }
    QImage imagen;
    // The size bound keeps the cast to int in range; empty data fails without a load attempt.
    const bool leida = !datos.empty() && datos.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()) &&
                       imagen.loadFromData(datos.data(), static_cast<int>(datos.size()), "BMP");
    if (!leida) {
        lienzo.fill(Qt::white);
        return false;
    }
    QPainter p(&lienzo);
    // Drawn unscaled at the origin: a larger image is clipped to 320 x 240, and a smaller one
    // leaves the rest of the canvas as it was.
    p.drawImage(0, 0, imagen);
    return true;
}

}  // namespace lumetra::charts
