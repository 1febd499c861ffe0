#pragma once

#include <array>
#include <stdexcept>
#include <string_view>

#include "core/Texts.h"

namespace grablet {

// The two windows' fixed geometry and captions, for every shell and for the layout tests
// (tests/support/window_layout.py reads the rows below, so keep one row a line). Positions
// are pixels in the client area of the window; the group box's children are given in the
// group's client area, which lies kGroupClientOffset in from the group's top-left corner.
// The object names are the ones window automation and the tests find the controls by.
struct WindowLayout {
    struct Size {
        int width;
        int height;
    };
    struct Point {
        int left;
        int top;
    };
    struct Rect {
        int left;
        int top;
        int width;
        int height;
    };
    enum class Parent { Window, Group, Toolbar };
    struct Control {
        std::string_view objectName;
        Parent parent;
        Rect rect;  // in the parent's client area
        std::string_view caption;
    };

    // The main window `mainform`.
    static constexpr Size kMainClient{321, 161};
    static constexpr Point kGroupClientOffset{2, 16};
    static constexpr Size kGroupClient{300, 70};
    // In creation order, which is also the tab order of the controls that take focus.
    static constexpr std::array<Control, 6> kMainControls{{
        {"group", Parent::Window, {8, 8, 304, 88}, texts::kSettings},
        {"diraddLabel", Parent::Group, {14, 15, 131, 14}, texts::kFolderLabel},
        {"diradd", Parent::Group, {14, 32, 195, 21}, ""},
        {"selectdir", Parent::Group, {214, 30, 75, 25}, texts::kSelect},
        {"runp", Parent::Window, {24, 112, 75, 25}, texts::kStart},
        {"Label1", Parent::Window, {177, 117, 135, 14}, texts::kAuthor},
    }};

    // The list window `slist`, never shown.
    static constexpr Size kListClient{500, 390};
    static constexpr Point kListPosition{320, 366};
    static constexpr std::array<Control, 3> kListControls{{
        {"toolbar", Parent::Window, {0, 0, 500, 42}, ""},
        {"scrollb", Parent::Window, {0, 42, 500, 348}, ""},
        {"saveimg", Parent::Toolbar, {20, 8, 144, 25}, texts::kSaveImages},
    }};

    // The control named `objectName` of `controls`; a name not in the table does not compile
    // where the call is constant-evaluated.
    template <std::size_t N>
    static constexpr const Control& Find(const std::array<Control, N>& controls,
                                         std::string_view objectName) {
        for (const Control& control : controls) {
            if (control.objectName == objectName) return control;
        }
        throw std::out_of_range("no such control");
    }

    // `control`'s rectangle in its window's client area.
    static constexpr Rect InWindow(const Control& control) {
        Rect rect = control.rect;
        if (control.parent == Parent::Group) {
            const Rect group = Find(kMainControls, "group").rect;
            rect.left += group.left + kGroupClientOffset.left;
            rect.top += group.top + kGroupClientOffset.top;
        } else if (control.parent == Parent::Toolbar) {
            const Rect toolbar = Find(kListControls, "toolbar").rect;
            rect.left += toolbar.left;
            rect.top += toolbar.top;
        }
        return rect;
    }
};

}  // namespace grablet
