#pragma once

#include <QString>
#include <QWidget>
#include <string_view>

#include "core/WindowLayout.h"

namespace grablet {

// The program's texts are UTF-8.
inline QString Utf8Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Gives `widget` the object name and the geometry of its row in the layout table.
inline void PlaceControl(QWidget* widget, const WindowLayout::Control& control) {
    widget->setObjectName(Utf8Text(control.objectName));
    widget->setGeometry(control.rect.left, control.rect.top, control.rect.width,
                        control.rect.height);
}

}  // namespace grablet
