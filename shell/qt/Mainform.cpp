#include "shell/qt/Mainform.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include "core/Texts.h"
#include "shell/qt/CaptureController.h"
#include "shell/qt/TrayIcon.h"

namespace grablet {

namespace {

const QString kStart = QString::fromUtf8(texts::kStart);
const QString kFolderLabel = QString::fromUtf8(texts::kFolderLabel);
const QString kAuthorLabel = QString::fromUtf8(texts::kAuthor);

}  // namespace

Mainform::Mainform(CaptureController& controller, TrayIcon& trayi)
    : QWidget(nullptr), controller_(controller), trayi_(trayi) {
    setObjectName("mainform");
    setWindowTitle(QString::fromUtf8(texts::kTitle));
    setFixedSize(321, 161);
    // The layout was drawn for a small GUI font: its label boxes are 14 pixels high and just
    // wide enough for their captions. Take the desktop's family at the largest pixel size,
    // at most 11, that keeps both labels inside their boxes, so no caption is cut.
    QFont designFont = font();
    for (int pixels = 11; pixels >= 8; --pixels) {
        designFont.setPixelSize(pixels);
        const QFontMetrics metrics(designFont);
        if (metrics.horizontalAdvance(kFolderLabel) <= 131 &&
            metrics.horizontalAdvance(kAuthorLabel) <= 135)
            break;
    }
    setFont(designFont);

    group = new QGroupBox(QString::fromUtf8(texts::kSettings), this);
    group->setObjectName("group");
    group->setGeometry(8, 8, 304, 88);
    // Child geometry counts from the group's client area (300 x 70 inside the 304 x 88 box,
    // below the title), so the children sit on a plain widget covering exactly that area.
    auto* groupClient = new QWidget(group);
    groupClient->setGeometry(2, 16, 300, 70);

    diraddLabel = new QLabel(kFolderLabel, groupClient);
    diraddLabel->setGeometry(14, 15, 131, 14);
    diradd = new QLineEdit(groupClient);
    diradd->setObjectName("diradd");
    diradd->setGeometry(14, 32, 195, 21);
    diradd->setReadOnly(true);
    diraddLabel->setBuddy(diradd);
    selectdir = new QPushButton(QString::fromUtf8(texts::kSelect), groupClient);
    selectdir->setObjectName("selectdir");
    selectdir->setGeometry(214, 30, 75, 25);

    runp = new QPushButton(kStart, this);
    runp->setObjectName("runp");
    runp->setGeometry(24, 112, 75, 25);
    Label1 = new QLabel(kAuthorLabel, this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(177, 117, 135, 14);

    for (QPushButton* button : {selectdir, runp}) button->setAutoDefault(false);
    setTabOrder(diradd, selectdir);
    setTabOrder(selectdir, runp);

    // No parent: a dialog modal to this window (folder chooser, error dialog) must leave the
    // tray menu usable.
    traymenu = new QMenu();
    traymenu->setObjectName("traymenu");
    popuprunp = traymenu->addAction(kStart);
    popuprunp->setObjectName("popuprunp");
    traymenu->addSeparator()->setObjectName("MenuItem1");
    // The shortcut is only shown beside the caption; a real QKeySequence would make Alt+F4
    // trigger the item.
    MenuItem2 = traymenu->addAction(QString::fromUtf8(texts::kExit) + u'\t' +
                                    QString::fromUtf8(texts::kExitShortcut));
    MenuItem2->setObjectName("MenuItem2");

    connect(selectdir, &QPushButton::clicked, this, &Mainform::selectdirClick);
    connect(runp, &QPushButton::clicked, &controller_, &CaptureController::toggle);
    connect(popuprunp, &QAction::triggered, &controller_, &CaptureController::toggle);
    connect(MenuItem2, &QAction::triggered, this, &Mainform::terminateRequested);
    connect(&controller_, &CaptureController::switched, this, &Mainform::switched);

    trayi_.setMenu(traymenu);
    trayi_.showIcon();
}

Mainform::~Mainform() {
    trayi_.hideIcon();
    trayi_.setMenu(nullptr);
    delete traymenu;
}

void Mainform::showCentred() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.center() - rect().center());
    show();
}

void Mainform::closeEvent(QCloseEvent* event) {
    // Closing never hides the window: it ends the program through the terminate request.
    event->ignore();
    emit terminateRequested();
}

void Mainform::selectdirClick() {
    QFileDialog sdir(this, QString::fromUtf8(texts::kSelectDirectory), sdirPath_);
    sdir.setFileMode(QFileDialog::Directory);
    sdir.setOption(QFileDialog::ShowDirsOnly);
    // Modal to this window only, so that the tray icon and its menu stay usable.
    sdir.setWindowModality(Qt::WindowModal);
    if (sdir.exec() != QDialog::Accepted || sdir.selectedFiles().isEmpty()) return;
    const QString chosen = sdir.selectedFiles().constFirst();
    if (chosen.isEmpty()) return;
    // Absolute, with no trailing separator except for the root itself.
    sdirPath_ = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    diradd->setText(sdirPath_);
    controller_.setDirectory(sdirPath_.toStdString());
}

void Mainform::switched(bool on) {
    const QString caption = QString::fromUtf8(texts::SwitchCaption(on));
    runp->setText(caption);
    popuprunp->setText(caption);
}

}  // namespace grablet
