#pragma once
// An exclusive claim on a file name, held by an open file that no other
// start can lock (ClaimLock). The kernel ends the claim with the process
// that holds it, however that process ends, so a claim is never stale and
// nothing needs to be written or synced to take one: the file stays empty.

#include <QString>

#include "platform/ClaimLock.h"

namespace platform {

class FileClaim {
public:
    enum class Outcome {
        Taken,   // this process holds the claim now
        Held,    // another open file holds it
        Failed,  // the file could not be opened or locked; ErrorString() says why
    };

    explicit FileClaim(const QString& path);
    // Gives the claim up.
    ~FileClaim() = default;
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    // Takes the claim when nobody holds it; never waits.
    Outcome TryTake();
    // Removes the file and ends the claim; nothing when it is not held.
    void Release() { m_lock.Release(); }
    bool Holds() const { return m_lock.Holds(); }
    const QString& ErrorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    ClaimLock m_lock;
};

}  // namespace platform
