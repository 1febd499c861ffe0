#include <gtest/gtest.h>

#include "core/GrabletError.h"
#include "platform/wayland/ExtImageCopySource.h"
#include "platform/wayland/SwaySession.h"

namespace grablet {
namespace {

using test::SwaySession;

// The copies themselves are proven against sway 1.12 in the sid tree's end-to-end cases
// (scripts/test-desktop-tree.sh sid sway): Debian 12's sway 1.7 predates the protocol, and
// is the compositor that must make the route step aside for wlroots' screen copy.
TEST(ExtImageCopySourceTest, StepsAsideWhereTheCompositorLacksTheProtocol) {
    SwaySession sway(640, 480);
    try {
        ExtImageCopySource source(sway.display());
        FAIL() << "sway 1.7 offered ext-image-copy-capture";
    } catch (const GrabletError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The Wayland compositor on \"" + sway.display() +
                      "\" offers no output image copies (ext_image_copy_capture_manager_v1)");
    }
}

TEST(ExtImageCopySourceTest, SaysWhyWithoutACompositor) {
    try {
        ExtImageCopySource source("/nonexistent/wayland-9");
        FAIL() << "connected to nothing";
    } catch (const GrabletError& e) {
        EXPECT_STREQ(e.what(),
                     "Unable to connect to the Wayland display \"/nonexistent/wayland-9\"");
    }
}

}  // namespace
}  // namespace grablet
