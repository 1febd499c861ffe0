#include "platform/portal/ShortcutSession.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <string>
#include <utility>

#include "core/Texts.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/PortalRegistry.h"
#include "platform/portal/PortalRequest.h"
#include "platform/portal/PortalShortcut.h"
#include "platform/portal/PrintKeyOwner.h"

namespace grablet {

namespace {

const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString kNotAllowed = QStringLiteral("org.freedesktop.portal.Error.NotAllowed");
// Plasma 6 and GNOME 48 answer BindShortcuts only when the user closes their dialog, which
// may be never: a day stands for that (the request's timer takes int milliseconds).
constexpr std::chrono::milliseconds kDialogPatience = std::chrono::hours(24);

QList<PortalShortcut> WantedShortcuts() {
    return {PortalShortcut{QString::fromLatin1(ShortcutSession::kShortcutId),
                           {{QStringLiteral("description"), QStringLiteral("Take a screenshot")},
                            {QStringLiteral("preferred_trigger"), QStringLiteral("Print")}}}};
}

// Portal version 1 answers the session handle as a string, the documentation says an
// object path: take either.
QString PathText(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// The key the desktop gave our shortcut in a ListShortcuts or BindShortcuts answer; empty
// when the shortcut is missing or has no key.
QString CaptureTrigger(const QVariantMap& results) {
    const QVariant value = results.value(QStringLiteral("shortcuts"));
    if (value.userType() != qMetaTypeId<QDBusArgument>()) return {};
    QList<PortalShortcut> shortcuts;
    value.value<QDBusArgument>() >> shortcuts;
    for (const PortalShortcut& shortcut : shortcuts) {
        if (shortcut.id == QLatin1String(ShortcutSession::kShortcutId))
            return shortcut.properties.value(QStringLiteral("trigger_description")).toString();
    }
    return {};
}

bool IsGnome(const QString& desktop) {
    return desktop.split(u':').contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}

}  // namespace

ShortcutSession::ShortcutSession(const QDBusConnection& bus, QString desktop, QObject* parent)
    : QObject(parent), bus_(bus), desktop_(std::move(desktop)), rebindTimer_(new QTimer(this)) {
    PortalShortcut::RegisterTypes();
    rebindTimer_->setSingleShot(true);
    connect(rebindTimer_, &QTimer::timeout, this, [this] {
        // A portal that appeared meanwhile may have been asked already.
        if (!binding_ && sessionHandle_.isEmpty()) bind();
    });
    if (!bus_.isConnected()) {
        // Reported from the loop, once whoever listens has connected.
        QMetaObject::invokeMethod(
            this, [this] { report(false, QStringLiteral("no session bus")); },
            Qt::QueuedConnection);
        return;
    }
    // Qt D-Bus matches the slots' argument types by name: an object path type nobody has used
    // yet is unknown, and the subscription would fail.
    qRegisterMetaType<QDBusObjectPath>();
    const bool subscribed =
        bus_.connect(DesktopPortal::Service(), DesktopPortal::Path(), kShortcutsInterface,
                     QStringLiteral("Activated"), this,
                     SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap))) &&
        bus_.connect(DesktopPortal::Service(), DesktopPortal::Path(), kShortcutsInterface,
                     QStringLiteral("Deactivated"), this,
                     SLOT(deactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    if (!subscribed) {
        QMetaObject::invokeMethod(
            this, [this] { report(false, QStringLiteral("no shortcut signals")); },
            Qt::QueuedConnection);
        return;
    }
    auto* watcher = new QDBusServiceWatcher(DesktopPortal::Service(), bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &ShortcutSession::portalOwnerChanged);
    // The owner as it is now; a portal that is started by our first call announces itself
    // through the watcher.
    auto* ownerWatcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(DesktopPortal::OwnerQuery()), this);
    connect(ownerWatcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusMessage reply = answered->reply();
                if (owner_.isEmpty() && reply.type() == QDBusMessage::ReplyMessage &&
                    !reply.arguments().isEmpty()) {
                    owner_ = reply.arguments().constFirst().toString();
                }
            });
    bind();
}

ShortcutSession::~ShortcutSession() {
    // Now, while the request's answer can still reach a whole object.
    closeRequest();
    unsubscribeClosed();
    closeAtPortal();
}

void ShortcutSession::closeAtPortal() {
    if (sessionHandle_.isEmpty()) return;
    QDBusMessage close = QDBusMessage::createMethodCall(DesktopPortal::Service(), sessionHandle_,
                                                        kSessionInterface, QStringLiteral("Close"));
    close.setAutoStartService(false);
    bus_.send(close);
}

