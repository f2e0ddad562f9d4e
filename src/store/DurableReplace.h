#pragma once
// The list file replaced whole or not at all: under the list's lock, a
// temporary file beside it is written, synced and renamed over it, and the
// directory synced. A killed save leaves the old list and, at worst, a
// temporary file that the next save clears away.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "store/EntryTables.h"
#include "store/FileOps.h"
#include "store/ListLocation.h"
#include "store/SaveLock.h"

class DurableReplace {
public:
    struct Result {
        Result() = default;
        Result(bool ok, std::string reason) : ok(ok), reason(std::move(reason)) {}

        bool ok = false;
        std::string reason;  // why it failed, or why it may not be durable
        // false when the new list is in place but the directory could not be
        // synced: a power loss may still bring the old list back.
        bool durable = true;
        ListLocation::Refusal refusal = ListLocation::Refusal::None;
        explicit operator bool() const { return ok; }
    };
    // Where the new list goes: the list's path with links followed.
    struct Target {
        std::filesystem::path file;
        std::filesystem::path directory;  // where the temporary file goes
        // What the file was when last looked at under the lock, where it was.
        std::optional<FileOps::FileInfo> looked;
        // The directory, as finding the file looked at it, where it was.
        std::optional<FileOps::FileInfo> directoryLooked;
    };
    // What was written, once it is in place.
    struct Written {
        FileOps::FileInfo info;
        // Of the bytes, where the file's times could not be made to tell
        // this write from another one made in the same tick of the clock.
        std::optional<std::uint64_t> hash;
    };

    explicit DurableReplace(FileOps& ops) : m_ops(ops) {}

    // Finds the target of path (making its directory where missing), takes
    // the list's lock (pump runs while it waits) and clears away what a
    // killed save of the account's own left. The lock is held until lock
    // goes, never while the user works.
    Result Begin(const std::filesystem::path& path, SaveLock& lock,
                 const std::function<void()>& pump, Target& target);
    // Writes what tables hold to target.file. Nothing after the rename can
    // fail for want of memory: once it has happened, the result says so.
    Result Write(const EntryTables& tables, const Target& target, Written& written);
    // The same for bytes as they are: an old list taken over.
    Result Write(std::string_view bytes, const Target& target, Written& written);

private:
    // Hands the new list's bytes to a sink, in order.
    using Emitter = std::function<void(const std::function<void(std::string_view)>&)>;
    Result WriteEmitted(const Emitter& emit, const Target& target, Written& written);
    Result Prepare(const std::filesystem::path& path, Target& target);
    void RemoveLeftovers(const Target& target);
    bool KeepOwner(int fd, const FileOps::FileInfo& old);

    FileOps& m_ops;
    // The directories whose leftovers of earlier runs were looked for.
    std::set<std::string> m_swept;
};
