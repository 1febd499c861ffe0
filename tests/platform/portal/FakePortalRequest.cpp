#include "FakePortalRequest.h"

#include <QFile>
#include <utility>

namespace grablet::test {

FakePortalRequest::FakePortalRequest(QString marker, QObject* parent)
    : QObject(parent), marker_(std::move(marker)) {}

void FakePortalRequest::Close() {
    QFile file(marker_);
    if (file.open(QIODevice::WriteOnly)) file.write("closed\n");
}

}  // namespace grablet::test
