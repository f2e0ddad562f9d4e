#pragma once
// A local stream socket on a path in the file system that only processes of
// this user can reach. Every connection sends one line and gets one line
// back. Built on AF_UNIX and QSocketNotifier rather than Qt's network
// module, whose library and its Kerberos and proxy dependencies would be
// loaded at every start for this one small exchange.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace platform {

class LocalServer : public QObject {
    Q_OBJECT
public:
    // The answer to a request line (with its LF); an empty answer closes the
    // connection without one.
    using Answer = std::function<QByteArray(const QByteArray& line)>;

    // Longest request line, LF included; a longer one closes the connection.
    static constexpr qsizetype LongestLine = 64;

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
    };

    void OnIncoming();
    void OnReadable(int fd);
    void Drop(int fd);

    int m_fd = -1;
    QByteArray m_path;
    QString m_error;
    Answer m_answer;
    std::unique_ptr<QSocketNotifier> m_incoming;
    std::map<int, Connection> m_connections;
};

}  // namespace platform
