// Lines, dashes, filled boxes, circles, polygons and the bitmap blit of the graphics layer.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Graphics.h"

namespace lumetra {

namespace {

// Whether the dash style leaves out pixel i (counted along the major axis from the end with the smaller
// major coordinate).
bool dashSkips(int style, int i) {
    // Each style repeats over i. Style 1 draws only i mod 16 in 6..9, style 2 only i mod 4 in
    // 2..3, style 3 only i mod 20 in 12..15 and 18..19, and style 4 only i mod 24 in 12..15,
    // 18..19 and 22..23. Style 0 and any other value draw every pixel.
    switch (style) {
    case 1: return (i + 6) % 16 < 12;
    case 2: return i % 4 < 2;
    case 3: {
        const int k = i % 20;
        return k < 12 || (k >= 16 && k < 18);
    }
    case 4: {
        const int k = i % 24;
        return k < 12 || (k >= 16 && k < 18) || (k >= 20 && k < 22);
    }
    default: return false;
    }
}

void thickPoint(GrContext& gc, int x, int y) {
    // Widths above 1 become a filled disc of radius (width - 1) / 2. Width 5 gives radius 2 and a
    // 5-pixel spot, while width 4 gives radius 1 and only 3 pixels.
    if (gc.state.lineWidth == 1)
        GR_PlotPoint(gc, x, y);
    else
        GR_FillCircle(gc, x, y, (gc.state.lineWidth - 1) / 2);
}

// Uses integer arithmetic only. It first makes x the major axis and puts the endpoint with the
// lower major coordinate first. Each step i then gets minor = y1 + (e + i * dy) / dx, where e =
// ±dx / 2 turns the truncating division into rounding. For (0,0)-(4,1), e is 2 and the quotients
// 2/4, 3/4, 4/4, 5/4, 6/4 give y 0, 0, 1, 1, 1.
void thinLine(GrContext& gc, int x1, int y1, int x2, int y2) {
    int dx = x2 - x1;
    int dy = y2 - y1;
    // A zero-length line still leaves one spot, and the dash pattern is not consulted for it.
    if (dx == 0 && dy == 0) {
        thickPoint(gc, x1, y1);
        return;
    }
    // A 45-degree line (|dx| == |dy|) counts as not steep, so x stays the major axis.
    const bool steep = std::abs(dx) < std::abs(dy);
    if (steep) {
        std::swap(x1, y1);
        std::swap(x2, y2);
        std::swap(dx, dy);
    }
    // Walking from the lower major end makes the dash phase the same whichever order the endpoints
    // arrive in.
    if (dx < 0) {
        dx = -dx;
        dy = -dy;
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The offset takes dy's sign because / truncates toward zero. With dy = -1 and dx = 4 it is
    // -2, giving y1, y1, y1 - 1, y1 - 1, y1 - 1, which mirrors the positive case.
    const int e = dy < 0 ? -(dx / 2) : dx / 2;
    for (int i = 0; i <= dx; ++i) {
        if (dashSkips(gc.state.dashStyle, i)) continue;
        // The product is formed in 64 bits so that long lines cannot overflow int.
        const int minor = y1 + static_cast<int>((static_cast<long long>(e) + static_cast<long long>(i) * dy) / dx);
        // Steep lines had their axes swapped above, so the axes are swapped back when plotting.
        if (steep)
            GR_PlotPoint(gc, minor, x1 + i);
        else
            GR_PlotPoint(gc, x1 + i, minor);
    }
}

// Splits an offset o into u - l = o.
void splitOffset(int o, int& u, int& l) {
    // The two parts always add up to o. o = 5 gives u = 3 and l = 2, o = -5 gives u = -2 and l =
    // -3, and o = 0 gives 0 and 0.
    if (o > 0) {
        u = (o + 1) / 2;
        l = o / 2;
    } else {
        u = o / 2;
        l = (o - 1) / 2;
    }
}

// Draws the line as a filled quadrilateral. GR_PerpOffset turns the direction (x1 - x2, y1 - y2)
// and width - 1 into ox and oy. Splitting each of these across both sides puts the corners at
// endpoint + u and endpoint - l, so the band spans u + l = the offset on each axis. The dash style
// is not read on this path.
void wideLine(GrContext& gc, int x1, int y1, int x2, int y2) {
    // A zero-length wide line returns before anything is drawn.
    if (x1 == x2 && y1 == y2) return;
    int ox = 0;
    int oy = 0;
    GR_PerpOffset(x1 - x2, y1 - y2, gc.state.lineWidth - 1, ox, oy);
    int ux = 0, lx = 0, uy = 0, ly = 0;
    splitOffset(ox, ux, lx);
    splitOffset(oy, uy, ly);
    // GrPoint holds 16-bit coordinates, so the corners are narrowed here.
    auto p = [](int x, int y) { return GrPoint{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; };
    // The corner order p1 + u, p1 - l, p2 - l, p2 + u walks round the quad without its edges
    // crossing.
    const GrPoint quad[4] = {p(x1 + ux, y1 + uy), p(x1 - lx, y1 - ly), p(x2 - lx, y2 - ly), p(x2 + ux, y2 + uy)};
    GR_FillPolygon(gc, quad, 0, 0);
    // lineEnds 0 rounds both ends with discs of the line's width; any other value leaves the
    // square ends of the quad.
    if (gc.state.lineEnds == 0) {
        thickPoint(gc, x1, y1);
        thickPoint(gc, x2, y2);
    }
}

// Plots (a, b) mirrored into all eight octants around the centre. When b is 0 the last four points
// would repeat the first four, so they are skipped and those pixels are not plotted twice.
void octantPlot(GrContext& gc, int cx, int cy, int a, int b) {
    GR_PlotPoint(gc, cx + a, cy + b);
    GR_PlotPoint(gc, cx - a, cy + b);
    GR_PlotPoint(gc, cx + b, cy + a);
    GR_PlotPoint(gc, cx + b, cy - a);
    if (b != 0) {
        GR_PlotPoint(gc, cx + a, cy - b);
        GR_PlotPoint(gc, cx - a, cy - b);
        GR_PlotPoint(gc, cx - b, cy + a);
        GR_PlotPoint(gc, cx - b, cy - a);
    }
}

// x of the edge (x1, y1)-(x2, y2), y1 < y2, at row y, rounded half away from zero.
int edgeX(int x1, int y1, int x2, int y2, int y) {
    // The caller guarantees y1 < y2, so h is positive, and the product is taken in 64 bits.
    // Example: the edge (0,0)-(3,2) at y 1 gives num 3 and q = (3 + 1) / 2 = 2. With x2 = -3 the
    // same row gives -2.
    const long long num = static_cast<long long>(x2 - x1) * (y - y1);
    const long long h = y2 - y1;
    const long long q = num >= 0 ? (num + h / 2) / h : -((-num + h / 2) / h);
    return x1 + static_cast<int>(q);
}

// Returns a table from pixel value to colour index. A palette with colours is mapped through
// GR_NearestColor into gc.iconMap. That table is rebuilt only when the palette's address differs
// from gc.iconMapPalette, so the cache is keyed on the address alone. Otherwise the caller's local
// array is filled and returned, and the pointer is only valid while that array lives.
const std::uint8_t* colourMap(GrContext& gc, int bitsPerPixel, const IconPalette* palette,
                              std::array<std::uint8_t, 16>& local) {
    if (palette && palette->colours) {
        if (palette != gc.iconMapPalette) {
            for (int i = 0; i < palette->count; ++i)
                gc.iconMap[static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>(GR_NearestColor(gc, palette->colours[i]));
            gc.iconMapPalette = palette;
        }
        return gc.iconMap.data();
    }
    for (std::size_t i = 0; i < local.size(); ++i) local[i] = static_cast<std::uint8_t>(i);
    // Only a 1-bit image with no palette at all takes values 0 and 1 from gc.colourPair. A palette
    // without colours keeps the identity map.
    if (!palette && bitsPerPixel == 1) {
        local[0] = gc.colourPair[0];
        local[1] = gc.colourPair[1];
    }
    return local.data();
}

int pixelValue(const std::uint8_t* row, int column, int bitsPerPixel) {
    // Pixels are packed from the high bit down. With 2 bits per pixel, column 5 is bit 10: byte 1,
    // shift 8 - 2 - 2 = 4, so bits 5..4 of row[1]. The depth must divide 8 so that no pixel spans
    // two bytes.
    const int bit = column * bitsPerPixel;
    const int shift = 8 - bitsPerPixel - bit % 8;
    return (row[bit / 8] >> shift) & ((1 << bitsPerPixel) - 1);
}

}  // namespace

void GR_DrawPoint(GrContext& gc, int x, int y) { GR_PlotPoint(gc, x, y); }

void GR_DrawLine(GrContext& gc, int x1, int y1, int x2, int y2) {
    // Only width 1 gets the dash pattern and the stepwise walk. Any other width takes the polygon
    // path.
    if (gc.state.lineWidth == 1)
        thinLine(gc, x1, y1, x2, y2);
    else
        wideLine(gc, x1, y1, x2, y2);
}

int GR_SetLineWidth(GrContext& gc, int width) {
    // Each of these setters returns the previous value so that callers can restore it.
    const int old = gc.state.lineWidth;
    // The cast keeps 8 bits, so 256 is stored as 0, and width 0 then takes the wide-line path.
    gc.state.lineWidth = static_cast<std::uint8_t>(width);
    return old;
}

int GR_SetLineEnds(GrContext& gc, int value) {
    const int old = gc.state.lineEnds;
    gc.state.lineEnds = static_cast<std::uint8_t>(value);
    return old;
}

int GR_SetLineStyle(GrContext& gc, int style) {
    const int old = gc.state.dashStyle;
    gc.state.dashStyle = static_cast<std::uint8_t>(style);
    return old;
}

void GR_FillRectPen(GrContext& gc, int x1, int y1, int x2, int y2) {
    // Only the rows are limited to the clip rectangle here; x1..x2 reach GR_DrawHLine as given. y1
    // > y2 draws nothing.
    for (int y = std::max(y1, gc.clip.top); y <= std::min(y2, gc.clip.bottom); ++y) GR_DrawHLine(gc, y, x1, x2);
}

void GR_FillRect(GrContext& gc, int x1, int y1, int x2, int y2) {
    // Draws under kDrawSwap and then puts the caller's draw mode back. GR_FillRectPen is the
    // variant that keeps the current mode.
    const std::uint8_t old = GR_SetDrawMode(gc, kDrawSwap);
    GR_FillRectPen(gc, x1, y1, x2, y2);
    GR_SetDrawMode(gc, old);
}

void GR_DrawCircle(GrContext& gc, int cx, int cy, int r) {
    // limit is about r / sqrt 2 (0.7 r) plus one row, so the octant pieces meet. threshold r^2 +
    // r/2 places the step from x to x - 1 half a pixel outside the radius. For r = 2, limit is 2
    // and threshold is 5, and at y 2 the test 4 + 4 > 5 steps x from 2 to 1.
    const int limit = 70 * r / 100 + 1;
    const int threshold = r * r + r / 2;
    octantPlot(gc, cx, cy, r, 0);
    int x = r;
    for (int y = 1; y <= limit; ++y) {
        if (y * y + x * x > threshold) {
            // Plotting (y, x) before the step as well as after it keeps the two pixels of that
            // column adjacent, so the outline stays connected.
            octantPlot(gc, cx, cy, y, x);
            --x;
        }
        octantPlot(gc, cx, cy, y, x);
    }
}

// Fills the outline of GR_DrawCircle with horizontal spans. Rows ±y up to limit take half-width x.
// Each time x steps while still above limit, rows ±x are filled with half-width y - 1, so no row
// is drawn twice. For r = 2 the rows from top to bottom get widths 3, 5, 5, 5, 3.
void GR_FillCircle(GrContext& gc, int cx, int cy, int r) {
    const int limit = 70 * r / 100 + 1;
    const int threshold = r * r + r / 2;
    GR_DrawHLine(gc, cy, cx - r, cx + r);
    int x = r;
    for (int y = 1; y <= limit; ++y) {
        if (y * y + x * x > threshold) {
            if (x > limit) {
                GR_DrawHLine(gc, cy + x, cx - y + 1, cx + y - 1);
                GR_DrawHLine(gc, cy - x, cx - y + 1, cx + y - 1);
            }
            --x;
        }
        GR_DrawHLine(gc, cy + y, cx - x, cx + x);
        GR_DrawHLine(gc, cy - y, cx - x, cx + x);
    }
}

// Even-odd scan-line fill. An edge counts on the rows [upper end, lower end), so a vertex whose edges leave to
// opposite sides is one crossing and a vertex whose edges leave to the same side is none or two; edges along a
// row are drawn whole, and every crossing point is drawn.
void GR_FillPolygon(GrContext& gc, std::span<const GrPoint> points, int dx, int dy) {
    const std::size_t n = points.size();
    // A single point becomes one zero-length horizontal edge and so one pixel.
    if (n == 0) return;
    int yMin = points[0].y;
    int yMax = points[0].y;
    for (const GrPoint& p : points) {
        yMin = std::min<int>(yMin, p.y);
        yMax = std::max<int>(yMax, p.y);
    }
    std::vector<int> crossings;
    // Crossings are rebuilt for every row, so the cost is rows times edges.
    for (int y = yMin; y <= yMax; ++y) {
        crossings.clear();
        for (std::size_t i = 0; i < n; ++i) {
            GrPoint a = points[i];
            // The modulo joins the last point back to the first, so the outline need not repeat
            // its start.
            GrPoint b = points[(i + 1) % n];
            // Horizontal edges take no part in the parity.
            if (a.y == b.y) {
                if (a.y == y) GR_DrawHLine(gc, y + dy, std::min(a.x, b.x) + dx, std::max(a.x, b.x) + dx);
                continue;
            }
            // After the swap, a is the upper end, the one with the smaller y.
            if (a.y > b.y) std::swap(a, b);
            if (y == b.y) GR_PlotPoint(gc, b.x + dx, y + dy);  // the lower end is drawn, not counted
            if (y < a.y || y >= b.y) continue;
            crossings.push_back(edgeX(a.x, a.y, b.x, b.y, y));
        }
        // Sorted crossings pair up left to right: 2, 7, 10, 15 gives spans 2..7 and 10..15. An odd
        // last crossing stays unpaired but is still plotted below.
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
            GR_DrawHLine(gc, y + dy, crossings[k] + dx, crossings[k + 1] + dx);
        // dx and dy only move where pixels land; the crossings are computed on the untranslated
        // points.
        for (int x : crossings) GR_PlotPoint(gc, x + dx, y + dy);
    }
}

void GR_DrawIcon(GrContext& gc, const IconBitmap& icon, int x, int y) {
    // A palette marked transparent selects kDrawTransparent, which GR_Blit reads to leave value-0
    // pixels untouched; otherwise mode 0 is used. The caller's mode is restored afterwards.
    const bool transparent = icon.palette && icon.palette->transparent;
    const std::uint8_t old = GR_SetDrawMode(gc, transparent ? kDrawTransparent : 0);
    GR_Blit(gc, x, y, icon.width, icon.height, 1, 1, icon.bitsPerPixel, icon.bytesPerRow, icon.bits, icon.palette);
    GR_SetDrawMode(gc, old);
}

void GR_Blit(GrContext& gc, int x, int y, int width, int height, int scaleX, int scaleY, int bitsPerPixel,
             int bytesPerRow, const std::uint8_t* bits, const IconPalette* palette) {
    // Null bits, non-positive sizes, palettes of more than 16 entries and depths other than 1, 2
    // or 4 all draw nothing.
    if (!bits || width <= 0 || height <= 0) return;
    if (palette && palette->count > 16) return;
    if (bitsPerPixel != 1 && bitsPerPixel != 2 && bitsPerPixel != 4) return;
    // local must outlive every use of map, which may point into it.
    std::array<std::uint8_t, 16> local{};
    const std::uint8_t* map = colourMap(gc, bitsPerPixel, palette, local);
    const bool transparent = gc.drawMode & kDrawTransparent;

    // Scaled path: each source pixel becomes a scaleX by scaleY block filled by GR_FillRectPen.
    // map[v] is placed in gc.colourPair[1] for the block, and the old value is put back after
    // every block. Column 3 at scale 2 covers x + 6..x + 7.
    if (scaleX != 1 || scaleY != 1) {
        for (int row = 0; row < height; ++row) {
            const std::uint8_t* src = bits + static_cast<std::ptrdiff_t>(row) * bytesPerRow;
            for (int col = 0; col < width; ++col) {
                const int v = pixelValue(src, col, bitsPerPixel);
                if (transparent && v == 0) continue;
                const std::uint8_t saved = gc.colourPair[1];
                gc.colourPair[1] = map[v];
                GR_FillRectPen(gc, x + col * scaleX, y + row * scaleY, x + (col + 1) * scaleX - 1,
                               y + (row + 1) * scaleY - 1);
                gc.colourPair[1] = saved;
            }
        }
        return;
    }

    // A 1-bit image under kDrawXor that is not transparent inverts the destination where bits are
    // set and leaves it alone where they are clear. map is not used in that case.
    const bool xorBits = bitsPerPixel == 1 && (gc.drawMode & kDrawXor) && !transparent;
    // The source window is cut to the clip rectangle first; clip.left 10 with x 4 starts at column
    // 6. An image wholly outside leaves first > last, and the loops do nothing.
    const int firstRow = std::max(0, gc.clip.top - y);
    const int lastRow = std::min(height - 1, gc.clip.bottom - y);
    const int firstCol = std::max(0, gc.clip.left - x);
    const int lastCol = std::min(width - 1, gc.clip.right - x);
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::uint8_t* src = bits + static_cast<std::ptrdiff_t>(row) * bytesPerRow;
        for (int col = firstCol; col <= lastCol; ++col) {
            const int v = pixelValue(src, col, bitsPerPixel);
            if (xorBits) {
                if (v) GR_XorPixel(gc, x + col, y + row);
            } else if (!(transparent && v == 0)) {
                GR_PutPixel(gc, x + col, y + row, map[v]);
            }
        }
    }
}

// --- Operations the screen renderers do not call -----------------------------------------------------

void GR_DrawScaledIcon(GrContext& gc, const IconBitmap& icon, int x, int y, int scaleX, int scaleY) {
    // Unlike GR_DrawIcon, this does not change the draw mode, so transparency follows whatever
    // mode is already set.
    GR_Blit(gc, x, y, icon.width, icon.height, scaleX, scaleY, icon.bitsPerPixel, icon.bytesPerRow, icon.bits,
            icon.palette);
}

// Half-width of an ellipse at row offset y: the largest x with x^2 ry^2 + y^2 rx^2 <= rx^2 ry^2 + rx^2 ry / 2.
int ellipseHalfWidth(int rx, int ry, int y) {
    // Searches down from rx one step at a time in 64-bit arithmetic. For rx 3 and ry 2, rows 0 and
    // 1 give 3, and row 2 gives limit 9 and x 1, since 2 * 2 * 4 = 16 > 9 but 1 * 1 * 4 = 4 <= 9.
    // With ry 0 the full width rx is returned.
    const long long a = static_cast<long long>(rx) * rx;
    const long long b = static_cast<long long>(ry) * ry;
    const long long limit = a * b + a * ry / 2 - static_cast<long long>(y) * y * a;
    if (limit < 0 || b == 0) return rx;
    int x = rx;
    while (x > 0 && static_cast<long long>(x) * x * b > limit) --x;
    return x;
}

void GR_FillEllipse(GrContext& gc, int cx, int cy, int rx, int ry) {
    // Negative radii draw nothing. Otherwise there is one span per row from -ry to ry.
    if (rx < 0 || ry < 0) return;
    for (int y = -ry; y <= ry; ++y) {
        const int w = ellipseHalfWidth(rx, ry, y);
        GR_DrawHLine(gc, cy + y, cx - w, cx + w);
    }
}

void GR_DrawEllipse(GrContext& gc, int cx, int cy, int rx, int ry) {
    if (rx < 0 || ry < 0) return;
    // Joins the half-widths of successive rows with GR_DrawLine in all four quadrants, so line
    // width and dash style apply. For rx 3 and ry 2 the widths are 3, 3, 1. The right half is then
    // (3,0)-(3,1), (3,1)-(1,2), and the closing (1,2)-(0,2).
    int previous = ellipseHalfWidth(rx, ry, 0);
    for (int y = 1; y <= ry + 1; ++y) {
        // Beyond the last row the boundary closes at the centre column.
        const int w = y <= ry ? ellipseHalfWidth(rx, ry, y) : 0;
        const int rowFrom = y - 1;
        const int rowTo = y <= ry ? y : ry;
        for (int sx : {1, -1})
            for (int sy : {1, -1})
                GR_DrawLine(gc, cx + sx * previous, cy + sy * rowFrom, cx + sx * w, cy + sy * rowTo);
        previous = w;
    }
}

void GR_MoveTo(GrContext& gc, int x, int y) {
    // This pen position is what GR_LineTo and the relative variants start from; it is separate
    // from the text cursor.
    gc.state.lineX = x;
    gc.state.lineY = y;
}

void GR_MoveBy(GrContext& gc, int dx, int dy) { GR_MoveTo(gc, gc.state.lineX + dx, gc.state.lineY + dy); }

void GR_LineTo(GrContext& gc, int x, int y) {
    // Moving the pen to the end lets a chain of GR_LineTo calls form one connected path.
    GR_DrawLine(gc, gc.state.lineX, gc.state.lineY, x, y);
    GR_MoveTo(gc, x, y);
}

void GR_LineBy(GrContext& gc, int dx, int dy) { GR_LineTo(gc, gc.state.lineX + dx, gc.state.lineY + dy); }

// Unlike GR_LineTo, the pen stays where it was.
void GR_LineToKeep(GrContext& gc, int x, int y) { GR_DrawLine(gc, gc.state.lineX, gc.state.lineY, x, y); }

void GR_LineByKeep(GrContext& gc, int dx, int dy) {
    GR_DrawLine(gc, gc.state.lineX, gc.state.lineY, gc.state.lineX + dx, gc.state.lineY + dy);
}

void GR_Polyline(GrContext& gc, std::span<const GrPoint> points, int dx, int dy) {
    if (points.empty()) return;
    GR_MoveTo(gc, points[0].x + dx, points[0].y + dy);
    // Each segment starts its dash pattern anew from its own lower-major end.
    for (std::size_t i = 1; i < points.size(); ++i) GR_LineTo(gc, points[i].x + dx, points[i].y + dy);
}

void GR_ClosedOutline(GrContext& gc, std::span<const GrPoint> points, int dx, int dy) {
    GR_Polyline(gc, points, dx, dy);
    // Closes only when there are at least two points and the last differs from the first. The pen
    // then ends on the first point.
    if (points.size() > 1 && (points.front().x != points.back().x || points.front().y != points.back().y))
        GR_LineTo(gc, points[0].x + dx, points[0].y + dy);
}

void GR_DrawRect(GrContext& gc, int x1, int y1, int x2, int y2) {
    // Each corner pixel is drawn by two of the four lines.
    GR_DrawLine(gc, x1, y1, x2, y1);
    GR_DrawLine(gc, x2, y1, x2, y2);
    GR_DrawLine(gc, x2, y2, x1, y2);
    GR_DrawLine(gc, x1, y2, x1, y1);
}

void GR_XorRect(GrContext& gc, int x1, int y1, int x2, int y2) {
    const std::uint8_t old = GR_SetDrawMode(gc, kDrawXor);
    GR_FillRectPen(gc, x1, y1, x2, y2);
    GR_SetDrawMode(gc, old);
}

void GR_ClearScreen(GrContext& gc) {
    // The ±4095 box covers the rows of any clip rectangle, and GR_FillRectPen cuts it to them. The
    // text cursor returns to 0, 0 while the line pen is kept.
    GR_FillRect(gc, -4095, -4095, 4095, 4095);
    gc.state.textX = 0;
    gc.state.textY = 0;
}

// Copies pixel by pixel; source and destination pixels outside the clip rectangle are left alone.
void GR_CopyRect(GrContext& gc, int x1, int y1, int x2, int y2, int dx, int dy) {
    // Both ends are tested, so a pixel is copied only when source and destination both lie in the
    // clip rectangle.
    auto inside = [&gc](int x, int y) {
        return x >= gc.clip.left && x <= gc.clip.right && y >= gc.clip.top && y <= gc.clip.bottom;
    };
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (inside(x, y) && inside(x + dx, y + dy)) GR_PutPixel(gc, x + dx, y + dy, GR_GetPixel(gc, x, y));
}

int GR_SurfaceQuery(const GrContext& gc, int what) {
    // what 0 gives 16, 1 and 3 give the screen width, and 2 and 4 give its height. 4096..4111 give
    // palette entry what - 4096, so 4100 gives entry 4. Anything else gives 0.
    switch (what) {
    case 0: return 16;
    case 1:
    case 3: return kScreenWidth;
    case 2:
    case 4: return kScreenHeight;
    default:
        if (what >= 4096 && what < 4096 + 16) return static_cast<int>(GR_PaletteColor(gc, what - 4096));
        return 0;
    }
}

// Reads the pixel's palette index and converts it through the palette.
GrColour GR_PixelColor(const GrContext& gc, int x, int y) { return GR_PaletteColor(gc, GR_GetPixel(gc, x, y)); }

}  // namespace lumetra
