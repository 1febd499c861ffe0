/*
 * Checks that the Print key is read correctly from a real X server while another client holds
 * grabs on it. xdotool injects the input, OtherClient watches the server's key map to tell when
 * that input has been processed, and XKey reads the key through a PrintInput as the program does.
 * Tests inject, wait for the server, then read, because without the wait a late event would look
 * like a wrong answer. PrintInput has to be armed before its state counts. Each test has its own
 * server, so key state and grabs do not carry over.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "core/GrabletError.h"
#include "core/PrintInput.h"
#include "platform/x11/XInputKeyState.h"
#include "support/XvfbServer.h"

namespace grablet {
namespace {

// Another X client: looks at the server's key map (to know xdotool's input has been
// processed) and holds the grabs that must not hide the key from us.
class OtherClient {
public:
    explicit OtherClient(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_)) throw std::runtime_error("cannot connect");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
        // The returned array ends with XCB_NO_SYMBOL and belongs to the caller. It is null when no
        // key carries Print, which leaves printCodes_ empty.
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_Print);
        for (xcb_keycode_t* c = codes; c != nullptr && *c != XCB_NO_SYMBOL; ++c) {
            printCodes_.push_back(*c);
        }
        std::free(codes);
        xcb_key_symbols_free(symbols);
    }
    ~OtherClient() { xcb_disconnect(connection_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    [[nodiscard]] bool serverSeesPrintDown() const {
        std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> reply(
            xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr),
            &std::free);
        for (const xcb_keycode_t code : printCodes_) {
            // The key map has one bit per keycode, eight to a byte. Keycode 107 is bit 3 of byte
            // 13 and 218 is bit 2 of byte 27. One held key is enough.
            if ((reply->keys[code / 8] >> (code % 8)) & 1U) return true;
        }
        return false;
    }
    // Waits (boundedly, not as an assertion on time) until the server has processed input.
    [[nodiscard]] bool waitForServer(bool down) const {
        // 500 tries 10 ms apart give up after roughly five seconds.
        for (int i = 0; i < 500; ++i) {
            if (serverSeesPrintDown() == down) return true;
            ::poll(nullptr, 0, 10);
        }
        return false;
    }
    void grabPrintPassively() {
        for (const xcb_keycode_t code : printCodes_) {
            // XCB_MOD_MASK_ANY covers the key with whatever modifiers are held, so one request per
            // keycode is enough.
            xcb_grab_key(connection_, 1, root_, XCB_MOD_MASK_ANY, code, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC);
        }
        // Grab requests have no reply. The server handles a client's requests in order, so once
        // this unrelated reply is back the grabs above have been processed.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    [[nodiscard]] bool grabKeyboard() {
        std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
            xcb_grab_keyboard_reply(connection_,
                                    xcb_grab_keyboard(connection_, 1, root_, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr),
            &std::free);
        // The server can answer and still refuse, for instance when another client already holds
        // the keyboard, so the status counts as well as the reply.
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    [[nodiscard]] const std::vector<xcb_keycode_t>& printCodes() const { return printCodes_; }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    // Looked up once in the constructor; a later change of the keyboard map is not followed.
    std::vector<xcb_keycode_t> printCodes_;
};

// The X key as the program reads it: through a PrintInput that the connection wakes.
struct XKey {
    explicit XKey(const std::string& display, KeySource preferred = KeySource::Events)
        : source(display, preferred) {
        input.addSource(source);
    }
    // Declared before input, which is initialised from it and is destroyed first.
    XInputKeyState source;
    PrintInput input{source};
};

class XInputKeyStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb = std::make_unique<test::XvfbServer>(
            std::vector<std::string>{"-screen", "0", "320x240x24"});
        // xdotool's first run on a server changes the keyboard map, which every client is
        // told about; get that over with before anyone connects.
        xdotool("keyup Print");
        other = std::make_unique<OtherClient>(xvfb->display());
        ASSERT_GE(other->printCodes().size(), 1U);
    }
    // Releases Print even when a test stopped while it was held.
    void TearDown() override { xdotool("keyup Print"); }

    void xdotool(const std::string& args) const {
        // The server may already be gone: one test destroys it, and TearDown still comes through
        // here.
        if (xvfb) xvfb->run("xdotool " + args);
    }
    void press(bool down) {
        xdotool(down ? "keydown Print" : "keyup Print");
        // Returning only after the server's own key map agrees lets a test blame the reader for a
        // wrong state.
        ASSERT_TRUE(other->waitForServer(down));
    }
    // Reads the key state until it reads `expected`, waiting for its events meanwhile.
    static bool reaches(KeyState& key, bool expected) {
        // 250 rounds of at most 20 ms in poll bound the wait at about five seconds. An arriving
        // event ends a round early.
        for (int i = 0; i < 250; ++i) {
            if (key.printDown() == expected) return true;
            // Without a descriptor, as in polling mode, there is nothing to wait on, so the other
            // branch merely sleeps between reads.
            if (key.eventFd() >= 0) {
                pollfd p{key.eventFd(), POLLIN, 0};
                ::poll(&p, 1, 20);
            } else {
                ::poll(nullptr, 0, 20);
            }
        }
        return false;
    }

    std::unique_ptr<test::XvfbServer> xvfb;
    std::unique_ptr<OtherClient> other;
};

struct GrabCase {
    const char* name;
    std::function<void(OtherClient&)> grab;
};

TEST_F(XInputKeyStateTest, FollowsThePhysicalKeyWhateverOthersGrab) {
    const std::vector<GrabCase> cases = {
        {"no grab", [](OtherClient&) {}},
        {"passive grab of Print by another client", [](OtherClient& c) { c.grabPrintPassively(); }},
        {"active keyboard grab by another client",
         [](OtherClient& c) { ASSERT_TRUE(c.grabKeyboard()); }},
    };
    for (const GrabCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, since closing the old connection ends the grabs it held.
        other = std::make_unique<OtherClient>(xvfb->display());
        c.grab(*other);
        // Connects after the grab is in place, so the reader has to cope with a grab it did not
        // see being made.
        XKey x(xvfb->display());
        PrintInput& key = x.input;
        key.arm();
        ASSERT_EQ(key.source(), KeySource::Events);
        ASSERT_GE(key.eventFd(), 0);
        EXPECT_FALSE(key.printDown());
        // The second round shows that a release leaves the reader able to notice the next press.
        for (int round = 0; round < 2; ++round) {
            press(true);
            EXPECT_TRUE(reaches(key, true));
            press(false);
            EXPECT_TRUE(reaches(key, false));
        }
    }
}

TEST_F(XInputKeyStateTest, EveryKeyCarryingPrintCounts) {
    // The default map puts Print on two keys (107 and 218); a keyboard may send either.
    XKey x(xvfb->display());
    PrintInput& key = x.input;
    key.arm();
    for (const xcb_keycode_t code : other->printCodes()) {
        SCOPED_TRACE(static_cast<int>(code));
        xdotool("keydown " + std::to_string(code));
        ASSERT_TRUE(other->waitForServer(true));
        EXPECT_TRUE(reaches(key, true));
        xdotool("keyup " + std::to_string(code));
        ASSERT_TRUE(other->waitForServer(false));
        EXPECT_TRUE(reaches(key, false));
    }
    // Held at arm time on the second key only.
    xdotool("keydown " + std::to_string(other->printCodes().back()));
    ASSERT_TRUE(other->waitForServer(true));
    // Arming afresh makes the reader take the state from the server instead of carrying on from
    // events it has already seen.
    key.disarm();
    key.arm();
    EXPECT_TRUE(key.printDown());
    xdotool("keyup " + std::to_string(other->printCodes().back()));
}

TEST_F(XInputKeyStateTest, KeyAlreadyHeldWhenArmedIsDown) {
    press(true);
    XKey x(xvfb->display());
    PrintInput& key = x.input;
    key.arm();
    // Read once without waiting: the press came before the connection, so no event will announce
    // it and arm() must have asked for the state.
    EXPECT_TRUE(key.printDown());
    press(false);
    EXPECT_TRUE(reaches(key, false));
}

TEST_F(XInputKeyStateTest, TapBetweenTwoReadsIsSeenOnce) {
    XKey x(xvfb->display());
    PrintInput& key = x.input;
    key.arm();
    // Presses and releases in one go, so the key may be up again before the first read. Asking for
    // the present state could miss the tap; the queued events still hold it.
    xdotool("key Print");
    EXPECT_TRUE(reaches(key, true));
    // The tap has been used up by the read that returned true, so it cannot trigger a second time.
    EXPECT_FALSE(key.printDown());
}

TEST_F(XInputKeyStateTest, DisarmedReceivesNothing) {
    XKey x(xvfb->display());
    PrintInput& key = x.input;
    key.arm();
    // Kept aside because eventFd() returns -1 after disarm, while the socket itself still has to
    // be watched.
    const int fd = key.eventFd();
    ASSERT_GE(fd, 0);
    key.disarm();
    EXPECT_EQ(key.eventFd(), -1);
    EXPECT_EQ(key.source(), KeySource::Lost);
    press(true);
    press(false);
    // Once another client's round trip after the input has returned, any event for us
    // would already sit in the socket.
    pollfd p{fd, POLLIN, 0};
    // Zero means the 100 ms passed with nothing to read. A closed descriptor would count as ready
    // with POLLNVAL, so this also shows the connection stays open while disarmed.
    EXPECT_EQ(::poll(&p, 1, 100), 0);
    EXPECT_FALSE(key.printDown());
    // Arming again starts from the present state.
    press(true);
    key.arm();
    EXPECT_TRUE(key.printDown());
}

TEST_F(XInputKeyStateTest, PollingFollowsTheKeyToo) {
    other->grabPrintPassively();
    XKey x(xvfb->display(), KeySource::Polling);
    PrintInput& key = x.input;
    key.arm();
    EXPECT_EQ(key.source(), KeySource::Polling);
    EXPECT_EQ(key.eventFd(), -1);
    EXPECT_FALSE(key.printDown());
    press(true);
    // A single read is enough here, as press() has already waited for the server to show the new
    // state and polling needs no event to arrive.
    EXPECT_TRUE(key.printDown());
    press(false);
    EXPECT_FALSE(key.printDown());
}

TEST_F(XInputKeyStateTest, ServerGoneMeansLostNotSpinning) {
    XKey x(xvfb->display());
    PrintInput& key = x.input;
    key.arm();
    // The watching client goes first, while its server still runs.
    other.reset();
    xvfb.reset();
    EXPECT_FALSE(key.printDown());
    EXPECT_EQ(key.source(), KeySource::Lost);
    // A hung-up socket reports ready at once on each poll, so a caller still given the descriptor
    // would loop without pause.
    EXPECT_EQ(key.eventFd(), -1);
}

TEST(XInputKeyStateConnect, NoDisplayIsAnError) {
    EXPECT_THROW(XInputKeyState(":65000"), GrabletError);
}

}  // namespace
}  // namespace grablet
