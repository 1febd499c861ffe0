#pragma once

#include <cstdint>
#include <string>

namespace grablet::test {

// sway's IPC socket as the program meets it: a listening socket at a path; once the
// program has connected, accept() and speak the i3 framing over it by hand.
class FakeSwayIpc {
public:
    static constexpr std::uint32_t kSubscribe = 2;
    static constexpr std::uint32_t kBindingEvent = 0x80000005;

    explicit FakeSwayIpc(std::string path);
    ~FakeSwayIpc();
    FakeSwayIpc(const FakeSwayIpc&) = delete;
    FakeSwayIpc& operator=(const FakeSwayIpc&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    // Takes the pending connection; false when nobody connected.
    bool accept();
    // The next whole message from the client (type and payload); false at its end.
    bool receive(std::uint32_t& type, std::string& payload);
    // The message in the i3 framing.
    [[nodiscard]] static std::string Frame(std::uint32_t type, const std::string& payload);
    void sendRaw(const std::string& bytes);
    void send(std::uint32_t type, const std::string& payload) { sendRaw(Frame(type, payload)); }
    void sendBinding(const std::string& change, const std::string& command);
    void hangUp();

private:
    std::string path_;
    int listening_ = -1;
    int client_ = -1;
};

}  // namespace grablet::test
