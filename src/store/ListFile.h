#pragma once
// The list file: one line per row, "name##user##password" in cipher text,
// Windows-1252, CR LF after every line. Read whole at every unlock, rewritten
// whole (atomically) after every save and delete.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "store/EntryTables.h"
#include "store/FileOps.h"
#include "store/PendingChange.h"

class SymbolRing;

class ListFile {
public:
    using Pump = std::function<void()>;

    // A list larger than this is not read: it cannot be a list the program
    // wrote (1,001 rows), and reading it could exhaust the memory.
    static constexpr std::uint64_t MaxSize = std::uint64_t{1} << 30;

    // Why a load or a rewrite would not touch the file, where it is not a
    // failing system call.
    enum class Refusal {
        None,
        NotRegular,   // a FIFO, a device, a socket, a directory
        TooLarge,     // larger than MaxSize, or grew past it while read
        ForeignLink,  // a link of another account in a directory others can write to
        ForeignFile,  // a list file of another account in a directory others can write to
    };

    struct LoadResult {
        enum class Outcome {
            Complete,          // every line loaded (or no file: an empty list)
            StoppedMalformed,  // a line of fewer than three "##" pieces at `line`
            StoppedFull,       // more lines than rows; `line` is the first not loaded
            ReadFailed,        // the file could not be read; nothing was loaded
        };
        Outcome outcome = Outcome::Complete;
        int line = -1;  // the first line not loaded (0-based), when stopped early
        std::string reason;
        Refusal refusal = Refusal::None;
        bool missing = false;  // there was no file: the list is new
        bool Ok() const { return outcome != Outcome::ReadFailed; }
    };

    struct RewriteResult {
        RewriteResult() = default;
        RewriteResult(bool ok, std::string reason) : ok(ok), reason(std::move(reason)) {}

        bool ok = false;
        std::string reason;  // why it failed, or why it may not be durable
        // false when the new list is in place but the directory could not be
        // synced: a power loss may still bring the old list back.
        bool durable = true;
        Refusal refusal = Refusal::None;
        // Apply only: the file had been changed by somebody else, and the
        // tables now hold what it held then, with the change applied.
        bool reloaded = false;
        // Apply only: what the change did to the tables; nothing where it was
        // not applied (the file could not be read again).
        std::optional<PendingChange::Effect> effect;
        explicit operator bool() const { return ok; }
    };

    // What the file was when this ListFile last read or wrote it.
    struct Stamp {
        enum class State { Missing, Regular, Unreadable };
        State state = State::Missing;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0;
        // Of the bytes, kept where the file was changed so shortly before that
        // a change after it could leave the modification time as it was.
        std::optional<std::uint64_t> hash;
    };

    explicit ListFile(std::filesystem::path path, FileOps& ops = FileOps::System());

    // "RegeditX.dll" in the directory named by WinDir or, where WinDir is
    // unset or empty, in the per-user data directory.
    static std::filesystem::path Path(FileOps& ops = FileOps::System());
    const std::filesystem::path& FilePath() const { return m_path; }

    // Fills the tables from the file, deciphering with key. pump runs once per
    // line, before the line is read, so that a window can repaint.
    LoadResult Load(EntryTables& tables, const SymbolRing& ring, int key,
                    const Pump& pump = {}) const;
    // Replaces the file with rows 0 to LastRow and the unread rest. On
    // failure the file on disk is left as it was. Refused when the file
    // changed since this ListFile last read or wrote it.
    RewriteResult Rewrite(const EntryTables& tables) const;
    // A save or a delete: applies change to the tables and rewrites the
    // file. Where the file changed since this ListFile last read or wrote
    // it, it is read again first (with key) into the tables, and the change
    // applied to that: nothing anybody else wrote is lost.
    RewriteResult Apply(EntryTables& tables, PendingChange& change, const SymbolRing& ring,
                        int key) const;
    // Nothing before the first read or write.
    const std::optional<Stamp>& Seen() const { return m_seen; }

private:
    class DirectoryLock;
    struct Target {
        std::filesystem::path file;       // links followed
        std::filesystem::path directory;  // where the temporary file goes
    };

    // Every rewrite: the target found, the directory locked against other
    // saves, the leftovers of killed saves removed (Begin does these three),
    // the file checked, then written. The lock is held only for this, never
    // while the user works.
    RewriteResult Begin(Target& target, std::unique_ptr<DirectoryLock>& lock) const;
    RewriteResult PrepareTarget(Target& target) const;
    RewriteResult Lock(const Target& target, std::unique_ptr<DirectoryLock>& lock) const;
    void RemoveLeftovers(const Target& target) const;
    bool ChangedSince(const Stamp& seen, const std::filesystem::path& file) const;
    RewriteResult WriteLocked(const EntryTables& tables, const Target& target, bool locked) const;
    bool KeepOwner(int fd, const FileOps::FileInfo& old) const;

    std::filesystem::path m_path;
    FileOps* m_ops;
    // The memory of what the file was, updated by every read and write.
    mutable std::optional<Stamp> m_seen;
};
