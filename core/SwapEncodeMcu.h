#pragma once

#include <cstddef>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace grablet {

// The Huffman coder's call for each MCU of a started compressor, which the banded encoder
// wraps to note what the join needs. It sits in libjpeg's internal method table, declared
// only by jpegint.h; where the build's libjpeg headers lack that (libjpeg-turbo 3 leaves it
// out), this build cannot reach it and the encoder stays on one compressor.
using EncodeMcu = boolean (*)(j_compress_ptr, JBLOCKROW*);

// Whether this build can reach the coder's call at all.
[[nodiscard]] bool EncodeMcuReachable();

// Puts `replacement` in the coder's place and returns the coder's own call; nullptr, with
// nothing changed, where the call cannot be reached.
[[nodiscard]] EncodeMcu SwapEncodeMcu(jpeg_compress_struct& cinfo, EncodeMcu replacement);

}  // namespace grablet
