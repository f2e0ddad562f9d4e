#include "platform/FileClaim.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstring>

namespace platform {

namespace {

QString LastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

int LockWithoutWaiting(int fd) {
    int result;
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

FileClaim::FileClaim(const QString& path) : m_path(QFile::encodeName(path)) {}

FileClaim::~FileClaim() {
    Release();
}

FileClaim::Outcome FileClaim::TryTake() {
    if (m_fd >= 0) return Outcome::Taken;
    for (;;) {
        // Never through a link, and never open to others.
        const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                              S_IRUSR | S_IWUSR);
        if (fd < 0) {
            m_error = QStringLiteral("%1 lässt sich nicht öffnen: %2")
                          .arg(QFile::decodeName(m_path), LastError());
            return Outcome::Failed;
        }
        if (LockWithoutWaiting(fd) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return Outcome::Held;
            errno = error;
            m_error = QStringLiteral("%1 lässt sich nicht sperren: %2")
                          .arg(QFile::decodeName(m_path), LastError());
            return Outcome::Failed;
        }
        // A holder removes the file before it lets go, so the file opened
        // here may have been removed meanwhile, and another start may have
        // made and locked a new one under the name: only a lock on the file
        // the name leads to now is the claim.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(m_path.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            m_fd = fd;
            return Outcome::Taken;
        }
        ::close(fd);
    }
}

void FileClaim::Release() {
    if (m_fd < 0) return;
    // Removed while still locked: a start that opened it meanwhile finds
    // its file gone from the name once it gets the lock, and tries again.
    ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace platform
