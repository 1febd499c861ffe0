#include "app/ErrorDialogText.h"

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

QString DisplayedMessage(std::string_view message) {
    const auto size = static_cast<qsizetype>(message.size());
    QString text = LeadBytesComplete(message) ? QString::fromUtf8(message.data(), size)
                                              : QString::fromLocal8Bit(message.data(), size);
    if (!text.isEmpty() && !text.endsWith(u'.')) text += u'.';
    return text;
}

QString ErrorDialogText(std::string_view message) {
    return DisplayedMessage(message) + QStringLiteral(
                                           "\n\nPress OK to ignore and risk data "
                                           "corruption.\nPress Cancel to kill the program.");
}

}  // namespace grablet
