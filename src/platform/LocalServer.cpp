#include "platform/LocalServer.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Connections accepted in one turn of the event loop: a stream of them must
// not keep the window from its own events. The notifier fires again for
// the rest.
constexpr int AcceptsPerTurn = 64;
// How long accepting rests when the process has no descriptor left for a
// connection: until then the queued connection would wake the loop again
// and again.
constexpr int ResumeAfterMs = 100;

QString LastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The socket's address, or nothing when the path does not fit in one.
std::optional<sockaddr_un> AddressOf(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

// The file mode keeps other users out; the credentials the kernel gives for
// the other end make sure of it, also where a mode is not enforced.
bool PeerIsThisUser(int fd) {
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

// Waits until fd is ready for events (or hung up); false at the deadline.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, int(deadline.remainingTime()));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

}  // namespace

LocalServer::LocalServer(QObject* parent) : QObject(parent) {
    m_late.setSingleShot(true);
    connect(&m_late, &QTimer::timeout, this, &LocalServer::DropLate);
    m_resume.setSingleShot(true);
    connect(&m_resume, &QTimer::timeout, this, [this] { m_incoming->setEnabled(true); });
}

LocalServer::~LocalServer() {
    for (auto& [fd, connection] : m_connections) {
        connection.notifier->setEnabled(false);
        ::close(fd);
    }
    if (m_fd < 0) return;
    m_incoming->setEnabled(false);
    ::close(m_fd);
    if (!m_path.isEmpty()) ::unlink(m_path.constData());
}

bool LocalServer::Listen(const QString& path, Answer answer) {
    const QByteArray native = QFile::encodeName(path);
    const std::optional<sockaddr_un> address = AddressOf(native);
    if (!address) {
        m_error = QStringLiteral("der Pfad ist für einen lokalen Socket zu lang");
        return false;
    }
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) {
        m_error = LastError();
        return false;
    }
    // The file that bind creates takes this mode, so that it is never open
    // to others, not even until a chmod.
    if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) {
        m_error = LastError();
        return false;
    }
    ::unlink(native.constData());
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        m_error = LastError();
        return false;
    }
    if (::listen(fd.get(), SOMAXCONN) != 0) {
        m_error = LastError();
        ::unlink(native.constData());
        return false;
    }
    m_fd = fd.release();
    m_path = native;
    m_answer = std::move(answer);
    m_incoming = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_incoming.get(), &QSocketNotifier::activated, this, &LocalServer::OnIncoming);
    return true;
}

void LocalServer::OnIncoming() {
    for (int accepted = 0; accepted < AcceptsPerTurn; ++accepted) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            Admit(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;  // none waiting any more
        // Out of descriptors or memory: the connection stays queued.
        m_incoming->setEnabled(false);
        m_resume.start(ResumeAfterMs);
        return;
    }
}

void LocalServer::Admit(int fd) {
    QByteArray received;
    // An asker sends its line right after connecting, so it is usually here
    // already and is answered however many others wait.
    if (!PeerIsThisUser(fd) || Serve(fd, received) == Progress::Done ||
        m_connections.size() >= size_t(MostPeers)) {
        ::close(fd);
        return;
    }
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, [this, fd] { OnReadable(fd); });
    m_connections[fd] =
        Connection{std::move(notifier), std::move(received), QDeadlineTimer(RequestDeadlineMs)};
    WatchDeadlines();
}

void LocalServer::OnReadable(int fd) {
    const auto found = m_connections.find(fd);
    if (found == m_connections.end()) return;
    if (Serve(fd, found->second.received) == Progress::Done) Drop(fd);
}

LocalServer::Progress LocalServer::Serve(int fd, QByteArray& received) {
    for (;;) {
        char buffer[LongestLine];
        const ssize_t got = ::read(fd, buffer, size_t(LongestLine - received.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Progress::Waiting : Progress::Done;
        }
        if (got == 0) return Progress::Done;  // closed before a whole line
        received.append(buffer, qsizetype(got));
        const qsizetype end = received.indexOf('\n');
        if (end >= 0) {
            const QByteArray answer = m_answer(received.left(end + 1));
            // A few bytes into a fresh connection's empty buffer: written at
            // once. Without a signal should the asker be gone already.
            if (!answer.isEmpty())
                ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            return Progress::Done;
        }
        if (received.size() >= LongestLine) return Progress::Done;
    }
}

void LocalServer::Drop(int fd) {
    const auto found = m_connections.find(fd);
    if (found == m_connections.end()) return;
    // Called from the notifier's own signal: it goes once that has returned.
    QSocketNotifier* notifier = found->second.notifier.release();
    notifier->setEnabled(false);
    notifier->setParent(this);  // gone with the server should no event loop run again
    notifier->deleteLater();
    m_connections.erase(found);
    ::close(fd);
    WatchDeadlines();
}

void LocalServer::DropLate() {
    std::vector<int> late;
    for (const auto& [fd, connection] : m_connections)
        if (connection.deadline.hasExpired()) late.push_back(fd);
    for (const int fd : late) Drop(fd);
    WatchDeadlines();
}

void LocalServer::WatchDeadlines() {
    if (m_connections.empty()) {
        m_late.stop();
        return;
    }
    qint64 soonest = RequestDeadlineMs;
    for (const auto& [fd, connection] : m_connections)
        soonest = std::min(soonest, connection.deadline.remainingTime());
    m_late.start(int(std::max<qint64>(soonest, 0)));
}

std::optional<QByteArray> LocalServer::Ask(const QString& path, const QByteArray& line,
                                           int deadlineMs) {
    const QDeadlineTimer deadline(deadlineMs);
    const std::optional<sockaddr_un> address = AddressOf(QFile::encodeName(path));
    if (!address) return std::nullopt;
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return std::nullopt;
    // A local connect is made or refused at once (no socket, nobody
    // listening, or a full queue); the caller tries again.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return std::nullopt;
    if (!PeerIsThisUser(fd.get())) return std::nullopt;

    for (qsizetype sent = 0; sent < line.size();) {
        if (!WaitFor(fd.get(), POLLOUT, deadline)) return std::nullopt;
        const ssize_t wrote =
            ::send(fd.get(), line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (wrote < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return std::nullopt;
        if (wrote > 0) sent += wrote;
    }

    QByteArray answer;
    while (!answer.contains('\n')) {
        if (answer.size() >= LongestLine || !WaitFor(fd.get(), POLLIN, deadline))
            return std::nullopt;
        char buffer[LongestLine];
        const ssize_t got = ::read(fd.get(), buffer, size_t(LongestLine - answer.size()));
        if (got == 0) return std::nullopt;  // closed without an answer
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return std::nullopt;
        }
        answer.append(buffer, qsizetype(got));
    }
    return answer.left(answer.indexOf('\n') + 1);
}

}  // namespace platform
