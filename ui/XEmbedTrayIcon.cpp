#include "ui/XEmbedTrayIcon.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <cstdlib>

#include "platform/x11/TrayDock.h"

namespace grablet {

XEmbedTrayIcon::XEmbedTrayIcon(TrayDock& dock, const QPixmap& picture)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint),
      dock_(dock),
      picture_(picture) {
    setObjectName("trayi");
    setWindowTitle(QStringLiteral("Grablet 1.0"));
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
    const auto window = static_cast<std::uint32_t>(winId());
    // Qt may still hold the request that creates the window in its buffer; the dock request
    // goes over another connection and must not reach the host first.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        std::free(xcb_get_input_focus_reply(x11->connection(),
                                            xcb_get_input_focus(x11->connection()), nullptr));
    // Without a host the window stays unmapped, so no stray square shows on the desktop.
    if (dock_.dock(window, picture_.width(), picture_.height())) show();
    hostEvents();
}

void XEmbedTrayIcon::hostEvents() {
    const TrayDock::News news = dock_.readEvents();
    if (!wanted_) return;
    if (news.embedded) show();
    // A tray host that starts after us announces itself: dock there.
    if (news.hostAppeared) {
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
