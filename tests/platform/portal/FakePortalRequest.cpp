#include "FakePortalRequest.h"

#include <QFile>
#include <utility>

namespace grablet::test {

FakePortalRequest::FakePortalRequest(QString marker, std::function<void()> closed, QObject* parent)
    : QObject(parent), marker_(std::move(marker)), closed_(std::move(closed)) {}

void FakePortalRequest::Close() {
    QFile file(marker_);
    if (file.open(QIODevice::WriteOnly)) file.write("closed\n");
    closed_();
}

}  // namespace grablet::test
