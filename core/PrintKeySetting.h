#pragma once

namespace grablet {

// Whether the system itself opens a screen capture tool when Print is pressed, so that one
// press does two things.
class PrintKeySetting {
public:
    virtual ~PrintKeySetting() = default;
    // True only when the system says so; an unreadable or missing setting is false.
    [[nodiscard]] virtual bool opensSystemCapture() const = 0;
};

}  // namespace grablet
