#pragma once

#include <cstddef>
#include <string_view>

namespace grablet {

// Bytes of the character starting at `pos`: a UTF-8 lead byte takes the continuation bytes
// that follow it, any other byte stands alone. Picture texts are copied and limited
// character by character, so a multi-byte name or literal is never cut in half.
inline std::size_t Utf8CharacterLength(std::string_view text, std::size_t pos) {
    std::size_t length = 1;
    if (static_cast<unsigned char>(text[pos]) >= 0xC0) {
        while (pos + length < text.size() &&
               (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80) {
            ++length;
        }
    }
    return length;
}

}  // namespace grablet
