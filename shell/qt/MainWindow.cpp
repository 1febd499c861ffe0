#include "shell/qt/MainWindow.h"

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
#include "core/WindowLayout.h"
#include "shell/qt/CaptureController.h"
#include "shell/qt/PlaceControl.h"
#include "shell/qt/TrayIcon.h"

namespace grablet {

using Layout = WindowLayout;

MainWindow::MainWindow(CaptureController& controller, TrayIcon& trayIcon)
    : QWidget(nullptr), controller_(controller), trayIcon_(trayIcon) {
    const auto& controls = Layout::kMainControls;
    const auto& folderLabelRow = Layout::Find(controls, "diraddLabel");
    const auto& authorRow = Layout::Find(controls, "Label1");
    setObjectName("mainform");
    setWindowTitle(Utf8Text(texts::kTitle));
    setFixedSize(Layout::kMainClient.width, Layout::kMainClient.height);
    // The layout was drawn for a small GUI font: its label boxes are 14 pixels high and just
    // wide enough for their captions. Take the desktop's family at the largest pixel size,
    // at most 11, that keeps both labels inside their boxes, so no caption is cut.
    QFont designFont = font();
    for (int pixels = 11; pixels >= 8; --pixels) {
        designFont.setPixelSize(pixels);
        const QFontMetrics metrics(designFont);
        if (metrics.horizontalAdvance(Utf8Text(folderLabelRow.caption)) <=
                folderLabelRow.rect.width &&
            metrics.horizontalAdvance(Utf8Text(authorRow.caption)) <= authorRow.rect.width)
            break;
    }
    setFont(designFont);

    auto* group = new QGroupBox(Utf8Text(Layout::Find(controls, "group").caption), this);
    PlaceControl(group, Layout::Find(controls, "group"));
    // Child geometry counts from the group's client area (inside the box, below the title),
    // so the children sit on a plain widget covering exactly that area.
    auto* groupClient = new QWidget(group);
    groupClient->setGeometry(Layout::kGroupClientOffset.left, Layout::kGroupClientOffset.top,
                             Layout::kGroupClient.width, Layout::kGroupClient.height);

    auto* folderLabel = new QLabel(Utf8Text(folderLabelRow.caption), groupClient);
    PlaceControl(folderLabel, folderLabelRow);
    folderField_ = new QLineEdit(groupClient);
    PlaceControl(folderField_, Layout::Find(controls, "diradd"));
    folderField_->setReadOnly(true);
    folderLabel->setBuddy(folderField_);
    auto* chooseButton =
        new QPushButton(Utf8Text(Layout::Find(controls, "selectdir").caption), groupClient);
    PlaceControl(chooseButton, Layout::Find(controls, "selectdir"));

    startButton_ = new QPushButton(Utf8Text(Layout::Find(controls, "runp").caption), this);
    PlaceControl(startButton_, Layout::Find(controls, "runp"));
    auto* authorLabel = new QLabel(Utf8Text(authorRow.caption), this);
    PlaceControl(authorLabel, authorRow);

    for (QPushButton* button : {chooseButton, startButton_}) button->setAutoDefault(false);
    setTabOrder(folderField_, chooseButton);
    setTabOrder(chooseButton, startButton_);

    // No parent: a dialog modal to this window (folder chooser, error dialog) must leave the
    // tray menu usable.
    trayMenu_ = new QMenu();
    trayMenu_->setObjectName("traymenu");
    trayStartAction_ = trayMenu_->addAction(Utf8Text(texts::kStart));
    trayStartAction_->setObjectName("popuprunp");
    trayMenu_->addSeparator()->setObjectName("MenuItem1");
    // The shortcut is only shown beside the caption; a real QKeySequence would make Alt+F4
    // trigger the item.
    QAction* trayExitAction =
        trayMenu_->addAction(Utf8Text(texts::kExit) + u'\t' + Utf8Text(texts::kExitShortcut));
    trayExitAction->setObjectName("MenuItem2");

    connect(chooseButton, &QPushButton::clicked, this, &MainWindow::chooseFolder);
    connect(startButton_, &QPushButton::clicked, &controller_, &CaptureController::toggle);
    connect(trayStartAction_, &QAction::triggered, &controller_, &CaptureController::toggle);
    connect(trayExitAction, &QAction::triggered, this, &MainWindow::terminateRequested);
    connect(&controller_, &CaptureController::switched, this, &MainWindow::switched);

    trayIcon_.setMenu(trayMenu_);
    trayIcon_.showIcon();
}

MainWindow::~MainWindow() {
    trayIcon_.hideIcon();
    trayIcon_.setMenu(nullptr);
    delete trayMenu_;
}

void MainWindow::showCentred() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.center() - rect().center());
    show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing never hides the window: it ends the program through the terminate request.
    event->ignore();
    emit terminateRequested();
}

void MainWindow::chooseFolder() {
    QFileDialog chooser(this, Utf8Text(texts::kSelectDirectory), chosenFolder_);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    // Modal to this window only, so that the tray icon and its menu stay usable.
    chooser.setWindowModality(Qt::WindowModal);
    const int answer = chooser.exec();
    takeFocusBack();
    if (answer != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    const QString chosen = chooser.selectedFiles().constFirst();
    if (chosen.isEmpty()) return;
    // Absolute, with no trailing separator except for the root itself.
    chosenFolder_ = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    folderField_->setText(chosenFolder_);
    controller_.setDirectory(chosenFolder_.toStdString());
}

void MainWindow::takeFocusBack() {
    // Without a window manager (a kiosk, a bare X session) nobody gives the focus back when
    // the chooser goes: X reverts it to the root, and the keyboard reaches no window of ours.
    // On Wayland the compositor returns it to the parent by itself and takes an activation
    // only with a token from a user's input, so nothing is asked there.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    activateWindow();
}

void MainWindow::switched(bool on) {
    const QString caption = Utf8Text(texts::SwitchCaption(on));
    startButton_->setText(caption);
    trayStartAction_->setText(caption);
}

}  // namespace grablet
