#include "shell/qt/ListWindow.h"

#include <QFrame>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>

#include "core/Texts.h"
#include "core/WindowLayout.h"
#include "shell/qt/PlaceControl.h"

namespace grablet {

using Layout = WindowLayout;

ListWindow::ListWindow() : QWidget(nullptr) {
    const auto& controls = Layout::kListControls;
    setObjectName("slist");
    setWindowTitle(Utf8Text(texts::kListCaption));
    setFixedSize(Layout::kListClient.width, Layout::kListClient.height);
    move(Layout::kListPosition.left, Layout::kListPosition.top);

    auto* scrollBox = new QScrollArea(this);
    PlaceControl(scrollBox, Layout::Find(controls, "scrollb"));
    // The scroll box takes the caption-text colour of the system, not the window's.
    QPalette scrollPalette = scrollBox->palette();
    scrollPalette.setColor(QPalette::Window, palette().color(QPalette::WindowText));
    scrollBox->setPalette(scrollPalette);
    scrollBox->setAutoFillBackground(true);
    scrollBox->viewport()->setAutoFillBackground(false);

    auto* toolbar = new QFrame(this);
    PlaceControl(toolbar, Layout::Find(controls, "toolbar"));

    const auto& saveRow = Layout::Find(controls, "saveimg");
    auto* saveButton = new QPushButton(Utf8Text(saveRow.caption), toolbar);
    PlaceControl(saveButton, saveRow);
}

}  // namespace grablet
