#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace grablet {

class CaptureController;
class TrayIcon;

// The main window `mainform`: the screenshot folder, its chooser and the capture switch. It
// also owns the tray menu and shows the tray icon while it lives.
class Mainform : public QWidget {
    Q_OBJECT
public:
    Mainform(CaptureController& controller, TrayIcon& trayi);
    ~Mainform() override;

    // First show: centred on the screen at the fixed size.
    void showCentred();

signals:
    // The application's terminate request (close of the window, "Выйти").
    void terminateRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void selectdirClick();
    void switched(bool on);

    CaptureController& controller_;
    TrayIcon& trayi_;
    QGroupBox* group = nullptr;
    QLabel* diraddLabel = nullptr;
    QLineEdit* diradd = nullptr;
    QPushButton* selectdir = nullptr;
    QPushButton* runp = nullptr;
    QLabel* Label1 = nullptr;
    QMenu* traymenu = nullptr;
    QAction* popuprunp = nullptr;
    QAction* MenuItem2 = nullptr;
    // The chooser's remembered path: the folder last confirmed, empty before the first.
    QString sdirPath_;
};

}  // namespace grablet
