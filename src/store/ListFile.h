#pragma once
// The list file: one line per row, "name##user##password" in cipher text,
// Windows-1252, CR LF after every line. Read whole at every unlock, rewritten
// whole (atomically) after every save and delete.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "store/EntryTables.h"
#include "store/FileOps.h"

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
        bool Ok() const { return outcome != Outcome::ReadFailed; }
    };

    struct RewriteResult {
        bool ok = false;
        std::string reason;  // why it failed, or why it may not be durable
        // false when the new list is in place but the directory could not be
        // synced: a power loss may still bring the old list back.
        bool durable = true;
        Refusal refusal = Refusal::None;
        explicit operator bool() const { return ok; }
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
    // failure the file on disk is left as it was.
    RewriteResult Rewrite(const EntryTables& tables) const;

private:
    std::filesystem::path m_path;
    FileOps* m_ops;
};
