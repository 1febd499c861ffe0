#include "platform/win32/WideText.h"

#include <windows.h>

namespace grablet {

namespace {

// Empty for an empty text and when the code page is unknown to Windows.
std::wstring ToWide(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (wide <= 0) return {};
    std::wstring result(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, result.data(), wide);
    return result;
}

}  // namespace

std::wstring Widen(std::string_view utf8) { return ToWide(utf8, CP_UTF8); }

std::optional<std::wstring> WidenExact(std::string_view utf8) {
    if (utf8.empty()) return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int wide =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::wstring result(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, result.data(), wide);
    return result;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, result.data(), bytes, nullptr, nullptr);
    return result;
}

std::string AnsiToUtf8(std::string_view ansi) {
    return CodePageToUtf8(ansi, CP_ACP).value_or(std::string());
}

std::optional<std::string> CodePageToUtf8(std::string_view text, unsigned int codePage) {
    if (text.empty()) return std::string();
    const std::wstring wide = ToWide(text, codePage);
    if (wide.empty()) return std::nullopt;
    std::string utf8 = Narrow(wide);
    if (utf8.empty()) return std::nullopt;
    return utf8;
}

}  // namespace grablet
