#pragma once

#include <string>
#include <string_view>

namespace grablet {

// The "\\?\" form of an absolute path ("C:\..." or "\\server\share\..."), which Windows
// takes beyond MAX_PATH characters whatever the system's long-path setting. That form is
// passed to the file system as it is, so forward slashes become backslashes and repeated
// separators one. A path it cannot stand for unchanged (relative, drive-relative, with "."
// or ".." parts, or already in a device form) is returned as it is.
[[nodiscard]] std::wstring ExtendedLengthPath(std::wstring_view path);

}  // namespace grablet
