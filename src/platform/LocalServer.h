#pragma once
// A local stream socket on a path in the file system that only processes of
// this user can reach. Every connection sends one line and gets one line
// back. Built on AF_UNIX (LocalSocket) and QSocketNotifier rather than Qt's
// network module, whose library and its Kerberos and proxy dependencies would be
// loaded at every start for this one small exchange.
//
// The server runs in the window's event loop, so nobody who connects may
// hold it up or use up its descriptors: a request that has come with its
// connection is answered at once; otherwise at most MostPeers connections
// wait for their line, each at most RequestDeadlineMs, and any beyond them
// are closed as soon as they are accepted. Accepting stops for a moment
// when the process has no descriptor left, and takes up again by itself.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/LocalSocket.h"

class QSocketNotifier;

namespace platform {

class LocalServer : public QObject {
    Q_OBJECT
public:
    // The answer to a request line (with its LF); an empty answer closes the
    // connection without one. Called while the server reads: it must not
    // destroy the server (a queued call can).
    using Answer = std::function<QByteArray(const QByteArray& line)>;

    // Longest request line, LF included; a longer one closes the connection.
    static constexpr qsizetype LongestLine = 64;
    // Connections kept open at once while they wait for their line.
    static constexpr int MostPeers = 4;
    // How long a connection may take to send its whole line.
    static constexpr int RequestDeadlineMs = 1000;

    explicit LocalServer(QObject* parent = nullptr);
    // Stops listening and removes the socket file.
    ~LocalServer() override;

    // Listens on path, replacing a socket file left there: the caller must
    // own the path (hold its claim). false with ErrorString() when it cannot.
    bool Listen(const QString& path, Answer answer);
    const QString& ErrorString() const { return m_error; }

    // Sends line to the server listening on path and returns its answer
    // line, or nothing when there is no server, it belongs to another user,
    // or it does not answer within deadlineMs. Blocks; needs no event loop.
    static std::optional<QByteArray> Ask(const QString& path, const QByteArray& line,
                                         int deadlineMs);

private:
    struct Connection {
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray received;
        QDeadlineTimer deadline;
    };
    enum class Progress { Waiting, Done };

    using Socket = LocalSocket::Handle;

    void OnIncoming();
    void Admit(Socket socket);
    void OnReadable(Socket socket);
    // Reads what has come on socket and answers a whole line; Done when the
    // connection is finished with (answered, closed by the peer, or broken).
    Progress Serve(Socket socket, QByteArray& received);
    void Drop(Socket socket);
    void DropLate();
    void WatchDeadlines();

    Socket m_socket = LocalSocket::NoSocket;
    std::filesystem::path m_path;
    QString m_error;
    Answer m_answer;
    std::unique_ptr<QSocketNotifier> m_incoming;
    std::map<Socket, Connection> m_connections;
    QTimer m_late;    // at the earliest deadline of a waiting connection
    QTimer m_resume;  // accepting again after the descriptors ran out
};

}  // namespace platform
