#pragma once
// A child process that opens many connections to local sockets, sends
// nothing and holds them until it is ended: what a broken or hostile program
// of the same account can do to the window's sockets.

#include <sys/types.h>

#include <QString>
#include <QStringList>

class SocketFlood {
public:
    // Opens count connections, to each of paths in turn.
    SocketFlood(const QStringList& paths, int count);
    // Ends the child and with it every connection it holds.
    ~SocketFlood();
    SocketFlood(const SocketFlood&) = delete;
    SocketFlood& operator=(const SocketFlood&) = delete;

    // Waits until the child has made its connections, running this
    // thread's event loop meanwhile, so that a server here accepts them.
    // The number made (fewer when a connect failed), or -1 when the child
    // did not report in time.
    int WaitUntilConnected();
    // The child still holds its connections.
    bool Running() const;

private:
    pid_t m_child = -1;
    int m_report = -1;
};

// The sockets of the windows whose claims are kept under runtimeDir (as
// XDG_RUNTIME_DIR), one for each claim.
QStringList WindowSockets(const QString& runtimeDir);

// How many descriptors process ("self" or a process id) has open.
int OpenDescriptors(const QString& process = QStringLiteral("self"));
