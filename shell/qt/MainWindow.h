#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace grablet {

class CaptureController;
class TrayIcon;

// The main window (object name `mainform`): the screenshot folder, its chooser and the
// capture switch. It also owns the tray menu and shows the tray icon while it lives.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(CaptureController& controller, TrayIcon& trayIcon);
    ~MainWindow() override;

    // First show: centred on the screen at the fixed size.
    void showCentred();

signals:
    // The application's terminate request (close of the window, "Выйти").
    void terminateRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseFolder();
    // After the folder chooser: the keyboard back on this window.
    void takeFocusBack();
    void switched(bool on);

    CaptureController& controller_;
    TrayIcon& trayIcon_;
    QLineEdit* folderField_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QAction* trayStartAction_ = nullptr;
    // The folder last confirmed in the chooser, where it opens next; empty before the first.
    QString chosenFolder_;
};

}  // namespace grablet
