#include "FakePortalRequest.h"

#include <utility>

namespace grablet::test {

FakePortalRequest::FakePortalRequest(std::function<void()> closed, QObject* parent)
    : QObject(parent), closed_(std::move(closed)) {}

void FakePortalRequest::Close() { closed_(); }

}  // namespace grablet::test
