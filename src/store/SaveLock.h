#pragma once
// Saves of one list, one at a time among the processes of the account.
//
// The lock is a file in a folder that is the account's alone (the runtime
// directory, else the cache directory), named by the identity of the list's
// directory and the list's name: every path to the list, through links or
// bind mounts, finds the same lock, and no other account can open it, so
// none can hold up a save. The kernel's flock on it ends with its holder.
// Where the file system keeps no such locks (ENOLCK, as some network file
// systems), a lock file made exclusively, with the holder's host and
// process in it, stands in; one whose holder has ended is taken over.
// Where neither can be had, there is no save.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "store/FileOps.h"

class SaveLock {
public:
    enum class Outcome {
        Held,         // this process holds the lock until Release or the end of this
        Busy,         // another process of the account held it for all of Patience
        Unavailable,  // no lock to be had; Error() says why
    };

    // A save takes well under a second; a lock held longer than this is
    // not going to be let go of soon.
    static constexpr std::chrono::seconds Patience{10};

    explicit SaveLock(FileOps& ops) : m_ops(ops) {}
    ~SaveLock() { Release(); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Waits for the lock of the list name in directory (which exists) for at
    // most Patience, running pump between tries so that a window repaints.
    // The directory is looked at for its identity, unless the caller has
    // just done so (looked).
    Outcome Acquire(const std::filesystem::path& directory, const std::string& name,
                    const std::function<void()>& pump, const FileOps::FileInfo* looked = nullptr);
    void Release();
    // errno of what failed, for Unavailable.
    int Error() const { return m_error; }

    // The folder the locks are kept in, made where missing; empty with
    // errno set where there is none that is the account's alone.
    static std::filesystem::path Folder(FileOps& ops);

private:
    Outcome AcquireExclusive(const std::filesystem::path& path,
                             std::chrono::steady_clock::time_point deadline,
                             const std::function<void()>& pump);
    bool HolderGone(const std::filesystem::path& path);
    bool Wait(std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds& pause,
              const std::function<void()>& pump);

    FileOps& m_ops;
    int m_fd = -1;
    std::string m_path;       // the flock's file
    std::string m_exclusive;  // or the exclusive lock file
    int m_error = 0;
};
