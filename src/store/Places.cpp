#include "store/Places.h"

#include <cerrno>

#include "store/Utf8Path.h"

namespace fs = std::filesystem;

namespace Places {

bool IsAbsolute(const std::optional<std::string>& path) {
    return path && Utf8Path::ToPath(*path).is_absolute();
}

fs::path Home(FileOps& ops) {
    const std::optional<std::string> home = ops.Environment("HOME");
    if (IsAbsolute(home)) return Utf8Path::ToPath(*home);
    const fs::path account = Utf8Path::ToPath(ops.AccountHome());
    if (account.is_absolute()) return account;
    return "/";
}

int MakePrivateDirectory(FileOps& ops, const fs::path& directory) {
    if (ops.MakeDirectory(Utf8Path::ToText(directory), 0700) != 0) return -1;
    return ops.ChangeMode(Utf8Path::ToText(directory), 0700);
}

void MakeAncestors(FileOps& ops, const fs::path& directory) {
    if (directory.empty()) return;
    FileOps::FileInfo info;
    if (ops.PathStatus(Utf8Path::ToText(directory), info) == 0 || errno != ENOENT) return;
    if (directory.has_relative_path() && directory.parent_path() != directory)
        MakeAncestors(ops, directory.parent_path());
    MakePrivateDirectory(ops, directory);
}

}  // namespace Places
