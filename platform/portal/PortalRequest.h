#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

class QDBusServiceWatcher;

namespace grablet {

// One call of a desktop portal method that answers through an
// org.freedesktop.portal.Request object (Screenshot, CreateSession, BindShortcuts,
// ListShortcuts …): one object per call, used once.
//
//   auto* request = new PortalRequest(bus, parent);          // in the thread that owns it
//   request->start(interface, method, {arguments before the options}, options, 10s,
//                  [](const PortalRequest::Outcome& o) { … });
//
// What it guarantees, so that no caller has to:
// - The handle token (grablet_<counter>_<random>) goes into options["handle_token"], and the
//   request path /org/freedesktop/portal/desktop/request/<our unique name without ':' and
//   with '.' → '_'>/<token> is computed here only (NewToken(), ObjectPath()).
// - The unique name that owns org.freedesktop.portal.Desktop is resolved before the call
//   (GetNameOwner, after StartServiceByName if the name has no owner yet); the call goes to
//   that name, and a Response is taken only from it: any other program answering first on
//   our path is ignored, whatever it sends.
// - The Response is subscribed to before the call, so a quick answer cannot be missed; if
//   the call's reply names another handle path (portals older than handle_token), that one
//   is followed too, with the same sender check.
// - `finished` is called exactly once: Answered (the Response: code 0 success, 1 cancelled
//   by the user, 2 other), NoPortal (nobody owns or can start the portal's name), CallFailed
//   (the method call itself failed: `error`), TimedOut (no Response within `timeout`, or
//   within the patience set for it once the call was answered: `held` then) or
//   Closed (close() or destruction before the end). It is the last thing the object does in
//   that turn, so the callback may call deleteLater() on it (not delete).
// - With a response patience set, the portal's owner is watched from before the call on,
//   and asked for once more after the call's reply: a portal that ends before its Response
//   (even one that answers the call and ends at once) ends the request (CallFailed), so
//   that no wait without a timer outlives the portal.
// - Subscriptions end when it finishes, except after a timeout or close() while a
//   late-answer handler is set (setLateAnswer): then the object keeps listening, so that
//   what a late Response hands over (a picture file) can still be cleaned up; the handler
//   is called at most once.
// - close(), or destruction, while the portal still holds the request sends
//   org.freedesktop.portal.Request.Close to it (a dialog the desktop shows goes away).
//
// Lives in the thread whose event loop delivers `bus`'s messages to it.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        enum class Kind { Answered, NoPortal, CallFailed, TimedOut, Closed };
        Kind kind = Kind::Closed;
        uint code = 0;        // Answered: the portal's response code
        QVariantMap results;  // Answered: the portal's results
        QDBusError error;     // NoPortal, CallFailed: what the bus said
        bool held = false;    // TimedOut: the desktop had answered the call itself
    };
    using Finished = std::function<void(const Outcome&)>;
    using LateAnswer = std::function<void(uint code, const QVariantMap& results)>;

    explicit PortalRequest(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalRequest() override;
    PortalRequest(const PortalRequest&) = delete;
    PortalRequest& operator=(const PortalRequest&) = delete;

    // Calls org.freedesktop.portal.Desktop's `interface`.`method` with `arguments` followed
    // by `options` (handle_token added). Returns at once; everything else comes through
    // `finished`. Only the first start() of an object counts.
    void start(const QString& interface, const QString& method, const QVariantList& arguments,
               QVariantMap options, std::chrono::milliseconds timeout, Finished finished);
    // Called with a Response that comes after the timeout (set before start()).
    void setLateAnswer(LateAnswer late);
    // From the call's reply on (the desktop holds the request: it may be asking the user),
    // the Response is waited for `patience` instead of what is left of the timeout; zero
    // waits as long as the desktop holds the request. A portal that ends after the call
    // went out, answered or not, ends the request (CallFailed: QDBusError::Disconnected).
    // Set before start().
    void setResponsePatience(std::chrono::milliseconds patience);
    // Ends the request now: Request.Close to the portal if it holds it, Closed to
    // `finished` if not finished yet. A late-answer handler keeps listening where the
    // portal held the request (its Response may already be on its way); else listening
    // stops.
    void close();

    // Until finished.
    [[nodiscard]] bool isOpen() const { return state_ != State::Finished && state_ != State::New; }
    // The request object's path (empty before start()).
    [[nodiscard]] const QString& path() const { return path_; }

    // A handle token no other request of this process and no other program can guess:
    // grablet_<counter>_<random>.
    [[nodiscard]] static QString NewToken();
    // /org/freedesktop/portal/desktop/<kind>/<sender>/<token>, kind "request" or "session".
    [[nodiscard]] static QString ObjectPath(const QDBusConnection& bus, const QString& kind,
                                            const QString& token);

private slots:
    void onResponse(uint code, const QVariantMap& results, const QDBusMessage& message);

private:
    enum class State { New, Resolving, Calling, Finished };

    [[nodiscard]] int callBound() const;
    void resolveOwner(bool started);
    void call();
    void follow(const QString& path);
    void watchOwner();
    void confirmOwner();
    void portalEnded();
    void unsubscribe();
    void sendClose();
    void finish(const Outcome& outcome);

    QDBusConnection bus_;
    State state_ = State::New;
    QString interface_;
    QString method_;
    QVariantList arguments_;
    QVariantMap options_;
    std::chrono::milliseconds timeout_{0};
    std::optional<std::chrono::milliseconds> patience_;
    Finished finished_;
    LateAnswer late_;
    QString owner_;
    QString path_;      // ours, from the token
    QString followed_;  // the reply's, when it differs
    bool subscribed_ = false;
    bool portalHolds_ = false;  // the call went out and no Response has come yet
    bool held_ = false;         // the call was answered with the request object
    QDBusServiceWatcher* ownerWatch_ = nullptr;
    QTimer timer_;
};

}  // namespace grablet
