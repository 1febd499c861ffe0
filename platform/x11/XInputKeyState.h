#pragma once

#include <xcb/xcb.h>

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PressSource.h"
#include "core/PrintInput.h"
#include "core/WakeUp.h"
#include "platform/x11/XcbConnection.h"

namespace grablet {

// The Print key on an X server, kept from XInput 2 raw key events on a connection of its
// own. Raw events (with XI 2.1 or later declared) reach us also while another client holds a
// passive grab on Print or an active keyboard grab, and they let an idle program sleep.
// Without usable XInput 2 the key map is polled instead. It tells a PrintInput, which asks it
// at every reading; the connection's own descriptor is that input's wake-up, since the
// server's events make it readable by themselves.
class XInputKeyState final : public PressSource, public WakeUp {
public:
    // Connects to `displayName` (empty: $DISPLAY). Throws GrabletError if that fails.
    // `preferred` = Polling skips the event stream (used where events cannot be trusted).
    explicit XInputKeyState(const std::string& displayName = {},
                            KeySource preferred = KeySource::Events);
    ~XInputKeyState() override;
    XInputKeyState(const XInputKeyState&) = delete;
    XInputKeyState& operator=(const XInputKeyState&) = delete;

    void arm(PrintInput& input) override;
    void disarm(PrintInput& input) override;
    void readPending(PrintInput& input) override;
    [[nodiscard]] KeySource mode() const override { return source_; }

    // The server rings, and reading its events clears.
    void ring() override {}
    void clear() override {}
    [[nodiscard]] int fd() const override;

private:
    bool connect();
    void disconnect();
    // Prepares the armed connection: Print keycodes, event selection, state from the key map.
    void setUp(KeySource wanted);
    bool loadPrintCodes();
    bool selectRawKeys(bool on);
    bool readKeymap(std::uint16_t* sequence);
    // Applies waiting events; those older than `notBefore` (a request sequence) are skipped.
    void drainEvents(bool filter, std::uint16_t notBefore);
    void apply(const xcb_generic_event_t& event);
    // The connection broke while armed: a fresh one that polls, or Lost.
    void recover();
    // Tells `input` what changed since the last time.
    void report(PrintInput& input);

    std::string displayName_;
    KeySource preferred_;
    XcbConnection connection_;
    xcb_window_t root_ = 0;
    std::uint8_t xinputOpcode_ = 0;
    std::vector<std::uint8_t> printCodes_;
    std::bitset<256> down_;
    bool pressedSinceRead_ = false;
    // What `input` was last told.
    bool reportedDown_ = false;
    bool mappingChanged_ = false;
    bool armed_ = false;
    KeySource source_ = KeySource::Lost;
};

}  // namespace grablet
