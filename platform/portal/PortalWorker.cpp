#include "platform/portal/PortalWorker.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <string>
#include <utility>

#include "core/DescribeSeconds.h"
#include "core/Texts.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/PortalRegistry.h"
#include "platform/portal/TakePictureFile.h"

namespace grablet {

namespace {

std::string NoAnswer(std::chrono::milliseconds timeout) {
    return "the desktop did not answer within " + DescribeSeconds(timeout) +
           " (is xdg-desktop-portal running?)";
}

std::string CallFailure(const QDBusError& error, std::chrono::milliseconds timeout) {
    switch (error.type()) {
        case QDBusError::ServiceUnknown:
            return "no screenshot portal on the session bus (install xdg-desktop-portal and the "
                   "desktop's backend)";
        case QDBusError::UnknownObject:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownMethod:
            return "the desktop portal offers no screenshots (install the desktop's portal "
                   "backend, such as xdg-desktop-portal-gnome, -kde or -wlr)";
        case QDBusError::Disconnected:
            return "the screenshot portal ended before it answered; press Print again";
        case QDBusError::NoReply:
        case QDBusError::Timeout:
        case QDBusError::TimedOut:
            return NoAnswer(timeout);
        default:
            return "the screenshot portal failed (" + error.name().toStdString() +
                   "); press Print again";
    }
}

std::string RefusedBy(uint code, const std::string& unnamed) {
    switch (code) {
        case 1:
            return "the screenshot was cancelled on the desktop; press Print again";
        case 2:
            // Without our name the desktop asks for "an app" and keeps the answer under the
            // name every nameless program shares: allowing "Grablet" is not possible there.
            if (!unnamed.empty()) return "the desktop refused the screenshot; " + unnamed;
            return texts::kScreenshotRefused;
        default:
            return "the screenshot portal failed (response " + std::to_string(code) +
                   "); press Print again";
    }
}

bool Silent(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return false;
    const QDBusError::ErrorType type = QDBusError(reply).type();
    return type == QDBusError::NoReply || type == QDBusError::Timeout ||
           type == QDBusError::TimedOut;
}

// The unique name in the bus's answer to GetNameOwner; empty for anything else.
QString OwnerIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("s")) {
        return {};
    }
    return reply.arguments().constFirst().toString();
}

std::optional<std::string> PictureFile(const QVariantMap& results) {
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) return std::nullopt;
    return QFile::encodeName(uri.toLocalFile()).toStdString();
}

}  // namespace

PortalWorker::PortalWorker(HandOver<PortalResult>& result, QString busAddress,
                           QString connectionName)
    : BusWorker(result, std::move(busAddress), std::move(connectionName)) {}

PortalWorker::~PortalWorker() { close(); }

void PortalWorker::close() {
    namedAt_.clear();
    const QList<PortalRequest*> requests = findChildren<PortalRequest*>();
    // Each one still held by the portal sends Request.Close as it goes.
    qDeleteAll(requests);
    QDBusConnection* bus = bus_.current();
    if (!requests.isEmpty() && bus != nullptr) {
        // Messages reach the bus in order: once this is answered the Close calls are out,
        // before the connection goes.
        (void)bus->call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("GetId")),
                        QDBus::Block, 1000);
    }
    bus_.drop();
}

void PortalWorker::closeRequests() {
    // Those that lingered after a timeout, too: the desktop may still show their dialog.
    for (PortalRequest* request : findChildren<PortalRequest*>(Qt::FindDirectChildrenOnly)) {
        request->close();
    }
}

void PortalWorker::fail(std::uint64_t id, std::string reason) {
    result_.answer(id, {QImage(), std::move(reason)});
}

void PortalWorker::request(std::uint64_t id, std::chrono::milliseconds timeout) {
    QDBusConnection* bus = connection();
    if (bus == nullptr) {
        fail(id, "no session bus (start Grablet from within the desktop session)");
        return;
    }
    // Our name goes first to each portal process this connection speaks to: the first on
    // this connection, and one started anew since (it knows nothing of us).
    auto* owner = new QDBusPendingCallWatcher(
        bus->asyncCall(DesktopPortal::OwnerQuery(), static_cast<int>(timeout.count())), this);
    connect(owner, &QDBusPendingCallWatcher::finished, this,
            [this, id, timeout](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QString current = OwnerIn(answered->reply());
                if (!current.isEmpty() && current == namedAt_) {
                    ask(id, timeout);
                } else {
                    registerThenAsk(id, timeout);
                }
            });
}

