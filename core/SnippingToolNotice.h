#pragma once

#include "core/PrintKeySetting.h"

namespace grablet {

// Tells the user, once a run, that Windows also answers Print with its own screen capture
// tool and where that is switched off. The shell asks each time capture is switched on
// (the setting may have changed meanwhile) and shows the text without blocking.
class SnippingToolNotice {
public:
    // Short enough for a notification balloon (63 and 255 UTF-16 units).
    static constexpr char kTitle[] = "Print also opens the Windows screen capture";
    static constexpr char kText[] =
        "Windows opens its screen capture tool on Print, which may cover what Grablet saves. "
        "To switch it off: Settings \xE2\x86\x92 Accessibility \xE2\x86\x92 Keyboard \xE2\x86\x92 "
        "\"Use the Print screen key to open screen capture\".";

    explicit SnippingToolNotice(const PrintKeySetting& setting) : setting_(setting) {}

    // Capture was switched on: true when the notice is to be shown now.
    [[nodiscard]] bool captureSwitchedOn();

private:
    const PrintKeySetting& setting_;
    bool told_ = false;
};

}  // namespace grablet
