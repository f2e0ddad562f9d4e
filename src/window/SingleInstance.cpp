#include "window/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <system_error>

#include "platform/FileClaim.h"
#include "platform/LocalServer.h"

namespace fs = std::filesystem;

namespace {

constexpr char RaiseRequest[] = "raise\n";
constexpr char RaisedAnswer[] = "ok\n";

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
    m_lock = std::make_unique<platform::FileClaim>(m_lockPath);
    const QDeadlineTimer deadline(AnswerDeadlineMs);
    for (;;) {
        const platform::FileClaim::Outcome taken = m_lock->TryTake();
        if (taken == platform::FileClaim::Outcome::Taken) {
            if (Listen()) return Outcome::Claimed;
            // A claim nobody can reach would only make later starts wait.
            m_lock->Release();
            return Outcome::NoClaim;
        }
        if (taken == platform::FileClaim::Outcome::Failed) {
            m_reason = m_lock->ErrorString();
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
    m_server = std::make_unique<platform::LocalServer>();
    const bool listening = m_server->Listen(m_socketPath, [this](const QByteArray& line) {
        if (line != RaiseRequest) return QByteArray();
        BringToFront();
        return QByteArray(RaisedAnswer);
    });
    if (!listening) {
        m_reason =
            QStringLiteral("cannot listen on %1: %2").arg(m_socketPath, m_server->ErrorString());
        m_server.reset();
    }
    return listening;
}

bool SingleInstance::AskHolder() {
    const std::optional<QByteArray> answer =
        platform::LocalServer::Ask(m_socketPath, QByteArray(RaiseRequest), AnswerDeadlineMs);
    return answer && *answer == RaisedAnswer;
}

void SingleInstance::BringToFront() {
    if (m_window.isNull()) return;
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    emit Raised();
}
