#include "window/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr QByteArrayView RaiseRequest = "raise\n";
constexpr QByteArrayView RaisedAnswer = "ok\n";
constexpr qint64 LongestRequest = 64;

// How long a start keeps trying to reach the window that holds its list:
// that window may itself be starting, or reading a long list.
constexpr int AnswerDeadlineMs = 3000;
constexpr int RetryPauseMs = 50;

// The user's runtime directory (private to the user, emptied at logout),
// with a directory of our own in it.
QString ClaimDirectory() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    const QString directory = runtime + QStringLiteral("/riegelkammer");
    QDir().mkdir(directory,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QDir(directory).exists() ? directory : QString();
}

}  // namespace

SingleInstance::SingleInstance(const fs::path& listPath, QObject* parent) : QObject(parent) {
    const QString directory = ClaimDirectory();
    if (directory.isEmpty()) return;
    const QString name = directory + QLatin1Char('/') + ClaimName(listPath);
    m_lockPath = name + QStringLiteral(".lock");
    m_socketPath = name + QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ClaimName(const fs::path& listPath) {
    // Links followed, "." and ".." resolved, also where the file does not
    // exist yet: every path to one file gives one name.
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(listPath, ec), ec);
    if (ec) canonical = fs::absolute(listPath, ec).lexically_normal();
    const QByteArray bytes = QFile::encodeName(QString::fromStdString(canonical.string()));
    // A hash keeps the socket's path short (at most 107 bytes), whatever the
    // list's path.
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(24));
}

SingleInstance::Outcome SingleInstance::Claim() {
    if (m_lockPath.isEmpty()) {
        m_reason = QStringLiteral("there is no private runtime directory to keep the claim in");
        return Outcome::NoClaim;
    }
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Held for the whole run: only a holder that is gone makes it stale,
    // never its age.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(AnswerDeadlineMs);
    for (;;) {
        if (m_lock->tryLock(0)) {
            if (Listen()) return Outcome::Claimed;
            // A claim nobody can reach would only make later starts wait.
            m_lock->unlock();
            return Outcome::NoClaim;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_reason = QStringLiteral("cannot create %1").arg(m_lockPath);
            return Outcome::NoClaim;
        }
        if (AskHolder()) return Outcome::HandedOver;
        if (deadline.hasExpired()) {
            m_reason = QStringLiteral("the window that has this list open does not answer");
            return Outcome::HolderSilent;
        }
        QThread::msleep(RetryPauseMs);
    }
}

bool SingleInstance::Listen() {
    // A socket left by a killed holder; the lock says it is ours now.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_reason =
            QStringLiteral("cannot listen on %1: %2").arg(m_socketPath, m_server->errorString());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
    return true;
}

bool SingleInstance::AskHolder() {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(500)) return false;
    socket.write(RaiseRequest.data(), RaiseRequest.size());
    if (!socket.waitForBytesWritten(1000)) return false;
    const QDeadlineTimer deadline(AnswerDeadlineMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine(LongestRequest) == RaisedAnswer;
}

void SingleInstance::OnConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > LongestRequest) socket->abort();
                return;
            }
            if (socket->readLine(LongestRequest) != RaiseRequest) {
                socket->abort();
                return;
            }
            BringToFront();
            socket->write(RaisedAnswer.data(), RaisedAnswer.size());
            socket->disconnectFromServer();
        });
    }
}

void SingleInstance::BringToFront() {
    if (m_window.isNull()) return;
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    emit Raised();
}
