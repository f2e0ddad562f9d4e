#include "window/SessionLockWatcher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString ScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Login = QStringLiteral("org.freedesktop.login1");

}  // namespace

SessionLockWatcher::SessionLockWatcher(const QDBusConnection& session,
                                       const QDBusConnection& system, QObject* parent)
    : QObject(parent), m_session(session), m_system(system) {
    // Only the owner of the screen saver's name is heard, on whichever path
    // it uses (desktops send it on /ScreenSaver or /org/freedesktop/ScreenSaver).
    if (m_session.isConnected()) {
        m_session.connect(ScreenSaver, QString(), ScreenSaver, QStringLiteral("ActiveChanged"),
                          this, SLOT(OnScreenSaverActive(bool)));
    }
    if (!m_system.isConnected()) return;
    // logind signals a lock on the object of the session it locks: which one
    // is ours is asked once, without waiting for the answer.
    QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (id.isEmpty()) id = QStringLiteral("auto");
    QDBusMessage ask = QDBusMessage::createMethodCall(
        Login, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
    ask << id;
    auto* call = new QDBusPendingCallWatcher(m_system.asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &SessionLockWatcher::OnSessionFound);
}

void SessionLockWatcher::OnSessionFound(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> session = *call;
    if (session.isError()) return;  // no logind, or no session of ours
    m_system.connect(Login, session.value().path(),
                     QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"), this,
                     SLOT(OnSessionLock()));
}

void SessionLockWatcher::OnScreenSaverActive(bool active) {
    if (active) emit Locked();
}

void SessionLockWatcher::OnSessionLock() {
    emit Locked();
}
