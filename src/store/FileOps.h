#pragma once
// Every call the store makes to the operating system, behind one small
// interface: reading the list, looking at paths, the data directory, the home
// directory, the directory listing and the rewrite. Each call is virtual, so
// that a test can make any one of them fail, and a port needs only this class.
// Calls that can fail return -1 (or a negative count) with errno set. Paths
// and texts are UTF-8.
//
// FileOps.cpp makes the calls on POSIX systems, FileOpsWindows.cpp on
// Windows; the build takes one of them. On Windows errno is the nearest of
// the system's error (SystemReason.h names the others), an owner is the
// account whose files these are (AccountId) or another, and the permission
// bits say only what the access list grants everybody: 0700, with 0044 for
// reading and 0022 for writing (making files in a folder) where everybody,
// all users or all signed-in users may.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FileOps {
public:
    // What a status call tells about a file.
    struct FileInfo {
        enum class Kind { Regular, Directory, SymbolicLink, Other };
        Kind kind = Kind::Other;
        std::uint64_t size = 0;
        unsigned mode = 0;  // the permission bits (on Windows, see above)
        unsigned owner = 0;
        unsigned group = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t modifiedNs = 0;  // last modification, ns since the epoch
        // Last change of the data or the status, ns since the epoch: unlike
        // the modification time, no program can set it back.
        std::int64_t changedNs = 0;
    };

    virtual ~FileOps() = default;

    // Reading. OpenForReading returns a descriptor. It never blocks (a FIFO
    // without a writer, a device) and never follows a symbolic link at path
    // itself.
    virtual int OpenForReading(const std::string& path);
    virtual int FileStatus(int fd, FileInfo& info);
    // Reads up to size bytes; returns how many (0 at the end), or -1.
    virtual long Read(int fd, char* data, std::size_t size);

    // Looking at a path: PathStatus follows symbolic links, LinkStatus does not.
    virtual int PathStatus(const std::string& path, FileInfo& info);
    virtual int LinkStatus(const std::string& path, FileInfo& info);
    // Where a symbolic link points, as written in the link.
    virtual int ReadLink(const std::string& path, std::string& target);
    virtual int MakeDirectory(const std::string& path, unsigned mode);
    // Sets the permission bits exactly, whatever the umask.
    virtual int ChangeMode(const std::string& path, unsigned mode);

    // The environment variable, or nothing where it is unset.
    virtual std::optional<std::string> Environment(const std::string& name);
    // The home directory of the user's account; empty when there is none.
    virtual std::string AccountHome();
    // The account the program's files belong to (the effective user id).
    virtual unsigned AccountId();
    // Windows only, empty elsewhere: the system's Windows folder, and the
    // user's local application data (FOLDERID_LocalAppData).
    virtual std::string WindowsFolder();
    virtual std::string LocalAppData();

    // Writing. CreateTemp makes a new file with the given permission bits
    // and returns a descriptor. A name ending in "XXXXXX" gets those replaced
    // by a unique choice; any other name must not exist yet (not even as a
    // symbolic link).
    virtual int CreateTemp(std::string& pathTemplate, unsigned mode);
    // Gives the file another owner and group (only root may).
    virtual int ChangeOwner(int fd, unsigned owner, unsigned group);

    // Serialising saves: a lock file opened (made where missing, mode 0600,
    // never through a symbolic link), and an exclusive advisory lock on it
    // that does not wait (-1 with EWOULDBLOCK while another holds it, ENOLCK
    // where the file system keeps no locks). Closing releases the lock.
    virtual int OpenLockFile(const std::string& path);
    virtual int TryLock(int fd);
    // For a lock without the kernel's help: who holds it, and whether that
    // process still runs (true where that cannot be told).
    virtual std::string HostName();
    virtual long ProcessId();
    virtual bool ProcessRuns(long pid);
    // The clock a save waits by, and the wait itself, so that a test can
    // let time pass without waiting.
    virtual std::chrono::steady_clock::time_point Now();
    virtual void Pause(std::chrono::milliseconds duration);
    // The time of day that files' times are compared with, ns since the epoch.
    virtual std::int64_t WallClockNs();
    // Writes some of the bytes; returns how many, or -1.
    virtual long Write(int fd, const char* data, std::size_t size);
    // Sets the file's modification time, nanoseconds since the epoch (the
    // file system may keep it less finely).
    virtual int SetModified(int fd, std::int64_t modifiedNs);
    virtual int Sync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const std::string& from, const std::string& to);
    virtual int SyncDirectory(const std::string& directory);
    virtual int Unlink(const std::string& path);

    // The real calls.
    static FileOps& System();
};