void PortalWorker::registerThenAsk(std::uint64_t id, std::chrono::milliseconds timeout) {
    QDBusConnection* bus = connection();
    if (bus == nullptr) {
        fail(id, "no session bus (start Grablet from within the desktop session)");
        return;
    }
    auto* named = new QDBusPendingCallWatcher(
        bus->asyncCall(PortalRegistry::Call(), static_cast<int>(timeout.count())), this);
    connect(named, &QDBusPendingCallWatcher::finished, this,
            [this, id, timeout](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusMessage reply = answered->reply();
                if (Silent(reply)) {
                    fail(id, NoAnswer(timeout));
                    return;
                }
                const AppIdRegistration outcome = PortalRegistry::OutcomeOf(reply);
                // Only we speak on this connection, and we name it before anything else:
                // named already, it is by our own earlier Register.
                if (outcome != AppIdRegistration::AlreadyNamed) {
                    registration_ = outcome;
                    registrationError_ = reply.errorMessage().toStdString();
                }
                QDBusConnection* now = connection();
                if (now == nullptr) {
                    ask(id, timeout);
                    return;
                }
                // Which portal took it, asked afterwards: the call may have started it.
                auto* owner = new QDBusPendingCallWatcher(
                    now->asyncCall(DesktopPortal::OwnerQuery(), static_cast<int>(timeout.count())),
                    this);
                connect(owner, &QDBusPendingCallWatcher::finished, this,
                        [this, id, timeout](QDBusPendingCallWatcher* found) {
                            found->deleteLater();
                            namedAt_ = OwnerIn(found->reply());
                            ask(id, timeout);
                        });
            });
}

void PortalWorker::ask(std::uint64_t id, std::chrono::milliseconds timeout) {
    QDBusConnection* bus = connection();
    if (bus == nullptr) {
        fail(id, "no session bus (start Grablet from within the desktop session)");
        return;
    }
    // Nobody pressed for a read dropped meanwhile: the desktop is not asked.
    if (!result_.isOpen(id)) return;
    auto* request = new PortalRequest(*bus, this);
    // The timeout is for the desktop to take the call; then it may be asking the user
    // whether to allow screenshots, which takes a person as long as it takes. The read
    // stays open (the switch busy, nothing else waiting) until the answer, and the picture
    // of a late Allow is the one saved.
    request->setResponsePatience(std::chrono::milliseconds(0));
    request->setLateAnswer([request](uint code, const QVariantMap& results) {
        // Nobody wants this picture any more, but nobody else would remove it.
        if (code == 0) {
            if (const std::optional<std::string> file = PictureFile(results)) {
                (void)TakePictureFile(*file);
            }
        }
        request->deleteLater();
    });
    request->start(
        QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"),
        {QString()}, {{QStringLiteral("interactive"), false}}, timeout,
        [this, request, id, timeout](const PortalRequest::Outcome& outcome) {
            // Its Response may still come (the portal may have answered before it took
            // the Close), naming a picture only we would remove.
            if (outcome.kind == PortalRequest::Outcome::Kind::TimedOut ||
                outcome.kind == PortalRequest::Outcome::Kind::Closed) {
                QTimer::singleShot(kLinger, request, [request] { request->deleteLater(); });
            } else {
                request->deleteLater();
            }
            answered(id, timeout, outcome);
        });
}

void PortalWorker::answered(std::uint64_t id, std::chrono::milliseconds timeout,
                            const PortalRequest::Outcome& outcome) {
    using Kind = PortalRequest::Outcome::Kind;
    switch (outcome.kind) {
        case Kind::Answered:
            if (outcome.code == 0) {
                takePicture(id, outcome.results);
            } else {
                fail(id, RefusedBy(outcome.code,
                                   texts::AppIdUnknown(registration_, registrationError_)));
            }
            return;
        case Kind::NoPortal:
            fail(id, CallFailure(QDBusError(QDBusError::ServiceUnknown, {}), timeout));
            return;
        case Kind::CallFailed:
            fail(id, CallFailure(outcome.error, timeout));
            return;
        case Kind::TimedOut:
            fail(id, NoAnswer(timeout));
            return;
        case Kind::Closed:
            return;
    }
}

void PortalWorker::takePicture(std::uint64_t id, const QVariantMap& results) {
    const std::optional<std::string> file = PictureFile(results);
    if (!file) {
        fail(id, "the desktop's answer named no picture file; press Print again");
        return;
    }
    // Taken even when nobody waits any more, so that no picture is left behind.
    const std::optional<std::string> bytes = TakePictureFile(*file);
    if (!bytes) {
        fail(id,
             "the desktop's picture file is missing or not a plain file of this "
             "user's; press Print again");
        return;
    }
    if (!result_.isOpen(id)) return;
    QImage picture = QImage::fromData(
        QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())));
    if (picture.isNull()) {
        fail(id, "the desktop's picture file is not a picture; press Print again");
        return;
    }
    // 0xffRRGGBB words: blue, green, red, unused bytes on little-endian machines.
    result_.answer(id, {picture.convertToFormat(QImage::Format_RGB32), {}});
}

}  // namespace grablet
