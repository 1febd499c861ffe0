#pragma once

#include <string>

#include "support/RgbImage.h"

namespace grablet::test {

// Puts an RGB picture onto the root window of an X display at (x, y), converted to the
// root's own pixel format (depth 24/32 or 16).
void PaintRoot(const std::string& display, int x, int y, const RgbImage& image);

// A deterministic desktop-like picture: gradients, noise, flat panels and text-like
// strokes. The top-left 16x16 block is red 255, green 128, blue 0.
RgbImage DesktopPicture(int width, int height, unsigned seed);

}  // namespace grablet::test
