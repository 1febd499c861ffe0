#include "core/PortalPicture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "core/ChoosePrimary.h"
#include "core/ScreenReadError.h"

namespace grablet {

namespace {

// Compositors round logical sizes at fractional scales (grim truncates 1706 * 1.5).
constexpr double kRounding = 2.0;

bool HasArea(const OutputGeometry& o) { return o.width > 0 && o.height > 0; }

int Scaled(long long logical, double factor) {
    return static_cast<int>(std::lround(static_cast<double>(logical) * factor));
}

[[noreturn]] void Mismatch(int pictureWidth, int pictureHeight, long long layoutWidth,
                           long long layoutHeight) {
    throw ScreenReadError("the desktop's picture does not match the screen layout (" +
                          std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight) +
                          " against " + std::to_string(layoutWidth) + "x" +
                          std::to_string(layoutHeight) + "); press Print again");
}

}  // namespace

PortalPicture::PortalPicture(int pictureWidth, int pictureHeight,
                             const std::vector<OutputGeometry>& outputs)
    : rect_{0, 0, std::max(pictureWidth, 0), std::max(pictureHeight, 0)},
      width_(rect_.width),
      height_(rect_.height) {
    const std::optional<std::size_t> chosen = ChoosePrimary(outputs);
    if (!chosen) {
        if (rect_.empty()) Mismatch(pictureWidth, pictureHeight, 0, 0);
        return;
    }
    const OutputGeometry* primary = &outputs[*chosen];

    long long left = LLONG_MAX;
    long long top = LLONG_MAX;
    long long right = LLONG_MIN;
    long long bottom = LLONG_MIN;
    for (const OutputGeometry& o : outputs) {
        if (!HasArea(o)) continue;
        left = std::min<long long>(left, o.x);
        top = std::min<long long>(top, o.y);
        right = std::max<long long>(right, static_cast<long long>(o.x) + o.width);
        bottom = std::max<long long>(bottom, static_cast<long long>(o.y) + o.height);
    }
    const long long layoutWidth = right - left;
    const long long layoutHeight = bottom - top;
    const double factor = static_cast<double>(pictureWidth) / static_cast<double>(layoutWidth);
    if (pictureWidth <= 0 || pictureHeight <= 0 ||
        std::abs(static_cast<double>(layoutHeight) * factor - pictureHeight) > kRounding) {
        Mismatch(pictureWidth, pictureHeight, layoutWidth, layoutHeight);
    }

    const int x0 = std::clamp(Scaled(primary->x - left, factor), 0, pictureWidth);
    const int y0 = std::clamp(Scaled(primary->y - top, factor), 0, pictureHeight);
    const int x1 =
        std::clamp(Scaled(static_cast<long long>(primary->x) + primary->width - left, factor), 0,
                   pictureWidth);
    const int y1 =
        std::clamp(Scaled(static_cast<long long>(primary->y) + primary->height - top, factor), 0,
                   pictureHeight);
    rect_ = {x0, y0, x1 - x0, y1 - y0};
    if (rect_.empty()) Mismatch(pictureWidth, pictureHeight, layoutWidth, layoutHeight);
    width_ = rect_.width;
    height_ = rect_.height;

    // A picture at a higher scale than the primary's own magnified it: back to its pixels.
    if (primary->scale > 0 && primary->scale * (1.0 + 1e-9) < factor) {
        width_ = std::clamp(Scaled(primary->width, primary->scale), 1, rect_.width);
        height_ = std::clamp(Scaled(primary->height, primary->scale), 1, rect_.height);
    }
}

}  // namespace grablet
