#pragma once

#include <vector>

#include "core/OutputGeometry.h"
#include "core/PictureRect.h"

namespace grablet {

// Where the primary monitor lies in a picture of the whole desktop, as a screenshot portal
// hands it over, and at which size to save it.
//
// The picture spans the layout's bounding box at one scale for all monitors (wlroots' grim
// renders at the highest output scale; GNOME and KDE at the scale of their choice). That
// scale is the picture's width over the layout's logical width, and its height must agree
// with it (two pixels of rounding aside): a picture of another layout (one monitor of two,
// a layout changed while the desktop asked for permission) would put the cut in the wrong
// place, so it throws ScreenReadError instead of guessing.
//
// The size to save: the primary's own pixels where the desktop tells its scale
// (OutputGeometry::scale), so a scale-1 monitor beside a scale-2 one is not saved magnified;
// never larger than its region in the picture. Where no scale is told, the region as it is,
// which is the monitor's own size whenever all monitors share one scale.
//
// The primary monitor is ChoosePrimary's. With no outputs (or none of any size) it is the
// whole picture.
class PortalPicture {
public:
    PortalPicture(int pictureWidth, int pictureHeight, const std::vector<OutputGeometry>& outputs);

    // The primary's region, inside the picture, never empty.
    [[nodiscard]] const PictureRect& rect() const { return rect_; }
    // The size to save the region at: rect's or smaller.
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

private:
    PictureRect rect_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace grablet
