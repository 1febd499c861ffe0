#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace grablet::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "grablet-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken the write permission away.
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
        if (e.is_directory(ec) && !e.is_symlink(ec)) {
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::set<std::string> TempDir::entries() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

}  // namespace grablet::test
