#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "core/EntropyTable.h"

namespace grablet {

// The Huffman coder's call for each MCU of a started compressor, which the banded encoder
// wraps to note what the join needs. It sits in libjpeg's internal method table, which the
// public headers leave incomplete (libjpeg-turbo 3 installs no header that declares it), so
// this program declares the table itself, once for each major release it was proven on.
using EncodeMcu = boolean (*)(j_compress_ptr, JBLOCKROW*);

// The table of the library known by its copyright message (the running library's is read
// at run time, so a program built on one release and run on another still finds it).
[[nodiscard]] EntropyTable EntropyTableOf(const std::string& library);

// The copyright message of the libjpeg this process runs with.
[[nodiscard]] std::string LinkedJpegLibrary();

// Puts `replacement` in the coder's place and returns the coder's own call; nullptr, with
// nothing changed, for an unknown table or a coder not yet set up.
[[nodiscard]] EncodeMcu SwapEncodeMcu(jpeg_compress_struct& cinfo, EntropyTable table,
                                      EncodeMcu replacement);

}  // namespace grablet
