#pragma once

#include <QImage>
#include <QObject>

#include "shell/qt/TrayIcon.h"

class QSystemTrayIcon;

namespace grablet {

// Tray icon through Qt's own QSystemTrayIcon, which speaks StatusNotifierItem wherever a
// watcher runs: the only tray a Wayland desktop offers, since XEmbed needs an X tray host.
// The host draws the icon and opens the menu itself, as the desktop's other icons do.
class QtTrayIcon : public QObject, public TrayIcon {
    Q_OBJECT
public:
    explicit QtTrayIcon(const QImage& picture, QObject* parent = nullptr);
    ~QtTrayIcon() override;
    QtTrayIcon(const QtTrayIcon&) = delete;
    QtTrayIcon& operator=(const QtTrayIcon&) = delete;

    void setMenu(QMenu* menu) override;
    void showIcon() override;
    void hideIcon() override;

private:
    QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace grablet
