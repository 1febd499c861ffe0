/*
 * Tracks whether a Print key is held on an X server and passes its presses and releases to a
 * PrintInput. After arm() has set up the connection, each readPending() takes in either queued raw
 * events or a fresh key map and ends in report(). Both routes write the same set of held keycodes,
 * which report() compares with what it last told. A broken connection is replaced by one that
 * polls; if that fails too, the source is Lost until the next arm().
 */
#include "platform/x11/XInputKeyState.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <cstddef>
#include <memory>

#include "core/GrabletError.h"
#include "platform/x11/XcbReply.h"

namespace grablet {

namespace {

// Events from before the key map snapshot are already reflected in it; the 16-bit sequence
// wraps, so "older" is a signed distance.
bool olderThan(std::uint16_t sequence, std::uint16_t reference) {
    // Sequence 2 against reference 65535 gives 3, so it is newer despite the wrap; the other way
    // round gives -3, older.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(sequence - reference)) < 0;
}

constexpr std::uint8_t kMappingNotify = XCB_MAPPING_NOTIFY;

// The symbol table has a free function of its own, so XcbReply's plain free() does not fit.
struct KeySymbolsFree {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsFree>;

}  // namespace

XInputKeyState::XInputKeyState(const std::string& displayName, KeySource preferred)
    : displayName_(displayName), preferred_(preferred) {
    // A failed connect() has closed the connection by now, but closing keeps the name, so the
    // message can still quote it.
    if (!connect()) throw GrabletError("Cannot open display \"" + connection_.name() + "\"");
}

XInputKeyState::~XInputKeyState() = default;

bool XInputKeyState::connect() {
    connection_ = XcbConnection(displayName_);
    // A null screen covers both a failed connection and a display name whose screen the server
    // lacks.
    if (connection_.screen() == nullptr) {
        disconnect();
        return false;
    }
    root_ = connection_.screen()->root;
    return true;
}

void XInputKeyState::disconnect() {
    connection_.close();
    // The opcode belongs to the server just left; one reached later may number its extensions
    // differently.
    xinputOpcode_ = 0;
}

void XInputKeyState::arm(PrintInput& input) {
    armed_ = true;
    pressedSinceRead_ = false;
    if (connection_.hasError()) {
        disconnect();
        if (!connect()) {
            source_ = KeySource::Lost;
            // Emptied before report(), so that a key last told as held still gets its release.
            down_.reset();
            report(input);
            return;
        }
    }
    setUp(preferred_);
    report(input);
}

void XInputKeyState::disarm(PrintInput& input) {
    armed_ = false;
    // Otherwise the server would go on sending key events to a connection that nobody reads while
    // disarmed.
    if (source_ == KeySource::Events && connection_.get() != nullptr) selectRawKeys(false);
    source_ = KeySource::Lost;
    down_.reset();
    pressedSinceRead_ = false;
    report(input);
}

void XInputKeyState::setUp(KeySource wanted) {
    // Whatever arrived while disarmed says nothing about now.
    while (const XcbReply<xcb_generic_event_t> stale{xcb_poll_for_event(connection_.get())}) {
    }
    down_.reset();
    mappingChanged_ = false;
    // Each early return below leaves the source Lost.
    source_ = KeySource::Lost;
    if (!loadPrintCodes()) return;
    // Events are selected before the key map is read: a key that changes in between shows up in
    // the snapshot, as an event or both, but cannot slip through unseen. If the selection fails,
    // the same snapshot starts the polling.
    const bool events = wanted == KeySource::Events && selectRawKeys(true);
    std::uint16_t snapshot = 0;
    if (!readKeymap(&snapshot)) return;
    source_ = events ? KeySource::Events : KeySource::Polling;
    // Events queued while the replies were awaited would not make the fd readable again.
    if (events) drainEvents(true, snapshot);
}

bool XInputKeyState::loadPrintCodes() {
    printCodes_.clear();
    const KeySymbols symbols(xcb_key_symbols_alloc(connection_.get()));
    if (!symbols) return false;
    // One keysym may sit on several keys (107 and 218 on a usual evdev map): all count.
    if (const XcbReply<xcb_keycode_t[]> codes{
            xcb_key_symbols_get_keycode(symbols.get(), XK_Print)}) {
        for (std::size_t i = 0; codes[i] != XCB_NO_SYMBOL; ++i) printCodes_.push_back(codes[i]);
    }
    // A map without a Print key is no failure: the list stays empty and no key counts as held
    // until the mapping changes.
    return !connection_.hasError();
}

bool XInputKeyState::selectRawKeys(bool on) {
    if (on) {
        // This reply belongs to libxcb's own cache and must not be freed, hence no XcbReply.
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection_.get(), &xcb_input_id);
        if (extension == nullptr || !extension->present) return false;
        xinputOpcode_ = extension->major_opcode;
        // Declaring 2.2 (not 2.0) is what makes raw events bypass other clients' grabs.
        const XcbReply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
            connection_.get(), xcb_input_xi_query_version(connection_.get(), 2, 2), nullptr));
        // The server answers with the version it will speak: 2.0 fails here and leads to polling,
        // while 2.1 and 2.2 pass.
        if (!version || version->major_version < 2 ||
            (version->major_version == 2 && version->minor_version < 1)) {
            return false;
        }
    }
    // The request expects the mask words right behind the head; the 1 is their count in 32-bit
    // units. A zero word deselects everything.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           on ? std::uint32_t{XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                              XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE}
              : 0U};
    if (!on) {
        xcb_input_xi_select_events(connection_.get(), root_, 1, &mask.head);
        xcb_flush(connection_.get());
        return true;
    }
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        connection_.get(),
        xcb_input_xi_select_events_checked(connection_.get(), root_, 1, &mask.head)));
    return !error && !connection_.hasError();
}

