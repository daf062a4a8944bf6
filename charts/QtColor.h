#pragma once
// Trace colours (0x00BBGGRR) as Qt colours and back.

#include <QColor>

#include "TraceColours.h"

namespace lumetra {

inline QColor QColorDe(TColor c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

inline TColor TColorDe(const QColor& c) {
    return static_cast<TColor>(c.red()) | static_cast<TColor>(c.green()) << 8 | static_cast<TColor>(c.blue()) << 16;
}

}  // namespace lumetra
