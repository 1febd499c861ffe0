#include "platform/portal/PortalRequest.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QRandomGenerator>
#include <atomic>
#include <utility>

#include "platform/portal/DesktopPortal.h"

namespace grablet {

namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");
const QString kNameHasNoOwner = QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
const char* const kResponseSlot = SLOT(onResponse(uint, QVariantMap, QDBusMessage));

// The bus's own bound on each call runs on a coarse timer that may fire early: it is set
// past the request's precise one, which is what ends a request the desktop never answers.
constexpr std::chrono::milliseconds kCallMargin{1000};

// Tokens of different requests of this process differ even when two connections share a
// unique name's history; the random part keeps other programs from predicting the path.
std::atomic<quint64> tokenCounter{0};

}  // namespace

PortalRequest::PortalRequest(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    timer_.setSingleShot(true);
    // A coarse timer may fire 5 % early: the timeout is a promise to the user.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (state_ == State::Finished) return;
        // Without a late-answer handler nobody would clean up after the portal: let it go.
        if (!late_) {
            sendClose();
            unsubscribe();
        }
        finish(Outcome{Outcome::Kind::TimedOut, 0, {}, {}, held_});
    });
}

PortalRequest::~PortalRequest() {
    sendClose();
    unsubscribe();
}

QString PortalRequest::NewToken() {
    return QStringLiteral("grablet_%1_%2")
        .arg(++tokenCounter)
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

QString PortalRequest::ObjectPath(const QDBusConnection& bus, const QString& kind,
                                  const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return DesktopPortal::Path() + u'/' + kind + u'/' + sender + u'/' + token;
}

int PortalRequest::callBound() const { return static_cast<int>((timeout_ + kCallMargin).count()); }

void PortalRequest::setLateAnswer(LateAnswer late) { late_ = std::move(late); }

void PortalRequest::setResponsePatience(std::chrono::milliseconds patience) {
    patience_ = patience;
}

void PortalRequest::start(const QString& interface, const QString& method,
                          const QVariantList& arguments, QVariantMap options,
                          std::chrono::milliseconds timeout, Finished finished) {
    if (state_ != State::New) return;
    interface_ = interface;
    method_ = method;
    arguments_ = arguments;
    timeout_ = timeout;
    finished_ = std::move(finished);
    const QString token = NewToken();
    options.insert(QStringLiteral("handle_token"), token);
    options_ = std::move(options);
    path_ = ObjectPath(bus_, QStringLiteral("request"), token);
    state_ = State::Resolving;
    // The whole request, owner look-up included, counts against the timeout.
    timer_.start(timeout_);
    resolveOwner(false);
}

void PortalRequest::resolveOwner(bool started) {
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(DesktopPortal::OwnerQuery(), callBound()), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, started](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                if (state_ != State::Resolving) return;
                const QDBusPendingReply<QString> owner = *answered;
                if (!owner.isError()) {
                    owner_ = owner.value();
                    call();
                    return;
                }
                if (started || owner.error().name() != kNameHasNoOwner) {
                    finish(Outcome{Outcome::Kind::NoPortal, 0, {}, owner.error()});
                    return;
                }
                // Not running yet: the bus may start it on demand.
                auto* starting = new QDBusPendingCallWatcher(
                    bus_.asyncCall(DesktopPortal::StartQuery(), callBound()), this);
                connect(starting, &QDBusPendingCallWatcher::finished, this,
                        [this](QDBusPendingCallWatcher* startedCall) {
                            startedCall->deleteLater();
                            if (state_ != State::Resolving) return;
                            const QDBusPendingReply<uint> reply = *startedCall;
                            if (reply.isError()) {
                                finish(Outcome{Outcome::Kind::NoPortal, 0, {}, reply.error()});
                                return;
                            }
                            resolveOwner(true);
                        });
            });
}

void PortalRequest::call() {
    // Listen first: the Response may overtake the method's reply.
    subscribed_ = bus_.connect(owner_, path_, kRequestInterface, kResponse, this, kResponseSlot);
    if (!subscribed_) {
        finish(Outcome{Outcome::Kind::CallFailed,
                       0,
                       {},
                       QDBusError(QDBusError::Failed,
                                  QStringLiteral("cannot listen for the portal's answer"))});
        return;
    }
    state_ = State::Calling;
    QDBusMessage message =
        QDBusMessage::createMethodCall(owner_, DesktopPortal::Path(), interface_, method_);
    QVariantList arguments = arguments_;
    arguments.append(options_);
    message.setArguments(arguments);
    portalHolds_ = true;
    // Before the call, too: a portal that answers and ends at once must still be heard
    // ending. The bus takes our messages in the order we send them, so this watch is in
    // force when the call reaches the portal.
    if (patience_) watchOwner();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, callBound()), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* replied) {
                replied->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *replied;
                if (reply.isError()) {
                    portalHolds_ = false;
                    if (state_ != State::Calling) return;
                    unsubscribe();
                    finish(Outcome{Outcome::Kind::CallFailed, 0, {}, reply.error()});
                    return;
                }
                if (!portalHolds_) return;
                const QString handle = reply.value().path();
                if (handle != path_) follow(handle);
                held_ = true;
                if (patience_ && state_ == State::Calling) {
                    // The desktop answered: what remains is a person's to decide.
                    timer_.stop();
                    if (patience_->count() > 0) timer_.start(*patience_);
                    confirmOwner();
                }
            });
}

