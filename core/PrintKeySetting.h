#pragma once

namespace grablet {

// Whether the system itself opens a screen capture tool when Print is pressed, so that one
// press does two things.
class PrintKeySetting {
public:
    virtual ~PrintKeySetting() = default;
    // True when the system's setting says so. A setting never made is the system's own
    // default, which differs between its versions; an unreadable one is false.
    [[nodiscard]] virtual bool opensSystemCapture() const = 0;
};

}  // namespace grablet
