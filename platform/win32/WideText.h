#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace grablet {

// UTF-8 <-> UTF-16 for the wide Windows calls; the program's texts are UTF-8 throughout.
[[nodiscard]] std::wstring Widen(std::string_view utf8);
[[nodiscard]] std::string Narrow(std::wstring_view utf16);
// The same as Widen, or nothing when `utf8` is no valid UTF-8 (for paths, where a guess
// would name another file).
[[nodiscard]] std::optional<std::wstring> WidenExact(std::string_view utf8);
// Text in the system's ANSI code page, as UTF-8.
[[nodiscard]] std::string AnsiToUtf8(std::string_view ansi);
// Text in the given Windows code page (a CP_ value), as UTF-8; nullopt when Windows cannot
// convert from that code page.
[[nodiscard]] std::optional<std::string> CodePageToUtf8(std::string_view text,
                                                        unsigned int codePage);

}  // namespace grablet
