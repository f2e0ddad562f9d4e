// clang-format off
#include <winsock2.h>
#include <afunix.h>
#include <windows.h>
// clang-format on

#include <cstring>
#include <optional>
#include <vector>

#include "platform/LocalSocket.h"
#include "platform/WindowsAccount.h"
#include "platform/WindowsMessage.h"
#include "store/Utf8Path.h"

namespace platform::LocalSocket {

namespace {

// Winsock is started once for the process and stays for its life.
int Started() {
    static const int error = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return error;
}

SOCKET SocketOf(Handle handle) {
    return static_cast<SOCKET>(handle);
}

// The socket's address (a path in UTF-8), or nothing when it does not fit.
std::optional<sockaddr_un> AddressOf(const std::filesystem::path& path) {
    const std::string utf8 = Utf8Path::ToText(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (utf8.empty() || utf8.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, utf8.data(), utf8.size());
    return address;
}

bool MakeNonBlocking(SOCKET socket) {
    u_long on = 1;
    return ioctlsocket(socket, FIONBIO, &on) == 0;
}

// Non-blocking, and not inherited by processes this one starts.
SOCKET NewSocket() {
    if (Started() != 0) return INVALID_SOCKET;
    const SOCKET socket =
        WSASocketW(AF_UNIX, SOCK_STREAM, 0, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket != INVALID_SOCKET && !MakeNonBlocking(socket)) {
        closesocket(socket);
        return INVALID_SOCKET;
    }
    return socket;
}

}  // namespace

bool Available(std::string& reason) {
    const SOCKET socket = NewSocket();
    if (socket == INVALID_SOCKET) {
        const int error = Started() != 0 ? Started() : WSAGetLastError();
        reason = WindowsMessage(static_cast<unsigned long>(error));
        return false;
    }
    closesocket(socket);
    return true;
}

bool Fits(const std::filesystem::path& path) {
    return AddressOf(path).has_value();
}

Handle Listen(const std::filesystem::path& path, std::string& reason) {
    const std::optional<sockaddr_un> address = AddressOf(path);
    const SOCKET socket = address ? NewSocket() : INVALID_SOCKET;
    if (socket == INVALID_SOCKET) {
        reason = WindowsMessage(address ? static_cast<unsigned long>(WSAGetLastError())
                                        : static_cast<unsigned long>(ERROR_FILENAME_EXCED_RANGE));
        return NoSocket;
    }
    // The socket file takes the access list of its folder, which only the
    // user can reach: that keeps other users from connecting.
    DeleteFileW(path.c_str());
    if (bind(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        listen(socket, SOMAXCONN) != 0) {
        reason = WindowsMessage(static_cast<unsigned long>(WSAGetLastError()));
        closesocket(socket);
        DeleteFileW(path.c_str());
        return NoSocket;
    }
    return static_cast<Handle>(socket);
}

Accepted Accept(Handle listener, Handle& accepted) {
    const SOCKET socket = accept(SocketOf(listener), nullptr, nullptr);
    if (socket == INVALID_SOCKET) {
        switch (WSAGetLastError()) {
            case WSAEWOULDBLOCK:
                return Accepted::NoneWaiting;
            case WSAEINTR:
            case WSAECONNRESET:
            case WSAECONNABORTED:
                return Accepted::TryAgain;
            default:
                return Accepted::OutOfResources;
        }
    }
    // An accepted socket is inheritable and, where the listener was never
    // watched, blocking.
    if (!SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0) ||
        !MakeNonBlocking(socket)) {
        closesocket(socket);
        return Accepted::TryAgain;
    }
    accepted = static_cast<Handle>(socket);
    return Accepted::One;
}

Handle Connect(const std::filesystem::path& path, int deadlineMs) {
    const std::optional<sockaddr_un> address = AddressOf(path);
    if (!address) return NoSocket;
    const SOCKET socket = NewSocket();
    if (socket == INVALID_SOCKET) return NoSocket;
    bool connected =
        connect(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    // A non-blocking connect may be finished after the call.
    if (!connected && WSAGetLastError() == WSAEWOULDBLOCK &&
        WaitUntil(static_cast<Handle>(socket), Ready::ToWrite, deadlineMs)) {
        int error = 0;
        int size = sizeof error;
        connected =
            getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
            error == 0;
    }
    if (!connected) {
        closesocket(socket);
        return NoSocket;
    }
    return static_cast<Handle>(socket);
}

// The folder of the socket file, which only the user can reach, keeps other
// users out; the process at the other end, which the system names, makes
// sure of it.
bool PeerIsThisUser(Handle socket) {
    ULONG pid = 0;
    DWORD size = 0;
    if (WSAIoctl(SocketOf(socket), SIO_AF_UNIX_GETPEERPID, nullptr, 0, &pid, sizeof pid, &size,
                 nullptr, nullptr) != 0 ||
        size != sizeof pid)
        return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return false;  // another user's, or gone
    std::vector<BYTE> peer = UserOf(process);
    CloseHandle(process);
    std::vector<BYTE> self = UserOf(GetCurrentProcess());
    return !peer.empty() && !self.empty() && EqualSid(peer.data(), self.data());
}

std::ptrdiff_t Receive(Handle socket, char* data, std::size_t size) {
    const int got = recv(SocketOf(socket), data, static_cast<int>(size), 0);
    if (got >= 0) return got;
    return WSAGetLastError() == WSAEWOULDBLOCK ? WouldBlock : Broken;
}

std::ptrdiff_t Send(Handle socket, const char* data, std::size_t size) {
    // Windows raises no signal for a closed connection.
    const int sent = send(SocketOf(socket), data, static_cast<int>(size), 0);
    if (sent >= 0) return sent;
    return WSAGetLastError() == WSAEWOULDBLOCK ? WouldBlock : Broken;
}

bool WaitUntil(Handle socket, Ready ready, int timeoutMs) {
    WSAPOLLFD watched{SocketOf(socket), short(ready == Ready::ToRead ? POLLRDNORM : POLLWRNORM), 0};
    return WSAPoll(&watched, 1, timeoutMs) > 0;
}

void Close(Handle socket) {
    if (socket != NoSocket) closesocket(SocketOf(socket));
}

void Remove(const std::filesystem::path& path) {
    DeleteFileW(path.c_str());
}

}  // namespace platform::LocalSocket
