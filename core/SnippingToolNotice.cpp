#include "core/SnippingToolNotice.h"

namespace grablet {

bool SnippingToolNotice::captureSwitchedOn() {
    // Once told, the setting need not even be read again.
    if (told_ || !setting_.opensSystemCapture()) return false;
    told_ = true;
    return true;
}

}  // namespace grablet
