#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/JpegSegment.h"
#include "support/RgbImage.h"

namespace grablet::test {

// Splits a JPEG stream into its marker segments (scan data as one pseudo-segment).
// Fails the calling test on a malformed stream.
std::vector<JpegSegment> ParseJpegSegments(std::span<const std::uint8_t> jpeg);

// Decodes with libjpeg into RGB.
RgbImage DecodeJpeg(std::span<const std::uint8_t> jpeg);

// Encodes RGB rows in the straightforward way (JCS_RGB, one row a call, libjpeg's memory
// destination) with the capture's settings: the reference the BGRX path must match.
std::vector<std::uint8_t> EncodeRgbReference(const RgbImage& image);

// Peak signal-to-noise ratio in dB over all channels of two same-sized images.
double Psnr(const RgbImage& a, const RgbImage& b);

}  // namespace grablet::test
