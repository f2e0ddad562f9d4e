#include "platform/ClaimLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace platform {

namespace {

int LockWithoutWaiting(int fd) {
    int result;
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

ClaimLock::Outcome ClaimLock::TryTake() {
    if (Holds()) return Outcome::Taken;
    for (;;) {
        // Never through a link, and never open to others.
        const int fd =
            ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            m_reason = std::strerror(errno);
            return Outcome::CannotOpen;
        }
        if (LockWithoutWaiting(fd) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return Outcome::Held;
            m_reason = std::strerror(error);
            return Outcome::CannotLock;
        }
        // A holder removes the file before it lets go, so the file opened
        // here may have been removed meanwhile, and another start may have
        // made and locked a new one under the name: only a lock on the file
        // the name leads to now is the claim.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(m_path.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            m_handle = fd;
            return Outcome::Taken;
        }
        ::close(fd);
    }
}

void ClaimLock::Release() {
    if (!Holds()) return;
    // Removed while still locked: a start that opened it meanwhile finds
    // its file gone from the name once it gets the lock, and tries again.
    ::unlink(m_path.c_str());
    ::close(static_cast<int>(m_handle));
    m_handle = NoHandle;
}

}  // namespace platform
