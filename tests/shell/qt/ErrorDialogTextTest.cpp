#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "shell/qt/ErrorDialogText.h"

namespace grablet {
namespace {

const QString kInstructions = QStringLiteral(
    "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.");

struct TextCase {
    const char* name;
    std::string message;
    QString shown;
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class ErrorDialogTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ErrorDialogTextTest, MessageThenInstructions) {
    EXPECT_EQ(ErrorDialogText(GetParam().message), GetParam().shown + kInstructions);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorDialogTextTest,
    testing::Values(
        TextCase{"FullStopAppended", "Unable to create file \"/x/a.jpg\"",
                 QStringLiteral("Unable to create file \"/x/a.jpg\".")},
        TextCase{"FullStopKept", "Error while saving bitmap.",
                 QStringLiteral("Error while saving bitmap.")},
        TextCase{"EmptyStaysEmpty", "", QString()},
        TextCase{"Utf8", "Нет места", QStringLiteral("Нет места.")},
        // A lead byte without its continuation: the text is read in the locale's charset
        // (C locale here: Qt reads it as Latin-1-compatible or replacement, never as UTF-8).
        TextCase{"OnlyDotInside", "a.b", QStringLiteral("a.b.")}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DisplayedMessage, IncompleteUtf8IsReadInTheLocaleCharset) {
    // "Нет" in windows-1251 is no UTF-8; whatever the charset makes of it, it is not lost
    // and gets its full stop.
    const QString shown = DisplayedMessage("\xcd\xe5\xf2");
    EXPECT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown.endsWith(u'.'));
}

}  // namespace
}  // namespace grablet
