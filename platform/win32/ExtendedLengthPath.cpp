#include "platform/win32/ExtendedLengthPath.h"

#include <vector>

namespace grablet {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The parts between separators, empty ones dropped; nothing when one is "." or "..", whose
// meaning only the ordinary form resolves.
bool SplitParts(std::wstring_view path, std::vector<std::wstring_view>& parts) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::wstring_view part = path.substr(start, end - start);
        if (part == L"." || part == L"..") return false;
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    return true;
}

}  // namespace

std::wstring ExtendedLengthPath(std::wstring_view path) {
    std::wstring prefix;
    std::wstring_view rest;
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) {
        prefix = std::wstring(L"\\\\?\\") + path[0] + L":\\";
        rest = path.substr(3);
    } else if (path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
               !IsSeparator(path[2]) && path[2] != L'?' && path[2] != L'.') {
        prefix = L"\\\\?\\UNC\\";
        rest = path.substr(2);
    } else {
        return std::wstring(path);
    }
    std::vector<std::wstring_view> parts;
    if (!SplitParts(rest, parts)) return std::wstring(path);
    std::wstring result = prefix;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) result += L'\\';
        result += parts[i];
    }
    return result;
}

}  // namespace grablet
