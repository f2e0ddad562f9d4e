#include "platform/LocalServer.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/NativePath.h"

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

class OwnedSocket {
public:
    explicit OwnedSocket(LocalSocket::Handle handle) : m_handle(handle) {}
    ~OwnedSocket() { LocalSocket::Close(m_handle); }
    OwnedSocket(const OwnedSocket&) = delete;
    OwnedSocket& operator=(const OwnedSocket&) = delete;
    LocalSocket::Handle get() const { return m_handle; }

private:
    LocalSocket::Handle m_handle;
};

int Remaining(const QDeadlineTimer& deadline) {
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

}  // namespace

LocalServer::LocalServer(QObject* parent) : QObject(parent) {
    m_late.setSingleShot(true);
    connect(&m_late, &QTimer::timeout, this, &LocalServer::DropLate);
    m_resume.setSingleShot(true);
    connect(&m_resume, &QTimer::timeout, this, [this] { m_incoming->setEnabled(true); });
}

LocalServer::~LocalServer() {
    for (auto& [connected, connection] : m_connections) {
        connection.notifier->setEnabled(false);
        LocalSocket::Close(connected);
    }
    if (m_socket == LocalSocket::NoSocket) return;
    m_incoming->setEnabled(false);
    LocalSocket::Close(m_socket);
    LocalSocket::Remove(m_path);
}

bool LocalServer::Listen(const QString& path, Answer answer) {
    const std::filesystem::path native = NativePath(path);
    if (!LocalSocket::Fits(native)) {
        m_error = QStringLiteral("der Pfad ist für einen lokalen Socket zu lang");
        return false;
    }
    std::string reason;
    const LocalSocket::Handle listening = LocalSocket::Listen(native, reason);
    if (listening == LocalSocket::NoSocket) {
        m_error = QString::fromStdString(reason);
        return false;
    }
    m_socket = listening;
    m_path = native;
    m_answer = std::move(answer);
    m_incoming = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
    connect(m_incoming.get(), &QSocketNotifier::activated, this, &LocalServer::OnIncoming);
    return true;
}

void LocalServer::OnIncoming() {
    for (int accepted = 0; accepted < AcceptsPerTurn; ++accepted) {
        LocalSocket::Handle connected = LocalSocket::NoSocket;
        switch (LocalSocket::Accept(m_socket, connected)) {
            case LocalSocket::Accepted::One:
                Admit(connected);
                continue;
            case LocalSocket::Accepted::TryAgain:
                continue;
            case LocalSocket::Accepted::NoneWaiting:
                return;
            case LocalSocket::Accepted::OutOfResources:
                // The connection stays queued.
                m_incoming->setEnabled(false);
                m_resume.start(ResumeAfterMs);
                return;
        }
    }
}

void LocalServer::Admit(Socket connected) {
    QByteArray received;
    // An asker sends its line right after connecting, so it is usually here
    // already and is answered however many others wait.
    if (!LocalSocket::PeerIsThisUser(connected) || Serve(connected, received) == Progress::Done ||
        m_connections.size() >= size_t(MostPeers)) {
        LocalSocket::Close(connected);
        return;
    }
    auto notifier = std::make_unique<QSocketNotifier>(connected, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this,
            [this, connected] { OnReadable(connected); });
    m_connections[connected] =
        Connection{std::move(notifier), std::move(received), QDeadlineTimer(RequestDeadlineMs)};
    WatchDeadlines();
}

void LocalServer::OnReadable(Socket connected) {
    const auto found = m_connections.find(connected);
    if (found == m_connections.end()) return;
    if (Serve(connected, found->second.received) == Progress::Done) Drop(connected);
}

LocalServer::Progress LocalServer::Serve(Socket connected, QByteArray& received) {
    for (;;) {
        char buffer[LongestLine];
        const std::ptrdiff_t got =
            LocalSocket::Receive(connected, buffer, size_t(LongestLine - received.size()));
        if (got == LocalSocket::WouldBlock) return Progress::Waiting;
        // Closed before a whole line, or broken.
        if (got <= 0) return Progress::Done;
        received.append(buffer, qsizetype(got));
        const qsizetype end = received.indexOf('\n');
        if (end >= 0) {
            const QByteArray answer = m_answer(received.left(end + 1));
            // A few bytes into a fresh connection's empty buffer: written at
            // once, whether or not the asker is still there.
            if (!answer.isEmpty())
                LocalSocket::Send(connected, answer.constData(), size_t(answer.size()));
            return Progress::Done;
        }
        if (received.size() >= LongestLine) return Progress::Done;
    }
}

void LocalServer::Drop(Socket connected) {
    const auto found = m_connections.find(connected);
    if (found == m_connections.end()) return;
    // Called from the notifier's own signal: it goes once that has returned.
    QSocketNotifier* notifier = found->second.notifier.release();
    notifier->setEnabled(false);
    notifier->setParent(this);  // gone with the server should no event loop run again
    notifier->deleteLater();
    m_connections.erase(found);
    LocalSocket::Close(connected);
    WatchDeadlines();
}

void LocalServer::DropLate() {
    std::vector<Socket> late;
    for (const auto& [connected, connection] : m_connections)
        if (connection.deadline.hasExpired()) late.push_back(connected);
    for (const Socket connected : late) Drop(connected);
    WatchDeadlines();
}

void LocalServer::WatchDeadlines() {
    if (m_connections.empty()) {
        m_late.stop();
        return;
    }
    qint64 soonest = RequestDeadlineMs;
    for (const auto& [connected, connection] : m_connections)
        soonest = std::min(soonest, connection.deadline.remainingTime());
    m_late.start(int(std::max<qint64>(soonest, 0)));
}

std::optional<QByteArray> LocalServer::Ask(const QString& path, const QByteArray& line,
                                           int deadlineMs) {
    const QDeadlineTimer deadline(deadlineMs);
    const OwnedSocket asker(LocalSocket::Connect(NativePath(path), deadlineMs));
    if (asker.get() == LocalSocket::NoSocket || !LocalSocket::PeerIsThisUser(asker.get()))
        return std::nullopt;

    for (qsizetype sent = 0; sent < line.size();) {
        if (!LocalSocket::WaitUntil(asker.get(), LocalSocket::Ready::ToWrite, Remaining(deadline)))
            return std::nullopt;
        const std::ptrdiff_t wrote =
            LocalSocket::Send(asker.get(), line.constData() + sent, size_t(line.size() - sent));
        if (wrote == LocalSocket::Broken) return std::nullopt;
        if (wrote > 0) sent += wrote;
    }

    QByteArray answer;
    while (!answer.contains('\n')) {
        if (answer.size() >= LongestLine ||
            !LocalSocket::WaitUntil(asker.get(), LocalSocket::Ready::ToRead, Remaining(deadline)))
            return std::nullopt;
        char buffer[LongestLine];
        const std::ptrdiff_t got =
            LocalSocket::Receive(asker.get(), buffer, size_t(LongestLine - answer.size()));
        if (got == 0 || got == LocalSocket::Broken)
            return std::nullopt;  // closed without an answer
        if (got > 0) answer.append(buffer, qsizetype(got));
    }
    return answer.left(answer.indexOf('\n') + 1);
}

}  // namespace platform
