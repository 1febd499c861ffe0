#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PressSource.h"

class QSocketNotifier;

namespace grablet {

// Listens on sway's IPC socket (the i3 protocol) for the compositor running a key binding
// that starts `grablet --capture`. sway says so the moment it handles the key, before the
// process it starts has even begun: hearing it here takes the process start and the bus
// round trip out of Print → file. The call from that process still comes and is paired
// away (PrintInput); without sway, or when this stops, that call alone carries Print.
// The PrintInput asks it to read what waits before it counts a call.
class SwayBindingWatch : public QObject, public PressSource {
    Q_OBJECT
public:
    // Connects and subscribes at once; nothing waits for sway's answer. The socket must be
    // served by a process of this user.
    explicit SwayBindingWatch(const std::string& socketPath, QObject* parent = nullptr);
    ~SwayBindingWatch() override;
    SwayBindingWatch(const SwayBindingWatch&) = delete;
    SwayBindingWatch& operator=(const SwayBindingWatch&) = delete;

    [[nodiscard]] bool watching() const { return fd_ >= 0; }
    // Takes what sway has sent and nobody has read yet, without waiting: before a
    // `grablet --capture` call is counted, so that the binding that started it is known.
    void readPending();
    // Why not watching (any more): empty while watching.
    [[nodiscard]] const std::string& whyNot() const { return whyNot_; }

    // Sway runs its bindings whether capture is on or not; the PrintInput decides what
    // counts. What is read reaches it through captureBindingRan().
    void arm(PrintInput& /*input*/) override {}
    void disarm(PrintInput& /*input*/) override {}
    void readPending(PrintInput& /*input*/) override { readPending(); }
    // Never polled: sway's word, when it comes, wakes the program by itself.
    [[nodiscard]] KeySource mode() const override { return KeySource::Events; }

signals:
    // `heardAfter`: when sway's words were read before this read, so the binding ran after
    // it (it may have waited unread while the program was busy).
    void captureBindingRan(std::chrono::steady_clock::time_point heardAfter);
    // Watching ended after it had begun (sway gone, or it said something we cannot read).
    void stopped(const QString& why);

private:
    bool takeMessage(std::uint32_t type, const char* payload, std::size_t size);
    void stop(const std::string& why, bool tell);

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<char> pending_;
    std::chrono::steady_clock::time_point lastRead_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point readBefore_ = lastRead_;
    std::string whyNot_;
};

}  // namespace grablet
