#pragma once
// The list file: one line per row, "name##user##password" in cipher text,
// Windows-1252, CR LF after every line. Read whole at every unlock, rewritten
// whole (atomically) after every save and delete. This class brings the
// parts together: where the list is (ListLocation), the format (the entry
// tables fill and emit themselves), whether it changed since it was read
// (ChangeCheck), and the lock and the durable replace (DurableReplace).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/ChangeCheck.h"
#include "store/DurableReplace.h"
#include "store/EntryTables.h"
#include "store/FileOps.h"
#include "store/ListLocation.h"
#include "store/PendingChange.h"

class SymbolRing;

class ListFile {
public:
    using Pump = std::function<void()>;
    using Refusal = ListLocation::Refusal;
    using Stamp = ChangeCheck::Stamp;
    static constexpr std::uint64_t MaxSize = ListLocation::MaxSize;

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

    struct RewriteResult : DurableReplace::Result {
        using DurableReplace::Result::Result;
        RewriteResult() = default;
        RewriteResult(DurableReplace::Result result) : DurableReplace::Result(std::move(result)) {}

        // Apply only: the file had been changed by somebody else, and the
        // tables now hold what it held then, with the pending changes applied.
        bool reloaded = false;
        // Apply only: deletes whose entry was no longer there (done, as it
        // were), and saves that found no free row (still pending).
        int notFound = 0;
        int full = 0;
        // Apply only: pending changes that the file now holds.
        int written = 0;
    };

    explicit ListFile(std::filesystem::path path, FileOps& ops = FileOps::System());

    // "RegeditX.dll" in the directory named by WinDir or, where WinDir is
    // unset or empty, in the per-user data directory.
    static std::filesystem::path Path(FileOps& ops = FileOps::System()) {
        return ListLocation::DefaultPath(ops);
    }
    const std::filesystem::path& FilePath() const { return m_path; }

    // Fills the tables from the file, deciphering with key. pump runs once per
    // line, before the line is read, so that a window can repaint.
    LoadResult Load(EntryTables& tables, const SymbolRing& ring, int key, const Pump& pump = {});
    // Replaces the file with rows 0 to LastRow and the unread rest. On
    // failure the file on disk is left as it was. Refused when the file
    // changed since this ListFile last read or wrote it. pump runs while
    // the save waits for another one.
    RewriteResult Rewrite(const EntryTables& tables, const Pump& pump = {});
    // Writes the pending saves and deletes, in the order made. Where the
    // file changed since this ListFile last read or wrote it, it is read
    // again first (with key) into the tables and every pending change
    // applied to that: nothing anybody else wrote is lost. Changes the
    // tables do not hold yet are applied to them. Once written, a change
    // leaves pending; on any failure all of them stay.
    RewriteResult Apply(EntryTables& tables, std::vector<PendingChange>& pending,
                        const SymbolRing& ring, int key, const Pump& pump = {});
    // Makes the next save read the file again first: the tables may no
    // longer be what it held plus the pending changes.
    void Forget() {
        m_seen.emplace();
        m_seen->state = Stamp::State::Unreadable;
    }

    // Applies to tables the pending changes they do not hold yet.
    static void ApplyPending(EntryTables& tables, std::vector<PendingChange>& pending,
                             RewriteResult& result);

private:
    // The file checked against what was last seen, under the lock.
    RewriteResult Check(DurableReplace::Target& target, bool& changed);
    RewriteResult Write(const EntryTables& tables, const DurableReplace::Target& target);

    std::filesystem::path m_path;
    FileOps* m_ops;
    DurableReplace m_replace;
    // The memory of what the file was, updated by every read and write.
    std::optional<Stamp> m_seen;
};
