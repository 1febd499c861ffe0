#include "platform/kwin/KWinCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "core/DescribeSeconds.h"
#include "platform/kwin/KWinRowsToBgrx.h"

namespace grablet {

namespace {

// The first version whose capture leaves the caller's own windows out unless told not to.
constexpr unsigned kHidesCallerWindows = 5;
// Read before the reply tells the size: one chunk, and the pipe's buffer is smaller.
constexpr std::size_t kChunk = std::size_t{1} << 20;

std::string NoAnswer(std::chrono::milliseconds timeout) {
    return "KWin did not answer its screenshot call within " + DescribeSeconds(timeout) +
           "; press Print again";
}

std::string Text(const QString& text) { return text.toStdString(); }

}  // namespace

KWinCapture::KWinCapture(QDBusConnection bus, std::optional<unsigned>& version,
                         OutputGeometry monitor, std::chrono::milliseconds timeout, Done done,
                         QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      version_(version),
      monitor_(std::move(monitor)),
      timeout_(timeout),
      done_(std::move(done)) {}

KWinCapture::~KWinCapture() { closePipe(); }

QVariantMap KWinCapture::Options(unsigned version) {
    // The output's own pixels, not its logical size, on a scaled (HiDPI) output.
    QVariantMap options{{QStringLiteral("native-resolution"), true}};
    if (version >= kHidesCallerWindows) {
        // The whole display is the picture, our own windows included.
        options.insert(QStringLiteral("hide-caller-windows"), false);
    }
    return options;
}

void KWinCapture::start() {
    QTimer::singleShot(timeout_, this, [this] { fail(NoAnswer(timeout_)); });
    if (version_) {
        capture();
    } else {
        askVersion();
    }
}

void KWinCapture::askVersion() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(kInterface) << QStringLiteral("Version");
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(get, static_cast<int>(timeout_.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // Without a Version (an old KWin) the capture is asked for as by version 1;
                // whether KWin is there at all the capture call itself will tell.
                if (reply.isValid()) version_ = reply.value().variant().toUInt();
                capture();
            });
}

void KWinCapture::capture() {
    if (finished_) return;
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        fail(std::string("no pipe for KWin's pixels (") + std::strerror(errno) + ")");
        return;
    }
    // Only our end: KWin writes with plain blocking writes, and the flag would be shared.
    (void)::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    readFd_ = fds[0];
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readPipe(); });

    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QStringLiteral("CaptureArea"));
    call << monitor_.x << monitor_.y << static_cast<uint>(monitor_.width)
         << static_cast<uint>(monitor_.height) << Options(version_.value_or(0))
         << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
    // The message holds its own copy of the write end; ours would keep the pipe from ever
    // reaching its end.
    ::close(fds[1]);
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(call, static_cast<int>(timeout_.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* pending) { replied(pending); });
}

