#include "platform/x11/DisplayCheck.h"

#include "platform/x11/XcbConnection.h"

namespace grablet {

bool DisplayCheck(const std::string& displayName) {
    return !XcbConnection(displayName, XcbConnection::Screen::Ignored).hasError();
}

}  // namespace grablet
