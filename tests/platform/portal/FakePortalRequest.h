#pragma once

#include <QObject>
#include <functional>

namespace grablet::test {

// org.freedesktop.portal.Request as the fake portal serves it on each request path: Close
// tells `closed`, so that a test can see that it came.
class FakePortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    FakePortalRequest(std::function<void()> closed, QObject* parent);

public slots:
    void Close();

private:
    std::function<void()> closed_;
};

}  // namespace grablet::test
