#include "shell/qt/XEmbedTrayIcon.h"

#include <QMenu>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/x11/TrayDock.h"

namespace grablet {

XEmbedTrayIcon::XEmbedTrayIcon(TrayDock& dock, const QImage& picture) : dock_(dock) {
    setObjectName("trayi");
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int size = std::min(rgb.width(), rgb.height());
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pixels.push_back(rgb.pixel(x, y) & 0xffffffU);
    dock_.setPicture(pixels, size);
    if (dock_.fd() >= 0) {
        notifier_ = new QSocketNotifier(dock_.fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &XEmbedTrayIcon::hostEvents);
    }
}

void XEmbedTrayIcon::setMenu(QMenu* menu) { menu_ = menu; }

void XEmbedTrayIcon::showIcon() {
    wanted_ = true;
    dock_.show();
    hostEvents();
}

void XEmbedTrayIcon::hideIcon() {
    wanted_ = false;
    dock_.hide();
}

void XEmbedTrayIcon::hostEvents() {
    const TrayDock::News news = dock_.readEvents();
    if (!wanted_) return;
    if (news.rightReleased && menu_ != nullptr) menu_->popup(QPoint(news.x, news.y));
    // A tray host that starts after us announces itself: dock there.
    if (news.hostAppeared) {
        dock_.show();
        hostEvents();
    }
}

}  // namespace grablet
