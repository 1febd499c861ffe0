#pragma once

#include <array>
#include <string_view>

namespace grablet {

// One of Qt's own command-line options, as QCoreApplication, QGuiApplication, QApplication
// and the xcb platform plugin (Qt 6) take them out of argv when the program starts. Desktops
// start us with them: an X11 session manager restores us as `grablet -session <id>`, and
// users and wrapper scripts pass -display, -platform or -style, as to any Qt program.
struct QtOption {
    // Without its leading dash; Qt reads "-name" and "--name" alike.
    std::string_view name;
    // The value is the next argument, whatever it is, as Qt takes it.
    bool takesValue;
    // Qt also reads the value inline, "-name=value".
    bool valueAfterEquals;
};

inline constexpr std::array kQtOptions{
    // QGuiApplication
    QtOption{"platform", true, false},
    QtOption{"platformpluginpath", true, false},
    QtOption{"platformtheme", true, false},
    QtOption{"plugin", true, false},
    QtOption{"qwindowgeometry", true, false},
    QtOption{"qwindowicon", true, false},
    QtOption{"qwindowtitle", true, false},
    QtOption{"reverse", false, false},
    QtOption{"session", true, false},
    QtOption{"testability", false, false},
    // QGuiApplication on X11, the X Toolkit's names for -qwindowgeometry, -title, -icon.
    QtOption{"geometry", true, false},
    QtOption{"title", true, false},
    QtOption{"icon", true, false},
    // QCoreApplication
    QtOption{"qmljsdebugger", true, true},
    // QApplication
    QtOption{"style", true, true},
    QtOption{"stylesheet", true, true},
    QtOption{"widgetcount", false, false},
    // The xcb platform plugin
    QtOption{"display", true, false},
    QtOption{"name", true, false},
    QtOption{"visual", true, false},
    QtOption{"nograb", false, false},
    QtOption{"dograb", false, false},
};

// How many arguments, from `argument` on, are one of Qt's options: 0 when it is none of
// them, 1 for a switch or an inline value, 2 for an option and the value after it.
[[nodiscard]] constexpr int QtOptionLength(std::string_view argument) {
    if (argument.starts_with("--")) argument.remove_prefix(1);
    if (!argument.starts_with('-')) return 0;
    argument.remove_prefix(1);
    for (const QtOption& option : kQtOptions) {
        if (argument == option.name) return option.takesValue ? 2 : 1;
        if (option.valueAfterEquals && argument.size() > option.name.size() &&
            argument.starts_with(option.name) && argument[option.name.size()] == '=') {
            return 1;
        }
    }
    return 0;
}

}  // namespace grablet
