#include "store/SaveLock.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "store/ContentHash.h"
#include "store/Places.h"
#include "store/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds LongestPause{16};
// An exclusive lock file older than this is left over, whoever it names:
// its holder ended on another host, or its process number was reused.
constexpr std::int64_t LeftoverNs = 10LL * 60 * 1'000'000'000;
// Its holder writes who it is right after making it; until then it is empty.
constexpr std::int64_t BeingWrittenNs = 10LL * 1'000'000'000;

std::int64_t WallClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool SameFile(const FileOps::FileInfo& a, const FileOps::FileInfo& b) {
    return a.device == b.device && a.inode == b.inode;
}

// Ours alone: a directory (not a link to one) of the account that only it
// can enter.
bool Private(FileOps& ops, const fs::path& folder, FileOps::FileInfo info) {
    if (info.kind != FileOps::FileInfo::Kind::Directory || info.owner != ops.AccountId()) {
        errno = EPERM;
        return false;
    }
    if ((info.mode & 077) == 0) return true;
    return ops.ChangeMode(Utf8Path::ToText(folder), 0700) == 0;
}

}  // namespace

fs::path SaveLock::Folder(FileOps& ops) {
    fs::path base;
    std::string_view name = "riegelkammer";
    if (const auto runtime = ops.Environment("XDG_RUNTIME_DIR"); Places::IsAbsolute(runtime)) {
        base = Utf8Path::ToPath(*runtime);
    } else if (const std::string local = ops.LocalAppData(); !local.empty()) {
        // Windows: beside the list, in the user's profile.
        base = Utf8Path::ToPath(local) / "Riegelkammer";
        name = "locks";
    } else if (const auto cache = ops.Environment("XDG_CACHE_HOME"); Places::IsAbsolute(cache)) {
        base = Utf8Path::ToPath(*cache);
    } else {
        base = Places::Home(ops) / ".cache";
    }
    const fs::path folder = base / name;
    FileOps::FileInfo info;
    if (ops.LinkStatus(Utf8Path::ToText(folder), info) != 0) {
        if (errno != ENOENT) return {};
        Places::MakeAncestors(ops, base);
        if (Places::MakePrivateDirectory(ops, folder) != 0 && errno != EEXIST) return {};
        if (ops.LinkStatus(Utf8Path::ToText(folder), info) != 0) return {};
    }
    return Private(ops, folder, info) ? folder : fs::path();
}

SaveLock::Outcome SaveLock::Acquire(const fs::path& directory, const std::string& name,
                                    const std::function<void()>& pump,
                                    const FileOps::FileInfo* looked) {
    Release();
    const fs::path folder = Folder(m_ops);
    FileOps::FileInfo where;
    if (looked != nullptr) where = *looked;
    if (folder.empty() ||
        (looked == nullptr && m_ops.PathStatus(Utf8Path::ToText(directory), where) != 0)) {
        m_error = errno;
        return Outcome::Unavailable;
    }
    char key[64];
    std::snprintf(key, sizeof key, "save-%llx-%llx-%016llx",
                  static_cast<unsigned long long>(where.device),
                  static_cast<unsigned long long>(where.inode),
                  static_cast<unsigned long long>(ContentHash::Of(name)));
    const std::string path = Utf8Path::ToText(folder / (std::string(key) + ".lock"));

    const auto deadline = m_ops.Now() + Patience;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const int fd = m_ops.OpenLockFile(path);
        if (fd < 0) {
            m_error = errno;
            return Outcome::Unavailable;
        }
        if (m_ops.TryLock(fd) == 0) {
            // Its last holder removes the file before letting go: only a
            // lock on the file the name leads to now counts.
            FileOps::FileInfo locked;
            FileOps::FileInfo named;
            if (m_ops.FileStatus(fd, locked) == 0 && m_ops.LinkStatus(path, named) == 0 &&
                SameFile(locked, named)) {
                m_fd = fd;
                m_path = path;
                return Outcome::Held;
            }
            m_ops.Close(fd);
            continue;
        }
        const int error = errno;
        m_ops.Close(fd);
        if (error == EINTR) continue;
        if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP) {
            m_ops.Unlink(path);  // of no use on this file system
            return AcquireExclusive(folder / (std::string(key) + ".excl"), deadline, pump);
        }
        if (error != EWOULDBLOCK) {
            m_error = error;
            return Outcome::Unavailable;
        }
        if (!Wait(deadline, pause, pump)) return Outcome::Busy;
    }
}

SaveLock::Outcome SaveLock::AcquireExclusive(const fs::path& path,
                                             std::chrono::steady_clock::time_point deadline,
                                             const std::function<void()>& pump) {
    const std::string holder = m_ops.HostName() + ' ' + std::to_string(m_ops.ProcessId()) + '\n';
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        std::string name = Utf8Path::ToText(path);
        const int fd = m_ops.CreateTemp(name, 0600);
        if (fd >= 0) {
            const long wrote = m_ops.Write(fd, holder.data(), holder.size());
            const int error = errno;
            m_ops.Close(fd);
            if (wrote != static_cast<long>(holder.size())) {
                // Unreadable, it would hold up every save for minutes.
                m_ops.Unlink(name);
                m_error = wrote < 0 ? error : ENOSPC;
                return Outcome::Unavailable;
            }
            m_exclusive = name;
            return Outcome::Held;
        }
        if (errno != EEXIST) {
            m_error = errno;
            return Outcome::Unavailable;
        }
        if (HolderGone(path)) {
            m_ops.Unlink(Utf8Path::ToText(path));
            continue;
        }
        if (!Wait(deadline, pause, pump)) return Outcome::Busy;
    }
}

bool SaveLock::HolderGone(const fs::path& path) {
    const int fd = m_ops.OpenForReading(Utf8Path::ToText(path));
    if (fd < 0) return false;  // gone already, or not to be read: try again
    FileOps::FileInfo info;
    char text[300];
    long got = m_ops.FileStatus(fd, info) == 0 ? m_ops.Read(fd, text, sizeof text) : -1;
    m_ops.Close(fd);
    if (got < 0) return false;
    const std::int64_t age = WallClockNs() - info.modifiedNs;
    if (age > LeftoverNs) return true;
    const std::string_view content(text, static_cast<std::size_t>(got));
    const std::size_t space = content.find(' ');
    long pid = 0;
    const bool named =
        space != std::string_view::npos && content.ends_with('\n') &&
        std::from_chars(content.data() + space + 1, content.data() + content.size() - 1, pid).ec ==
            std::errc();
    if (!named) return age > BeingWrittenNs;
    return content.substr(0, space) == m_ops.HostName() && !m_ops.ProcessRuns(pid);
}

bool SaveLock::Wait(std::chrono::steady_clock::time_point deadline,
                    std::chrono::milliseconds& pause, const std::function<void()>& pump) {
    if (m_ops.Now() >= deadline) return false;
    if (pump) pump();
    m_ops.Pause(pause);
    pause = std::min(pause * 2, LongestPause);
    return true;
}

void SaveLock::Release() {
    if (m_fd >= 0) {
        // The file stays for the next save: making and removing it at every
        // save would cost more than the lock. (Should anything remove it
        // while held, a waiter sees that once it has the lock, and opens
        // the name again.)
        m_ops.Close(m_fd);
        m_fd = -1;
    }
    if (!m_exclusive.empty()) {
        m_ops.Unlink(m_exclusive);
        m_exclusive.clear();
    }
}
