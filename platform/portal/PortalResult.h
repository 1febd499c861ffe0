#pragma once

#include <QImage>
#include <string>

namespace grablet {

// What one read through the screenshot portal ends with: the desktop's picture, or why there
// is none. The helper thread hands it to the thread that asked through a HandOver.
struct PortalResult {
    QImage picture;
    std::string reason;  // why there is no picture
};

}  // namespace grablet
