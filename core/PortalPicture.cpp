#include "core/PortalPicture.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace grablet {

namespace {

bool HasArea(const OutputGeometry& o) { return o.width > 0 && o.height > 0; }

const OutputGeometry* Primary(const std::vector<OutputGeometry>& outputs) {
    for (const OutputGeometry& o : outputs) {
        if (o.primary && HasArea(o)) return &o;
    }
    for (const OutputGeometry& o : outputs) {
        if (o.x == 0 && o.y == 0 && HasArea(o)) return &o;
    }
    for (const OutputGeometry& o : outputs) {
        if (HasArea(o)) return &o;
    }
    return nullptr;
}

int Scaled(long long logical, double factor) {
    return static_cast<int>(std::lround(static_cast<double>(logical) * factor));
}

}  // namespace

PictureRect PortalPicture(int pictureWidth, int pictureHeight,
                          const std::vector<OutputGeometry>& outputs) {
    const PictureRect whole{0, 0, std::max(pictureWidth, 0), std::max(pictureHeight, 0)};
    const OutputGeometry* primary = Primary(outputs);
    if (primary == nullptr) return whole;

    long long left = LLONG_MAX;
    long long top = LLONG_MAX;
    long long right = LLONG_MIN;
    for (const OutputGeometry& o : outputs) {
        if (!HasArea(o)) continue;
        left = std::min<long long>(left, o.x);
        top = std::min<long long>(top, o.y);
        right = std::max<long long>(right, static_cast<long long>(o.x) + o.width);
    }
    // One factor for both directions: compositors scale uniformly, and a picture that
    // comes out shorter than the layout is then clipped rather than stretched.
    const double factor = static_cast<double>(whole.width) / static_cast<double>(right - left);

    const int x0 = std::clamp(Scaled(primary->x - left, factor), 0, whole.width);
    const int y0 = std::clamp(Scaled(primary->y - top, factor), 0, whole.height);
    const int x1 = std::clamp(
        Scaled(static_cast<long long>(primary->x) + primary->width - left, factor), 0, whole.width);
    const int y1 =
        std::clamp(Scaled(static_cast<long long>(primary->y) + primary->height - top, factor), 0,
                   whole.height);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace grablet
