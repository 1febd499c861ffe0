#pragma once

#include <QPixmap>
#include <QWidget>
#include <memory>

#include "ui/TrayIcon.h"

class QSocketNotifier;

namespace grablet {

class TrayDock;

// Tray icon embedded by the tray host through XEmbed. Qt's own tray icon opens its menu when
// the right button goes down; this one waits for the release.
class XEmbedTrayIcon : public QWidget, public TrayIcon {
    Q_OBJECT
public:
    XEmbedTrayIcon(TrayDock& dock, const QPixmap& picture);
    ~XEmbedTrayIcon() override;

    void setMenu(QMenu* menu) override;
    void showIcon() override;
    void hideIcon() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void dockNow();
    void hostEvents();

    TrayDock& dock_;
    QPixmap picture_;
    QMenu* menu_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    bool wanted_ = false;
};

}  // namespace grablet
