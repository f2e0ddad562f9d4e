#include "store/DurableReplace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "store/ContentHash.h"
#include "store/Places.h"
#include "store/SystemReason.h"
#include "store/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TempInfix = ".tmp.";
// The temporary file of a save: ".tmp.0", or where something not ours
// stands there, the next free of ".tmp.1" to ".tmp.7", so that what a killed
// save left is found by its name without listing the directory. Only where
// all of them are taken does a name chosen at random stand in.
constexpr int TempNames = 8;
constexpr std::string_view RandomTempSuffix = "XXXXXX";

std::string TempName(const DurableReplace::Target& target, int n) {
    return Utf8Path::ToText(target.directory /
                            Utf8Path::ToPath(Utf8Path::ToText(target.file.filename()) +
                                             std::string(TempInfix) + std::to_string(n)));
}
constexpr std::size_t WriteChunk = 4 * 1024 * 1024;
constexpr std::string_view LockBusy =
    "Ein anderes Fenster oder Programm dieses Benutzers speichert gerade die Liste.";
constexpr std::string_view NoLock =
    "Die Liste kann nicht gegen gleichzeitiges Speichern gesperrt werden";

// The steps of a save, as a user would name them.
enum class Step { Look, MakeFolder, Create, Owner, Write, Sync, Close, Replace, SyncFolder };

std::string_view WhatFailed(Step step) {
    switch (step) {
        case Step::Look:
            return "Der Ort der Liste konnte nicht geprüft werden";
        case Step::MakeFolder:
            return "Der Ordner der Liste konnte nicht angelegt werden";
        case Step::Create:
            return "Die neue Fassung der Liste konnte nicht angelegt werden";
        case Step::Owner:
            return "Die neue Fassung konnte nicht dem Besitzer der Liste übergeben werden";
        case Step::Write:
            return "Die neue Fassung der Liste konnte nicht geschrieben werden";
        case Step::Sync:
            return "Die neue Fassung der Liste konnte nicht auf den Datenträger gebracht werden";
        case Step::Close:
            return "Die neue Fassung der Liste konnte nicht geschlossen werden";
        case Step::Replace:
            return "Die neue Fassung konnte nicht an die Stelle der Liste treten";
        case Step::SyncFolder:
            return "Der Ordner der Liste konnte nicht auf den Datenträger gebracht werden";
    }
    return {};
}

DurableReplace::Result Failed(Step step, int error) {
    return {false, std::string(WhatFailed(step)) + ": " + SystemSentence(error)};
}

// A regular file of the account: one of its own saves left it.
bool OwnLeftover(FileOps& ops, const fs::path& path) {
    FileOps::FileInfo info;
    return ops.LinkStatus(Utf8Path::ToText(path), info) == 0 &&
           info.kind == FileOps::FileInfo::Kind::Regular && info.owner == ops.AccountId();
}

}  // namespace

DurableReplace::Result DurableReplace::Prepare(const fs::path& path, Target& target) {
    ListLocation::Location where;
    if (ListLocation::Locate(m_ops, path, where) != 0) return Failed(Step::Look, errno);
    if (where.refusal != ListLocation::Refusal::None) {
        Result refused{false, where.reason};
        refused.refusal = where.refusal;
        return refused;
    }
    target.file = where.target;
    target.directory = ListLocation::DirectoryOf(where.target);
    // Where the list exists, Locate has just looked at its directory.
    if (where.exists) target.directoryLooked = where.directory;
    FileOps::FileInfo info;
    if (!where.exists && m_ops.PathStatus(Utf8Path::ToText(target.directory), info) != 0) {
        if (errno != ENOENT) return Failed(Step::Look, errno);
        Places::MakeAncestors(m_ops, target.directory.parent_path());
        if (Places::MakePrivateDirectory(m_ops, target.directory) != 0) {
            if (errno != EEXIST) return Failed(Step::MakeFolder, errno);
        } else {
            // the new directory's name
            m_ops.SyncDirectory(Utf8Path::ToText(target.directory.parent_path()));
        }
    }
    return {true, {}};
}

