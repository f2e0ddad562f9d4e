#pragma once
// An exclusive claim on a file name, held by an open file with flock(2) on
// it. The kernel ends the claim with the process that holds it, however that
// process ends, so a claim is never stale and nothing needs to be written or
// synced to take one: the file stays empty.

#include <QByteArray>
#include <QString>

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
    ~FileClaim();
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    // Takes the claim when nobody holds it; never waits.
    Outcome TryTake();
    // Removes the file and ends the claim; nothing when it is not held.
    void Release();
    bool Holds() const { return m_fd >= 0; }
    const QString& ErrorString() const { return m_error; }

private:
    QByteArray m_path;
    QString m_error;
    int m_fd = -1;
};

}  // namespace platform
