#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <system_error>

#include "platform/FileClaim.h"
#include "platform/FileIdentity.h"
#include "platform/LocalServer.h"
#include "store/Utf8Path.h"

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

QByteArray Bytes(const fs::path& path) {
    return QByteArray::fromStdString(Utf8Path::ToText(path));
}

QByteArray Bytes(const platform::FileIdentity& identity) {
    return QByteArray::number(qulonglong(identity.device)) + ':' +
           QByteArray::number(qulonglong(identity.inode));
}

// A name of 24 hex digits for what a claim stands for; the kind keeps the
// three kinds of claims apart.
QString NameOf(const char* kind, const QByteArray& what) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray(kind) + '\0' + what, QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(24));
}

}  // namespace

SingleInstance::SingleInstance(const fs::path& listPath, QObject* parent)
    : QObject(parent), m_listPath(listPath), m_directory(ClaimDirectory()) {}

SingleInstance::~SingleInstance() = default;

QStringList SingleInstance::ClaimNames(const fs::path& listPath) {
    // Links followed, "." and ".." resolved, also where the file does not
    // exist yet: the place a save writes to.
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(listPath, ec), ec);
    if (ec) canonical = fs::absolute(listPath, ec).lexically_normal();
    QStringList names{NameOf("path", Bytes(canonical))};
    if (const auto directory = platform::IdentityOf(canonical.parent_path()))
        names << NameOf("directory", Bytes(*directory) + '/' + Bytes(canonical.filename()));
    if (const auto file = platform::IdentityOf(canonical)) names << NameOf("file", Bytes(*file));
    return names;
}

SingleInstance::Outcome SingleInstance::Claim() {
    if (m_directory.isEmpty()) {
        m_reason = QStringLiteral(
            "es gibt kein privates Laufzeitverzeichnis, um die geöffnete Liste zu vermerken");
        return Outcome::NoClaim;
    }
    const QDeadlineTimer deadline(AnswerDeadlineMs);
    for (;;) {
        QString held;
        switch (TakeAll(held)) {
            case Taking::All:
                return Outcome::Claimed;
            case Taking::Failed:
                return Outcome::NoClaim;
            case Taking::OneHeld:
                break;
        }
        if (AskHolder(held)) return Outcome::HandedOver;
        if (deadline.hasExpired()) {
            m_reason = QStringLiteral("das Fenster, das diese Liste geöffnet hat, antwortet nicht");
            return Outcome::HolderSilent;
        }
        emit Waiting();
        QThread::msleep(RetryPauseMs);
    }
}

SingleInstance::Taking SingleInstance::TakeAll(QString& heldName) {
    // Named anew at every try: the holder's save may have made the list.
    for (const QString& name : ClaimNames(m_listPath)) {
        auto lock = std::make_unique<platform::FileClaim>(PathOf(name, ".lock"));
        switch (lock->TryTake()) {
            case platform::FileClaim::Outcome::Taken:
                m_claims.push_back(Held{name, std::move(lock), nullptr});
                continue;
            case platform::FileClaim::Outcome::Held:
                heldName = name;
                m_claims.clear();
                return Taking::OneHeld;
            case platform::FileClaim::Outcome::Failed:
                m_reason = lock->ErrorString();
                m_claims.clear();
                return Taking::Failed;
        }
    }
    return Taking::All;
}

bool SingleInstance::Listen() {
    for (Held& claim : m_claims) {
        claim.server = std::make_unique<platform::LocalServer>();
        const QString name = claim.name;
        const QString socket = PathOf(name, ".socket");
        if (!claim.server->Listen(socket, [this, name](const QByteArray& request) {
                return Answer(name, request);
            })) {
            m_reason = QStringLiteral("der Socket %1 lässt sich nicht einrichten: %2")
                           .arg(socket, claim.server->ErrorString());
            // A claim nobody can reach would only make later starts wait.
            m_claims.clear();
            return false;
        }
    }
    return true;
}

QByteArray SingleInstance::Answer(const QString& name, const QByteArray& request) {
    if (request != RaiseRequest) return {};
    if (!ClaimNames(m_listPath).contains(name)) {
        // The name leads elsewhere now: free for a window on what it names.
        // Not from within the server's own read.
        QMetaObject::invokeMethod(
            this, [this, name] { GiveUp(name); }, Qt::QueuedConnection);
        return {};
    }
    BringToFront();
    return QByteArray(RaisedAnswer);
}

void SingleInstance::GiveUp(const QString& name) {
    m_claims.erase(std::remove_if(m_claims.begin(), m_claims.end(),
                                  [&name](const Held& claim) { return claim.name == name; }),
                   m_claims.end());
}

bool SingleInstance::AskHolder(const QString& name) {
    const std::optional<QByteArray> answer = platform::LocalServer::Ask(
        PathOf(name, ".socket"), QByteArray(RaiseRequest), AnswerDeadlineMs);
    return answer && *answer == RaisedAnswer;
}

QString SingleInstance::PathOf(const QString& name, const char* suffix) const {
    return m_directory + QLatin1Char('/') + name + QLatin1String(suffix);
}

void SingleInstance::BringToFront() {
    if (m_window.isNull()) return;
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    emit Raised();
}
