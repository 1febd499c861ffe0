#pragma once

#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace grablet {

// The freedesktop system tray protocol on a connection of its own: asks the tray host of the
// default screen to embed a window and notices when a tray host (re)starts, so that an icon
// appears also when the host comes up after the program.
class TrayDock {
public:
    explicit TrayDock(const std::string& displayName = {});
    ~TrayDock();
    TrayDock(const TrayDock&) = delete;
    TrayDock& operator=(const TrayDock&) = delete;

    // Marks `window` as an embeddable client and sends the dock request to the current tray
    // host. Returns false when no tray host is running (nothing is sent then).
    bool dock(std::uint32_t window);

    // Descriptor that becomes readable when events wait; -1 without a connection.
    [[nodiscard]] int fd() const;
    // Reads the waiting events; true when a tray host announced itself among them.
    bool hostAppeared();

private:
    [[nodiscard]] std::uint32_t atom(const char* name) const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t selection_ = 0;
    std::uint32_t manager_ = 0;
    std::uint32_t opcode_ = 0;
    std::uint32_t xembedInfo_ = 0;
};

}  // namespace grablet
