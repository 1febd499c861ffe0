#include "platform/sway/SwayBindingWatch.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>
#include <QSocketNotifier>
#include <QString>
#include <array>
#include <cerrno>
#include <cstring>

#include "core/RunsCaptureCommand.h"

namespace grablet {

namespace {

// The i3 IPC framing: magic, payload length and message type, both in the host's byte order.
constexpr std::array<char, 6> kMagic = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeaderSize = kMagic.size() + 2 * sizeof(std::uint32_t);
constexpr std::uint32_t kSubscribe = 2;
constexpr std::uint32_t kBindingEvent = 0x80000005;
// A binding event is a few hundred bytes; sway's largest messages (the tree of a busy
// desktop) are not sent to us, since we subscribe to bindings only.
constexpr std::uint32_t kLargestPayload = 1 << 20;

std::string Describe(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

std::uint32_t ReadWord(const char* at) {
    std::uint32_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

}  // namespace

SwayBindingWatch::SwayBindingWatch(const std::string& socketPath, QObject* parent)
    : QObject(parent) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        whyNot_ = "no usable sway IPC socket path";
        return;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
        whyNot_ = Describe("socket", errno);
        return;
    }
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        stop(Describe(socketPath.c_str(), errno), false);
        return;
    }
    // Only the user's own compositor may tell us that Print was pressed.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        stop(socketPath + " is served by another user", false);
        return;
    }
    static constexpr char kEvents[] = R"(["binding"])";
    std::array<char, kHeaderSize + sizeof kEvents - 1> message{};
    const std::uint32_t length = sizeof kEvents - 1;
    std::memcpy(message.data(), kMagic.data(), kMagic.size());
    std::memcpy(message.data() + kMagic.size(), &length, sizeof length);
    std::memcpy(message.data() + kMagic.size() + sizeof length, &kSubscribe, sizeof kSubscribe);
    std::memcpy(message.data() + kHeaderSize, kEvents, length);
    // A fresh socket's buffer takes these few bytes whole.
    if (::send(fd_, message.data(), message.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(message.size())) {
        stop(Describe("subscribing to sway's bindings", errno), false);
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this,
            qOverload<>(&SwayBindingWatch::readPending));
}

SwayBindingWatch::~SwayBindingWatch() {
    if (fd_ >= 0) ::close(fd_);
}

void SwayBindingWatch::readPending() {
    if (fd_ < 0) return;
    readBefore_ = lastRead_;
    lastRead_ = std::chrono::steady_clock::now();
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd_, chunk.data(), chunk.size());
        if (got > 0) {
            pending_.insert(pending_.end(), chunk.data(), chunk.data() + got);
            continue;
        }
        if (got == 0) {
            stop("sway closed its IPC connection", true);
            return;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        stop(Describe("reading sway's IPC", errno), true);
        return;
    }
    std::size_t used = 0;
    while (pending_.size() - used >= kHeaderSize) {
        const char* header = pending_.data() + used;
        const std::uint32_t length = ReadWord(header + kMagic.size());
        if (std::memcmp(header, kMagic.data(), kMagic.size()) != 0 || length > kLargestPayload) {
            stop("sway's IPC sent something that is not an i3 IPC message", true);
            return;
        }
        if (pending_.size() - used < kHeaderSize + length) break;
        const std::uint32_t type = ReadWord(header + kMagic.size() + sizeof length);
        if (!takeMessage(type, header + kHeaderSize, length)) return;
        used += kHeaderSize + length;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

bool SwayBindingWatch::takeMessage(std::uint32_t type, const char* payload, std::size_t size) {
    const QJsonObject body =
        QJsonDocument::fromJson(QByteArray::fromRawData(payload, static_cast<qsizetype>(size)))
            .object();
    if (type == kSubscribe) {
        if (body.value(QStringLiteral("success")).toBool()) return true;
        stop("sway refused to tell its bindings", true);
        return false;
    }
    if (type != kBindingEvent ||
        body.value(QStringLiteral("change")).toString() != QLatin1String("run")) {
        return true;
    }
    const QString command = body.value(QStringLiteral("binding"))
                                .toObject()
                                .value(QStringLiteral("command"))
                                .toString();
    if (RunsCaptureCommand(command.toStdString())) emit captureBindingRan(readBefore_);
    return true;
}

void SwayBindingWatch::stop(const std::string& why, bool tell) {
    whyNot_ = why;
    if (notifier_ != nullptr) {
        // May run inside the notifier's own signal: let Qt delete it afterwards.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
    if (tell) emit stopped(QString::fromStdString(why));
}

}  // namespace grablet
