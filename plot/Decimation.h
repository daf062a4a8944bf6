#pragma once
// Line paths reduced to what a raster can show: consecutive vertices that fall into the same
// pixel column become one vertical segment from their lowest to their highest pixel, joined to
// the neighbouring columns by the segments of the path that cross between columns. The pixels
// covered are exactly those of the path drawn vertex by vertex, but the segment count is at most
// about twice the number of columns, whatever the number of vertices.

#include <cmath>
#include <cstddef>
#include <vector>

namespace lumetra::plot {

struct PixelSegment {
    int x1, y1, x2, y2;
    bool lone = false;  // the whole of a path that covers one pixel
    bool operator==(const PixelSegment&) const = default;
};

// Pixel coordinates far off the picture are held at this distance, so integer pixels never
// overflow; the clipped picture does not change for any on-screen segment of ordinary slope.
inline constexpr int kFarPixel = 1 << 20;

inline int ToPixel(double v) {
    if (!(v > -kFarPixel)) return -kFarPixel;  // also NaN
    if (v > kFarPixel) return kFarPixel;
    return static_cast<int>(std::floor(v + 0.5));  // column c holds [c - 0.5, c + 0.5)
}

// Fed with the vertices of a path in order (column and value); mapY turns a value into a pixel
// row (any monotonic function). With `decimate` false every edge of the path is emitted as it is.
// A path that covers a single pixel (one vertex, or equal vertices in one column) is emitted as a
// lone segment of zero length, so that a lone value still shows.
template <typename MapY>
class ColumnDecimator {
public:
    ColumnDecimator(std::vector<PixelSegment>& out, MapY mapY, bool decimate)
        : out_(out), mapY_(mapY), decimate_(decimate) {}
    ~ColumnDecimator() { finish(); }

    void add(int px, double y) {
        if (!open_) pathStart_ = out_.size();
        if (!decimate_) {
            const int py = ToPixel(mapY_(y));
            if (open_) out_.push_back({lastX_, lastPy_, px, py});
            open_ = true;
            lastX_ = px;
            lastPy_ = py;
            return;
        }
        if (open_ && px == column_) {
            last_ = y;
            lo_ = std::min(lo_, y);
            hi_ = std::max(hi_, y);
            return;
        }
        if (open_) {
            flushColumn();
            out_.push_back({column_, ToPixel(mapY_(last_)), px, ToPixel(mapY_(y))});
        }
        open_ = true;
        column_ = px;
        last_ = lo_ = hi_ = y;
    }

    // The next vertex of the path falls into the column of the last one (decimating only).
    void addToColumn(double y) {
        last_ = y;
        lo_ = y < lo_ ? y : lo_;
        hi_ = y > hi_ ? y : hi_;
    }

    // The next vertices of the path fall into the column of the last one: their least and greatest
    // value and the last of them (decimating only).
    void addRunToColumn(double lo, double hi, double last) {
        last_ = last;
        lo_ = lo < lo_ ? lo : lo_;
        hi_ = hi > hi_ ? hi : hi_;
    }

    // Ends the path: the next vertex starts a new one (a gap in the data).
    void finish() {
        if (open_ && decimate_) flushColumn();
        if (open_ && out_.size() == pathStart_) {
            const int x = decimate_ ? column_ : lastX_, y = decimate_ ? ToPixel(mapY_(last_)) : lastPy_;
            out_.push_back({x, y, x, y, true});
        }
        open_ = false;
    }

private:
    void flushColumn() {
        if (lo_ == hi_) return;
        out_.push_back({column_, ToPixel(mapY_(lo_)), column_, ToPixel(mapY_(hi_))});
    }

    std::vector<PixelSegment>& out_;
    MapY mapY_;
    bool decimate_;
    bool open_ = false;
    int column_ = 0;
    double last_ = 0, lo_ = 0, hi_ = 0;
    int lastX_ = 0, lastPy_ = 0;
    std::size_t pathStart_ = 0;  // the first segment of the open path
};

}  // namespace lumetra::plot
