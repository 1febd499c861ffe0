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

    // Marks `window` as an embeddable client of at least width x height pixels and sends the
    // dock request to the current tray host. Returns false when no tray host is running
    // (nothing is sent then).
    bool dock(std::uint32_t window, int width, int height);

    // Descriptor that becomes readable when events wait; -1 without a connection.
    [[nodiscard]] int fd() const;
    // Writes the size hints again: hosts that sized the slot before reading them (trayer
    // at times gives one pixel) read them anew on the property change.
    void refreshSize(std::uint32_t window, int width, int height);

    // What the waiting events told.
    struct News {
        bool hostAppeared = false;  // a tray host (re)started
        bool embedded = false;      // the host has mapped the docked window
    };
    // Reads the waiting events.
    News readEvents();

private:
    [[nodiscard]] std::uint32_t atom(const char* name) const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t selection_ = 0;
    std::uint32_t manager_ = 0;
    std::uint32_t opcode_ = 0;
    std::uint32_t xembedInfo_ = 0;
    std::uint32_t docked_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace grablet
