#include "core/SwapEncodeMcu.h"

// The build's libjpeg headers have no jpegint.h: the coder's method table is out of reach.
namespace grablet {

bool EncodeMcuReachable() { return false; }

EncodeMcu SwapEncodeMcu(jpeg_compress_struct& /*cinfo*/, EncodeMcu /*replacement*/) {
    return nullptr;
}

}  // namespace grablet
