#pragma once
// Whether the list file changed since this window last read or wrote it:
// what the file was then (its stamp), and a look at what it is now.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "store/FileOps.h"
#include "store/ListLocation.h"

namespace ChangeCheck {

// What the file was when it was last read or written.
struct Stamp {
    enum class State { Missing, Regular, Unreadable };
    State state = State::Missing;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    // Of the bytes, kept where the file was changed so shortly before that
    // a change after it could leave the modification time as it was.
    std::optional<std::uint64_t> hash;
};

// The stamp of a file as its status gives it (no hash).
Stamp Of(const FileOps::FileInfo& info);
// What a read saw of the file: its status, and its bytes' hash where a
// change after the read could leave the status as it was.
Stamp OfRead(FileOps& ops, const ListLocation::Read& read);

enum class Check { Same, Changed, Failed };
// Whether file changed since seen. A read or status error is no change by
// somebody else: looked at once more, and Failed (errno set) where it
// persists. What the look found of the file goes to looked, where it found one.
Check ChangedSince(FileOps& ops, const Stamp& seen, const std::filesystem::path& file,
                   std::optional<FileOps::FileInfo>* looked = nullptr);

}  // namespace ChangeCheck