DurableReplace::Result DurableReplace::Begin(const fs::path& path, SaveLock& lock,
                                             const std::function<void()>& pump, Target& target) {
    if (Result prepared = Prepare(path, target); !prepared) return prepared;
    switch (lock.Acquire(target.directory, Utf8Path::ToText(target.file.filename()), pump,
                         target.directoryLooked ? &*target.directoryLooked : nullptr)) {
        case SaveLock::Outcome::Held:
            break;
        case SaveLock::Outcome::Busy:
            return {false, std::string(LockBusy)};
        case SaveLock::Outcome::Unavailable:
            return {false, std::string(NoLock) + ": " + SystemSentence(lock.Error())};
    }
    RemoveLeftovers(target);
    return {true, {}};
}

void DurableReplace::RemoveLeftovers(const Target& target) {
    // Only while holding the lock: without it, another save may be writing
    // its temporary file right now. Only the account's own: what another
    // account put there is not ours to remove (nor to write through). The
    // first name at every save, the others (taken only where the first was)
    // at the first save of this list.
    const bool first = m_swept.insert(Utf8Path::ToText(target.directory)).second;
    for (int n = 0; n < (first ? TempNames : 1); ++n) {
        const std::string leftover = TempName(target, n);
        if (OwnLeftover(m_ops, Utf8Path::ToPath(leftover))) m_ops.Unlink(leftover);
    }
}

DurableReplace::Result DurableReplace::Write(const EntryTables& tables, const Target& target,
                                             Written& written) {
    return WriteEmitted([&tables](const auto& sink) { tables.Emit(sink); }, target, written);
}

DurableReplace::Result DurableReplace::Write(std::string_view bytes, const Target& target,
                                             Written& written) {
    return WriteEmitted([bytes](const auto& sink) { sink(bytes); }, target, written);
}

