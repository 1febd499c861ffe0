// The windows' client-area geometry, texts and focus order, built on Qt's offscreen platform
// with fakes behind the capture controller, against the layout table every shell builds from.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRect>
#include <memory>
#include <string>

#include "core/ScreenshotSaver.h"
#include "core/WindowLayout.h"
#include "shell/qt/CaptureController.h"
#include "shell/qt/ListWindow.h"
#include "shell/qt/MainWindow.h"
#include "shell/qt/TrayIcon.h"
#include "support/FakeClock.h"
#include "support/FakeFileSink.h"
#include "support/FakeKeyState.h"
#include "support/FakeScreen.h"

namespace grablet {
namespace {

using Layout = WindowLayout;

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

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Rectangle of `widget` in the client coordinates of its window.
QRect InWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

QRect ToQRect(const Layout::Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

QString Caption(const QWidget* widget) {
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    return {};
}

// Every row of `controls`: a widget of that object name, at that place, with that caption.
template <std::size_t N>
void ExpectBuiltFrom(const QWidget& window, const std::array<Layout::Control, N>& controls) {
    for (const Layout::Control& row : controls) {
        const QString name = Utf8(row.objectName);
        const auto* widget = window.findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        EXPECT_EQ(InWindow(widget), ToQRect(Layout::InWindow(row))) << name.toStdString();
        EXPECT_EQ(Caption(widget), Utf8(row.caption)) << name.toStdString();
    }
}

class MainWindowTest : public testing::Test {
protected:
    MainWindowTest() { App(); }
    test::FakeKeyState key;
    test::FakeScreen screen;
    test::FakeClock clock;
    LocaleFormats formats;
    test::FakeFileSink sink;
    ScreenshotSaver saver{screen, clock, formats, sink};
    CaptureController controller{key, saver};
    RecordingTray tray;
};

// The rows the outside world relies on, written out: the table is what the shells build
// from, and this is what users, scripts and the end-to-end tests see.
TEST(WindowLayoutTableTest, HoldsTheWindowsAsTheyHaveAlwaysBeen) {
    EXPECT_EQ(ToQRect(Layout::InWindow(Layout::Find(Layout::kMainControls, "diradd"))),
              QRect(24, 56, 195, 21));
    EXPECT_EQ(ToQRect(Layout::InWindow(Layout::Find(Layout::kMainControls, "selectdir"))),
              QRect(224, 54, 75, 25));
    EXPECT_EQ(ToQRect(Layout::InWindow(Layout::Find(Layout::kMainControls, "runp"))),
              QRect(24, 112, 75, 25));
    EXPECT_EQ(QSize(Layout::kMainClient.width, Layout::kMainClient.height), QSize(321, 161));
    EXPECT_EQ(QSize(Layout::kListClient.width, Layout::kListClient.height), QSize(500, 390));
}

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutTableSays) {
    MainWindow mainWindow(controller, tray);
    EXPECT_EQ(mainWindow.objectName(), QStringLiteral("mainform"));
    EXPECT_EQ(mainWindow.size(), QSize(Layout::kMainClient.width, Layout::kMainClient.height));
    EXPECT_EQ(mainWindow.minimumSize(), mainWindow.maximumSize());
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Grablet 1.0"));
    ExpectBuiltFrom(mainWindow, Layout::kMainControls);
    const auto* folderField = mainWindow.findChild<QLineEdit*>("diradd");
    EXPECT_TRUE(folderField->isReadOnly());
    // Tab: diradd -> selectdir -> runp.
    const auto* chooseButton = mainWindow.findChild<QWidget*>("selectdir");
    EXPECT_EQ(folderField->nextInFocusChain(), chooseButton);
    EXPECT_EQ(chooseButton->nextInFocusChain(), mainWindow.findChild<QWidget*>("runp"));
    EXPECT_EQ(mainWindow.findChild<QWidget*>("Label1")->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainWindowTest, TrayMenuAndCaptionsFollowTheSwitch) {
    auto mainWindow = std::make_unique<MainWindow>(controller, tray);
    ASSERT_NE(tray.menu, nullptr);
    EXPECT_TRUE(tray.shown);
    const auto actions = tray.menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->objectName(), QStringLiteral("popuprunp"));
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Запустить"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->objectName(), QStringLiteral("MenuItem2"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Выйти\tAlt+F4"));
    EXPECT_TRUE(actions[2]->shortcut().isEmpty());  // shown only, never a real shortcut
    const auto* startButton = mainWindow->findChild<QAbstractButton*>("runp");
    for (const QString& caption : {QStringLiteral("Остановить"), QStringLiteral("Запустить")}) {
        actions[0]->trigger();
        EXPECT_EQ(startButton->text(), caption);
        EXPECT_EQ(actions[0]->text(), caption);
    }
    mainWindow.reset();
    EXPECT_FALSE(tray.shown);  // the icon leaves the tray with the main window
}

TEST(ListWindowTest, BuiltHiddenWithItsPanelScrollBoxAndButton) {
    App();
    ListWindow listWindow;
    EXPECT_EQ(listWindow.objectName(), QStringLiteral("slist"));
    EXPECT_FALSE(listWindow.isVisible());
    EXPECT_EQ(listWindow.size(), QSize(Layout::kListClient.width, Layout::kListClient.height));
    EXPECT_EQ(listWindow.minimumSize(), listWindow.maximumSize());
    EXPECT_EQ(listWindow.windowTitle(), QStringLiteral("Список скриншотов"));
    ExpectBuiltFrom(listWindow, Layout::kListControls);
}

}  // namespace
}  // namespace grablet
