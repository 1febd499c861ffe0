#include "FakeSwayIpc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace grablet::test {

namespace {

bool ReadAll(int fd, char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, into, size);
        if (got <= 0) return false;
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

FakeSwayIpc::FakeSwayIpc(std::string path) : path_(std::move(path)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening_ < 0 ||
        ::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening_, 4) != 0) {
        throw std::runtime_error("cannot listen at " + path_);
    }
}

FakeSwayIpc::~FakeSwayIpc() {
    hangUp();
    if (listening_ >= 0) ::close(listening_);
    ::unlink(path_.c_str());
}

bool FakeSwayIpc::accept() {
    client_ = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client_ < 0) return false;
    // A client that sends nothing fails the test instead of hanging it.
    timeval wait{5, 0};
    ::setsockopt(client_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return true;
}

bool FakeSwayIpc::receive(std::uint32_t& type, std::string& payload) {
    char header[14];
    if (!ReadAll(client_, header, sizeof header) || std::memcmp(header, "i3-ipc", 6) != 0) {
        return false;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, header + 6, sizeof length);
    std::memcpy(&type, header + 10, sizeof type);
    payload.assign(length, '\0');
    return ReadAll(client_, payload.data(), length);
}

std::string FakeSwayIpc::Frame(std::uint32_t type, const std::string& payload) {
    std::string bytes = "i3-ipc";
    const auto length = static_cast<std::uint32_t>(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
    return bytes + payload;
}

void FakeSwayIpc::sendRaw(const std::string& bytes) {
    if (::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("the fake sway could not send");
    }
}

void FakeSwayIpc::sendBinding(const std::string& change, const std::string& command) {
    // As sway 1.7 writes it, slashes escaped.
    std::string escaped;
    for (char c : command) {
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    send(kBindingEvent,
         R"({ "change": ")" + change + R"(", "binding": { "command": ")" + escaped +
             R"(", "event_state_mask": [ ], "input_codes": [ ], "input_code": 0, )"
             R"("symbols": [ "Print" ], "symbol": "Print", "input_type": "keyboard" } })");
}

void FakeSwayIpc::hangUp() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
}

}  // namespace grablet::test