DurableReplace::Result DurableReplace::WriteEmitted(const Emitter& emit, const Target& target,
                                                    Written& written) {
    const fs::path& directory = target.directory;
    // A new list is the user's alone. An existing one keeps its mode when it
    // is the user's own: what another account's file allowed others to read
    // is no reason to let them read this list. Root gives the new file back
    // to the old one's owner and group (a list saved under sudo), and so
    // keeps the mode too.
    const unsigned account = m_ops.AccountId();
    unsigned mode = 0600;
    FileOps::FileInfo old;
    bool exists = false;
    if (target.looked) {
        old = *target.looked;
        exists = true;
        if (old.owner == account || account == 0) mode = old.mode;
    } else if (m_ops.PathStatus(Utf8Path::ToText(target.file), old) == 0) {
        exists = true;
        if (old.owner == account || account == 0) mode = old.mode;
    } else if (errno != ENOENT) {
        return Failed(Step::Look, errno);
    }

    // The first name is free unless something that is not ours stands
    // there (our own leftover went before); then the next, made exclusively
    // and never through a link.
    std::string temp;
    int fd = -1;
    errno = EEXIST;
    for (int n = 0; n < TempNames && fd < 0 && errno == EEXIST; ++n) {
        temp = TempName(target, n);
        fd = m_ops.CreateTemp(temp, mode);
    }
    if (fd < 0 && errno == EEXIST) {
        temp = Utf8Path::ToText(
            directory / Utf8Path::ToPath(Utf8Path::ToText(target.file.filename()) +
                                         std::string(TempInfix) + std::string(RandomTempSuffix)));
        fd = m_ops.CreateTemp(temp, mode);
    }
    if (fd < 0) return Failed(Step::Create, errno);

    auto abandon = [&](Step step, bool open) {
        int error = errno;
        if (open) m_ops.Close(fd);
        m_ops.Unlink(temp);
        return Failed(step, error);
    };
    if (exists && account == 0 && !KeepOwner(fd, old)) return abandon(Step::Owner, true);

    // Pieces of 64 KB or more (the rows as read lie together in one) are
    // written from where they lie; the small ones (an entry saved since, an
    // unread rest of a few lines) are gathered into one buffer first. A very
    // large rest of small pieces goes out in chunks, so that its bytes are
    // not copied whole.
    constexpr std::size_t Direct = 64 * 1024;
    std::size_t gathered = 0;
    emit([&gathered](std::string_view piece) {
        if (piece.size() < Direct) gathered += piece.size();
    });
    bool failed = false;
    int writeError = 0;
    auto writeAll = [&](std::string_view bytes) {
        while (!failed && !bytes.empty()) {
            long n = m_ops.Write(fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                writeError = n == 0 ? ENOSPC : errno;
                failed = true;
                return;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    };
    try {
        // Small pieces are copied straight into one buffer of the right
        // size, not appended to a string that checks its room at each.
        const std::size_t capacity = std::max(std::min(gathered, WriteChunk), std::size_t{1});
        const auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
        std::size_t used = 0;
        emit([&](std::string_view piece) {
            const bool direct = piece.size() >= Direct || piece.size() > capacity;
            if (used + piece.size() > capacity || (direct && used > 0)) {
                writeAll({buffer.get(), used});
                used = 0;
            }
            if (direct) {
                writeAll(piece);
            } else {
                std::memcpy(buffer.get() + used, piece.data(), piece.size());
                used += piece.size();
            }
        });
        writeAll({buffer.get(), used});
    } catch (const std::bad_alloc&) {
        failed = true;
        writeError = ENOMEM;
    }
    if (failed) {
        errno = writeError;
        return abandon(Step::Write, true);
    }
    // The kernel stamps a write with the time of its last clock tick, which
    // a change by somebody else within the same few milliseconds would get
    // as well. A time of our own between two ticks is one that no other
    // write gets: the next save knows by the times alone whether the list
    // is still this one, without reading it again.
    const std::int64_t stamped = m_ops.WallClockNs();
    const bool timeSet = m_ops.SetModified(fd, stamped) == 0;
    if (m_ops.Sync(fd) != 0) return abandon(Step::Sync, true);
    // What the file is once it is in place: the rename keeps all of this.
    if (m_ops.FileStatus(fd, written.info) != 0) return abandon(Step::Sync, true);
    // Where the file system keeps coarser times, only the bytes can tell.
    const auto hashUnlessTimed = [&] {
        if (timeSet && written.info.modifiedNs == stamped) return;
        if (written.hash) return;
        ContentHash hash;
        emit([&hash](std::string_view piece) { hash.Add(piece); });
        written.hash = hash.Value();
    };
    hashUnlessTimed();
    // From the rename on the save has happened: nothing after it may fail
    // for want of memory, so the paths are made first.
    const std::string file = Utf8Path::ToText(target.file);
    const std::string directoryName = Utf8Path::ToText(directory);
    if (m_ops.Close(fd) != 0) return abandon(Step::Close, false);
    if (m_ops.Rename(temp, file) != 0) return abandon(Step::Replace, false);
    // The rename changes the file's status-change time: what is written is
    // the file as it stands in the list's place now.
    FileOps::FileInfo placed;
    if (m_ops.PathStatus(file, placed) == 0 && placed.device == written.info.device &&
        placed.inode == written.info.inode)
        written.info = placed;
    // Once more, for a system that stamps the file again as it is closed
    // (hashing allocates nothing).
    hashUnlessTimed();
    // The new content is in place now; without this sync a crash could still
    // bring the old name back. A failure here is no failed save, though: the
    // new list is what the file holds.
    Result result{true, {}};
    if (m_ops.SyncDirectory(directoryName) != 0) {
        const int error = errno;
        result.durable = false;
        try {
            result.reason = Failed(Step::SyncFolder, error).reason;
        } catch (const std::bad_alloc&) {
            // Not durable, and no words for why.
        }
    }
    return result;
}

bool DurableReplace::KeepOwner(int fd, const FileOps::FileInfo& old) {
    FileOps::FileInfo made;
    if (m_ops.FileStatus(fd, made) != 0) return false;
    if (made.owner == old.owner && made.group == old.group) return true;
    return m_ops.ChangeOwner(fd, old.owner, old.group) == 0;
}
