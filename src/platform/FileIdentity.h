#pragma once
// Which file a path leads to, whatever the path: a hard link, a bind mount
// or a symbolic link to it all give the same identity.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// The device and inode of the file (or directory) path leads to, links
// followed (on Windows its volume and file index); nothing when there is
// none or it cannot be looked at.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

}  // namespace platform
