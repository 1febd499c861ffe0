#pragma once

#include <vector>

#include "core/OutputGeometry.h"
#include "core/PictureRect.h"

namespace grablet {

// Where the primary monitor lies in a picture of the whole desktop, as a screenshot portal
// hands it over: every monitor in one picture, spanning the layout's bounding box, in
// buffer pixels at one scale for all (wlroots' grim renders at the highest output scale).
// The scale is taken from the picture itself (its width over the layout's logical width),
// so the monitors' own scales need not be known and the layout may start anywhere.
// The primary monitor: the one flagged, else the one whose top-left corner is (0,0), else
// the first. The result is clipped to the picture and may come out empty; with no outputs
// (or none of any size) it is the whole picture.
PictureRect PortalPicture(int pictureWidth, int pictureHeight,
                          const std::vector<OutputGeometry>& outputs);

}  // namespace grablet