void PortalRequest::confirmOwner() {
    // Without a timer only the portal's end can end the wait: asked once more, in case its
    // end went by unheard, so that the wait never rests on one signal alone.
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(DesktopPortal::OwnerQuery(), callBound()), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                if (state_ != State::Calling || !portalHolds_) return;
                const QDBusPendingReply<QString> owner = *answered;
                // A bus too slow to say leaves the decision to the watch.
                if (owner.isError() && owner.error().name() != kNameHasNoOwner) return;
                if (owner.isError() || owner.value() != owner_) portalEnded();
            });
}

void PortalRequest::portalEnded() {
    portalHolds_ = false;
    unsubscribe();
    finish(Outcome{
        Outcome::Kind::CallFailed,
        0,
        {},
        QDBusError(QDBusError::Disconnected, QStringLiteral("the portal ended before it answered")),
        held_});
}

void PortalRequest::watchOwner() {
    // A portal that ends while it holds the request will never answer it: without this,
    // a request with a long patience would wait for a Response that cannot come.
    ownerWatch_ = new QDBusServiceWatcher(DesktopPortal::Service(), bus_,
                                          QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(ownerWatch_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString& /*service*/, const QString& oldOwner, const QString&) {
                if (oldOwner != owner_ || state_ != State::Calling) return;
                portalEnded();
            });
}

void PortalRequest::follow(const QString& path) {
    if (!followed_.isEmpty() || !subscribed_) return;
    if (bus_.connect(owner_, path, kRequestInterface, kResponse, this, kResponseSlot)) {
        followed_ = path;
    }
}

void PortalRequest::onResponse(uint code, const QVariantMap& results, const QDBusMessage& message) {
    // Qt already filters by the sender named in connect(); checked again here because this
    // check is what keeps another program from handing us a file to read and delete.
    if (message.service() != owner_) return;
    if (message.path() != path_ && (followed_.isEmpty() || message.path() != followed_)) return;
    portalHolds_ = false;
    unsubscribe();
    if (state_ == State::Finished) {
        LateAnswer late = std::move(late_);
        late_ = nullptr;
        if (late) late(code, results);
        return;
    }
    finish(Outcome{Outcome::Kind::Answered, code, results, {}});
}

void PortalRequest::unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    bus_.disconnect(owner_, path_, kRequestInterface, kResponse, this, kResponseSlot);
    if (!followed_.isEmpty()) {
        bus_.disconnect(owner_, followed_, kRequestInterface, kResponse, this, kResponseSlot);
    }
}

void PortalRequest::sendClose() {
    if (!portalHolds_) return;
    portalHolds_ = false;
    // No reply wanted: the portal may already be gone, and nobody waits for it.
    QDBusMessage close =
        QDBusMessage::createMethodCall(owner_, followed_.isEmpty() ? path_ : followed_,
                                       kRequestInterface, QStringLiteral("Close"));
    close.setAutoStartService(false);
    bus_.send(close);
}

void PortalRequest::close() {
    const bool held = portalHolds_;
    sendClose();
    // The portal may have answered before it took the Close, and that Response, still on
    // its way, may name a picture nobody else would remove: a late-answer handler keeps
    // listening for it.
    if (!held || !late_) {
        unsubscribe();
        late_ = nullptr;
    }
    if (state_ != State::Finished) finish(Outcome{Outcome::Kind::Closed, 0, {}, {}});
}

void PortalRequest::finish(const Outcome& outcome) {
    if (state_ == State::Finished) return;
    state_ = State::Finished;
    timer_.stop();
    // Its own signal may be what ends the request.
    if (ownerWatch_ != nullptr) ownerWatch_->deleteLater();
    ownerWatch_ = nullptr;
    if (!late_) unsubscribe();
    Finished finished = std::move(finished_);
    finished_ = nullptr;
    // Last: the callback may deleteLater() this object.
    if (finished) finished(outcome);
}

}  // namespace grablet
