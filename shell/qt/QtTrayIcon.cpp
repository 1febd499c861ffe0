#include "shell/qt/QtTrayIcon.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace grablet {

QtTrayIcon::QtTrayIcon(const QImage& picture, QObject* parent)
    : QObject(parent), icon_(new QSystemTrayIcon(QIcon(QPixmap::fromImage(picture)), this)) {
    setObjectName("trayi");
    icon_->setObjectName("trayi");
}

QtTrayIcon::~QtTrayIcon() = default;

void QtTrayIcon::setMenu(QMenu* menu) { icon_->setContextMenu(menu); }

void QtTrayIcon::showIcon() { icon_->show(); }

void QtTrayIcon::hideIcon() { icon_->hide(); }

}  // namespace grablet
