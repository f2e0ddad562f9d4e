#include "store/FileOps.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int FileOps::CreateTemp(std::string& pathTemplate, unsigned mode) {
    int fd = ::mkostemp(pathTemplate.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Changing the mode dirties the inode, which the fsync then has to write:
    // only when the umask left it otherwise.
    struct stat st {};
    if (::fstat(fd, &st) != 0 ||
        ((st.st_mode & 07777) != mode && ::fchmod(fd, static_cast<mode_t>(mode)) != 0)) {
        int saved = errno;
        ::close(fd);
        ::unlink(pathTemplate.c_str());
        errno = saved;
        return -1;
    }
    return fd;
}

long FileOps::Write(int fd, const char* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}

int FileOps::Sync(int fd) {
    return ::fsync(fd);
}

int FileOps::Close(int fd) {
    return ::close(fd);
}

int FileOps::Rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str());
}

int FileOps::SyncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = ::fsync(fd);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return rc;
}

int FileOps::Unlink(const std::string& path) {
    return ::unlink(path.c_str());
}

FileOps& FileOps::System() {
    static FileOps ops;
    return ops;
}
