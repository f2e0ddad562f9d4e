#pragma once
// The system's calls behind LocalServer: a local stream socket (AF_UNIX) on
// a path, every one non-blocking and closed on exec, so that the server can
// wait for them in the window's event loop. Standard library only, so that
// it builds and is tested on every system without Qt. Windows has AF_UNIX
// from Windows 10 version 1803 on.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::LocalSocket {

// A descriptor on POSIX systems, a SOCKET on Windows; what QSocketNotifier
// takes for either.
using Handle = std::intptr_t;
inline constexpr Handle NoSocket = -1;

// Whether the system has local sockets at all (an old Windows has not);
// reason says why not.
bool Available(std::string& reason);

// Whether path fits into a socket's address.
bool Fits(const std::filesystem::path& path);

// A socket listening on path, which only this user can connect to; a
// socket file left at path is replaced. NoSocket with the system's reason
// (UTF-8) when it cannot be made.
Handle Listen(const std::filesystem::path& path, std::string& reason);

enum class Accepted {
    One,             // accepted holds the new connection
    NoneWaiting,     // nobody waits to connect any more
    TryAgain,        // a connection gave up before it was accepted
    OutOfResources,  // no descriptor or memory left; the connection stays queued
};
Accepted Accept(Handle listener, Handle& accepted);

// A connection to the socket listening on path, or NoSocket when there is
// none, nobody listens, or its queue is full. A local connection is made
// or refused at once; where the system makes one wait, at most deadlineMs.
Handle Connect(const std::filesystem::path& path, int deadlineMs);

// Whether the process at the other end runs as this user.
bool PeerIsThisUser(Handle socket);

// What Receive and Send give besides a count of bytes: 0 from Receive is the
// end of the stream.
inline constexpr std::ptrdiff_t WouldBlock = -1;
inline constexpr std::ptrdiff_t Broken = -2;
std::ptrdiff_t Receive(Handle socket, char* data, std::size_t size);
// Never raises a signal should the other end be gone.
std::ptrdiff_t Send(Handle socket, const char* data, std::size_t size);

enum class Ready { ToRead, ToWrite };
// Waits until socket is ready, or hung up; false after timeoutMs.
bool WaitUntil(Handle socket, Ready ready, int timeoutMs);

void Close(Handle socket);
// Removes the socket file at path, if any.
void Remove(const std::filesystem::path& path);

}  // namespace platform::LocalSocket
