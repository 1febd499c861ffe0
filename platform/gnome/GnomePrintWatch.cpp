#include "platform/gnome/GnomePrintWatch.h"

#include <QString>

#include "platform/portal/PortalShortcutKeyState.h"

namespace grablet {

GnomePrintWatch::GnomePrintWatch(PortalShortcutKeyState& shortcut, QObject* parent)
    : QObject(parent),
      shortcut_(shortcut),
      binding_([this](const std::vector<std::string>& accelerators) {
          carryOut(hold_.desktopBinding(accelerators));
      }) {
    if (!binding_.available()) return;
    carryOut(hold_.desktopBinding(binding_.accelerators()));
    connect(&shortcut_, &PortalShortcutKeyState::boundTo, this,
            [this](const QString& trigger) { carryOut(hold_.bound(trigger.toStdString())); });
}

void GnomePrintWatch::carryOut(DesktopPrintHold::Step step) {
    if (step.tell) emit keptByDesktop();
    if (step.renew) shortcut_.renew();
}

}  // namespace grablet
