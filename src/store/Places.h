#pragma once
// Where the store keeps things of the user's: the home directory, and
// directories that are the user's alone.

#include <filesystem>
#include <optional>
#include <string>

#include "store/FileOps.h"

namespace Places {

bool IsAbsolute(const std::optional<std::string>& path);
// HOME, or where it is unset or not absolute, the home directory of the
// user's account: nothing may move with the working directory.
std::filesystem::path Home(FileOps& ops);
// Makes a directory that is the user's alone, whatever the umask.
int MakePrivateDirectory(FileOps& ops, const std::filesystem::path& directory);
// Creates the missing directories down to directory, each the user's
// alone. Failures show when the directory below them is made.
void MakeAncestors(FileOps& ops, const std::filesystem::path& directory);

}  // namespace Places
