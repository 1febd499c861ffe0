#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace grablet {

// The running program's door on the session bus: `grablet --capture` (bound to a key by the
// user where the desktop offers no global Print) asks it for a capture through the
// freedesktop convention for a running application's actions, ActivateAction("capture").
class CaptureCommandService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    static constexpr char kInterface[] = "org.freedesktop.Application";

    // Takes the bus name (the app id) on `bus` and calls `capture` for every "capture" action. A
    // second program in the session queues for the name (registered() is false) and takes it over,
    // with nameTaken(), once the first has gone; without a bus there is no name at all.
    CaptureCommandService(const QDBusConnection& bus, std::function<void()> capture,
                          QObject* parent = nullptr);
    ~CaptureCommandService() override;
    CaptureCommandService(const CaptureCommandService&) = delete;
    CaptureCommandService& operator=(const CaptureCommandService&) = delete;

    [[nodiscard]] bool registered() const { return registered_; }
    // Whether the bus is there to queue on (registered() or waiting for the first to go).
    [[nodiscard]] bool onBus() const { return onBus_; }

signals:
    // This program now owns the name: the one before it has ended.
    void nameTaken();

public slots:
    // The interface's other two methods. The program has no files to open and its window is
    // there already.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    Q_SCRIPTABLE void ActivateAction(const QString& name, const QVariantList& parameter,
                                     const QVariantMap& platformData);

private:
    QDBusConnection bus_;
    std::function<void()> capture_;
    bool registered_ = false;
    bool onBus_ = false;
};

}  // namespace grablet
