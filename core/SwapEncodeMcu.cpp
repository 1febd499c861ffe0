#include "core/SwapEncodeMcu.h"

// clang-format off
#include <jpegint.h>
// clang-format on

namespace grablet {

bool EncodeMcuReachable() { return true; }

EncodeMcu SwapEncodeMcu(jpeg_compress_struct& cinfo, EncodeMcu replacement) {
    if (cinfo.entropy == nullptr || cinfo.entropy->encode_mcu == nullptr) return nullptr;
    const EncodeMcu own = cinfo.entropy->encode_mcu;
    cinfo.entropy->encode_mcu = replacement;
    return own;
}

}  // namespace grablet
