#pragma once

#include <string>
#include <string_view>

namespace grablet {

// UTF-8 <-> UTF-16 for the wide Windows calls; the program's texts are UTF-8 throughout.
[[nodiscard]] std::wstring Widen(std::string_view utf8);
[[nodiscard]] std::string Narrow(std::wstring_view utf16);
// Text in the system's ANSI code page, as UTF-8.
[[nodiscard]] std::string AnsiToUtf8(std::string_view ansi);

}  // namespace grablet
