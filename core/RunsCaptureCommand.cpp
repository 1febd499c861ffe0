#include "core/RunsCaptureCommand.h"

namespace grablet {

namespace {

constexpr std::string_view kProgram = "grablet";
constexpr std::string_view kOption = "--capture";
// Command separators of sway and i3 end a word as blanks do.
constexpr std::string_view kBreaks = " \t\n;,";

std::string_view NextWord(std::string_view& text) {
    const auto start = text.find_first_not_of(kBreaks);
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const auto end = text.find_first_of(kBreaks);
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    return word;
}

bool NamesProgram(std::string_view word) {
    const auto slash = word.rfind('/');
    if (slash != std::string_view::npos) word.remove_prefix(slash + 1);
    return word == kProgram;
}

}  // namespace

bool RunsCaptureCommand(std::string_view command) {
    bool afterProgram = false;
    for (std::string_view word = NextWord(command); !word.empty(); word = NextWord(command)) {
        if (afterProgram && word == kOption) return true;
        afterProgram = NamesProgram(word);
    }
    return false;
}

}  // namespace grablet
