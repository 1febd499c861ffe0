#include "shell/qt/launcher/SessionBusConnection.h"

#include <cstdio>

namespace grablet {

namespace {

constexpr char kApplicationInterface[] = "org.freedesktop.Application";

// Owns a DBusError for one call.
class ScopedError {
public:
    ScopedError() { dbus_error_init(&error_); }
    ~ScopedError() { dbus_error_free(&error_); }
    ScopedError(const ScopedError&) = delete;
    ScopedError& operator=(const ScopedError&) = delete;
    DBusError* get() { return &error_; }
    [[nodiscard]] bool is(const char* name) const { return dbus_error_has_name(&error_, name); }

private:
    DBusError error_;
};

bool AppendActionArguments(DBusMessage* call, const char* action) {
    DBusMessageIter arguments;
    dbus_message_iter_init_append(call, &arguments);
    DBusMessageIter parameter;
    DBusMessageIter platformData;
    return dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &action) != 0 &&
           dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY,
                                            DBUS_TYPE_VARIANT_AS_STRING, &parameter) != 0 &&
           dbus_message_iter_close_container(&arguments, &parameter) != 0 &&
           dbus_message_iter_open_container(
               &arguments, DBUS_TYPE_ARRAY,
               DBUS_DICT_ENTRY_BEGIN_CHAR_AS_STRING DBUS_TYPE_STRING_AS_STRING
                   DBUS_TYPE_VARIANT_AS_STRING DBUS_DICT_ENTRY_END_CHAR_AS_STRING,
               &platformData) != 0 &&
           dbus_message_iter_close_container(&arguments, &platformData) != 0;
}

}  // namespace

SessionBusConnection::SessionBusConnection(const char* address) {
    ScopedError error;
    // Private: a shared connection would be kept by libdbus until exit for nothing. The
    // address is opened as given: the caller has already refused to autolaunch a bus.
    DBusConnection* connection = dbus_connection_open_private(address, error.get());
    if (connection == nullptr) {
        std::snprintf(whyNot_.data(), whyNot_.size(), "%s", error.get()->message);
        return;
    }
    // libdbus would otherwise _exit(1) on a lost bus before we can say what went wrong.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    if (dbus_bus_register(connection, error.get()) == 0) {
        std::snprintf(whyNot_.data(), whyNot_.size(), "%s", error.get()->message);
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        return;
    }
    connection_ = connection;
}

SessionBusConnection::~SessionBusConnection() {
    if (connection_ == nullptr) return;
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
}

SessionBusConnection::Answer SessionBusConnection::ActivateAction(const char* busName,
                                                                  const char* objectPath,
                                                                  const char* action,
                                                                  int timeoutMs) {
    if (connection_ == nullptr) return Answer::Refused;
    DBusMessage* call =
        dbus_message_new_method_call(busName, objectPath, kApplicationInterface, "ActivateAction");
    if (call == nullptr) return Answer::Refused;
    // A press goes to the Grablet that is running; a bus that started one for it would
    // start a program, not take a screenshot.
    dbus_message_set_auto_start(call, FALSE);
    ScopedError error;
    DBusMessage* reply = nullptr;
    if (AppendActionArguments(call, action)) {
        reply =
            dbus_connection_send_with_reply_and_block(connection_, call, timeoutMs, error.get());
    }
    dbus_message_unref(call);
    if (reply != nullptr) {
        dbus_message_unref(reply);
        return Answer::Taken;
    }
    if (error.is(DBUS_ERROR_NAME_HAS_NO_OWNER) || error.is(DBUS_ERROR_SERVICE_UNKNOWN)) {
        return Answer::NoOwner;
    }
    if (error.is(DBUS_ERROR_NO_REPLY) || error.is(DBUS_ERROR_TIMEOUT) ||
        error.is(DBUS_ERROR_TIMED_OUT)) {
        return Answer::Silent;
    }
    std::snprintf(whyNot_.data(), whyNot_.size(), "%s: %s",
                  error.get()->name != nullptr ? error.get()->name : "no memory",
                  error.get()->message != nullptr ? error.get()->message : "");
    return Answer::Refused;
}

}  // namespace grablet
