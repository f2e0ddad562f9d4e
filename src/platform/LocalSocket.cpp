#include "platform/LocalSocket.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace platform::LocalSocket {

namespace {

// The socket's address, or nothing when the path does not fit in one.
std::optional<sockaddr_un> AddressOf(const std::filesystem::path& path) {
    const std::string& native = path.native();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.empty() || native.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, native.data(), native.size());
    return address;
}

int NewSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

}  // namespace

bool Available(std::string&) {
    return true;
}

bool Fits(const std::filesystem::path& path) {
    return AddressOf(path).has_value();
}

Handle Listen(const std::filesystem::path& path, std::string& reason) {
    const std::optional<sockaddr_un> address = AddressOf(path);
    const int fd = address ? NewSocket() : -1;
    if (fd < 0) {
        reason = std::strerror(address ? errno : ENAMETOOLONG);
        return NoSocket;
    }
    const auto fail = [&](bool made) {
        reason = std::strerror(errno);
        ::close(fd);
        if (made) ::unlink(path.c_str());
        return NoSocket;
    };
    // The file that bind creates takes this mode, so that it is never open
    // to others, not even until a chmod.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) return fail(false);
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return fail(false);
    if (::listen(fd, SOMAXCONN) != 0) return fail(true);
    return fd;
}

Accepted Accept(Handle listener, Handle& accepted) {
    const int fd = ::accept4(int(listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
        accepted = fd;
        return Accepted::One;
    }
    if (errno == EINTR || errno == ECONNABORTED) return Accepted::TryAgain;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Accepted::NoneWaiting;
    return Accepted::OutOfResources;
}

Handle Connect(const std::filesystem::path& path, int) {
    const std::optional<sockaddr_un> address = AddressOf(path);
    if (!address) return NoSocket;
    const int fd = NewSocket();
    if (fd < 0) return NoSocket;
    // Made or refused at once (no socket, nobody listening, or a full
    // queue); the caller tries again.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        ::close(fd);
        return NoSocket;
    }
    return fd;
}

// The file mode keeps other users out; the credentials the kernel gives for
// the other end make sure of it, also where a mode is not enforced.
bool PeerIsThisUser(Handle socket) {
    const int fd = int(socket);
#if defined(SO_PEERCRED)
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::geteuid();
#endif
}

std::ptrdiff_t Receive(Handle socket, char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(int(socket), data, size);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? WouldBlock : Broken;
    }
}

std::ptrdiff_t Send(Handle socket, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t sent = ::send(int(socket), data, size, MSG_NOSIGNAL);
        if (sent >= 0) return sent;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? WouldBlock : Broken;
    }
}

bool WaitUntil(Handle socket, Ready ready, int timeoutMs) {
    for (;;) {
        pollfd watched{int(socket), short(ready == Ready::ToRead ? POLLIN : POLLOUT), 0};
        const int count = ::poll(&watched, 1, timeoutMs);
        if (count > 0) return true;
        if (count == 0 || errno != EINTR) return false;
    }
}

void Close(Handle socket) {
    if (socket >= 0) ::close(int(socket));
}

void Remove(const std::filesystem::path& path) {
    ::unlink(path.c_str());
}

}  // namespace platform::LocalSocket
