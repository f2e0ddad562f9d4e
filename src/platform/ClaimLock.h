#pragma once
// The system's half of a claim on a file name (FileClaim): an open file that
// no other start can lock while this one holds it. The kernel ends the claim
// with the process that holds it, however that process ends, so a claim is
// never stale. Standard library only, so that it builds and is tested on
// every system without Qt.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

namespace platform {

class ClaimLock {
public:
    enum class Outcome {
        Taken,       // this process holds the claim now
        Held,        // another open file holds it
        CannotOpen,  // the file could not be made or opened; Reason() says why
        CannotLock,  // it was opened but could not be locked; Reason() says why
    };

    explicit ClaimLock(std::filesystem::path path) : m_path(std::move(path)) {}
    // Gives the claim up.
    ~ClaimLock() { Release(); }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

    // Takes the claim when nobody holds it; never waits. Never through a
    // link planted at the name.
    Outcome TryTake();
    // Removes the file and ends the claim; nothing when it is not held.
    void Release();
    bool Holds() const { return m_handle != NoHandle; }
    // The system's reason for the last failure, UTF-8.
    const std::string& Reason() const { return m_reason; }

private:
    // A descriptor on POSIX systems, a HANDLE on Windows: -1 is neither.
    static constexpr std::intptr_t NoHandle = -1;

    std::filesystem::path m_path;
    std::string m_reason;
    std::intptr_t m_handle = NoHandle;
};

}  // namespace platform
