#pragma once

class QMenu;

namespace grablet {

// The notification-area icon `trayi`: shows its picture, has no tooltip, ignores the left
// button and opens its menu at the pointer when the right button is released.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void setMenu(QMenu* menu) = 0;
    // Puts the icon into the tray (now, or as soon as a tray host runs).
    virtual void showIcon() = 0;
    // Takes the icon out of the tray.
    virtual void hideIcon() = 0;
};

}  // namespace grablet
