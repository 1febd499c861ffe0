#pragma once

#include <QImage>
#include <QObject>

#include "shell/qt/TrayIcon.h"

class QSocketNotifier;

namespace grablet {

class TrayDock;

// Tray icon embedded by the tray host through XEmbed. Qt's own tray icon opens its menu when
// the right button goes down; this one waits for the release. Left clicks and double clicks
// do nothing, and there is no tooltip.
class XEmbedTrayIcon : public QObject, public TrayIcon {
    Q_OBJECT
public:
    XEmbedTrayIcon(TrayDock& dock, const QImage& picture);

    void setMenu(QMenu* menu) override;
    void showIcon() override;
    void hideIcon() override;

private:
    void hostEvents();

    TrayDock& dock_;
    QMenu* menu_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    bool wanted_ = false;
};

}  // namespace grablet
