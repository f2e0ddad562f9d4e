#include "store/Places.h"

#include <cerrno>

namespace fs = std::filesystem;

namespace Places {

bool IsAbsolute(const std::optional<std::string>& path) {
    return path && fs::path(*path).is_absolute();
}

fs::path Home(FileOps& ops) {
    const std::optional<std::string> home = ops.Environment("HOME");
    if (IsAbsolute(home)) return *home;
    const std::string account = ops.AccountHome();
    if (fs::path(account).is_absolute()) return account;
    return "/";
}

int MakePrivateDirectory(FileOps& ops, const fs::path& directory) {
    if (ops.MakeDirectory(directory.string(), 0700) != 0) return -1;
    return ops.ChangeMode(directory.string(), 0700);
}

void MakeAncestors(FileOps& ops, const fs::path& directory) {
    if (directory.empty()) return;
    FileOps::FileInfo info;
    if (ops.PathStatus(directory.string(), info) == 0 || errno != ENOENT) return;
    if (directory.has_relative_path() && directory.parent_path() != directory)
        MakeAncestors(ops, directory.parent_path());
    MakePrivateDirectory(ops, directory);
}

}  // namespace Places
