#pragma once
// Where the list file is, and whether it may be touched: symbolic links are
// followed as the kernel follows them in shared directories; another
// account's file in a directory that others can write to, and anything but a
// regular file, is neither read nor replaced. And the whole file read,
// bounded, without waiting for a writer.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "store/FileOps.h"

namespace ListLocation {

inline constexpr std::string_view FileName = "RegeditX.dll";

// A list larger than this is not read: it cannot be a list the program
// wrote (1,001 rows), and reading it could exhaust the memory.
inline constexpr std::uint64_t MaxSize = std::uint64_t{1} << 30;

// Why a load or a rewrite would not touch the file, where it is not a
// failing system call.
enum class Refusal {
    None,
    NotRegular,   // a FIFO, a device, a socket, a directory
    TooLarge,     // larger than MaxSize, or grew past it while read
    ForeignLink,  // a link of another account in a directory others can write to
    ForeignFile,  // a list file of another account in a directory others can write to
};

// Where the list file is, links followed, and what stands there.
struct Location {
    std::filesystem::path target;
    bool exists = false;
    FileOps::FileInfo info;        // of the target, when it exists
    bool sharedDirectory = false;  // others can write to the target's directory
    FileOps::FileInfo directory;   // the target's directory, when the target exists
    Refusal refusal = Refusal::None;
    std::string reason;  // why it is refused
};

// "RegeditX.dll" in the directory named by WinDir or, where WinDir is
// unset or empty, in the per-user data directory. On Windows, where WinDir
// always names the system's folder, see WindowsPlace.
std::filesystem::path DefaultPath(FileOps& ops);
// The directory a path is in; "." for a bare name.
std::filesystem::path DirectoryOf(const std::filesystem::path& path);
// Finds what the list's path leads to. -1 with errno set when a call failed.
int Locate(FileOps& ops, std::filesystem::path path, Location& where);

// The whole file, in a buffer that is not zeroed first: a list is read at
// every unlock.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view View() const { return {data.get(), size}; }
};

struct Read {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Failed;
    FileBytes bytes;
    FileOps::FileInfo info;  // of the file read
    std::string reason;      // why it failed
    Refusal refusal = Refusal::None;
};

// Reads the whole list file. A missing file is not an error: it is an
// empty list.
Read ReadWhole(FileOps& ops, const std::filesystem::path& path);

}  // namespace ListLocation
