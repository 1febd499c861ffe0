#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace grablet::test {

// A fresh directory under the system temporary directory, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::string str() const { return path_.string(); }
    // Names of the entries in the directory (symlinks not followed).
    [[nodiscard]] std::set<std::string> entries() const;

private:
    std::filesystem::path path_;
};

}  // namespace grablet::test
