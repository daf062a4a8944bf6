#pragma once
// The projection of the 3-D bar view: each bar series stands in its own row in depth, the first
// in front; a row stands behind the one before it, shifted up and to the right along the depth
// direction. Floor, walls, bars and marks share this projection. Pure arithmetic.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace lumetra::plot {

struct Bars3DGeometry {
    QPointF row;  // offset from one row to the row behind it (x right, y up is negative)
    int rows = 0;
    QPointF depth() const { return row * static_cast<double>(rows); }
};

// The angle of the depth direction above the horizontal, in degrees, from the view's elevation
// and rotation (360 minus the tilt, 360 minus the turn); held between 15 and 75 degrees.
double DepthAngle(double elevation, double rotation);

// Rows `textHeight` apart vertically (so the marks of one column clear each other) along the
// depth direction; the whole depth takes at most 40 % of the width and 45 % of the height of
// `room`, shrinking the rows evenly when it would take more.
Bars3DGeometry ComputeBars3D(double elevation, double rotation, int rows, double textHeight, QSizeF room);

// The box shrunk about its centre to `zoom` percent (held within 10-100).
QRectF ZoomBox(const QRectF& box, double zoom);

// The front face of the bar of a row: centred on `centre` of the front row, `width` wide, from
// `top` to `base` (pixels), moved back to its row.
QRectF BarFace(double centre, double width, double top, double base, const Bars3DGeometry& g, int row);

// The front-face width of a 3-D bar: its share of the slot, but never wider than a row's step to
// the right, so that the front face of the bar behind stays in view.
double BarWidth3D(double slot, int percent, const Bars3DGeometry& g);

}  // namespace lumetra::plot