bool XInputKeyState::readKeymap(std::uint16_t* sequence) {
    const xcb_query_keymap_cookie_t cookie = xcb_query_keymap(connection_.get());
    // Events carry just the low 16 bits of a sequence, so the snapshot's is cut to match.
    if (sequence != nullptr) *sequence = static_cast<std::uint16_t>(cookie.sequence);
    const XcbReply<xcb_query_keymap_reply_t> reply(
        xcb_query_keymap_reply(connection_.get(), cookie, nullptr));
    if (!reply) return false;
    down_.reset();
    for (const std::uint8_t code : printCodes_) {
        // One bit per keycode: 107 is byte 13, bit 3, and 218 is byte 27, bit 2.
        if ((reply->keys[code / 8] >> (code % 8)) & 1U) down_.set(code);
    }
    return true;
}

void XInputKeyState::drainEvents(bool filter, std::uint16_t notBefore) {
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_.get())}) {
        if (!filter || !olderThan(event->sequence, notBefore)) apply(*event);
    }
}

void XInputKeyState::apply(const xcb_generic_event_t& event) {
    // The top bit only marks events that a client sent, so it is masked off.
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == kMappingNotify) {
        mappingChanged_ = true;
        return;
    }
    if (type != XCB_GE_GENERIC) return;
    const auto& raw = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
    // Other extensions use generic events too, and a detail above 255 would not fit down_.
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

void XInputKeyState::readPending(PrintInput& input) {
    if (!armed_ || source_ == KeySource::Lost) return;
    if (source_ == KeySource::Events) {
        drainEvents(false, 0);
        if (mappingChanged_) {
            // The keyboard map changed (xdotool does that on its first run): start over with
            // the new codes and a fresh snapshot, keeping a press already seen.
            setUp(KeySource::Events);
        }
        // Checked after setUp() as well, since the connection may have broken there.
        if (connection_.hasError()) recover();
    } else if (!readKeymap(nullptr)) {
        recover();
    } else {
        // Nothing is selected, yet MappingNotify reaches every client.
        drainEvents(false, 0);
        if (mappingChanged_) setUp(KeySource::Polling);
    }
    report(input);
}

void XInputKeyState::report(PrintInput& input) {
    // A press and its release between two readings still count as one press.
    const bool down = down_.any();
    if (pressedSinceRead_ || (down && !reportedDown_)) input.press();
    // The release waits for the last key: with 107 and 218 both held, letting go of 107 leaves
    // down_ non-empty.
    if (!down && (reportedDown_ || pressedSinceRead_)) input.release();
    reportedDown_ = down;
    pressedSinceRead_ = false;
}

void XInputKeyState::recover() {
    disconnect();
    if (connect()) {
        // setUp() leaves pressedSinceRead_ alone, so a press read before the break is still told.
        setUp(KeySource::Polling);
    } else {
        source_ = KeySource::Lost;
        down_.reset();
        pressedSinceRead_ = false;
    }
}

int XInputKeyState::fd() const {
    // While polling, no event announces a key change, so there is no descriptor worth waiting on.
    if (source_ != KeySource::Events || connection_.get() == nullptr) return -1;
    return xcb_get_file_descriptor(connection_.get());
}

}  // namespace grablet
