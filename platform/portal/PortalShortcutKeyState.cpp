#include "platform/portal/PortalShortcutKeyState.h"

#include <utility>

namespace grablet {

PortalShortcutKeyState::PortalShortcutKeyState(PrintInput& input, const QDBusConnection& bus,
                                               QString desktop, QObject* parent)
    : QObject(parent), input_(input), bus_(bus), desktop_(std::move(desktop)) {}

PortalShortcutKeyState::~PortalShortcutKeyState() {
    // The session's last signals (a release) must not reach a half-destroyed object.
    session_.reset();
}

void PortalShortcutKeyState::bindPrint() {
    if (session_) return;
    session_ = std::make_unique<ShortcutSession>(bus_, desktop_);
    connect(session_.get(), &ShortcutSession::pressed, this, [this] { input_.press(); });
    connect(session_.get(), &ShortcutSession::released, this, [this] { input_.release(); });
    connect(session_.get(), &ShortcutSession::printBinding, this,
            &PortalShortcutKeyState::printBinding);
    connect(session_.get(), &ShortcutSession::boundTo, this, &PortalShortcutKeyState::boundTo);
}

void PortalShortcutKeyState::renew() {
    if (session_) session_->renew();
}

}  // namespace grablet
