// The windows' binding client-area geometry, texts and focus order, built on Qt's offscreen
// platform with fakes behind the capture controller.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRect>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "shell/qt/Slist.h"
#include "core/Clock.h"
#include "core/FileSink.h"
#include "core/KeyState.h"
#include "core/ScreenSource.h"
#include "core/ScreenshotSaver.h"
#include "shell/qt/CaptureController.h"
#include "shell/qt/Mainform.h"
#include "shell/qt/TrayIcon.h"

namespace grablet {
namespace {

class UpKey : public KeyState {
public:
    void arm() override {}
    void disarm() override {}
    bool printDown() override { return false; }
    KeySource source() const override { return KeySource::Polling; }
    int eventFd() const override { return -1; }
};

class NoScreen : public ScreenSource {
public:
    FrameView grab() override { return {}; }
};

class FixedClock : public Clock {
public:
    ClockReading now() const override { return {}; }
};

class NoFiles : public FileSink {
public:
    std::string writeNew(const std::string&, const std::string&,
                         std::span<const std::uint8_t>) override {
        return {};
    }
};

class RecordingTray : public TrayIcon {
public:
    void setMenu(QMenu* given) override { menu = given; }
    void showIcon() override { shown = true; }
    void hideIcon() override { shown = false; }
    QMenu* menu = nullptr;
    bool shown = false;
};

QApplication& App() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "layout";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Rectangle of `widget` in the client coordinates of its window.
QRect InWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

class MainformTest : public testing::Test {
protected:
    MainformTest() { App(); }
    UpKey key;
    NoScreen screen;
    FixedClock clock;
    LocaleFormats formats;
    NoFiles sink;
    ScreenshotSaver saver{screen, clock, formats, sink};
    CaptureController controller{key, saver};
    RecordingTray tray;
};

TEST_F(MainformTest, ControlsSitAtTheirClientAreaGeometry) {
    Mainform mainform(controller, tray);
    EXPECT_EQ(mainform.size(), QSize(321, 161));
    EXPECT_EQ(mainform.minimumSize(), mainform.maximumSize());
    EXPECT_EQ(mainform.windowTitle(), QStringLiteral("Grablet 1.0"));
    struct Expected {
        const char* name;
        QRect rect;
        QString text;
    };
    // Children of the group count from its client area, 2 pixels in and 16 down.
    const std::vector<Expected> table = {
        {"group", {8, 8, 304, 88}, QStringLiteral("Настройки")},
        {"diradd", {8 + 2 + 14, 8 + 16 + 32, 195, 21}, QString()},
        {"selectdir", {8 + 2 + 214, 8 + 16 + 30, 75, 25}, QStringLiteral("Выбрать")},
        {"runp", {24, 112, 75, 25}, QStringLiteral("Запустить")},
        {"Label1", {177, 117, 135, 14}, QStringLiteral("Автор программы: QXR427")},
    };
    for (const Expected& e : table) {
        const auto* widget = mainform.findChild<QWidget*>(e.name);
        ASSERT_NE(widget, nullptr) << e.name;
        EXPECT_EQ(InWindow(widget), e.rect) << e.name;
        QString text;
        if (const auto* box = qobject_cast<const QGroupBox*>(widget)) text = box->title();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            text = button->text();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) text = edit->text();
        EXPECT_EQ(text, e.text) << e.name;
    }
    const auto* diradd = mainform.findChild<QLineEdit*>("diradd");
    EXPECT_TRUE(diradd->isReadOnly());
    const auto labels = mainform.findChildren<QLabel*>();
    const auto folderLabel = std::find_if(labels.begin(), labels.end(), [](const QLabel* l) {
        return l->text() == QStringLiteral("Размещение скриншотов:");
    });
    ASSERT_NE(folderLabel, labels.end());
    EXPECT_EQ(InWindow(*folderLabel), QRect(24, 8 + 16 + 15, 131, 14));
    // Tab: diradd -> selectdir -> runp.
    const auto* selectdir = mainform.findChild<QWidget*>("selectdir");
    EXPECT_EQ(diradd->nextInFocusChain(), selectdir);
    EXPECT_EQ(selectdir->nextInFocusChain(), mainform.findChild<QWidget*>("runp"));
    EXPECT_EQ(mainform.findChild<QWidget*>("Label1")->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainformTest, TrayMenuAndCaptionsFollowTheSwitch) {
    auto mainform = std::make_unique<Mainform>(controller, tray);
    ASSERT_NE(tray.menu, nullptr);
    EXPECT_TRUE(tray.shown);
    const auto actions = tray.menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Запустить"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Выйти\tAlt+F4"));
    EXPECT_TRUE(actions[2]->shortcut().isEmpty());  // shown only, never a real shortcut
    const auto* runp = mainform->findChild<QAbstractButton*>("runp");
    for (const QString& caption : {QStringLiteral("Остановить"), QStringLiteral("Запустить")}) {
        actions[0]->trigger();
        EXPECT_EQ(runp->text(), caption);
        EXPECT_EQ(actions[0]->text(), caption);
    }
    mainform.reset();
    EXPECT_FALSE(tray.shown);  // the icon leaves the tray with the main window
}

TEST(SlistTest, BuiltHiddenWithItsPanelScrollBoxAndButton) {
    App();
    Slist slist;
    EXPECT_FALSE(slist.isVisible());
    EXPECT_EQ(slist.size(), QSize(500, 390));
    EXPECT_EQ(slist.minimumSize(), slist.maximumSize());
    EXPECT_EQ(slist.windowTitle(), QStringLiteral("Список скриншотов"));
    EXPECT_EQ(InWindow(slist.findChild<QWidget*>("toolbar")), QRect(0, 0, 500, 42));
    EXPECT_EQ(InWindow(slist.findChild<QWidget*>("scrollb")), QRect(0, 42, 500, 348));
    const auto* saveimg = slist.findChild<QAbstractButton*>("saveimg");
    ASSERT_NE(saveimg, nullptr);
    EXPECT_EQ(InWindow(saveimg), QRect(20, 8, 144, 25));
    EXPECT_EQ(saveimg->text(), QStringLiteral("Сохранить скриншоты"));
}

}  // namespace
}  // namespace grablet