void KWinCapture::replied(QDBusPendingCallWatcher* call) {
    // Dropping the call drops the sent message and its copy of the pipe's write end.
    call->deleteLater();
    const QDBusPendingReply<QVariantMap> reply = *call;
    if (reply.isError()) {
        const QDBusError error = reply.error();
        const QString name = error.name();
        if (name == QLatin1String(kNotAuthorized)) {
            fail(
                "KWin refused its screenshot interface to this program (not installed with "
                "its desktop file)",
                true);
            return;
        }
        if (name == QLatin1String("org.kde.KWin.ScreenShot2.Error.InvalidArea")) {
            fail("KWin has no screen at the primary monitor's place (" +
                 std::to_string(monitor_.width) + "x" + std::to_string(monitor_.height) + "+" +
                 std::to_string(monitor_.x) + "+" + std::to_string(monitor_.y) +
                 "); press Print again");
            return;
        }
        switch (error.type()) {
            case QDBusError::ServiceUnknown:
            case QDBusError::UnknownObject:
            case QDBusError::UnknownInterface:
            case QDBusError::UnknownMethod:
                // As standing an answer as a refusal: this desktop's reads go elsewhere.
                fail(
                    "KWin offers no screenshot interface (org.kde.KWin.ScreenShot2) on the "
                    "session bus",
                    true);
                return;
            case QDBusError::NoReply:
            case QDBusError::Timeout:
            case QDBusError::TimedOut:
                fail(NoAnswer(timeout_));
                return;
            default:
                fail("KWin's screenshot failed (" + Text(name) + ": " + Text(error.message()) +
                     "); press Print again");
                return;
        }
    }
    const QVariantMap results = reply.value();
    KWinResult outcome;
    outcome.width = results.value(QStringLiteral("width")).toInt();
    outcome.height = results.value(QStringLiteral("height")).toInt();
    outcome.stride = results.value(QStringLiteral("stride")).toUInt();
    const unsigned format = results.value(QStringLiteral("format")).toUInt();
    const bool sane = outcome.width > 0 && outcome.height > 0 && outcome.width <= 1 << 15 &&
                      outcome.height <= 1 << 15 &&
                      outcome.stride >= static_cast<std::size_t>(outcome.width) * 4 &&
                      outcome.stride <= static_cast<std::size_t>(outcome.width) * 8;
    if (!sane) {
        fail("KWin's screenshot reply gave no usable size (" + std::to_string(outcome.width) + "x" +
             std::to_string(outcome.height) + ", " + std::to_string(outcome.stride) +
             " bytes a row); press Print again");
        return;
    }
    // Checked on the empty rows: an unknown format must fail before any byte is awaited.
    if (!KWinRowsToBgrx(format, nullptr, 0, 0, 0)) {
        fail("KWin sent the screen in a pixel format Grablet does not know (QImage format " +
             std::to_string(format) + "); press Print again");
        return;
    }
    bytes_.reserve(outcome.stride * static_cast<std::size_t>(outcome.height));
    format_ = format;
    replied_ = std::move(outcome);
    readPipe();
}

void KWinCapture::readPipe() {
    if (finished_ || readFd_ < 0) return;
    const std::size_t expected = replied_
                                     ? replied_->stride * static_cast<std::size_t>(replied_->height)
                                     : std::numeric_limits<std::size_t>::max();
    while (bytes_.size() < expected) {
        const std::size_t chunk = replied_ ? expected - bytes_.size() : kChunk;
        const std::size_t had = bytes_.size();
        bytes_.resize(had + chunk);
        const ssize_t n = ::read(readFd_, bytes_.data() + had, chunk);
        bytes_.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n > 0) continue;
        if (n == 0) {
            eof_ = true;
            notifier_->setEnabled(false);
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN) {
            fail(std::string("KWin's pixels could not be read (") + std::strerror(errno) +
                 "); press Print again");
            return;
        }
        break;
    }
    finishIfComplete();
}

void KWinCapture::finishIfComplete() {
    if (finished_ || !replied_) return;
    const std::size_t expected = replied_->stride * static_cast<std::size_t>(replied_->height);
    if (bytes_.size() < expected) {
        if (eof_) {
            fail("KWin sent " + std::to_string(bytes_.size()) + " of the " +
                 std::to_string(expected) + " bytes of the screen; press Print again");
        }
        return;
    }
    KWinResult outcome = std::move(*replied_);
    bytes_.resize(expected);
    (void)KWinRowsToBgrx(format_, bytes_.data(), outcome.width, outcome.height, outcome.stride);
    outcome.pixels = std::move(bytes_);
    finish(std::move(outcome));
}

void KWinCapture::fail(const std::string& reason, bool refused) {
    KWinResult outcome;
    outcome.reason = reason;
    outcome.refused = refused;
    finish(std::move(outcome));
}

void KWinCapture::finish(KWinResult outcome) {
    if (finished_) return;
    finished_ = true;
    closePipe();
    done_(std::move(outcome));
    deleteLater();
}

void KWinCapture::closePipe() {
    if (notifier_ != nullptr) {
        notifier_->setEnabled(false);
        delete notifier_;
        notifier_ = nullptr;
    }
    if (readFd_ >= 0) {
        ::close(readFd_);
        readFd_ = -1;
    }
}

}  // namespace grablet
