#include "core/ErrorMessage.h"

#include <cstddef>

namespace grablet {

bool LeadBytesComplete(std::string_view message) {
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto byte = static_cast<unsigned char>(message[i]);
        if (byte < 192 || byte > 247) continue;
        const std::size_t following = byte < 224 ? 1 : byte < 240 ? 2 : 3;
        for (std::size_t k = 1; k <= following; ++k) {
            if (i + k >= message.size()) return false;
            const auto next = static_cast<unsigned char>(message[i + k]);
            if (next < 128 || next > 191) return false;
        }
        i += following;
    }
    return true;
}

std::string WithFullStop(std::string_view message) {
    std::string text(message);
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

std::string ErrorDialogBody(std::string_view message, std::string_view lineBreak) {
    std::string text = WithFullStop(message);
    text += lineBreak;
    text += lineBreak;
    text += "Press OK to ignore and risk data corruption.";
    text += lineBreak;
    text += "Press Cancel to kill the program.";
    return text;
}

}  // namespace grablet
