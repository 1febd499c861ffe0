#pragma once

#include <QObject>

#include "core/DesktopPrintHold.h"
#include "platform/gnome/GnomeScreenshotBinding.h"

namespace grablet {

class PortalShortcutKeyState;

// On GNOME 48+, whose screenshot tool keeps Print though the shortcuts portal binds it to
// us: says once that it does (keptByDesktop()), and once the user frees the key, has the
// portal shortcut bound in a new session, so that Print comes without a restart.
class GnomePrintWatch final : public QObject {
    Q_OBJECT
public:
    // Follows `shortcut`'s bindings; does nothing where GNOME Shell's schema is missing.
    explicit GnomePrintWatch(PortalShortcutKeyState& shortcut, QObject* parent = nullptr);

    [[nodiscard]] bool watching() const { return binding_.available(); }

signals:
    // Print is bound to us but GNOME's own tool keeps it: texts::kDesktopKeepsPrint.
    void keptByDesktop();

private:
    void carryOut(DesktopPrintHold::Step step);

    PortalShortcutKeyState& shortcut_;
    DesktopPrintHold hold_;
    GnomeScreenshotBinding binding_;
};

}  // namespace grablet
