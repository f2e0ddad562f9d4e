#include <windows.h>

#include "platform/FileIdentity.h"

namespace platform {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    // Opened only to look, sharing everything, so that nobody's save is held
    // up; links followed. Backup semantics open a directory as well.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known) return std::nullopt;
    // The volume and the file's index on it: the same for every name of a
    // file, hard links included.
    return FileIdentity{std::uint64_t(info.dwVolumeSerialNumber),
                        (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace platform
