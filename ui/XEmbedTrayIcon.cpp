#include "ui/XEmbedTrayIcon.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>

#include "platform/x11/TrayDock.h"

namespace grablet {

XEmbedTrayIcon::XEmbedTrayIcon(TrayDock& dock, const QPixmap& picture)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint),
      dock_(dock),
      picture_(picture) {
    setObjectName("trayi");
    setAttribute(Qt::WA_AlwaysShowToolTips, false);
    // Tray hosts size their slot from the size hints: ask for at least the picture.
    setMinimumSize(picture_.size());
    resize(picture_.size());
    if (dock_.fd() >= 0) {
        notifier_ = new QSocketNotifier(dock_.fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &XEmbedTrayIcon::hostEvents);
    }
}

XEmbedTrayIcon::~XEmbedTrayIcon() = default;

void XEmbedTrayIcon::setMenu(QMenu* menu) { menu_ = menu; }

void XEmbedTrayIcon::showIcon() {
    wanted_ = true;
    dockNow();
}

void XEmbedTrayIcon::hideIcon() {
    wanted_ = false;
    // Unmapping an embedded client takes it out of the tray; destroying the native window
    // makes sure even a host that ignores the unmap lets go of it.
    hide();
    destroy();
}

void XEmbedTrayIcon::dockNow() {
    // Without a host the window stays unmapped, so no stray square shows on the desktop.
    if (dock_.dock(static_cast<std::uint32_t>(winId()))) show();
    hostEvents();
}

void XEmbedTrayIcon::hostEvents() {
    if (dock_.hostAppeared() && wanted_) {
        hide();
        dockNow();
    }
}

void XEmbedTrayIcon::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawPixmap((width() - picture_.width()) / 2, (height() - picture_.height()) / 2,
                       picture_);
}

void XEmbedTrayIcon::mousePressEvent(QMouseEvent* event) { event->accept(); }

void XEmbedTrayIcon::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void XEmbedTrayIcon::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::RightButton && menu_ != nullptr)
        menu_->popup(event->globalPosition().toPoint());
}

}  // namespace grablet