void ShortcutSession::renew() {
    if (!bus_.isConnected() || owner_.isEmpty()) return;
    // No Closed comes for a session we close ourselves: what it held ends here.
    unsubscribeClosed();
    closeAtPortal();
    dropSession();
    bind();
}

void ShortcutSession::bind() {
    rebindTimer_->stop();
    binding_ = true;
    portalAppeared_ = false;
    listedTrigger_.clear();
    if (registered_) {
        createSession();
        return;
    }
    PortalRegistry::RegisterAsync(
        bus_, this, [this, epoch = epoch_](PortalRegistry::Outcome outcome, const QString& error) {
            if (epoch != epoch_) return;
            // Once per portal: a refusal is not asked again.
            registered_ = true;
            registration_ = outcome;
            registryError_ = error;
            createSession();
        });
}

void ShortcutSession::bindAgain() {
    const std::chrono::milliseconds pause = backOff_.lost(std::chrono::steady_clock::now());
    if (pause.count() == 0) {
        bind();
        return;
    }
    rebindTimer_->start(pause);
}

void ShortcutSession::createSession() {
    request(
        QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), QString::fromLatin1(kSessionToken)},
         {QStringLiteral("shortcuts"), QVariant::fromValue(WantedShortcuts())}},
        [this](uint code, const QVariantMap& results) {
            if (code != 0) {
                const std::string unnamed =
                    texts::AppIdUnknown(registration_, registryError_.toStdString());
                finish(false, QStringLiteral("the shortcut session was refused (%1)%2")
                                  .arg(code)
                                  .arg(unnamed.empty() ? QString()
                                                       : QStringLiteral("; ") +
                                                             QString::fromStdString(unnamed)));
                return;
            }
            sessionHandle_ = PathText(results.value(QStringLiteral("session_handle")));
            bus_.connect(DesktopPortal::Service(), sessionHandle_, kSessionInterface,
                         QStringLiteral("Closed"), this, SLOT(sessionClosed(QVariantMap)));
            listShortcuts();
        },
        [this](const QString& error) {
            if (error != kNotAllowed) {
                finish(false, QStringLiteral("no global shortcuts portal (%1)").arg(error), true);
                return;
            }
            // Portals from 1.21 on bind nothing for a program they know by no name: this is
            // the check of a registration that found the connection named already.
            const AppIdRegistration named = registration_ == AppIdRegistration::NoDesktopFile ||
                                                    registration_ == AppIdRegistration::Refused
                                                ? registration_
                                                : AppIdRegistration::AlreadyNamed;
            finish(false,
                   QString::fromStdString(texts::AppIdUnknown(
                       named, (registryError_.isEmpty() ? error : registryError_).toStdString())));
        });
}

void ShortcutSession::listShortcuts() {
    request(
        QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(sessionHandle_))}, {},
        [this](uint code, const QVariantMap& results) {
            if (code == 0) listedTrigger_ = CaptureTrigger(results);
            bindShortcuts();
        },
        // Not every backend lists.
        [this](const QString&) { bindShortcuts(); });
}

void ShortcutSession::bindShortcuts() {
    request(
        QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(sessionHandle_)),
         QVariant::fromValue(WantedShortcuts()), QString()},
        {},
        [this](uint code, const QVariantMap& results) {
            // KDE 5.27 binds at creation and answers this with nothing bound.
            const QString bound = code == 0 ? CaptureTrigger(results) : QString();
            const QString trigger = bound.isEmpty() ? listedTrigger_ : bound;
            if (!trigger.isEmpty()) {
                judgeTrigger(trigger);
            } else if (code != 0) {
                finish(false, QStringLiteral("the shortcut was not bound (%1)").arg(code));
            } else {
                finish(false, QStringLiteral("no key is bound to the shortcut"));
            }
        },
        [this](const QString& error) {
            if (!listedTrigger_.isEmpty()) {
                judgeTrigger(listedTrigger_);
            } else {
                finish(false, QStringLiteral("the shortcut was not bound (%1)").arg(error));
            }
        });
}

void ShortcutSession::judgeTrigger(const QString& trigger) {
    emit boundTo(trigger);
    if (!trigger.contains(QLatin1String("Print"), Qt::CaseInsensitive)) {
        // The user bound another key: that one is theirs to know about.
        finish(true, {});
        return;
    }
    if (IsGnome(desktop_)) {
        // GNOME has no kglobalaccel to ask; whether its own screenshot tool keeps Print is
        // read from its settings (DesktopPrintHold), and a freed key comes with renew().
        finish(true, {});
        return;
    }
    // KDE still names Print when another program holds it, and then never signals.
    PrintKeyOwner::Ask(
        bus_, this, QString::fromLatin1(kSessionToken),
        [this, epoch = epoch_](const PrintKeyOwner& owner) {
            if (epoch != epoch_) return;
            switch (owner.holder) {
                case PrintKeyOwner::Holder::Unknown:
                case PrintKeyOwner::Holder::Us:
                    finish(true, {});
                    return;
                case PrintKeyOwner::Holder::Nobody:
                    finish(false, QStringLiteral("Print is bound to nothing"));
                    return;
                case PrintKeyOwner::Holder::Other:
                    finish(false, QStringLiteral("Print belongs to %1").arg(owner.component));
                    return;
            }
        });
}

