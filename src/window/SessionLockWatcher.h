#pragma once
// Says when the desktop session is locked: the screen saver's ActiveChanged(true)
// (org.freedesktop.ScreenSaver) on the session bus, and logind's Lock signal
// for this session on the system bus, where there is one. Without a bus it
// stays silent; nothing else depends on it.

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

class SessionLockWatcher : public QObject {
    Q_OBJECT
public:
    // session and system: the buses to listen on (the user's session bus and
    // the system bus, or others that stand in for them).
    SessionLockWatcher(const QDBusConnection& session, const QDBusConnection& system,
                       QObject* parent);

signals:
    void Locked();

private slots:
    void OnScreenSaverActive(bool active);
    void OnSessionLock();

private:
    void OnSessionFound(QDBusPendingCallWatcher* call);

    QDBusConnection m_session;
    QDBusConnection m_system;
};
