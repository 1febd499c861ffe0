#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <vector>

#include "platform/qt/QtOutputLayoutSource.h"

namespace grablet {
namespace {

TEST(QtOutputLayoutSourceTest, ListsTheScreensWithoutAPrimary) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QtOutputLayoutSource source(*app);
    const std::vector<OutputGeometry> outputs = source.outputs();
    ASSERT_EQ(outputs.size(), 1u);
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(outputs[0], (OutputGeometry{g.x(), g.y(), g.width(), g.height(), false}));
}

}  // namespace
}  // namespace grablet
