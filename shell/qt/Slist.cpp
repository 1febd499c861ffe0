#include "shell/qt/Slist.h"

#include <QFrame>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>

#include "core/Texts.h"

namespace grablet {

Slist::Slist() : QWidget(nullptr) {
    setObjectName("slist");
    setWindowTitle(QString::fromUtf8(texts::kListCaption));
    setFixedSize(500, 390);
    move(320, 366);

    auto* scrollb = new QScrollArea(this);
    scrollb->setObjectName("scrollb");
    scrollb->setGeometry(0, 42, 500, 348);
    // The scroll box takes the caption-text colour of the system, not the window's.
    QPalette scrollPalette = scrollb->palette();
    scrollPalette.setColor(QPalette::Window, palette().color(QPalette::WindowText));
    scrollb->setPalette(scrollPalette);
    scrollb->setAutoFillBackground(true);
    scrollb->viewport()->setAutoFillBackground(false);

    auto* toolbar = new QFrame(this);
    toolbar->setObjectName("toolbar");
    toolbar->setGeometry(0, 0, 500, 42);

    auto* saveimg = new QPushButton(QString::fromUtf8(texts::kSaveImages), toolbar);
    saveimg->setObjectName("saveimg");
    saveimg->setGeometry(20, 8, 144, 25);
}

}  // namespace grablet
