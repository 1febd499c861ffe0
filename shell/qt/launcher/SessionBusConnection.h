#pragma once

#include <dbus/dbus.h>

#include <array>

namespace grablet {

// A private connection to the session bus through libdbus, the library dbus-send uses:
// `grablet --capture` has to cost what that command costs, so nothing here may pull in Qt.
class SessionBusConnection {
public:
    // How the program owning the bus name took a call.
    enum class Answer { Taken, NoOwner, Silent, Refused };

    // Connects to `address` and says Hello. On failure connected() is false and whyNot()
    // says why in one line.
    explicit SessionBusConnection(const char* address);
    ~SessionBusConnection();
    SessionBusConnection(const SessionBusConnection&) = delete;
    SessionBusConnection& operator=(const SessionBusConnection&) = delete;

    [[nodiscard]] bool connected() const { return connection_ != nullptr; }
    [[nodiscard]] const char* whyNot() const { return whyNot_.data(); }

    // org.freedesktop.Application.ActivateAction(action, [], {}) on the object `objectPath`
    // of `busName`, never starting a program for the name. Taken only for a reply within
    // `timeoutMs`; after Refused, whyNot() holds the error's name and text.
    [[nodiscard]] Answer ActivateAction(const char* busName, const char* objectPath,
                                        const char* action, int timeoutMs);

private:
    DBusConnection* connection_ = nullptr;
    std::array<char, 1024> whyNot_{};
};

}  // namespace grablet