void ShortcutSession::finish(bool bound, const QString& reason, bool noPortal) {
    binding_ = false;
    if (!bound && sessionHandle_.isEmpty() && std::exchange(portalAppeared_, false)) {
        bind();
        return;
    }
    report(bound, reason, noPortal);
}

void ShortcutSession::report(bool bound, const QString& reason, bool noPortal) {
    if (reported_ == bound) return;
    reported_ = bound;
    emit printBinding(bound, reason, noPortal);
}

void ShortcutSession::request(const QString& method, const QVariantList& arguments,
                              QVariantMap options, Answer answered, Failure failed) {
    closeRequest();
    auto* request = new PortalRequest(bus_, this);
    request_ = request;
    request->start(kShortcutsInterface, method, arguments, std::move(options), kDialogPatience,
                   [this, request, answered = std::move(answered),
                    failed = std::move(failed)](const PortalRequest::Outcome& outcome) {
                       request->deleteLater();
                       // Closed on purpose, or replaced by a request for a newer session.
                       if (request_ != request) return;
                       request_ = nullptr;
                       switch (outcome.kind) {
                           case PortalRequest::Outcome::Kind::Answered:
                               answered(outcome.code, outcome.results);
                               return;
                           case PortalRequest::Outcome::Kind::NoPortal:
                           case PortalRequest::Outcome::Kind::CallFailed:
                               failed(outcome.error.name());
                               return;
                           case PortalRequest::Outcome::Kind::TimedOut:
                               failed(QStringLiteral("no answer"));
                               return;
                           case PortalRequest::Outcome::Kind::Closed:
                               return;
                       }
                   });
}

void ShortcutSession::closeRequest() {
    PortalRequest* request = std::exchange(request_, nullptr);
    if (request == nullptr) return;
    request->close();
    request->deleteLater();
}

void ShortcutSession::unsubscribeClosed() {
    if (sessionHandle_.isEmpty()) return;
    bus_.disconnect(DesktopPortal::Service(), sessionHandle_, kSessionInterface,
                    QStringLiteral("Closed"), this, SLOT(sessionClosed(QVariantMap)));
}

void ShortcutSession::dropSession() {
    ++epoch_;
    closeRequest();
    unsubscribeClosed();
    sessionHandle_.clear();
    binding_ = false;
    if (down_) {
        down_ = false;
        emit released();
    }
}

bool ShortcutSession::fromPortal() const {
    return calledFromDBus() && !owner_.isEmpty() && message().service() == owner_;
}

bool ShortcutSession::ours(const QDBusObjectPath& session, const QString& id) const {
    return fromPortal() && !sessionHandle_.isEmpty() && session.path() == sessionHandle_ &&
           id == QLatin1String(kShortcutId);
}

void ShortcutSession::activated(const QDBusObjectPath& session, const QString& id,
                                qulonglong /*timestamp*/, const QVariantMap& /*options*/) {
    if (!ours(session, id)) return;
    // The session works: losses from here on are new trouble.
    backOff_.worked();
    down_ = true;
    emit pressed();
}

void ShortcutSession::deactivated(const QDBusObjectPath& session, const QString& id,
                                  qulonglong /*timestamp*/, const QVariantMap& /*options*/) {
    if (!ours(session, id)) return;
    down_ = false;
    emit released();
}

void ShortcutSession::sessionClosed(const QVariantMap& /*details*/) {
    if (!fromPortal()) return;
    dropSession();
    bindAgain();
}

void ShortcutSession::portalOwnerChanged(const QString& /*service*/, const QString& oldOwner,
                                         const QString& newOwner) {
    owner_ = newOwner;
    // Another portal process knows nothing of our app id.
    registered_ = false;
    if (!oldOwner.isEmpty()) {
        // The portal ended or was replaced, its sessions and requests with it. Calling
        // starts a portal the bus can start.
        dropSession();
        bindAgain();
        return;
    }
    if (newOwner.isEmpty()) return;
    if (binding_) {
        portalAppeared_ = true;
    } else if (sessionHandle_.isEmpty() && !rebindTimer_->isActive()) {
        // During a pause the timer binds: a portal that keeps restarting is asked no faster.
        bind();
    }
}

}  // namespace grablet
