#pragma once

#include <QColor>

namespace grablet::test {

// The colour the fake portal paints at (x, y): every pixel of a picture up to 4096 wide
// and high tells where it came from.
inline QRgb PortalPattern(int x, int y) {
    return qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8));
}

}  // namespace grablet::test
