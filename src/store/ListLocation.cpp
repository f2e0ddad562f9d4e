#include "store/ListLocation.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <utility>

#include "store/Places.h"
#include "store/SystemReason.h"
#include "store/Utf8Path.h"
#include "store/WindowsPlace.h"

namespace fs = std::filesystem;

namespace ListLocation {

namespace {

// Others than the owner may write to it: any of them could have put an
// entry there.
bool OthersMayWrite(const FileOps::FileInfo& directory) {
    return (directory.mode & 0022) != 0;
}

// Why what stands at the list's place is neither read nor replaced (with
// the reason in words), or None: another account's file where others can
// write to the directory, or anything but a regular file.
Refusal RefusalOf(FileOps& ops, const FileOps::FileInfo& info, bool sharedDirectory,
                  std::string& reason) {
    using Kind = FileOps::FileInfo::Kind;
    if (sharedDirectory && info.owner != ops.AccountId()) {
        reason =
            "Die Liste gehört einem anderen Benutzer und liegt in einem Verzeichnis, in das "
            "auch andere schreiben dürfen.";
        return Refusal::ForeignFile;
    }
    if (info.kind == Kind::Directory) {
        reason = SystemSentence(EISDIR);
        return Refusal::NotRegular;
    }
    if (info.kind != Kind::Regular) {
        reason = "Die Liste ist keine gewöhnliche Datei.";
        return Refusal::NotRegular;
    }
    return Refusal::None;
}

}  // namespace

fs::path DefaultPath(FileOps& ops) {
    if (std::optional<fs::path> windows = WindowsPlace::ListPath(ops)) return *windows;
    const std::optional<std::string> winDir = ops.Environment("WinDir");
    if (winDir && !winDir->empty()) return Utf8Path::ToPath(*winDir) / FileName;
    fs::path dataHome;
    const std::optional<std::string> xdg = ops.Environment("XDG_DATA_HOME");
    if (Places::IsAbsolute(xdg)) {
        dataHome = Utf8Path::ToPath(*xdg);
    } else {
        dataHome = Places::Home(ops) / ".local" / "share";
    }
    return dataHome / "riegelkammer" / FileName;
}

fs::path DirectoryOf(const fs::path& path) {
    fs::path directory = path.parent_path();
    return directory.empty() ? fs::path(".") : directory;
}

// Follows symbolic links to the list file as the kernel follows them in
// sticky, world-writable directories: where others can write to the
// directory, only a link of our own account or of the directory's owner, and
// a list file there must be our own. We follow the links ourselves (a
// rewrite replaces the target and keeps the link), so the kernel's
// protection would never apply.
int Locate(FileOps& ops, fs::path path, Location& where) {
    using Kind = FileOps::FileInfo::Kind;
    const unsigned account = ops.AccountId();
    for (int hops = 0; hops <= 40; ++hops) {
        FileOps::FileInfo info;
        if (ops.LinkStatus(Utf8Path::ToText(path), info) != 0) {
            if (errno != ENOENT) return -1;
            where.target = path;  // a new list is made by us, so it is ours
            return 0;
        }
        FileOps::FileInfo directory;
        if (ops.PathStatus(Utf8Path::ToText(DirectoryOf(path)), directory) != 0) return -1;
        const bool shared = OthersMayWrite(directory);
        if (info.kind == Kind::SymbolicLink) {
            if (shared && info.owner != account && info.owner != directory.owner) {
                where.refusal = Refusal::ForeignLink;
                where.reason =
                    "Die Liste ist eine Verknüpfung eines anderen Benutzers in einem Verzeichnis, "
                    "in das auch andere schreiben dürfen.";
                return 0;
            }
            std::string link;
            if (ops.ReadLink(Utf8Path::ToText(path), link) != 0) return -1;
            const fs::path linked = Utf8Path::ToPath(link);
            path = linked.is_absolute() ? linked : path.parent_path() / linked;
            continue;
        }
        where.target = path;
        where.exists = true;
        where.info = info;
        where.sharedDirectory = shared;
        where.directory = directory;
        where.refusal = RefusalOf(ops, info, shared, where.reason);
        return 0;
    }
    errno = ELOOP;
    return -1;
}

Read ReadWhole(FileOps& ops, const fs::path& path) {
    Read read;
    auto failed = [&read](Refusal why, std::string text) {
        read.status = Read::Status::Failed;
        read.refusal = why;
        read.reason = std::move(text);
        return std::move(read);
    };
    // The list itself first: opened without following a link, it costs no
    // look at the path beforehand. Only a link is followed by the rules of
    // Locate, and the list's place is looked at again from there.
    fs::path target = path;
    std::optional<bool> shared;  // whether others may write to the directory
    int fd = ops.OpenForReading(Utf8Path::ToText(target));
    if (fd < 0 && errno == ELOOP) {
        Location where;
        if (Locate(ops, path, where) != 0) return failed(Refusal::None, SystemSentence(errno));
        if (where.refusal != Refusal::None) return failed(where.refusal, where.reason);
        read.status = Read::Status::Missing;
        if (!where.exists) return read;
        target = where.target;
        shared = where.sharedDirectory;
        fd = ops.OpenForReading(Utf8Path::ToText(target));
    }
    if (fd < 0) {
        if (errno != ENOENT) return failed(Refusal::None, SystemSentence(errno));
        read.status = Read::Status::Missing;
        return read;
    }
    auto fail = [&](Refusal why, std::string text) {
        ops.Close(fd);
        read.bytes = {};
        return failed(why, std::move(text));
    };
    FileOps::FileInfo& info = read.info;
    if (ops.FileStatus(fd, info) != 0) return fail(Refusal::None, SystemSentence(errno));
    // Who else may write to the directory matters only for another
    // account's file; what was opened is what is judged.
    if (!shared && info.owner != ops.AccountId()) {
        FileOps::FileInfo directory;
        if (ops.PathStatus(Utf8Path::ToText(DirectoryOf(target)), directory) != 0)
            return fail(Refusal::None, SystemSentence(errno));
        shared = OthersMayWrite(directory);
    }
    std::string why;
    if (const Refusal opened = RefusalOf(ops, info, shared.value_or(false), why);
        opened != Refusal::None)
        return fail(opened, std::move(why));
    constexpr std::size_t Limit = MaxSize;
    if (info.size > Limit) return fail(Refusal::TooLarge, SystemSentence(EFBIG));
    // One byte more than the size, so that a file that grew meanwhile is
    // seen at once.
    std::size_t capacity = static_cast<std::size_t>(info.size) + 1;
    FileBytes& bytes = read.bytes;
    try {
        bytes.data = std::make_unique_for_overwrite<char[]>(capacity);
        for (;;) {
            if (bytes.size == capacity) {  // the file grew while being read
                if (capacity > Limit) return fail(Refusal::TooLarge, SystemSentence(EFBIG));
                const std::size_t larger = std::min(capacity * 2, Limit + 1);
                auto grown = std::make_unique_for_overwrite<char[]>(larger);
                std::copy_n(bytes.data.get(), bytes.size, grown.get());
                bytes.data = std::move(grown);
                capacity = larger;
            }
            const std::size_t asked = capacity - bytes.size;
            const long n = ops.Read(fd, bytes.data.get() + bytes.size, asked);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(Refusal::None, SystemSentence(errno));
            if (n == 0) break;
            bytes.size += static_cast<std::size_t>(n);
            // A regular file reads short only at its end: where that is
            // the size it had when opened, no further read is needed to
            // find it.
            if (static_cast<std::size_t>(n) < asked && bytes.size == info.size) break;
        }
    } catch (const std::bad_alloc&) {
        return fail(Refusal::None, SystemSentence(ENOMEM));
    }
    ops.Close(fd);  // everything has been read; a failing close loses nothing
    read.status = Read::Status::Ok;
    return read;
}

}  // namespace ListLocation
