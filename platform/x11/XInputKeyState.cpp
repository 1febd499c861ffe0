#include "platform/x11/XInputKeyState.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>

#include "core/GrabletError.h"

namespace grablet {

namespace {

// Events from before the key map snapshot are already reflected in it; the 16-bit sequence
// wraps, so "older" is a signed distance.
bool olderThan(std::uint16_t sequence, std::uint16_t reference) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(sequence - reference)) < 0;
}

constexpr std::uint8_t kMappingNotify = XCB_MAPPING_NOTIFY;

}  // namespace

XInputKeyState::XInputKeyState(const std::string& displayName, KeySource preferred)
    : displayName_(displayName), preferred_(preferred) {
    if (!connect()) {
        const char* shown = displayName.empty() ? std::getenv("DISPLAY") : displayName.c_str();
        throw GrabletError("Cannot open display \"" + std::string(shown ? shown : "") + "\"");
    }
}

XInputKeyState::~XInputKeyState() { disconnect(); }

bool XInputKeyState::connect() {
    int screenNumber = 0;
    connection_ = xcb_connect(displayName_.empty() ? nullptr : displayName_.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        disconnect();
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) {
        disconnect();
        return false;
    }
    root_ = it.data->root;
    return true;
}

void XInputKeyState::disconnect() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
    connection_ = nullptr;
    xinputOpcode_ = 0;
}

void XInputKeyState::arm() {
    armed_ = true;
    pressedSinceRead_ = false;
    if (connection_ == nullptr || xcb_connection_has_error(connection_)) {
        disconnect();
        if (!connect()) {
            source_ = KeySource::Lost;
            return;
        }
    }
    setUp(preferred_);
}

void XInputKeyState::disarm() {
    armed_ = false;
    if (source_ == KeySource::Events && connection_ != nullptr) selectRawKeys(false);
    source_ = KeySource::Lost;
    down_.reset();
    pressedSinceRead_ = false;
}

void XInputKeyState::setUp(KeySource wanted) {
    // Whatever arrived while disarmed says nothing about now.
    while (xcb_generic_event_t* stale = xcb_poll_for_event(connection_)) std::free(stale);
    down_.reset();
    mappingChanged_ = false;
    source_ = KeySource::Lost;
    if (!loadPrintCodes()) return;
    const bool events = wanted == KeySource::Events && selectRawKeys(true);
    std::uint16_t snapshot = 0;
    if (!readKeymap(&snapshot)) return;
    source_ = events ? KeySource::Events : KeySource::Polling;
    // Events queued while the replies were awaited would not make the fd readable again.
    if (events) drainEvents(true, snapshot);
}

bool XInputKeyState::loadPrintCodes() {
    printCodes_.clear();
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    if (symbols == nullptr) return false;
    // One keysym may sit on several keys (107 and 218 on a usual evdev map): all count.
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_Print)) {
        for (const xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code) {
            printCodes_.push_back(*code);
        }
        std::free(codes);
    }
    xcb_key_symbols_free(symbols);
    return !xcb_connection_has_error(connection_);
}

bool XInputKeyState::selectRawKeys(bool on) {
    if (on) {
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection_, &xcb_input_id);
        if (extension == nullptr || !extension->present) return false;
        xinputOpcode_ = extension->major_opcode;
        // Declaring 2.2 (not 2.0) is what makes raw events bypass other clients' grabs.
        std::unique_ptr<xcb_input_xi_query_version_reply_t, decltype(&std::free)> version(
            xcb_input_xi_query_version_reply(
                connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr),
            &std::free);
        if (!version || version->major_version < 2 ||
            (version->major_version == 2 && version->minor_version < 1)) {
            return false;
        }
    }
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           on ? std::uint32_t{XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                              XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE}
              : 0U};
    if (!on) {
        xcb_input_xi_select_events(connection_, root_, 1, &mask.head);
        xcb_flush(connection_);
        return true;
    }
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_input_xi_select_events_checked(connection_, root_, 1, &mask.head));
    const bool ok = error == nullptr && !xcb_connection_has_error(connection_);
    std::free(error);
    return ok;
}

bool XInputKeyState::readKeymap(std::uint16_t* sequence) {
    const xcb_query_keymap_cookie_t cookie = xcb_query_keymap(connection_);
    if (sequence != nullptr) *sequence = static_cast<std::uint16_t>(cookie.sequence);
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> reply(
        xcb_query_keymap_reply(connection_, cookie, nullptr), &std::free);
    if (!reply) return false;
    down_.reset();
    for (const std::uint8_t code : printCodes_) {
        if ((reply->keys[code / 8] >> (code % 8)) & 1U) down_.set(code);
    }
    return true;
}

void XInputKeyState::drainEvents(bool filter, std::uint16_t notBefore) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if (!filter || !olderThan(event->sequence, notBefore)) apply(*event);
        std::free(event);
    }
}

void XInputKeyState::apply(const xcb_generic_event_t& event) {
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == kMappingNotify) {
        mappingChanged_ = true;
        return;
    }
    if (type != XCB_GE_GENERIC) return;
    const auto& raw = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
    if (raw.extension != xinputOpcode_ || raw.detail > 255) return;
    for (const std::uint8_t code : printCodes_) {
        if (code != raw.detail) continue;
        if (raw.event_type == XCB_INPUT_RAW_KEY_PRESS) {
            down_.set(code);
            pressedSinceRead_ = true;
        } else if (raw.event_type == XCB_INPUT_RAW_KEY_RELEASE) {
            down_.reset(code);
        }
    }
}

bool XInputKeyState::printDown() {
    if (!armed_ || source_ == KeySource::Lost) return false;
    if (source_ == KeySource::Events) {
        drainEvents(false, 0);
        if (mappingChanged_) {
            // The keyboard map changed (xdotool does that on its first run): start over with
            // the new codes and a fresh snapshot, keeping a press already seen.
            setUp(KeySource::Events);
        }
        if (xcb_connection_has_error(connection_)) recover();
    } else if (!readKeymap(nullptr)) {
        recover();
    } else {
        // Nothing is selected, yet MappingNotify reaches every client.
        drainEvents(false, 0);
        if (mappingChanged_) setUp(KeySource::Polling);
    }
    const bool down = anyPrintDown() || pressedSinceRead_;
    pressedSinceRead_ = false;
    return down;
}

void XInputKeyState::recover() {
    disconnect();
    if (connect()) {
        setUp(KeySource::Polling);
    } else {
        source_ = KeySource::Lost;
        down_.reset();
        pressedSinceRead_ = false;
    }
}

bool XInputKeyState::anyPrintDown() const { return down_.any(); }

int XInputKeyState::eventFd() const {
    if (source_ != KeySource::Events || connection_ == nullptr) return -1;
    return xcb_get_file_descriptor(connection_);
}

}  // namespace grablet
