#pragma once

namespace grablet {

// A rectangle in a picture's pixels; empty when width or height is 0.
struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

}  // namespace grablet
