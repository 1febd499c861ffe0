#include "core/DesktopPrintHold.h"

#include <algorithm>
#include <utility>

namespace grablet {

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool NamesPlainPrint(std::string_view trigger) {
    trigger = Trimmed(trigger);
    // GNOME words it for the user: "Press Print".
    constexpr std::string_view kPress = "Press ";
    if (trigger.size() > kPress.size() && SameLetters(trigger.substr(0, kPress.size()), kPress)) {
        trigger = Trimmed(trigger.substr(kPress.size()));
    }
    return SameLetters(trigger, "Print");
}

bool DesktopPrintHold::held() const {
    if (!trigger_ || !binding_ || !NamesPlainPrint(*trigger_)) return false;
    // Accelerators are case-sensitive key names; a modifier ("<Shift>Print") leaves plain
    // Print to us.
    return std::any_of(binding_->begin(), binding_->end(),
                       [](const std::string& accelerator) { return accelerator == "Print"; });
}

DesktopPrintHold::Step DesktopPrintHold::tellIfHeld() {
    Step step;
    if (held() && !told_) {
        told_ = true;
        step.tell = true;
    }
    return step;
}

DesktopPrintHold::Step DesktopPrintHold::bound(std::string_view trigger) {
    trigger_ = std::string(trigger);
    return tellIfHeld();
}

DesktopPrintHold::Step DesktopPrintHold::desktopBinding(std::vector<std::string> accelerators) {
    const bool wasHeld = held();
    binding_ = std::move(accelerators);
    Step step = tellIfHeld();
    if (wasHeld && !held()) {
        // Until the new session is bound, nothing is known to hold.
        trigger_.reset();
        step.renew = true;
    }
    return step;
}

}  // namespace grablet
