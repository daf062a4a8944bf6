/*
 * Computes the projection of 3-D bars. DepthAngle folds the view's elevation and rotation into a
 * tilt and a turn, then turns them into the slope of the depth direction. ComputeBars3D turns that
 * slope into one offset per row and shrinks it to fit the room. BarFace, BarWidth3D and
 * Geometry::depth all build on that offset, while ZoomBox scales a box about its centre.
 */
#include "Bars3D.h"

#include <algorithm>
#include <cmath>

namespace lumetra::plot {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// 360 minus the angle, folded into 0-90 degrees.
double Tilt(double angle) {
    // Example: 330 gives 30; 200 gives 160, then 20; a non-finite angle makes fmod NaN, so the
    // default of 30 is used.
    double a = std::fmod(360.0 - angle, 360.0);
    if (!std::isfinite(a)) return 30;
    if (a < 0) a += 360;
    if (a > 180) a = 360 - a;
    if (a > 90) a = 180 - a;
    return a;
}

}  // namespace

double DepthAngle(double elevation, double rotation) {
    const double tilt = Tilt(elevation) * kRadiansPerDegree;
    const double turn = Tilt(rotation) * kRadiansPerDegree;
    // Example: tilt 30 and turn 30 give dx 0.5 and dy 0.433, so about 40.9 degrees; a turn of 0
    // gives 90, clamped to 75.
    const double dx = std::sin(turn), dy = std::sin(tilt) * std::cos(turn);
    const double degrees = std::atan2(dy, dx) / kRadiansPerDegree;
    return std::clamp(std::isfinite(degrees) ? degrees : 45.0, 15.0, 75.0);
}

Bars3DGeometry ComputeBars3D(double elevation, double rotation, int rows, double textHeight, QSizeF room) {
    Bars3DGeometry g;
    g.rows = std::max(0, rows);
    if (g.rows == 0 || !(textHeight > 0)) return g;
    const double angle = DepthAngle(elevation, rotation) * kRadiansPerDegree;
    double dy = textHeight, dx = dy / std::tan(angle);
    const double n = g.rows;
    // The factor never exceeds 1, so rows only ever shrink; an empty room makes it 0.
    const double fit = std::min({1.0, 0.40 * room.width() / (n * dx), 0.45 * room.height() / (n * dy)});
    if (fit > 0) {
        dx *= fit;
        dy *= fit;
    } else {
        // With no room at all, every row collapses onto the front row.
        dx = dy = 0;
    }
    g.row = QPointF(dx, -dy);
    return g;
}

QRectF ZoomBox(const QRectF& box, double zoom) {
    const double f = std::clamp(std::isfinite(zoom) ? zoom : 100.0, 10.0, 100.0) / 100.0;
    const QPointF c = box.center();
    return QRectF(c.x() - box.width() * f / 2, c.y() - box.height() * f / 2, box.width() * f, box.height() * f);
}

QRectF BarFace(double centre, double width, double top, double base, const Bars3DGeometry& g, int row) {
    return QRectF(QPointF(centre - width / 2, top), QPointF(centre + width / 2, base))
        .normalized()
        .translated(g.row * static_cast<double>(row));
}

double BarWidth3D(double slot, int percent, const Bars3DGeometry& g) {
    const double share = slot * std::clamp(percent, 1, 100) / 100.0;
    // The bar stays a tenth of a step narrower than the offset to the next row.
    const double step = g.row.x() * 0.9;
    return std::max(1.0, step > 0 ? std::min(share, step) : share);
}

}  // namespace lumetra::plot
